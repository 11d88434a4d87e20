/*
 * Implements custom Qt events: one carries a target widget with a message id and two parameters, a
 * command form of it puts the command id into wParam, and two more ask for interface updates and
 * for a check after a close.
 */
#include "kxevent.h"

kxEvent::kxEvent(QEvent::Type type, QWidget *target, quint32 msgId,
                 quint32 wParam, qintptr lParam)
    : QEvent(type), m_target(target), m_msgId(msgId), m_wParam(wParam),
      m_lParam(lParam) {}

kxEvent::~kxEvent() = default;

void kxEvent::setStringParam(const QString &text) {
  m_text = text;
  m_paramKind = 6;
}

kxCommandEvt::kxCommandEvt(QWidget *target, quint16 commandId)
    : kxEvent(EventType, target, WM_COMMAND, commandId, 0) {}

kxCommandEvt::~kxCommandEvt() = default;

kxUpdateGuiEvent::kxUpdateGuiEvent(quint32 flags) : QEvent(EventType) {
  setFlag(flags, 0);
}

kxUpdateGuiEvent::~kxUpdateGuiEvent() = default;

// The order of the tests decides when several bits are set: 0x180 gives DeferredPersonData,
// because 0x80 is tested before 0x100. Values below 0x80, 0 included, give FullRebuild, while
// 0x200 alone reaches NoHandling.
kxUpdateGuiEvent::Handling kxUpdateGuiEvent::handlingFor(quint32 flags) {
  if (flags < 0x80)
    return FullRebuild;
  if (flags & 0x80)
    return DeferredPersonData;
  if (flags & 0x100)
    return CheckAfterClose;
  if (flags & 0x400)
    return OpenDefaultDialog;
  if (flags & 0x800)
    return AssociationPersonData;
  if (flags & 0x1000)
    return ClientManagementRefresh;
  return NoHandling;
}

kxCheckGuiAfterCloseEvent::kxCheckGuiAfterCloseEvent(qint32 childId,
                                                     qint32 windowMode,
                                                     bool statusFlag8)
    : QEvent(EventType), m_childId(childId), m_windowMode(windowMode),
      m_statusFlag8(statusFlag8) {}

kxCheckGuiAfterCloseEvent::~kxCheckGuiAfterCloseEvent() = default;

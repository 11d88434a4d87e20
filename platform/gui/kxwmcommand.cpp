/*
 * Wraps a command and one parameter in a kxCommandEvt. The Post variants return before the target
 * handles it; the Send variants run the handler within the call.
 */
#include "kxwmcommand.h"

#include "kxevent.h"

#include <QCoreApplication>
#include <QWidget>

namespace KLT {
namespace global {

void PostQtWmCommand(QWidget& target, unsigned commandId, unsigned param)
{
    // On the heap, since the event queue takes ownership and deletes it. The id is cut to 16 bits:
    // 65537 would arrive as 1.
    auto* event = new kxCommandEvt(&target, static_cast<quint16>(commandId));
    event->setLParam(static_cast<qintptr>(param));
    QCoreApplication::postEvent(&target, event);
}

void PostQtWmCommand(QWidget& target, unsigned commandId, const QString& param)
{
    auto* event = new kxCommandEvt(&target, static_cast<quint16>(commandId));
    event->setStringParam(param);
    QCoreApplication::postEvent(&target, event);
}

int SendQtWmCommand(QWidget& target, unsigned commandId, unsigned param)
{
    // sendEvent() takes no ownership, so the event can live on the stack and be asked for its
    // result afterwards.
    kxCommandEvt event(&target, static_cast<quint16>(commandId));
    event.setLParam(static_cast<qintptr>(param));
    QCoreApplication::sendEvent(&target, &event);
    return event.result();
}

int SendQtWmCommand(QWidget& target, unsigned commandId, const QString& param)
{
    kxCommandEvt event(&target, static_cast<quint16>(commandId));
    event.setStringParam(param);
    QCoreApplication::sendEvent(&target, &event);
    return event.result();
}

} // namespace global
} // namespace KLT

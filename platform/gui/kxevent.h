#pragma once
// Events that carry commands and GUI-update requests to the main window.
// The platform builds and reads the same classes, so they live here.
#include <QEvent>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <utility>

class QWidget;

// A word of status flags, shared by the main window and the update event.
class kxStatusFlags
{
public:
    kxStatusFlags() = default;
    void setFlag(quint32 flags, quint32 clear) { m_flags = (m_flags & ~clear) | flags; }
    void clearFlag(quint32 flags) { m_flags &= ~flags; }
    bool testFlag(quint32 flags) const { return (m_flags & flags) != 0; }
    quint32 flags() const { return m_flags; }

private:
    quint32 m_flags = 0;
};

// Owned payload of an event: a heap object that goes with the event. Whoever
// takes it owns it; when nobody takes it, the event frees it.
class kxEventPayloadBase
{
public:
    virtual ~kxEventPayloadBase() = default;
};

template <typename T>
class kxEventPayload : public kxEventPayloadBase
{
public:
    explicit kxEventPayload(std::unique_ptr<T> v) : value(std::move(v)) {}
    std::unique_ptr<T> value;
};

// A window message wrapped as a Qt event.
class kxEvent : public QEvent
{
public:
    enum { WM_COMMAND = 0x111, WM_TIMER = 0x113 };

    kxEvent(QEvent::Type type, QWidget* target, quint32 msgId, quint32 wParam, qintptr lParam);
    ~kxEvent() override;

    QWidget* getTarget() const { return m_target; }
    quint32 getMsgID() const { return m_msgId; }
    quint32 getWParam() const { return m_wParam; }
    // Pointer-wide numeric parameter; never an address (addresses travel as payload).
    qintptr getLParam() const { return m_lParam; }
    void setLParam(qintptr v) { m_lParam = v; }
    quint32 getReserved() const { return m_reserved; }

    const QString& getStringParam() const { return m_text; }
    // Sets the text parameter and marks it as the command's string argument (kind 6).
    void setStringParam(const QString& text);
    bool getFlag() const { return m_flag; }
    void setFlag(bool f) { m_flag = f; }
    int getParamKind() const { return m_paramKind; }
    void setParamKind(int kind) { m_paramKind = kind; }

    template <typename T>
    void setPayload(std::unique_ptr<T> object)
    {
        m_payload.reset(new kxEventPayload<T>(std::move(object)));
    }
    template <typename T>
    bool hasPayload() const
    {
        return dynamic_cast<kxEventPayload<T>*>(m_payload.get()) != nullptr;
    }
    // The payload for reading and filling in place; null when it is of another type or gone.
    template <typename T>
    T* payload() const
    {
        auto* p = dynamic_cast<kxEventPayload<T>*>(m_payload.get());
        return p ? p->value.get() : nullptr;
    }
    // Hands the payload's ownership to the caller; null when it is of another type or gone.
    template <typename T>
    std::unique_ptr<T> takePayload()
    {
        auto* p = dynamic_cast<kxEventPayload<T>*>(m_payload.get());
        if (!p)
            return nullptr;
        std::unique_ptr<T> out = std::move(p->value);
        m_payload.reset();
        return out;
    }

    // The handler's answer, read back by a synchronous send.
    int result() const { return m_result; }
    void setResult(int r) { m_result = r; }

private:
    QWidget* m_target;
    quint32 m_msgId;
    quint32 m_wParam;
    qintptr m_lParam;
    quint32 m_reserved = 0;
    QString m_text;
    bool m_flag = false;
    int m_paramKind = 0;
    std::unique_ptr<kxEventPayloadBase> m_payload;
    int m_result = 0;
};

// A command message: message 0x111 with a 16-bit command id.
class kxCommandEvt : public kxEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(1001);
    kxCommandEvt(QWidget* target, quint16 commandId);
    ~kxCommandEvt() override;

    // The command id: the low 16 bits of wParam.
    quint16 getCommandId() const { return static_cast<quint16>(getWParam() & 0xFFFF); }
};

// Asks the main window to rebuild (parts of) its GUI.
class kxUpdateGuiEvent : public QEvent, public kxStatusFlags
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(1101);

    // What a flag word asks for; only one handling applies per event.
    enum Handling {
        FullRebuild,            // any word below 0x80
        DeferredPersonData,     // 0x80
        CheckAfterClose,        // 0x100
        OpenDefaultDialog,      // 0x400
        AssociationPersonData,  // 0x800
        ClientManagementRefresh,// 0x1000
        NoHandling              // 0x200 and other unlisted bits
    };

    explicit kxUpdateGuiEvent(quint32 flags);
    ~kxUpdateGuiEvent() override;

    // Of 0x80, 0x100, 0x400, 0x800, 0x1000 the first set one wins.
    static Handling handlingFor(quint32 flags);
    Handling handling() const { return handlingFor(flags()); }
};

// Asks the main window to re-check its GUI after a dialog closed.
class kxCheckGuiAfterCloseEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(1102);
    kxCheckGuiAfterCloseEvent(qint32 childId, qint32 windowMode, bool statusFlag8);
    ~kxCheckGuiAfterCloseEvent() override;

    qint32 childId() const { return m_childId; }
    qint32 windowMode() const { return m_windowMode; }
    bool statusFlag8() const { return m_statusFlag8; }

private:
    qint32 m_childId;
    qint32 m_windowMode;
    bool m_statusFlag8;
};

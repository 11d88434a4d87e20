#pragma once
// Brings the registered window messages of other processes to the main
// window: the bus's messages reach kxCommonMainWindow::dispatch as kxEvents
// with the message's registered id, wParam and lParam. The event carries a
// kxBusContext as payload: the sender and the message's bytes, and the reply
// bytes the window fills in. dispatch's answer travels back as the result.
#include <platform/system/messagebus.h>

#include <QObject>
#include <QPointer>

class kxCommonMainWindow;
class kxEvent;

struct kxBusContext {
    KltPlatformApi::BusMessage message;
    QByteArray replyPayload;
};

class kxWindowMessageBridge : public QObject
{
    Q_OBJECT
public:
    // The event type of a message that came over the bus.
    static constexpr int EventType = 1003;

    explicit kxWindowMessageBridge(kxCommonMainWindow* window);
    ~kxWindowMessageBridge() override;

    // Listens as "quon" in the folder (the user's bus folder when empty) with
    // the program's sender rules.
    KltPlatformApi::BusResult start(const QString& folder = QString());
    void stop();
    KltPlatformApi::MessageBus& bus() { return m_bus; }

    // The bus context of an event, null for a message of this process.
    static kxBusContext* context(kxEvent* event);

private:
    KltPlatformApi::BusReply deliver(const KltPlatformApi::BusMessage& message);

    QPointer<kxCommonMainWindow> m_window;
    KltPlatformApi::MessageBus m_bus;
};

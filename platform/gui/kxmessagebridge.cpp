/*
 * Turns each bus message into a kxEvent on the stack and passes it to the window's dispatch by a
 * direct call, so the answer is complete when deliver returns. The constructor sets rules and
 * handler before start can open the bus. A handler must fill the reply bytes before dispatch
 * returns, as event and context end with the call.
 */
#include "kxmessagebridge.h"

#include "kxevent.h"
#include "kxmainwindow.h"

kxWindowMessageBridge::kxWindowMessageBridge(kxCommonMainWindow* window) : QObject(window), m_window(window)
{
    KltPlatformApi::installWindowMessageRules(m_bus);
    m_bus.setHandler([this](const KltPlatformApi::BusMessage& m) { return deliver(m); });
}

kxWindowMessageBridge::~kxWindowMessageBridge() = default;

KltPlatformApi::BusResult kxWindowMessageBridge::start(const QString& folder)
{
    return m_bus.listen(QStringLiteral("quon"), folder);
}

void kxWindowMessageBridge::stop() { m_bus.close(); }

kxBusContext* kxWindowMessageBridge::context(kxEvent* event)
{
    return event ? event->payload<kxBusContext>() : nullptr;
}

KltPlatformApi::BusReply kxWindowMessageBridge::deliver(const KltPlatformApi::BusMessage& message)
{
    KltPlatformApi::BusReply reply;
    // The QPointer turns null once the window is destroyed; a late message then gets the default
    // reply.
    if (!m_window)
        return reply;
    kxEvent event(static_cast<QEvent::Type>(EventType), m_window, message.id, message.wParam,
                  static_cast<qintptr>(message.lParam));
    auto ctx = std::make_unique<kxBusContext>();
    ctx->message = message;
    event.setPayload(std::move(ctx));
    reply.result = m_window->dispatch(&event);
    // The context now belongs to the event, so it is looked up there again; if none is found, only
    // the result is returned.
    if (kxBusContext* back = event.payload<kxBusContext>())
        reply.payload = back->replyPayload;
    return reply;
}

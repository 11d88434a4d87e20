// Bytes sent to the program's message bus over its socket, as any process of
// the user can; the client-management message is handed to its handler as
// the main window does.
#include "fuzzsupport.h"

#include <mandverw/mvlink.h>
#include <platform/system/messagebus.h>
#include <platform/system/wmregistry.h>

#include <QLocalSocket>

namespace {

using namespace KltPlatformApi;

// Feeds the raw input through a local socket into a bus living in the same process. The bus is
// built on the first call and kept for later inputs, while each input gets a new socket and a call
// to mv_reset before it connects. The input function pumps the event loop between its steps, so
// that events pending on the bus side are handled before it goes on.
MessageBus& bus()
{
    static QTemporaryDir dir;
    static MessageBus* b = [] {
        auto* m = new MessageBus;
        if (!m->listen(QStringLiteral("quon-fuzz"), dir.path())) {
            std::fprintf(stderr, "Der Bus hört nicht\n");
            std::abort();
        }
        installWindowMessageRules(*m);
        m->setHandler([](const BusMessage& msg) {
            BusReply reply;
            if (msg.name.compare(QLatin1String(wmmsg::MvMessage), Qt::CaseInsensitive) == 0) {
                MvMessageContext mv;
                mv.senderPid = msg.sender.pid;
                mv.record = msg.payload;
                reply.result = mv_onMessage(msg.wParam, long(msg.lParam), &mv);
                reply.payload = mv.reply;
            }
            return reply;
        });
        return m;
    }();
    return *b;
}

void pump(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    MessageBus& b = bus();
    mv_reset();
    QLocalSocket socket;
    socket.connectToServer(b.endpoint());
    if (!socket.waitForConnected(5000))
        std::abort();
    pump(2);
    socket.write(reinterpret_cast<const char*>(data), qint64(size));
    // A wait that fails or passes 1000 ms ends the loop, so a connection closed early cannot hang
    // the run.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
        pump(1);
    }
    pump(4);
    socket.disconnectFromServer();
    pump(4);
    return 0;
}

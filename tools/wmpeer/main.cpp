// wmpeer: sends registered window messages to a running program over the
// message bus and prints what comes back, one line per message:
//   <name> answered result=<n> [value=<32-bit value>] payload=<hex>
//   <name> refused
//   <name> no-answer: <text>
//   <name> not-reachable: <text>
// With --wait-for-go it sends only after a line arrives on its standard input.
// To play a misbehaving sender: --name-length pads each name with "X" to
// that many characters, --repeat sends each message that many times (one
// connection each), --unchecked skips the sender's own check of the name.
// Exit code: 0 when every message was answered, 1 when one was refused or
// not answered, 2 for a usage error or when no receiver was found.
#include "peerline.h"

#include <platform/system/messagebus.h>
#include <platform/system/wmregistry.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDataStream>
#include <QTextStream>

using KltPlatformApi::BusAnswer;
using KltPlatformApi::MessageBus;
using PeerLine::parseNumber;

namespace {

// The names "all" stands for on the command line. The list is built on the first call and handed
// out by reference, so it stays valid for the whole run.
const QStringList& sixMessages()
{
    static const QStringList names = {
        QString::fromLatin1(wmmsg::SetForegroundWindow),  QString::fromLatin1(wmmsg::EkvSetForegroundWindow),
        QString::fromLatin1(wmmsg::MvSetForegroundWindow), QString::fromLatin1(wmmsg::GetOtherInstanceHwnd),
        QString::fromLatin1(wmmsg::IsEkvConnectorMvMode),  QString::fromLatin1(wmmsg::MvMessage),
    };
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object has to exist before the parser runs, because process(app) takes the
    // command line from it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wmpeer"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sendet registrierte Fensternachrichten über den Nachrichtenaustausch."));
    parser.addHelpOption();
    const QCommandLineOption busDir(QStringLiteral("bus-dir"), QStringLiteral("Ordner des Nachrichtenaustauschs."), QStringLiteral("dir"));
    const QCommandLineOption endpoint(QStringLiteral("endpoint"), QStringLiteral("Socket des Empfängers."), QStringLiteral("path"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Name des Empfängers (Vorgabe: quon)."), QStringLiteral("name"), QStringLiteral("quon"));
    const QCommandLineOption wparam(QStringLiteral("wparam"), QStringLiteral("wParam der Nachricht."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption lparam(QStringLiteral("lparam"), QStringLiteral("lParam der Nachricht (\"self\": die eigene Prozess-Id)."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption payload(QStringLiteral("payload"), QStringLiteral("Nutzdaten als Text."), QStringLiteral("text"));
    const QCommandLineOption payloadHex(QStringLiteral("payload-hex"), QStringLiteral("Nutzdaten hexadezimal."), QStringLiteral("hex"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Wartezeit je Nachricht in ms."), QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Empfänger auflisten."));
    const QCommandLineOption waitForGo(QStringLiteral("wait-for-go"),
                                       QStringLiteral("Erst senden, wenn eine Zeile auf der Standardeingabe ankommt."));
    const QCommandLineOption nameLength(QStringLiteral("name-length"),
                                        QStringLiteral("Namen mit \"X\" auf so viele Zeichen auffüllen."), QStringLiteral("n"));
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Jede Nachricht so oft senden."),
                                    QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption unchecked(QStringLiteral("unchecked"),
                                       QStringLiteral("Namen ungeprüft senden (ein fehlerhafter Absender)."));
    parser.addOptions({busDir, endpoint, to, wparam, lparam, payload, payloadHex, timeout, list, waitForGo,
                       nameLength, repeat, unchecked});
    parser.addPositionalArgument(QStringLiteral("message"), QStringLiteral("Name der Nachricht, oder \"all\" für die sechs bekannten."));
    // Help and unknown options end the program inside this call, so the code below sees only
    // options declared above.
    parser.process(app);

    const QString folder = parser.value(busDir);
    // Listing comes before the checks of messages and numbers, so --list works without a message
    // name and sends nothing.
    if (parser.isSet(list)) {
        for (const QString& e : MessageBus::endpoints(parser.value(to), folder))
            out << e << '\n';
        return 0;
    }

    // The order given is the order of sending, and duplicates are kept: "all MvMessage" yields
    // seven names. "all" is matched in any case, other names are taken as typed.
    QStringList messages;
    for (const QString& m : parser.positionalArguments()) {
        if (m.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
            messages += sixMessages();
        else
            messages << m;
    }
    qint64 w = 0;
    qint64 l = 0;
    int waitMs = 0;
    // Declared outside the block because the sending loops need it; t and length serve the checks
    // and the padding only.
    qint64 times = 1;
    {
        qint64 t = 0;
        qint64 length = 0;
        // The first failing test ends the chain. wParam must fit the 32 bits it is cast to when
        // sending, while lParam may be any signed 64-bit number. For "self" the comma expression
        // stores the process id in l and yields true, so parseNumber is not asked to read the
        // word. Without --name-length, length stays 0 and the padding below changes nothing.
        if (messages.isEmpty() || !parseNumber(parser.value(wparam), w) || w < 0 || w > 0xFFFFFFFFll
            || !(parser.value(lparam) == QLatin1String("self") ? (l = QCoreApplication::applicationPid(), true)
                                                                 : parseNumber(parser.value(lparam), l)) || !parseNumber(parser.value(timeout), t) || t <= 0
            || !parseNumber(parser.value(repeat), times) || times < 1 || times > 100000
            || (parser.isSet(nameLength)
                && (!parseNumber(parser.value(nameLength), length) || length < 1 || length > MessageBus::maxFrameSize / 2))) {
            err << "wmpeer: Nachricht, wParam, lParam, Wartezeit, Anzahl oder Namenslänge fehlt oder ist ungültig\n";
            return 2;
        }
        // Caps the wait at ten minutes, which also keeps the value within an int: a timeout of
        // 900000 becomes 600000.
        waitMs = int(qMin<qint64>(t, 600000));
        // Names are only lengthened, never cut: with length 8 a name of five characters gets
        // "XXX", and one of twelve stays as it is. This applies to the names from "all" too.
        for (QString& m : messages)
            if (m.size() < length)
                m += QString(int(length) - m.size(), QLatin1Char('X'));
    }
    // The text is sent as UTF-8. When both payload options are given, the hexadecimal one replaces
    // the text; fromHex skips characters that are not hex digits.
    QByteArray data = parser.value(payload).toUtf8();
    if (parser.isSet(payloadHex))
        data = QByteArray::fromHex(parser.value(payloadHex).toLatin1());

    QString target = parser.value(endpoint);
    // A given endpoint is used without any lookup, so --to and --bus-dir matter only when it is
    // missing. Of several receivers found, the first in the list gets all messages.
    if (target.isEmpty()) {
        const QStringList found = MessageBus::endpoints(parser.value(to), folder);
        if (found.isEmpty()) {
            err << "wmpeer: kein Empfänger \"" << parser.value(to) << "\" gefunden\n";
            return 2;
        }
        target = found.first();
    }

    if (parser.isSet(waitForGo)) {
        // Lets a caller learn our process id (and tell the program about
        // us) before the first message goes out.
        QTextStream in(stdin);
        // Blocks until a line or the end of the input arrives. The text itself is ignored, so an
        // empty line releases the wait too.
        in.readLine();
    }

    int rc = 0;
    // Written out in full before sending, with the repeats of one name next to each other:
    // messages A and B with --repeat 2 go out as A, A, B, B.
    QStringList sends;
    for (const QString& name : messages)
        for (qint64 i = 0; i < times; ++i)
            sends << name;
    for (const QString& fullName : sends) {
        // Both calls take the same arguments, so --unchecked changes the handling of the name and
        // nothing else in the request.
        const BusAnswer a = parser.isSet(unchecked)
                                ? MessageBus::sendUnchecked(target, fullName, quint32(w), l, data, waitMs)
                                : MessageBus::send(target, fullName, quint32(w), l, data, waitMs);
        out << PeerLine::answerLine(fullName, a) << '\n';
        // The worst outcome decides the exit code. A later refusal cannot lower an earlier 2 to 1,
        // and an answered message leaves the code alone. Sending goes on after a failure, so every
        // message gets its line.
        if (a.status == BusAnswer::Refused || a.status == BusAnswer::NoAnswer)
            rc = qMax(rc, 1);
        else if (a.status == BusAnswer::NotReachable)
            rc = 2;
        // Flushed per message so that a caller reading through a pipe sees this answer before the
        // next send, which may wait for the full timeout.
        out.flush();
    }
    return rc;
}

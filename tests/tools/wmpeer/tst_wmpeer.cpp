/*
 * Sends window messages from a second process to a bus in this one and checks who is answered, who
 * is refused and what reaches the handler. runPeer() starts the process, makes its pid known in
 * the wanted roles and only then lets it send, while an event loop serves the bus. The handler
 * notes each name it gets in m_received, so a message the rules refuse shows up in the peer's
 * output but not in that list. init() and cleanup() give each test a new bus. The exit codes
 * expected are 0 when all was answered, 1 when something was refused or unanswered and 2 when the
 * peer could not send at all.
 */
#include <platform/system/log.h>
#include <platform/system/messagebus.h>
#include <platform/system/wmregistry.h>
#include <tests/support/residentmemory.h>
#include <tests/support/testmain.h>

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

using namespace KltPlatformApi;

namespace {

// Replaces the reading of the real credentials. The uid is the test's own plus one, so it differs
// whoever runs the test, while the group stays the same and cannot be the reason for a refusal.
PeerCredentials otherUser(qintptr)
{
    PeerCredentials c;
    c.pid = 1;
    c.uid = qint64(::getuid()) + 1;
    c.gid = ::getgid();
    return c;
}

// The byte order is fixed whatever the machine: 0xBEEF becomes ef be 00 00.
QByteArray value32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

} // namespace

// The peer program as a real second process against a receiver with the
// program's sender rules.
class WmPeerTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    MessageBus* m_bus = nullptr;
    // Names of the messages that passed the sender rules, in the order they were handled; emptied
    // in init().
    QStringList m_received;

    // Starts the peer, tells the bus its pid in the roles asked for, lets it
    // send and answers its output lines and exit code.
    QStringList runPeer(const QStringList& args, const QList<PeerRole>& knownAs, int* exitCode)
    {
        QProcess p;
        p.setProgram(QuonTest::builtFile("tools/wmpeer/wmpeer"));
        // The peer holds back until it reads a line from its input, because its pid, which the
        // rules go by, is known only after the start.
        p.setArguments(QStringList{QStringLiteral("--wait-for-go"), QStringLiteral("--timeout"), QStringLiteral("3000"),
                                   QStringLiteral("--bus-dir"), m_tmp.filePath(QStringLiteral("bus"))}
                       + args);
        p.start();
        // On this way out exitCode is left alone, so a caller still finds the -2 it started with.
        if (!p.waitForStarted(5000))
            return {QStringLiteral("not started")};
        for (PeerRole r : knownAs)
            m_bus->setKnownPeer(r, p.processId());
        // Sent after the roles are set; the other way round the first message could arrive while
        // the peer is still unknown.
        p.write("go\n");
        p.closeWriteChannel();
        // Serve the bus until the peer ends: an event loop answers at once,
        // where polling would add its interval to every message.
        QEventLoop loop;
        // Connected before the state is looked at below, so an end that comes in between is not
        // missed.
        connect(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // A peer that has already ended sends no further signal, and the loop would then run for
        // the full 20 seconds.
        if (p.state() != QProcess::NotRunning)
            loop.exec();
        if (p.state() != QProcess::NotRunning) {
            p.kill(); // a hung peer fails the comparisons of the caller
            p.waitForFinished(3000);
        }
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // A peer that crashed or was killed has been given -1 above, which differs from the codes
        // 0, 1 and 2 of a peer that ended by itself.
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        m_bus = new MessageBus;
        QVERIFY(m_bus->listen(QStringLiteral("quon"), m_tmp.filePath(QStringLiteral("bus"))));
        // Without these rules the bus would have no sender roles to tell apart, and the refusals
        // below rest on them.
        installWindowMessageRules(*m_bus);
        m_received.clear();
        // The answers are chosen to be recognisable: a fixed value for the instance query, the sum
        // of both parameters for the client-management message, 1 for the rest.
        m_bus->setHandler([this](const BusMessage& m) {
            m_received << m.name;
            if (m.name == QLatin1String(wmmsg::GetOtherInstanceHwnd))
                return BusReply{1, value32(0xBEEF)};
            if (m.name == QLatin1String(wmmsg::MvMessage))
                return BusReply{qint64(m.wParam) + m.lParam, QByteArray()};
            return BusReply{1, QByteArray()};
        });
    }

    void cleanup()
    {
        // The reader is static and would outlive the bus. It is reset here and not in the test
        // that sets it, because a failed check leaves that test early.
        MessageBus::setCredentialsReader(nullptr);
        delete m_bus;
        m_bus = nullptr;
    }

    void knownClientManagementPeerIsServed()
    {
        int rc = -2;
        const QStringList lines = runPeer({QStringLiteral("--wparam"), QStringLiteral("102"), QStringLiteral("--lparam"),
                                           QStringLiteral("5"), QString::fromLatin1(wmmsg::MvSetForegroundWindow),
                                           QString::fromLatin1(wmmsg::MvMessage)},
                                          {PeerRole::ClientManagement}, &rc);
        QCOMPARE(rc, 0);
        // The 107 is 102 + 5, so both parameters arrived.
        QCOMPARE(lines, (QStringList{QStringLiteral("WM_MV_SETFORGROUNDWINDOW answered result=1 payload="),
                                     QStringLiteral("WM_KX_MV_MESSAGE answered result=107 payload=")}));
        QCOMPARE(m_received, (QStringList{wmmsg::MvSetForegroundWindow, wmmsg::MvMessage}));
    }

    void instanceQueryFromAnAcceptedInstance()
    {
        // The peer gets no role in this test; what lets it in is that its program file is on the
        // list. allSixFromAPeerKnownInNoRole() sends the same query without the list and is
        // refused.
        m_bus->setInstanceExecutables({QuonTest::builtFile("tools/wmpeer/wmpeer")});
        int rc = -2;
        const QStringList lines = runPeer({QString::fromLatin1(wmmsg::GetOtherInstanceHwnd)}, {}, &rc);
        QCOMPARE(rc, 0);
        // 48879 is 0xBEEF from the handler, read back from the payload efbe0000.
        QCOMPARE(lines, QStringList{QStringLiteral("WM_KX_GET_OTHER_INSTANCE_HWND19 answered result=1 value=48879 payload=efbe0000")});
    }

    void allSixFromAPeerKnownInNoRole()
    {
        // The foreground request of another instance and the client-management
        // message (whose handler checks the announced peer) need no more than
        // the same user; everything else is refused and never handled.
        int rc = -2;
        const QStringList lines = runPeer({QStringLiteral("all")}, {}, &rc);
        // One refusal is enough for exit code 1, although two of the six messages were answered.
        QCOMPARE(rc, 1);
        QCOMPARE(lines, (QStringList{QStringLiteral("WM_KX_SETFORGROUNDWINDOW19 answered result=1 payload="),
                                     QStringLiteral("WM_EKV_SETFORGROUNDWINDOW19 refused"),
                                     QStringLiteral("WM_MV_SETFORGROUNDWINDOW refused"),
                                     QStringLiteral("WM_KX_GET_OTHER_INSTANCE_HWND19 refused"),
                                     QStringLiteral("WM_KX_ISEKVCONNECTORMVMODE_MESSAGE refused"),
                                     QStringLiteral("WM_KX_MV_MESSAGE answered result=0 payload=")}));
        QCOMPARE(m_received, (QStringList{wmmsg::SetForegroundWindow, wmmsg::MvMessage}));
    }

    void clientManagementMessageFromAnotherPeerIsRefused()
    {
        // The client-management role is taken by this test process itself. So the bus knows such a
        // peer, but it is not the one that sends, and the other role must not help it.
        m_bus->setKnownPeer(PeerRole::ClientManagement, ::getpid());
        int rc = -2;
        const QStringList lines = runPeer({QString::fromLatin1(wmmsg::MvCommand)}, {PeerRole::AssociationPlatform}, &rc);
        QCOMPARE(rc, 1);
        QCOMPARE(lines, QStringList{QStringLiteral("WM_COMMAND refused")});
        QVERIFY(m_received.isEmpty());
    }

    void peerOfAnotherUserGetsNothing()
    {
        // Set before the peer starts, as the reader is needed when it connects.
        MessageBus::setCredentialsReader(&otherUser);
        int rc = -2;
        // This message is answered for any process of the same user, and the peer even has a role;
        // still it gets no answer at all, which differs from a refusal.
        const QStringList lines = runPeer({QString::fromLatin1(wmmsg::SetForegroundWindow)}, {PeerRole::ClientManagement}, &rc);
        QCOMPARE(rc, 1);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("WM_KX_SETFORGROUNDWINDOW19 no-answer")), qPrintable(lines[0]));
        QVERIFY(m_received.isEmpty());
    }

    void floodOfLongNamesCostsNothing_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<QString>("ending"); // how each of the frames ends at the peer
        // Above the name limit: malformed, the connection ends unanswered.
        QTest::newRow("100,000 characters") << 100000 << QStringLiteral(" no-answer: ");
        // Within the limit but without a rule: refused, nothing kept.
        QTest::newRow("255 characters") << MessageBus::maxNameLength << QStringLiteral(" refused");
    }

    void floodOfLongNamesCostsNothing()
    {
        QFETCH(int, nameLength);
        QFETCH(QString, ending);
        using KltPlatformApi::WinApi::Gdi::registeredMessageCount;
        // Warm up the receiving side once so the measurement sees the flood only.
        int rc = -2;
        runPeer({QString::fromLatin1(wmmsg::SetForegroundWindow)}, {}, &rc);
        QCOMPARE(rc, 0);
        const qint64 before = QuonTest::residentBytes();
        // Names that were refused must not be registered, as the number would otherwise grow with
        // each new name a sender makes up.
        const int registered = registeredMessageCount();
        // Drops what the warm-up logged, so the count of 500 below is the flood's alone.
        LogCapture::clear();

        // "--unchecked" turns off the peer's own length check, which peerChecksTheNameItself()
        // shows; otherwise the long names would never leave it.
        const QStringList lines = runPeer({QStringLiteral("--unchecked"), QStringLiteral("--repeat"), QStringLiteral("500"),
                                           QStringLiteral("--name-length"), QString::number(nameLength),
                                           QStringLiteral("WM_FLOOD_")},
                                          {}, &rc);
        QCOMPARE(rc, 1);
        QCOMPARE(lines.size(), 500);
        QVERIFY2(lines.last().contains(ending), qPrintable(lines.last()));
        const qint64 grown = QuonTest::residentBytes() - before;
        // 500 names of 100,000 characters are about 50 MB, so keeping them would break the limit.
        // The shorter names come to some 127 KB, and there the count of registered names is the
        // sharper check.
        QVERIFY2(grown < 8 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
        QCOMPARE(registeredMessageCount(), registered);
        // One short warning per frame, never the whole name.
        const QStringList warnings = LogCapture::texts(LogLevel::Warning);
        QCOMPARE(warnings.size(), 500);
        // The name with 100,000 characters must be shortened in the log, or a flood would fill it.
        for (const QString& w : warnings)
            QVERIFY2(w.size() < 300, qPrintable(w.left(300)));

        // The receiver still serves a valid message.
        const QStringList after = runPeer({QString::fromLatin1(wmmsg::SetForegroundWindow)}, {}, &rc);
        QCOMPARE(rc, 0);
        QCOMPARE(after, QStringList{QStringLiteral("WM_KX_SETFORGROUNDWINDOW19 answered result=1 payload=")});
    }

    void peerChecksTheNameItself()
    {
        int rc = -2;
        // 300 lies above the limit of 255, and without "--unchecked" the peer stops by itself:
        // exit code 2 instead of 1, and nothing reaches the bus.
        const QStringList lines = runPeer({QStringLiteral("--name-length"), QStringLiteral("300"), QStringLiteral("WM_LONG_")}, {}, &rc);
        QCOMPARE(rc, 2);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral("not-reachable: Der Name der Nachricht ist leer oder länger als 255 Zeichen.")),
                 qPrintable(lines[0]));
        QVERIFY(m_received.isEmpty());
    }

    void peerFindsTheReceiverByName()
    {
        QProcess p;
        // Started directly and not through runPeer(), because no message has to be answered here;
        // the peer only looks up in the bus folder who is listening.
        p.start(QuonTest::builtFile("tools/wmpeer/wmpeer"), {QStringLiteral("--bus-dir"), m_tmp.filePath(QStringLiteral("bus")), QStringLiteral("--list")});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), m_bus->endpoint());

        QProcess none;
        // No receiver of this name listens in the folder, so the peer has nobody to send to and
        // ends with 2, not with the 1 of a refusal.
        none.start(QuonTest::builtFile("tools/wmpeer/wmpeer"), {QStringLiteral("--bus-dir"), m_tmp.filePath(QStringLiteral("bus")),
                                                QStringLiteral("--to"), QStringLiteral("niemand"), QStringLiteral("all")});
        QVERIFY(none.waitForFinished(5000));
        QCOMPARE(none.exitCode(), 2);
    }
};

QUON_TEST(WmPeerTest)
#include "tst_wmpeer.moc"

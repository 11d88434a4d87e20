/*
 * Tests a message bus over local sockets, along with the registry that gives window message names
 * their numeric ids. In a bus test a bus listens in a temporary folder, gets a sender rule and a
 * handler, and then serves a sender that runs in a worker thread. The bus lives on the test
 * thread, so it takes messages only while that thread's event loop turns, which the waits with
 * qWaitFor provide. Handlers and signal spies therefore run on the test thread, and what they
 * count can be read there without locks. The credentials reader, the log capture and the registry
 * belong to the process and outlast a single test.
 */
#include <platform/system/log.h>
#include <platform/system/messagebus.h>
#include <platform/system/wmregistry.h>
#include <tests/support/testmain.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

using namespace KltPlatformApi;

// QVariant must know these enums before addColumn and QFETCH can carry them through the data table
// of senderRules. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(KltPlatformApi::PeerRole)
Q_DECLARE_METATYPE(KltPlatformApi::BusAnswer::Status)

namespace {

// Sends from a worker thread while the test's event loop serves the bus.
BusAnswer sendFromThread(const QString& endpoint, const QString& name, quint32 w = 0, qint64 l = 0,
                         const QByteArray& payload = QByteArray())
{
    // The worker writes here through a reference, so the variable must outlive the thread.
    BusAnswer answer;
    // The 3 s limit for sending lies well below the 10 s wait that follows, so a bus that stays
    // silent normally shows as a status of the answer and not as a hanging thread.
    std::unique_ptr<QThread> t(QThread::create([&] { answer = MessageBus::send(endpoint, name, w, l, payload, 3000); }));
    t->start();
    // qWaitFor turns the event loop while it polls. A plain wait() here would block the bus, which
    // shares this thread, and the sender could only run into its timeout.
    if (!QTest::qWaitFor([&] { return t->isFinished(); }, 10000))
        answer.error = QStringLiteral("Der Sender hängt."); // the status stays unanswered
    // Joins the worker before the answer is returned, since the lambda refers to locals of this
    // function.
    t->wait();
    return answer;
}

// Stands in for the reader of socket credentials and ignores the descriptor. Only the uid differs
// from the real one, by one, so a refusal under this reader can come from nothing but the user
// check.
PeerCredentials otherUser(qintptr)
{
    PeerCredentials c;
    c.pid = ::getpid();
    c.uid = qint64(::getuid()) + 1;
    c.gid = ::getgid();
    return c;
}

// Returns just the permission bits. If stat fails, the zeroed struct yields 0, which no comparison
// with 0700 accepts.
int folderMode(const QString& path)
{
    // Zeroed so that a failed stat leaves a defined mode behind.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

} // namespace

// Qt Test runs all test functions on one instance of this class, so they share m_tmp. The bus
// tests keep apart by listening under different names in the same folder.
class MessageBusTest : public QObject
{
    Q_OBJECT
private:
    // Deleted with its content when the test object goes.
    QTemporaryDir m_tmp;
    QString busFolder() const { return m_tmp.filePath(QStringLiteral("bus")); }

private slots:
    // Qt Test calls this after each test function and each data row. The reader is static, so a
    // check that fails while otherUser is set, and so leaves its function early, would otherwise
    // let the later tests run with the wrong uid.
    void cleanup() { MessageBus::setCredentialsReader(nullptr); }

    void registeredIdsAreStableAndDistinct()
    {
        using KltPlatformApi::WinApi::Gdi::registerWindowMessage;
        using KltPlatformApi::WinApi::Gdi::registeredMessageName;
        // The names of the messages the programs exchange; none may share an id with another.
        const QStringList names = {wmmsg::SetForegroundWindow, wmmsg::EkvSetForegroundWindow,
                                   wmmsg::MvSetForegroundWindow, wmmsg::GetOtherInstanceHwnd,
                                   wmmsg::IsEkvConnectorMvMode, wmmsg::MvMessage};
        QSet<quint32> ids;
        for (const QString& n : names) {
            const quint32 id = registerWindowMessage(n);
            // 0xC000 to 0xFFFF is the range Windows gives to registered messages; ids below it
            // belong to fixed messages.
            QVERIFY2(id >= 0xC000 && id <= 0xFFFF, qPrintable(n));
            QCOMPARE(registerWindowMessage(n), id);
            // Names match without regard to case, and the lookup by id returns the spelling that
            // was registered first: asking for the lower case form here changes neither id nor
            // name.
            QCOMPARE(registerWindowMessage(n.toLower()), id);
            QCOMPARE(registeredMessageName(id), n);
            ids.insert(id);
        }
        // A set drops duplicates, so equal sizes mean that no two names got the same id.
        QCOMPARE(ids.size(), names.size());
        // 0 is the answer for a name that cannot be registered, here the empty one.
        QCOMPARE(registerWindowMessage(QString()), 0u);
        QVERIFY(registeredMessageName(0x111).isEmpty());
    }

    // Eight threads race to register the same 200 names. Whichever comes first with
    // WM_THREADED_77, all must read the same id for it afterwards.
    void registrationFromManyThreadsAgrees()
    {
        using KltPlatformApi::WinApi::Gdi::registerWindowMessage;
        // Sized before the threads start: each writes only its own element, so the vector needs no
        // lock and never moves.
        QVector<quint32> got(8);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < got.size(); ++i) {
            threads.emplace_back(QThread::create([&got, i] {
                for (int k = 0; k < 200; ++k)
                    registerWindowMessage(QStringLiteral("WM_THREADED_%1").arg(k));
                // Already registered by the loop above in this thread, so this is a lookup while
                // other threads may still be adding names.
                got[i] = registerWindowMessage(QStringLiteral("WM_THREADED_77"));
            }));
            threads.back()->start();
        }
        // The results may be read only once all writers have ended.
        for (auto& t : threads)
            t->wait();
        for (quint32 id : got)
            QCOMPARE(id, got.first());
    }

    // Three starting points for ensureFolder: a path whose parent is missing too, a folder that is
    // too open, and a plain file in the place of the folder.
    void folderIsPrivate()
    {
        QVERIFY(m_tmp.isValid());
        const QString f = m_tmp.filePath(QStringLiteral("fresh/bus"));
        QVERIFY(MessageBus::ensureFolder(f));
        QCOMPARE(folderMode(f), 0700);

        // mkpath leaves the mode to the umask, so chmod sets 0755 explicitly. Success alone would
        // not show that an existing folder is narrowed; the mode must read 0700 afterwards.
        const QString wide = m_tmp.filePath(QStringLiteral("wide"));
        QVERIFY(QDir().mkpath(wide));
        ::chmod(QFile::encodeName(wide).constData(), 0755);
        QVERIFY(MessageBus::ensureFolder(wide));
        QCOMPARE(folderMode(wide), 0700);

        const QString file = m_tmp.filePath(QStringLiteral("plain"));
        QFile pf(file);
        QVERIFY(pf.open(QIODevice::WriteOnly));
        pf.close();
        // A path that exists but is no folder must give an error with its reason, not be replaced.
        const BusResult r = MessageBus::ensureFolder(file);
        QVERIFY(!r);
        QVERIFY(r.error.contains(QStringLiteral("kein Ordner")));
    }

    // Without a session runtime folder, a folder of that name that another
    // user owns, or that is open to others, never holds the bus: whoever may
    // write in it could move the bus away. The bus goes to a folder of the
    // user's own.
    void foreignRuntimeFolderIsNotUsed()
    {
        // A temporary folder of its own, since the test plants folders in it and points TMPDIR,
        // and with it Qt's fallback for the runtime folder, there.
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray oldTmp = qgetenv("TMPDIR"), oldRuntime = qgetenv("XDG_RUNTIME_DIR"),
                         oldCache = qgetenv("XDG_CACHE_HOME");
        // Remembered apart from the value, because an unset variable and an empty one read the
        // same through qgetenv.
        const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.filePath(QStringLiteral("home/.cache"))));
        // Only root may give a folder to another user. For other users the test covers the folder
        // that is open to all, not the one with a foreign owner.
        const bool root = ::getuid() == 0;
        // The fallback name may be built from the uid or from the user name, so a folder is
        // planted for each.
        QStringList foreign{tmp.filePath(QStringLiteral("runtime-%1").arg(::getuid())),
                            tmp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(qgetenv("USER")))};
        if (root)
            foreign << tmp.filePath(QStringLiteral("runtime-root"));
        for (const QString& f : foreign) {
            QVERIFY(QDir().mkpath(f));
            ::chmod(QFile::encodeName(f).constData(), 01777);
            if (root)
                QCOMPARE(::chown(QFile::encodeName(f).constData(), 65534, 65534), 0);
        }
        // Must run while the changed environment is in force; the results are kept and judged
        // later.
        const QString folder = MessageBus::defaultFolder();
        const bool ready = bool(MessageBus::ensureFolder(folder));
        // The environment is restored ahead of the checks on the result, since a failing check
        // returns at once and would leave the changed variables to the tests that follow.
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTmp);
        if (oldCache.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", oldCache);
        // The slash keeps names apart that merely begin alike: runtime-100 is a prefix of
        // runtime-1000, but not with a slash after it.
        for (const QString& f : foreign)
            QVERIFY2(!folder.startsWith(f + QLatin1Char('/')), qPrintable(folder));
        QVERIFY(ready);
        // lstat judges the entry itself, so a symbolic link would show its own owner and mode
        // instead of its target's. The parent matters because whoever may write there can rename
        // the bus folder; 022 are the write bits of group and others.
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), &st), 0);
        QCOMPARE(st.st_uid, ::getuid());
        QCOMPARE(int(st.st_mode & 022), 0);
    }

    void listenReplacesStaleSocketsAndListsLiveOnes()
    {
        // A pid far above the kernel's limit is never running.
        QVERIFY(MessageBus::ensureFolder(busFolder()));
        // Endpoints are named after the service and the pid of the listener. A plain file is
        // enough here, as the pid alone marks it as left over.
        const QString stale = busFolder() + QStringLiteral("/stale.99999999");
        QFile sf(stale);
        QVERIFY(sf.open(QIODevice::WriteOnly));
        sf.close();
        QCOMPARE(MessageBus::endpoints(QStringLiteral("stale"), busFolder()), QStringList());

        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("stale"), busFolder()));
        // By now the leftover must be gone, and the listing below holds just the live endpoint.
        QVERIFY(!QFile::exists(stale));
        QCOMPARE(bus.endpoint(), busFolder() + QStringLiteral("/stale.%1").arg(::getpid()));
        QCOMPARE(MessageBus::endpoints(QStringLiteral("stale"), busFolder()), QStringList{bus.endpoint()});
        // The dot separates name and pid in the endpoint, so a service name must not bring one of
        // its own.
        QVERIFY(!bus.listen(QStringLiteral("bad.name"), busFolder()));
        bus.close();
        // The pid still runs, so after close the entry must vanish because the socket is gone, not
        // because the process has ended.
        QCOMPARE(MessageBus::endpoints(QStringLiteral("stale"), busFolder()), QStringList());
    }

    // One full round trip. The values sit at the edges: the largest 32-bit wParam, a negative
    // lParam and a payload with a zero byte inside, which would be cut if it were handled as a C
    // string anywhere on the way.
    void messageAndAnswerTravel()
    {
        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("trip"), busFolder()));
        bus.setSenderRule(QStringLiteral("WM_TEST_TRIP"), PeerRole::SameUser);
        QList<BusMessage> got;
        // Doubles lParam and extends the payload, so the answer can only come from this handler:
        // -21 becomes -42.
        bus.setHandler([&](const BusMessage& m) {
            got << m;
            return BusReply{m.lParam * 2, m.payload + "-zurück"};
        });
        const BusAnswer a = sendFromThread(bus.endpoint(), QStringLiteral("WM_TEST_TRIP"), 0xFFFFFFFFu, -21,
                                           QByteArray("Daten\0mit Null", 14));
        QCOMPARE(a.status, BusAnswer::Answered);
        QCOMPARE(a.result, qint64(-42));
        // 14 bytes were sent and the suffix adds 8, as ü takes two bytes in UTF-8, which makes 22.
        QCOMPARE(a.payload, QByteArray("Daten\0mit Null-zurück", 22));
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].name, QStringLiteral("WM_TEST_TRIP"));
        QCOMPARE(got[0].id, KltPlatformApi::WinApi::Gdi::registerWindowMessage(QStringLiteral("WM_TEST_TRIP")));
        QCOMPARE(got[0].wParam, 0xFFFFFFFFu);
        // The sender is a thread of this process, so the credentials the bus reads are the test's
        // own.
        QCOMPARE(got[0].sender.pid, qint64(::getpid()));
        QCOMPARE(got[0].sender.uid, qint64(::getuid()));
        QCOMPARE(got[0].senderExecutable, MessageBus::executableOf(::getpid()));
    }

    // Each row sets up one sender rule and says whether the handler may see the message. In
    // knownPeer, 0 means that the bus is told no pid for the role, and a positive value is a pid
    // other than the test's.
    void senderRules_data()
    {
        QTest::addColumn<bool>("withRule");
        QTest::addColumn<PeerRole>("role");
        QTest::addColumn<qint64>("knownPeer"); // -1: our own pid
        QTest::addColumn<bool>("foreignInstance");
        QTest::addColumn<BusAnswer::Status>("expected");

        // Being the same user does not suffice: a name without a rule is refused.
        QTest::newRow("message without rule") << false << PeerRole::SameUser << qint64(0) << false << BusAnswer::Refused;
        QTest::newRow("same user") << true << PeerRole::SameUser << qint64(0) << false << BusAnswer::Answered;
        QTest::newRow("instance of our executable") << true << PeerRole::ProgramInstance << qint64(0) << false << BusAnswer::Answered;
        // Same sender as in the row above; the bus merely accepts another executable as an
        // instance, so the refusal depends on the executable alone.
        QTest::newRow("instance of another executable") << true << PeerRole::ProgramInstance << qint64(0) << true << BusAnswer::Refused;
        // A role that rests on a known pid refuses everyone until that pid has been told.
        QTest::newRow("client management not told") << true << PeerRole::ClientManagement << qint64(0) << false << BusAnswer::Refused;
        QTest::newRow("client management other pid") << true << PeerRole::ClientManagement << qint64(1) << false << BusAnswer::Refused;
        QTest::newRow("client management known") << true << PeerRole::ClientManagement << qint64(-1) << false << BusAnswer::Answered;
        QTest::newRow("association platform known") << true << PeerRole::AssociationPlatform << qint64(-1) << false << BusAnswer::Answered;
        QTest::newRow("connector other pid") << true << PeerRole::AssociationConnector << qint64(1) << false << BusAnswer::Refused;
    }

    void senderRules()
    {
        QFETCH(bool, withRule);
        QFETCH(PeerRole, role);
        QFETCH(qint64, knownPeer);
        QFETCH(bool, foreignInstance);
        QFETCH(BusAnswer::Status, expected);

        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("rules"), busFolder()));
        if (withRule)
            bus.setSenderRule(QStringLiteral("WM_TEST_RULE"), role);
        if (knownPeer != 0)
            bus.setKnownPeer(role, knownPeer < 0 ? qint64(::getpid()) : knownPeer);
        // Replaces the accepted executables by one that the test program is not.
        if (foreignInstance)
            bus.setInstanceExecutables({QStringLiteral("/usr/bin/true")});
        // The handler runs on the test thread, inside the wait of sendFromThread, so a plain int
        // will do.
        int calls = 0;
        bus.setHandler([&](const BusMessage&) {
            ++calls;
            return BusReply{1, QByteArray()};
        });
        QSignalSpy refused(&bus, &MessageBus::messageRefused);

        const BusAnswer a = sendFromThread(bus.endpoint(), QStringLiteral("WM_TEST_RULE"));
        QCOMPARE(a.status, expected);
        // A refused message must not reach the handler and must raise the signal exactly once; an
        // answered one is the reverse.
        QCOMPARE(calls, expected == BusAnswer::Answered ? 1 : 0);
        QCOMPARE(refused.size(), expected == BusAnswer::Answered ? 0 : 1);
        // The handler would have returned 1, so a result of 0 shows that nothing of it leaks into
        // a refusal.
        if (expected != BusAnswer::Answered)
            QCOMPARE(a.result, qint64(0));
    }

    // A sender under another uid gets no answer at all, not even the Refused that a broken sender
    // rule brings. On the receiving side the event is still reported once.
    void anotherUserGetsNothing()
    {
        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("user"), busFolder()));
        bus.setSenderRule(QStringLiteral("WM_TEST_USER"), PeerRole::SameUser);
        int calls = 0;
        bus.setHandler([&](const BusMessage&) {
            ++calls;
            return BusReply{1, QByteArray("geheim")};
        });
        QSignalSpy refused(&bus, &MessageBus::messageRefused);
        // Must be in place before the sender connects, as the bus judges the connection by what
        // this reader returns.
        MessageBus::setCredentialsReader(&otherUser);

        const BusAnswer a = sendFromThread(bus.endpoint(), QStringLiteral("WM_TEST_USER"));
        QCOMPARE(a.status, BusAnswer::NoAnswer);
        QVERIFY(a.payload.isEmpty());
        QCOMPARE(calls, 0);
        QCOMPARE(refused.size(), 1);

        MessageBus::setCredentialsReader(nullptr);
        // The same bus answers once the real uid is read again: the earlier rejection does not
        // stick to the bus or to the pid.
        QCOMPARE(sendFromThread(bus.endpoint(), QStringLiteral("WM_TEST_USER")).status, BusAnswer::Answered);
        QCOMPARE(calls, 1);
    }

    // A frame is a length of four bytes, highest byte first, followed by a body of that many
    // bytes. The rows break first the length and then the body.
    void malformedFrameEndsOnlyThatConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray huge(4, Qt::Uninitialized);
        qToBigEndian<quint32>(0xFFFFFFFFu, huge.data());
        // Only the length is sent. The receiver has to hang up on the number itself; if it waited
        // for the announced 4 GiB, the connection would stay open and the test would fail.
        QTest::newRow("length above the limit") << huge;
        // The length of 6 fits the six letters that follow, so the frame arrives complete and
        // fails only when its body is read.
        QByteArray junk(4, Qt::Uninitialized);
        qToBigEndian<quint32>(6u, junk.data());
        QTest::newRow("body that is no frame") << junk + QByteArray("abcdef");
    }

    // Writes raw bytes past MessageBus::send, expects the bus to hang up, and then has an ordinary
    // sender answered by the same bus.
    void malformedFrameEndsOnlyThatConnection()
    {
        QFETCH(QByteArray, bytes);
        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("junk"), busFolder()));
        bus.setSenderRule(QStringLiteral("WM_TEST_JUNK"), PeerRole::SameUser);
        int calls = 0;
        bus.setHandler([&](const BusMessage&) {
            ++calls;
            return BusReply{7, QByteArray()};
        });
        // Stays false if the raw socket cannot connect, so that case fails too instead of passing
        // unnoticed.
        bool closed = false;
        const QString ep = bus.endpoint();
        std::unique_ptr<QThread> t(QThread::create([&] {
            QLocalSocket s;
            s.connectToServer(ep);
            if (!s.waitForConnected(3000))
                return;
            s.write(bytes);
            s.waitForBytesWritten(3000);
            // waitForReadyRead returns false both on a hang-up and after 3 s of silence; the state
            // read afterwards tells the two apart.
            while (s.state() == QLocalSocket::ConnectedState && s.waitForReadyRead(3000))
                s.readAll();
            closed = s.state() != QLocalSocket::ConnectedState;
        }));
        t->start();
        QVERIFY(QTest::qWaitFor([&] { return t->isFinished(); }, 10000));
        QVERIFY(closed);
        QCOMPARE(calls, 0);
        const BusAnswer a = sendFromThread(ep, QStringLiteral("WM_TEST_JUNK"));
        QCOMPARE(a.status, BusAnswer::Answered);
        QCOMPARE(a.result, qint64(7));
    }

    // The handler is entered a second time while its first call is still waiting. Expected order:
    // call 1 enters its loop, call 2 runs inside that loop and returns 20, the second sender gets
    // its answer, and only then does call 1 return 10.
    void messagesDuringAHandlersEventLoopAreAnsweredInTurn()
    {
        // A handler that shows a message box runs an event loop; a second
        // sender meanwhile must get its own answer, not the first one's.
        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("nested"), busFolder()));
        bus.setSenderRule(QStringLiteral("WM_TEST_NESTED"), PeerRole::SameUser);
        // The first handler's loop runs until the second sender has its
        // answer; the second sends only once the first handler is in it.
        QSemaphore firstWaits;
        // Set by the second sender's thread and polled on the test thread, hence atomic. The next
        // flag is used on the test thread alone.
        std::atomic<bool> secondAnswered{false};
        bool secondWhileFirstWaited = false;
        bus.setHandler([&](const BusMessage& m) {
            if (m.wParam == 1) {
                firstWaits.release();
                // False after 30 s, which would mean that the second sender was kept waiting for
                // the first handler to finish.
                secondWhileFirstWaited = QTest::qWaitFor([&] { return secondAnswered.load(); }, 30000);
            }
            // The result is derived from wParam, so swapped answers would show as 20 for the first
            // sender and 10 for the second.
            return BusReply{qint64(m.wParam) * 10, QByteArray()};
        });
        BusAnswer first;
        BusAnswer second;
        const QString ep = bus.endpoint();
        // Its timeout of 60 s must exceed the 30 s the handler may wait, or the first sender would
        // give up while its handler is still running.
        std::unique_ptr<QThread> t1(QThread::create([&] { first = MessageBus::send(ep, QStringLiteral("WM_TEST_NESTED"), 1, 0, {}, 60000); }));
        std::unique_ptr<QThread> t2(QThread::create([&] {
            // Blocks until the first handler has been entered. Sending earlier could put the
            // second message first, and then nothing would be nested.
            if (!firstWaits.tryAcquire(1, 30000))
                return;
            second = MessageBus::send(ep, QStringLiteral("WM_TEST_NESTED"), 2, 0, {}, 30000);
            secondAnswered = true;
        }));
        t1->start();
        t2->start();
        QVERIFY(QTest::qWaitFor([&] { return t1->isFinished() && t2->isFinished(); }, 60000));
        QVERIFY(secondWhileFirstWaited);
        QCOMPARE(first.status, BusAnswer::Answered);
        QCOMPARE(first.result, qint64(10));
        QCOMPARE(second.status, BusAnswer::Answered);
        QCOMPARE(second.result, qint64(20));
    }

    // Two refusals with different reasons: a name without a rule, and a name whose role has no
    // known pid. Each leaves one warning, and a long name is shortened in it, so a sender cannot
    // fill the log with its own text.
    void refusedMessageLeavesOneShortLineAndNoName()
    {
        // (That a refused name is not registered shows only with a sender
        // in another process: tst_wmpeer.)
        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("refuse"), busFolder()));
        bus.setSenderRule(QStringLiteral("WM_TEST_KNOWN"), PeerRole::ClientManagement);
        int calls = 0;
        bus.setHandler([&](const BusMessage&) {
            ++calls;
            return BusReply{1, QByteArray()};
        });
        QSignalSpy refused(&bus, &MessageBus::messageRefused);
        // The capture is shared by the process, and the exact count below needs it empty.
        LogCapture::clear();

        // 11 characters and 200 more make 211, the number that the shortened name states at its
        // end.
        const QString unknown = QStringLiteral("WM_UNKNOWN_") + QString(200, QLatin1Char('Q'));
        QCOMPARE(sendFromThread(bus.endpoint(), unknown).status, BusAnswer::Refused);
        QCOMPARE(sendFromThread(bus.endpoint(), QStringLiteral("WM_TEST_KNOWN")).status, BusAnswer::Refused);
        QCOMPARE(calls, 0);

        const QStringList warnings = LogCapture::texts(LogLevel::Warning);
        QCOMPARE(warnings.size(), 2);
        // Warnings stand in the order of the sends, since each send has finished before the next
        // begins.
        QCOMPARE(warnings[0], QStringLiteral("Nachrichtenaustausch: %1 von Prozess %2 abgewiesen: Für die Nachricht gilt keine Absenderregel.")
                                  .arg(MessageBus::nameForLog(unknown))
                                  .arg(::getpid()));
        QCOMPARE(warnings[0].count(QStringLiteral("WM_UNKNOWN_")), 1);
        QVERIFY(!warnings[0].contains(unknown));
        QVERIFY(warnings[1].contains(QStringLiteral("WM_TEST_KNOWN von Prozess")));
        QCOMPARE(refused.size(), 2);
        QCOMPARE(refused[0][0].toString(), MessageBus::nameForLog(unknown));
        // The shortened form keeps logNameLength characters and appends the full length, so its
        // size does not grow with the name except for the digits.
        QCOMPARE(MessageBus::nameForLog(unknown).size(), MessageBus::logNameLength + QStringLiteral("… (211 Zeichen)").size());
    }

    // Tests the limit on both sides: the longest name travels whole, while one character more is
    // stopped by the receiver and also by the sender's own check.
    void nameLongerThanTheLimitIsMalformed()
    {
        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("longname"), busFolder()));
        // Three characters of prefix plus the limit less three give exactly the limit.
        const QString longest = QStringLiteral("WM_") + QString(MessageBus::maxNameLength - 3, QLatin1Char('L'));
        bus.setSenderRule(longest, PeerRole::SameUser);
        // The longer name gets a rule as well, so that a missing rule cannot be what stops it.
        bus.setSenderRule(longest + QLatin1Char('L'), PeerRole::SameUser);
        // Returns the length of the name received, which shows whether anything was cut off on the
        // way.
        bus.setHandler([&](const BusMessage& m) { return BusReply{m.name.size(), QByteArray()}; });
        LogCapture::clear();

        const BusAnswer atLimit = sendFromThread(bus.endpoint(), longest);
        QCOMPARE(atLimit.status, BusAnswer::Answered);
        QCOMPARE(atLimit.result, qint64(MessageBus::maxNameLength));

        BusAnswer over;
        // sendUnchecked leaves out the length check of send; otherwise the name would never reach
        // the receiver, whose own limit is tested here.
        std::unique_ptr<QThread> t(QThread::create(
            [&] { over = MessageBus::sendUnchecked(bus.endpoint(), longest + QLatin1Char('L'), 0, 0, {}, 3000); }));
        t->start();
        QVERIFY(QTest::qWaitFor([&] { return t->isFinished(); }, 10000));
        // NoAnswer and not Refused: the frame counts as malformed, so no reply is written.
        QCOMPARE(over.status, BusAnswer::NoAnswer);
        QVERIFY(LogCapture::texts(LogLevel::Warning).join('\n').contains(QStringLiteral("ungültige Nachricht")));
        // The sender's own check keeps such a name at home.
        const BusAnswer local = MessageBus::send(bus.endpoint(), longest + QLatin1Char('L'), 0, 0);
        // Called on the test thread, where the bus cannot serve it meanwhile; the name fails the
        // check before a reply would be needed.
        QCOMPARE(local.status, BusAnswer::NotReachable);
        QVERIFY(local.error.contains(QStringLiteral("255 Zeichen")));
    }

    // While a handler sits in its event loop, bytes that arrive on its connection pile up unread.
    // The test pushes them past maxPendingInput and expects the bus to drop this connection, call
    // the handler no further for it, and go on serving others.
    void tooMuchInputDuringAHandlersEventLoopClosesTheConnection()
    {
        MessageBus bus;
        QVERIFY(bus.listen(QStringLiteral("pending"), busFolder()));
        bus.setSenderRule(QStringLiteral("WM_TEST_PENDING"), PeerRole::SameUser);
        int calls = 0;
        // The handler's loop (a message box) lasts until the connection holds
        // as much unanswered input as it may.
        bool filled = false;
        bus.setHandler([&](const BusMessage& m) {
            ++calls;
            // Only the first message waits; the later one with wParam 2 is answered at once.
            if (m.wParam == 1)
                filled = QTest::qWaitFor(
                    [&] {
                        for (const QLocalSocket* s : bus.findChildren<QLocalSocket*>())
                            if (s->bytesAvailable() > MessageBus::maxPendingInput)
                                return true;
                        return false;
                    },
                    30000);
            return BusReply{7, QByteArray()};
        });
        const QString ep = bus.endpoint();
        // The frame of a valid message, as send builds it.
        QByteArray body;
        {
            // The stream version fixes how strings and arrays are encoded, so both ends must use
            // the same one.
            QDataStream out(&body, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_5_15);
            // Order and widths must match what the receiver reads. The body comes to 61 bytes: 4 +
            // 2 + 1 + 4 for the fixed fields, 4 + 30 for the name of 15 UTF-16 characters with its
            // length, 4 for wParam, 8 for lParam and 4 for the empty payload.
            out << quint32(0x51574D42) << quint16(1) << quint8(1) << quint32(0) << QStringLiteral("WM_TEST_PENDING")
                << quint32(1) << qint64(0) << QByteArray();
        }
        QByteArray frame(4, Qt::Uninitialized);
        // The length counts the body alone, 61, without these four bytes.
        qToBigEndian<quint32>(quint32(body.size()), frame.data());
        frame += body;
        bool closed = false;
        std::unique_ptr<QThread> t(QThread::create([&] {
            QLocalSocket s;
            s.connectToServer(ep);
            if (!s.waitForConnected(3000))
                return;
            // The valid frame goes first, so that the handler is already waiting when the flood
            // arrives.
            s.write(frame);
            s.waitForBytesWritten(3000);
            // Never reads the answer and keeps sending while the handler waits,
            // until the receiver ends the connection.
            s.write(QByteArray(40 * 256 * 1024, 'x'));
            // 10 MiB are queued by now. This thread runs no event loop, so the waiting calls below
            // do the actual writing and notice the hang-up; the deadline ends the loop if the bus
            // never hangs up.
            QDeadlineTimer bound(60000);
            while (s.state() == QLocalSocket::ConnectedState && !bound.hasExpired()) {
                if (s.bytesToWrite() > 0)
                    s.waitForBytesWritten(1000);
                else if (s.waitForReadyRead(1000))
                    s.readAll();
            }
            closed = s.state() != QLocalSocket::ConnectedState;
        }));
        t->start();
        // Longer than the sender's own limit of 60 s, so the thread can end by itself first.
        QVERIFY(QTest::qWaitFor([&] { return t->isFinished(); }, 90000));
        QVERIFY(filled);
        QVERIFY(closed);
        // None of the filler bytes became a message.
        QCOMPARE(calls, 1);
        QVERIFY(LogCapture::texts(LogLevel::Warning).join('\n').contains(QStringLiteral("zu viele unbeantwortete Daten")));
        QCOMPARE(sendFromThread(ep, QStringLiteral("WM_TEST_PENDING"), 2).status, BusAnswer::Answered);
        QCOMPARE(calls, 2);
    }

    // Sending to an endpoint that nobody serves fails with a reason. No worker thread is needed,
    // as there is no bus on this thread to keep running.
    void unreachableEndpoint()
    {
        QVERIFY(MessageBus::ensureFolder(busFolder()));
        const BusAnswer a = MessageBus::send(busFolder() + QStringLiteral("/nobody.1"), QStringLiteral("WM_X"), 0, 0, {}, 500);
        QCOMPARE(a.status, BusAnswer::NotReachable);
        QVERIFY(!a.error.isEmpty());
    }
};

// The registry's own limits; its own class, since it fills the registry of
// the process.
class WindowMessageRegistryTest : public QObject
{
    Q_OBJECT
private slots:
    // Checks the longest name allowed, then fills the registry until it refuses, and finally makes
    // sure that a full registry still finds the names it has.
    void registryIsBoundedInLengthAndBytes()
    {
        using namespace KltPlatformApi::WinApi::Gdi;
        // Registered before the filling, so that it can be looked up again once there is no room
        // left.
        const QString early = QStringLiteral("WM_REGISTERED_EARLY");
        const quint32 earlyId = registerWindowMessage(early);
        QVERIFY(earlyId != 0);
        // One character over the limit gives 0, exactly the limit gives an id.
        QCOMPARE(registerWindowMessage(QString(maxMessageNameLength + 1, QLatin1Char('N'))), 0u);
        QVERIFY(registerWindowMessage(QString(maxMessageNameLength, QLatin1Char('N'))) != 0);

        int added = 0;
        const int before = registeredMessageCount();
        for (int i = 0; i < 4000; ++i) {
            // Padded to the full length, so every name costs the same and the total size, not the
            // number of names, ends the loop.
            const QString name = QStringLiteral("WM_FILL_%1_").arg(i).leftJustified(maxMessageNameLength, QLatin1Char('F'));
            if (registerWindowMessage(name) == 0)
                break;
            ++added;
        }
        // 512 Ki characters hold about 2,000 names of 255 characters.
        QVERIFY2(added > 1900 && added < 2100, qPrintable(QString::number(added)));
        // The refused attempt must not have left an entry behind.
        QCOMPARE(registeredMessageCount(), before + added);
        // The loop ended when a name of this length no longer fitted, so another new one must fail
        // too.
        QCOMPARE(registerWindowMessage(QString(maxMessageNameLength, QLatin1Char('Z'))), 0u);
        QCOMPARE(registerWindowMessage(early), earlyId); // known names keep their id
    }
};

QUON_TEST(MessageBusTest)
QUON_TEST(WindowMessageRegistryTest)
#include "tst_messagebus.moc"

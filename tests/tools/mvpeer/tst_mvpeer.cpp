// The client-management peer program as a second process against a receiver
// that answers with the program's own client-management link.
#include <mandverw/mvlink.h>
#include <platform/system/messagebus.h>
#include <platform/system/wmregistry.h>
#include <tests/support/testmain.h>

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

using namespace KltPlatformApi;

// Runs the peer against a bus served in this process and judges it by three things: its log file,
// its exit code, and what the mv_ functions hold afterwards. The bus and the mv_ state are set up
// anew for each test, while the temporary folder lasts for the whole class. Exit codes seen here
// are 0 for a finished script, 1 for a wait that ran out and 2 for wrong arguments.
class TestMvPeer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Owned by hand: created in init(), deleted in cleanup(). The peer-changed hook reads it at
    // the time of the call, so it must be valid as long as the hook is set.
    MessageBus* m_bus = nullptr;

    QString busDir() const { return m_tmp.filePath(QStringLiteral("bus")); }
    QString logFile() const { return m_tmp.filePath(QStringLiteral("peer.log")); }
    // Reads the whole file anew on each call. A file that does not exist yet counts as an empty
    // log, so polling may begin before the peer has written anything.
    QStringList log() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // Compares only the start of a line, so callers can wait for a step without knowing its result
    // or the sender's pid at the end of the line.
    bool logged(const QString& start) const
    {
        for (const QString& l : log())
            if (l.startsWith(start))
                return true;
        return false;
    }
    // Serves the bus until the condition holds or the peer ended.
    bool serveUntil(const std::function<bool()>& done, QProcess& peer, int ms = 15000)
    {
        // The bus handler runs in this process, so a blocking wait here would leave the peer's
        // messages unanswered; the event loop serves them while the timer looks at the condition.
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done() || peer.state() == QProcess::NotRunning)
                loop.quit();
        });
        poll.start(20);
        // With the loop as context object the timeout is dropped when the loop is destroyed, so a
        // late one cannot reach a loop that is gone.
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        // Asked again because the loop also ends when the peer stops or time runs out. A peer that
        // wrote its last line and ended between two polls still counts as success.
        return done();
    }
    // The endpoint is taken from the listening bus, so init() must have run. The peer's own wait
    // limit of 3000 ms lies below the 10 and 15 seconds the tests allow, so a wait that runs out
    // ends the peer first and shows up in its log and exit code.
    void startPeer(QProcess& p, const QStringList& args)
    {
        p.start(QuonTest::builtFile("tools/mvpeer/mvpeer"), QStringList{QStringLiteral("--endpoint"), m_bus->endpoint(), QStringLiteral("--log"),
                                                        logFile(), QStringLiteral("--wait-timeout"), QStringLiteral("3000")}
                                                + args);
        QVERIFY(p.waitForStarted(5000));
    }

private slots:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        // The folder outlives the single test, and lines left from the test before would satisfy
        // logged() at once.
        QFile::remove(logFile());
        mv_reset();
        mv_setBusFolder(busDir());
        m_bus = new MessageBus;
        QVERIFY(m_bus->listen(QStringLiteral("quon"), busDir()));
        installWindowMessageRules(*m_bus);
        // Once the mv_ side accepts a peer, its pid is passed on to the bus, whose sender rules go
        // by it. Without this the bus would not know the announced process in the
        // client-management role.
        mv_setPeerChangedHook([this](qint64 pid) { m_bus->setKnownPeer(PeerRole::ClientManagement, pid); });
        m_bus->setHandler([](const BusMessage& m) {
            // Any message but the client-management one is answered here without the link: 3063
            // gives 1, other numbers give 0. That is the result=1 which the log shows for "command
            // 3063".
            if (m.name != QLatin1String(wmmsg::MvMessage))
                return BusReply{m.wParam == 3063 ? 1 : 0, QByteArray()};
            MvMessageContext ctx;
            ctx.senderPid = m.sender.pid;
            ctx.record = m.payload;
            // The link gets the sender's pid and the bytes sent, and leaves its answer in
            // ctx.reply, which travels back as payload; "read 200" gets its four bytes this way.
            const int r = mv_onMessage(m.wParam, long(m.lParam), &ctx);
            return BusReply{r, ctx.reply};
        });
    }
    void cleanup()
    {
        // The hook goes first because it uses m_bus, which is deleted below; a change of peer
        // during or after the reset must not reach it.
        mv_setPeerChangedHook(nullptr);
        mv_reset();
        delete m_bus;
        m_bus = nullptr;
    }

    // The peer creates its database, hands it over, reads the status word,
    // sends a command and logs the ready signal and the end it receives.
    void exchangeAsLogged()
    {
        const QString db = m_tmp.filePath(QStringLiteral("mandanten.db"));
        const QString rows = m_tmp.filePath(QStringLiteral("rows.sql"));
        {
            // The block closes the file, and so writes it out, before the peer is started and
            // reads it.
            QFile f(rows);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("-- one client\nINSERT INTO Mandanten VALUES (7, 'M-007', 'Meier', 'Meier')\n");
        }
        QProcess peer;
        startPeer(peer, {QStringLiteral("--create-db"), db, QStringLiteral("--db-sql"), rows, QStringLiteral("announce"),
                         QStringLiteral("window"), QStringLiteral("record 104 ") + db, QStringLiteral("number 106 5"),
                         QStringLiteral("read 200"), QStringLiteral("command 3063"), QStringLiteral("wait mv_waitfor_quon"),
                         QStringLiteral("wait WM_COMMAND 2018")});
        // The command is the last step before the first wait. Once its line is there the
        // announcement, the path and the number have been answered, so the state can be compared.
        QVERIFY(serveUntil([this] { return logged(QStringLiteral("send command 3063:")); }, peer));
        QCOMPARE(mv_getPeerPid(), peer.processId());
        QCOMPARE(mv_getDatenbankName(), db);
        // The peer set this word to 5 with "number 106 5" and read it back as value=5. With flag 2
        // added it is 7, which the ready signal carries as lparam=7 and, lowest byte first, as
        // 07000000.
        mv_setStatusFlags(2);
        QVERIFY(mv_signalReady());
        // The end goes out once the peer took the ready signal, so the log's order is fixed.
        QVERIFY(serveUntil([this] { return logged(QStringLiteral("waited mv_waitfor_quon")); }, peer));
        QVERIFY(mv_sendExitCommand());
        // Blocking is fine here: the script ends with a wait, so the peer sends nothing more that
        // this process would have to answer.
        QVERIFY(peer.waitForFinished(10000));
        QCOMPARE(peer.exitCode(), 0);
        const QString self = QString::number(QCoreApplication::applicationPid());
        // Compares the complete log, so an additional, missing or swapped line fails as well. The
        // messages from this process must carry its own pid as sender.
        QCOMPARE(log(), (QStringList{
                            QStringLiteral("send announce: WM_KX_MV_MESSAGE answered result=1 payload="),
                            QStringLiteral("send window: WM_KX_MV_MESSAGE answered result=1 payload="),
                            QStringLiteral("send record 104 %1: WM_KX_MV_MESSAGE answered result=1 payload=").arg(db),
                            QStringLiteral("send number 106 5: WM_KX_MV_MESSAGE answered result=1 payload="),
                            QStringLiteral("send read 200: WM_KX_MV_MESSAGE answered result=1 value=5 payload=05000000"),
                            QStringLiteral("send command 3063: WM_COMMAND answered result=1 payload="),
                            QStringLiteral("received mv_waitfor_quon wparam=0 lparam=7 payload=07000000 from=") + self,
                            QStringLiteral("waited mv_waitfor_quon"),
                            QStringLiteral("received WM_COMMAND wparam=2018 lparam=1 payload= from=") + self,
                            QStringLiteral("waited WM_COMMAND 2018"),
                        }));
        // The tables of the client database, with the statements' row.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(db);
        QVERIFY(check.open());
        QSqlQuery q(check);
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        QCOMPARE(tables, (QStringList{"FallAngaben", "Mandanten", "MandantenFelder", "PersData"}));
        QVERIFY(q.exec(QStringLiteral("SELECT Nummer FROM Mandanten WHERE MandantNr = 7")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("M-007"));
        // The statement is finished before the connection is closed.
        q.finish();
        check.close();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so the handle
        // is emptied first.
        check = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // Only the program at the endpoint may send to the peer: another
    // program's frame is refused and logged, the wait runs out.
    void anotherSenderIsRefused()
    {
        QProcess peer;
        startPeer(peer, {QStringLiteral("announce"), QStringLiteral("wait mv_waitfor_quon")});
        // The peer's announcement needs an answer from this bus before its script moves on to the
        // wait that the stranger is to disturb.
        QVERIFY(serveUntil([this] { return logged(QStringLiteral("send announce:")); }, peer));
        // The peer listens at a place of its own in the bus folder, with its pid at the end of the
        // name; for pid 4711 the name ends in ".4711".
        const QString endpoint = QStringLiteral("%1/%2.%3").arg(busDir(), QLatin1String(MvPeerBusName)).arg(peer.processId());
        QProcess stranger;
        stranger.start(QuonTest::builtFile("tools/wmpeer/wmpeer"), {QStringLiteral("--endpoint"), endpoint, QStringLiteral("--timeout"),
                                                    QStringLiteral("3000"), QLatin1String(MvReadyMessage)});
        // The stranger talks to the peer and not to this process, so nothing has to be served
        // meanwhile.
        QVERIFY(stranger.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(stranger.readAllStandardOutput()).trimmed(), QStringLiteral("mv_waitfor_quon refused"));
        QVERIFY(peer.waitForFinished(10000));
        QCOMPARE(peer.exitCode(), 1);
        QVERIFY(logged(QStringLiteral("refused mv_waitfor_quon from=")));
        QVERIFY(logged(QStringLiteral("wait mv_waitfor_quon timed out")));
        // The refused frame must not appear as received too, nor end the wait.
        QVERIFY(!logged(QStringLiteral("received ")));
    }

    void usageErrors_data()
    {
        // Each row is a mistake the peer must find in its arguments before it sends anything.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown step") << QStringList{QStringLiteral("tanzen")};
        QTest::newRow("relative database path") << QStringList{QStringLiteral("--create-db"), QStringLiteral("mandanten.db")};
        QTest::newRow("record without text") << QStringList{QStringLiteral("record 104")};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QProcess peer;
        startPeer(peer, args);
        // The condition is the peer's end itself. The bus is served until then, so a peer that
        // announced itself despite the mistake would be noticed by the pid check below.
        QVERIFY(serveUntil([&peer] { return peer.state() == QProcess::NotRunning; }, peer));
        QCOMPARE(peer.exitCode(), 2);
        QCOMPARE(mv_getPeerPid(), qint64(0));
    }
};

QUON_TEST(TestMvPeer)
#include "tst_mvpeer.moc"

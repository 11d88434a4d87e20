/*
 * Drives a main window through its message entry points and checks the answers: timer ticks, the
 * accelerator gate, nested restores, the activation check and requests from other processes. Most
 * tests build a fixture, make an event by hand and pass it straight to the window, then compare
 * the return value and a counter or the log. The two peer tests instead start wmpeer as a second
 * process on a shared bus directory and compare the line it prints. Auto-save settings, the
 * client-management mode and the credentials reader live outside the window, so tests that change
 * them put them back at their end.
 */
#include "windowfixture.h"

#include <mainapp/commands/commandids.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/startup.h>
#include <mandverw/mvlink.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxmessagebridge.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <platform/system/wmregistry.h>
#include <tests/support/testmain.h>

#include <QProcess>

#include <unistd.h>

namespace {
// Returned by value so that a test can pass its address directly to dispatch or a handler, past
// the event queue. Only id and wParam vary; the event type and the last argument are fixed.
kxEvent message(QWidget* target, quint32 id, quint32 wParam = 0)
{
    return kxEvent(static_cast<QEvent::Type>(QEvent::User + 2), target, id, wParam, 0);
}

// Records the start-center actions instead of running them.
class RecordingWindow : public kxQvkMainWindow
{
    Q_OBJECT
public:
    RecordingWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    QStringList actions;
public slots:
    // Arrives as a posted meta call, so actions stays empty until the posted events of this window
    // are delivered.
    void backstageAction(QString command) { actions << command; }
};

KltPlatformApi::PeerCredentials otherUser(qintptr)
{
    KltPlatformApi::PeerCredentials c;
    c.pid = 1;
    // The test's own uid plus one, so it differs whoever runs the test: 1000 gives 1001. The cast
    // comes before the addition so that the sum is made in 64 bits and cannot wrap to 0.
    c.uid = qint64(::getuid()) + 1;
    c.gid = 0;
    return c;
}
} // namespace

class WindowMessagesTest : public QObject
{
    Q_OBJECT
private slots:
    // A write is expected only for modes 1 and 2 with nothing else set. The takeover, what-if and
    // sample rows keep mode 1 and change one condition each, so a failing row names the condition
    // that was missed.
    void autoSaveTick_data()
    {
        QTest::addColumn<bool>("whatIf");
        QTest::addColumn<bool>("sample");
        // QtTest checks the type of each value against its column, so the rows need the u suffix:
        // a plain 1 would be an int.
        QTest::addColumn<quint32>("modes");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("takeover"); // 1: a takeover wizard is running
        QTest::newRow("income tax") << false << false << 1u << true << 0;
        QTest::newRow("takeover running") << false << false << 1u << false << 1;
        QTest::newRow("wage-tax reduction") << false << false << 2u << true << 0;
        QTest::newRow("what-if mode") << true << false << 1u << false << 0;
        QTest::newRow("sample case") << false << true << 1u << false << 0;
        QTest::newRow("no mode") << false << false << 0u << false << 0;
        QTest::newRow("cash basis 512") << false << false << 512u << false << 0;
        QTest::newRow("mode 8192") << false << false << 8192u << false << 0;
        QTest::newRow("mode 0x10000") << false << false << 0x10000u << false << 0;
        QTest::newRow("logbook 0x4000000") << false << false << 0x4000000u << false << 0;
    }

    void autoSaveTick()
    {
        QFETCH(bool, whatIf);
        QFETCH(bool, sample);
        QFETCH(quint32, modes);
        QFETCH(bool, saved);
        QFETCH(int, takeover);
        WindowFixture f;
        // The double z belongs to the name. setProperty takes an unknown name as a new dynamic
        // property, so a different spelling would raise no error here.
        f.window->setProperty("isWizzardActive", takeover != 0);
        int writes = 0;
        // Counts instead of writing, and reports success. The lambda refers to the local counter;
        // the fixture's destructor replaces the writer before the next row runs.
        AutoSave::setWriter([&](const QString&) {
            ++writes;
            return true;
        });
        AutoSave::setInterval(0);
        // The tick sent below carries the same id in wParam, which ties it to the auto-save timer.
        AutoSave::initAutoSave(3182);
        KLT::Project::setCurrentModi(modes);
        if (whatIf) {
            kxCommandEvt on(f.window.get(), cmd::PlanspielEin);
            f.window->switchPlanspielModus(&on, 0);
            // Checked before the tick so that a failed switch shows up here and not as an
            // unexpected write: with mode 1 alone the tick would save.
            QVERIFY(f.window->isPlanspielModus());
        }
        if (sample)
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), QStringLiteral("Musterfall"),
                                                           QStringLiteral("FileProperties"));
        const int ticks = f.window->timerTicksSeen();
        kxEvent tick = message(f.window.get(), kxEvent::WM_TIMER, 3182);
        // The answer is 0 in every row, saved or not, so only the writer's count tells the two
        // apart.
        QCOMPARE(f.window->dispatch(&tick), 0l);
        QCOMPARE(writes, saved ? 1 : 0);
        QCOMPARE(f.window->timerTicksSeen(), ticks + 1); // the platform sees every tick
        // The interval is not a property of this window; five minutes (300000 ms) are put back for
        // the tests that follow.
        AutoSave::setInterval(5 * 60 * 1000);
        // Removes the Musterfall option of the sample row, so that it does not stay behind for
        // later rows and tests.
        kxOptionsGlobal::clearFileProperties();

    }

    // No event is made by hand here: the running timer itself has to reach the window. Mode 1 is
    // one of the modes that save, so each such tick can show up as a write.
    void timerTicksArriveFromTheAutoSaveTimer()
    {
        WindowFixture f;
        KLT::Project::setCurrentModi(1);
        int writes = 0;
        AutoSave::setWriter([&](const QString&) {
            ++writes;
            return true;
        });
        AutoSave::setInterval(20);
        AutoSave::initAutoSave(3182);
        // Keeps the event loop running until the first write, for at most QtTest's default of five
        // seconds; without a running loop the timer could not fire.
        QTRY_VERIFY(writes > 0);
        QVERIFY(f.window->timerTicksSeen() > 0);
        AutoSave::setInterval(5 * 60 * 1000);
    }

    void acceleratorGate_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("sibling");
        QTest::addColumn<bool>("backstage");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<int>("keinFall"); // -1: option not set
        QTest::addColumn<quint32>("modes");
        QTest::addColumn<int>("viewer");   // an open viewer kind, -1 none
        QTest::addColumn<bool>("allowed");

        // With the toolbar on, 1311 is refused. With it off, KeinFallAngelegt decides: 1 refuses,
        // 0 or a missing option allows. A sibling passes even with toolbar and option both at 1,
        // but not while the start center is open.
        QTest::newRow("1311 toolbar: start center instead") << 1311 << false << false << true << -1 << 1u << -1 << false;
        QTest::newRow("1311 no case yet") << 1311 << false << false << false << 1 << 1u << -1 << false;
        QTest::newRow("1311 case set up") << 1311 << false << false << false << 0 << 1u << -1 << true;
        QTest::newRow("1311 option missing") << 1311 << false << false << false << -1 << 1u << -1 << true;
        QTest::newRow("1311 sibling") << 1311 << true << false << true << 1 << 1u << -1 << true;
        QTest::newRow("1311 sibling, start center open") << 1311 << true << true << false << 0 << 1u << -1 << false;
        // Uses the toolbar and option values that stop 1311, to show that they do not apply to
        // 3060.
        QTest::newRow("3060") << 3060 << false << false << true << 1 << 1u << -1 << true;
        // The allowed base row for 1353; the next three rows each change one thing, the mode, the
        // viewer or the start center, and each change alone refuses the command.
        QTest::newRow("1353 income tax") << 1353 << false << false << true << -1 << 1u << -1 << true;
        QTest::newRow("1353 cash basis") << 1353 << false << false << true << -1 << 512u << -1 << false;
        QTest::newRow("1353 viewer 13 open") << 1353 << false << false << true << -1 << 1u << 13 << false;
        QTest::newRow("1353 start center open") << 1353 << false << true << true << -1 << 1u << -1 << false;
        QTest::newRow("3079") << 3079 << false << false << true << -1 << 1u << -1 << false;
        QTest::newRow("3079 sibling") << 3079 << true << false << true << -1 << 1u << -1 << true;
        QTest::newRow("3079 sibling, start center open") << 3079 << true << true << true << -1 << 1u << -1 << false;
        // Start center, toolbar, missing case and mode 0 are all set against the command, and it
        // is still allowed: the gate leaves ids it does not know alone.
        QTest::newRow("other id goes to the platform") << 4711 << false << true << true << 1 << 0u << -1 << true;
    }

    void acceleratorGate()
    {
        QFETCH(int, command);
        QFETCH(bool, sibling);
        QFETCH(bool, backstage);
        QFETCH(bool, toolbar);
        QFETCH(int, keinFall);
        QFETCH(quint32, modes);
        QFETCH(int, viewer);
        QFETCH(bool, allowed);
        WindowFixture f;
        // Written in every row, also when false, so that a sibling row cannot pass its value on to
        // the next one.
        GlobalInst::instance().setFENKOVersion(sibling);
        kxOptionsGlobal::updateOptionData(DatenTyp(toolbar), QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"),
                                          QStringLiteral("Components"));
        // A negative value leaves the option unwritten instead of storing 0, so that a missing
        // option is tested apart from a case that is set up.
        if (keinFall >= 0)
            kxOptionsGlobal::updateOptionData(DatenTyp(keinFall), QStringLiteral("KeinFallAngelegt"),
                                              QStringLiteral("Private"));
        KLT::Project::setCurrentModi(modes);
        if (viewer >= 0)
            f.openViewer(viewer);
        // A plain widget under the start center's object name. It exists in every row but is shown
        // only in the backstage rows, so a hidden one has to count as closed.
        QWidget startCenter;
        startCenter.setObjectName(QStringLiteral("KLT_StartCenter"));
        if (backstage)
            startCenter.show();
        QCOMPARE(f.window->executeAcceleratorCommand(command), allowed);
        // A refused 1311 may have queued the start-center action, as the next test shows; it is
        // dropped here so that it does not run.
        QCoreApplication::removePostedEvents(f.window.get(), QEvent::MetaCall);
    }

    void newCaseAcceleratorOpensTheStartCenterWithTheToolbar()
    {
        QuonFixture fixture;
        // WindowFixture builds a plain kxQvkMainWindow, so this test takes the base fixture and
        // makes its own recording window.
        RecordingWindow window;
        // Delivers calls that are already queued, so that what arrives later comes from the
        // accelerator.
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
        QVERIFY(!window.executeAcceleratorCommand(1311));
        QVERIFY(window.actions.isEmpty()); // queued, not run inside the accelerator check
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
        QCOMPARE(window.actions, QStringList{QStringLiteral("Backstage.ShowNew")});
    }

    void nestedRestoreAnswersOne()
    {
        WindowFixture f;
        kxEvent restore = message(f.window.get(), 0x13);
        QCOMPARE(f.window->dispatch(&restore), 0l); // not a platform case
        QCOMPARE(kxRestoreGuard::depth(), 0);
        {
            kxRestoreGuard outer; // a restore whose question is open
            // The same event as above; only the open guard differs, and it turns the answer from 0
            // into 1. The depth must then still be 1, so the inner restore leaves the count as it
            // found it.
            QCOMPARE(f.window->dispatch(&restore), 1l);
            QCOMPARE(kxRestoreGuard::depth(), 1);
        }
        QCOMPARE(kxRestoreGuard::depth(), 0);
    }

    void queriesFromInsideTheProcessGetNoAnswer()
    {
        WindowFixture f;
        using KltPlatformApi::WinApi::Gdi::registerWindowMessage;
        // The id is the one a peer would use, but the event does not come over the bus, so the
        // answer is 0. The peer program gets 1 for the same message in the test below.
        kxEvent query = message(f.window.get(), registerWindowMessage(QString::fromLatin1(wmmsg::GetOtherInstanceHwnd)), 4711);
        QCOMPARE(f.window->dispatch(&query), 0l);
    }

    void activationMessageIsChecked()
    {
        WindowFixture f;
        kxEvent activate = message(f.window.get(), 0x1C);
        f.window->handleActivateApp(&activate);
        // Can expect an empty log because the fixture clears it after building the window.
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        kxEvent other = message(f.window.get(), 0x1D);
        // Set only for the call that is meant to assert. The assert is still captured, which the
        // comparisons below depend on.
        KltPlatformApi::TestFlagsGuard quiet(TESTFLAG_NO_ASSERT_MSG);
        f.window->handleActivateApp(&other);
        const auto asserts = KltPlatformApi::LogCapture::asserts();
        // QCOMPARE leaves the function on failure, so the size check also guards the access to
        // element 0.
        QCOMPARE(asserts.size(), 1);
        QCOMPARE(asserts[0].text, QStringLiteral("Ev->getMsgID() == WM_ACTIVATEAPP"));
        QCOMPARE(asserts[0].file, QStringLiteral("mainapp/quon"));
    }

    // The peer program as a second process against the running window.
    void peerProgramReachesTheWindow()
    {
        WindowFixture f;
        const QString busDir = f.dir.filePath(QStringLiteral("bus"));
        QVERIFY(f.window->startMessageBus(busDir));
        f.window->show();
        // Gives the foreground request something to undo; it has worked when the window is no
        // longer minimized.
        f.window->showMinimized();
        f.window->messageBridge()->bus().setInstanceExecutables({QuonTest::builtFile("tools/wmpeer/wmpeer")});

        auto run = [&](const QStringList& args) {
            QProcess p;
            p.start(QuonTest::builtFile("tools/wmpeer/wmpeer"), QStringList{QStringLiteral("--bus-dir"), busDir,
                                                            QStringLiteral("--timeout"), QStringLiteral("3000")} + args);
            // The window answers from this thread, so its event loop has to keep running while the
            // peer waits; a blocking waitForFinished would hold up the answer. The 20 seconds lie
            // well above the peer's own timeout of 3000, so normally the peer gives up first and
            // prints its line.
            if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000))
                p.kill(); // a hung peer fails the comparison below
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };

        QCOMPARE(run({QString::fromLatin1(wmmsg::SetForegroundWindow)}),
                 QStringLiteral("WM_KX_SETFORGROUNDWINDOW19 answered result=0 payload="));
        QVERIFY(!f.window->isMinimized());

        const QString answer = run({QString::fromLatin1(wmmsg::GetOtherInstanceHwnd)});
        QCOMPARE(answer.section(QLatin1Char(' '), 0, 2),
                 QStringLiteral("WM_KX_GET_OTHER_INSTANCE_HWND19 answered result=1"));
        // Section 3, counted from 0, follows the name, "answered" and the result. The window id is
        // compared as 32 bits.
        QCOMPARE(answer.section(QLatin1Char(' '), 3, 3), QStringLiteral("value=%1").arg(quint32(f.window->winId())));

        // Not the client-management peer the window knows: refused, the window stays.
        f.window->setFlag(0x4000, 0);
        QCOMPARE(run({QString::fromLatin1(wmmsg::MvSetForegroundWindow)}), QStringLiteral("WM_MV_SETFORGROUNDWINDOW refused"));
        // The peer's line shows the refusal from outside; the flag set before the request shows
        // that the window was left unchanged.
        QVERIFY(f.window->testFlag(0x4000));

        // From here on a peer appears to belong to another user, so the query that was answered
        // above gets no answer.
        KltPlatformApi::MessageBus::setCredentialsReader(&otherUser);
        QVERIFY(run({QString::fromLatin1(wmmsg::GetOtherInstanceHwnd)}).startsWith(
            QStringLiteral("WM_KX_GET_OTHER_INSTANCE_HWND19 no-answer")));
        KltPlatformApi::MessageBus::setCredentialsReader(nullptr);
    }

    // The client-management peer as a second process: it becomes the known
    // peer only by announcing its own process; a process naming another is
    // refused, and the foreground request then comes only from the peer.
    void clientManagementPeerAnnouncesItself()
    {
        // Set before the fixture, so that the window is already built in this mode.
        VarkelParameter::setMVMode(1);
        WindowFixture f;
        const QString busDir = f.dir.filePath(QStringLiteral("bus"));
        QVERIFY(f.window->startMessageBus(busDir));
        // The fixture only builds the window; the hooks that start-up adds have to be registered
        // here.
        QuonStartup::registerWindowHooks(f.window.get());
        // "--lparam self": the peer names its own process id.
        auto run = [&](const QString& lparam, const QString& message, const QString& wparam) {
            QProcess p;
            p.start(QuonTest::builtFile("tools/wmpeer/wmpeer"), {QStringLiteral("--bus-dir"), busDir, QStringLiteral("--timeout"),
                                                 QStringLiteral("3000"), QStringLiteral("--wparam"), wparam,
                                                 QStringLiteral("--lparam"), lparam, message});
            if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000))
                p.kill();
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        const QString mv = QString::fromLatin1(wmmsg::MvMessage);
        // The process names id 1 instead of its own, so it gets 0 and no peer is recorded.
        QCOMPARE(run(QStringLiteral("1"), mv, QStringLiteral("100")), QStringLiteral("WM_KX_MV_MESSAGE answered result=0 payload="));
        QCOMPARE(mv_getPeerPid(), qint64(0));
        QCOMPARE(run(QStringLiteral("self"), mv, QStringLiteral("105")), QStringLiteral("WM_KX_MV_MESSAGE answered result=1 payload="));
        QCOMPARE(run(QStringLiteral("self"), mv, QStringLiteral("100")), QStringLiteral("WM_KX_MV_MESSAGE answered result=1 payload="));
        const qint64 peer = mv_getPeerPid();
        QVERIFY(peer > 0);
        // The link and the bus each keep the peer's id, and both must name the same process.
        QCOMPARE(f.window->messageBridge()->bus().knownPeer(KltPlatformApi::PeerRole::ClientManagement), peer);
        // The peer has ended: another process is not the peer.
        QCOMPARE(run(QStringLiteral("1"), mv, QStringLiteral("200")), QStringLiteral("WM_KX_MV_MESSAGE answered result=0 payload="));
        // Each run is a new process with its own id, so this one is refused although it is the
        // same program as the recorded peer.
        QCOMPARE(run(QStringLiteral("0"), QString::fromLatin1(wmmsg::MvSetForegroundWindow), QStringLiteral("0")),
                 QStringLiteral("WM_MV_SETFORGROUNDWINDOW refused"));
        mv_reset();
        VarkelParameter::setMVMode(0);
    }
};

// The moc include below is needed because classes with Q_OBJECT are defined in this .cpp; it has
// to follow their definitions.
QUON_TEST(WindowMessagesTest)
#include "tst_windowmessages.moc"

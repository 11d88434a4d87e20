/*
 * Sends commands through a complete main window and checks the integer answer, the ids passed on
 * through commandNotHandled, and the effects on options, dialogs, help calls and the log. The
 * Window helper bundles fixture, window and signal spy for a test, and StackDialog plays an open
 * dialog on the window stack. Expected messages are scripted before the command is sent and
 * verified after it. Commands that are posted instead of sent need the event loop to run before
 * their effect can be checked.
 */
#include <mainapp/commands/commandids.h>
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QPointer>
#include <QSignalSpy>

#include <functional>

namespace Ia = KltServices::Interaction;

namespace {

// A dialog on the window stack: records the commands it is handed and
// answers the stack's save request with saveResult, running onSave first.
class StackDialog : public QDialog
{
    Q_OBJECT
public:
    // Filled in the order of arrival, so tests can compare the sequence as well as the ids.
    QList<int> commands;
    bool saveResult = true;
    // Lets a test act in the middle of a running command, while the stack waits for the dialog's
    // save answer.
    std::function<void()> onSave;

    // The method is declared here and not in QDialog, so code that does not know this class can
    // reach it only by name through the meta-object system. Without Q_INVOKABLE it could not be
    // found there.
    Q_INVOKABLE bool saveDialog()
    {
        // Calling an empty std::function throws, and most tests leave onSave unset.
        if (onSave)
            onSave();
        return saveResult;
    }

protected:
    void customEvent(QEvent* event) override
    {
        // The type check is what makes the cast valid; other custom events are dropped.
        if (event->type() == kxCommandEvt::EventType)
            commands << static_cast<kxCommandEvt*>(event)->getCommandId();
    }
};

// The window of one test with its stack cleaned up afterwards.
struct Window {
    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The fixture is there before the window and outlives it, and the spy connects to a
    // window that already exists.
    QuonFixture fixture;
    kxQvkMainWindow window{nullptr, Qt::WindowFlags()};
    QSignalSpy platform{&window, &kxSteuerMainWindow::commandNotHandled};
    // The body of a destructor runs before the members go, so the stack is cleaned while window
    // and fixture still exist. It also runs when a failed check leaves the test early.
    ~Window() { GetFensterStack(-1); }
    int send(quint16 id, unsigned param = 0) { return KLT::global::SendQtWmCommand(window, id, param); }
    // The first argument of the spied signal is the id. The list keeps order and repeats, so
    // comparing it with a one-element list also proves that the id was passed on just once.
    QList<int> platformIds() const
    {
        QList<int> ids;
        for (const auto& args : platform)
            ids << args.at(0).toInt();
        return ids;
    }
};

int logCount(const QString& text)
{
    // Counts entries equal to the whole text; an entry that merely contains it is not counted.
    return KltPlatformApi::LogCapture::texts().count(text);
}

} // namespace

class TestCommandDispatch : public QObject
{
    Q_OBJECT
private slots:
    void answersAndPlatform_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("reachesPlatform");
        // In these rows the two results go together: 1 means taken here and unseen by the
        // platform, 0 means the platform got the id.
        QTest::newRow("3044 taken, platform never sees it") << 3044 << 1 << false;
        QTest::newRow("1209 answered early") << 1209 << 1 << false;
        QTest::newRow("1210 answered early") << 1210 << 1 << false;
        QTest::newRow("1200 reaches the platform") << 1200 << 0 << true;
        QTest::newRow("800 without a top dialog") << 800 << 1 << false;
        QTest::newRow("914 without a top dialog") << 914 << 1 << false;
        QTest::newRow("2493 not forwarded") << 2493 << 0 << true;
        QTest::newRow("2494 not forwarded") << 2494 << 0 << true;
        // The routing tests place 4096 on the tool row, yet it ends at the platform with 0, just
        // like 24576, which lies past that range. Being routed to the tools is not the same as
        // being taken by them.
        QTest::newRow("4096 not taken by the tool router") << 4096 << 0 << true;
        QTest::newRow("24576 beyond the tool range") << 24576 << 0 << true;
        QTest::newRow("1275 unlisted in the main switch") << 1275 << 0 << true;
        QTest::newRow("3228 then platform") << 3228 << 0 << true;
        QTest::newRow("1605 help") << 1605 << 1 << false;
    }
    void answersAndPlatform()
    {
        QFETCH(int, id);
        QFETCH(int, answer);
        QFETCH(bool, reachesPlatform);
        Window w;
        // Set up before the send so that the help call of 1605 is recorded.
        KLT::QuonHelp::Recorder help;
        Ia::ScriptGuard script;
        // The takeover run behind 1209 finds no loaded source: the user is told so.
        if (id == 1209)
            script.expect(Ia::Kind::Message).title("Datenübernahme").text("keine Datei für die Datenübernahme").answer("OK");
        QCOMPARE(w.send(quint16(id)), answer);
        QVERIFY(script.verify());
        QCOMPARE(w.platformIds(), reachesPlatform ? QList<int>{id} : QList<int>{});
    }

    void postedCommandsArriveThroughTheEventLoop()
    {
        Window w;
        // Starting from 64, the switch leads to 4, so the two states can be told apart below.
        kxOptionsGlobal::updateOptionData(DatenTyp(64), QStringLiteral("NaviMode"));
        KLT::global::PostQtWmCommand(w.window, 1950, 0u);
        KLT::global::PostQtWmCommand(w.window, 2494, 0u);
        // Still the old value: posting must not run the command at once.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("NaviMode")).toInt(), 64);
        QCoreApplication::processEvents();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("NaviMode")).toInt(), 4);
        // The navi mode command was taken by the window, so only the second id remains for the
        // platform.
        QCOMPARE(w.platformIds(), QList<int>{2494});
    }

    void naviModeSwitch_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("4 becomes 64") << 4 << 64;
        QTest::newRow("64 becomes 4") << 64 << 4;
        // The old value matters only when it is 64; 12 leads to 64 just as 4 does.
        QTest::newRow("other becomes 64") << 12 << 64;
    }
    void naviModeSwitch()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        Window w;
        kxOptionsGlobal::updateOptionData(DatenTyp(before), QStringLiteral("NaviMode"));
        // Read before the send, so the check asks for exactly one more request, however many came
        // before.
        const int viewerRequests = w.window.viewController()->defaultViewerRequests();
        QCOMPARE(w.send(1950), 1);
        kxOption* option = kxOptionsGlobal::getOption(QStringLiteral("NaviMode"));
        QVERIFY(option);
        QCOMPARE(option->data().toInt(), after);
        // The default has to follow the value; a switch that changed only the current data would
        // fail here.
        QCOMPARE(option->defaultData().toInt(), after);
        QCOMPARE(w.window.viewController()->defaultViewerRequests(), viewerRequests + 1);
        // The new mode has to survive a reload of the options, so changing the option object in
        // memory alone is not enough.
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("NaviMode")).toInt(), after);
    }

    void naviModeWithoutOptionStillResetsTheViewer()
    {
        Window w;
        // Asserts the starting point: the option does not exist. The send must be taken and reset
        // the viewer without creating it, hence the same check again afterwards.
        QVERIFY(!kxOptionsGlobal::getOption(QStringLiteral("NaviMode")));
        QCOMPARE(w.send(1950), 1);
        QVERIFY(!kxOptionsGlobal::getOption(QStringLiteral("NaviMode")));
        QCOMPARE(w.window.viewController()->defaultViewerRequests(), 1);
    }

    void versionHelpPage_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("page");
        QTest::newRow("19.3") << QStringLiteral("19.3.0") << QStringLiteral("vers/1903.html");
        // An empty version does not suppress the help call; it goes out with the same file and
        // kind, but with an empty page.
        QTest::newRow("no version data") << QString() << QString();
    }
    void versionHelpPage()
    {
        QFETCH(QString, version);
        QFETCH(QString, page);
        Window w;
        // The application version belongs to the whole process, so it is changed for the one send
        // and then put back. The recorder has kept the call by then.
        const QString saved = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(version);
        KLT::QuonHelp::Recorder help;
        QCOMPARE(w.send(1683), 1);
        QCoreApplication::setApplicationVersion(saved);
        QCOMPARE(help.calls.size(), 1);
        QCOMPARE(help.calls.first().helpFile, QStringLiteral("qhelpvers19.xml"));
        QCOMPARE(help.calls.first().kind, 2);
        QCOMPARE(help.calls.first().page, page);
        QVERIFY(w.platformIds().isEmpty());
    }

    void topDialogGetsTheDialogCommands()
    {
        Window w;
        StackDialog dialog;
        GetFensterStack(1)->push(&dialog);
        QCOMPARE(w.send(868), 1);
        QCOMPARE(w.send(911), 1);
        // No event loop runs between the sends and this check, so the dialog must have been handed
        // both ids during the sends, unchanged and in order.
        QCOMPARE(dialog.commands, (QList<int>{868, 911}));
        QVERIFY(w.platformIds().isEmpty());
    }

    void contextHelpGoesToTheTopDialogOrTheGeneralHelp()
    {
        Window w;
        StackDialog dialog;
        GetFensterStack(1)->push(&dialog);
        QCOMPARE(w.send(1606), 1);
        QCoreApplication::processEvents();
        // The dialog gets 903, not the 1606 that was sent: the window translates the general
        // command for an open dialog. Events are processed first, so a posted command counts too.
        QCOMPARE(dialog.commands, QList<int>{903});
        // With the dialog off the stack, the same id has to take the other way, to the general
        // help.
        GetFensterStack(1)->remove(&dialog);
        KLT::QuonHelp::Recorder help;
        QCOMPARE(w.send(1606), 1);
        QCoreApplication::processEvents(); // the posted 1605 arrives as a help call
        QCOMPARE(help.calls.size(), 1);
        QCOMPARE(help.calls.first().commandId, 1605);
    }

    void nestedCloseIsRefusedAndTheCounterReturnsToZero()
    {
        Window w;
        QSignalSpy closed(&w.window, &kxQvkMainWindow::dateiClosed);
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("UseStartcenter"), QStringLiteral("Private"));
        StackDialog dialog;
        // Both start at -1, a value no expected result has, so the test fails if onSave is never
        // called.
        int innerAnswer = -1;
        int counterInside = -1;
        // Runs inside the outer close, when the stack asks the dialog to save. The counter is read
        // before the second close is sent, so it shows the outer command alone and must be 1.
        dialog.onSave = [&] {
            counterInside = w.window.property("kxQuonCommandMutex_3079").toInt();
            innerAnswer = w.send(cmd::Close);
        };
        GetFensterStack(1)->push(&dialog);
        QCOMPARE(w.send(cmd::Close), 1);
        QCOMPARE(counterInside, 1);
        // The refused inner close still answers 1, as a taken command; that it did nothing shows
        // in the single dateiClosed signal and the single clean-up below.
        QCOMPARE(innerAnswer, 1);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(logCount(QStringLiteral("AutoSave::cleanUpAutoSave()")), 1);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt(), 1);
        // An invalid property would also give 0 from toInt(). This check tells a counter that went
        // up and came back from one that was never set.
        QVERIFY(w.window.property("kxQuonCommandMutex_3079").isValid());
        QCOMPARE(w.window.property("kxQuonCommandMutex_3079").toInt(), 0);
        QVERIFY(!w.platformIds().contains(cmd::Close));
    }

    void unsavedCaseAsksBeforeClosing_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("text");
        // The cloud flag changes the wording of the question, not the outcome: in both rows
        // cancelling keeps the case.
        QTest::newRow("plain") << false << QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen");
        QTest::newRow("cloud logout") << true << QStringLiteral("Mit der Abmeldung wird die Datei auf diesem Gerät");
    }
    void unsavedCaseAsksBeforeClosing()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, text);
        Window w;
        Steuer* tax = kx_neuesProjekt(ProjektIndex::activeIndex());
        // Marks the new case as changed; this is what makes the close command ask.
        tax->SetSichernNoetig();
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        w.window.setCloudActionFlag(cloud);
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title("Aktuelle Datei vor dem Schließen").text(text).answer("Abbrechen");
        QCOMPARE(w.send(cmd::Close), 1);
        QVERIFY(script.verify());
        // Cancelling must also drop the cloud flag, or a later plain close would show the logout
        // text.
        QVERIFY(!w.window.cloudActionFlag());
        QVERIFY(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig()); // nothing was closed
        // The counter has to come back on the cancelled path too; if it stayed up, the next close
        // would look like a nested one.
        QCOMPARE(w.window.property("kxQuonCommandMutex_3079").toInt(), 0);
        DeleteSteuerPtr(true, ProjektIndex::activeIndex());
    }

    void bookingTemplatesWithoutCashBook()
    {
        Window w;
        Ia::ScriptGuard script;
        // Expectations stand in the order in which the user meets them: first the question, then
        // the failure, since there is no cash book to append to. The command counts as taken all
        // the same.
        script.expect(Ia::Kind::Message).title("Frage").text("Standardbuchungsvorlagen erneut").answer("Ja");
        script.expect(Ia::Kind::Message).title("Fehler").text("Es konnten keine Vorlagen angefügt werden.").answer("OK");
        QCOMPARE(w.send(cmd::BookingTemplatesAppend), 1);
        QVERIFY(script.verify());
        QVERIFY(w.platformIds().isEmpty());
    }

    void dialogThatCannotBeSavedAnswers42()
    {
        Window w;
        StackDialog dialog;
        dialog.saveResult = false;
        GetFensterStack(1)->push(&dialog);
        // 42 is an answer of its own beside 0 and 1: the command was stopped because the dialog
        // refused to save. The platform does not see the id either, as the last check of the test
        // shows.
        QCOMPARE(w.send(1430), 42);
        QPointer<StackDialog> open(&dialog);
        dialog.show();
        // The answer is 42 again, although this time the dialog is closed and leaves the stack.
        // The update check itself does not run in that send; the id has to be sent a second time,
        // as done below.
        QCOMPARE(w.send(1584), 42); // the update check closes the dialogs first
        QVERIFY(!dialog.isVisible());
        QVERIFY(!GetFensterStack(1)->GetTop());
        {
            // Nothing open: the check runs and finds no update folder.
            Ia::ScriptGuard script;
            script.expect(Ia::Kind::Message).text("kein Verzeichnis für Programm-Aktualisierungen").answer("OK");
            QCOMPARE(w.send(1584), 1);
            QVERIFY(script.verify());
        }
        QVERIFY(w.platformIds().isEmpty());
    }

    void missingViewControllerIsLoggedAndTaken()
    {
        Window w;
        w.window.resetVideoData(); // drops the view controller
        // The assert is wanted here, so the test flag is set before the command that raises it and
        // stays set until the test ends. The log capture still receives the assert.
        KltPlatformApi::TestFlagsGuard flags(TESTFLAG_NO_ASSERT_MSG);
        // 2000 is the first id of the view controller range, so the send cannot get by without
        // looking for the controller.
        QCOMPARE(w.send(2000), 1);
        const auto asserts = KltPlatformApi::LogCapture::asserts();
        QCOMPARE(asserts.size(), 1);
        QVERIFY(asserts.first().text.contains(QLatin1String("ViewController existiert nicht!")));
        QVERIFY(w.platformIds().isEmpty());
    }

    void companionThatCannotStartStillReachesThePlatform()
    {
        Window w;
        KltServices::Desktop::Recorder recorder;
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title("Fehler").text("konnte nicht gestartet werden").answer("OK");
        // A failed start does not end the command: the route of 3088 finishes with the platform,
        // so the answer is 0 and the id is passed on after the message.
        QCOMPARE(w.send(3088), 0);
        QVERIFY(script.verify());
        // Nothing was launched at all: the start fails before that point, as in the
        // missing-program row of the routing tests.
        QVERIFY(recorder.startedPrograms().isEmpty());
        QCOMPARE(w.platformIds(), QList<int>{3088});
    }

    void takeoverInIncomeSurplusModeGoesOn()
    {
        Window w;
        KLT::Project::setCurrentModi(0x200);
        // No takeover assistant answers, so the main switch and the platform get the id.
        QCOMPARE(w.send(1311), 0);
        QCOMPARE(w.platformIds(), QList<int>{1311});
        // A completed close sets this option to 1, as the nested close test shows; the 0 here
        // tells that no case was closed on the way.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt(), 0);
    }

    void takeoverOpenDialogReplacesTheFormerOne()
    {
        Window w;
        KLT::Project::setAvailibleModi(0x1);
        KLT::Project::setCurrentModi(0x1);
        QCOMPARE(w.send(1336), 1);
        // A QPointer turns null when its object is destroyed, which lets the last check see the
        // deletion without touching freed memory.
        QPointer<QDialog> first = w.window.startCenterOpenDialog();
        auto* dialog = qobject_cast<OpenDialog*>(first.data());
        QVERIFY(dialog);
        QCOMPARE(dialog->type(), OpenDialog::Takeover);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->isVisible());
        QCOMPARE(w.send(1336), 1);
        // The second command must bring a new dialog rather than show the former one again.
        QVERIFY(w.window.startCenterOpenDialog() != first.data());
        // Objects released with deleteLater() go only when their DeferredDelete event is
        // delivered, and processEvents() may leave such events waiting. Sending them directly
        // makes the deletion happen now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
    }

    void takeoverInVatModeAsksForTheOtherProgramsFile()
    {
        Window w;
        KLT::Project::setCurrentModi(0x80);
        // The path lies in the fixture's own folder and the file is never created, so loading it
        // is bound to fail.
        const QString file = w.fixture.dir.filePath(QStringLiteral("vorjahr.quon"));
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::FileOpen).title("Datenübernahme").answerValue(file);
        // The chosen file is loaded as the source (here it is missing) and
        // taken from the option once.
        script.expect(Ia::Kind::Message).title("Fehler").answer("OK");
        QCOMPARE(w.send(1310), 1);
        QVERIFY(script.verify());
        // The choice must not stay behind after the failed load, or a later takeover would find it
        // still set.
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                               QStringLiteral("Private"))
                    .toQString()
                    .isEmpty());
        QVERIFY(w.platformIds().isEmpty());
    }

    void discardData_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("answer");   // to the question; empty: none asked
        QTest::addColumn<bool>("reachesPlatform");
        QTest::addColumn<int>("cleanUps");     // auto-save clean-ups of the reset
        // The three ids differ in when they ask: 1317 even without changes, 1318 only with unsaved
        // ones, 1319 not even then. A "Nein" leaves the files alone and lets the id go on to the
        // platform, so reachesPlatform is true with no clean-up.
        QTest::newRow("1317 always asks, no") << 1317 << false << QStringLiteral("Nein") << true << 0;
        QTest::newRow("1317 always asks, yes") << 1317 << false << QStringLiteral("Ja") << false << 1;
        QTest::newRow("1318 without changes") << 1318 << false << QString() << false << 1;
        QTest::newRow("1318 with changes, no") << 1318 << true << QStringLiteral("Nein") << true << 0;
        QTest::newRow("1319 no question") << 1319 << true << QString() << false << 1;
        // Neither asks nor cleans up, and still keeps the id from the platform.
        QTest::newRow("1314 keeps the files") << 1314 << true << QString() << false << 0;
    }
    void discardData()
    {
        QFETCH(int, id);
        QFETCH(bool, unsaved);
        QFETCH(QString, answer);
        QFETCH(bool, reachesPlatform);
        QFETCH(int, cleanUps);
        Window w;
        if (unsaved)
            kx_neuesProjekt(ProjektIndex::activeIndex())->SetSichernNoetig();
        // Creating the case may write to the log, so the count starts here and covers the send
        // alone.
        KltPlatformApi::LogCapture::clear();
        {
            Ia::ScriptGuard script;
            if (!answer.isEmpty())
                script.expect(Ia::Kind::Message).title("Neue Datei erzeugen?").answer(answer);
            w.send(quint16(id));
            QVERIFY(script.verify());
        }
        // Looks for the one id instead of comparing the whole list, so other ids reaching the
        // platform do not matter.
        QCOMPARE(w.platformIds().contains(id), reachesPlatform);
        QCOMPARE(logCount(QStringLiteral("AutoSave::cleanUpAutoSave()")), cleanUps);
        DeleteSteuerPtr(true, ProjektIndex::activeIndex());
    }

    void flyoutAnchor()
    {
        Window w;
        // The method is static and finds the window by itself; an unknown name falls back to that
        // window. The cast is needed because QCOMPARE wants both sides to have the same type.
        QCOMPARE(kxQvkMainWindow::flyoutAnchorWidget(QStringLiteral("fehlt")), static_cast<QWidget*>(&w.window));
        GlobalInst::instance().setFENKOVersion(true);
        // The toolbar becomes the parent and deletes the button, so the test does not. The object
        // name set next is what the search goes by.
        auto* button = new QWidget(w.window.getToolbar(1, 0));
        button->setObjectName(QStringLiteral("fachRechtsquellen"));
        QCOMPARE(kxQvkMainWindow::flyoutAnchorWidget(QStringLiteral("fachRechtsquellen")), button);
        QCOMPARE(kxQvkMainWindow::flyoutAnchorWidget(QStringLiteral("fehlt")), static_cast<QWidget*>(&w.window));
    }

    void switchModeForCommand_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("answer");
        QTest::addColumn<quint32>("modeAfter");
        QTest::newRow("1278 not a mode id") << 1278 << 0 << 0x1u;
        QTest::newRow("1300 outside") << 1300 << 0 << 0x1u;
        // Taken, but without effect: the answer 1 does not prove that the mode changed, which is
        // why modeAfter is a column of its own.
        QTest::newRow("1292 mode 0, nothing changes") << 1292 << 1 << 0x1u;
        QTest::newRow("1281 mode 2") << 1281 << 1 << 0x2u;
    }
    void switchModeForCommand()
    {
        QFETCH(int, id);
        QFETCH(int, answer);
        QFETCH(quint32, modeAfter);
        Window w;
        // The modes are bits: 0x3 is 0x1 and 0x2 together, so the switch from mode 1 to mode 2
        // stays within the available ones.
        KLT::Project::setAvailibleModi(0x3);
        KLT::Project::setCurrentModi(0x1);
        // Called directly, past the routing: in the main switch 1292 belongs to the open-case row
        // and would not come here that way.
        QCOMPARE(w.window.switchModeForCommand(id), answer);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), modeAfter);
    }
};

QUON_TEST(TestCommandDispatch)
#include "tst_commanddispatch.moc"

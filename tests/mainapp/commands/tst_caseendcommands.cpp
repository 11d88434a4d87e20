// The commands that end the current case: close with and without the cloud
// flag, a new file in the cash-basis mode twice, back to client management
// and the client-management mode switch.
#include <mainapp/commands/commandids.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mandverw/mvlink.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/mainapp/postedcommands.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>

namespace Ia = KltServices::Interaction;

namespace {

const QString Private = QStringLiteral("Private");

// Reads the option anew on each call, so a check sees what the command has just written.
int privateInt(const QString& key) { return kxOptionsGlobal::getOptionData(key, Private).toInt(); }
void setPrivate(const QString& key, int value) { kxOptionsGlobal::updateOptionData(DatenTyp(value), key, Private); }
// The switch is set without being persisted, but it still holds for the running process; the
// Window destructor therefore turns it off again.
void setRibbon(bool on)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(on ? 1 : 0), QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"),
                                                   QStringLiteral("Components"));
}
// Fetches the case on each call. Several commands here replace the case by a new one, so a pointer
// kept across a command could point to a deleted case.
Steuer* steuer() { return GetSteuerPtr(ProjektIndex::activeIndex()); }

// Counts the commands of an id that reach the window through its event loop.
struct Window {
    // The order of the members matters: they are built from top to bottom and destroyed the other
    // way round. The fixture is therefore there before the window and outlives it, and the spy and
    // the event filter go before the window they watch.
    QuonFixture fixture;
    kxQvkMainWindow window{nullptr, Qt::WindowFlags()};
    // Records the commands the window passes on instead of handling; toPlatform searches this
    // list.
    QSignalSpy platform{&window, &kxSteuerMainWindow::commandNotHandled};
    PostedCommands posted{true}; // seen, and handled as the window handles them
    Window()
    {
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // The case is created before any command can arrive, and the filter is installed last, so
        // it does not count what the construction itself delivered.
        window.installEventFilter(&posted);
    }
    // Runs while the window still exists, since members are destroyed after this body. It puts
    // back the state that all windows of the process share: the cases, the ribbon option, the
    // client-management mode and the link to the other program. Without it a data row would start
    // with what the row before it left.
    ~Window()
    {
        GetFensterStack(-1);
        kx_deleteAllSteuerPtr();
        setRibbon(false);
        VarkelParameter::setMVMode(0);
        mv_reset();
    }
    // Sends the command directly and returns its answer. Commands that the handler posts in turn
    // arrive only when a test calls sendPostedEvents.
    int send(quint16 id, unsigned param = 0) { return KLT::global::SendQtWmCommand(window, id, param); }
    // The first argument of each recorded signal is the command id. One match is enough; how often
    // the command was passed on does not matter.
    bool toPlatform(int id) const
    {
        for (const auto& args : platform)
            if (args.at(0).toInt() == id)
                return true;
        return false;
    }
};

} // namespace

class TestCaseEndCommands : public QObject
{
    Q_OBJECT
private slots:
    void closeFile_data()
    {
        QTest::addColumn<bool>("cloudFlag");
        QTest::addColumn<int>("keinFallAngelegt");
        QTest::addColumn<bool>("unsaved");
        // The answer decides whether a question is expected at all, so the rows without one also
        // prove that the command stays silent.
        QTest::addColumn<QString>("answer"); // empty: no question
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closed");
        const QString logout = QStringLiteral("Mit der Abmeldung wird die Datei auf diesem Gerät geschlossen. "
                                              "Möchten Sie Ihre erfassten Daten jetzt speichern?");
        const QString plain = QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen jetzt $TR(speichern)?");
        QTest::newRow("cloud flag: the logout text, cancel keeps the case")
            << true << 0 << true << QStringLiteral("Abbrechen") << logout << false;
        QTest::newRow("cloud flag: not saved, closed") << true << 0 << true << QStringLiteral("Nicht speichern") << logout << true;
        QTest::newRow("no cloud flag: the plain text") << false << 0 << true << QStringLiteral("Abbrechen") << plain << false;
        QTest::newRow("no cloud flag: not saved, closed") << false << 0 << true << QStringLiteral("Nicht speichern") << plain << true;
        // The case has unsaved changes here and still closes without a question: KeinFallAngelegt
        // at 1 outweighs them.
        QTest::newRow("never set up: closed without a question") << false << 1 << true << QString() << QString() << true;
        QTest::newRow("cloud flag, nothing unsaved: no question") << true << 0 << false << QString() << QString() << true;
    }
    void closeFile()
    {
        QFETCH(bool, cloudFlag);
        QFETCH(int, keinFallAngelegt);
        QFETCH(bool, unsaved);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(bool, closed);
        Window w;
        setPrivate(QStringLiteral("UseStartcenter"), 1);
        // This is the starting value only. Closing sets it to 1, which is checked below; the
        // cancelled rows start at 0 and must stay there.
        setPrivate(QStringLiteral("KeinFallAngelegt"), keinFallAngelegt);
        if (unsaved)
            steuer()->SetSichernNoetig();
        w.window.setCloudActionFlag(cloudFlag);
        // The spy is connected before the command is sent, as it would miss a signal emitted
        // earlier.
        QSignalSpy closedSignal(&w.window, &kxQvkMainWindow::dateiClosed);
        Ia::ScriptGuard script;
        if (!answer.isEmpty())
            script.expect(Ia::Kind::Message)
                .title(QStringLiteral("Aktuelle Datei vor dem Schließen $TR(speichern)?"))
                .text(text)
                .answer(answer);
        // The answer is 1 even when the user cancels; it says that the command was handled, not
        // that the case was closed.
        QCOMPARE(w.send(cmd::Close), 1);
        QVERIFY(script.verify());
        // Cleared by a cancel; a case outside the cloud leaves it to the cloud close.
        QCOMPARE(w.window.cloudActionFlag(), cloudFlag && closed);
        QCOMPARE(closedSignal.count(), closed ? 1 : 0);
        QCOMPARE(privateInt(QStringLiteral("KeinFallAngelegt")), closed ? 1 : 0);
        // Both cancelled rows start unsaved and must keep their mark, so that no changes are lost.
        // After a close the active case has nothing to save.
        QCOMPARE(steuer()->SichernNoetig(), !closed);
        // Not even a cancelled close may be passed on, or another handler could still act on it.
        QVERIFY(!w.toPlatform(cmd::Close));
    }

    // The first-use dialog of the cash-basis mode comes with the first new
    // file of a run only.
    void newFileTwice_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<int>("useStartcenter");
        QTest::addColumn<int>("masterDataDialogs");
        // Mode 0x200 without the start center is the one combination that brings the assistant;
        // the other two rows change one condition each.
        QTest::newRow("cash basis: the start assistant once") << 0x200u << 0 << 1;
        QTest::newRow("cash basis with the start center: none") << 0x200u << 1 << 0;
        QTest::newRow("income tax: none") << 0x1u << 0 << 0;
    }
    void newFileTwice()
    {
        QFETCH(uint, mode);
        QFETCH(int, useStartcenter);
        QFETCH(int, masterDataDialogs);
        Window w;
        // Both modes are offered, so that the mode of each row is among the available ones.
        KLT::Project::setAvailibleModi(0x1 | 0x200);
        KLT::Project::setCurrentModi(mode);
        setPrivate(QStringLiteral("UseStartcenter"), useStartcenter);
        // A single guard covers both commands. A second assistant would find no step waiting for
        // it.
        Ia::ScriptGuard script;
        // The new cash book's start assistant, once for both commands.
        for (int i = 0; i < masterDataDialogs; ++i)
            script.expect(Ia::Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        QCOMPARE(w.send(cmd::NewFile), 1);
        QCOMPARE(w.send(cmd::NewFile), 1);
        // Delivers what the two commands posted, so a dialog that comes late still appears before
        // the script is checked.
        QCoreApplication::sendPostedEvents();
        QVERIFY(script.verify());
        // The window remembers the assistant in a dynamic property. If it was never set, the
        // invalid QVariant reads as false, which fits the rows without a dialog.
        QCOMPARE(w.window.property("eurAssiCalled").toBool(), masterDataDialogs > 0);
        QCOMPARE(privateInt(QStringLiteral("KeinFallAngelegt")), 0);
    }

    // Back to client management: asked only what the case calls for.
    void backToClientManagement_data()
    {
        QTest::addColumn<bool>("clientManagement");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("question"); // text fragment, empty: none
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("handedBack");  // the window waits for the other program
        QTest::addColumn<bool>("toPlatform");
        QTest::newRow("platform case, nothing unsaved: no question") << true << false << QString() << QString() << true << false;
        QTest::newRow("platform case, unsaved: cancel keeps it")
            << true << true << QStringLiteral("jetzt $TR(speichern)?") << QStringLiteral("Abbrechen") << false << true;
        QTest::newRow("platform case, unsaved: not saved, handed back")
            << true << true << QStringLiteral("jetzt $TR(speichern)?") << QStringLiteral("Nein") << true << false;
        // Without a platform case the question is a different one. No passes the command on, yes
        // settles it here; in neither case does the window wait for the other program.
        QTest::newRow("no platform case: new client? no")
            << false << false << QStringLiteral("Wollen Sie einen neuen Mandanten auswählen?") << QStringLiteral("Nein") << false
            << true;
        QTest::newRow("no platform case: new client? yes")
            << false << false << QStringLiteral("Wollen Sie einen neuen Mandanten auswählen?") << QStringLiteral("Ja") << false
            << false;
    }
    void backToClientManagement()
    {
        QFETCH(bool, clientManagement);
        QFETCH(bool, unsaved);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(bool, handedBack);
        QFETCH(bool, toPlatform);
        Window w;
        VarkelParameter::setMVMode(clientManagement ? 1 : 0);
        // Shown explicitly, because the check at the end tells a handed-back window by its being
        // hidden.
        w.window.show();
        if (unsaved)
            steuer()->SetSichernNoetig();
        Ia::ScriptGuard script;
        if (!question.isEmpty())
            script.expect(Ia::Kind::Message).title(QStringLiteral("Zurück zur Mandantenverwaltung")).text(question).answer(answer);
        // The answer is not compared; the rows are told apart by whether the command was passed on
        // and by the state left behind.
        w.send(1253);
        QVERIFY(script.verify());
        QCOMPARE(w.toPlatform(1253), toPlatform);
        // Three signs of the hand-over must agree: the window's flag 0x4000, bit 1 of the link's
        // status flags and the hidden window. If only one of them changed, the two programs would
        // disagree about who has the case.
        QCOMPARE(w.window.testFlag(0x4000), handedBack);
        QCOMPARE((mv_getStatusFlags() & 1) != 0, handedBack);
        QCOMPARE(w.window.isVisible(), !handedBack);
        if (handedBack)
            QVERIFY(!steuer()->SichernNoetig()); // a new, empty case
    }

    // A mode id leaves the case for another program mode; the caller's
    // parameter follows as command 1320.
    void modeSwitch_data()
    {
        QTest::addColumn<bool>("dialogOpen");
        QTest::addColumn<uint>("lParam");
        QTest::addColumn<uint>("modeAfter");
        QTest::addColumn<int>("followUp"); // the parameter of 1320, -1: none
        // An open dialog stops the switch: mode 0x1 stays and the 7 is not carried on, although
        // the command still answers 1.
        QTest::newRow("an open dialog: closed, nothing else") << true << 7u << 0x1u << -1;
        QTest::newRow("lParam 0: no follow-up") << false << 0u << 0x2u << -1;
        QTest::newRow("lParam 7: 1320 carries it") << false << 7u << 0x2u << 7;
    }
    void modeSwitch()
    {
        QFETCH(bool, dialogOpen);
        QFETCH(uint, lParam);
        QFETCH(uint, modeAfter);
        QFETCH(int, followUp);
        Window w;
        KLT::Project::setAvailibleModi(0x1 | 0x2);
        KLT::Project::setCurrentModi(0x1);
        // A bare widget stands in for the dialog. It is destroyed before w, so the window stack
        // must have let go of it by then, which the GetTop check confirms.
        QWidget dialog;
        if (dialogOpen)
            GetFensterStack(1)->push(&dialog);
        Ia::ScriptGuard script;
        QCOMPARE(w.send(1281, lParam), 1);
        // Drops what was seen while the command itself ran, so that only commands delivered by the
        // next line count.
        w.posted.ids.clear();
        w.posted.params.clear();
        QCoreApplication::sendPostedEvents();
        QVERIFY(script.verify());
        QVERIFY(!GetFensterStack(1)->GetTop());
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), modeAfter);
        const int at = w.posted.ids.indexOf(1320);
        // The ids and params lists run in parallel, so the position of 1320 also finds its
        // parameter. With lParam 7 the result is 7; without a 1320 indexOf gives -1 and so does
        // this line.
        QCOMPARE(at >= 0 ? int(w.posted.params.at(at)) : -1, followUp);
    }

    // The client-management mode set by the other program.
    void clientManagementMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ribbon");
        QTest::addColumn<bool>("closePosted");
        QTest::newRow("0 with the ribbon: shown, closed") << 0 << true << true;
        QTest::newRow("1 with the ribbon: no close") << 1 << true << false;
        QTest::newRow("1 without the ribbon: the mode only") << 1 << false << false;
        QTest::newRow("0 without the ribbon: closed") << 0 << false << true;
    }
    void clientManagementMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, ribbon);
        QFETCH(bool, closePosted);
        Window w;
        setRibbon(ribbon);
        // Starts from the opposite mode, so the command really has to change it: for mode 0 the
        // test begins with 1.
        VarkelParameter::setMVMode(1 - mode);
        MvMessageContext peer;
        peer.senderPid = 4242;
        // Makes the other program known under process id 4242, so that there is something to
        // forget when the mode is left.
        QCOMPARE(mv_onMessage(MvCode::Announce, 4242, &peer), 1);
        w.window.setFlag(0x4000, 0);
        // Marks the case unsaved. In mode 0 the mark must be gone afterwards, and since the script
        // expects no step, it must go without a question.
        steuer()->SetSichernNoetig();
        Ia::ScriptGuard script;
        QCOMPARE(w.send(1254, unsigned(mode)), 1);
        QCoreApplication::sendPostedEvents();
        QVERIFY(script.verify());
        QCOMPARE(VarkelParameter::mvMode(), mode);
        QVERIFY(!w.window.testFlag(0x4000));
        // The close depends on the mode alone: both rows with 0 post it and both with 1 do not,
        // whatever the ribbon is set to.
        QCOMPARE(w.posted.ids.contains(cmd::Close), closePosted);
        // Leaving the mode forgets the other program and starts a new case.
        QCOMPARE(mv_getPeerPid(), mode == 0 ? qint64(0) : qint64(4242));
        if (mode == 0) {
            QVERIFY(!steuer()->SichernNoetig());
            // The test itself does not call show(), so the window has to become visible through
            // the command.
            QVERIFY(w.window.isVisible());
        }
    }
};

QUON_TEST(TestCaseEndCommands)
#include "tst_caseendcommands.moc"

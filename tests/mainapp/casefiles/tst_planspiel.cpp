// The what-if mode on real case files: the temporary copy, keep and discard,
// the unsaved-changes mark, the refused entry and the failed read-back.
#include "casefixture.h"

#include <mainapp/commands/commandids.h>
#include <platform/casefile/caselock.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace KltServices::Interaction;

namespace {

const QString Record = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Field = QStringLiteral("aa1_Vorname");

// The tests compare this option before and after a switch instead of with a fixed value: entering
// the mode flips it, leaving flips it back.
bool planspielOption()
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("PlanspielModus"), QString());
}

QString privateText(const char* key)
{
    return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), QStringLiteral("Private")).toQString();
}

void setPrivate(const char* key, int value)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(value), QString::fromLatin1(key), QStringLiteral("Private"));
}

// Records the start-center slots the jump invokes by name instead of running them.
class JumpWindow : public kxQvkMainWindow
{
    Q_OBJECT
public:
    JumpWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    // Filled in the order of the calls. The slots below carry the names the jump looks up at run
    // time, so renaming one of them would leave this list empty.
    QStringList calls;
public slots:
    void backstageAction(QString command) { calls << command; }
    void showBackStageQueued() { calls << QStringLiteral("showBackStageQueued"); }
};

} // namespace

class PlanspielTest : public QObject
{
    Q_OBJECT

    // Opens a case file written with the first name into the fixture's window.
    QString openCase(CaseFixture& f, const QString& vorname)
    {
        // The window gets the name before the load. A negative load result is turned into an empty
        // string, so a caller that goes on to compare names can test for that first.
        const QString file = f.writeCaseFile(QStringLiteral("fall.quon"), vorname);
        f.window->setFName(file);
        if (f.window->loadProjectFile(file, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0) < 0)
            return QString();
        return file;
    }
    void on(CaseFixture& f) { f.window->switchPlanspielModus(nullptr, cmd::PlanspielEin); }
    void off(CaseFixture& f) { f.window->switchPlanspielModus(nullptr, cmd::PlanspielAus); }

private slots:
    // The copy's path does not depend on the fixture, so a file left by an earlier test would
    // upset the checks on whether the copy exists.
    void init() { QFile::remove(kxQvkMainWindow::planspielTempFile()); }

    void entryWritesTheCopyAndLeavesTheCaseUnnamed()
    {
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        QVERIFY(!file.isEmpty());
        const bool optionBefore = planspielOption();
        on(f);
        QVERIFY(f.window->isPlanspielModus());
        QCOMPARE(f.window->property("isPlanspielModusActive").toInt(), 1);
        // In the mode the case has no file name, so a save cannot quietly go to the real file. The
        // former name is parked in oldPlanspielFileName until the mode is left.
        QVERIFY(f.window->getFName(0).isEmpty());
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("oldPlanspielFileName"), QString()).toQString(), file);
        QCOMPARE(planspielOption(), !optionBefore);
        // The copy is a case file of its own that reads back.
        const QString temp = kxQvkMainWindow::planspielTempFile();
        QVERIFY(QFileInfo(temp).fileName() == QStringLiteral("TMPPSM.$$$"));
        QVERIFY(CaseFixture::contents(temp).startsWith("<?xml"));
        // No lock and no auto-save follow the copy.
        QCOMPARE(QFileInfo(CaseLock::lockedFile()).fileName() == QStringLiteral("TMPPSM.$$$"), false);
    }

    // Off after on, by whether there were changes before and in the mode and
    // what the user chooses.
    void exit_data()
    {
        QTest::addColumn<bool>("changedBefore");
        QTest::addColumn<bool>("changedInMode");
        QTest::addColumn<int>("choice");  // -2 no dialog, -1 closed, 0 discard, 1 keep
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("stillOn");
        QTest::addColumn<bool>("marked");
        // Without a change in the mode there is nothing to choose, so the copy is read back
        // without a dialog.
        QTest::newRow("no change: no dialog, read back") << false << false << -2 << "Anna" << false << false;
        QTest::newRow("discard") << false << true << 0 << "Anna" << false << false;
        // "Berta" is typed before the entry and is therefore in the copy; "Clara" is typed in the
        // mode. Discarding reads the copy back, which gives "Berta", and the case stays marked
        // because fall.quon still holds "Anna".
        QTest::newRow("discard keeps the former mark") << true << true << 0 << "Berta" << false << true;
        // Keeping leaves "Clara" in the case and marks it as changed, since the real file has not
        // been written.
        QTest::newRow("keep") << false << true << 1 << "Clara" << false << true;
        QTest::newRow("closed: the mode stays on") << false << true << -1 << "Clara" << true << true;
    }
    void exit()
    {
        QFETCH(bool, changedBefore);
        QFETCH(bool, changedInMode);
        QFETCH(int, choice);
        QFETCH(QString, value);
        QFETCH(bool, stillOn);
        QFETCH(bool, marked);
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        // Taken before the first change and compared at the very end, so a write to the real file
        // at any point of the run would show.
        const QByteArray bytes = CaseFixture::contents(file);
        if (changedBefore)
            f.setValue(Record, Field, QStringLiteral("Berta"));
        QCOMPARE(f.steuer()->SichernNoetig(), changedBefore);
        on(f);
        if (changedInMode)
            f.setValue(Record, Field, QStringLiteral("Clara"));
        // Read after the entry, so it is the value that holds while the mode is on. It stays the
        // same when the dialog is closed and is flipped when the mode ends.
        const bool optionOn = planspielOption();
        {
            ScriptGuard script;
            // For -2 no dialog is scripted. Closing the dialog is a cancel, while 0 and 1 are the
            // positions of its two choices, discard and keep.
            if (choice == -1)
                script.expect(Kind::Selection).title("Planspielmodus beenden").cancel();
            else if (choice >= 0)
                script.expect(Kind::Selection).title("Planspielmodus beenden").answerIndex(choice);
            // The command returns 1 even when the dialog was closed and the mode goes on, so the
            // state is checked separately below.
            QCOMPARE(f.window->switchPlanspielModus(nullptr, cmd::PlanspielAus), 1);
            QVERIFY(script.verify());
            // The list of asked dialogs has a first entry only where one was shown, hence the
            // condition.
            if (choice >= 0) {
                QCOMPARE(script.asked().first().buttons.size(), 2);
                QVERIFY(script.asked().first().buttons.at(0).startsWith(QStringLiteral("Verwerfen der Planspiel-Daten")));
            }
        }
        QCOMPARE(f.window->isPlanspielModus(), stillOn);
        QCOMPARE(f.value(Record, Field), value);
        QCOMPARE(f.steuer()->SichernNoetig(), marked);
        // The copy lives exactly as long as the mode: it is gone after keep and discard and still
        // there after a closed dialog, when it is needed for a later discard.
        QCOMPARE(QFileInfo::exists(kxQvkMainWindow::planspielTempFile()), stillOn);
        QCOMPARE(f.window->getFName(0), stillOn ? QString() : file);
        QCOMPARE(planspielOption(), stillOn ? optionOn : !optionOn);
        // Nothing in the mode went to the real file.
        QCOMPARE(CaseFixture::contents(file), bytes);
    }

    void keepRemembersTheOpenDialogAndClearsThePath()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        on(f);
        // The path is empty right after the entry and must be empty again once the changes were
        // kept.
        QCOMPARE(privateText("planspielModusPfad"), QString());
        f.setValue(Record, Field, QStringLiteral("Clara"));
        ScriptGuard script;
        script.expect(Kind::Selection).answerIndex(1);
        off(f);
        QCOMPARE(privateText("planspielModusPfad"), QString());
        // The parked name is cleared on leaving, so it cannot be put back a second time.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("oldPlanspielFileName"), QString()).toQString(), QString());
    }

    void sampleCaseMarksOnlyTheTemporarySave()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        // The mark has to be set before the entry, because the copy is written then and takes the
        // file properties of that moment.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Musterfall"), QStringLiteral("FileProperties"));
        on(f);
        QVERIFY(f.window->isPlanspielModus());
        QCOMPARE(privateText("planspielFromMusterfall").toInt(), 0);
        // The copy was written while the mark was set: it carries it in its properties.
        QVERIFY(CaseFixture::contents(kxQvkMainWindow::planspielTempFile()).contains("Musterfall"));
    }

    void entryIsRefusedWhenTheCopyCannotBeWritten()
    {
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        // The change makes the unsaved mark part of the test: a refused entry must leave the mark,
        // the file name and the option as they were.
        f.setValue(Record, Field, QStringLiteral("Berta"));
        // A folder in the copy's place: the writer cannot replace it.
        QVERIFY(QDir().mkpath(kxQvkMainWindow::planspielTempFile()));
        const bool optionBefore = planspielOption();
        {
            ScriptGuard script;
            script.expect(Kind::Message).text("kann nicht eingeschaltet werden").answer("OK");
            on(f);
            QVERIFY(script.verify());
        }
        // init() removes a file but not a folder, so the folder has to go here; otherwise the
        // entry would be refused in the tests that follow.
        QDir(kxQvkMainWindow::planspielTempFile()).removeRecursively();
        QVERIFY(!f.window->isPlanspielModus());
        QCOMPARE(f.window->getFName(0), file);
        QVERIFY(f.steuer()->SichernNoetig());
        QCOMPARE(planspielOption(), optionBefore);
    }

    void failedReadBackKeepsTheCopyAndTheMode()
    {
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        on(f);
        f.setValue(Record, Field, QStringLiteral("Clara"));
        const QString temp = kxQvkMainWindow::planspielTempFile();
        // The copy is overwritten with bytes that are no case. Choosing discard then fails at
        // reading back, and the program reports it instead of leaving the mode.
        CaseFixture::writeBytes(temp, QByteArrayLiteral("kein Fall"));
        {
            ScriptGuard script;
            script.expect(Kind::Selection).answerIndex(0);
            script.expect(Kind::Message).text("konnten nicht wiederhergestellt werden").answer("OK");
            off(f);
            QVERIFY(script.verify());
        }
        // After the failure the state is that of the mode still being on: the copy is kept, the
        // window has no file name and the real name stays parked for the next attempt.
        QVERIFY(f.window->isPlanspielModus());
        QVERIFY(QFileInfo::exists(temp));
        QVERIFY(f.window->getFName(0).isEmpty());
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("oldPlanspielFileName"), QString()).toQString(), file);
        // A later discard from an intact copy still brings the name back.
        QFile::remove(temp);
        ScriptGuard script;
        script.expect(Kind::Selection).answerIndex(0);
        off(f);
        QVERIFY(!f.window->isPlanspielModus());
        QCOMPARE(f.window->getFName(0), file);
    }

    // leavePlanspielModus: the question, then the keep-or-discard choice.
    void leaving_data()
    {
        QTest::addColumn<bool>("withoutQuestion");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stillOn");
        QTest::newRow("no: stays on") << false << "Nein" << true;
        QTest::newRow("yes: discarded") << false << "Ja" << false;
        QTest::newRow("without question: still the choice") << true << QString() << false;
    }
    void leaving()
    {
        QFETCH(bool, withoutQuestion);
        QFETCH(QString, answer);
        QFETCH(bool, stillOn);
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        // The return value tells whether the mode is still on afterwards. With the mode off there
        // is nothing to leave and the call returns false.
        QVERIFY(!f.window->leavePlanspielModus(false));
        on(f);
        f.setValue(Record, Field, QStringLiteral("Clara"));
        ScriptGuard script;
        // The two dialogs are independent: "Nein" ends after the message, "Ja" goes on to the
        // choice, and a call without the question starts with the choice. Index 0 discards, which
        // brings "Anna" back.
        if (!withoutQuestion)
            script.expect(Kind::Message).title("Planspielmodus aktiv").text("zunächst ausgeschaltet").answer(answer);
        if (!stillOn)
            script.expect(Kind::Selection).title("Planspielmodus beenden").answerIndex(0);
        QCOMPARE(f.window->leavePlanspielModus(withoutQuestion), stillOn);
        QVERIFY(script.verify());
        QCOMPARE(f.value(Record, Field), stillOn ? QStringLiteral("Clara") : QStringLiteral("Anna"));
    }

    void leavingWithTheInterviewOnPostsItsSwitchOnce()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Lotse"), QString());
        on(f);
        // Nothing was changed in the mode, so it ends without a dialog and no script is needed.
        off(f);
        QCOMPARE(privateText("PlanspielmodusSchaltenAusFormulareingabe").toInt(), 1);
        // Both options are put back by hand so that the interview mode and the pending switch do
        // not carry over into later tests.
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Lotse"), QString());
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("PlanspielmodusSchaltenAusFormulareingabe"),
                                                       QStringLiteral("Private"));
    }

    void tachoIdChangesNothing()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        const bool option = planspielOption();
        // 3022 opens the tax tacho's flyout and leaves the what-if mode alone.
        ScriptGuard script;  // no question
        // The command returns 1 as handled although the mode is untouched; what shows its effect
        // is the flyout found by name below.
        QCOMPARE(f.window->switchPlanspielModus(nullptr, cmd::PlanspielUmschalten), 1);
        QVERIFY(script.verify());
        QWidget* flyout = f.window->findChild<QWidget*>(QStringLiteral("TachoFlyout"));
        QVERIFY(flyout);
        // The flyout is closed before the remaining checks so that it does not stay open beyond
        // them.
        flyout->close();
        QVERIFY(!f.window->isPlanspielModus());
        QCOMPARE(planspielOption(), option);
    }

    void exitWhileOffKeepsTheFileName()
    {
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        // Plants a parked name while the mode is off. Leaving must do nothing in that state: the
        // window keeps its name and the case its value.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(file), QStringLiteral("oldPlanspielFileName"), QString());
        off(f);
        QVERIFY(!f.window->isPlanspielModus());
        QCOMPARE(f.window->getFName(0), file);
        QCOMPARE(f.value(Record, Field), QStringLiteral("Anna"));
    }

    // The jump to the start center's new-case page: the save question, the
    // changed mark and how the start center is reached.
    void jumpToNewCase_data()
    {
        QTest::addColumn<int>("keinFall");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("answer"); // empty: no question expected
        QTest::addColumn<int>("startCenter");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QStringList>("calls");
        const QStringList showNew{QStringLiteral("Backstage.ShowNew")};
        QTest::newRow("no case begun: no question, mark kept") << 1 << true << QString() << 0 << true << showNew;
        // "Nein" clears the mark but does not touch the data: the first name is still "Berta"
        // after the jump, and the case is merely no longer held to be unsaved.
        QTest::newRow("changes, no: discarded") << 0 << true << "Nein" << 0 << false << showNew;
        QTest::newRow("changes, cancel: stays") << 0 << true << "Abbrechen" << 0 << true << QStringList();
        QTest::newRow("no changes: no question") << 0 << false << QString() << 0 << false << showNew;
        // With UseStartcenter at 1 the window's own start center is shown again, and the
        // Backstage.ShowNew command is not sent.
        QTest::newRow("start center in use: shown again")
            << 0 << false << QString() << 1 << false << QStringList{QStringLiteral("showBackStageQueued")};
    }
    void jumpToNewCase()
    {
        QFETCH(int, keinFall);
        QFETCH(bool, changed);
        QFETCH(QString, answer);
        QFETCH(int, startCenter);
        QFETCH(bool, marked);
        QFETCH(QStringList, calls);
        // The fixture is given this window to work with; the pointer is kept here to read the
        // recorded calls.
        auto* window = new JumpWindow;
        CaseFixture f(window);
        setPrivate("KeinFallAngelegt", keinFall);
        setPrivate("UseStartcenter", startCenter);
        if (changed)
            f.setValue(Record, Field, QStringLiteral("Berta"));
        QCOMPARE(f.steuer()->SichernNoetig(), changed);
        {
            ScriptGuard script;
            if (!answer.isEmpty())
                script.expect(Kind::Message).text("erfassten Daten").answer(answer);
            // The direct connection runs the jump inside this call, so its question is answered
            // while the script is in force.
            QVERIFY(QMetaObject::invokeMethod(window, "jumpToBackstageOpenNew", Qt::DirectConnection));
            QVERIFY(script.verify());
        }
        // Delivers the slot calls that were queued for this window, and just those, without
        // running the whole event loop. Before this the recorded list may still be empty.
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        QCOMPARE(window->calls, calls);
        QCOMPARE(f.steuer()->SichernNoetig(), marked);
        QCOMPARE(f.value(Record, Field), changed ? QStringLiteral("Berta") : QString());
        // Put back to 0, because with 1 a changed case is not asked about.
        setPrivate("KeinFallAngelegt", 0);
    }

    void jumpInWhatIfModeAsksToLeaveIt()
    {
        auto* window = new JumpWindow;
        CaseFixture f(window);
        openCase(f, QStringLiteral("Anna"));
        setPrivate("UseStartcenter", 0);
        on(f);
        f.setValue(Record, Field, QStringLiteral("Clara"));
        ScriptGuard script;
        script.expect(Kind::Message).title("Planspielmodus aktiv").answer("Nein");
        QVERIFY(QMetaObject::invokeMethod(window, "jumpToBackstageOpenNew", Qt::DirectConnection));
        QVERIFY(script.verify());
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        // "Nein" stops the jump as a whole: no start center is called and the mode goes on.
        QVERIFY(window->calls.isEmpty());
        QVERIFY(f.window->isPlanspielModus());
        // The same script is given one more dialog so that the mode can be ended and does not
        // reach into the next test.
        script.expect(Kind::Selection).title("Planspielmodus beenden").answerIndex(0);
        off(f);
    }

    // One special view is left per call, the first that applies.
    void leaveSpecialViews()
    {
        CaseFixture f;
        GlobalInst::instance().setFENKOVersion(true);
        // Plain widgets serve as viewers 14 and 15; the test looks at whether a viewer exists, not
        // at what it shows.
        for (int kind : {14, 15})
            kxViewerRegistry::registerViewer(kind, [](ViewControllerBase*, int, QWidget* parent) { return new QWidget(parent); });
        ViewControllerBase* control = f.window->viewController();
        QVERIFY(control);
        f.window->toggleFormularDirekt(); // direct form entry on: viewer 14
        control->selectViewer(15, nullptr, nullptr, false, false);
        const auto formEntry = [] { return kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString()); };
        QVERIFY(control->existViewer(14) && control->existViewer(15) && formEntry());

        // False does not mean that nothing was left: the first call closes viewer 15, the second
        // viewer 14 together with the form entry option, the third finds neither, and all three
        // return false.
        QVERIFY(!f.window->leaveSpecialViews());
        QVERIFY(!control->existViewer(15));
        QVERIFY(control->existViewer(14) && formEntry());

        QVERIFY(!f.window->leaveSpecialViews());
        QVERIFY(!control->existViewer(14));
        QVERIFY(!formEntry());

        QVERIFY(!f.window->leaveSpecialViews());
        // The version switch and the registered viewers are shared by the whole program, so both
        // are reset.
        GlobalInst::instance().setFENKOVersion(false);
        kxViewerRegistry::reset();
    }

    void leaveSpecialViewsStopsWhileTheWhatIfModeStays()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        kxViewerRegistry::registerViewer(15, [](ViewControllerBase*, int, QWidget* parent) { return new QWidget(parent); });
        f.window->viewController()->selectViewer(15, nullptr, nullptr, false, false);
        on(f);
        f.setValue(Record, Field, QStringLiteral("Clara"));
        {
            ScriptGuard script;
            script.expect(Kind::Message).title("Planspielmodus aktiv").answer("Nein");
            // True means the what-if mode was kept, and the caller has to stop. Viewer 15 is still
            // there afterwards, so the mode is dealt with before the viewers are.
            QVERIFY(f.window->leaveSpecialViews());
            QVERIFY(script.verify());
        }
        QVERIFY(f.window->viewController()->existViewer(15));
        ScriptGuard script;
        script.expect(Kind::Selection).title("Planspielmodus beenden").answerIndex(0);
        off(f);
        kxViewerRegistry::reset();
    }

    // The database viewer only for developers and test runs.
    void openDBViewer_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("testRun");
        QTest::addColumn<bool>("asked");
        // Access needs the developer flag or a running test run; either one is enough, and another
        // test flag such as 0x1 does not count.
        QTest::newRow("plain user: refused") << 0u << false << false;
        QTest::newRow("other test flag: refused") << 0x1u << false << false;
        QTest::newRow("developer") << TESTFLAG_DEVELOPER << false << true;
        QTest::newRow("test run") << 0u << true << true;
    }
    void openDBViewer()
    {
        QFETCH(quint32, flags);
        QFETCH(bool, testRun);
        QFETCH(bool, asked);
        CaseFixture f;
        // The former flags are remembered because they are global, and they are put back at the
        // end along with the test-run state.
        const quint32 before = KLT::global::kx_getTestFlags();
        KLT::global::kx_setTestFlags(flags);
        KLT::testrun::set(testRun);
        {
            ScriptGuard script;
            // The input for the database is the first sign that access was granted, and cancelling
            // it ends the call there. For a refused user the number of dialogs must be 0.
            if (asked)
                script.expect(Kind::Input).title("Datenbank wählen").cancel();
            f.window->openDBViewer();
            QVERIFY(script.verify());
            QCOMPARE(script.asked().size(), asked ? 1 : 0);
        }
        KLT::testrun::set(false);
        KLT::global::kx_setTestFlags(before);
    }
};

QUON_TEST(PlanspielTest)
#include "tst_planspiel.moc"

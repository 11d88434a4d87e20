/*
 * Drives a main window through the numbered calls of handelModiSelection and through
 * slotHandleModiSelection, and checks which mode it ends in. A typical test passes 3 to begin, 1
 * to record a mode, and then 2 with a command or 99 to apply it; start-up tests pass 0. Outcomes
 * are read from the commands held by CommandRecorder, from the modeAboutToChanged signal and from
 * the current mode in KLT::Project. Modes, options and the association instance are reached
 * through static calls rather than through the window, so each test builds its fixture before the
 * window. The recorder is flushed before its lists are compared.
 */
#include "modesfixture.h"

#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QMainWindow>
#include <QSignalSpy>

#include <memory>

namespace {
// The association exchange as a member platform would answer it.
class AnsweringAssociation : public kxAssociationExchange
{
public:
    // The three answers below are handed back unchanged, whichever mode is asked about. With
    // action left at 0 a recorded mode goes on waiting, as the row "no action: waits" expects.
    int action = 0;
    int startAction = 0;
    int startChoice = 0;
    // Affects UpdatePersData alone; the other overrides still answer when it is set.
    bool fail = false;
    // Modes passed to getAction, in call order, so a test can tell both how often and for which
    // mode it was asked.
    QList<quint32> asked;

    bool isConnected() override { return true; }
    void UpdatePersData(int, int) override
    {
        // The text of this failure has to turn up again as the second line of the message expected
        // in associationFailureIsToldAndEndsTheStage, so the two strings must change together.
        if (fail)
            throw Failure{5, QStringLiteral("Verbindung unterbrochen")};
    }
    QString getMandantInfo(int) override { return QStringLiteral("Mitglied 4711"); }
    int getAction(quint32 mode) override
    {
        // Noted before the answer is returned, so a query answered with 0 counts too.
        asked << mode;
        return action;
    }
    int getEkvAction() override { return startAction; }
    int getActionChoose(quint32) override { return startChoice; }
};
} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. QFETCH looks a column up by name and type, so a uint column needs values such
// as 1311u.
class TestModeSwitch : public QObject
{
    Q_OBJECT
private slots:
    // In the posted column 0 means that no command is expected. The two flags vary where the
    // command comes from, because some commands are posted under another number in those
    // situations.
    void stage2PostsTheActionAndApplies_data()
    {
        QTest::addColumn<uint>("command");
        QTest::addColumn<bool>("atStartUp");
        QTest::addColumn<bool>("startCenterShown");
        QTest::addColumn<int>("posted");
        QTest::addColumn<bool>("switches");
        // 1311 goes out unchanged in a running window, but becomes 1338 at start-up or while the
        // start center is visible. 3061 becomes 1315 under the same two conditions.
        QTest::newRow("takeover") << 1311u << false << false << 1311 << true;
        QTest::newRow("takeover at start-up") << 1311u << true << false << 1338 << true;
        QTest::newRow("takeover from start center") << 1311u << false << true << 1338 << true;
        QTest::newRow("open") << 3061u << false << false << 3061 << true;
        QTest::newRow("open at start-up") << 3061u << true << false << 1315 << true;
        QTest::newRow("open from start center") << 3061u << false << true << 1315 << true;
        QTest::newRow("import") << 1214u << false << false << 1214 << true;
        // Both flags are set at once here, and 1214 still keeps its number.
        QTest::newRow("import at start-up") << 1214u << true << true << 1214 << true;
        // 955 does its work without applying the chosen mode, so mode 2 stays current although
        // mode 1 was recorded.
        QTest::newRow("clear filters") << 955u << false << false << 0 << false;
        QTest::newRow("clear filters from start center") << 955u << false << true << 0 << false;
        // The mode is applied but nothing is posted, so an empty command list alone does not mean
        // that the command was ignored.
        QTest::newRow("new case") << 3060u << false << false << 0 << true;
        QTest::newRow("new case at start-up") << 3060u << true << true << 0 << true;
        QTest::newRow("unknown command") << 4242u << false << false << 0 << false;
    }
    void stage2PostsTheActionAndApplies()
    {
        QFETCH(uint, command);
        QFETCH(bool, atStartUp);
        QFETCH(bool, startCenterShown);
        QFETCH(int, posted);
        QFETCH(bool, switches);

        // The tests count on mode 2 being current from here on: it is the expected previous mode,
        // and the expected result wherever no switch happens.
        ModesFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The object exists in each row but is shown only in some. The row "takeover" expects the
        // plain 1311 with the window present and hidden, so visibility is what counts, not
        // existence.
        QMainWindow startCenter;
        startCenter.setObjectName(QStringLiteral("KLT_StartCenter"));
        if (startCenterShown)
            startCenter.show();
        // Gives the 955 rows a filter to clear; without it their check for None could pass with
        // nothing done.
        kxTaxFilters::setMainFilter(ProjektIndex::activeIndex(), 0x30);
        CommandRecorder recorder(&window);

        // The third argument carries the start-up flag, which modiStartUp reports afterwards. The
        // same call takes the current mode, 2, as the previous one.
        window.handelModiSelection(3, 0, atStartUp ? 1 : 0);
        QCOMPARE(window.modiStartUp(), atStartUp);
        QCOMPARE(window.modiPrevious(), PROGRAM_MODE(2));
        QCOMPARE(window.handelModiSelection(1, 1), 0); // recorded, waits for its action
        QCOMPARE(window.modiChosen(), PROGRAM_MODE(1));

        // Created after the calls with 3 and 1, so the count covers just the command stage.
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);
        window.handelModiSelection(2, command);
        recorder.flush();

        // 0 has to be turned into an empty list, or the comparison would wait for a command
        // numbered 0.
        QCOMPARE(recorder.commands, posted ? QList<int>{posted} : QList<int>{});
        QCOMPARE(switched.count(), switches ? 1 : 0);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), switches ? 1u : 2u);
        if (command == 955) {
            // These two resets are the whole visible effect of 955, since it neither posts nor
            // switches.
            QCOMPARE(kxTaxFilters::mainFilter(ProjektIndex::activeIndex()), kxTaxFilters::None);
            QCOMPARE(GlobalInst::instance().WelcherFreibetrag(), -1);
        }
    }

    void newCaseInAnotherKindOfModeLeavesTheFilters()
    {
        ModesFixture fixture;
        // Without this the mode would count as not available and mode 2 would stay current, as
        // aModeThatIsNotAvailableKeepsTheCurrentOne shows.
        KLT::Project::addAvailibleModi(0x200);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        // The active filter differs from the saved one expected below, so a new case that copied
        // 0x30 into the saved filter would fail the test.
        kxTaxFilters::setMainFilter(ProjektIndex::activeIndex(), 0x30);
        window.handelModiSelection(3, 0, 0);
        window.handelModiSelection(1, 0x200);
        window.handelModiSelection(2, 3060);
        recorder.flush();
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 0x200u);
        QCOMPARE(window.savedMainFilter(), kxTaxFilters::None); // none saved by the new case
        QVERIFY(recorder.commands.isEmpty());
    }

    // The counterpart to 3060: command 1334 is itself posted to the window, where 3060 in the same
    // stage posts nothing. The recorded mode is 2, the one already current.
    void newCaseWithImportPostsItToTheWindow()
    {
        ModesFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        window.handelModiSelection(3, 0, 0);
        window.handelModiSelection(1, 2);
        window.handelModiSelection(2, 1334);
        recorder.flush();
        QCOMPARE(recorder.commands, QList<int>{1334});
        QCOMPARE(window.savedMainFilter(), kxTaxFilters::None); // cleared: no topic hidden
        QCOMPARE(window.savedFreibetrag(), 0); // the wage-tax application starts complete
    }

    // The command column means different things by level: with 99, 1 applies the recorded mode and
    // 0 goes back to the previous one. With level 0 it is simply no command.
    void stage99RebuildsEvenTheCurrentMode_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<uint>("command");
        QTest::addColumn<uint>("rebuiltIn");
        QTest::newRow("apply the chosen mode") << 99 << 1u << 1u;
        QTest::newRow("re-apply the previous, current mode") << 99 << 0u << 2u;
        // Mode 1 has been recorded by then, yet the call with 0 rebuilds in mode 2, so a recorded
        // choice does not survive a fresh begin.
        QTest::newRow("begin without a command") << 0 << 0u << 2u;
    }
    void stage99RebuildsEvenTheCurrentMode()
    {
        QFETCH(int, level);
        QFETCH(uint, command);
        QFETCH(uint, rebuiltIn);
        ModesFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);
        QSignalSpy navi(&window, &kxQvkMainWindow::signal_rebuildNaviView);
        window.handelModiSelection(3, 0, 0);
        window.handelModiSelection(1, 1);
        // Neither 3 nor 1 applies a mode here, so the single signal counted later must come from
        // the call made by name.
        QCOMPARE(switched.count(), 0);

        // Callers invoke the stages by name, with two or three arguments.
        int result = -1;
        // invokeMethod finds the method by name and argument types at run time, so changing a
        // parameter type of handelModiSelection still compiles but fails here. The call with 99
        // leaves out the third argument and so depends on its default value.
        const bool invoked =
            level == 0 ? QMetaObject::invokeMethod(&window, "handelModiSelection", Q_RETURN_ARG(int, result),
                                                   Q_ARG(unsigned long, 0ul), Q_ARG(unsigned long, command),
                                                   Q_ARG(int, 0))
                       : QMetaObject::invokeMethod(&window, "handelModiSelection", Q_RETURN_ARG(int, result),
                                                   Q_ARG(unsigned long, 99ul), Q_ARG(unsigned long, command));
        // Separates a failed lookup from a wrong answer. As result starts at -1, the 0 checked
        // next can only have come from the call.
        QVERIFY(invoked);
        QCOMPARE(result, 0);
        recorder.flush();
        QCOMPARE(switched.count(), 1);
        // The signal carries the mode being built. In the two rows that expect 2 the mode number
        // does not change, and the signal must still come exactly once.
        QCOMPARE(switched.at(0).at(0).value<PROGRAM_MODE>(), PROGRAM_MODE(rebuiltIn));
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), rebuiltIn);
        QCOMPARE(navi.count(), 1);
        QVERIFY(recorder.guiUpdates.contains(110));
        QVERIFY(GlobalInst::instance().rebuildGUI());
    }

    // Recording mode 0x80 is accepted without complaint; availability takes effect when 99 with
    // command 1 tries to apply it, and mode 2 remains.
    void aModeThatIsNotAvailableKeepsTheCurrentOne()
    {
        ModesFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.handelModiSelection(3, 0, 0);
        window.handelModiSelection(1, 0x80);
        window.handelModiSelection(99, 1);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 2u);
    }

    void startCodeOfAModeNotAvailableKeepsTheCurrentOne()
    {
        ModesFixture fixture;
        ModesFixture::setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", true);
        // 128 is 0x80 in decimal, the same mode number as in the test before, this time arriving
        // as start-code text.
        kxStartCode::setStartModus(QStringLiteral("128"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.handelModiSelection(0, 0, 1);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 2u);
    }

    void stage1WaitsUnlessCtrlIsHeld_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("switches");
        QTest::newRow("no key") << int(Qt::NoModifier) << false;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << false;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << true;
        // Ctrl together with Shift must switch as well, so the modifiers have to be tested for the
        // Ctrl bit and not compared for equality.
        QTest::newRow("ctrl and shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
    }
    void stage1WaitsUnlessCtrlIsHeld()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, switches);
        ModesFixture fixture;
        // The modifiers come from the fixture's desktop, so they have to be set before the call
        // with 1 that reacts to them.
        fixture.desktop.setKeyboardModifiers(Qt::KeyboardModifiers(modifiers));
        // Starts at 1 so that the 0 checked below proves a reset, which is expected whether or not
        // the mode is applied.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);
        window.handelModiSelection(3, 0, 0);
        window.handelModiSelection(1, 4);
        // The choice is recorded in each row; Ctrl only decides whether it is applied at once.
        QCOMPARE(window.modiChosen(), PROGRAM_MODE(4));
        QCOMPARE(ModesFixture::privateInt("KeinFallAngelegt"), 0);
        QCOMPARE(switched.count(), switches ? 1 : 0);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), switches ? 4u : 2u);
    }

    void associationAnswerChoosesTheAction_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("posted");
        QTest::addColumn<bool>("switches");
        // Answer 1 switches with nothing posted, just as command 3060 does. Answers 2 and 3 go out
        // as 3061 and 1311, the numbers used outside start-up.
        QTest::newRow("new case") << 1 << 0 << true;
        QTest::newRow("open") << 2 << 3061 << true;
        QTest::newRow("takeover") << 3 << 1311 << true;
        QTest::newRow("no action: waits") << 0 << 0 << false;
    }
    void associationAnswerChoosesTheAction()
    {
        QFETCH(int, answer);
        QFETCH(int, posted);
        QFETCH(bool, switches);
        ModesFixture fixture;
        auto association = std::make_unique<AnsweringAssociation>();
        association->action = answer;
        // setInstance takes over the unique_ptr, so this plain pointer is kept for reading. It
        // does not own the object and may be used only while that instance stays installed.
        AnsweringAssociation* seen = association.get();
        kxAssociationExchange::setInstance(std::move(association));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        QSignalSpy client(&window, &kxQvkMainWindow::signal_setMandantText);
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);

        window.handelModiSelection(3, 0, 0);
        // No call with 2 follows: the association's answer takes the place of the user's action,
        // so this one call also applies the mode and posts the command.
        window.handelModiSelection(1, 1);
        recorder.flush();
        // One query, for the recorded mode 1, is expected in each row, including the one whose
        // answer leads to nothing.
        QCOMPARE(seen->asked, QList<quint32>{1});
        // The text may be announced more than once, but the first announcement must already carry
        // it.
        QVERIFY(client.count() >= 1);
        QCOMPARE(client.at(0).at(0).toString(), QStringLiteral("Mitglied 4711"));
        QCOMPARE(recorder.commands, posted ? QList<int>{posted} : QList<int>{});
        QCOMPARE(switched.count(), switches ? 1 : 0);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), switches ? 1u : 2u);
        QCOMPARE(ModesFixture::privateInt("EkvStartStatus"), 0);
    }

    void associationFailureIsToldAndEndsTheStage()
    {
        ModesFixture fixture;
        auto association = std::make_unique<AnsweringAssociation>();
        // This answer would switch the mode and post 3061 if it took effect, so a count of 0 shows
        // that the failure ends the stage first.
        association->action = 2;
        association->fail = true;
        kxAssociationExchange::setInstance(std::move(association));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);
        KltServices::Interaction::ScriptGuard script;
        // The expectation has to be registered before the calls, because the message comes up
        // while handelModiSelection is still running.
        script.expect(KltServices::Interaction::Kind::Message)
            .title(QStringLiteral("Fehler"))
            .text(QStringLiteral("EKV konnte nicht durchgeführt werden auf Grund folgenden Fehlers:\nVerbindung unterbrochen"))
            .answer(QStringLiteral("OK"));
        window.handelModiSelection(3, 0, 0);
        // The result is 0 here as well as for a mode that merely waits, so callers cannot
        // recognise a failure by it.
        QCOMPARE(window.handelModiSelection(1, 1), 0);
        QVERIFY(script.verify());
        QCOMPARE(switched.count(), 0);
    }

    // Rows are relative to the current mode 2. Mode 0 counts as staying, and a request that stays
    // posts its command unchanged.
    void requestDecidesBetweenStayingAndSwitching_data()
    {
        QTest::addColumn<uint>("modi");
        QTest::addColumn<uint>("command");
        QTest::addColumn<QList<int>>("posted");
        QTest::addColumn<bool>("switches");
        QTest::newRow("same mode, new case") << 2u << 3060u << QList<int>{3060} << false;
        QTest::newRow("no mode, close") << 0u << 3079u << QList<int>{3079} << false;
        // Changing the mode makes the difference for 3060: posted when staying, but carried out by
        // the switch with nothing posted here. 3061 is posted even when the mode changes.
        QTest::newRow("other mode, new case") << 1u << 3060u << QList<int>{} << true;
        QTest::newRow("other mode, open") << 1u << 3061u << QList<int>{3061} << true;
        // Without a command a request for another mode is not applied.
        QTest::newRow("other mode, no command") << 1u << 0u << QList<int>{} << false;
        QTest::newRow("other mode, select only") << 4u << 1293u << QList<int>{} << false;
    }
    void requestDecidesBetweenStayingAndSwitching()
    {
        QFETCH(uint, modi);
        QFETCH(uint, command);
        QFETCH(QList<int>, posted);
        QFETCH(bool, switches);
        ModesFixture fixture;
        // Leaves mode 2 as the only available one, so the rows that reach mode 1 show that the
        // request itself makes its mode available.
        KLT::Project::setAvailibleModi(0x2);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);

        window.slotHandleModiSelection(PROGRAM_MODE(modi), command);
        recorder.flush();
        QCOMPARE(recorder.commands, posted);
        QCOMPARE(switched.count(), switches ? 1 : 0);
        if (command == 1293) {
            // Only selected: made available and recorded, not applied.
            QCOMPARE(window.modiChosen(), PROGRAM_MODE(4));
            QVERIFY(KLT::Project::isModiAvailible(4));
            QCOMPARE(quint32(KLT::Project::getCurrentModi()), 2u);
        }
        // The property follows the command and not the mode: in these rows it reads "1" for 3060,
        // whether staying or switching, and "0" otherwise. It is compared as text.
        const bool fromStartCenter = command == 3060;
        QCOMPARE(window.property("fromBackstage").toString(), fromStartCenter ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Cancelling must leave everything as it was: nothing posted, the case still unsaved and the
    // property at "0". Declining to save drops the unsaved mark and lets 3060 through.
    void saveQuestionGuardsTheRequest_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("posted");
        QTest::addColumn<bool>("stillUnsaved");
        QTest::addColumn<QString>("fromBackstage");
        QTest::newRow("cancel") << QStringLiteral("Abbrechen") << QList<int>{} << true << QStringLiteral("0");
        QTest::newRow("do not save") << QStringLiteral("Nein") << QList<int>{3060} << false << QStringLiteral("1");
    }
    void saveQuestionGuardsTheRequest()
    {
        QFETCH(QString, answer);
        QFETCH(QList<int>, posted);
        QFETCH(bool, stillUnsaved);
        QFETCH(QString, fromBackstage);
        ModesFixture fixture;
        // The question is expected to carry this mode name as its title, so both strings must
        // match.
        GlobalInst::instance().setProgModeName(QStringLiteral("Lohnsteuer-Ermäßigung"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        // Without unsaved changes there would be nothing to ask about, and the script's
        // expectation would stay unmet.
        steuer->SetSichernNoetig();
        CommandRecorder recorder(&window);

        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::Message)
            .title(QStringLiteral("Lohnsteuer-Ermäßigung"))
            .text(QStringLiteral("Möchten Sie die erfassten Daten"))
            .answer(answer);
        window.slotHandleModiSelection(PROGRAM_MODE(2), 3060);
        recorder.flush();
        QVERIFY(script.verify());
        QCOMPARE(recorder.commands, posted);
        // Looks the case up again by index instead of using steuer, so the check stays valid even
        // if the request put another object in its place.
        QCOMPARE(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(), stillUnsaved);
        QCOMPARE(window.property("fromBackstage").toString(), fromBackstage);
    }

    // Choosing to save and then not completing it abandons the whole request: no command, no
    // switch to mode 1. What remains is the way back, with the file path from the option stored as
    // LastProject.
    void saveThatAnswersZeroReturnsToTheCase()
    {
        ModesFixture fixture;
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("/nirgends/fall.quon")),
                                          QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                          QStringLiteral("Private"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kx_neuesProjekt(ProjektIndex::activeIndex())->SetSichernNoetig();
        CommandRecorder recorder(&window);
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);

        // The save itself may ask where to save; every question after the
        // first is left unanswered, so nothing gets saved.
        KltServices::Interaction::ScriptGuard script([](const QString&) {});
        script.expect(KltServices::Interaction::Kind::Message)
            .text(QStringLiteral("Möchten Sie die erfassten Daten"))
            .answer(QStringLiteral("Ja"));
        window.slotHandleModiSelection(PROGRAM_MODE(1), 3079);
        recorder.flush();
        // Must come before the next line, since first() may not be called on an empty list; a
        // failing QVERIFY leaves the test here.
        QVERIFY(!script.asked().isEmpty());
        QVERIFY(script.asked().first().text.contains(QStringLiteral("Möchten Sie die erfassten Daten")));
        QCOMPARE(recorder.commands, QList<int>{});
        QCOMPARE(switched.count(), 0);
        // "1" even though 3079 leads to "0" when a request goes through, so the value comes from
        // the abandoned save.
        QCOMPARE(window.property("fromBackstage").toString(), QStringLiteral("1"));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), QStringLiteral("/nirgends/fall.quon"));
    }

    // The option at 1 outweighs the unsaved mark: the case below is marked, yet 3079 is posted
    // without a question.
    void noSaveQuestionWhileNoCaseWasCreated()
    {
        ModesFixture fixture;
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kx_neuesProjekt(ProjektIndex::activeIndex())->SetSichernNoetig();
        CommandRecorder recorder(&window);
        KltServices::Interaction::ScriptGuard script; // no question expected
        window.slotHandleModiSelection(PROGRAM_MODE(2), 3079);
        recorder.flush();
        QCOMPARE(recorder.commands, QList<int>{3079});
    }

    // The edition changes what a code means: "1" starts mode 1 in VK_STD but mode 4 in
    // VK_ORSTEUER. A code that names a mode also posts 3060; the last two rows stay in mode 2 and
    // post nothing.
    void startCodeChoosesTheStartMode_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("startCode");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QList<int>>("posted");
        QTest::newRow("income tax") << QStringLiteral("VK_STD") << QStringLiteral("1") << 1u << QList<int>{3060};
        QTest::newRow("income tax in the partner edition")
            << QStringLiteral("VK_ORSTEUER") << QStringLiteral("1") << 4u << QList<int>{3060};
        QTest::newRow("wage tax in the partner edition")
            << QStringLiteral("VK_ORSTEUER_PLUS") << QStringLiteral("2") << 2u << QList<int>{3060};
        QTest::newRow("no start code") << QStringLiteral("VK_STD") << QString() << 2u << QList<int>{};
        QTest::newRow("code naming no mode")
            << QStringLiteral("VK_STD") << QStringLiteral("NOTAVAILABLE") << 2u << QList<int>{};
    }
    void startCodeChoosesTheStartMode()
    {
        QFETCH(QString, edition);
        QFETCH(QString, startCode);
        QFETCH(uint, mode);
        QFETCH(QList<int>, posted);
        ModesFixture fixture;
        ModesFixture::setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", true);
        ModesFixture::setComponent("COMPONENTSDB_OPTION_FEAT_TOOLBAR", false);
        kxOptionsGlobal::setEdition(edition);
        kxStartCode::setStartModus(startCode);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("UseStartcenter"), QStringLiteral("Private"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);

        // The single call with 0 covers the entire start, including the start-up flag that other
        // tests set through the call with 3.
        QCOMPARE(window.handelModiSelection(0, 0, 1), 0);
        recorder.flush();
        // The edition is global, and a failing QCOMPARE returns at once. Putting it back before
        // the checks below keeps a failure there from carrying this row's edition into later
        // tests.
        kxOptionsGlobal::setEdition(QStringLiteral("VK_STD"));
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), mode);
        QCOMPARE(switched.count(), 1); // rebuilt even in the mode it had
        QCOMPARE(recorder.commands, posted);
        QVERIFY(window.modiStartUp());
        // No start center in use and no platform case: no case yet.
        QCOMPARE(ModesFixture::privateInt("KeinFallAngelegt"), 1);
    }

    // The choice counts only while createAfterTakeover is false. In the last row choice 2 would
    // post 1315, but the property takes precedence and nothing is posted.
    void associationStartChoosesTheFirstAction_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("createAfterTakeover");
        QTest::addColumn<QList<int>>("posted");
        // At start-up the start-center variants are posted.
        QTest::newRow("open") << 2 << false << QList<int>{1315};
        QTest::newRow("takeover") << 3 << false << QList<int>{1338};
        // 4 leads to the same command as 3, so takeover does not hang on one exact value.
        QTest::newRow("takeover, other answer") << 4 << false << QList<int>{1338};
        QTest::newRow("new after takeover") << 2 << true << QList<int>{};
    }
    void associationStartChoosesTheFirstAction()
    {
        QFETCH(int, choice);
        QFETCH(bool, createAfterTakeover);
        QFETCH(QList<int>, posted);
        ModesFixture fixture;
        ModesFixture::setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", true);
        ModesFixture::setComponent("COMPONENTSDB_OPTION_FEAT_TOOLBAR", false);
        auto association = std::make_unique<AnsweringAssociation>();
        // Reappears as EkvStartStatus 1 after the start, whereas the answers given in the call
        // with 1 leave that option at 0.
        association->startAction = 1;
        association->startChoice = choice;
        kxAssociationExchange::setInstance(std::move(association));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // A dynamic property on the window, to be set before the start call that reads it.
        window.setProperty("EKV_CREATE_NEU_AFTER_DUE", createAfterTakeover);
        CommandRecorder recorder(&window);

        window.handelModiSelection(0, 0, 1);
        recorder.flush();
        QCOMPARE(recorder.commands, posted);
        QCOMPARE(ModesFixture::privateInt("EkvStartStatus"), 1);
        // The request is used up by the start: even the row that set it to true must find false,
        // so a later start does not create another case.
        QCOMPARE(window.property("EKV_CREATE_NEU_AFTER_DUE").toBool(), false);
        // A case created straight away clears KeinFallAngelegt. Otherwise the start has only
        // chosen mode 2 and leaves the case to the posted command.
        if (createAfterTakeover)
            QCOMPARE(ModesFixture::privateInt("KeinFallAngelegt"), 0);
        else
            QCOMPARE(window.modiChosen(), PROGRAM_MODE(2));
    }
};

// The moc include after this is needed because a Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing at link time.
QUON_TEST(TestModeSwitch)
#include "tst_modeswitch.moc"

// The declaration-kind choice (filterDlgPur): the application kind of the
// wage-tax reduction, the declaration kind of the assessment declaration
// with its switch question, the guided mode and the modes without a choice.
#include <mainapp/modes/modedecisions.h>
#include <mainapp/startcenter/filterdlg.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>

namespace {

using namespace KltServices::Interaction;

// A window fixture that also registers its window as the application's main widget and with the
// widget factory. Both registrations and the tax filters are global, so they are set up and undone
// around each data row.
struct KindWindow : WindowFixture {
    KindWindow()
    {
        kxCommonApplication::setMainWidget(window.get());
        kxMainWidgetFactory::install(window.get());
        kxTaxFilters::reset();
    }
    // Runs before the base fixture is destroyed, so the window still exists while the factory and
    // the application let go of it.
    ~KindWindow()
    {
        kxMainWidgetFactory::uninstall();
        kxCommonApplication::setMainWidget(nullptr);
        kxTaxFilters::reset();
    }
    // Recognises the opening of the overview by its trace in the log: the path is unknown to this
    // fixture, so the attempt leaves this message. Posted events are delivered first, because an
    // opening still waiting in the queue would not be logged yet.
    bool openedUeber()
    {
        QCoreApplication::sendPostedEvents(window.get());
        return logged(QStringLiteral("openDialogByDlgPath: unbekannter Dialogpfad \"UEBER[M]\""));
    }
};

} // namespace

// Calls the choice directly for several program modes and checks its result, the shown flag, the
// questions asked and the global state it leaves behind.
class TestFilterDlg : public QObject
{
    Q_OBJECT
private slots:
    void applicationKind_data()
    {
        QTest::addColumn<int>("kindBefore");
        QTest::addColumn<quint32>("subBefore");
        QTest::addColumn<int>("answer");  // -1: closed
        QTest::addColumn<bool>("changed");
        QTest::addColumn<quint32>("subAfter");
        QTest::addColumn<int>("kindAfter");
        QTest::addColumn<bool>("ueber");
        // Answer 0 is the simplified application, answer 1 the complete one. The simplified kind
        // is stored as 1 and clears one bit of the sub filter: 0xFFFFFFFF becomes 0xFFFFFFFD.
        QTest::newRow("complete to simplified") << 0 << 0xFFFFFFFFu << 0 << true << 0xFFFFFFFDu << 1 << true;
        QTest::newRow("simplified to complete") << 1 << 0xFFFFFFFDu << 1 << true << 0xFFFFFFFFu << 0 << true;
        // The result tells whether the kind changed, not whether the dialog was confirmed:
        // choosing the kind in force returns false, yet the overview opens. Only closing the
        // dialog leaves it shut.
        QTest::newRow("the kind in force still opens the overview")
            << 0 << 0xFFFFFFFFu << 1 << false << 0xFFFFFFFFu << 0 << true;
        QTest::newRow("closed") << 0 << 0xFFFFFFFFu << -1 << false << 0xFFFFFFFFu << 0 << false;
    }
    void applicationKind()
    {
        QFETCH(int, kindBefore);
        QFETCH(quint32, subBefore);
        QFETCH(int, answer);
        QFETCH(bool, changed);
        QFETCH(quint32, subAfter);
        QFETCH(int, kindAfter);
        QFETCH(bool, ueber);
        KindWindow w;
        GlobalInst::instance().SetWelcherFreibetrag(kindBefore);
        // Kind and sub filter are two separate stores of the same choice and are set here to
        // match; both are checked again after the call.
        kxTaxFilters::setSubFilter(ProjektIndex::activeIndex(), subBefore);
        ScriptGuard script;
        Expectation& e = script.expect(Kind::Selection).title(QStringLiteral("Art des Antrages auswählen"));
        if (answer < 0)
            e.cancel();
        else
            e.answerIndex(answer);
        // An output of the call: it starts as false and must come back true even when the user
        // closes the dialog.
        bool shown = false;
        QCOMPARE(filterDlgPur(w.window.get(), PROGRAM_MODE(2), shown, false, true), changed);
        QVERIFY(shown);
        QVERIFY(script.verify());
        QCOMPARE(kxTaxFilters::subFilter(ProjektIndex::activeIndex()), subAfter);
        QCOMPARE(GlobalInst::instance().WelcherFreibetrag(), kindAfter);
        QCOMPARE(w.openedUeber(), ueber);
        // The marker for an open choice must be taken back on each way out, or the next call would
        // be turned away.
        QCOMPARE(w.window->property("filterActive").toBool(), false);
    }

    // The window property "filterActive" keeps a second choice from opening over the first. It is
    // set by hand here, and the refused call must leave it set, since it belongs to the choice
    // still open.
    void secondChoiceWhileOneIsOpenAnswersFalse()
    {
        KindWindow w;
        w.window->setProperty("filterActive", true);
        ScriptGuard script;  // nothing is asked
        bool shown = false;
        QVERIFY(!filterDlgPur(w.window.get(), PROGRAM_MODE(2), shown, false, true));
        QVERIFY(w.window->property("filterActive").toBool());
    }

    // The button position maps to the kind: 0 gives 2, 1 gives 3. The question comes only when the
    // kind really changes and there are entries to lose, so an empty question covers two different
    // cases.
    void declarationKind_data()
    {
        QTest::addColumn<int>("kindBefore");
        QTest::addColumn<bool>("entries");
        QTest::addColumn<int>("answer");      // button position: 0 uniform (2), 1 separate (3)
        QTest::addColumn<QString>("question"); // empty: none asked; else the button pressed
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("kindAfter");
        QTest::newRow("to uniform without entries: no question") << 3 << false << 0 << "" << true << 2;
        QTest::newRow("to uniform, yes") << 3 << true << 0 << "Ja" << true << 2;
        // Answering no keeps kind 3 although the selection was confirmed, and the call reports no
        // change.
        QTest::newRow("to uniform, no keeps the kind") << 3 << true << 0 << "Nein" << false << 3;
        QTest::newRow("to separate, yes") << 2 << true << 1 << "Ja" << true << 3;
        QTest::newRow("the kind in force: nothing") << 2 << true << 0 << "" << false << 2;
    }
    void declarationKind()
    {
        QFETCH(int, kindBefore);
        QFETCH(bool, entries);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, changed);
        QFETCH(int, kindAfter);
        KindWindow w;
        Steuer* steuer = w.steuer();
        GlobalInst::instance().SetWelcherFreibetrag(kindBefore);
        // A shared record of both kinds and one of the kind in force alone.
        const QString own = kindBefore == 3 ? QStringLiteral("Ge_[M]\\Ge0001") : QStringLiteral("Gef_[M]\\Gef0004_");
        if (entries) {
            // The variable's name and value don't matter; the records only have to hold something
            // to count as entries of the kind.
            steuer->GetDB(QStringLiteral("Gef_[M]\\Ad0031_"), true)->getVar(QStringLiteral("x"), QString(), true)->setValue(DatenTyp(1));
            steuer->GetDB(own, true)->getVar(QStringLiteral("x"), QString(), true)->setValue(DatenTyp(1));
        }
        // Clears the need to save left by the preparation, so that the check after the call sees
        // the switch alone.
        steuer->ClearSichernNoetig();
        // Makes sure the prepared case is what the row claims, since the question depends on these
        // data.
        QCOMPARE(hasDeclarationKindData(PROGRAM_MODE(8), kindBefore), entries);
        ScriptGuard script;
        script.expect(Kind::Selection)
            .title(QStringLiteral("Feststellungserklärung auswählen"))
            .text(QStringLiteral("(Momentan ausgewählt: "))
            .answerIndex(answer);
        if (!question.isEmpty())
            script.expect(Kind::Message).title(QStringLiteral("Frage zur Umstellung")).answer(question);
        // Set to true beforehand so that the reset is visible; the call must clear it even when
        // the kind stays as it was.
        w.window->setProperty("gefAssiCalled", true);
        bool shown = false;
        QCOMPARE(filterDlgPur(w.window.get(), PROGRAM_MODE(8), shown, false, true), changed);
        QVERIFY(script.verify());
        QVERIFY(shown);
        QCOMPARE(w.window->property("gefAssiCalled").toBool(), false);
        QCOMPARE(GlobalInst::instance().WelcherFreibetrag(), kindAfter);
        // Only a real switch makes the case need saving; a refused one or the kind already in
        // force does not.
        QCOMPARE(steuer->SichernNoetig(), changed);
        if (entries) {
            // A confirmed switch drops the old kind's own records, shared ones stay.
            QCOMPARE(steuer->GetDB(own) != nullptr, !(changed && question == QLatin1String("Ja")));
            QVERIFY(steuer->GetDB(QStringLiteral("Gef_[M]\\Ad0031_")));
        }
    }

    void guidedModeAndOtherModes_data()
    {
        QTest::addColumn<bool>("lotse");
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("shown");
        // Guided mode answers true without a dialog, though mode 2 would otherwise ask for the
        // application kind. The VAT return has no kinds to choose from and answers false, but
        // still sets the shown flag.
        QTest::newRow("guided mode") << true << 2u << true << false;
        QTest::newRow("VAT return") << false << 128u << false << true;
    }
    void guidedModeAndOtherModes()
    {
        QFETCH(bool, lotse);
        QFETCH(quint32, mode);
        QFETCH(bool, answer);
        QFETCH(bool, shown);
        KindWindow w;
        // Written in both rows, with 0 or 1, so that the guided mode of the first row doesn't
        // carry over into the second.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(lotse ? 1 : 0), QStringLiteral("Lotse"), QString());
        ScriptGuard script;  // no dialog
        // Starts as the opposite of the expected value, so the check passes only if the call
        // really writes the flag.
        bool wasShown = !shown;
        QCOMPARE(filterDlgPur(w.window.get(), PROGRAM_MODE(mode), wasShown, false, true), answer);
        QCOMPARE(wasShown, shown);
    }
};

QUON_TEST(TestFilterDlg)
#include "tst_filterdlg.moc"

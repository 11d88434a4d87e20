// A deviation part: its dialog-entry key, the read flag through opening and
// the coloured indicator, the input-form button for one and for several
// entries, the objection through the dialog (accepted and rejected), and the
// frame flash.
#include "prueffall.h"

#include <platform/core/optionsglobal.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/overviewbutton.h>
#include <platform/widgets/radiotoggle.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefaccordion.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

using namespace KLT;
namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Names the record in the assessment table, and is also the value the input-form button is
// expected to store in OpenOption.
const QString Var = QStringLiteral("Kirchensteuer");
const QString OpenOption = QStringLiteral("BescheidpruefungOpenDialogVariable");

// Brings the record in first, because PruefFall starts every record as absent. The texts repeat
// its cents: 12000 assessed less 10000 from the program is 20,00. The part keeps a pointer to
// fall.data, so fall has to outlive it; the tests declare fall before the part for that reason.
std::unique_ptr<BescheidpruefungPruefAccordion> makePart(PruefFall& fall, bool gelesen = false)
{
    fall.geld(Var, 12000, 10000, 2, true, gelesen);
    return std::make_unique<BescheidpruefungPruefAccordion>(Var, &fall.data, QStringLiteral("Kirchensteuer"),
                                                            QStringLiteral("120,00"), QStringLiteral("100,00"),
                                                            QStringLiteral("20,00"), QString(), 1, gelesen);
}

// Fills condition, steuervariable, pfad and titel by position, with the condition left empty. Path
// and title go into the SQL text as they are, so they must not contain a single quote.
QString entry(const QString& path, const QString& title)
{
    return QStringLiteral("INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'Kirchensteuer', '%1', '%2')").arg(path, title);
}

} // namespace

// Qt Test runs init and cleanup around each test function, and around each row of a data-driven
// one, so every row begins with empty text tables and ends with the global state reset.
class BescheidpruefungAccordionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // From here on QStandardPaths answers with test locations instead of the user's own
        // folders.
        QStandardPaths::setTestModeEnabled(true);
        ZeigeSteuer::install();
        // The tests check a part's state in the statement right after setStateAnimated, so opening
        // and closing must take no time.
        AccordionPart::setAnimationDuration(0);
    }
    // Creates both tables without rows; inputFormButton writes the file again with its own
    // entries.
    void init() { BescheidFall::texte({}); }
    void cleanup()
    {
        DeleteSteuerPtr(true, 0);
        // The tree is a local variable of inputFormButton, so the global pointer to it must not
        // stay set for the next test.
        kx_setNaviTree(nullptr);
        // Without this reset the row "two give a menu", which expects an empty option after the
        // click, would still find the value the row before it stored.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), OpenOption, QStringLiteral("Private"));
    }

    void dialogKey_data()
    {
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("key");
        // The key is the part before the bar. With nothing before it the key is empty and does not
        // fall back to the rest; without a bar the whole text is the key.
        QTest::newRow("a|b gives a") << "a|b" << "a";
        QTest::newRow("starting with |") << "|b" << "";
        QTest::newRow("without |") << "abc" << "abc";
    }
    void dialogKey()
    {
        QFETCH(QString, keyText);
        QFETCH(QString, key);
        PruefFall fall;
        fall.geld(Var, 12000, 10000, 2)->set("Dialogschluessel", keyText);
        // The content is built on its own, without the accordion part around it, after the key
        // text has been put into the record.
        BescheidpruefungPruefAccordionContent content(Var, &fall.data, QStringLiteral("T"), nullptr);
        QCOMPARE(content.dialogSchluessel(), key);
    }

    // Opening an unread point once makes it read and takes the highlight off the header. The
    // record is checked after the part has been closed, so closing must not undo the flag.
    void openingSetsTheReadFlag()
    {
        PruefFall fall;
        auto part = makePart(fall);
        QSignalSpy opened(part.get(), &BescheidpruefungPruefAccordion::stateChanged);
        QVERIFY(part->header()->coloredIndicatorHighlight());
        QVERIFY(part->isUngelesen());
        part->setStateAnimated(AccordionOpen);
        QVERIFY(!part->isUngelesen());
        QVERIFY(!part->header()->coloredIndicatorHighlight());
        part->setStateAnimated(AccordionClosed);
        QVERIFY(fall.table->getWerte(Var)->isGelesen());
        part->setStateAnimated(AccordionOpen);
        // Open, close, open: one signal for each change, with true for open and false for closed.
        QCOMPARE(opened.count(), 3);
        QCOMPARE(opened.at(0).at(0).toBool(), true);
        QCOMPARE(opened.at(1).at(0).toBool(), false);
        QCOMPARE(opened.at(2).at(0).toBool(), true);
    }

    // Starts from a read point: the first press on the indicator marks it unread, the second marks
    // it read again. The header's signal is emitted directly in place of a mouse click, and the
    // part stays closed throughout.
    void indicatorTwiceRestoresTheFlag()
    {
        PruefFall fall;
        auto part = makePart(fall, true);
        QVERIFY(!part->header()->coloredIndicatorHighlight());
        emit part->header()->coloredIndicatorPressed();
        QVERIFY(part->isUngelesen());
        QVERIFY(part->header()->coloredIndicatorHighlight());
        emit part->header()->coloredIndicatorPressed();
        QVERIFY(!part->isUngelesen());
        QVERIFY(!part->header()->coloredIndicatorHighlight());
        QVERIFY(part->updateReadIndicator());
    }

    void inputFormButton_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("menuEntries");
        // Without an entry there is no button, so the test returns early and the other columns of
        // this row are not used.
        QTest::newRow("none") << QStringList{} << "" << "" << 0;
        QTest::newRow("one opens at once") << QStringList{entry("KI[M]\\KI0001", "Kirche")} << "Zur Eingabemaske \"Kirche\""
                                           << Var << 0;
        // With two targets the button's title names neither, and the click itself leaves the
        // option empty; it is stored when a menu action is triggered.
        QTest::newRow("two give a menu")
            << QStringList{entry("KI[M]\\KI0001", "Kirche"), entry("KI[M]\\KI0002", "Zweite")} << "Zur Eingabemaske" << ""
            << 2;
    }
    void inputFormButton()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, title);
        QFETCH(QString, opened);
        QFETCH(int, menuEntries);
        BescheidFall::texte(entries);
        // Declared before fall and part, so it is destroyed after them. Its nodes carry the same
        // paths and titles as the entries in the rows.
        kxNaviTree_ tree;
        tree.addNode(kxNaviNode{1, QStringLiteral("KI[M]\\KI0001"), QStringLiteral("Kirche")});
        tree.addNode(kxNaviNode{2, QStringLiteral("KI[M]\\KI0002"), QStringLiteral("Zweite")});
        kx_setNaviTree(&tree);
        PruefFall fall;
        auto part = makePart(fall);
        part->show();
        OverviewButton* button = part->content()->eingabemaskeButton();
        QCOMPARE(button != nullptr, !entries.isEmpty());
        if (!button)
            return;
        QCOMPARE(button->title(), title);
        button->click();
        // The option receives the name of the variable, not the path of the input form.
        QCOMPARE(kxOptionsGlobal::getOptionData(OpenOption, QStringLiteral("Private")).toQString(), opened);
        auto* menu = part->content()->findChild<QMenu*>(QStringLiteral("bescheidpruefwidgetEingabemaskeMenu"));
        // A missing menu counts as 0 entries, which is what the single-entry row expects.
        QCOMPARE(menu ? menu->actions().size() : 0, menuEntries);
        if (menu) {
            QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Zur Eingabemaske \"Zweite\""));
            menu->actions().at(1)->trigger();
            QCOMPARE(kxOptionsGlobal::getOptionData(OpenOption, QStringLiteral("Private")).toQString(), Var);
            menu->close();
        }
    }

    void acceptedObjectionWritesTheCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("button");
        QTest::newRow("written point") << "<p>Ich bin ausgetreten.</p>" << int(TBescheidWerte::EinspruchJa) << 1
                                       << "Einspruch bearbeiten";
        // Tags and blanks alone are no reason: the point stays unmarked at position -1 and the
        // button keeps its first title.
        QTest::newRow("markup only") << "<p>  </p>" << int(TBescheidWerte::EinspruchNein) << -1 << "Für Einspruch vormerken";
    }
    // Clicks the objection button with a scripted dialog behind it and then compares the case with
    // what the dialog returned. A second point, already marked for objection, shows how positions
    // are given out: it takes 0, so the church tax point gets 1.
    void acceptedObjectionWritesTheCase()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(int, order);
        QFETCH(QString, button);
        PruefFall fall;
        auto part = makePart(fall);
        TBescheidWerte* other = fall.geld(QStringLiteral("Solidaritaetszuschlag"), 5500, 5000, 4);
        other->setEinspruch(TBescheidWerte::EinspruchJa);
        other->setEinspruchText(QStringLiteral("<p>Soli</p>"));
        fall.data.setEinsprueche({{QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("Soli")}});
        // The set-up above has written to the case. Clearing the mark here makes sure that the
        // SichernNoetig check below answers for the accepted dialog.
        GetSteuerPtr(ProjektIndex::activeIndex())->ClearSichernNoetig();
        QSignalSpy changed(part.get(), &BescheidpruefungPruefAccordion::einspruchChanged);
        Interaction::ScriptGuard script;
        // The answer has to be scripted before the click, because the dialog runs while click() is
        // being handled.
        script.expect(Kind::Dialog).title(QStringLiteral("Einspruch")).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<kltBescheidEinspruchDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            // This is a copy; the edits reach the dialog only through setTextblocks below.
            QVector<EinspruchTextblock> blocks = dialog->getTextblocks();
            for (EinspruchTextblock& b : blocks) {
                if (b.key == Var) {
                    // Both rows set the type to Grund, so only the text decides whether an
                    // objection results.
                    b.type = EinspruchTextblock::Grund;
                    b.text = text;
                } else if (b.key == QLatin1String("Begin")) {
                    b.text = QStringLiteral("<p>Betreff</p>");
                } else if (b.key == QLatin1String("End")) {
                    b.text = QStringLiteral("<p>Gruß</p>");
                }
            }
            dialog->setTextblocks(blocks);
            return int(QDialog::Accepted);
        });
        part->content()->einspruchButton()->click();
        QVERIFY(script.verify());
        const TBescheidWerte* w = fall.table->getWerte(Var);
        QCOMPARE(w->einspruch(), state);
        QCOMPARE(w->einspruchPosition(), order);
        // For the markup row the record must hold an empty text, not the tags that were typed.
        QCOMPARE(w->einspruchText(), state == TBescheidWerte::EinspruchJa ? text : QString());
        // The soli point was reset and written again first: it takes place 0.
        QCOMPARE(other->einspruchPosition(), 0);
        // The Begin block ends up as the introduction and the End block as the closing formula, in
        // both rows.
        QCOMPARE(fall.table->getEinleitung(), QStringLiteral("<p>Betreff</p>"));
        QCOMPARE(fall.table->getGrussformel(), QStringLiteral("<p>Gruß</p>"));
        // Accepting reports one change even when the text turns out to be no objection.
        QCOMPARE(changed.count(), 1);
        QVERIFY(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig());
        QCOMPARE(part->content()->einspruchButton()->title(), button);
    }

    void rejectedObjectionChangesNothing()
    {
        PruefFall fall;
        auto part = makePart(fall);
        QSignalSpy changed(part.get(), &BescheidpruefungPruefAccordion::einspruchChanged);
        Interaction::ScriptGuard script;
        // The toggle check is carried by the return value: were the toggle on, the dialog would be
        // accepted and the checks below, which expect an unchanged record, are there to notice it.
        script.expect(Kind::Dialog).title(QStringLiteral("Einspruch")).onDialog([](QDialog* d) {
            auto* dialog = qobject_cast<kltBescheidEinspruchDialog*>(d);
            // The point is not marked yet: the toggle stays off.
            return dialog && !dialog->toggle()->isChecked() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        part->content()->einspruchButton()->click();
        QVERIFY(script.verify());
        QCOMPARE(fall.table->getWerte(Var)->einspruch(), int(TBescheidWerte::EinspruchNein));
        QCOMPARE(changed.count(), 0);
        QVERIFY(fall.table->getWerte(Var)->einspruchText().isEmpty());
        QCOMPARE(fall.table->getWerte(Var)->einspruchPosition(), -1);
        QCOMPARE(part->content()->einspruchButton()->title(), QStringLiteral("Für Einspruch vormerken"));
    }

    // The frame counts as invisible when its colour equals the window background, so that colour
    // is compared before, during and after the flash.
    void flashEndsInvisible()
    {
        PruefFall fall;
        auto part = makePart(fall);
        const QColor background = part->content()->palette().color(QPalette::Window);
        QCOMPARE(part->content()->currentFrameColor(), background);
        part->showFrameAnimation();
        QVERIFY(part->content()->isAnimating());
        // Waits for a visible step, so that the second start below really meets a running
        // animation. The 30 seconds are only an upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(part->content()->currentFrameColor() != background, 30000);
        // Starting again while it runs still ends in the background colour,
        // and stays there (a step still pending would come within 100 ms).
        part->showFrameAnimation();
        QTRY_VERIFY_WITH_TIMEOUT(!part->content()->isAnimating(), 30000);
        QCOMPARE(part->content()->currentFrameColor(), background);
        // Ends early if the colour changes or the animation runs again, otherwise after 300 ms.
        // Its result is not used, since the two checks that follow decide.
        QTest::qWaitFor([&] { return part->content()->currentFrameColor() != background || part->content()->isAnimating(); },
                        300);
        QCOMPARE(part->content()->currentFrameColor(), background);
        QVERIFY(!part->content()->isAnimating());
    }

    void linksGoThroughTheLinkHook_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reached");
        QTest::newRow("slot link as written") << "slot:///main/specialAction(QString=x)" << "slot:///main/specialAction(QString=x)";
        QTest::newRow("colon form widened") << "help:ao/x.html" << "help://ao/x.html";
        // seen starts empty, so this row passes whether the hook is called with an empty link or
        // not called at all.
        QTest::newRow("empty link") << "" << "";
    }
    void linksGoThroughTheLinkHook()
    {
        QFETCH(QString, link);
        QFETCH(QString, reached);
        PruefFall fall;
        auto part = makePart(fall);
        QString seen;
        // The hook is global and holds a reference to the local variable seen, so it is taken out
        // again before the comparison, which could leave the function early.
        KltServices::SelectionMessageDetails::setLinkOpener([&seen](const QString& l) {
            seen = l;
            return true;
        });
        part->content()->linkActivated(link);
        KltServices::SelectionMessageDetails::setLinkOpener(nullptr);
        QCOMPARE(seen, reached);
    }
};

QUON_TEST(BescheidpruefungAccordionTest)
#include "tst_bescheidpruefungaccordion.moc"

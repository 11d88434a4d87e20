// What a sample case leaves behind, from the program's own start-up: a sample
// opened from the start center and left unchanged closes without a save
// question, and the start center comes back with no sample mark left; the
// info center of the user's own case after the banking sample shows that
// case's bookings, not the sample's; what-if data discarded leave the
// computation view with the case's own result.
#include <mainapp/commands/commandids.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/projektindex.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <services/finance/core/zorvaneplugin.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {
// The title of the info center's bookings box as the user reads it.
QString bookingsTitle()
{
    auto* title = mainWindow() ? mainWindow()->findChild<QLabel*>(QStringLiteral("BookingStarterTitle")) : nullptr;
    return title ? title->text() : QStringLiteral("<kein Buchungskasten>");
}
// The bookings the program holds for the open case (the booking module's
// list the info center's box reads); -1 without the module.
int heldBookings()
{
    auto* zorvane = dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(0));
    return zorvane ? int(zorvane->peekBoxItems().size()) : -1;
}
// The navigation's nodes the user sees.
int shownNodes()
{
    auto* navi = mainWindow() ? qobject_cast<kxNaviView*>(mainWindow()->mainNaviView()) : nullptr;
    int n = 0;
    for (QTreeWidgetItemIterator it(navi ? navi->treeWidget() : nullptr); navi && *it; ++it)
        n += (*it)->isHidden() ? 0 : 1;
    // Nodes of a tree the user does not see are none.
    return navi && navi->isVisible() ? n : 0;
}
// The user picks an entry of the menu "Ansicht"; false when there is none.
bool viewMenu(const QString& text)
{
    for (QAction* top : mainWindow()->menuBar()->actions())
        if (top->menu() && top->text() == QLatin1String("&Ansicht"))
            for (QAction* a : top->menu()->actions())
                if (a->text() == text) {
                    a->trigger();
                    return true;
                }
    return false;
}

FormularApp* shownForm()
{
    auto* host = qobject_cast<QStackedWidget*>(mainWindow()->centralWidget());
    return host ? qobject_cast<FormularApp*>(host->currentWidget()) : nullptr;
}

// The computation's result row as the computation view shows it.
QString shownResult()
{
    FormularApp* form = shownForm();
    if (!form)
        return QStringLiteral("<kein Formular>");
    for (const QString& r : form->getFormView()->rowTexts())
        if (r.contains(QStringLiteral("\\ZahlungErstattungAbschlusszahlung = ")))
            return r.section(QStringLiteral(" = "), 1);
    return QStringLiteral("<keine Ergebniszeile>");
}

// The user types the gross wage into the wage-tax certificate's form.
bool typeGrossWage(const QString& text)
{
    mainWindow()->showAnlage(2003);
    FormularApp* form = shownForm();
    kxFormView* view = form ? form->getFormView() : nullptr;
    for (int r = 0; view && r < view->rowCount(); ++r)
        if (view->fieldAt(r) == QLatin1String("Bruttoarbeitslohn"))
            return view->setFieldText(r, text);
    return false;
}
// The window within the screen, as the user sees it whole.
QString outsideScreen()
{
    const QRect screen = mainWindow()->screen()->availableGeometry();
    if (mainWindow()->width() <= screen.width() && mainWindow()->height() <= screen.height())
        return QString();
    return QStringLiteral("Fenster %1x%2 auf einem Bildschirm von %3x%4")
        .arg(mainWindow()->width()).arg(mainWindow()->height()).arg(screen.width()).arg(screen.height());
}
} // namespace

class TestSampleStateRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void unchangedSampleClosesWithoutQuestion_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("computation"); // the computation looked at first
        QTest::newRow("ledig") << 1 << false;
        QTest::newRow("verheiratet") << 2 << false;
        QTest::newRow("banking") << 3 << false;
        QTest::newRow("verheiratet, Steuerberechnung") << 2 << true;
    }
    void unchangedSampleClosesWithoutQuestion()
    {
        QFETCH(int, number);
        QFETCH(bool, computation);
        QuonFixture fixture;
        Interaction::ScriptGuard script; // no question on this road
        ProgramRun run;
        bool dirtyAfterOpen = true;
        run.thenOpenSample(number)
            .thenWhen([] { return mainWindow()->isVisible() && !startCenterShown() && FallInfo::isMusterfall(); },
                      QStringLiteral("Musterfall im Hauptfenster"), [&] {
                          if (computation)
                              run.check(viewMenu(QStringLiteral("&Steuerberechnung")), QStringLiteral("Ansicht > Steuerberechnung"));
                      })
            .then([] {})
            .then([&] {
                // The computation's wide sheet keeps the window within the screen.
                const QString outside = outsideScreen();
                run.check(outside.isEmpty(), outside);
                const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
                dirtyAfterOpen = !steuer || steuer->SichernNoetig();
                run.check(triggerMenu(mainWindow(), cmd::Close), QStringLiteral("Datei > Schließen"));
            })
            .thenWhen([] { return startCenterShown(); }, QStringLiteral("Startcenter nach dem Schließen"), [&] {
                run.check(!FallInfo::isMusterfall(), QStringLiteral("keine Musterfall-Marke mehr"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(script.asked().isEmpty(), qPrintable(script.asked().isEmpty() ? QString() : script.asked().first().title));
        QVERIFY(script.verify());
        QVERIFY(!dirtyAfterOpen);
    }

    void ownCaseAfterTheBankingSampleShowsItsOwnBookings()
    {
        QuonFixture fixture;
        const QDir shots = screenshotDir(fixture.dir.path());
        Interaction::ScriptGuard script;
        ProgramRun run;
        QString sampleTitle, ownTitle, ownCaption;
        int sampleBookings = -1, ownBookings = -1;
        run.thenOpenSample(5)
            .thenWhen([] { return mainWindow()->isVisible() && FallInfo::isMusterfall(); },
                      QStringLiteral("Banking-Musterfall"), [&] {
                          sampleTitle = bookingsTitle();
                          sampleBookings = heldBookings();
                          mainWindow()->grab().save(shots.filePath(QStringLiteral("sample-banking.png")));
                      })
            .then([&] { run.check(triggerMenu(mainWindow(), cmd::Close), QStringLiteral("Datei > Schließen")); })
            .thenWhen([] { return startCenterShown(); }, QStringLiteral("Startcenter"), [] {});
        newCaseFromStartCenter(run)
            .thenWhen([] { return mainWindow()->isVisible() && !startCenterShown(); },
                      QStringLiteral("neuer Fall im Hauptfenster"), [] {})
            .thenWhen([] { return shownNodes() > 0; }, QStringLiteral("Navigation des neuen Falls"), [] {})
            .then([&] {
                ownTitle = bookingsTitle();
                ownBookings = heldBookings();
                ownCaption = mainWindow()->windowTitle();
                run.check(!FallInfo::isMusterfall(), QStringLiteral("eigener Fall ohne Musterfall-Marke"));
                mainWindow()->grab().save(shots.filePath(QStringLiteral("own-case-after-sample.png")));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        qInfo("Musterfall: %s (%d) / eigener Fall: %s (%d)", qPrintable(sampleTitle), sampleBookings, qPrintable(ownTitle),
              ownBookings);
        // The sample's bookings were there, and went with it.
        QVERIFY(sampleBookings > 0);
        QCOMPARE(ownBookings, 0);
        QVERIFY2(!ownCaption.contains(QStringLiteral("Musterfall")), qPrintable(ownCaption));
        // The new case has no bookings at all.
        QVERIFY2(ownTitle.startsWith(QStringLiteral("Keine Belege und Buchungen")), qPrintable(ownTitle));
    }

    // The married couple's sample and its computation: the window keeps
    // to the screen (the info center and the next wizard stay on it).
    void marriedSampleComputationKeepsTheWindowOnTheScreen()
    {
        QuonFixture fixture;
        const QDir shots = screenshotDir(fixture.dir.path());
        Interaction::ScriptGuard script;
        ProgramRun run;
        QSize before, after, hint;
        QRect screen;
        run.thenOpenSample(2)
            .thenWhen([] { return mainWindow()->isVisible() && FallInfo::isMusterfall(); },
                      QStringLiteral("Musterfall Verheiratete"), [&] {
                          screen = mainWindow()->screen()->availableGeometry();
                          before = mainWindow()->size();
                          run.check(viewMenu(QStringLiteral("&Steuerberechnung")), QStringLiteral("Steuerberechnung"));
                      })
            .then([] {})
            .then([&] {
                after = mainWindow()->size();
                hint = mainWindow()->minimumSizeHint();
                mainWindow()->grab().save(shots.filePath(QStringLiteral("married-computation.png")));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        qInfo("Bildschirm %dx%d, vorher %dx%d, nachher %dx%d, kleinste %dx%d", screen.width(), screen.height(),
              before.width(), before.height(), after.width(), after.height(), hint.width(), hint.height());
        QVERIFY(after.width() <= screen.width());
        QVERIFY(after.height() <= screen.height());
        QCOMPARE(after, before);
    }

    // What-if data discarded: the computation view shows the case's own
    // result again (docs/taxcalc.md, the single employee's sample: 460.29 €
    // to pay; 1,000 € more wages: 832.42 €).
    void discardedWhatIfLeavesTheCasesOwnResult()
    {
        QuonFixture fixture;
        Interaction::ScriptGuard script;
        script.expect(Kind::Selection).title(QStringLiteral("Planspielmodus beenden"))
            .answer(QStringLiteral("Verwerfen der Planspiel-Daten"));
        ProgramRun run;
        const QDir shots = screenshotDir(fixture.dir.path());
        QString own, whatIf, afterDiscard, textAfterDiscard, shownAgain;
        run.thenOpenSample(1)
            .thenWhen([] { return mainWindow()->isVisible() && FallInfo::isMusterfall(); },
                      QStringLiteral("Musterfall"), [&] {
                          run.check(viewMenu(QStringLiteral("&Steuerberechnung")), QStringLiteral("Steuerberechnung"));
                      })
            .then([&] {
                own = shownResult();
                run.check(triggerMenu(mainWindow(), cmd::PlanspielEin), QStringLiteral("Planspiel einschalten"));
            })
            .then([&] {
                run.check(mainWindow()->isPlanspielModus(), QStringLiteral("Planspielmodus an"));
                run.check(typeGrossWage(QStringLiteral("39.400,00")), QStringLiteral("Bruttoarbeitslohn eingegeben"));
                run.check(viewMenu(QStringLiteral("&Steuerberechnung")), QStringLiteral("Steuerberechnung im Planspiel"));
            })
            .then([&] {
                whatIf = shownResult();
                run.check(triggerMenu(mainWindow(), cmd::PlanspielAus), QStringLiteral("Planspiel ausschalten"));
            })
            .then([] {})
            .then([&] {
                run.check(!mainWindow()->isPlanspielModus(), QStringLiteral("Planspielmodus aus"));
                afterDiscard = shownForm() ? shownResult() : QString();
                auto* text = shownForm() ? shownForm()->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
                textAfterDiscard = text && text->isVisible() ? text->toPlainText() : QString();
                mainWindow()->grab().save(shots.filePath(QStringLiteral("whatif-discarded.png")));
                run.check(viewMenu(QStringLiteral("&Steuerberechnung")), QStringLiteral("Steuerberechnung danach"));
            })
            .then([&] { shownAgain = shownResult(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(own, QStringLiteral("-460,29"));
        QCOMPARE(whatIf, QStringLiteral("-832,42"));
        // A computation view still shown after the discard shows the case's result.
        if (!afterDiscard.isEmpty() && afterDiscard != QLatin1String("<keine Ergebniszeile>"))
            QCOMPARE(afterDiscard, own);
        if (!textAfterDiscard.isEmpty())
            QVERIFY2(textAfterDiscard.contains(QStringLiteral("Nachzahlung 460,29 €")), qPrintable(textAfterDiscard));
        QCOMPARE(shownAgain, own);
    }
};

QUON_TEST(TestSampleStateRoad)
#include "tst_samplestateroad.moc"

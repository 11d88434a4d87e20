// The wage-tax computation in the computation view of the wage-tax reduction
// and salary calculator modes; the amounts are worked out by hand in
// docs/taxcalc.md ("Wage tax").
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/taxcomputation.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QDir>
#include <QStackedWidget>

namespace {

// Writes one value into the case by its full path. A path such as "Aa_[M]\Aa0001_\aa1_PLZ" is
// taken apart into the record "Aa_[M]\Aa0001_" and the field "aa1_PLZ". Both lookups are used
// without a null test, so the path must name a record and field the case can deliver.
void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// Class I, 3,000 € a month, Catholic in Hamburg (9 %).
void fuelle(Steuer* fall)
{
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Religion", QStringLiteral("rk"));
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("20095"));
    setze(fall, "Lst_[M]\\Lst0001_\\lst1_Steuerklasse", 1);
    setze(fall, "Lst_[M]\\Lst0001_\\lst1_Zeitraum", 2);
    // The amount is given in cents: 300000 is 3,000.00 €.
    setze(fall, "Lst_[M]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(300000));
}

// The rows of the computation view (command 8800) in the window.
QStringList berechnungZeigen(kxQvkMainWindow* w)
{
    // The event goes straight to the view controller instead of through the event queue, so the
    // view is up to date when the call returns and its rows can be read at once. If no form viewer
    // is there, the list is empty.
    kxCommandEvt event(w, viewcmd::Computation);
    w->viewController()->command(&event);
    auto* form = qobject_cast<FormularApp*>(w->viewController()->getViewer(kxViewer::Formular));
    return form ? form->getFormView()->rowTexts() : QStringList();
}

// A case with the wage data of fuelle() in the active project slot, and a window over it, for one
// mode. The steps build on each other: modes first, then the tax computation, then the case with
// its year and values, and the window last. The QuonFixture base is set up before all of this and
// torn down after it.
struct LohnFixture : QuonFixture {
    std::unique_ptr<kxQvkMainWindow> window;
    Steuer* fall = nullptr;
    explicit LohnFixture(quint32 mode)
    {
        // All mode bits are made available, so that whichever mode a test passes in can become the
        // current one.
        KLT::Project::setAvailibleModi(0xFFFFFFFF);
        KLT::Project::setCurrentModi(mode);
        QuonTaxCalc::registerSteuerberechnung();
        fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        // The expected amounts depend on the year: the same wage gives 425,50 of wage tax for 2018
        // but 418,91 for 2019.
        fall->setSteuerjahr(2018);
        fuelle(fall);
        window.reset(new kxQvkMainWindow(nullptr, Qt::WindowFlags()));
    }
    ~LohnFixture()
    {
        // The window goes first, while the computation and the case its views show still exist.
        window.reset();
        // The computation objects are reached through a global function by project index and
        // outlast the window; one left behind could be found by the next test using the same slot.
        KLT::global::deleteAllLohnsteuerberechnungen();
        kx_deleteAllSteuerPtr();
        kxFormPaths::reset();
        // Undoes the registration made in the constructor, so that the next test starts without a
        // computation hook.
        ProjektIndex::setSteuerberechnungHook(nullptr);
    }
};

// The computation view shown, its rows read; null when it is not shown.
FormularApp* computationRows(QuonProgramRun::ProgramRun& run, kxQvkMainWindow* w, QStringList& rows)
{
    // Used inside the steps of a program run. A failure is recorded with run.check instead of
    // ending the test here, and the caller reports it from run.problems after the run. When the
    // view is missing, rows keeps what it held.
    FormularApp* form = QuonProgramRun::shownForm(w);
    run.check(form != nullptr, QStringLiteral("Berechnungsansicht"));
    if (form)
        rows = form->getFormView()->rowTexts();
    return form;
}

// Ansicht > Steuerberechnung, as the user chooses it.
void viewComputation(QuonProgramRun::ProgramRun& run, kxQvkMainWindow* w)
{
    // The menu entry posts its command, so the view is not there yet when this returns. Callers
    // read the rows in the next step of the run.
    QAction* action = w->findChild<QAction*>(QStringLiteral("menu_8800"));
    run.check(action && action->isVisible() && action->isEnabled(), QStringLiteral("Menüpunkt Steuerberechnung angeboten"));
    if (action)
        action->trigger();
}

} // namespace

// Two roads lead to the same computation. The first tests set the case and window up directly
// through LohnFixture and call the view controller; the last two start the program, create the
// case from the start center and choose the menu entry as a user would.
class TestLohnsteuerView : public QObject
{
    Q_OBJECT
private slots:
    void modi_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::newRow("wage-tax reduction") << 0x2u;
        QTest::newRow("salary calculator") << 0x4000u;
    }
    void modi()
    {
        QFETCH(quint32, mode);
        LohnFixture f(mode);
        const QStringList rows = berechnungZeigen(f.window.get());
        // Comes before rows.first() is used below: an empty list makes this comparison fail and
        // leave the test first.
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Lohnsteuer_Stpfl"), QStringLiteral("425,50"));
        // 5.5 % of the wage tax, 425.50 × 0.055 = 23.4025, with the fraction of a cent dropped.
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Solidaritaetszuschlag_Stpfl"), QStringLiteral("23,40"));
        // 9 % of the wage tax, 425.50 × 0.09 = 38.295; dropped to 38,29, not rounded up to 38,30.
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Kirchensteuer_Stpfl"), QStringLiteral("38,29"));
        // 3,000.00 less the three taxes above is 2,512.81, so a further 611.25 € of deductions is
        // taken off to reach this net wage.
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Nettolohn_Stpfl"), QStringLiteral("1901,56"));
        // The rows are those of the wage-tax sheet.
        QVERIFY2(rows.first().startsWith(kx_lohnsteuerBlattPfad() + QLatin1Char('\\')), qPrintable(rows.first()));
        // A changed wage shows on the next view.
        setze(f.fall, "Lst_[M]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(800000));
        // The view has to be asked for again, since the rows read above are a copy from before the
        // change.
        QCOMPARE(QuonProgramRun::valueOfRow(berechnungZeigen(f.window.get()), "Lohnsteuer_Stpfl"), QStringLiteral("2250,00"));
    }

    // In the income-tax mode the view stays that of the income tax.
    void einkommensteuerModusZeigtDieEinkommensteuer()
    {
        // The case holds the same wage data as in the other tests, so it is the mode alone that
        // keeps the wage-tax rows out. A row that does not exist is reported as "<keine Zeile>".
        LohnFixture f(0x1);
        const QStringList rows = berechnungZeigen(f.window.get());
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Lohnsteuer_Stpfl"), QStringLiteral("<keine Zeile>"));
        QVERIFY(QuonProgramRun::valueOfRow(rows, "ZahlungErstattungAbschlusszahlung") != QLatin1String("<keine Zeile>"));
    }

    // Command 3251 makes a fresh wage-tax computation object.
    void erneuern()
    {
        LohnFixture f(0x2);
        berechnungZeigen(f.window.get());
        ZeigeLohnsteuer* alt = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex());
        // Showing the view once has run the computation once.
        QCOMPARE(alt->berechnungen(), 1);
        kxCommandEvt renew(f.window.get(), viewcmd::RenewComputation);
        QCOMPARE(f.window->viewController()->command(&renew), 1);
        // The object is fetched anew because the command replaced it; alt must not be used from
        // here on. The count of 0 shows that renewing does not compute by itself, which is left to
        // the next view.
        QCOMPARE(KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex())->berechnungen(), 0);
        QCOMPARE(QuonProgramRun::valueOfRow(berechnungZeigen(f.window.get()), "Lohnsteuer_Stpfl"), QStringLiteral("425,50"));
    }

    // From the program's own start-up: a new case of the mode from the start
    // center, the wage entered, the computation view.
    void vomProgrammstart_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("jahr");
        QTest::addColumn<QString>("lohnsteuer");
        QTest::addColumn<QString>("soli");
        QTest::addColumn<QString>("kirche");
        // The wage-tax reduction mode is that of 2019, the salary calculator 2018's.
        QTest::newRow("wage-tax reduction") << 2 << "2019" << "418,91" << "23,04" << "37,70";
        QTest::newRow("salary calculator") << 0x4000 << "2018" << "425,50" << "23,40" << "38,29";
    }
    void vomProgrammstart()
    {
        // An int rather than the quint32 of the other tests, because it is also written in decimal
        // into the action name: 0x4000 becomes "Backstage.Modi(16384).New".
        QFETCH(int, mode);
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;
        QuonProgramRun::ProgramRun run;
        QStringList rows;
        QString png;
        // The steps are carried out by run.run() below. They capture the local variables by
        // reference, so these have to live until then and are read only after it.
        run.then([&] {
               QuonProgramRun::mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(%1).New").arg(mode));
           })
            .then([&] {
                kxQvkMainWindow* w = QuonProgramRun::mainWindow();
                run.check(KLT::Project::isModiActive(quint32(mode)), QStringLiteral("Modus %1").arg(mode));
                Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
                run.check(fall != nullptr, QStringLiteral("neuer Fall"));
                // Leaves only this step; the problem recorded above fails the test after the run.
                if (!fall)
                    return;
                // The year is deliberately not set, so the year in the rows is the one the program
                // chose for the mode.
                fuelle(fall);
                viewComputation(run, w);
            })
            .then([&] {
                kxQvkMainWindow* w = QuonProgramRun::mainWindow();
                FormularApp* form = computationRows(run, w, rows);
                if (!form)
                    return;
                png = fixture.dir.filePath(QStringLiteral("lohnsteuer.png"));
                w->grab().save(png);
                // With this variable set, a picture is also kept outside the fixture's folder. The
                // mode in its name stops the two data rows from overwriting each other:
                // lohnsteuerberechnung_2.png and lohnsteuerberechnung_16384.png.
                const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!keep.isEmpty())
                    w->grab().save(QDir(keep).filePath(QStringLiteral("lohnsteuerberechnung_%1.png").arg(mode)));
            });
        QCOMPARE(run.run(), QuonProgramRun::StillRunning);
        // Checked before the amounts, so that a step that went wrong is reported by its own text
        // and not as a missing row.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // QTEST fetches the expected value from the data column of that name, which is why only
        // the mode needs a QFETCH.
        QTEST(QuonProgramRun::valueOfRow(rows, "Jahr"), "jahr");
        QTEST(QuonProgramRun::valueOfRow(rows, "Lohnsteuer_Stpfl"), "lohnsteuer");
        QTEST(QuonProgramRun::valueOfRow(rows, "Solidaritaetszuschlag_Stpfl"), "soli");
        QTEST(QuonProgramRun::valueOfRow(rows, "Kirchensteuer_Stpfl"), "kirche");
        QVERIFY(QFileInfo(png).size() > 0);
    }

    // From the program's own start-up: a new wage-tax reduction case from the
    // start center, the class and the gross monthly wage typed into the form
    // view, Ansicht > Steuerberechnung.
    void formularEingabeVomProgrammstart()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;
        QuonProgramRun::ProgramRun run;
        QStringList rows;
        run.then([] { QuonProgramRun::mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(2).New")); })
            .then([&] {
                kxQvkMainWindow* w = QuonProgramRun::mainWindow();
                run.check(KLT::Project::isModiActive(2), QStringLiteral("Modus Lohnsteuer-Ermäßigung"));
                FormularApp* app = QuonProgramRun::openForm(w, 2030); // the form of the wage-tax items
                run.check(app != nullptr, QStringLiteral("Formular 2030"));
                if (!app)
                    return;
                kxFormView* view = app->getFormView();
                // Typed as a user would: the class as a Roman numeral and the amount in German
                // notation. The form has to turn them into 1 and 3,000.00 €.
                const QList<QPair<QString, QString>> typed = {{QStringLiteral("lst1_Steuerklasse"), QStringLiteral("I")},
                                                             {QStringLiteral("lst1_Bruttolohn"), QStringLiteral("3.000,00")}};
                for (const auto& t : typed) {
                    int row = -1;
                    // Stops at the first row with this field. If there is none, row stays -1 and
                    // the check below fails without calling setFieldText.
                    for (int r = 0; r < view->rowCount() && row < 0; ++r)
                        if (view->fieldAt(r) == t.first)
                            row = r;
                    run.check(row >= 0 && view->setFieldText(row, t.second),
                              QStringLiteral("%1 eingegeben: %2").arg(t.first, view->message()));
                }
                viewComputation(run, w);
            })
            .then([&] {
                kxQvkMainWindow* w = QuonProgramRun::mainWindow();
                FormularApp* form = computationRows(run, w, rows);
                if (!form)
                    return;
                // The income-tax result text does not stand above the wage tax.
                auto* result = form->findChild<QWidget*>(QStringLiteral("steuerergebnis"));
                // The widget may be missing altogether or be hidden; isHidden() asks for the
                // widget's own state, whatever its parents show.
                run.check(!result || result->isHidden(), QStringLiteral("kein Einkommensteuer-Ergebnis über der Lohnsteuer"));
                const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!keep.isEmpty())
                    w->grab().save(QDir(keep).filePath(QStringLiteral("lohnsteuer_formular.png")));
            });
        QCOMPARE(run.run(), QuonProgramRun::StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // 2019, class I, 3,000 € a month, no church (docs/taxcalc.md).
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Jahr"), QStringLiteral("2019"));
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Steuerklasse_Stpfl"), QStringLiteral("1"));
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Lohnsteuer_Stpfl"), QStringLiteral("418,91"));
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Solidaritaetszuschlag_Stpfl"), QStringLiteral("23,04"));
        // No religion was entered, so there is no church tax, while the wage tax and solidarity
        // surcharge equal those of the 2019 row in vomProgrammstart.
        QCOMPARE(QuonProgramRun::valueOfRow(rows, "Kirchensteuer_Stpfl"), QStringLiteral("0,00"));
    }
};

QUON_TEST(TestLohnsteuerView)
#include "tst_lohnsteuerview.moc"

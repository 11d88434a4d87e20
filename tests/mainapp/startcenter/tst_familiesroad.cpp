// The income-tax computation of families as a user reaches it, from the
// program's own start-up: a new case from the start center, the data typed
// into the forms, "Ansicht → Steuerberechnung". A single parent with one
// child in the household (the relief of §24b) and a mixed-faith couple (the
// member's share of the joint tax for church tax); the figures are those
// docs/taxcalc.md works out by hand ("families, single parents, pensioners,
// mixed-faith couples"). Then the wage tax of a new case of the wage-tax
// reduction mode with the health insurance typed into the form of the
// wage-tax items (docs/taxcalc.md, "Wage tax", worked by hand).
#include <platform/core/datenbase.h>
#include <platform/gui/formularapp.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>

using namespace QuonProgramRun;

namespace {

// Runs two table-driven tests in which each data row pairs the entries to type with the result
// rows expected on the computation view. The steps queued on ProgramRun create the case, type the
// entries, open the computation and, in a later step, copy the view's rows into locals of the
// test, which are compared after run.run() has returned. Inside the steps a failed condition goes
// to run.check, since a QCOMPARE there would only leave the lambda. The collected problems are
// tested before the figures, so a missing form is reported by its number and not as a wrong
// amount.
struct Eingabe {
    int form;
    int instance;  // -1 a single record, else the instance of a repeated one
    QString field;
    QString typed;
};

// Types the entries into their forms as the user does.
void tippe(ProgramRun& run, kxQvkMainWindow* w, const QList<Eingabe>& eingaben)
{
    // Entries are typed in list order. A missing form ends the typing, as there is no view to type
    // into; a missing row or a refused value is noted with the view's message, and the next entry
    // still follows.
    for (const Eingabe& e : eingaben) {
        FormularApp* app = openForm(w, e.form);
        run.check(app != nullptr, QStringLiteral("Formular %1").arg(e.form));
        if (!app)
            return;
        const int row = rowOfField(app, e.field, e.instance);
        run.check(row >= 0 && app->getFormView()->setFieldText(row, e.typed),
                  QStringLiteral("%1 eingegeben: %2").arg(e.field, app->getFormView()->message()));
    }
}

// Each "field=value" of erwartet against the view's rows.
void vergleiche(const QStringList& rows, const QStringList& erwartet)
{
    // Each pair is cut at its first '=', and the field name is put back in front of the value
    // found, so a mismatch prints the field on both sides. QCOMPARE leaves only this helper: the
    // first mismatch ends the loop and marks the test as failed, but the caller goes on with its
    // next line.
    for (const QString& paar : erwartet) {
        const QString feld = paar.section(QLatin1Char('='), 0, 0);
        QCOMPARE(feld + QLatin1Char('=') + valueOfRow(rows, feld), paar);
    }
}


} // namespace

// addColumn and QFETCH need a metatype for QList<Eingabe>, which Qt derives from that of the
// element. The macro specialises a global template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Eingabe)

class TestFamiliesRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void neuerFall_data()
    {
        // The name goes into the file names of the pictures, so it must differ from row to row and
        // hold no character a file name cannot take.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<Eingabe>>("eingaben");
        QTest::addColumn<QStringList>("erwartet");
        // Wages of 40,000 less 1,000 and the relief of 1,908 give 37,092; less the child allowance
        // of 3,714 and a further 36 they give 33,342. The surcharge follows the tariff tax: 5.5 %
        // of 6,409 is 352.495, cut to 352.49, whereas the assessed 7,573 would lead to 416.51.
        QTest::newRow("single parent, one child")
            << "alleinerziehend"
            << QList<Eingabe>{{2001, -1, "aa1_Familienstand", "ledig"},
                              {2001, -1, "aa1_PLZ", "10115"},
                              {2004, 0, "ki1_Vorname", "Lina"},
                              {2004, 0, "ki1_KindHaushaltzuhoerig", "Ja"},
                              {2003, 0, "Bruttoarbeitslohn", "40.000,00"}}
            << QStringList{"Entlastungsbetrag_24b=1.908,00", "GesamtbetragDerEinkuenfte=37.092,00",
                           "Kinderfreibetraege=3.714,00", "ZuVersteuerndesEinkommen=33.342,00",
                           "TariflicheEinkommensteuer=6.409,00", "FestzusetzendeEinkommensteuer=7.573,00",
                           "Solidaritaetszuschlag=352,49", "Kirchensteuer=0,00"};
        // The surcharge is 5.5 % of the joint tax of 20,216, or 1,111.88. Church tax at 9 % of
        // that whole tax would be 1,819.44; the expected 1,641.77 is lower because only the
        // member's share counts. The spouse, for whom no religion is typed, adds 0 to the total.
        QTest::newRow("mixed-faith couple")
            << "glaubensverschieden"
            << QList<Eingabe>{{2001, -1, "aa1_PLZ", "10115"},
                              {2001, -1, "aa1_Religion", "evangelisch"},
                              {2001, -1, "aa1_Familienstand", "verheiratet"},
                              {2002, -1, "aa6_Vorname", "Max"},
                              {2003, 0, "Bruttoarbeitslohn", "70.000,00"},
                              {2013, 0, "Bruttoarbeitslohn", "20.000,00"}}
            << QStringList{"Veranlagungsart=Zusammenveranlagung", "TariflicheEinkommensteuer=20.216,00",
                           "Solidaritaetszuschlag=1.111,88", "Kirchensteuer_Stpfl=1.641,77",
                           "Kirchensteuer_Ehegatte=0,00", "Kirchensteuer=1.641,77"};
    }
    void neuerFall()
    {
        QFETCH(QString, name);
        QFETCH(QList<Eingabe>, eingaben);
        QFETCH(QStringList, erwartet);
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;  // no question on this road
        ProgramRun run;
        QStringList rows;
        QString png;
        newCaseFromStartCenter(run)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("neuer Fall"));
                tippe(run, w, eingaben);
                run.check(chooseMenuEntry(w, QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                          QStringLiteral("Ansicht > Steuerberechnung im Menü"));
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                FormularApp* form = shownForm(w);
                run.check(form != nullptr, QStringLiteral("Berechnungsansicht"));
                if (!form)
                    return;
                // The rows are copied as plain strings while the window is up. They stay empty if
                // the form is missing, and the check of run.problems then stops the test first.
                rows = form->getFormView()->rowTexts();
                w->window()->resize(1100, 760);
                png = fixture.dir.filePath(name + QStringLiteral(".png"));
                run.check(w->window()->grab().save(png), QStringLiteral("Bild der Ansicht"));
                // With QUON_SCREENSHOT_DIR set, a second picture goes there, such as
                // steuerberechnung_alleinerziehend.png; unset or empty, only the one in the
                // fixture's directory is made.
                const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!keep.isEmpty())
                    w->window()->grab().save(QDir(keep).filePath(QStringLiteral("steuerberechnung_%1.png").arg(name)));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        vergleiche(rows, erwartet);
        QVERIFY(QFileInfo(png).size() > 0);
    }

    void lohnsteuerMitKrankenversicherung_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<Eingabe>>("eingaben");
        QTest::addColumn<QStringList>("erwartet");
        // Both rows share 3,000.00 a month in class I, which is 36,000 a year, and append only
        // their own insurance entries.
        const QList<Eingabe> lohn = {{2030, -1, "lst1_Steuerklasse", "I"}, {2030, -1, "lst1_Bruttolohn", "3.000,00"}};
        // 36,000 less the allowance of 5,884 and a further 1,036 leaves 29,080. The health and
        // care part is 3,339 of the 5,884, the remainder 2,545. The surcharge is 5.5 % of 416.16,
        // or 22.8888, cut to 22.88.
        QTest::newRow("additional rate 1.5 %")
            << "zusatzbeitrag" << lohn + QList<Eingabe>{{2030, -1, "lst1_KVZusatzbeitrag", "1,50"}}
            << QStringList{"Jahr=2019", "KVZusatzbeitragssatz_Stpfl=1,50", "VorsorgepauschaleKVPV_Stpfl=3.339,00",
                           "Vorsorgepauschale_Stpfl=5.884,00", "ZuVersteuernderJahresbetrag_Stpfl=29.080,00",
                           "Lohnsteuer_Stpfl=416,16", "Solidaritaetszuschlag_Stpfl=22,88"};
        // The remainder of the allowance is again 2,545 (6,514 less 3,969), so the private premium
        // moves only the health and care part. That part is 630 higher than in the row above, and
        // the taxable yearly amount is lower by the same 630.
        QTest::newRow("private with the employer's subsidy")
            << "privat"
            << lohn + QList<Eingabe>{{2030, -1, "lst1_KVArt", "privat mit Arbeitgeberzuschuss"}, {2030, -1, "lst1_PKPV", "600,00"}}
            << QStringList{"Krankenversicherung_Stpfl=privat mit Arbeitgeberzuschuss", "PrivateKVPVMonat_Stpfl=600,00",
                           "VorsorgepauschaleKVPV_Stpfl=3.969,00", "Vorsorgepauschale_Stpfl=6.514,00",
                           "ZuVersteuernderJahresbetrag_Stpfl=28.450,00", "Lohnsteuer_Stpfl=400,25",
                           "Solidaritaetszuschlag_Stpfl=22,01"};
    }
    void lohnsteuerMitKrankenversicherung()
    {
        QFETCH(QString, name);
        QFETCH(QList<Eingabe>, eingaben);
        QFETCH(QStringList, erwartet);
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;
        ProgramRun run;
        QStringList rows;
        QString titel;
        run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(2).New")); })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("neuer Fall"));
                tippe(run, w, eingaben);
                // trigger() has no effect on a disabled action, so the state is checked first; a
                // blocked entry is then reported here and not only as a wrong view in the next
                // step.
                QAction* action = w->findChild<QAction*>(QStringLiteral("menu_8800"));
                run.check(action && action->isVisible() && action->isEnabled(),
                          QStringLiteral("Menüpunkt Steuerberechnung angeboten"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                FormularApp* form = shownForm(w);
                run.check(form != nullptr, QStringLiteral("Berechnungsansicht"));
                if (!form)
                    return;
                rows = form->getFormView()->rowTexts();
                // The sheet names its lines as the user reads them, not by their data names.
                kxFormView* view = form->getFormView();
                // Column 1 holds the title shown to the user. Without a matching row titel stays
                // empty and the comparison at the end fails.
                for (int r = 0; r < view->rowCount(); ++r)
                    if (view->fieldAt(r) == QLatin1String("VorsorgepauschaleKVPV_Stpfl"))
                        titel = view->item(r, 1)->text();
                const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!keep.isEmpty()) {
                    w->window()->resize(1100, 760);
                    w->window()->grab().save(QDir(keep).filePath(QStringLiteral("lohnsteuer_%1.png").arg(name)));
                }
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        vergleiche(rows, erwartet);
        QCOMPARE(titel, QStringLiteral("Vorsorgepauschale, Teil Kranken- und Pflegeversicherung (steuerpflichtige Person)"));
    }
};

QUON_TEST(TestFamiliesRoad)
#include "tst_familiesroad.moc"

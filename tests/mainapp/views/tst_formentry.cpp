// A return entered through the form views, from the program's own start-up:
// a new case, every core topic filled in its form, saved, the program ended;
// started again, the file opened, every value as entered.
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// One entry: in form `form`, the field of the record (`instance` counts the
// instances of a repeated record from 0, -1 for a plain record).
struct Entry {
    int form;
    int instance;
    // Name of the field in the record. It is not unique: Bruttoarbeitslohn occurs in forms 2003
    // and 2013, so form and instance are needed to find the row.
    const char* field;
    // What the user types, in UTF-8, with the grouping dots or blanks a person might use.
    const char* typed;
    // What the form shows afterwards. Grouping is dropped and amounts get two decimals:
    // "42.350,00" becomes "42350,00", "250" becomes "250,00" and "86 095 742 719" becomes
    // "86095742719". The saved and reopened case is compared in this form too.
    const char* shown;
};

// The list is built once and shared by the entry loop, allForms() and the checks after the run.
// Entries are typed in this order; for repeated records instance 0 comes before instance 1. A new
// line needs the shown text exactly as the form formats it.
const QList<Entry>& entries()
{
    static const QList<Entry> list = {
        {2001, -1, "aa1_Vorname", "Erika", "Erika"},
        {2001, -1, "aa1_Name", "Musterfrau", "Musterfrau"},
        {2001, -1, "aa1_Geburtsdatum", "17.05.1980", "17.05.1980"},
        {2001, -1, "aa1_Strasse", "Lindenstraße", "Lindenstraße"},
        {2001, -1, "aa1_Hausnummer", "12", "12"},
        {2001, -1, "aa1_PLZ", "10115", "10115"},
        {2001, -1, "aa1_Ort", "Berlin", "Berlin"},
        {2001, -1, "aa1_Religion", "evangelisch", "evangelisch"},
        {2001, -1, "aa1_IdentifikationsnummerString", "86 095 742 719", "86095742719"},
        {2001, -1, "aa1_Familienstand", "verheiratet", "verheiratet"},
        {2001, -1, "aa1_VerheiratetSeit", "12.06.2008", "12.06.2008"},
        {2001, -1, "aa1_Veranlagungsart", "Zusammenveranlagung", "Zusammenveranlagung"},
        {2002, -1, "aa6_Vorname", "Max", "Max"},
        {2002, -1, "aa6_Name", "Musterfrau", "Musterfrau"},
        {2002, -1, "aa6_Geburtsdatum", "02.09.1978", "02.09.1978"},
        {2002, -1, "aa6_Religion", "römisch-katholisch", "römisch-katholisch"},
        {2002, -1, "aa6_IdentifikationsnummerString", "47110815129", "47110815129"},
        {2021, 0, "Kontoinhaber", "Erika Musterfrau", "Erika Musterfrau"},
        {2021, 0, "IBAN", "DE89 3704 0044 0532 0130 00", "DE89370400440532013000"},
        {2004, 0, "ki1_Vorname", "Lina", "Lina"},
        {2004, 0, "ki1_Geburtsdatum", "08.03.2012", "08.03.2012"},
        {2004, 1, "ki1_Vorname", "Paul", "Paul"},
        {2004, 1, "ki1_KindHaushaltzuhoerig", "Ja", "Ja"},
        {2003, 0, "Arbeitgeber", "Muster GmbH", "Muster GmbH"},
        {2003, 0, "Bruttoarbeitslohn", "42.350,00", "42350,00"},
        {2003, 0, "Lohnsteuer", "6.123,44", "6123,44"},
        {2003, 0, "Solidaritaetszuschlag", "336,78", "336,78"},
        {2003, 1, "Bruttoarbeitslohn", "1.200", "1200,00"},
        {2013, 0, "Bruttoarbeitslohn", "28.100,00", "28100,00"},
        {2005, -1, "Entfernungskm", "24", "24"},
        {2005, -1, "Arbeitstage", "220", "220"},
        {2005, -1, "Arbeitsmittel", "110,00", "110,00"},
        {2016, -1, "Rentenversicherung", "1.000,00", "1000,00"},
        {2006, -1, "Krankenversicherung", "4.200,00", "4200,00"},
        {2006, -1, "Spenden", "250", "250,00"},
        {2006, -1, "KirchensteuerGezahlt", "120,00", "120,00"},
        {2017, -1, "Aufwendungen", "1.500,00", "1500,00"},
        {2007, -1, "HaushaltsnaheDienste", "600,00", "600,00"},
        {2007, -1, "Handwerkerleistungen", "1.240,00", "1240,00"},
        {2018, 0, "Kapitalertraege", "800,00", "800,00"},
        {2030, -1, "lst1_Steuerklasse", "III", "III"},
        {2030, -1, "lst1_Zeitraum", "Monat", "Monat"},
        {2030, -1, "lst1_Bruttolohn", "3.500,00", "3500,00"},
        {2030, -1, "lst1_Freibetrag", "1.200,00", "1200,00"},
        {2030, -1, "lst1_Kinderfreibetraege", "1,0", "1,0"},
    };
    return list;
}

// The row of the entry's field in the shown form (see rowOfField).
int rowOfEntry(ProgramRun& run, FormularApp* app, const Entry& e)
{
    // A missing field is reported through run.check() and not by a Qt Test macro, because the
    // caller works inside a step of the program run. The negative row is returned so that the
    // caller can skip the entry.
    const int row = rowOfField(app, QLatin1String(e.field), e.instance);
    if (row < 0)
        run.check(false, QStringLiteral("Feld %1 in Formular %2").arg(QLatin1String(e.field)).arg(e.form));
    return row;
}

// What every form shows, form by form.
QStringList allForms(kxQvkMainWindow* w)
{
    QStringList rows;
    QList<int> forms;
    // Collects each form once, in the order of its first entry. The same order is used before
    // saving and after reopening, so the two lists can be compared row by row.
    for (const Entry& e : entries())
        if (!forms.contains(e.form))
            forms << e.form;
    for (int form : forms)
        if (FormularApp* app = openForm(w, form))
            rows << app->getFormView()->rowTexts();
    return rows;
}

} // namespace

// Runs the program twice within one test. The first run enters, saves and closes; the second opens
// the saved file. Failures inside the steps are gathered in run.problems and checked once the run
// has returned.
class TestFormEntry : public QObject
{
    Q_OBJECT
private slots:
    // Called before each test function, so a skip here keeps the test from starting at all.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void returnEnteredInTheFormsIsSavedAndOpenedAgain()
    {
        // Declared outside both runs: its folder holds the saved file, which the second run has to
        // find.
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        // Filled inside the steps of the first run and checked after it has ended, so these live
        // outside its block.
        QStringList before;
        QString rejected;
        QString navigation;
        {
            Interaction::ScriptGuard script;
            // The answer to the save dialog is registered before the program starts; the save
            // command comes at the end of the first step.
            expectSaveAs(script, target);
            ProgramRun run;
            newCaseFromStartCenter(run)
                .then([&] {
                    kxQvkMainWindow* w = mainWindow();
                    run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("neuer Fall"));
                    for (const Entry& e : entries()) {
                        FormularApp* app = openForm(w, e.form);
                        run.check(app != nullptr, QStringLiteral("Formular %1").arg(e.form));
                        if (!app)
                            return;
                        // An entry without a row is skipped and the others still run, whereas a
                        // form that does not open ends the whole step, including the save.
                        const int row = rowOfEntry(run, app, e);
                        if (row < 0)
                            continue;
                        // e.field is a plain char pointer; wrapped in a QByteArray, the text is
                        // compared and not the address.
                        if (e.form == 2001 && QByteArray(e.field) == "aa1_Geburtsdatum") {
                            // A mistyped date first: refused, nothing stored.
                            app->getFormView()->setFieldText(row, QStringLiteral("31.02.1980"));
                            // The message is read at once, because the valid date typed into the
                            // same row next may replace it.
                            rejected = app->messageLine()->text();
                        }
                        run.check(app->getFormView()->setFieldText(row, QString::fromUtf8(e.typed)),
                                  QStringLiteral("%1: %2").arg(QLatin1String(e.field), app->getFormView()->message()));
                        // Column 2 holds the displayed value. It is compared with the shown text,
                        // so typed input that is accepted but formatted differently is noticed.
                        run.check(app->getFormView()->item(row, 2)->text() == QString::fromUtf8(e.shown),
                                  QStringLiteral("%1 zeigt %2").arg(QLatin1String(e.field),
                                                                    app->getFormView()->item(row, 2)->text()));
                    }
                    // Entering the fields has to mark the case as changed; this is checked before
                    // the save command.
                    run.check(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(), QStringLiteral("Fall geändert"));
                    before = allForms(w);
                    // The navigation shows the children and opens the spouse's form.
                    auto* navi = qobject_cast<kxNaviView*>(w->mainNaviView());
                    run.check(navi != nullptr, QStringLiteral("Navigation"));
                    if (navi) {
                        // The records were entered through the forms, so the tree is built anew
                        // before nodes are searched by path.
                        navi->rebuild();
                        const kxNaviNode* spouse = navi->tree()->findByPath(QStringLiteral("AA[M]\\AA0006"));
                        run.check(spouse && navi->activateNode(spouse->id), QStringLiteral("Knoten Ehegatte"));
                        FormularApp* app = shownForm(w);
                        // value(0) gives an empty string for a form without rows, so a failure
                        // shows up in the comparison below and not as a crash here.
                        navigation = app ? app->getFormView()->rowTexts().value(0) : QString();
                        // Adds the title of each child record. With Lina and Paul this gives
                        // "|Kind 1: Lina|Kind 2: Paul" behind the first row of the spouse's form.
                        for (const kxNaviNode& n : navi->tree()->nodes())
                            if (n.path.startsWith(QLatin1String("AA[M]\\KI0000\\KI0001{")))
                                navigation += QLatin1Char('|') + n.title;
                    }
                    kxCommandEvt saveAs(w, 3064);
                    w->command(&saveAs);
                })
                .then([&] {
                    kxQvkMainWindow* w = mainWindow();
                    // The window may hold the name with native separators, while the target was
                    // built with slashes. The comparison happens one step after the save command.
                    run.check(QDir::fromNativeSeparators(w->getFName()) == target, QStringLiteral("gespeichert"));
                    w->close();
                });
            // Closing the window ends the program, so the first run returns 0. The second run
            // leaves it open and expects StillRunning.
            QCOMPARE(run.run(), 0);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        QVERIFY2(rejected.startsWith(QStringLiteral("Geburtsdatum: Bitte geben Sie ein gültiges Datum")),
                 qPrintable(rejected));
        QCOMPARE(navigation, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname = Max|Kind 1: Lina|Kind 2: Paul"));
        // Each row has the form "path\field = value", so field and value are searched for together
        // in the joined rows.
        for (const Entry& e : entries())
            QVERIFY2(before.join('\n').contains(QStringLiteral("\\%1 = %2").arg(QLatin1String(e.field), QString::fromUtf8(e.shown))),
                     e.field);
        // Bruttoarbeitslohn occurs several times, so one row is checked with its full path:
        // instance 1 of form 2003, typed as "1.200", has index [1] and shows 1200,00.
        QVERIFY(before.contains(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]\\Bruttoarbeitslohn = 1200,00")));

        QStringList after;
        {
            // No dialog is scripted for this run; the file is opened by a click on the recent
            // file.
            Interaction::ScriptGuard script;
            ProgramRun run;
            run.thenClickRecentFile()
                .then([] {})
                .then([&] {
                    kxQvkMainWindow* w = mainWindow();
                    run.check(QDir::fromNativeSeparators(w->getFName()) == target, QStringLiteral("Datei geöffnet"));
                    after = allForms(w);
                    if (FormularApp* app = openForm(w, 2004)) {
                        QWidget* top = w->window();
                        top->resize(1000, 640);
                        // The picture is saved only when the environment variable names a file;
                        // otherwise the step just checks the button in the resized window.
                        const QString shot = qEnvironmentVariable("QUON_FORM_SCREENSHOT");
                        if (!shot.isEmpty())
                            top->grab().save(shot);
                        run.check(app->addButton()->isVisible(), QStringLiteral("Knopf „Kind hinzufügen“"));
                    }
                });
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        }
        // Compares all rows of all forms used, including fields that were never typed, so a value
        // changed by saving or loading is noticed as well.
        QCOMPARE(after, before);
    }
};

QUON_TEST(TestFormEntry)
#include "tst_formentry.moc"

// The income-tax computation as a user reaches it, from the program's own
// start-up: the single employee's sample case from the start center,
// "Ansicht → Steuerberechnung" from the menu, the result docs/taxcalc.md
// works out by hand with the result text above the steps (refund or back
// payment, the next year's prepayments on a fixed day), then a raised gross
// wage and the result moved by the hand-computed amount.
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/elster/druckpakete.h>
#include <platform/forms/formschema.h>
#include <platform/gui/formularapp.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTextBrowser>

using namespace QuonProgramRun;

namespace {


QString row(FormularApp* form, const QString& field)
{
    if (!form)
        return QStringLiteral("<kein Formular>");
    return valueOfRow(form->getFormView()->rowTexts(), field);
}

// The steps table as the user reads it: each row's field, title and value.
struct Zeile {
    QString field, label, value;
};
QList<Zeile> steps(FormularApp* form)
{
    QList<Zeile> out;
    kxFormView* view = form ? form->getFormView() : nullptr;
    for (int r = 0; view && r < view->rowCount(); ++r)
        if (view->recordPathAt(r) == QLatin1String("Stb_\\Stb2553_"))
            out << Zeile{view->fieldAt(r), view->item(r, 1)->text(), view->item(r, 2)->text()};
    return out;
}

QString resultText(FormularApp* form)
{
    auto* text = form ? form->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
    return text && text->isVisible() ? text->toPlainText() : QStringLiteral("<kein Ergebnistext>");
}

} // namespace

class TestComputationEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    void cleanup() { DateHelper::resetClock(); }

    void sampleCaseResultAndWageRaise()
    {
        QuonFixture fixture;
        DateHelper::setToday(QDate(2019, 3, 2));
        KltServices::Interaction::ScriptGuard script;  // no question on this road
        ProgramRun run;
        QString ergebnis, text, ergebnisNachher, textNachher, formulare, alleFormulare;
        bool alleSeitenSichtbar = false;
        QList<Zeile> schritte;
        QString druck;
        run.thenOpenSample(1)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(w->isVisible() && !startCenterShown(), QStringLiteral("Hauptfenster statt Startcenter"));
                // An entry the computation does not take: the steps name it as the forms do.
                if (Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex()))
                    fall->GetDB(QStringLiteral("Kap_[M]\\Kap0001_"), true)
                        ->getVar(QStringLiteral("SparerPauschbetrag"), QString(), true)
                        ->setValue(DatenTyp(EuroType::fromCents(5000)));
                run.check(chooseMenuEntry(w, QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                          QStringLiteral("Ansicht > Steuerberechnung im Menü"));
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                FormularApp* form = shownForm(w);
                ergebnis = row(form, QStringLiteral("ZahlungErstattungAbschlusszahlung"));
                text = resultText(form);
                schritte = steps(form);
                druck = kltPrintCollection::steuerberechnungHtml(ProjektIndex::activeIndex());
                w->resize(1000, 760);
                run.check(w->grab().save(screenshotDir(fixture.dir.path()).filePath(QStringLiteral("steuerberechnung.png"))),
                          QStringLiteral("Bild der Ansicht"));
                // The user raises the gross wage by 1,000 € in the wage-tax certificate's form.
                w->showAnlage(2003);
                FormularApp* lohn = shownForm(w);
                kxFormView* view = lohn ? lohn->getFormView() : nullptr;
                int zeile = -1;
                for (int r = 0; view && r < view->rowCount() && zeile < 0; ++r)
                    if (view->fieldAt(r) == QLatin1String("Bruttoarbeitslohn"))
                        zeile = r;
                run.check(zeile >= 0, QStringLiteral("Feld Bruttoarbeitslohn im Formular 2003"));
                if (zeile < 0)
                    return;
                run.check(view->setFieldText(zeile, QStringLiteral("39.400,00")),
                          QStringLiteral("Bruttoarbeitslohn eingegeben: ") + view->message());
                run.check(chooseMenuEntry(w, QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                          QStringLiteral("Steuerberechnung erneut"));
            })
            .then([&] {
                FormularApp* form = shownForm(mainWindow());
                ergebnisNachher = row(form, QStringLiteral("ZahlungErstattungAbschlusszahlung"));
                textNachher = resultText(form);
                // "Ansicht → Formulare" shows the case's forms again, their
                // fields and no result text.
                run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Ansicht"), QStringLiteral("&Formulare")),
                          QStringLiteral("Ansicht > Formulare im Menü"));
            })
            .then([&] {
                FormularApp* alle = shownForm(mainWindow());
                auto* seiten = alle ? alle->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
                alleFormulare = resultText(alle);
                alleSeitenSichtbar = seiten && seiten->isVisible();
                // Another form shows no result text.
                mainWindow()->showAnlage(2001);
                formulare = resultText(shownForm(mainWindow()));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // docs/taxcalc.md, "Worked by hand: the single employee's sample case".
        QCOMPARE(ergebnis, QStringLiteral("-460,29"));
        // The steps carry the form set's titles and formatted values, never
        // the computation's own names or a data path.
        QVERIFY(schritte.size() > 10);
        QMap<QString, Zeile> nachName;
        const kxRecordSchema* blatt = FormSchema::instance() ? FormSchema::instance()->recordFor(QStringLiteral("Stb_\\Stb2553_")) : nullptr;
        QVERIFY(blatt);
        for (const Zeile& z : schritte) {
            const kxFieldSchema* feld = blatt->field(z.field.section(QLatin1Char('['), 0, 0));
            QVERIFY2(feld, qPrintable(z.field));
            QCOMPARE(z.label, feld->label);
            QVERIFY2(!z.label.contains(QLatin1Char('_')), qPrintable(z.label));
            QVERIFY2(!z.value.contains(QLatin1Char('\\')), qPrintable(z.label + QStringLiteral(": ") + z.value));
            nachName.insert(z.field, z);
        }
        const struct { const char* field; const char* label; const char* value; } erwartet[] = {
            {"Bruttoarbeitslohn_Stpfl", "Bruttoarbeitslohn (steuerpflichtige Person)", "38.400,00"},
            {"ZuVersteuerndesEinkommen", "Zu versteuerndes Einkommen", nullptr},
            {"ZahlungErstattungAbschlusszahlung", "Erstattung (+) / Nachzahlung (−)", "-460,29"},
            {"Veranlagungsart", "Veranlagungsart", "Grundtabelle"},
        };
        for (const auto& e : erwartet) {
            const Zeile z = nachName.value(QString::fromLatin1(e.field));
            QCOMPARE(z.label, QString::fromUtf8(e.label));
            if (e.value)
                QCOMPARE(z.value, QString::fromUtf8(e.value));
        }
        QStringList beiseite;
        for (const Zeile& z : schritte)
            if (z.field.startsWith(QLatin1String("NichtBeruecksichtigt")))
                beiseite << z.value;
        QVERIFY2(beiseite.contains(QStringLiteral("Einkünfte aus Kapitalvermögen – In Anspruch genommener Sparer-Pauschbetrag: "
                                                         "50,00 – Den Sparer-Pauschbetrag setzt die Berechnung selbst an.")),
                 qPrintable(beiseite.join('|')));
        // Master data (the tax office and its number) are no input left aside.
        QVERIFY2(!beiseite.join('|').contains(QStringLiteral("Steuernummer")), qPrintable(beiseite.join('|')));
        // The print of the steps says the same.
        QVERIFY2(druck.contains(QStringLiteral("<td>Zu versteuerndes Einkommen</td>")), qPrintable(druck));
        QVERIFY2(druck.contains(QStringLiteral("<td>-460,29</td>")), qPrintable(druck));
        QVERIFY2(!druck.contains(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qPrintable(druck));
        // No line of a previous year the case does not have.
        QVERIFY2(!text.contains(QStringLiteral("Vorjahr")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Nachzahlung 460,29 €")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("6.159,00 €")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Steuervorauszahlungen für 2019")), qPrintable(text));
        for (const char* datum : {"zum 10.03.2019", "zum 10.06.2019", "zum 10.09.2019", "zum 10.12.2019"})
            QVERIFY2(text.contains(QString::fromLatin1(datum)), qPrintable(text));
        // Each date of the example, and once more "je Termin" in the details' part "Vorauszahlungen".
        QCOMPARE(text.count(QStringLiteral("100,50 €")), 5);
        QCOMPARE(text.count(QStringLiteral("9,04 €")), 5);
        QCOMPARE(text.count(QStringLiteral("5,52 €")), 5);
        QCOMPARE(text.count(QStringLiteral("115,06 €")), 4);
        QVERIFY2(QString(text).remove(QChar(0x00AD)).contains(QStringLiteral("Vorauszahlungen im Jahr 2019")), qPrintable(text));
        // 1,000 € more wages: 372.13 € more to pay.
        QCOMPARE(ergebnisNachher, QStringLiteral("-832,42"));
        QVERIFY2(textNachher.contains(QStringLiteral("Nachzahlung 832,42 €")), qPrintable(textNachher));
        QCOMPARE(formulare, QStringLiteral("<kein Ergebnistext>"));
        QCOMPARE(alleFormulare, QStringLiteral("<kein Ergebnistext>"));
        QVERIFY(alleSeitenSichtbar);
    }
};

QUON_TEST(TestComputationEndToEnd)
#include "tst_computationendtoend.moc"

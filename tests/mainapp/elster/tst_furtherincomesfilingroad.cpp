// A widow with two pension letters, an employee who supports her mother
// and a trader with two businesses, each from the program's own start-up: a
// new case typed on the form pages with the keyboard (the second pension,
// the person supported and the second business each made with the page's
// "… hinzufügen"), the computation's page read as
// the user sees it, the return sent through ELSTER to the local tax office
// and the office's record of what arrived read back. The figures are those
// docs/taxcalc.md works out by hand ("Worked by hand: several pensions,
// civil-servant pensions, support, freelancers (2018)", "Worked by hand: a
// trader with two businesses").
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxformpage.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// "2023+:Rentenbetrag=14400;..." : the form, "+" for a new entry of a
// repeated record made with the form's button, then the fields and what is
// typed into each.
void tippe(ProgramRun& run, kxQvkMainWindow* w, const QStringList& zeilen)
{
    // Takes the lines in the order given, so a page that depends on an earlier one has to stand
    // after it. Problems go to run.check() and do not stop the typing.
    for (const QString& z : zeilen) {
        // Everything before the first colon: "2023+" in "2023+:Rentenart=Altersrente".
        const QString kopf = z.section(QLatin1Char(':'), 0, 0);
        // The plus is taken out before the conversion, since "2023+" would not be a number and
        // toInt() would give 0.
        const int form = QString(kopf).remove(QLatin1Char('+')).toInt();
        FormularApp* app = openForm(w, form);
        run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite %1").arg(form));
        // The rest of this line has nowhere to go; the following lines are still tried, so one run
        // shows all the pages that fail to open.
        if (!app || app->formPages().isEmpty())
            continue;
        // The new entry has to exist before its fields are typed. Two lines with the same head
        // "2023+" therefore give two pensions, while "2023" would go on in the entry that is
        // there.
        if (kopf.endsWith(QLatin1Char('+'))) {
            run.check(app->addButton()->isVisible(), QStringLiteral("%1: Knopf %2").arg(form).arg(app->addButton()->text()));
            QTest::keyClick(app->addButton(), Qt::Key_Space);
        }
        // A form that set its own focus keeps it, as after the add button.
        if (focusedField().isEmpty())
            app->focusField();
        // Cut at the first colon only, so a value may hold further colons. A semicolon ends a pair
        // and cannot be part of a value; a stray one at the end is skipped.
        for (const QString& paar : z.section(QLatin1Char(':'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString field = paar.section(QLatin1Char('='), 0, 0);
            // The field is reached with the keyboard, so a field that Tab cannot get to is
            // reported with its form, as "2023: Rentenbeginn".
            run.check(tabTo(field), QStringLiteral("%1: %2").arg(form).arg(field));
            // Everything after the first equals sign, so a value may contain one itself. type()
            // leaves the field, which makes the form check the entry.
            type(paar.section(QLatin1Char('='), 1));
            // Read after the field was left. A text here means that the form refused the value,
            // and it is noted with the field's name so that a wrong figure later can be traced to
            // it.
            const QString message = app->formPages().first()->controlMessage(field);
            run.check(message.isEmpty(), field + QStringLiteral(": ") + message);
        }
    }
}

// The values of the first transmission the office recorded, by field number
// ("0900101", a repeated field's second "0900101-2"), in cents for amounts.
QMap<QString, QString> empfangen(const TaxOfficeRun& office)
{
    // Without a transmission the object is empty and so is the map; a comparison then shows an
    // empty string against the expected value.
    QMap<QString, QString> out;
    const QJsonObject werte = office.firstReceived().value(QStringLiteral("werte")).toObject();
    for (auto it = werte.constBegin(); it != werte.constEnd(); ++it) {
        bool ok = false;
        // The office keeps each value in its storage text, type included. Turning it back gives
        // the type, which decides how it is written in the next line.
        const DatenTyp v = DatenTyp::fromStorageText(it.value().toString(), &ok);
        // Amounts are given in whole cents, so 14,400 € is "1440000" and no formatting or rounding
        // enters the comparison. Other values stay as text, such as the year "2003".
        out.insert(it.key(), v.getTyp() == DatenTyp::EURO_TYPE ? QString::number(v.toEuro().cents()) : v.toQString());
    }
    return out;
}

// What one run of the program leaves behind. It is copied out of the run, because the case and the
// windows it came from may be gone when the test compares.
struct Lauf {
    // In cents, under the names the tax computation uses. A name that was not filled reads as 0.
    QMap<QString, qint64> figures;
    QStringList problems;    // what the run found wrong on the way
    // The result page as plain text without soft hyphens, for searching words and formatted
    // amounts.
    QString details;
    QStringList pages;  // the pictures taken
};

// From the start center's "Neu": the pages typed, the computation read, the
// computation's page shown and pictured, the return sent.
Lauf fileNewCase(QuonFixture& fixture, TaxOfficeRun& office, const QStringList& zeilen, const QString& bild,
                 const QList<int>& bildSeiten, const QString& bildFeld = QString())
{
    // Filled by the steps through references. That holds because run.run() plays them before this
    // function returns.
    Lauf lauf;
    ProgramRun run;
    // The first step points the program to the spool of the office the test has started, before a
    // case exists and long before anything is sent. The option is not written to disk, so it ends
    // with the run.
    run.then([&] {
           kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(office.spool()), QStringLiteral("ElsterSpool"),
                                                          QStringLiteral("Printer"));
           auto* button = startCenter() ? startCenter()->findChild<QAbstractButton*>(QStringLiteral("Neu")) : nullptr;
           run.check(button != nullptr, QStringLiteral("Startcenter-Knopf Neu"));
           if (button)
               QTest::keyClick(button, Qt::Key_Space);
       })
        .then([&] {
            kxQvkMainWindow* w = mainWindow();
            // The typing in tippe() needs an active window, because the keys go to the widget that
            // has the focus.
            w->activateWindow();
            run.check(QTest::qWaitForWindowActive(w), QStringLiteral("Hauptfenster aktiv"));
            tippe(run, w, zeilen);
            // The new pages as the user sees them.
            w->resize(1280, 800);
            // Pictures are taken after all the typing, so they show the finished entries. An empty
            // list would mean no pictures and change nothing else.
            for (int form : bildSeiten) {
                FormularApp* app = openForm(w, form);
                // A field further down brought into view, where the new lines are.
                if (!bildFeld.isEmpty() && app && !app->formPages().isEmpty()) {
                    // Starts from the form's own field and walks down to bildFeld, which scrolls
                    // the page. The result of tabTo() is not checked, as it matters for the
                    // picture alone.
                    app->focusField();
                    tabTo(bildFeld);
                }
                // Lets the opened page and any scrolling be drawn before the grab.
                QCoreApplication::processEvents();
                // Picture name and form number together, for example "zwei-renten-2023.png",
                // beside the test program.
                const QString name = QDir(QuonTest::executableDir()).filePath(QStringLiteral("%1-%2.png").arg(bild).arg(form));
                w->grab().save(name);
                lauf.pages << name;
            }
            // The figures are taken from the computation itself here and from its page in the next
            // step, so a wrong tax and a wrong display can be told apart.
            ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
            TSteuer* t = zeige ? zeige->SteuerBerechnung(true) : nullptr;
            run.check(t != nullptr, QStringLiteral("Steuerberechnung"));
            // All the names are read for all the cases; each test compares those it is about.
            // euro().cents() keeps them exact.
            if (t)
                for (const char* name : {"SummeDerEinkuenfte", "Einkommen", "ZuVersteuerndesEinkommen", "FestzusetzendeEinkommensteuer",
                                         "AussergewoehnlicheBelastungen.Aktuell.Abzug", "ZahlungErstattungAbschlusszahlung",
                                         "Par35.Ermaessigung"})
                    lauf.figures.insert(QString::fromLatin1(name), t->euro(QString::fromLatin1(name)).cents());
            // Opens the page for the next step by way of the menu. The page is read there and not
            // here, so that it has time to appear.
            run.check(chooseMenuEntry(w, QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                      QStringLiteral("Ansicht > Steuerberechnung im Menü"));
        })
        .then([&] {
            kxQvkMainWindow* w = mainWindow();
            FormularApp* form = shownForm(w);
            // The browser is found by its object name inside the form that is shown, so another
            // text view in the window cannot be taken for it.
            auto* text = form ? form->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
            run.check(text && text->isVisible(), QStringLiteral("Ergebnisseite"));
            // Soft hyphens are invisible on the page but part of its text; a long word such as
            // "Einkommensteuer" would not be found with one inside.
            lauf.details = text ? text->toPlainText().remove(QChar(0x00AD)) : QString();
            w->grab().save(QDir(QuonTest::executableDir()).filePath(bild + QStringLiteral("-ergebnis.png")));
            auto* action = w->findChild<QAction*>(QStringLiteral("menu_3066"));
            run.check(action && action->isEnabled(), QStringLiteral("Datei > Elektronisch übermitteln"));
            // Starts the filing, which runs by the expectations that expectFiling() has put into
            // the script.
            if (action)
                action->trigger();
        })
        .then([&] {
            // The receipt is the last question of the script.
            QDeadlineTimer deadline(60000);
            // The program and the test share one thread, so events have to be handled while
            // waiting, or the sending itself would stand still. The loop ends with the first entry
            // in the protocol or after 60 seconds.
            while (office.protocol().isEmpty() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // Checked again after the loop, because it also ends when the time is up.
            run.check(!office.protocol().isEmpty(), QStringLiteral("Übermittlung beim Finanzamt"));
        });
    // All the steps above are played here; until now they were only queued.
    const int ende = run.run();
    lauf.problems = run.problems;
    // A program that ended too early becomes one more problem, so the tests have a single list to
    // look at.
    if (ende != StillRunning)
        lauf.problems << QStringLiteral("Programmlauf endete: %1").arg(ende);
    return lauf;
}

// The check of the submission's text where it stops the wizard.
QString& pruefung()
{
    // Static, so that the callback in expectFiling() can write it and a test can print it after
    // the callback is gone. The tests share the one text, and each wizard that shows the check
    // writes it anew.
    static QString text;
    return text;
}

// nichtBeruecksichtigt: the case holds an entry left aside, which the
// wizard names and asks about before it sends.
void expectFiling(Interaction::ScriptGuard& script, const QString& cert, bool nichtBeruecksichtigt = false)
{
    // Has to be called before the run, and in this order: the print choice, the wizard, the
    // question about entries left aside where there is one, the login, the receipt.
    script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(FilingSteps::elsterForTheTaxpayer);
    // The certificate's path is captured by value, because the callback runs long after this
    // function has returned.
    script.expect(Kind::Dialog).onDialog([cert](QDialog* frame) {
        // The text is kept before the wizard goes on. If the check stops it, this is what explains
        // the failed script.
        if (auto* check = frame->findChild<KLT::ElsterPruefSchritt*>())
            pruefung() = check->text()->toPlainText();
        return FilingSteps::sendWithCertificate(frame, cert);
    });
    // Asked between the wizard and the login. Expected only where the case calls for it, since an
    // expected question that is not asked fails the verification just as an unexpected one does.
    if (nichtBeruecksichtigt)
        script.expect(Kind::Message).title(QStringLiteral("Nicht berücksichtigte Angaben")).answer(QStringLiteral("Ja"));
    // Belongs to the certificate file "user.pfx" that the tests take from the office's own folder.
    script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
    script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
}

// Without a plus, because the tax number stands on a page that is there once.
const QString kStammdaten = QStringLiteral("2020:ad31_Steuernummer.Beide=21/815/08150");
// With a plus: the account is a repeated record and a new case has none. The blanks in the IBAN
// are typed as they stand.
const QString kKonto = QStringLiteral("2021+:Kontoinhaber=Hildegard Berger;IBAN=DE89 3704 0044 0532 0130 00");

} // namespace

// The tests share one course: start the office, write the script, run the program, then compare
// first the script and the noted problems, then the figures, the page and what the office
// received. Each has its own folder, office and case, so they do not depend on their order.
class TestFurtherIncomesFilingRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so a skip here skips that function.
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        // Moves the standard locations to Qt's test folders, so that the user's own settings and
        // data are left alone.
        QStandardPaths::setTestModeEnabled(true);
    }

    // The widow's own pension (begun 2003) and her survivor's pension
    // (begun 2014), each on its own entry of the pension page.
    void widowWithTwoPensionsTypedComputedAndFiled()
    {
        // Declared first and so destroyed last: the office, the certificate and the case all lie
        // in its folder.
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        // The certificate handed to expectFiling() comes from the office's pki folder, so the
        // office is prepared before the script is written.
        QVERIFY(office.prepare());
        // The office must be up before the run; the program is pointed to its spool in the first
        // step.
        QVERIFY(office.start());
        Interaction::ScriptGuard script;
        // The survivor's pension's kind is named as left aside (a following
        // pension's earlier start): the wizard asks before it sends.
        expectFiling(script, office.pki(QStringLiteral("user.pfx")), true);
        // Exempt parts: (14,400 − 1,800) × 50 % = 6,300 and (10,800 − 600) × 32 % = 3,264. Taxable
        // are 8,100 + 7,536 = 15,636, less the lump of 102 gives 15,534. The adjustment amounts
        // are taxed in full, which is why they are typed separately.
        const Lauf lauf = fileNewCase(
            fixture, office,
            {QStringLiteral("2001:aa1_Vorname=Hildegard;aa1_Name=Berger;aa1_Geburtsdatum=12.02.1946;aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Lindenstraße;"
                            "aa1_Hausnummer=12;aa1_PLZ=10115;aa1_Ort=Berlin;aa1_Familienstand=verwitwet"),
             kStammdaten, kKonto,
             QStringLiteral("2023+:Rentenart=Altersrente;Rentenbetrag=14400;Rentenbeginn=2003;Rentenanpassungsbetrag=1800;"
                            "Krankenversicherung=1050;Pflegeversicherung=370"),
             QStringLiteral("2023+:Rentenart=Hinterbliebenenrente (Witwen-/Witwerrente);Rentenbetrag=10800;Rentenbeginn=2014;"
                            "Rentenanpassungsbetrag=600;Krankenversicherung=780;Pflegeversicherung=280")},
            QStringLiteral("zwei-renten"), {2023});
        // Comes first and prints the text of the check, since a return refused there is the
        // likeliest cause of questions that were not asked.
        QVERIFY2(script.verify(), qPrintable(pruefung()));
        QVERIFY2(lauf.problems.isEmpty(), qPrintable(lauf.problems.join(QLatin1Char('\n'))));

        // docs/taxcalc.md: incomes 15,534, income 13,018, tax 723.
        QCOMPARE(lauf.figures.value(QStringLiteral("SummeDerEinkuenfte")), qint64(1553400));
        // 15,534 − 36 lump for special expenses − 2,480 of health and care insurance (1,050 + 370
        // + 780 + 280) = 13,018.
        QCOMPARE(lauf.figures.value(QStringLiteral("Einkommen")), qint64(1301800));
        QCOMPARE(lauf.figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(72300));
        // Negative means that the taxpayer has to pay, positive a refund. With no tax withheld,
        // the whole 723 € is due.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(-72300));
        // The page shows each pension with its share and exempt part, and names
        // the survivor's pension's start as not computed for a following pension.
        for (const char* piece : {"Jahresbetrag der Rente 1 (Beginn 2003, Besteuerungsanteil 50 %)", "6.300,00 €",
                                  "Jahresbetrag der Rente 2 (Beginn 2014, Besteuerungsanteil 68 %)", "3.264,00 €",
                                  "Steuerpflichtige Teile der Renten zusammen", "15.636,00 €", "13.018,00 €", "723,00 €",
                                  "Nicht berücksichtigt", "Folgerente"})
            QVERIFY2(lauf.details.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + lauf.details));

        // What the office received: both pensions, each with its own start
        // and adjustment amount.
        const QMap<QString, QString> werte = empfangen(office);
        // The first pension has the plain field numbers, the second the same ones with "-2". A
        // mix-up of the two entries would show here even where the tax came out right.
        QCOMPARE(werte.value(QStringLiteral("0900101")), QStringLiteral("1440000"));
        QCOMPARE(werte.value(QStringLiteral("0900201")), QStringLiteral("2003"));
        QCOMPARE(werte.value(QStringLiteral("0900301")), QStringLiteral("180000"));
        QCOMPARE(werte.value(QStringLiteral("0900101-2")), QStringLiteral("1080000"));
        QCOMPARE(werte.value(QStringLiteral("0900201-2")), QStringLiteral("2014"));
        QCOMPARE(werte.value(QStringLiteral("0900301-2")), QStringLiteral("60000"));
        QCOMPARE(werte.value(QStringLiteral("0900701-2")), QStringLiteral("3"));
        // 280 € of care insurance in cents, typed as the last field of the second entry.
        QCOMPARE(werte.value(QStringLiteral("0900601-2")), QStringLiteral("28000"));
    }

    // An employee who supports her mother: Anlage Unterhalt, no reasonable
    // burden, the mother's own income above 624 € taken off.
    void supportOfTheMotherTypedComputedAndFiled()
    {
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        Interaction::ScriptGuard script;
        // Without the third argument: all entries of this case enter the computation, so the
        // question about entries left aside must not come.
        expectFiling(script, office.pki(QStringLiteral("user.pfx")));
        // The 7,200 € paid are more than the 7,000 € left of the maximum, so the lower amount
        // counts. The case is chosen so that the reduction by the mother's own income decides the
        // result.
        const Lauf lauf = fileNewCase(
            fixture, office,
            {QStringLiteral("2001:aa1_Vorname=Hildegard;aa1_Name=Berger;aa1_Geburtsdatum=17.05.1980;aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Lindenstraße;"
                            "aa1_Hausnummer=12;aa1_PLZ=10115;aa1_Ort=Berlin;aa1_Familienstand=ledig"),
             kStammdaten, kKonto,
             QStringLiteral("2003+:Arbeitgeber=Muster GmbH;Bruttoarbeitslohn=40000;Lohnsteuer=7000;Solidaritaetszuschlag=385"),
             QStringLiteral("2010+:Name=Anna Berger;Verhaeltnis=Mutter;Unterhaltsleistungen=7200;EigeneEinkuenfte=2624")},
            QStringLiteral("unterhalt"), {2010});
        QVERIFY2(script.verify(), qPrintable(pruefung()));
        QVERIFY2(lauf.problems.isEmpty(), qPrintable(lauf.problems.join(QLatin1Char('\n'))));

        // docs/taxcalc.md: 9,000 − (2,624 − 624) = 7,000 deducted; refund 1,090.87.
        QCOMPARE(lauf.figures.value(QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.Abzug")), qint64(700000));
        // 40,000 − 1,000 lump for employees − 36 − 7,000 = 31,964.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZuVersteuerndesEinkommen")), qint64(3196400));
        QCOMPARE(lauf.figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(596600));
        // 7,000 + 385 withheld, less 5,966 tax and 328.13 solidarity surcharge (5.5 %), leaves
        // 1,090.87 to be refunded, hence the positive sign.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(109087));
        for (const char* piece : {"Unterhalt an eine bedürftige Person: Aufwendungen", "7.200,00 €", "Höchstbetrag (§ 33a Abs. 1 EStG)",
                                  "9.000,00 €", "eigene Einkünfte und Bezüge über 624 €", "2.000,00 €", "7.000,00 €", "Erstattung",
                                  "1.090,87 €", "Alle Angaben des Falls sind in die Berechnung eingegangen."})
            QVERIFY2(lauf.details.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + lauf.details));
        // Support has its own maximum and is not reduced by a reasonable burden, so the page must
        // not speak of one.
        QVERIFY2(!lauf.details.contains(QStringLiteral("zumutbare Belastung")), qPrintable(lauf.details));

        const QMap<QString, QString> werte = empfangen(office);
        // The office gets the full 7,200 € and the full 2,624 €, as typed: the maximum and the 624
        // € belong to the computation and not to the declaration.
        QCOMPARE(werte.value(QStringLiteral("0710201")), QStringLiteral("720000"));
        QCOMPARE(werte.value(QStringLiteral("0710401")), QStringLiteral("262400"));
        QCOMPARE(werte.value(QStringLiteral("0710501")), QStringLiteral("Anna Berger"));
        QCOMPARE(werte.value(QStringLiteral("0710601")), QStringLiteral("Mutter"));
    }

    // A retired civil servant whose pension began in 2010: Anlage N's lines
    // of civil-servant pensions, allowance and supplement by the 2010 table,
    // the 102 € lump, no old-age relief.
    void civilServantPensionTypedComputedAndFiled()
    {
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        Interaction::ScriptGuard script;
        expectFiling(script, office.pki(QStringLiteral("user.pfx")));
        // The last argument brings the field "VersorgungBeginn" into view for the picture, as the
        // lines of the civil-servant pension are further down the wage page.
        const Lauf lauf = fileNewCase(
            fixture, office,
            {QStringLiteral("2001:aa1_Vorname=Hildegard;aa1_Name=Berger;aa1_Geburtsdatum=03.05.1950;aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Lindenstraße;"
                            "aa1_Hausnummer=12;aa1_PLZ=10115;aa1_Ort=Berlin;aa1_Familienstand=ledig"),
             kStammdaten, kKonto,
             QStringLiteral("2003+:Arbeitgeber=Land Berlin;Bruttoarbeitslohn=30000;Versorgungsbezuege=30000;VersorgungBemessungsgrundlage=28800;"
                            "VersorgungBeginn=2010"),
             QStringLiteral("2006:Krankenversicherung=3000")},
            QStringLiteral("versorgung"), {2003}, QStringLiteral("VersorgungBeginn"));
        QVERIFY2(script.verify(), qPrintable(pruefung()));
        QVERIFY2(lauf.problems.isEmpty(), qPrintable(lauf.problems.join(QLatin1Char('\n'))));

        // docs/taxcalc.md: 30,000 − 2,400 − 720 − 102 = 26,778; taxable 23,742; tax 3,493.
        QCOMPARE(lauf.figures.value(QStringLiteral("SummeDerEinkuenfte")), qint64(2677800));
        // 26,778 − 36 − 3,000 of health insurance = 23,742.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZuVersteuerndesEinkommen")), qint64(2374200));
        QCOMPARE(lauf.figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(349300));
        // No tax withheld was typed, so tax and surcharge are due in full: 3,493.00 + 192.11 =
        // 3,685.11.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(-368511));
        for (const char* piece : {"Versorgungsbezüge", "2.400,00 €", "720,00 €", "102,00 €", "26.778,00 €", "3.493,00 €",
                                  "Alle Angaben des Falls sind in die Berechnung eingegangen."})
            QVERIFY2(lauf.details.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + lauf.details));
        // The pensioner is old enough for the old-age relief, but her whole wage is a
        // civil-servant pension, which does not count for it. The word must therefore not appear
        // at all.
        QVERIFY2(!lauf.details.contains(QStringLiteral("Altersentlastungsbetrag")), qPrintable(lauf.details));

        const QMap<QString, QString> werte = empfangen(office);
        // The wage page sends the pension, its base and its first year as fields of their own; the
        // year is not an amount and arrives as "2010".
        QCOMPARE(werte.value(QStringLiteral("0201101")), QStringLiteral("3000000"));
        QCOMPARE(werte.value(QStringLiteral("0201201")), QStringLiteral("2880000"));
        QCOMPARE(werte.value(QStringLiteral("0201301")), QStringLiteral("2010"));
    }

    // A translator with a profit from her cash-basis account: Anlage S,
    // income from independent work, no trade-tax credit.
    void freelancerTypedComputedAndFiled()
    {
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        Interaction::ScriptGuard script;
        expectFiling(script, office.pki(QStringLiteral("user.pfx")));
        // The smallest case: one activity and its profit, with no wage and no insurance, so the
        // figures depend on the new page alone.
        const Lauf lauf = fileNewCase(
            fixture, office,
            {QStringLiteral("2001:aa1_Vorname=Hildegard;aa1_Name=Berger;aa1_Geburtsdatum=17.05.1980;aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Lindenstraße;"
                            "aa1_Hausnummer=12;aa1_PLZ=10115;aa1_Ort=Berlin;aa1_Familienstand=ledig"),
             kStammdaten, kKonto, QStringLiteral("2011+:Taetigkeit=Übersetzerin;Gewinn=45000")},
            QStringLiteral("selbstaendig"), {2011});
        QVERIFY2(script.verify(), qPrintable(pruefung()));
        QVERIFY2(lauf.problems.isEmpty(), qPrintable(lauf.problems.join(QLatin1Char('\n'))));

        // docs/taxcalc.md: taxable 44,964, tax 10,482, no § 35 credit.
        QCOMPARE(lauf.figures.value(QStringLiteral("SummeDerEinkuenfte")), qint64(4500000));
        // Only the lump of 36 € for special expenses comes off the 45,000 €.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZuVersteuerndesEinkommen")), qint64(4496400));
        QCOMPARE(lauf.figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(1048200));
        // 10,482.00 + 576.51 surcharge = 11,058.51, all of it due.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(-1105851));
        for (const char* piece : {"selbständiger Arbeit", "45.000,00 €", "10.482,00 €", "Alle Angaben des Falls sind in die Berechnung eingegangen."})
            QVERIFY2(lauf.details.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + lauf.details));
        // The credit belongs to trade income. A line about it, even with 0 €, would mean the
        // profit was taken for that of a business.
        QVERIFY2(!lauf.details.contains(QStringLiteral("§ 35")), qPrintable(lauf.details));

        const QMap<QString, QString> werte = empfangen(office);
        // Profit and activity arrive under the numbers of the page for independent work; the
        // umlaut in the activity has to survive the way to the office.
        QCOMPARE(werte.value(QStringLiteral("1400101")), QStringLiteral("4500000"));
        QCOMPARE(werte.value(QStringLiteral("1400201")), QStringLiteral("Übersetzerin"));
    }

    // An employee with a second home in Hamburg: Anlage N-Doppelte
    // Haushaltsführung, the home capped at 1,000 € a month.
    void doubleHouseholdTypedComputedAndFiled()
    {
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        Interaction::ScriptGuard script;
        expectFiling(script, office.pki(QStringLiteral("user.pfx")));
        // The home: 14,400 is cut to 12 × 1,000 = 12,000. The journeys: 40 × 300 km × 0.30 =
        // 3,600, and the first and last 2 × 300 × 0.30 = 180. The meals: 20 × 24 + 26 × 12 = 792.
        const Lauf lauf = fileNewCase(
            fixture, office,
            {QStringLiteral("2001:aa1_Vorname=Hildegard;aa1_Name=Berger;aa1_Geburtsdatum=17.05.1980;aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Lindenstraße;"
                            "aa1_Hausnummer=12;aa1_PLZ=10115;aa1_Ort=Berlin;aa1_Familienstand=ledig"),
             kStammdaten, kKonto, QStringLiteral("2003+:Arbeitgeber=Muster GmbH;Bruttoarbeitslohn=50000"),
             QStringLiteral("2032:Beschaeftigungsort=Hamburg;Unterkunftskosten=14400;EntfernungErsteLetzteFahrt=300;EntfernungHeimfahrt=300;"
                            "Heimfahrten=40;VerpflegungTage24=20;VerpflegungTage12=26")},
            QStringLiteral("dhh"), {2032});
        QVERIFY2(script.verify(), qPrintable(pruefung()));
        QVERIFY2(lauf.problems.isEmpty(), qPrintable(lauf.problems.join(QLatin1Char('\n'))));

        // docs/taxcalc.md: 12,000 + 3,780 + 792 = 16,572 work expenses; tax 6,425.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZuVersteuerndesEinkommen")), qint64(3339200));
        QCOMPARE(lauf.figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(642500));
        // No wage tax was typed, so 6,425.00 + 353.37 surcharge = 6,778.37 is due.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(-677837));
        for (const char* piece : {"12.000,00 €", "3.780,00 €", "792,00 €", "16.572,00 €", "Alle Angaben des Falls sind in die Berechnung eingegangen."})
            QVERIFY2(lauf.details.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + lauf.details));

        const QMap<QString, QString> werte = empfangen(office);
        QCOMPARE(werte.value(QStringLiteral("0320101")), QStringLiteral("Hamburg"));
        // 14,400 € and not 12,000 €: the return states the rent as paid, and the cap is applied
        // when the tax is computed.
        QCOMPARE(werte.value(QStringLiteral("0320301")), QStringLiteral("1440000"));
        QCOMPARE(werte.value(QStringLiteral("0320601")), QStringLiteral("40"));
    }

    // An employee paying into a Riester contract: Anlage AV, the deduction
    // saves more than the allowance, which is added to the tax.
    void riesterTypedComputedAndFiled()
    {
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        Interaction::ScriptGuard script;
        expectFiling(script, office.pki(QStringLiteral("user.pfx")));
        // The contribution of 1,925 and the allowance of 175 make up exactly the maximum of 2,100,
        // so the whole amount is deducted and neither part is cut.
        const Lauf lauf = fileNewCase(
            fixture, office,
            {QStringLiteral("2001:aa1_Vorname=Hildegard;aa1_Name=Berger;aa1_Geburtsdatum=17.05.1980;aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Lindenstraße;"
                            "aa1_Hausnummer=12;aa1_PLZ=10115;aa1_Ort=Berlin;aa1_Familienstand=ledig"),
             kStammdaten, kKonto,
             QStringLiteral("2003+:Arbeitgeber=Muster GmbH;Bruttoarbeitslohn=40000;Lohnsteuer=7000;Solidaritaetszuschlag=385"),
             QStringLiteral("2034:Beitraege=1925;EinnahmenVorjahr=40000")},
            QStringLiteral("riester"), {2034});
        QVERIFY2(script.verify(), qPrintable(pruefung()));
        QVERIFY2(lauf.problems.isEmpty(), qPrintable(lauf.problems.join(QLatin1Char('\n'))));

        // docs/taxcalc.md: 2,100 deducted saves 724 > 175 allowance; 7,581 + 175 = 7,756.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZuVersteuerndesEinkommen")), qint64(3686400));
        // The allowance is added to the tax because the deduction already covers it; without the
        // addition the saver would have both.
        QCOMPARE(lauf.figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(775600));
        // 7,756.00 + 426.58 surcharge − 7,385 withheld = 797.58 to pay.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(-79758));
        for (const char* piece : {"2.100,00 €", "175,00 €", "724,00 €", "7.756,00 €", "Alle Angaben des Falls sind in die Berechnung eingegangen."})
            QVERIFY2(lauf.details.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + lauf.details));
        // "Berechnung im Detail" weighs the saving against the allowance
        // with the law's other comparisons (§10a(2)).
        const int vergleich = lauf.details.indexOf(QStringLiteral("Günstigerprüfung der Altersvorsorgebeiträge"));
        // The plural is the heading of the section, and the singular title does not match it.
        // Demanding vergleich > kopf also fails when the comparison is missing, as indexOf() then
        // gives -1.
        const int kopf = lauf.details.indexOf(QStringLiteral("Günstigerprüfungen"));
        QVERIFY2(kopf >= 0 && vergleich > kopf, qPrintable(lauf.details));
        // The search is limited to the 400 characters from the title on, because amounts such as
        // "175,00 €" stand elsewhere on the page too.
        const QString teil = lauf.details.mid(vergleich, 400);
        for (const char* piece : {"§ 10a Abs. 2 EStG", "Steuerersparnis durch den Sonderausgabenabzug", "724,00 €",
                                  "Anspruch auf Altersvorsorgezulage", "175,00 €", "Der Abzug ist günstiger"})
            QVERIFY2(teil.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + teil));

        // Next year's prepayments leave the deduction out (§37(3)): 8,305 −
        // 7,000 = 1,305, 326.25 a date; the surcharge 456.77 − 385 = 71.77.
        const int vz = lauf.details.indexOf(QStringLiteral("Vorauszahlungen, Einkommensteuer"));
        QVERIFY2(vz >= 0, qPrintable(lauf.details));
        // Again only the part from the heading on: "8.305,00 €" has to be the basis of the
        // prepayments, not just a figure somewhere on the page. The surcharge of 71.77 makes 17.94
        // a date.
        const QString vzTeil = lauf.details.mid(vz, 600);
        for (const char* piece : {"ohne den Abzug der Altersvorsorgebeiträge", "8.305,00 €", "1.305,00 €", "326,25 €", "71,77 €", "17,94 €"})
            QVERIFY2(vzTeil.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + vzTeil));

        const QMap<QString, QString> werte = empfangen(office);
        // The own contribution of 1,925 € alone. The allowance is not part of what the taxpayer
        // declares as paid.
        QCOMPARE(werte.value(QStringLiteral("0520101")), QStringLiteral("192500"));
        QCOMPARE(werte.value(QStringLiteral("0520201")), QStringLiteral("4000000"));
    }

    // A trader in Berlin with two businesses in municipalities of 300 % and
    // 450 %: each on its own entry of the business page, the credit of §35
    // capped per business by its own trade tax and base amount.
    void traderWithTwoBusinessesTypedComputedAndFiled()
    {
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        Interaction::ScriptGuard script;
        expectFiling(script, office.pki(QStringLiteral("user.pfx")));
        // Two lines with "2027+" make two businesses. Their trade taxes follow from the base
        // amounts: 1,242.50 × 300 % = 3,727.50 and 542.50 × 450 % = 2,441.25. In the first the
        // trade tax is the lower limit, in the second the 3.8-fold base amount (2,061.50).
        const Lauf lauf = fileNewCase(
            fixture, office,
            {QStringLiteral("2001:aa1_Vorname=Gerd;aa1_Name=Handel;aa1_Geburtsdatum=17.05.1970;aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Lindenstraße;"
                            "aa1_Hausnummer=12;aa1_PLZ=10115;aa1_Ort=Berlin;aa1_Familienstand=ledig"),
             kStammdaten, kKonto,
             QStringLiteral("2027+:Gewinn=60000;Messbetrag=1242,50;Gewerbesteuer=3727,50"),
             QStringLiteral("2027+:Gewinn=40000;Messbetrag=542,50;Gewerbesteuer=2441,25")},
            QStringLiteral("zwei-betriebe"), {2027});
        QVERIFY2(script.verify(), qPrintable(pruefung()));
        QVERIFY2(lauf.problems.isEmpty(), qPrintable(lauf.problems.join(QLatin1Char('\n'))));

        // docs/taxcalc.md: 3,727.50 + 2,061.50 = 5,789.00 credited (added
        // into one business it would be 6,168.75); income tax 27,574.00,
        // surcharge 1,516.57.
        QCOMPARE(lauf.figures.value(QStringLiteral("SummeDerEinkuenfte")), qint64(10000000));
        QCOMPARE(lauf.figures.value(QStringLiteral("ZuVersteuerndesEinkommen")), qint64(9996400));
        // 578900 cents is the sum of the two lesser amounts. One limit over both businesses
        // together would give 616875, so this figure tells the two ways apart.
        QCOMPARE(lauf.figures.value(QStringLiteral("Par35.Ermaessigung")), qint64(578900));
        // 33,363 − 5,789 = 27,574.
        QCOMPARE(lauf.figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(2757400));
        // 27,574.00 + 1,516.57 surcharge = 29,090.57 due. The surcharge is reckoned on the tax
        // after the credit.
        QCOMPARE(lauf.figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(-2909057));
        // "Berechnung im Detail": each business's profit, and its base
        // amount, multiple, trade tax and the lesser of the two; a line's
        // label and then its amount.
        const auto zeile = [&lauf](const char* label, const char* betrag) {
            // The labels hold brackets and full stops, which mean something else in a pattern and
            // are therefore escaped. Between label and amount any white space is accepted, a line
            // break or a table cell's gap included.
            const QRegularExpression re(QRegularExpression::escape(QString::fromUtf8(label)) + QStringLiteral("\\s+")
                                        + QRegularExpression::escape(QString::fromUtf8(betrag)));
            return lauf.details.contains(re);
        };
        // Labels that occur for both businesses are listed twice with different amounts, so each
        // business's own figure has to be on the page. The order of the lines on the page is not
        // checked.
        const struct {
            const char* label;
            const char* betrag;
        } zeilen[] = {{"Gewinn aus Gewerbebetrieb, Betrieb 1", "60.000,00 €"},
                      {"Gewinn aus Gewerbebetrieb, Betrieb 2", "40.000,00 €"},
                      {"Einkünfte aus Gewerbebetrieb", "100.000,00 €"},
                      {"Betrieb 1: Gewerbesteuer-Messbetrag", "1.242,50 €"},
                      {"3,8-facher Messbetrag (§ 35 Abs. 1 Satz 1 EStG)", "4.721,50 €"},
                      {"tatsächlich zu zahlende Gewerbesteuer (§ 35 Abs. 1 Satz 5 EStG)", "3.727,50 €"},
                      {"anrechenbar: der kleinere Betrag", "3.727,50 €"},
                      {"Betrieb 2: Gewerbesteuer-Messbetrag", "542,50 €"},
                      {"3,8-facher Messbetrag (§ 35 Abs. 1 Satz 1 EStG)", "2.061,50 €"},
                      {"tatsächlich zu zahlende Gewerbesteuer (§ 35 Abs. 1 Satz 5 EStG)", "2.441,25 €"},
                      {"anrechenbar: der kleinere Betrag", "2.061,50 €"},
                      {"Summe der anrechenbaren Beträge der Betriebe", "5.789,00 €"},
                      {"Ermäßigungshöchstbetrag (§ 35 Abs. 1 Satz 2 EStG)", "33.363,00 €"},
                      {"der kleinste Betrag", "5.789,00 €"},
                      {"= festzusetzende Einkommensteuer", "27.574,00 €"}};
        // Compares line by line and prints the label that was not found with its amount, followed
        // by the whole page.
        for (const auto& z : zeilen)
            QVERIFY2(zeile(z.label, z.betrag), qPrintable(QString::fromUtf8(z.label) + QLatin1Char('\n') + lauf.details));
        QVERIFY2(lauf.details.contains(QStringLiteral("Alle Angaben des Falls sind in die Berechnung eingegangen.")), qPrintable(lauf.details));

        // What the office received: each business as its own repeated record.
        const QMap<QString, QString> werte = empfangen(office);
        // Profit, base amount and trade tax of the first business, then the same three numbers
        // with "-2" for the second. Each has to keep its own values, since the limit per business
        // cannot be worked out from sums.
        QCOMPARE(werte.value(QStringLiteral("1300101")), QStringLiteral("6000000"));
        QCOMPARE(werte.value(QStringLiteral("1300201")), QStringLiteral("124250"));
        QCOMPARE(werte.value(QStringLiteral("1300301")), QStringLiteral("372750"));
        QCOMPARE(werte.value(QStringLiteral("1300101-2")), QStringLiteral("4000000"));
        QCOMPARE(werte.value(QStringLiteral("1300201-2")), QStringLiteral("54250"));
        QCOMPARE(werte.value(QStringLiteral("1300301-2")), QStringLiteral("244125"));
    }
};

// As the test class stands in this .cpp, its moc output is included after this line; leaving it
// out breaks the linking.
QUON_TEST(TestFurtherIncomesFilingRoad)
#include "tst_furtherincomesfilingroad.moc"

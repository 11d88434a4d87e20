// Widowhood as a user files it, from the program's own start-up: a new case
// from the start center, the widower's data typed into the form pages (the
// date of his wife's death, the child, the wage certificate, the office and
// the account), "Ansicht → Steuerberechnung" read as the user reads it, and
// the return sent by ELSTER to the local tax office, whose record of the
// transmission and whose assessment, fetched back, are read. The widower
// the year after the death is taxed by the splitting tariff with the whole
// child allowances; the couple of the year of the death is assessed
// jointly; an employee's prepayments paid are credited. The figures are
// those docs/taxcalc.md works out by hand ("Worked by hand: widowhood, the
// relief's answers and prepayments paid").
#include <platform/core/datenbase.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/gui/formularapp.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

struct Eingabe {
    int form;
    int instance;  // -1 a single record, else the instance of a repeated one
    QString field;
    QString typed;
};

// Types the entries into their pages as the user does; a repeated record's
// first instance is made with the page's button.
void tippe(ProgramRun& run, kxQvkMainWindow* w, const QList<Eingabe>& eingaben)
{
    for (const Eingabe& e : eingaben) {
        FormularApp* app = openForm(w, e.form);
        run.check(app != nullptr, QStringLiteral("Formular %1").arg(e.form));
        if (!app)
            return;
        int row = rowOfField(app, e.field, e.instance);
        if (row < 0 && e.instance >= 0 && app->addButton()) {
            app->getFormView()->setCurrentCell(0, 2);
            app->addButton()->click();
            row = rowOfField(app, e.field, e.instance);
        }
        run.check(row >= 0 && app->getFormView()->setFieldText(row, e.typed),
                  QStringLiteral("%1 eingegeben: %2").arg(e.field, app->getFormView()->message()));
    }
}

// "Drucken und Abgabe": by ELSTER, for the persons named.
std::function<int(QDialog*)> elsterFuer(bool beide)
{
    return [beide](QDialog* d) {
        auto* dialog = qobject_cast<kxPrintDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->abgabeart()->setCurrentIndex(dialog->abgabeart()->findData(2));
        dialog->stpfl()->setChecked(true);
        dialog->gatte()->setChecked(beide);
        dialog->okButton()->click();
        return dialog->result();
    };
}

} // namespace

Q_DECLARE_METATYPE(Eingabe)

class TestVerwitwetRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void typedComputedAndFiled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("beide");
        QTest::addColumn<QList<Eingabe>>("eingaben");
        QTest::addColumn<QStringList>("erwartet");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QStringList>("uebermittelt");
        QTest::addColumn<qint64>("bescheidCent");  // the office's assessment: refund positive
        QTest::addColumn<bool>("offen");           // the case names entries the computation leaves aside
        const QList<Eingabe> witwer{{2001, -1, "aa1_Vorname", "Karl"},
                                    {2001, -1, "aa1_Name", "Witt"},
                                    {2001, -1, "aa1_Geburtsdatum", "02.04.1976"},
                                    {2001, -1, "aa1_IdentifikationsnummerString", "86095742719"},
                                    {2001, -1, "aa1_Strasse", "Lindenstraße"},
                                    {2001, -1, "aa1_Hausnummer", "12"},
                                    {2001, -1, "aa1_PLZ", "10115"},
                                    {2001, -1, "aa1_Ort", "Berlin"},
                                    {2001, -1, "aa1_Familienstand", "verwitwet"},
                                    {2004, 0, "ki1_Vorname", "Lina"},
                                    {2004, 0, "ki1_Geburtsdatum", "15.03.2010"},
                                    {2004, 0, "ki1_KindHaushaltzuhoerig", "Ja"},
                                    {2003, 0, "Arbeitgeber", "Muster GmbH"},
                                    {2003, 0, "Bruttoarbeitslohn", "70.000,00"},
                                    {2003, 0, "Lohnsteuer", "13.500,00"},
                                    {2003, 0, "Solidaritaetszuschlag", "742,50"},
                                    {2020, -1, "ad31_Steuernummer.Beide", "21/815/08150"},
                                    {2021, 0, "Kontoinhaber", "Karl Witt"},
                                    {2021, 0, "IBAN", "DE89 3704 0044 0532 0130 00"}};
        QTest::newRow("widower the year after the death")
            << "witwer" << false
            << witwer + QList<Eingabe>{{2001, -1, "aa1_VerwitwetSeit", "10.11.2017"},
                                       {2004, 0, "ki1_istAlleinerziehender", "Ja"},
                                       {2004, 0, "ki1_darfEntlastungsbetragAlleinerziehende", "Ja"}}
            << QStringList{"Veranlagungsart=Splittingtabelle für Verwitwete (§ 32a Abs. 6 Nr. 1 EStG)",
                           "Entlastungsbetrag_24b=1.908,00", "Einkommen=67.056,00", "Kinderfreibetraege=7.428,00",
                           "ZuVersteuerndesEinkommen=59.628,00", "TariflicheEinkommensteuer=10.580,00",
                           "FestzusetzendeEinkommensteuer=12.908,00", "Solidaritaetszuschlag=581,90",
                           "ZahlungErstattungAbschlusszahlung=752,60"}
            << QStringList{"Splittingtarif für Verwitwete, § 32a Abs. 6 Nr. 1 EStG", "Die Freibeträge für Kinder sind verdoppelt",
                           "Erstattung", "752,60 €", "Alle Angaben des Falls sind in die Berechnung eingegangen."}
            << QStringList{"0100801=I:2", "0101601=D:2017-11-10", "0200101=E:7000000", "0200201=E:1350000", "0400501=I:1",
                           "0400701=I:1", "0400801=I:1"}
            << qint64(75260) << false;
        QTest::newRow("death in the year, joint assessment")
            << "todesjahr" << true
            << witwer + QList<Eingabe>{{2001, -1, "aa1_VerwitwetSeit", "10.03.2018"},
                                       {2001, -1, "aa1_Veranlagungsart", "Zusammenveranlagung"},
                                       {2002, -1, "aa6_Vorname", "Anna"},
                                       {2002, -1, "aa6_Name", "Witt"},
                                       {2002, -1, "aa6_Geburtsdatum", "08.09.1978"},
                                       {2002, -1, "aa6_IdentifikationsnummerString", "47110815129"},
                                       {2013, 0, "Arbeitgeber", "Beispiel AG"},
                                       {2013, 0, "Bruttoarbeitslohn", "6.000,00"},
                                       {2013, 0, "Lohnsteuer", "480,00"},
                                       {2004, 0, "ki1_istAlleinerziehender", "Nein"},
                                       {2004, 0, "ki1_darfEntlastungsbetragAlleinerziehende", "Nein"}}
            << QStringList{"Veranlagungsart=Zusammenveranlagung", "Entlastungsbetrag_24b=0,00", "Einkommen=73.928,00",
                           "Kinderfreibetraege=7.428,00", "ZuVersteuerndesEinkommen=66.500,00",
                           "TariflicheEinkommensteuer=12.758,00", "FestzusetzendeEinkommensteuer=15.086,00",
                           "Solidaritaetszuschlag=701,69", "ZahlungErstattungAbschlusszahlung=-1.065,19"}
            << QStringList{"Einkünfte des Ehegatten", "Splittingtarif)", "Nachzahlung", "1.065,19 €",
                           "Alle Angaben des Falls sind in die Berechnung eingegangen."}
            << QStringList{"0100801=I:2", "0101601=D:2018-03-10", "0101501=I:1", "0100102=U:47110815129", "0200101=E:7000000",
                           "0200102=E:600000", "0200202=E:48000", "0400701=I:0", "0400801=I:0"}
            << qint64(-106519) << false;
        // The relief claimed in the year of the death: from March on, ten
        // twelfths of 1,908 € off the couple's sum of incomes (§24b(3), (4)).
        const QList<Eingabe> ehefrau{{2001, -1, "aa1_VerwitwetSeit", "10.03.2018"},
                                     {2002, -1, "aa6_Vorname", "Anna"},
                                     {2002, -1, "aa6_Name", "Witt"},
                                     {2002, -1, "aa6_Geburtsdatum", "08.09.1978"},
                                     {2002, -1, "aa6_IdentifikationsnummerString", "47110815129"},
                                     {2013, 0, "Arbeitgeber", "Beispiel AG"},
                                     {2013, 0, "Bruttoarbeitslohn", "6.000,00"},
                                     {2013, 0, "Lohnsteuer", "480,00"}};
        QTest::newRow("death in the year, joint assessment, the relief claimed")
            << "todesjahr24b" << true
            << witwer + ehefrau
                   + QList<Eingabe>{{2001, -1, "aa1_Veranlagungsart", "Zusammenveranlagung"},
                                    {2004, 0, "ki1_istAlleinerziehender", "Ja"},
                                    {2004, 0, "ki1_darfEntlastungsbetragAlleinerziehende", "Ja"}}
            << QStringList{"Veranlagungsart=Zusammenveranlagung", "Entlastungsbetrag_24b=1.590,00", "Einkommen=72.338,00",
                           "Kinderfreibetraege=7.428,00", "ZuVersteuerndesEinkommen=64.910,00",
                           "TariflicheEinkommensteuer=12.246,00", "FestzusetzendeEinkommensteuer=14.574,00",
                           "Solidaritaetszuschlag=673,53", "ZahlungErstattungAbschlusszahlung=-525,03"}
            << QStringList{"Entlastungsbetrag für Alleinerziehende", "ab dem Todesmonat des Ehegatten zu: für 10 Monate",
                           "Nachzahlung", "525,03 €", "Alle Angaben des Falls sind in die Berechnung eingegangen."}
            << QStringList{"0100801=I:2", "0101601=D:2018-03-10", "0101501=I:1", "0400501=I:1", "0400701=I:1", "0400801=I:1",
                           "0200101=E:7000000", "0200102=E:600000"}
            << qint64(-52503) << false;
        // Separately: the survivor's child allowances doubled from March
        // (6,809 € against 2,134 € of the benefit), hers up to March; the
        // office assesses separately as chosen: −6,336.06 + 480.00.
        QTest::newRow("death in the year, separate assessment")
            << "todesjahreinzeln" << true
            << witwer + ehefrau
                   + QList<Eingabe>{{2001, -1, "aa1_Veranlagungsart", "Einzelveranlagung von Ehegatten"},
                                    {2004, 0, "ki1_istAlleinerziehender", "Nein"},
                                    {2004, 0, "ki1_darfEntlastungsbetragAlleinerziehende", "Nein"}}
            << QStringList{"Veranlagungsart=Einzelveranlagung", "ZuVersteuerndesEinkommen=67.119,00", "FestzusetzendeEinkommensteuer=19.617,00",
                           "Solidaritaetszuschlag=961,56", "ZahlungErstattungAbschlusszahlung=-5.856,06"}
            << QStringList{"Einzelveranlagung der steuerpflichtigen Person", "6.809,00 €", "2.134,00 €", "62.155,00 €",
                           "ab dem Todesmonat für 10 Monate verdoppelt", "Einzelveranlagung des Ehegatten",
                           "für die 3 Monate bis zum Tod", "Nachzahlung", "5.856,06 €",
                           "Alle Angaben des Falls sind in die Berechnung eingegangen."}
            << QStringList{"0100801=I:2", "0101601=D:2018-03-10", "0101501=I:2", "0200101=E:7000000", "0200102=E:600000",
                           "0200202=E:48000", "0400801=I:0"}
            << qint64(-585606) << false;
        // A divorce in the year: assessed alone by the basic tariff with one
        // parent's allowances, as the status says; the joint assessment that
        // may still be open for the year (§26(1)) is named on the result page
        // and in the check before sending.
        QList<Eingabe> geschieden = witwer;
        geschieden[8] = {2001, -1, "aa1_Familienstand", "geschieden"};
        QTest::newRow("divorced in the year")
            << "geschieden" << false
            << geschieden + QList<Eingabe>{{2001, -1, "aa1_GeschiedenSeit", "15.06.2018"},
                                           {2004, 0, "ki1_istAlleinerziehender", "Nein"},
                                           {2004, 0, "ki1_darfEntlastungsbetragAlleinerziehende", "Nein"}}
            << QStringList{"Veranlagungsart=Grundtabelle", "Einkommen=68.964,00", "Kinderfreibetraege=3.714,00",
                           "ZuVersteuerndesEinkommen=65.250,00", "TariflicheEinkommensteuer=18.783,00",
                           "FestzusetzendeEinkommensteuer=19.947,00", "Solidaritaetszuschlag=1.033,06",
                           "ZahlungErstattungAbschlusszahlung=-6.737,56"}
            << QStringList{"Nicht berücksichtigt", "Geschieden im Steuerjahr", "§ 26 Abs. 1 EStG", "Nachzahlung", "6.737,56 €"}
            << QStringList{"0100801=I:3", "0200101=E:7000000", "0400801=I:0"}
            << qint64(-673756) << true;
        // An employee's prepayments paid, typed on the personal data page:
        // credited in the result, transmitted with their numbers.
        QTest::newRow("prepayments paid")
            << "vorauszahlungen" << false
            << QList<Eingabe>{{2001, -1, "aa1_Vorname", "Erika"},
                              {2001, -1, "aa1_Name", "Muster"},
                              {2001, -1, "aa1_Geburtsdatum", "17.05.1980"},
                              {2001, -1, "aa1_IdentifikationsnummerString", "86095742719"},
                              {2001, -1, "aa1_Strasse", "Lindenstraße"},
                              {2001, -1, "aa1_Hausnummer", "12"},
                              {2001, -1, "aa1_PLZ", "10115"},
                              {2001, -1, "aa1_Ort", "Berlin"},
                              {2001, -1, "aa1_Familienstand", "ledig"},
                              {2001, -1, "aa1_VorauszahlungenESt", "2.000,00"},
                              {2001, -1, "aa1_VorauszahlungenSolZ", "110,00"},
                              {2003, 0, "Arbeitgeber", "Muster GmbH"},
                              {2003, 0, "Bruttoarbeitslohn", "40.000,00"},
                              {2003, 0, "Lohnsteuer", "5.000,00"},
                              {2003, 0, "Solidaritaetszuschlag", "275,00"},
                              {2012, 0, "Einnahmen", "15.000,00"},
                              {2012, 0, "Werbungskosten", "3.000,00"},
                              {2020, -1, "ad31_Steuernummer.Beide", "21/815/08150"},
                              {2021, 0, "Kontoinhaber", "Erika Muster"},
                              {2021, 0, "IBAN", "DE89 3704 0044 0532 0130 00"}}
            << QStringList{"ZuVersteuerndesEinkommen=50.964,00", "FestzusetzendeEinkommensteuer=12.818,00",
                           "Solidaritaetszuschlag=704,99", "Vorauszahlungen=2.110,00",
                           "ZahlungErstattungAbschlusszahlung=-6.137,99"}
            << QStringList{"Geleistete Vorauszahlungen zur Einkommensteuer", "2.000,00 €", "Nachzahlung", "6.137,99 €",
                           "7.818,00 €"}
            << QStringList{"0101701=E:200000", "0101801=E:11000", "0200101=E:4000000"}
            << qint64(-613799) << false;
    }
    void typedComputedAndFiled()
    {
        QFETCH(QString, name);
        QFETCH(bool, beide);
        QFETCH(QList<Eingabe>, eingaben);
        QFETCH(QStringList, erwartet);
        QFETCH(QStringList, details);
        QFETCH(QStringList, uebermittelt);
        QFETCH(qint64, bescheidCent);
        QFETCH(bool, offen);
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare() && office.start());
        Interaction::ScriptGuard script;
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(elsterFuer(beide));
        QString pruefung;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            // What the check of the submission says, should it stop the send.
            if (auto* check = frame->findChild<KLT::ElsterPruefSchritt*>())
                pruefung = check->text()->toPlainText();
            return FilingSteps::sendWithCertificate(frame, office.pki(QStringLiteral("user.pfx")));
        });
        // Entries left aside are named before sending; the user sends all the same.
        if (offen)
            script.expect(Kind::Message).title(QStringLiteral("Nicht berücksichtigte Angaben")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));

        ProgramRun run;
        QStringList rows;
        QString text;
        QList<QPair<QString, QString>> bescheid;
        const QString png = fixture.dir.filePath(name + QStringLiteral(".png"));
        run.then([&] { office.useInProgram(); });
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
                rows = form->getFormView()->rowTexts();
                auto* browser = form->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis"));
                run.check(browser && browser->isVisible(), QStringLiteral("Ergebnistext sichtbar"));
                // As the user reads it: without the soft hyphens of the cells.
                text = browser ? browser->toPlainText().remove(QChar(0x00AD)) : QString();
                w->window()->resize(1280, 800);
                QCoreApplication::processEvents();
                run.check(w->window()->grab().save(png), QStringLiteral("Bild der Ansicht"));
                const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!keep.isEmpty())
                    w->window()->grab().save(QDir(keep).filePath(QStringLiteral("verwitwet_%1.png").arg(name)));
                FilingSteps::sendElectronically();
            })
            .thenWhen([&] { return script.asked().size() >= (offen ? 5 : 4); }, QStringLiteral("Übermittlung bestätigt"),
                      [&] {
                          // The office's assessment, fetched as the user fetches it.
                          kltElsterTaxGui gui(mainWindow());
                          const BesitzerType wer = beide ? BESITZER_BEIDE : BESITZER_STPFL;
                          kltElsterSteuerbescheidData abruf(wer, AbgabeContainer().getSortedAbgabeList({1, 8}, wer));
                          run.check(gui.download(abruf), QStringLiteral("Bescheid abgerufen"));
                          ElsterBDSListe_ liste(ProjektIndex::activeIndex(), 0);
                          if (liste.count() > 0)
                              bescheid = liste.GetAktuellerBescheid().getData().werte;
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(script.verify(), qPrintable(pruefung));

        // The result page against the hand figures.
        for (const QString& paar : erwartet) {
            const QString feld = paar.section(QLatin1Char('='), 0, 0);
            QCOMPARE(feld + QLatin1Char('=') + valueOfRow(rows, feld), paar);
        }
        for (const QString& piece : details)
            QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral("\n") + text));
        QVERIFY(QFileInfo(png).size() > 0);

        // What the office received (its record of the transmission, each
        // value in the transport's storage form): the status and the date of
        // death, the answers of the child's page, the wages and taxes typed;
        // in the year of the death the wife's data with her husband's.
        QCOMPARE(office.protocol().size(), 1);
        const QJsonObject werte = office.firstReceived().value(QStringLiteral("werte")).toObject();
        for (const QString& paar : uebermittelt) {
            const QString kz = paar.section(QLatin1Char('='), 0, 0);
            QVERIFY2(werte.value(kz).toString() == paar.section(QLatin1Char('='), 1),
                     qPrintable(paar + QStringLiteral("\n") + QString::fromUtf8(QJsonDocument(werte).toJson())));
        }
        // The office assesses what it received as the hand figures have it.
        QString erstattung;
        for (const auto& w : bescheid)
            if (w.first == QLatin1String("ZahlungErstattungAbschlusszahlung"))
                erstattung = w.second;
        QCOMPARE(erstattung, QString::number(bescheidCent));
    }
};

QUON_TEST(TestVerwitwetRoad)
#include "tst_verwitwetroad.moc"

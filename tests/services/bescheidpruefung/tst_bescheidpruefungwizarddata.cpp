// The assessment-check data: loading the ELSTER assessment, the program
// value, deviations, the progress of the processing, the check texts and
// dialog entries.
#include "bescheidfall.h"

#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/system/log.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>

using KLT::BescheidpruefungWizardData;

// Builds a tax case for each test, usually with BescheidFall::neu() and setze(), attaches an
// assessment where one is needed, and runs BescheidpruefungWizardData over it. The wizard object
// gets no case handed in: it works on the active one, so the case is filled before the object is
// asked to calculate or read. calcProgrammwerte() supplies the program's side,
// loadElsterBescheid() the office's, and readBescheiddaten() puts both into the table of values
// that marks and objections live in. The tests share the case, the clock, the file properties and
// the text tables, which cleanup() or the test itself puts back. Amounts are in cents.
class TestBescheidpruefungWizardData : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once, ahead of the first test; what is set here holds for the whole run.
    void initTestCase()
    {
        ZeigeSteuer::install();
        // An empty list means no inserted rows. The tests that insert texts end with the same
        // call, so each starts from this state.
        BescheidFall::texte({});
    }
    // Qt Test calls this after each test and after each data row, also when a check has failed.
    // State that several rows would otherwise hand on to each other has to be put back here.
    void cleanup()
    {
        // fixedAmount() pins today's date; left in place, it would shift the days to the deadline
        // in later tests.
        DateHelper::resetClock();
        // The tests do not delete the case they get from BescheidFall::neu(), so it is dropped
        // here. A pointer into the case must not be kept beyond its test.
        DeleteSteuerPtr(true, 0);
        // The recorded program value lies in these properties and is not overwritten once it is
        // there. Left behind, it would count as the first value of the next case.
        kxOptionsGlobal::clearFileProperties();
    }

    // No case is set up, so the getters answer with their defaults: person 1, zeros and empty
    // lists.
    void newObjectIsEmpty()
    {
        BescheidpruefungWizardData data{QString()};
        QCOMPARE(data.getBesitzer(), 1);
        QCOMPARE(data.getAbsender(), 0);
        QCOMPARE(data.getVersandart(), 0);
        QVERIFY(data.getEinsprueche().isEmpty());
        // Starts as true so that the check below proves the call writes false. The returned 0
        // alone could also mean that the deadline is today.
        bool hatFrist = true;
        QCOMPARE(data.getTageBisFristablauf(&hatFrist), 0);
        QVERIFY(!hatFrist);   // unknown, not "today"
        QVERIFY(data.getDialogEinspruenge(QStringLiteral("Nichts")).isEmpty());
    }

    // One joint assessment covers both spouses: the spouse's check reads the
    // paper assessment typed in under the taxpayer. Assessed separately, or
    // with a paper assessment of the spouse's own, each reads their own.
    void spouseReadsTheTaxpayersPaperAssessmentWhenJoint_data()
    {
        QTest::addColumn<int>("veranlagungsart");
        QTest::addColumn<bool>("eigenerBescheid");
        QTest::addColumn<int>("tabelle");
        QTest::addColumn<bool>("gefunden");
        QTest::newRow("joint") << 0 << false << int(BESITZER_STPFL) << true;
        // The taxpayer's assessment exists in this row too, yet the spouse must not find it: the
        // table asked is the spouse's own, and that one is empty.
        QTest::newRow("separate") << int(PersonenList::WahlEinzelveranlagungEhegatten) << false << int(BESITZER_EHEGATTE)
                                  << false;
        QTest::newRow("joint, the spouse's own typed in") << 0 << true << int(BESITZER_EHEGATTE) << true;
    }
    // The first object checks for the spouse and the second for the taxpayer on the same case, so
    // a rule for the spouse that spilled over to the taxpayer would show.
    void spouseReadsTheTaxpayersPaperAssessmentWhenJoint()
    {
        QFETCH(int, veranlagungsart);
        QFETCH(bool, eigenerBescheid);
        QFETCH(int, tabelle);
        QFETCH(bool, gefunden);
        Steuer* fall = BescheidFall::neu();
        BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), DatenTyp(1));
        BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), QStringLiteral("Max"));
        // A 0 in the row means the field is left unset, and the joint assessment is then what
        // applies.
        if (veranlagungsart)
            BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Veranlagungsart"), DatenTyp(veranlagungsart));
        // The paper assessment's date typed in under the taxpayer (and the spouse).
        for (int person : {int(BESITZER_STPFL), int(BESITZER_EHEGATTE)}) {
            // The taxpayer's date is written in every row, the spouse's only where the row asks
            // for it.
            if (person == BESITZER_EHEGATTE && !eigenerBescheid)
                continue;
            DatenBase* table = fall->GetDB(Bds003_::pfad(person), true);
            QVERIFY(table);
            // The date alone makes the assessment count as present; no amounts are typed in here.
            table->getVar(QStringLiteral("Bescheiddatum"), QString(), true)->setValue(DatenTyp(QDate(2019, 9, 2)));
        }
        BescheidpruefungWizardData data{QString()};
        data.setBesitzer(BESITZER_EHEGATTE);
        // Which table is read and whether something is in it are separate questions: in the
        // "separate" row the table is the spouse's and existBescheid() is still false.
        QCOMPARE(data.tabellenBesitzer(), tabelle);
        QCOMPARE(data.existBescheid(), gefunden);
        QCOMPARE(data.isPapierBescheid(), gefunden);
        // The taxpayer's own check reads the taxpayer's in every case.
        BescheidpruefungWizardData stpfl{QString()};
        // The taxpayer's date was written in every row, so this check must find it whatever the
        // spouse has.
        stpfl.setBesitzer(BESITZER_STPFL);
        QCOMPARE(stpfl.tabellenBesitzer(), int(BESITZER_STPFL));
        QVERIFY(stpfl.existBescheid());
    }

    // The amount and its direction are expected separately: -30000 becomes 30000 with the refund
    // flag false.
    void fixedAmount_data()
    {
        QTest::addColumn<QString>("zahlung");  // refund positive, as the tax office gives it
        QTest::addColumn<bool>("erwartetOk");
        QTest::addColumn<qint64>("betrag");
        QTest::addColumn<bool>("erstattung");
        QTest::newRow("refund of 1200") << "120000" << true << qint64(120000) << true;
        QTest::newRow("back payment of 300") << "-30000" << true << qint64(30000) << false;
        // Nothing assessed gives a null amount. Its cents() still reads 0, hence the column of its
        // own for whether an amount exists.
        QTest::newRow("none") << "" << false << qint64(0) << false;
    }
    void fixedAmount()
    {
        QFETCH(QString, zahlung);
        QFETCH(bool, erwartetOk);
        QFETCH(qint64, betrag);
        QFETCH(bool, erstattung);
        Steuer* fall = BescheidFall::neu();
        QList<QPair<QString, QString>> werte;
        // For the empty row the field is left out of the assessment altogether, rather than
        // written as empty or zero.
        if (!zahlung.isEmpty())
            werte.append({QStringLiteral("ZahlungErstattungAbschlusszahlung"), zahlung});
        // Gives the assessment a value in every row, so that the "none" row tests a missing
        // payment and not an assessment without values.
        werte.append({QStringLiteral("Kirchensteuer"), QStringLiteral("0")});
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid(werte));
        BescheidpruefungWizardData data{QString()};
        data.loadElsterBescheid();
        // Null has to be checked apart from the cents, which are 0 for a missing amount as well as
        // for an assessed zero.
        QCOMPARE(data.getFestsetzungsbetrag().isNull(), !erwartetOk);
        QCOMPARE(data.getFestsetzungsbetrag().cents(), betrag);
        QCOMPARE(data.isBescheidErstattung(), erstattung);
        // The date starts the deadline: three days on is 5.9.2019, a month from then is Saturday
        // 5.10.2019, and the end moves to the next working day.
        QCOMPARE(data.getBescheiddatum().toQDate(), QDate(2019, 9, 2));
        QCOMPARE(data.getElsterSteuernummer(), QStringLiteral("21/815/08150"));
        // 2.9.2019 in Berlin: the deadline is Monday 7.10.2019.
        QCOMPARE(data.getFristablauf().toQDate(), QDate(2019, 10, 7));
        // The remaining days count from DateHelper's date, so it is pinned to get a fixed result:
        // from 1.10. to 7.10. are 6 days.
        DateHelper::setToday(QDate(2019, 10, 1));
        QCOMPARE(data.getTageBisFristablauf(), 6);
    }

    // The shipped sample "Steuerbescheid prüfen" holds its assessment as
    // typed in from paper (no ELSTER assessment): the check shows its date
    // and deadline, compares its values with the program's and a point of
    // it can be objected to. Values from the sample's configuration.
    void sampleAssessmentIsChecked()
    {
        // Year, mode and active project are global and are set before the sample is generated into
        // project 0, as the wizard object later reads the active case.
        GlobalInst::instance().setSteuerjahr(2018);
        KLT::Project::setAvailibleModi(EST);
        KLT::Project::setCurrentModi(EST);
        ProjektIndex::setActiveIndex(0);
        const SampleCaseGenerator::Result r = SampleCaseGenerator::generate(
            QuonTest::sourceDir() + QStringLiteral("/resources/samples/konfigurator_bescheid.conf2018"), ProjektIndex(0));
        // Stops here with the generator's own text if the sample could not be built; the checks
        // below would only fail with less to go on.
        QVERIFY2(r.ok(), qPrintable(r.text));
        BescheidpruefungWizardData data{QString()};
        QVERIFY(data.existBescheid());
        QVERIFY(data.isPapierBescheid());
        // The program's side is calculated first and the office's loaded after it. The difference
        // checked below needs both.
        data.calcProgrammwerte();
        data.loadElsterBescheid();
        QCOMPARE(data.getBescheiddatum().toQDate(), QDate(2019, 7, 22));
        // Known three days after 22.7.2019, a month from then is Sunday
        // 25.8.2019: the deadline is Monday 26.8.2019.
        QCOMPARE(data.getFristablauf().toQDate(), QDate(2019, 8, 26));
        QCOMPARE(data.getBescheidjahr(), 2018);
        // The office settles its own figures against what was withheld:
        // 10,283 + 565.56 + 822.64 = 11,671.20 assessed, 11,025 + 606.37 +
        // 882 = 12,513.37 withheld (the wage certificate): a refund of 842.17.
        QCOMPARE(data.getFestsetzungsbetrag().cents(), qint64(84217));
        QVERIFY(data.isBescheidErstattung());
        // Against the program's back payment the refund is wholly in the
        // taxpayer's favour: 842.17 + the back payment.
        QVERIFY(!data.isProgrammErstattung());
        // getProgrammwert() is an amount without sign, its direction is in isProgrammErstattung().
        // A back payment counts as negative in office minus program, so subtracting it adds its
        // amount: for 100.00 it would be 842.17 + 100.00 = 942.17.
        QCOMPARE(data.getDifferenz().cents(), qint64(84217) + data.getProgrammwert().cents());
        // Fills the table of values; getBds003() is asked only afterwards.
        data.readBescheiddaten();
        Bds003_* table = data.getBds003();
        QVERIFY(table);
        const struct { const char* name; qint64 cents; } amt[] = {
            {"ZuVersteuerndesEinkommen", 4443200}, {"FestzusetzendeEinkommensteuer", 1028300},
            {"Solidaritaetszuschlag", 56556}, {"Kirchensteuer", 82264},
            {"ZahlungErstattungAbschlusszahlung", 84217}};
        // For each name the row must exist, be marked as present in the assessment, hold the
        // office's amount and have a program amount beside it. The name is passed as the message,
        // so a failure tells which value it was.
        for (const auto& a : amt) {
            TBescheidWerte* w = table->getWerte(QString::fromLatin1(a.name));
            QVERIFY2(w, a.name);
            QVERIFY2(w->isVorhanden(), a.name);
            QCOMPARE(w->amtBetrag().cents(), a.cents);
            QVERIFY2(!w->programmBetrag().isNull(), a.name);
        }
        // The values typed in survive a second read of the table.
        data.readBescheiddaten();
        // Fetched anew after the second read instead of relying on the pointer from before it.
        table = data.getBds003();
        QCOMPARE(table->getWerte(QStringLiteral("FestzusetzendeEinkommensteuer"))->amtBetrag().cents(), qint64(1028300));
        QCOMPARE(table->getLesemodus(), 1);
    }

    // Only "4" marks an amended assessment. The "x" row makes sure that a value that is no number
    // counts as not amended.
    void amendedAssessment_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("geaendert");
        QTest::newRow("3") << "3" << false;
        QTest::newRow("4") << "4" << true;
        QTest::newRow("x") << "x" << false;
    }
    void amendedAssessment()
    {
        QFETCH(QString, art);
        QFETCH(bool, geaendert);
        Steuer* fall = BescheidFall::neu();
        // The kind travels as an ordinary value of the assessment, under the field name
        // "0680000853", and is evaluated after loading.
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("0680000853"), art}}));
        BescheidpruefungWizardData data{QString()};
        data.loadElsterBescheid();
        QCOMPARE(data.isGeaenderterBescheid(), geaendert);
    }

    // Calculates twice with a changed case in between. The current value has to follow the change,
    // while the recorded one keeps the first result.
    void programValueIsRecordedOncePerCase()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(4000000));
        BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(700000));
        BescheidpruefungWizardData data{QString()};
        data.calcProgrammwerte();
        const EuroType erster = data.getProgrammwert();
        QVERIFY(!erster.isNull());
        QCOMPARE(data.getGemerkterProgrammwert(), erster);
        // The recorded value is also looked up where it is stored, under the key for person 1, so
        // it belongs to the case's properties and not just to this object.
        QCOMPARE(kxOptionsGlobal::getOptionData(BescheidpruefungWizardData::programmwertKey(1), QStringLiteral("FileProperties")).toEuro().cents(),
                 erster.cents());
        // 1,000 more withheld on the same wages changes the result by that much, enough to tell
        // the two values apart.
        BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(800000));
        // Asks for a new computation, as the withheld tax was changed directly in the case after
        // the first one.
        ProjektIndex(0).getSteuerberechnungPtr()->setBerechnungNoetig(true);
        data.calcProgrammwerte();
        QVERIFY(data.getProgrammwert() != erster);
        QCOMPARE(data.getGemerkterProgrammwert(), erster);
    }

    // The check's details list the comparisons the law makes with the
    // computation's details, the Riester deduction's among them (§10a(2);
    // docs/taxcalc.md, "Riester contributions"): wages 40,000 and 1,925 €
    // paid save 724 € against the allowance of 175 €.
    void comparisonsHoldTheRiesterDeduction()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("10115"));
        BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(4000000));
        BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(700000));
        BescheidFall::setze(fall, QStringLiteral("Av_[M]\\Av0001_\\Beitraege"), EuroType::fromCents(192500));
        // The previous year's income sets the contribution needed for the full allowance: 4 % of
        // 40,000 is 1,600, less 175 leaves 1,425. The 1,925 paid is above that, and with the
        // allowance it makes 2,100, the most that can be deducted.
        BescheidFall::setze(fall, QStringLiteral("Av_[M]\\Av0001_\\EinnahmenVorjahr"), EuroType::fromCents(4000000));
        BescheidpruefungWizardData data{QString()};
        // Asked without calcProgrammwerte() beforehand: the comparisons must be available from the
        // filled case alone.
        const QString html = data.getVergleichsrechnungenHtml();
        // Each piece is searched for by itself, so wording and markup between them may change. A
        // failure prints the missing piece together with the whole HTML.
        for (const char* piece : {"Günstigerprüfung der Altersvorsorgebeiträge", "§ 10a Abs. 2 EStG",
                                  "Steuerersparnis durch den Sonderausgabenabzug", "724,00 €", "Anspruch auf Altersvorsorgezulage",
                                  "175,00 €", "Der Abzug ist günstiger"})
            QVERIFY2(html.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QLatin1Char('\n') + html));
    }

    // The program value is the computation's whole result, church tax and
    // surcharge included, as the office assesses them together. The single
    // employee in Cologne of docs/taxcalc.md ("what the wage certificate and
    // the further pages carry"): 7,640.58 withheld less 6,105 + 335.77 +
    // 549.45 is a refund of 650.36 €, not the 599.24 € without church tax.
    // Not a church member (nothing withheld for it, no special expense):
    // taxable income 33,000, tariff 6,298, surcharge 346.39; 7,040.01 less
    // 6,644.39 is a refund of 395.62 €.
    void programValueHoldsChurchTax_data()
    {
        // An empty religion means no church member; the test then leaves out both the religion and
        // the church tax withheld.
        QTest::addColumn<QString>("religion");
        QTest::addColumn<qint64>("programmwert");
        QTest::newRow("Roman Catholic, Cologne") << "rk" << qint64(65036);
        QTest::newRow("no church") << "" << qint64(39562);
    }
    // Compares the same figure in four places: the program value, the recorded value, the
    // computation sheet and the office's assessment. With all four equal there must be no
    // deviation.
    void programValueHoldsChurchTax()
    {
        QFETCH(QString, religion);
        QFETCH(qint64, programmwert);
        Steuer* fall = BescheidFall::neu();
        const QString lst = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\");
        // Wages and deductions of the certificate in cents. Withheld are 6,673.00 + 367.01 +
        // 600.57 = 7,640.58; the insurance contributions count as special expenses.
        const struct { const char* feld; qint64 cents; } lohn[] = {
            {"Bruttoarbeitslohn", 4200000}, {"Lohnsteuer", 667300}, {"Solidaritaetszuschlag", 36701},
            {"Kirchensteuer", 60057}, {"RentenversicherungAN", 390600}, {"RentenversicherungAG", 390600},
            {"KrankenversicherungAN", 348600}, {"PflegeversicherungAN", 64050}, {"ArbeitslosenversicherungAN", 63000}};
        // Without a religion the church tax is skipped, which leaves 6,673.00 + 367.01 = 7,040.01
        // withheld.
        for (const auto& l : lohn)
            if (!religion.isEmpty() || QByteArray(l.feld) != "Kirchensteuer")
                BescheidFall::setze(fall, lst + QString::fromLatin1(l.feld), EuroType::fromCents(l.cents));
        // 25 km on 220 days at 0.30 € are 1,650; with 350 for work equipment that makes 2,000 of
        // expenses and leaves 40,000 of the 42,000. Donations of 200 and about 6,800 of insurance
        // contributions bring it down to the taxable 33,000 of the case without church tax.
        BescheidFall::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Entfernungskm"), DatenTyp(25));
        BescheidFall::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitstage"), DatenTyp(220));
        BescheidFall::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel"), EuroType::fromCents(35000));
        BescheidFall::setze(fall, QStringLiteral("So_[M]\\So0001_\\Spenden"), EuroType::fromCents(20000));
        // The church tax rate depends on the federal state: in Cologne it is 9 %, and 9 % of 6,105
        // is the 549.45 expected.
        BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("50667"));
        if (!religion.isEmpty())
            BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Religion"), religion);
        // The office's assessment, refund positive as it gives it.
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("ZahlungErstattungAbschlusszahlung"),
                                                                 QString::number(programmwert)}}));
        BescheidpruefungWizardData data{QString()};
        data.calcProgrammwerte();
        data.loadElsterBescheid();
        QCOMPARE(data.getProgrammwert().cents(), programmwert);
        // The value compared above has no sign, so the direction is checked as well; a back
        // payment of the same size would pass otherwise.
        QVERIFY(data.isProgrammErstattung());
        // The properties were empty before this row, so the first calculation is the one recorded.
        QCOMPARE(data.getGemerkterProgrammwert().cents(), programmwert);
        // The computation sheet's result is the same figure.
        const TSteuer* t = ProjektIndex(0).getSteuerberechnungPtr()->SteuerBerechnung(true);
        QVERIFY(t);
        QCOMPARE(t->euro(QStringLiteral("ZahlungErstattungAbschlusszahlung")).cents(), programmwert);
        QCOMPARE(data.getFestsetzungsbetrag().cents(), programmwert);
        // The assessment was built from the expected value itself, so office and program agree to
        // the cent.
        QVERIFY(!data.hatAbweichung());
        QCOMPARE(data.getDifferenz().cents(), qint64(0));
    }

    // A recorded zero is a value like any other. If it were taken for "nothing recorded", the
    // calculation would replace it with the current 500.
    void recordedZeroStaysZero()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(50000));
        // Written before the calculation, as if an earlier check had recorded it.
        kxOptionsGlobal::updateOptionData(DatenTyp(EuroType::fromCents(0)), BescheidpruefungWizardData::programmwertKey(1),
                                          QStringLiteral("FileProperties"));
        BescheidpruefungWizardData data{QString()};
        data.calcProgrammwerte();
        // 500 withheld and no wages entered: no tax is due and the whole amount comes back.
        QCOMPARE(data.getProgrammwert().cents(), qint64(50000));
        // Null would mean nothing recorded, so it is ruled out before the cents are compared.
        QVERIFY(!data.getGemerkterProgrammwert().isNull());
        QCOMPARE(data.getGemerkterProgrammwert().cents(), qint64(0));
        // The deviation is measured against the recorded 0, not the current 500: it exists exactly
        // when the office's amount is other than zero.
        QVERIFY(data.hatAbweichung() == (data.getFestsetzungsbetrag().cents() != 0));
    }

    // The expected difference is office minus program, refunds positive: 700 - 500 = 200 in the
    // taxpayer's favour. A negative result is to their disadvantage.
    void difference_data()
    {
        QTest::addColumn<QString>("zahlung");
        QTest::addColumn<qint64>("lohnsteuer");
        QTest::addColumn<qint64>("differenz");
        // The program's refund of 500 (wage tax withheld, no tax due).
        QTest::newRow("refund 200 higher") << "70000" << qint64(50000) << qint64(20000);
        // 350 - 500 = -150: still a refund, but a smaller one than calculated.
        QTest::newRow("refund 150 lower") << "35000" << qint64(50000) << qint64(-15000);
        // The same amount with the other sign: the office wants 500 back
        // where the program refunds 500; the sign counts.
        QTest::newRow("back payment of the refund's amount") << "-50000" << qint64(50000) << qint64(-100000);
    }
    void difference()
    {
        QFETCH(QString, zahlung);
        QFETCH(qint64, lohnsteuer);
        QFETCH(qint64, differenz);
        Steuer* fall = BescheidFall::neu();
        // Only withheld tax is entered, no wages, so the program's refund is exactly this amount.
        BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(lohnsteuer));
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("ZahlungErstattungAbschlusszahlung"), zahlung}}));
        BescheidpruefungWizardData data{QString()};
        data.calcProgrammwerte();
        data.loadElsterBescheid();
        QVERIFY(data.isProgrammErstattung());
        QCOMPARE(data.getDifferenz().cents(), differenz);
        // Only one calculation has run, so recorded and current program value are the same and
        // both questions must be answered with yes.
        QVERIFY(data.hatAbweichung());
        QVERIFY(data.hatAktuelleAbweichung());
    }

    // The name's ending decides which pair is compared: _TXT the texts, _INT the numbers, anything
    // else the amounts. As only the amounts differ in the test, a deviation shows that the amounts
    // were compared.
    void deviationByKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("abweichend");
        // Program and office differ in the amount only.
        QTest::newRow("text") << "Finanzamt_TXT" << false;
        QTest::newRow("number") << "Kinder_INT" << false;
        QTest::newRow("money") << "Betrag" << true;
        // With both endings in the name, text and number agree in the test's data; only a
        // comparison of the amounts would report a deviation.
        QTest::newRow("text before number") << "X_TXT_INT" << false;
    }
    // Fills one row of the taxpayer's table by hand, without an assessment or a calculation, so
    // that nothing but the name decides the outcome.
    void deviationByKind()
    {
        QFETCH(QString, name);
        QFETCH(bool, abweichend);
        Steuer* fall = BescheidFall::neu();
        // GetDB() returns the general base type; the cast and the check after it make sure that
        // the path really leads to the expected table.
        auto* table = dynamic_cast<Bds003_*>(fall->GetDB(Bds003_::pfad(1), true));
        QVERIFY(table);
        // The row is created by its index, but isAbweichend() finds it by the content of "Name",
        // which is set next.
        auto* w = dynamic_cast<TBescheidWerte*>(table->GetDB(QStringLiteral("Bdw_{1}"), true));
        QVERIFY(w);
        w->set("Name", name);
        w->set("ProgrammBetrag", EuroType::fromCents(100));
        w->set("AmtBetrag", EuroType::fromCents(200));
        w->set("ProgrammText", QStringLiteral("a"));
        w->set("AmtText", QStringLiteral("a"));
        w->set("ProgrammZahl", 1);
        w->set("AmtZahl", 1);
        // Marks the row as read, which isAbweichend() passes on through its second argument.
        w->setGelesen(true);
        BescheidpruefungWizardData data{QString()};
        bool gelesen = false;
        QCOMPARE(data.isAbweichend(name, &gelesen), abweichend);
        QVERIFY(gelesen);
        // An unknown name gives false as well, so the flag has to tell "no deviation" from
        // "nothing read". It is still true from the call above, which shows that the call resets
        // it.
        QVERIFY(!data.isAbweichend(QStringLiteral("Unbekannt"), &gelesen));
        QVERIFY(!gelesen);
    }

    // Follows one read from the progress signals to the finished table. The case holds no income,
    // so the program's tax is below whatever the office assesses.
    void processingRunsNineSteps()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("500000")},
                                                                {QStringLiteral("ZahlungErstattungAbschlusszahlung"), QStringLiteral("-20000")}}));
        // The case starts without this entry, so the read has to cope with its absence.
        QVERIFY(!fall->findDB(QStringLiteral("Losst_[M]\\Bds003_[0]\\Bds006_")));
        BescheidpruefungWizardData data{QString()};
        // The signal is overloaded; qOverload picks the version with the range. All three spies
        // must be connected before the read, or they would miss its signals.
        QSignalSpy start(&data, qOverload<QString, int, int, bool, bool>(&BescheidpruefungWizardData::progressBarStart));
        QSignalSpy step(&data, &BescheidpruefungWizardData::progressBarStep);
        QSignalSpy stop(&data, &BescheidpruefungWizardData::progressBarStop);
        data.readBescheiddaten();
        QCOMPARE(start.size(), 1);
        // Arguments 1 and 2 are the range of the bar, 0 to 9. The number of steps must match its
        // end, so a step added to the processing needs a higher maximum as well.
        QCOMPARE(start.first().at(1).toInt(), 0);
        QCOMPARE(start.first().at(2).toInt(), 9);
        QCOMPARE(step.size(), 9);
        QCOMPARE(stop.size(), 1);
        Bds003_* table = data.getBds003();
        QVERIFY(table);
        const TBescheidWerte* est = table->getWerte(QStringLiteral("FestzusetzendeEinkommensteuer"));
        QVERIFY(est && est->isVorhanden());
        QCOMPARE(est->amtBetrag().cents(), qint64(500000));
        // The office assesses 5,000 where the program finds no tax, which is to the taxpayer's
        // disadvantage.
        QCOMPARE(est->status(), int(TBescheidWerte::ZuUngunsten));
        // The table gets an entry for every known variable, not just for the two in this
        // assessment.
        QCOMPARE(table->alleVariablenNamen().size(), kx_bescheidVariablen().size());
    }

    // A new read refreshes the values but must not touch what the user has entered: the objection
    // mark and its text on the row, and the parts of the letter on the table.
    void marksAndLetterSurviveANewRead()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("Kirchensteuer"), QStringLiteral("100")}}));
        BescheidpruefungWizardData data{QString()};
        data.readBescheiddaten();
        Bds003_* table = data.getBds003();
        // The marks are set on the table's rows, not on the wizard object, whose own list stays
        // unchanged until collectEinsprueche().
        table->getWerte(QStringLiteral("Kirchensteuer"))->setEinspruch(TBescheidWerte::EinspruchJa);
        table->getWerte(QStringLiteral("Kirchensteuer"))->setEinspruchText(QStringLiteral("<p>Ich bin nicht Mitglied.</p>"));
        table->setBriefkopf(QStringLiteral("Mein Kopf"));
        table->setEinleitung(QStringLiteral("Meine Einleitung"));
        table->setGrussformel(QStringLiteral("Gruß"));
        data.readBescheiddaten();
        table = data.getBds003();
        QCOMPARE(table->getWerte(QStringLiteral("Kirchensteuer"))->einspruch(), int(TBescheidWerte::EinspruchJa));
        QCOMPARE(table->getWerte(QStringLiteral("Kirchensteuer"))->einspruchText(), QStringLiteral("<p>Ich bin nicht Mitglied.</p>"));
        QCOMPARE(table->getBriefkopf(), QStringLiteral("Mein Kopf"));
        QCOMPARE(table->getEinleitung(), QStringLiteral("Meine Einleitung"));
        QCOMPARE(table->getGrussformel(), QStringLiteral("Gruß"));
        // Builds the list from the marks in the table. The single mark gives a single entry, whose
        // second part is the variable's name.
        data.collectEinsprueche();
        QCOMPARE(data.getEinsprueche().size(), 1);
        QCOMPARE(data.getEinsprueche().first().second, QStringLiteral("Kirchensteuer"));
    }

    // reset() divides the object's state: person and the AdV flag go back to their defaults, while
    // the list of objections and the recorded program value stay.
    void resetKeepsObjectionsAndRecordedValue()
    {
        BescheidFall::neu();
        BescheidpruefungWizardData data{QString()};
        data.calcProgrammwerte();
        data.setEinsprueche({{QStringLiteral("A"), QStringLiteral("a")}});
        data.setBesitzer(2);
        data.setAdV(true);
        // Taken before the reset, to have something to compare with afterwards.
        const EuroType gemerkt = data.getGemerkterProgrammwert();
        data.reset();
        QCOMPARE(data.getBesitzer(), 1);
        QVERIFY(!data.isAdV());
        QCOMPARE(data.getEinsprueche().size(), 1);
        QCOMPARE(data.getGemerkterProgrammwert(), gemerkt);
    }

    // resetEinsprueche() goes through the object's list and clears the row of each name in the
    // table. A name without a row is logged and passed over.
    void resetEinspruecheLogsUnknownAndGoesOn()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({}));
        BescheidpruefungWizardData data{QString()};
        data.readBescheiddaten();
        TBescheidWerte* w = data.getBds003()->getWerte(QStringLiteral("Kirchensteuer"));
        w->setEinspruch(TBescheidWerte::EinspruchJa);
        w->setEinspruchPosition(2);
        w->setEinspruchText(QStringLiteral("x"));
        // The unknown name comes first: if the loop ended there, the church tax row behind it
        // would keep its mark.
        data.setEinsprueche({{QStringLiteral("Weg"), QString()}, {QStringLiteral("Kirchensteuer"), QString()}});
        // Drops earlier messages, so that the one found below comes from this call.
        KltPlatformApi::LogCapture::clear();
        data.resetEinsprueche();
        // The pointer from before the call is used again: the row itself is cleared, not replaced.
        // A position of -1 stands for none.
        QCOMPARE(w->einspruch(), int(TBescheidWerte::EinspruchNein));
        QCOMPARE(w->einspruchPosition(), -1);
        QVERIFY(w->einspruchText().isEmpty());
        bool logged = false;
        for (const auto& a : KltPlatformApi::LogCapture::asserts())
            logged = logged || a.text == QLatin1String("Variable nicht gefunden: Weg");
        QVERIFY(logged);
    }

    // Without a table there are no marks to collect, and the list set beforehand must not survive
    // as if it had been collected.
    void collectWithoutTableIsEmpty()
    {
        BescheidFall::neu();
        BescheidpruefungWizardData data{QString()};
        data.setEinsprueche({{QStringLiteral("A"), QStringLiteral("a")}});
        data.collectEinsprueche();
        QVERIFY(data.getEinsprueche().isEmpty());
    }

    // Each row gives the key asked for and the text, keyword and ids expected back. The keyword
    // comes from the last matching row and without its blanks, as "zweites" in the first case
    // shows.
    void checkTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("mitBedingung");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("schlagwort");
        QTest::addColumn<QStringList>("mbids");
        QTest::newRow("two rows joined") << "ZWEI" << true << "ab" << "zweites" << QStringList{"1", "2"};
        // The text FOO_1 is itself a key, so its rows replace it: "f1" and "f2" joined, with their
        // id 7 instead of 8, while the keyword stays that of the first key. The condition "0" on
        // "f1" is not applied here.
        QTest::newRow("text is a key") << "VERWEIS" << true << "f1f2" << "verweis" << QStringList{"7"};
        // No row has the key FOO_2, so the text stays as it is.
        QTest::newRow("text looks like a key") << "OHNE" << true << "FOO_2" << "ohne" << QStringList{"9"};
        // The empty part in "12,,14" is dropped and does not become an empty id.
        QTest::newRow("ids with a gap") << "LUECKE" << true << "l" << "luecke" << QStringList{"12", "14"};
        QTest::newRow("false condition") << "BED" << true << "immer" << "immer" << QStringList{};
        // Same key as before, but with conditions ignored: the row with condition "0" comes in and
        // goes first.
        QTest::newRow("without conditions") << "BED" << false << "nieimmer" << "immer" << QStringList{};
        // A condition of nothing but blanks counts as none, so the row applies.
        QTest::newRow("blank condition") << "LEER" << true << "leer" << "leer" << QStringList{};
        QTest::newRow("names itself") << "SELBST" << true << "SELBST" << "selbst" << QStringList{"3"};
        // A reference is followed once only. ZYK_A leads to ZYK_B, whose text "ZYK_A" is returned
        // unresolved together with its id 5, so keys that name each other cannot loop.
        QTest::newRow("cycle") << "ZYK_A" << true << "ZYK_A" << "a" << QStringList{"5"};
    }
    void checkTexts()
    {
        QFETCH(QString, key);
        QFETCH(bool, mitBedingung);
        QFETCH(QString, text);
        QFETCH(QString, schlagwort);
        QFETCH(QStringList, mbids);
        // The columns are key, condition, text, keyword and ids, in this order.
        const QString ins = QStringLiteral("INSERT INTO Bescheidpruefungstexte VALUES ('%1', '%2', '%3', '%4', '%5')");
        BescheidFall::texte({ins.arg("ZWEI", "", "a", "erstes", "1"), ins.arg("ZWEI", "", "b", " zweites ", "2"),
                             ins.arg("VERWEIS", "", "FOO_1", "verweis", "8"), ins.arg("FOO_1", "0", "f1", "x", "7"),
                             ins.arg("FOO_1", "", "f2", "y", ""), ins.arg("OHNE", "", "FOO_2", "ohne", "9"),
                             ins.arg("LUECKE", "", "l", "luecke", "12,,14"), ins.arg("BED", "0", "nie", "nie", ""),
                             ins.arg("BED", "", "immer", "immer", ""), ins.arg("LEER", "   ", "leer", "leer", ""),
                             ins.arg("SELBST", "", "SELBST", "selbst", "3"), ins.arg("ZYK_A", "", "ZYK_B", "a", "4"),
                             ins.arg("ZYK_B", "", "ZYK_A", "b", "5")});
        Steuer* fall = BescheidFall::neu();
        // The texts are given only if the case has the assessment table; an empty one is enough.
        fall->GetDB(Bds003_::pfad(1), true);
        BescheidpruefungWizardData data{QString()};
        QString wort;
        QStringList ids;
        QCOMPARE(data.getBescheidpruefungstext(key, wort, ids, mitBedingung), text);
        QCOMPARE(wort, schlagwort);
        QCOMPARE(ids, mbids);
        BescheidFall::texte({});
    }

    // The text exists and its key matches, but the case has no assessment table, so the result is
    // empty.
    void noTableNoText()
    {
        BescheidFall::texte({QStringLiteral("INSERT INTO Bescheidpruefungstexte VALUES ('A', '', 'a', 'a', '1')")});
        BescheidFall::neu();
        BescheidpruefungWizardData data{QString()};
        QString wort;
        // Filled beforehand to show that the ids are left untouched when there is no table, rather
        // than emptied.
        QStringList ids{QStringLiteral("x")};
        QVERIFY(data.getBescheidpruefungstext(QStringLiteral("A"), wort, ids, true).isEmpty());
        QCOMPARE(ids, QStringList{QStringLiteral("x")});
        BescheidFall::texte({});
    }

    // Needs no case or table, unlike the check texts: the entries depend on the variable and the
    // condition alone.
    void dialogEntries()
    {
        // The columns are condition, variable, path and title.
        const QString ins = QStringLiteral("INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('%1', '%2', '%3', '%4')");
        // A $FOCUS at the end of the path is cut off together with its backslash, while one in the
        // middle stays. The third entry never appears because of its condition "0".
        BescheidFall::texte({ins.arg("", "V", "a\\$FOCUS", "Eins"), ins.arg("", "V", "b\\$FOCUS\\c", "Zwei"),
                             ins.arg("0", "V", "nie", "Drei"), ins.arg("", "W", "w", "Vier")});
        BescheidpruefungWizardData data{QString()};
        const QVector<DialogEinsprung> v = data.getDialogEinspruenge(QStringLiteral("V"));
        // Three entries belong to V; the two that apply keep the order they were inserted in.
        QCOMPARE(v.size(), 2);
        QCOMPARE(v.at(0).getPfad(), QStringLiteral("a"));
        QCOMPARE(v.at(0).getTitel(), QStringLiteral("Eins"));
        QCOMPARE(v.at(1).getPfad(), QStringLiteral("b\\$FOCUS\\c"));
        QCOMPARE(data.getDialogEinspruenge(QStringLiteral("W")).size(), 1);
        BescheidFall::texte({});
    }
};

// Makes the class the test run by this program. The moc file is included after it because a
// Q_OBJECT class declared in a source file needs its generated code in the same file.
QUON_TEST(TestBescheidpruefungWizardData)
#include "tst_bescheidpruefungwizarddata.moc"

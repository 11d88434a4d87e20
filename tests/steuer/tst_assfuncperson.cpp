/*
 * Checks the parser functions that answer questions about the persons of a case: assessment type,
 * state, disability, children, wage tax and properties by person index. Most tests build the
 * couple with paar(), send a function name and arguments through call() and compare text, type and
 * captured asserts, so the expected values rest on the facts set in paar(). Tests about a
 * particular record pass a parseStruct as context. The entry amount is checked apart from this,
 * against the wage tax calculation itself. init() and cleanup() set and reset the global year,
 * mode and log around every row.
 */
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnberechnung.h>
#include <steuer/assfunc.h>
#include <steuer/assfunc_person.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/steuer/assicall.h>
#include <tests/support/testmain.h>

namespace {

using TaxTestCase::setze;

using AssiTest::asserts;
using AssiTest::Call;
using AssiTest::call;

// A married couple in Bayern (taxpayer) whose spouse lives in Berlin, one
// child born 1 March 2002.
Steuer* paar()
{
    // Uses the active index, so the parser functions, which look at the active case, find this one
    // without further setup.
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setSteuerjahr(2018);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 1);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("Erika"));
    // The taxpayer gets a postcode but no state, unlike the spouse below; the rows expecting
    // Bayern for the taxpayer depend on it.
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("80331"));
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Geburtsdatum", QStringLiteral("03.04.1980"));
    // The taxpayer has only a first name and the spouse only a surname, so a getPN answer shows
    // which of the two was read.
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Name", QStringLiteral("Muster"));
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Bundesland", 3);
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_GradBehinderung", 50);
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_MerkzeichenG", true);
    // The child turns 16 on 1 March 2018, inside the tax year, which is what the age rows in
    // answers_data() are built around.
    setze(fall, "Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Geburtsdatum", QStringLiteral("01.03.2002"));
    return fall;
}

} // namespace

class TstAssFuncPerson : public QObject
{
    Q_OBJECT

private slots:
    // The entry amount is the last yearly wage the general table leaves
    // free: one euro more bears wage tax.
    void eingangsbetragIsWhereTheTableStarts_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<int>("klasse");
        for (int jahr : {2018, 2019, 2020})
            for (int k = 1; k <= 6; ++k)
                QTest::newRow(qPrintable(QStringLiteral("%1 class %2").arg(jahr).arg(k))) << jahr << k;
    }
    // A year the wage tax has no amounts for has no table either (it was
    // once searched with the amounts of another year).
    void eingangsbetragOfAnUnknownYear()
    {
        // 2017 and 2021 lie just outside the years 2018 to 2020 tested with amounts; 0 stands for
        // "no amount known".
        QCOMPARE(AssiPerson::eingangsbetrag(2021, 1), 0.0);
        QCOMPARE(AssiPerson::eingangsbetrag(2017, 3), 0.0);
    }
    void eingangsbetragIsWhereTheTableStarts()
    {
        QFETCH(int, jahr);
        QFETCH(int, klasse);
        // Computes the yearly wage tax independently for a given wage, with a fresh calculation on
        // each call. eingangsbetrag() receives only year and class, so the fixed insurance
        // settings here must match what it assumes, or the limit would shift.
        const auto steuer = [&](double euro) {
            KLT::Lohnberechnung l;
            l.setBrutto(EuroType(euro));
            l.setSteuerklasse(klasse);
            l.setJahr(jahr);
            l.setLohnzahlungszeitraum(KLT::Lohnberechnung::Jahr);
            l.setKVTyp(1);
            l.setPVTyp(1);
            l.setRVTyp(1);
            l.setAVTyp(1);
            l.setPVKinderErzogen(true);
            l.rechnung();
            return l.getLohnsteuerJahr().cents();
        };
        const double frei = AssiPerson::eingangsbetrag(jahr, klasse);
        // Both sides of the limit are needed: an amount too low would pass this line alone, and
        // one too high would pass only the next.
        QCOMPARE(steuer(frei), qint64(0));
        QVERIFY(steuer(frei + 1) > 0);
        // The absolute bounds catch a limit that agrees with the table but is implausible, which
        // the two comparisons above cannot notice.
        if (klasse == 1)
            QVERIFY2(frei > 11000 && frei < 14000, qPrintable(QString::number(frei)));
        if (klasse == 3)
            QVERIFY(frei > 2 * 11000);
    }

    void init()
    {
        // Set in addition to the year in paar(), because withoutCaseDefaults() runs with no case
        // to take a year from.
        GlobalInst::instance().setSteuerjahr(2018);
        KLT::Project::setCurrentModi(1);
        KltPlatformApi::LogCapture::clear();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        KLT::Project::setCurrentModi(0);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("logged");
        QTest::newRow("joint") << "isStpflVeranlagung" << "ZUSAMMENVERANLAGUNG" << "1" << 1 << "";
        // Keywords are case-sensitive, and a lower-case one is answered 0 without an assert.
        // Function names are more tolerant: "DarfRechnungVeranlagung" and
        // "darfRechnungVeranlagung" are both handled in the rows below.
        QTest::newRow("keyword lower case") << "isStpflVeranlagung" << "zusammenveranlagung" << "0" << 1 << "";
        QTest::newRow("type") << "getStpflVeranlagung" << "" << "2" << 1 << "";
        QTest::newRow("may separate") << "DarfRechnungVeranlagung" << "BESONDEREVERANLAGUNG" << "1" << 1 << "";
        QTest::newRow("unknown type reported") << "darfRechnungVeranlagung" << "XY" << "0" << 1
                                               << "darfRechnungVeranlagung: unbekannte Veranlagungsart";
        QTest::newRow("unknown type quiet") << "darfStpflVeranlagung" << "XY" << "0" << 1 << "";
        QTest::newRow("ehegatte,text") << "getBundesland" << "ehegatte,text" << "Berlin" << 2 << "";
        // Index 1 is the spouse, hence 3 for Berlin as a number (type 1); with "text" or "STR" the
        // name comes back as type 2.
        QTest::newRow("1") << "getBundesland" << "1" << "3" << 1 << "";
        // An unknown person is reported, yet still answered with the taxpayer's state. getPN does
        // the same for the index "x" below.
        QTest::newRow("2,STR") << "getBundesland" << "2,STR" << "Bayern" << 2 << "getBundesland: unbekannte Person";
        QTest::newRow("tax office") << "getFinanzamtbundesland" << "STPFL" << "2" << 1 << "";
        QTest::newRow("postcode") << "getBundeslandFromPLZOrt" << "99084,Erfurt" << "16" << 1 << "";
        // The call counts as handled, but the result keeps its initial text and the type becomes
        // 0, so a caller must look at the type before using the result.
        QTest::newRow("six-character postcode") << "getBundeslandFromPLZOrt" << "990841,Erfurt" << "unverändert" << 0 << "";
        QTest::newRow("spouse data") << "darfDatenDesEhegattenEintragen" << "" << "1" << 1 << "";
        QTest::newRow("married") << "getStpflVerheiratet" << "" << "1" << 1 << "";
        QTest::newRow("birth date") << "getStpflGeburtsdatum" << "" << "03.04.1980" << 3 << "";
        QTest::newRow("status") << "isFamilienstand" << "VERHEIRATET" << "1" << 1 << "";
        QTest::newRow("status other") << "isFamilienstand" << "LEDIG" << "0" << 1 << "";
        QTest::newRow("disabled persons") << "istBehindert" << "" << "1" << 1 << "";
        QTest::newRow("spouse 50 and G") << "isBeherhFK" << "frau" << "1" << 1 << "";
        // Only lower-case "frau" selects the spouse; "Frau" falls back to the taxpayer, who has no
        // disability set in paar(), so the answer is 0.
        QTest::newRow("Frau looks at the taxpayer") << "isBeherhFK" << "Frau" << "0" << 1 << "";
        QTest::newRow("child reaches 16 by 31.12.") << "existKind16" << "" << "1" << 1 << "";
        // The test is whether the birthday falls on or after 1 January 2018. The child turns 17 on
        // 1 March 2019 and 16 on 1 March 2018, so both count, but 15 was reached on 1 March 2017
        // and does not.
        QTest::newRow("child reaches 17 from 1.1.") << "existKindUnter" << "17" << "1" << 1 << "";
        QTest::newRow("child reaches 16 from 1.1.") << "existKindUnter" << "16" << "1" << 1 << "";
        QTest::newRow("child reaches 15 from 1.1.") << "existKindUnter" << "15" << "0" << 1 << "";
        // Here the birthday must fall by 31 December 2018; the 17th is on 1 March 2019, so the
        // answer is 0.
        QTest::newRow("child reaches 17 by 31.12.") << "existKindUeber" << "17" << "0" << 1 << "";
        // The general table of 2018 levies class I from about 12,300 € a year:
        // 12,000 € stay free, 6,500 € for half a year reckon to 13,000 €.
        QTest::newRow("wage tax 12000,365,1") << "isLohnsteuerFaellig" << "12000,365,1" << "0" << 1 << "";
        QTest::newRow("wage tax 6500,182,1") << "isLohnsteuerFaellig" << "6500,182,1" << "1" << 1 << "";
        QTest::newRow("wage tax class VI from the first euros") << "isLohnsteuerFaellig" << "1200,365,6" << "1" << 1 << "";
        // Zero days give no period to reckon up to a year; the answer is a quiet 0.
        QTest::newRow("wage tax 12000,0,1") << "isLohnsteuerFaellig" << "12000,0,1" << "0" << 1 << "";
        QTest::newRow("wage tax class 7") << "isLohnsteuerFaellig" << "12000,365,7" << "0" << 1
                                          << "isLohnsteuerFaellig: Steuerklasse ist keine Zahl, oder nicht zwischen 0 und 6";
        QTest::newRow("1,Name") << "getPN" << "1,Name" << "Muster" << 2 << "";
        QTest::newRow("-1,Familienstand") << "getPN" << "-1,Familienstand" << "1" << 1 << "";
        QTest::newRow("list property") << "getPN" << "getBeideErklaerungenAbgabe" << "0" << 1 << "";
        QTest::newRow("x,Vorname") << "getPN" << "x,Vorname" << "Erika" << 2 << "getPN: Personenindex falsch: x";
        // A valid number without a person is not an error: empty text, type 0 and no assert. A
        // wrong index text or an unknown property is logged.
        QTest::newRow("no such person") << "getPN" << "5,Name" << "" << 0 << "";
        QTest::newRow("unknown property") << "getPN" << "Unsinn" << "" << 0 << "unbekannte Property";
        QTest::newRow("duplicates") << "hasDoubleIDs" << "" << "0" << 1 << "";
        // Persons count from 0: taxpayer 0, spouse 1, child 2, so 3 is the first index without a
        // person.
        QTest::newRow("person 2 exists") << "existPerson" << "2" << "1" << 1 << "";
        QTest::newRow("person 3 does not") << "existPerson" << "3" << "0" << 1 << "";
        QTest::newRow("previous year") << "isVorjahr" << "" << "1" << 1 << "";
    }
    void answers()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        paar();
        const Call c = call(name, args);
        // Checked first, because the result and type mean nothing if the name was not handled.
        QCOMPARE(c.handled, 1);
        QTEST(c.result, "result");
        QTEST(c.type, "type");
        QFETCH(QString, logged);
        // A row without an expected message demands that nothing at all was logged, so a new
        // assert in any function fails its row.
        if (logged.isEmpty())
            QVERIFY2(asserts().isEmpty(), qPrintable(asserts().join('|')));
        else
            QVERIFY2(asserts().join('|').contains(logged), qPrintable(asserts().join('|')));
    }

    void withoutCaseDefaults()
    {
        kx_deleteAllSteuerPtr();
        // The default is 1, whereas the couple of paar() answers 2.
        QCOMPARE(call("getStpflVeranlagung", "").result, QStringLiteral("1"));
        QCOMPARE(call("darfDatenDesEhegattenEintragen", "").result, QStringLiteral("0"));
        QCOMPARE(call("getPN", "1,Name").result, QStringLiteral(""));
        QCOMPARE(call("existPerson", "0").result, QStringLiteral("0"));
    }

    void marriedInTheTaxYear_data()
    {
        QTest::addColumn<QString>("seit");
        QTest::addColumn<QString>("result");
        QTest::newRow("31 December") << "31.12.2018" << "1";
        QTest::newRow("1 January after") << "01.01.2019" << "0";
        QTest::newRow("1 January") << "01.01.2018" << "1";
        // Married, but not within 2018, so the answer is 0: the function asks for the wedding year
        // and not for the marital status.
        QTest::newRow("earlier") << "31.12.2017" << "0";
    }
    void marriedInTheTaxYear()
    {
        QFETCH(QString, seit);
        Steuer* fall = paar();
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_VerheiratetSeit", seit);
        parseStruct ps(fall);
        QTEST(call("VerheiratetImSteuerjahr", "", &ps).result, "result");
        // The assessment choice follows the same facts.
        QCOMPARE(call("VeranlagungsWahl", "", &ps).result, seit == "01.01.2019" ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void spouseDataOnlyInItsModes()
    {
        paar();
        // init() has set mode 1, in which the same couple answers 1 in answers_data(); only the
        // mode differs here.
        KLT::Project::setCurrentModi(8);
        QCOMPARE(call("darfDatenDesEhegattenEintragen", "").result, QStringLiteral("0"));
    }

    void sexOfTheContextsOwner()
    {
        Steuer* fall = paar();
        // Only the spouse gets this value, so a 1 cannot come from the taxpayer's data.
        setze(fall, "Aa_[M]\\Aa0006_\\aa6_Anrede", 2);
        DatenBase* record = fall->GetDB(QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_"), true);
        parseStruct spouse(record);
        // With a record as context the answer follows the person that record belongs to; without
        // one, as in the next line, it falls to the taxpayer and is 0.
        QCOMPARE(call("getGeschlecht", "", &spouse).result, QStringLiteral("1"));
        QCOMPARE(call("getGeschlecht", "").result, QStringLiteral("0"));
    }
};

QUON_TEST(TstAssFuncPerson)
#include "tst_assfuncperson.moc"

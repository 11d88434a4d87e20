#include <platform/system/log.h>
#include <platform/taxcalc/lohnberechnung.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <tests/support/testmain.h>

namespace {

EuroType cent(qint64 c) { return EuroType::fromCents(c); }

// The defaults: monthly, statutory health, care, pension and unemployment
// insurance, children raised, the year's average additional health rate.
KLT::Lohnberechnung monat(int jahr, int klasse, qint64 bruttoCent)
{
    KLT::Lohnberechnung l;
    l.setJahr(jahr);
    l.setSteuerklasse(klasse);
    l.setBrutto(cent(bruttoCent));
    return l;
}

} // namespace

// Every expected amount is worked out by hand in docs/taxcalc.md ("Wage tax").
class TestLohnberechnung : public QObject
{
    Q_OBJECT
private slots:
    void klassen_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<int>("klasse");
        QTest::addColumn<qint64>("brutto");
        QTest::addColumn<qint64>("vorsorge");
        QTest::addColumn<qint64>("lohnsteuer");
        QTest::addColumn<qint64>("soli");
        // Low, middle and high monthly wage of each class, 2018.
        QTest::newRow("2018 I 1,000") << 2018 << 1 << qint64(100000) << qint64(224400) << qint64(0) << qint64(0);
        QTest::newRow("2018 I 3,000") << 2018 << 1 << qint64(300000) << qint64(575000) << qint64(42550) << qint64(2340);
        QTest::newRow("2018 I 8,000") << 2018 << 1 << qint64(800000) << qint64(1014800) << qint64(225000) << qint64(12375);
        QTest::newRow("2018 II 1,000") << 2018 << 2 << qint64(100000) << qint64(224400) << qint64(0) << qint64(0);
        QTest::newRow("2018 II 3,000") << 2018 << 2 << qint64(300000) << qint64(575000) << qint64(37733) << qint64(2075);
        QTest::newRow("2018 II 8,000") << 2018 << 2 << qint64(800000) << qint64(1014800) << qint64(218325) << qint64(12007);
        QTest::newRow("2018 III 1,000") << 2018 << 3 << qint64(100000) << qint64(224400) << qint64(0) << qint64(0);
        QTest::newRow("2018 III 3,000") << 2018 << 3 << qint64(300000) << qint64(575000) << qint64(18250) << qint64(410);
        QTest::newRow("2018 III 8,000") << 2018 << 3 << qint64(800000) << qint64(1014800) << qint64(158916) << qint64(8740);
        QTest::newRow("2018 IV 1,000") << 2018 << 4 << qint64(100000) << qint64(224400) << qint64(0) << qint64(0);
        QTest::newRow("2018 IV 3,000") << 2018 << 4 << qint64(300000) << qint64(575000) << qint64(42550) << qint64(2340);
        QTest::newRow("2018 IV 8,000") << 2018 << 4 << qint64(800000) << qint64(1014800) << qint64(225000) << qint64(12375);
        QTest::newRow("2018 V 1,000") << 2018 << 5 << qint64(100000) << qint64(224400) << qint64(10166) << qint64(413);
        QTest::newRow("2018 V 3,000") << 2018 << 5 << qint64(300000) << qint64(575000) << qint64(74550) << qint64(4100);
        QTest::newRow("2018 V 8,000") << 2018 << 5 << qint64(800000) << qint64(1014800) << qint64(269158) << qint64(14803);
        QTest::newRow("2018 VI 1,000") << 2018 << 6 << qint64(100000) << qint64(224400) << qint64(11375) << qint64(625);
        QTest::newRow("2018 VI 3,000") << 2018 << 6 << qint64(300000) << qint64(575000) << qint64(78175) << qint64(4299);
        QTest::newRow("2018 VI 8,000") << 2018 << 6 << qint64(800000) << qint64(1014800) << qint64(272783) << qint64(15003);
        // 2019: tariff, pension part 76 %, ceilings, half the additional rate.
        QTest::newRow("2019 I 3,000") << 2019 << 1 << qint64(300000) << qint64(577600) << qint64(41891) << qint64(2304);
        QTest::newRow("2019 III 3,000") << 2019 << 3 << qint64(300000) << qint64(577600) << qint64(17450) << qint64(250);
        QTest::newRow("2019 V 3,000") << 2019 << 5 << qint64(300000) << qint64(577600) << qint64(73958) << qint64(4067);
        QTest::newRow("2019 VI 8,000") << 2019 << 6 << qint64(800000) << qint64(1057000) << qint64(270808) << qint64(14894);
        // Below the taxable threshold of class I nothing is due.
        QTest::newRow("2018 I 1,150 first taxed") << 2018 << 1 << qint64(115000) << qint64(258100) << qint64(1491) << qint64(0);
    }
    void klassen()
    {
        QFETCH(int, jahr);
        QFETCH(int, klasse);
        QFETCH(qint64, brutto);
        QFETCH(qint64, vorsorge);
        QFETCH(qint64, lohnsteuer);
        QFETCH(qint64, soli);
        KLT::Lohnberechnung l = monat(jahr, klasse, brutto);
        QVERIFY(l.rechnung());
        QCOMPARE(l.getVorsorgepauschale().cents(), vorsorge);
        QCOMPARE(l.getLohnsteuerLaufend().cents(), lohnsteuer);
        QCOMPARE(l.getSolidaritaetszuschlag().cents(), soli);
        QCOMPARE(l.getKirchensteuer().cents(), qint64(0));
    }

    // The steps of class I at 3,000 € a month, 2018 (docs/taxcalc.md).
    void schritteKlasseI()
    {
        KLT::Lohnberechnung l = monat(2018, 1, 300000);
        QVERIFY(l.rechnung());
        QCOMPARE(l.getJahresarbeitslohn().cents(), qint64(3600000));
        QCOMPARE(l.getArbeitnehmerPauschbetrag().cents(), qint64(100000));
        QCOMPARE(l.getSonderausgabenPauschbetrag().cents(), qint64(3600));
        QCOMPARE(l.getVorsorgeRV().cents(), qint64(241056));
        QCOMPARE(l.getMindestvorsorge().cents(), qint64(190000));
        QCOMPARE(l.getVorsorgeKVPV().cents(), qint64(333900));
        QCOMPARE(l.getZuVersteuern().cents(), qint64(2921400));
        QCOMPARE(l.getLohnsteuerJahr().cents(), qint64(510600));
        QCOMPARE(l.getSolidaritaetszuschlagJahr().cents(), qint64(28083));
    }

    void schalter_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<qint64>("vorsorge");
        QTest::addColumn<qint64>("lohnsteuer");
        QTest::addColumn<qint64>("soli");
        QTest::addColumn<qint64>("kirche");
        QTest::newRow("pension insurance on") << "rv" << qint64(575000) << qint64(42550) << qint64(2340) << qint64(0);
        QTest::newRow("pension insurance off") << "ohneRV" << qint64(333900) << qint64(48816) << qint64(2684) << qint64(0);
        QTest::newRow("childless care surcharge") << "kinderlos" << qint64(584000) << qint64(42316) << qint64(2327) << qint64(0);
        QTest::newRow("church 9 %") << "kirche9" << qint64(575000) << qint64(42550) << qint64(2340) << qint64(3829);
        QTest::newRow("church 8 %") << "kirche8" << qint64(575000) << qint64(42550) << qint64(2340) << qint64(3404);
        QTest::newRow("one child, church 9 %") << "kind" << qint64(575000) << qint64(42550) << qint64(1351) << qint64(2211);
        QTest::newRow("one child class IV") << "kindIV" << qint64(575000) << qint64(42550) << qint64(1831) << qint64(2997);
        QTest::newRow("allowance 2,400 a year") << "freibetrag" << qint64(575000) << qint64(36516) << qint64(2008) << qint64(0);
        QTest::newRow("week of 700") << "woche" << qint64(575000) << qint64(9928) << qint64(546) << qint64(0);
        QTest::newRow("day of 100") << "tag" << qint64(575000) << qint64(1418) << qint64(78) << qint64(0);
        QTest::newRow("year of 36,000") << "jahr" << qint64(575000) << qint64(510600) << qint64(28083) << qint64(0);
        QTest::newRow("no insurance: the minimum") << "keine" << qint64(190000) << qint64(52658) << qint64(2896) << qint64(0);
    }
    void schalter()
    {
        QFETCH(QString, fall);
        QFETCH(qint64, vorsorge);
        QFETCH(qint64, lohnsteuer);
        QFETCH(qint64, soli);
        QFETCH(qint64, kirche);
        KLT::Lohnberechnung l = monat(2018, 1, 300000);
        if (fall == "ohneRV") {
            l.setRVTyp(KLT::Lohnberechnung::RVKeine);
        } else if (fall == "kinderlos") {
            l.setPVKinderErzogen(false);
        } else if (fall == "kirche9") {
            l.setKirchensteuerSatz(9);
        } else if (fall == "kirche8") {
            l.setKirchensteuerSatz(8);
        } else if (fall == "kind") {
            l.setKinderfreibetraegeHalbe(2);
            l.setKirchensteuerSatz(9);
        } else if (fall == "kindIV") {
            l.setSteuerklasse(4);
            l.setKinderfreibetraegeHalbe(2);
            l.setKirchensteuerSatz(9);
        } else if (fall == "freibetrag") {
            l.setFreibetragJahr(cent(240000));
        } else if (fall == "woche") {
            l.setLohnzahlungszeitraum(KLT::Lohnberechnung::Woche);
            l.setBrutto(cent(70000));
        } else if (fall == "tag") {
            l.setLohnzahlungszeitraum(KLT::Lohnberechnung::Tag);
            l.setBrutto(cent(10000));
        } else if (fall == "jahr") {
            l.setLohnzahlungszeitraum(KLT::Lohnberechnung::Jahr);
            l.setBrutto(cent(3600000));
        } else if (fall == "keine") {
            l.setKVTyp(KLT::Lohnberechnung::KVPrivat);
            l.setPVTyp(KLT::Lohnberechnung::KVPrivat);
            l.setRVTyp(KLT::Lohnberechnung::RVKeine);
            l.setAVTyp(KLT::Lohnberechnung::RVKeine);
        }
        QVERIFY(l.rechnung());
        QCOMPARE(l.getVorsorgepauschale().cents(), vorsorge);
        QCOMPARE(l.getLohnsteuerLaufend().cents(), lohnsteuer);
        QCOMPARE(l.getSolidaritaetszuschlag().cents(), soli);
        QCOMPARE(l.getKirchensteuer().cents(), kirche);
    }

    // Class III against class I at the same wage: splitting and the higher
    // minimum precautionary allowance.
    void klasseIIIGegenI()
    {
        KLT::Lohnberechnung eins = monat(2018, 1, 300000);
        KLT::Lohnberechnung drei = monat(2018, 3, 300000);
        QVERIFY(eins.rechnung() && drei.rechnung());
        QCOMPARE(eins.getMindestvorsorge().cents(), qint64(190000));
        QCOMPARE(drei.getMindestvorsorge().cents(), qint64(300000));
        QCOMPARE(eins.getZuVersteuern(), drei.getZuVersteuern());
        QCOMPARE(eins.getLohnsteuerLaufend().cents() - drei.getLohnsteuerLaufend().cents(), qint64(42550 - 18250));
    }

    // The surcharge's exemption limit on the annual wage tax (972 €): at a
    // tax of 971 € nothing, at 974 € 20 % of the excess.
    void soliFreigrenze_data()
    {
        QTest::addColumn<qint64>("brutto");
        QTest::addColumn<qint64>("jahressteuer");
        QTest::addColumn<qint64>("soli");
        QTest::newRow("1,521: tax 971") << qint64(152100) << qint64(97100) << qint64(0);
        QTest::newRow("1,522: tax 974") << qint64(152200) << qint64(97400) << qint64(3);
        QTest::newRow("1,529: tax 993") << qint64(152900) << qint64(99300) << qint64(35);
    }
    void soliFreigrenze()
    {
        QFETCH(qint64, brutto);
        QFETCH(qint64, jahressteuer);
        QFETCH(qint64, soli);
        KLT::Lohnberechnung l = monat(2018, 1, brutto);
        QVERIFY(l.rechnung());
        QCOMPARE(l.getLohnsteuerJahr().cents(), jahressteuer);
        QCOMPARE(l.getSolidaritaetszuschlag().cents(), soli);
    }

    // The employee's contributions and the net wage of the salary calculator.
    void sozialversicherungUndNetto()
    {
        KLT::Lohnberechnung l = monat(2018, 1, 300000);
        l.setKirchensteuerSatz(9);
        QVERIFY(l.rechnung());
        QCOMPARE(l.getRVBeitrag().cents(), qint64(27900));
        QCOMPARE(l.getAVBeitrag().cents(), qint64(4500));
        QCOMPARE(l.getKVBeitrag().cents(), qint64(24900));
        QCOMPARE(l.getPVBeitrag().cents(), qint64(3825));
        QCOMPARE(l.getNetto().cents(), qint64(300000 - 42550 - 2340 - 3829 - 27900 - 4500 - 24900 - 3825));
        // Above the ceilings the contributions stay at their maximum.
        KLT::Lohnberechnung hoch = monat(2018, 1, 800000);
        QVERIFY(hoch.rechnung());
        QCOMPARE(hoch.getRVBeitrag().cents(), qint64(60450));
        QCOMPARE(hoch.getKVBeitrag().cents(), qint64(36728));
    }

    void fehler_data()
    {
        QTest::addColumn<int>("klasse");
        QTest::addColumn<int>("zeitraum");
        QTest::addColumn<qint64>("brutto");
        QTest::newRow("class 0") << 0 << 2 << qint64(300000);
        QTest::newRow("class 7") << 7 << 2 << qint64(300000);
        QTest::newRow("period 5") << 1 << 5 << qint64(300000);
        QTest::newRow("negative gross") << 1 << 2 << qint64(-300000);
        QTest::newRow("gross beyond 10 billion") << 1 << 4 << qint64(1000000000001LL);
    }
    void fehler()
    {
        QFETCH(int, klasse);
        QFETCH(int, zeitraum);
        QFETCH(qint64, brutto);
        KLT::Lohnberechnung l = monat(2018, klasse, brutto);
        l.setLohnzahlungszeitraum(zeitraum);
        KltPlatformApi::LogCapture::clear();
        QVERIFY(!l.rechnung());
        const QStringList errors = KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(QLatin1String("Lohnsteuerberechnung: ")));
        QCOMPARE(l.getLohnsteuerLaufend().cents(), qint64(0));
        QCOMPARE(l.getSolidaritaetszuschlag().cents(), qint64(0));
        QCOMPARE(l.getNetto().cents(), qint64(0));
    }
};

QUON_TEST(TestLohnberechnung)
#include "tst_lohnberechnung.moc"

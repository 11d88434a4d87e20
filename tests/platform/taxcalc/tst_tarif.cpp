/*
 * Checks the tariff functions of Tarif against fixed amounts. Each slot ending in _data fills a
 * table, and Qt Test then runs the slot of the same name once per row, where QFETCH reads the
 * columns by name and type. Income and income tax are whole euros, while the solidarity surcharge
 * and church tax go through EuroType and are compared in cents. The slots share no state, so their
 * order does not matter.
 */
#include <platform/taxcalc/tarif.h>
#include <tests/support/testmain.h>

class TestTarif : public QObject
{
    Q_OBJECT
private slots:
    void einkommensteuer_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<bool>("splitting");
        QTest::addColumn<qint64>("zvE");
        QTest::addColumn<qint64>("steuer");
        QTest::newRow("2019 end of zone 2") << 2019 << false << qint64(14254) << qint64(965);
        QTest::newRow("2019 end of zone 3") << 2019 << false << qint64(55960) << qint64(14722);
        QTest::newRow("2019 end of zone 4") << 2019 << false << qint64(265326) << qint64(102656);
        // Neighbouring euros on both sides of a zone limit pin down where the formula changes:
        // 14,532 gives 972 and 14,533 gives 973, so the tax must not jump there.
        QTest::newRow("2020 end of zone 2") << 2020 << false << qint64(14532) << qint64(972);
        QTest::newRow("2020 start of zone 3") << 2020 << false << qint64(14533) << qint64(973);
        QTest::newRow("2020 end of zone 3") << 2020 << false << qint64(57051) << qint64(14997);
        QTest::newRow("2020 start of zone 4") << 2020 << false << qint64(57052) << qint64(14998);
        QTest::newRow("2020 end of zone 4") << 2020 << false << qint64(270500) << qint64(104646);
        QTest::newRow("2018 start of zone 4") << 2018 << false << qint64(54950) << qint64(14457);
        // Splitting doubles the tax on half the income: 29,064 / 2 = 14,532, tax 972, doubled
        // 1,944.
        QTest::newRow("joint 2020 twice end of zone 2") << 2020 << true << qint64(29064) << qint64(1944);
        QTest::newRow("joint 2020 just above") << 2020 << true << qint64(29066) << qint64(1946);
        QTest::newRow("2018 basic allowance") << 2018 << false << qint64(9000) << qint64(0);
    }
    void einkommensteuer()
    {
        QFETCH(int, jahr);
        QFETCH(bool, splitting);
        QFETCH(qint64, zvE);
        QFETCH(qint64, steuer);
        QCOMPARE(Tarif::einkommensteuer(jahr, zvE, splitting), steuer);
    }

    void soli_data()
    {
        QTest::addColumn<qint64>("steuerEuro");
        QTest::addColumn<qint64>("soliCent");
        QTest::newRow("at the exemption limit") << qint64(972) << qint64(0);
        QTest::newRow("one euro above") << qint64(973) << qint64(20);
        // The smaller amount counts: 20 % of 1,340 - 972 is 73.60, below 5.5 % of 1,340 = 73.70.
        // One euro later 73.80 exceeds 73.755, which is cut to 73.75.
        QTest::newRow("still 20 % of the excess") << qint64(1340) << qint64(7360);
        QTest::newRow("full rate, cents cut off") << qint64(1341) << qint64(7375);
    }
    void soli()
    {
        QFETCH(qint64, steuerEuro);
        QFETCH(qint64, soliCent);
        QCOMPARE(Tarif::solidaritaetszuschlag(EuroType::fromCents(steuerEuro * 100), false).cents(), soliCent);
    }

    void soliJoint()
    {
        // Jointly the limit doubles to 1,944 €; the next euro costs 20 cents.
        QCOMPARE(Tarif::solidaritaetszuschlag(EuroType::fromCents(194400), true).cents(), qint64(0));
        QCOMPARE(Tarif::solidaritaetszuschlag(EuroType::fromCents(194500), true).cents(), qint64(20));
    }

    void kirchensteuer_data()
    {
        QTest::addColumn<QString>("plz");
        QTest::addColumn<qint64>("basisCent");
        QTest::addColumn<qint64>("kistCent");
        QTest::newRow("9 % exact in cents, Berlin") << "10115" << qint64(856900) << qint64(77121);
        QTest::newRow("8 % in Bavaria") << "80331" << qint64(856900) << qint64(68552);
        QTest::newRow("8 % in Baden-Wuerttemberg") << "70173" << qint64(856900) << qint64(68552);
        // 9 % of 11.11 is 0.9999; rounding would give 1.00, cutting gives 0.99.
        QTest::newRow("cents cut off") << "50667" << qint64(1111) << qint64(99);
        QTest::newRow("mixed region, main town in Baden-Wuerttemberg") << "76131" << qint64(856900) << qint64(68552);
        QTest::newRow("mixed region, main town in Bavaria") << "96047" << qint64(856900) << qint64(68552);
        QTest::newRow("mixed region, main town in Hessen") << "64283" << qint64(856900) << qint64(77121);
        QTest::newRow("postcode not in use: 9 %") << "05123" << qint64(856900) << qint64(77121);
    }
    void kirchensteuer()
    {
        QFETCH(QString, plz);
        QFETCH(qint64, basisCent);
        QFETCH(qint64, kistCent);
        // The rate comes from the postcode, so a wrong state shows up as a wrong amount.
        const int satz = Tarif::kirchensteuerSatz(Tarif::bundeslandAusPLZ(plz));
        QCOMPARE(Tarif::kirchensteuer(EuroType::fromCents(basisCent), satz).cents(), kistCent);
    }
};

QUON_TEST(TestTarif)
#include "tst_tarif.moc"

// The objection deadline by the Abgabenordnung and the public holidays of
// the federal states.
#include <platform/core/bescheidfrist.h>
#include <tests/support/testmain.h>

class TestBescheidFrist : public QObject
{
    Q_OBJECT
private slots:
    void deadline_data()
    {
        QTest::addColumn<QDate>("bescheid");
        QTest::addColumn<int>("land");
        QTest::addColumn<QDate>("ende");
        // 2.9. + 3 days = 5.9.; + 1 month = Saturday 5.10. -> Monday 7.10.
        QTest::newRow("ends on a Saturday") << QDate(2019, 9, 2) << 3 << QDate(2019, 10, 7);
        // 28.9. + 3 = 1.10.; + 1 month = Monday 1.11., All Saints' Day in Bavaria.
        QTest::newRow("All Saints in Bavaria") << QDate(2021, 9, 28) << 2 << QDate(2021, 11, 2);
        QTest::newRow("no holiday in Berlin") << QDate(2021, 9, 28) << 3 << QDate(2021, 11, 1);
        QTest::newRow("plain working day") << QDate(2019, 6, 3) << 3 << QDate(2019, 7, 8);
        // 28.1. + 3 = 31.1.; one month later is the last day of February.
        QTest::newRow("short month") << QDate(2019, 1, 28) << 3 << QDate(2019, 2, 28);
        // Wednesday 2.10.2019 + 3 = Saturday 5.10.: the notice counts as given on
        // Monday 7.10., the period ends on Thursday 7.11.
        QTest::newRow("notice day on a Saturday") << QDate(2019, 10, 2) << 3 << QDate(2019, 11, 7);
        // 28.9.2018 + 3 = 1.10.; + 1 month = 1.11.2018, a holiday in NRW.
        QTest::newRow("All Saints in NRW") << QDate(2018, 9, 28) << 10 << QDate(2018, 11, 2);
        // 28.9.2018 in Lower Saxony: Reformation Day 31.10. is not the end day.
        QTest::newRow("Reformation Day does not hit") << QDate(2018, 9, 28) << 9 << QDate(2018, 11, 1);
        // 27.9.2018 + 3 = 30.9. (Sunday) -> 1.10.; + 1 month = 1.11.
        QTest::newRow("notice on a Sunday") << QDate(2018, 9, 27) << 3 << QDate(2018, 11, 1);
        // Posted from 2025 on: four days. 3.3.2025 + 4 = 7.3.; + 1 month = Monday 7.4.
        QTest::newRow("four days from 2025") << QDate(2025, 3, 3) << 3 << QDate(2025, 4, 7);
        // Unknown state: nationwide holidays only; 26.12. is one.
        QTest::newRow("Boxing Day") << QDate(2018, 11, 23) << 0 << QDate(2018, 12, 27);
    }
    void deadline()
    {
        QFETCH(QDate, bescheid);
        QFETCH(int, land);
        QFETCH(QDate, ende);
        QCOMPARE(KLT::global::BescheidFristablauf(zDate(bescheid), land).toQDate(), ende);
    }

    void invalidDateHasNoDeadline()
    {
        QVERIFY(KLT::global::BescheidFristablauf(zDate::badDate(), 3).isBadDate());
    }

    void holidays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("land");
        QTest::addColumn<bool>("holiday");
        QTest::newRow("Good Friday 2019") << QDate(2019, 4, 19) << 0 << true;
        QTest::newRow("Easter Monday 2021") << QDate(2021, 4, 5) << 0 << true;
        QTest::newRow("Ascension 2018") << QDate(2018, 5, 10) << 0 << true;
        QTest::newRow("Whit Monday 2019") << QDate(2019, 6, 10) << 0 << true;
        QTest::newRow("Corpus Christi Hessen") << QDate(2019, 6, 20) << 7 << true;
        QTest::newRow("Corpus Christi Berlin") << QDate(2019, 6, 20) << 3 << false;
        QTest::newRow("Women's Day Berlin 2019") << QDate(2019, 3, 8) << 3 << true;
        QTest::newRow("Women's Day Berlin 2018") << QDate(2018, 3, 8) << 3 << false;
        QTest::newRow("Repentance Day Saxony") << QDate(2019, 11, 20) << 13 << true;
        QTest::newRow("Repentance Day Bavaria") << QDate(2019, 11, 20) << 2 << false;
        QTest::newRow("Reformation 2017 everywhere") << QDate(2017, 10, 31) << 2 << true;
        QTest::newRow("Epiphany Saxony-Anhalt") << QDate(2019, 1, 6) << 14 << true;
        QTest::newRow("Children's Day Thuringia") << QDate(2019, 9, 20) << 16 << true;
        QTest::newRow("Assumption Saarland") << QDate(2019, 8, 15) << 12 << true;
        QTest::newRow("ordinary day") << QDate(2019, 8, 14) << 12 << false;
    }
    void holidays()
    {
        QFETCH(QDate, date);
        QFETCH(int, land);
        QFETCH(bool, holiday);
        QCOMPARE(KLT::global::kx_isFeiertag(date, land), holiday);
    }
};

QUON_TEST(TestBescheidFrist)
#include "tst_bescheidfrist.moc"

// What the cash book's bookings of one VAT period give the advance return:
// only the bookings dated within the period, revenue split into base and
// tax (gross 1.190 € at 19 % is a base of 1.000 €), input tax as booked,
// expenses in no line; a deleted booking counts no more.
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/ustvazeitraum.h>
#include <platform/core/datehelper.h>
#include <platform/core/projektindex.h>
#include <tests/support/testmain.h>

namespace {

KontoBuchung booking(const QDate& day, qint64 cents, const char* konto)
{
    KontoBuchung b;
    b.datum = day;
    b.betrag = EuroType::fromCents(cents);
    b.konto = QString::fromLatin1(konto);
    b.gegenkonto = QStringLiteral("1200");
    b.text = QStringLiteral("Buchung");
    return b;
}

} // namespace

class TestUStVAZeitraum : public QObject
{
    Q_OBJECT
private slots:
    void init() { DateHelper::setToday(QDate(2019, 12, 15)); }
    void cleanup()
    {
        DateHelper::resetClock();
        kx_deleteAllSteuerPtr();
    }

    void base_data()
    {
        QTest::addColumn<qint64>("brutto");
        QTest::addColumn<int>("satz");
        QTest::addColumn<qint64>("basis");
        QTest::newRow("1.190 € at 19 %") << qint64(119000) << 19 << qint64(100000);
        QTest::newRow("107 € at 7 %") << qint64(10700) << 7 << qint64(10000);
        // 100 € gross hold 84,03 € net: the base is 84 €.
        QTest::newRow("cents cut") << qint64(10000) << 19 << qint64(8400);
        // 1.190,99 € gross hold 1.000,83 € net.
        QTest::newRow("gross with cents") << qint64(119099) << 19 << qint64(100000);
        QTest::newRow("a credit note") << qint64(-11900) << 19 << qint64(-10000);
    }
    void base()
    {
        QFETCH(qint64, brutto);
        QFETCH(int, satz);
        QFETCH(qint64, basis);
        QCOMPARE(UStVAZeitraum::bemessungsgrundlage(brutto, satz), basis);
    }

    void periodSums_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::newRow("SKR03") << "SKR03";
        QTest::newRow("SKR04") << "SKR04";
    }
    void periodSums()
    {
        QFETCH(QString, chart);
        const bool skr04 = chart == QLatin1String("SKR04");
        kx_neuesProjekt(ProjektIndex::activeIndex());
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        QVERIFY(book);
        book->setSteuerjahr(2019);
        QVERIFY(book->setKontenplanName(chart));
        const char* erloese19 = skr04 ? "4400" : "8400";
        const char* erloese7 = skr04 ? "4300" : "8300";
        const char* vorsteuer = skr04 ? "1406" : "1576";
        const char* ausgabe = skr04 ? "6815" : "4930";
        QVERIFY(book->addBuchung(booking(QDate(2019, 1, 1), 119000, erloese19)) > 0);
        QVERIFY(book->addBuchung(booking(QDate(2019, 3, 31), 10700, erloese7)) > 0);
        QVERIFY(book->addBuchung(booking(QDate(2019, 2, 20), -1900, vorsteuer)) > 0);
        QVERIFY(book->addBuchung(booking(QDate(2019, 3, 5), -10000, ausgabe)) > 0);
        const int deleted = book->addBuchung(booking(QDate(2019, 2, 1), 23800, erloese19));
        QVERIFY(deleted > 0);
        QVERIFY(book->deleteBuchung(deleted));
        // The next quarter's and the previous year's bookings stay out.
        QVERIFY(book->addBuchung(booking(QDate(2019, 4, 1), 59500, erloese19)) > 0);
        QVERIFY(book->addBuchung(booking(QDate(2018, 12, 31), 59500, erloese19)) > 0);

        const UStVAZeitraum::Werte q1 =
            UStVAZeitraum::werte(UStVAZeitraum::summen(book, QDate(2019, 1, 1), QDate(2019, 3, 31)));
        QCOMPARE(q1.kz81, qint64(100000));
        QCOMPARE(q1.kz86, qint64(10000));
        QCOMPARE(q1.kz41, qint64(0));
        QCOMPARE(q1.kz66, qint64(1900));
        const UStVAZeitraum::Werte april =
            UStVAZeitraum::werte(UStVAZeitraum::summen(book, QDate(2019, 4, 1), QDate(2019, 4, 30)));
        QCOMPARE(april.kz81, qint64(50000));
        QCOMPARE(april.kz66, qint64(0));
    }
};

QUON_TEST(TestUStVAZeitraum)
#include "tst_ustvazeitraum.moc"

// The one-stop-shop lines of a quarter from the cash book: the sales that
// carry a member state, summed by state and rate, the base split off the
// received sum (120 € at 20 % hold 100 € and 20 € tax), only the quarter's
// days, sales that cancel out give no line, other revenue none at all. The
// charts SKR03 and SKR04 have the accounts of such sales, and a booking
// keeps its state and rate when stored and changed.
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/ossmeldung.h>
#include <platform/core/datehelper.h>
#include <platform/core/projektindex.h>
#include <tests/support/testmain.h>

namespace {

KontoBuchung sale(const QDate& day, qint64 cents, const char* konto, const char* land, int satz)
{
    KontoBuchung b;
    b.datum = day;
    b.betrag = EuroType::fromCents(cents);
    b.konto = QString::fromLatin1(konto);
    b.gegenkonto = QStringLiteral("1200");
    b.text = QStringLiteral("Versand");
    b.euLand = QString::fromLatin1(land);
    b.euSatz = satz;
    return b;
}

KontoGlobal* freshBook(const QString& chart)
{
    kx_neuesProjekt(ProjektIndex::activeIndex());
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    if (book) {
        book->setSteuerjahr(2021);
        book->setKontenplanName(chart);
    }
    return book;
}

QString line(const OssMeldung::Zeile& z)
{
    return QStringLiteral("%1 %2: %3 + %4 (%5)")
        .arg(z.land)
        .arg(z.satz)
        .arg(z.bemessungsgrundlage)
        .arg(z.steuer)
        .arg(z.buchungen);
}

} // namespace

class TestOssMeldung : public QObject
{
    Q_OBJECT
private slots:
    void init() { DateHelper::setToday(QDate(2021, 12, 15)); }
    void cleanup()
    {
        DateHelper::resetClock();
        kx_deleteAllSteuerPtr();
    }

    void quarterLines_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::newRow("SKR03") << "SKR03";
        QTest::newRow("SKR04") << "SKR04";
    }
    void quarterLines()
    {
        QFETCH(QString, chart);
        const bool skr04 = chart == QLatin1String("SKR04");
        const char* waren = skr04 ? "4320" : "8320";
        const char* leistungen = skr04 ? "4331" : "8338";
        const char* inland = skr04 ? "4400" : "8400";
        KontoGlobal* book = freshBook(chart);
        QVERIFY(book);
        const QList<KontoBuchung> bookings = {
            // Austria 20 %: 120 € and 60 € in the first quarter.
            sale(QDate(2021, 1, 4), 12000, waren, "AT", 2000),
            sale(QDate(2021, 3, 31), 6000, waren, "AT", 2000),
            // Austria's reduced 10 %: 55 €.
            sale(QDate(2021, 2, 1), 5500, waren, "AT", 1000),
            // France 5,5 %: 211 € are 200 € and 11 € tax.
            sale(QDate(2021, 2, 10), 21100, leistungen, "FR", 550),
            // Italy 22 %: 100 € hold 81,97 € (81,967...) and 18,03 €.
            sale(QDate(2021, 3, 1), 10000, waren, "IT", 2200),
            // A sale to the Netherlands and its credit note cancel out.
            sale(QDate(2021, 1, 20), 12100, waren, "NL", 2100),
            sale(QDate(2021, 2, 20), -12100, waren, "NL", 2100),
            // The year before and the next quarter are not this quarter.
            sale(QDate(2020, 3, 15), 24000, waren, "AT", 2000),
            sale(QDate(2021, 4, 1), 12000, waren, "AT", 2000),
            // Revenue taxed at home has no member state.
            sale(QDate(2021, 2, 2), 11900, inland, "", 0),
        };
        for (const KontoBuchung& b : bookings)
            QVERIFY2(book->addBuchung(b) > 0, qPrintable(book->lastError()));
        QStringList lines;
        for (const OssMeldung::Zeile& z :
             OssMeldung::zeilen(book, OssMeldung::quartalsbeginn(2021, 1), OssMeldung::quartalsende(2021, 1)))
            lines << line(z);
        QCOMPARE(lines, QStringList({"AT 1000: 5000 + 500 (1)", "AT 2000: 15000 + 3000 (2)", "FR 550: 20000 + 1100 (1)",
                                     "IT 2200: 8197 + 1803 (1)"}));
        // The year before's first quarter has its own line.
        lines.clear();
        for (const OssMeldung::Zeile& z :
             OssMeldung::zeilen(book, OssMeldung::quartalsbeginn(2020, 1), OssMeldung::quartalsende(2020, 1)))
            lines << line(z);
        QCOMPARE(lines, QStringList({"AT 2000: 20000 + 4000 (1)"}));
    }

    void chartAccounts_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("konto");
        QTest::newRow("SKR03 goods") << "SKR03" << "8320";
        QTest::newRow("SKR03 services") << "SKR03" << "8338";
        QTest::newRow("SKR04 goods") << "SKR04" << "4320";
        QTest::newRow("SKR04 services") << "SKR04" << "4331";
    }
    void chartAccounts()
    {
        QFETCH(QString, chart);
        QFETCH(QString, konto);
        KontoGlobal* book = freshBook(chart);
        QVERIFY(book);
        QCOMPARE(book->kontoSteuerschluessel(konto), OssMeldung::Steuerschluessel);
        QVERIFY2(book->kontoBezeichnung(konto).contains(QStringLiteral("im anderen EU-Land steuerpflichtig")),
                 qPrintable(book->kontoBezeichnung(konto)));
        QCOMPARE(KontoGlobal::getSteuerschluesselBezeichnung(OssMeldung::Steuerschluessel, true), QStringLiteral("OSS"));
    }

    void bookingKeepsStateAndRate()
    {
        KontoGlobal* book = freshBook(QStringLiteral("SKR03"));
        QVERIFY(book);
        const int id = book->addBuchung(sale(QDate(2021, 5, 3), 11900, "8320", "BE", 2100));
        QVERIFY(id > 0);
        QCOMPARE(book->buchungen().value(0).euLand, QStringLiteral("BE"));
        QCOMPARE(book->buchungen().value(0).euSatz, 2100);
        QVERIFY(book->changeBuchung(id, sale(QDate(2021, 5, 3), 11900, "8320", "LU", 1700)) == id);
        QCOMPARE(book->buchungen().value(0).euLand, QStringLiteral("LU"));
        QCOMPARE(book->buchungen().value(0).euSatz, 1700);
    }

    void names()
    {
        QCOMPARE(OssMeldung::mitgliedstaaten().size(), 26);
        QVERIFY(!OssMeldung::mitgliedstaaten().contains(QStringLiteral("DE")));
        QCOMPARE(OssMeldung::landName(QStringLiteral("EL")), QStringLiteral("Griechenland"));
        QCOMPARE(OssMeldung::landName(QStringLiteral("DE")), QString());
        QCOMPARE(OssMeldung::satzText(2000), QStringLiteral("20 %"));
        QCOMPARE(OssMeldung::satzText(550), QStringLiteral("5,5 %"));
        QCOMPARE(OssMeldung::quartalsende(2021, 4), QDate(2021, 12, 31));
        QVERIFY(!OssMeldung::quartalsbeginn(2021, 5).isValid());
    }
};

QUON_TEST(TestOssMeldung)
#include "tst_ossmeldung.moc"

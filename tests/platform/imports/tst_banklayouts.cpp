/*
 * Feeds CSV bytes to KLT::BankCsvReader::read() and checks the bookings, the account, the count of
 * closing rows and the German error texts it gives back. The layout test reads whole fixtures from
 * disk, below the folder named by the environment variable QUON_SOURCE_DIR; the other two build
 * small tables in memory. Each test is a pair: the _data slot fills a table of inputs and expected
 * values, and its namesake runs once for each row. Expected amounts are whole cents, negative for
 * money going out.
 */
#include <platform/imports/bankcsvreader.h>
#include <tests/support/testmain.h>

#include <QFile>

// Bank exports as the German banks write them (savings banks, cooperative
// banks, direct banks, large private banks, an online-only bank, a credit
// card), each a fixture of invented bookings: read whole, header found by
// the reader or, where the names are not German, assigned as the column
// dialog assigns them. The figures are worked out from the fixtures' rows.
struct Booking {
    QDate date;
    qint64 cents = 0;
    QString person;
};
// Lets Qt Test carry a Booking as a column value. The macro needs the complete type and must stand
// outside any namespace, so it comes before the unnamed one.
Q_DECLARE_METATYPE(Booking)

namespace {

QByteArray fixture(const QString& name)
{
    QFile f(qEnvironmentVariable("QUON_SOURCE_DIR") + QStringLiteral("/tests/platform/imports/fixtures/banks/") + name);
    // qFatal() ends the whole run, so a missing fixture or an unset QUON_SOURCE_DIR cannot pass
    // for an empty file.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

// The columns of the file with English names as the user assigns them:
// the names in the fourth row, the amount in a column for money going out
// and one for money coming in.
KLT::CsvColumnMap assignedByTheUser()
{
    KLT::CsvColumnMap map;
    // Rows and columns count from zero: 3 is the fourth row, and bookingDate 0 is the first
    // column.
    map.headerRow = 3;
    map.bookingDate = 0;
    map.valueDate = 1;
    map.payee = 2;
    map.iban = 3;
    map.purpose = 4;
    map.debit = 5;
    map.credit = 6;
    return map;
}

} // namespace

class TestBankLayouts : public QObject
{
    Q_OBJECT
private slots:
    void layouts_data();
    void layouts();
    void bookingAfterTheClosingRowsFails_data();
    void bookingAfterTheClosingRowsFails();
    void amountSides_data();
    void amountSides();
};

// The figures of the rows hang together. The files with 10 bookings have only those of 2018 and
// sum up to 58481 (584,81 euros). With the booking of 29 December 2017 (-5430) the sum is 53051,
// with that of 2 January 2019 (-85000) it is -26519, and with both, 12 bookings, it is -31949. The
// credit card statement has bookings of its own. First and last follow the file, so some rows
// start with the newest booking: a reader that sorted by date would fail.
void TestBankLayouts::layouts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("assigned");  // columns assigned in the dialog
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<Booking>("first"); // in the file's order
    QTest::addColumn<Booking>("last");
    // Left empty where no IBAN is to be checked; layouts() then skips that comparison.
    QTest::addColumn<QString>("counterpart"); // a counterpart and the IBAN its bookings carry
    QTest::addColumn<QString>("iban");
    QTest::addColumn<int>("of2018");
    QTest::addColumn<int>("otherYears");
    QTest::addColumn<QString>("account");
    QTest::newRow("savings bank CSV-CAMT") << QStringLiteral("sparkasse-csv-camt.csv") << false << 12 << qint64(-31949)
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << QStringLiteral("REWE Markt GmbH") << QStringLiteral("DE89370400440532013000") << 10 << 2 << QStringLiteral("DE44500105175407324931");
    // This layout gives the bare account number, here the last ten digits of the IBAN that the
    // other savings bank file carries.
    QTest::newRow("savings bank CSV-MT940") << QStringLiteral("sparkasse-csv-mt940.csv") << false << 10 << qint64(58481)
        << Booking{QDate(2018, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << Booking{QDate(2018, 12, 31), -1234, QStringLiteral("REWE Markt GmbH")}
        << QStringLiteral("Feinmechanik Albers GmbH") << QStringLiteral("DE44700202700015550001") << 10 << 0 << QStringLiteral("5407324931");
    QTest::newRow("cooperative bank") << QStringLiteral("volksbank.csv") << false << 11 << qint64(53051)
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << Booking{QDate(2018, 12, 31), -1234, QStringLiteral("REWE Markt GmbH")}
        << QStringLiteral("Hausverwaltung Lindner") << QStringLiteral("DE29100100100987654321") << 10 << 1 << QStringLiteral("DE44500105175407324931");
    QTest::newRow("cooperative bank, older export") << QStringLiteral("volksbank-alt.csv") << false << 11 << qint64(-26519)
        << Booking{QDate(2018, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << QStringLiteral("Feinmechanik Albers GmbH") << QStringLiteral("DE44700202700015550001") << 10 << 1 << QStringLiteral("1234567");
    QTest::newRow("direct bank, account above the table") << QStringLiteral("direktbank-a.csv") << false << 12 << qint64(-31949)
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << QStringLiteral("") << QStringLiteral("") << 10 << 2 << QStringLiteral("DE44500105175407324931");
    QTest::newRow("direct bank, IBAN under Kontonummer") << QStringLiteral("direktbank-b.csv") << false << 12 << qint64(-31949)
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << QStringLiteral("Hausverwaltung Lindner") << QStringLiteral("DE29100100100987654321") << 10 << 2 << QStringLiteral("DE44500105175407324931");
    // The person is expected although it stands within the booking text, unlike grossbank-b.csv
    // below, whose bookings are expected without a person. The account is empty.
    QTest::newRow("direct bank, counterpart inside the booking text") << QStringLiteral("direktbank-c.csv") << false << 10 << qint64(58481)
        << Booking{QDate(2018, 12, 31), -1234, QStringLiteral("REWE Markt GmbH")}
        << Booking{QDate(2018, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << QStringLiteral("Finanzamt Bergheim") << QStringLiteral("DE65370500000380001500") << 10 << 0 << QStringLiteral("");
    QTest::newRow("large private bank, signed Soll and unsigned Haben") << QStringLiteral("grossbank-a.csv") << false << 12 << qint64(-31949)
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << QStringLiteral("Hausverwaltung Lindner") << QStringLiteral("DE29100100100987654321") << 10 << 2 << QStringLiteral("");
    QTest::newRow("large private bank, counterpart inside the text") << QStringLiteral("grossbank-b.csv") << false << 11 << qint64(-26519)
        << Booking{QDate(2018, 1, 2), -85000, QStringLiteral("")}
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("")}
        << QStringLiteral("") << QStringLiteral("") << 10 << 1 << QStringLiteral("DE44500105175407324931");
    QTest::newRow("private bank, euro sign, payer and payee columns") << QStringLiteral("privatbank.csv") << false << 11 << qint64(53051)
        << Booking{QDate(2018, 12, 31), -1234, QStringLiteral("REWE Markt GmbH")}
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << QStringLiteral("") << QStringLiteral("") << 10 << 1 << QStringLiteral("");
    QTest::newRow("online-only bank") << QStringLiteral("onlinebank.csv") << false << 12 << qint64(-31949)
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << QStringLiteral("Hausverwaltung Lindner") << QStringLiteral("DE29100100100987654321") << 10 << 2 << QStringLiteral("");
    // The expected id is the masked card number with the word after it joined on without a blank.
    QTest::newRow("credit card statement") << QStringLiteral("kreditkarte.csv") << false << 7 << qint64(-94528)
        << Booking{QDate(2017, 12, 28), -4999, QStringLiteral("")}
        << Booking{QDate(2019, 1, 3), -2500, QStringLiteral("")}
        << QStringLiteral("") << QStringLiteral("") << 5 << 2 << QStringLiteral("4930********1234Kreditkarte");
    QTest::newRow("private bank, Belastung and Gutschrift") << QStringLiteral("privatbank-belastung.csv") << false << 11 << qint64(-26519)
        << Booking{QDate(2018, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << QStringLiteral("Feinmechanik Albers GmbH") << QStringLiteral("DE44700202700015550001") << 10 << 1 << QStringLiteral("");
    QTest::newRow("regional bank, Ausgang and Eingang") << QStringLiteral("regionalbank.csv") << false << 12 << qint64(-31949)
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << QStringLiteral("REWE Markt GmbH") << QStringLiteral("DE89370400440532013000") << 10 << 2 << QStringLiteral("");
    // The only row with assigned set, so the only one read with the map of assignedByTheUser().
    QTest::newRow("English column names, Soll and Haben mapped by the user") << QStringLiteral("englische-spalten.csv") << true << 12 << qint64(-31949)
        << Booking{QDate(2017, 12, 29), -5430, QStringLiteral("REWE Markt GmbH")}
        << Booking{QDate(2019, 1, 2), -85000, QStringLiteral("Hausverwaltung Lindner")}
        << QStringLiteral("Hausverwaltung Lindner") << QStringLiteral("DE29100100100987654321") << 10 << 2 << QStringLiteral("DE44500105175407324931");
}

void TestBankLayouts::layouts()
{
    QFETCH(QString, file);
    QFETCH(bool, assigned);
    QFETCH(int, count);
    QFETCH(qint64, sum);
    QFETCH(Booking, first);
    QFETCH(Booking, last);
    QFETCH(QString, counterpart);
    QFETCH(QString, iban);
    QFETCH(int, of2018);
    QFETCH(int, otherYears);
    QFETCH(QString, account);

    const KLT::CsvColumnMap map = assignedByTheUser();
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(fixture(file), assigned ? &map : nullptr);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // Also guards first() and last() below, which need a list that is not empty: QCOMPARE leaves
    // the function when it fails.
    QCOMPARE(r.bookings.size(), count);
    qint64 total = 0;
    int inYear = 0;
    for (const KLT::CsvBooking& b : r.bookings) {
        total += b.getAmount().cents();
        inYear += b.getDate().year() == 2018 ? 1 : 0;
    }
    QCOMPARE(total, sum);
    QCOMPARE(inYear, of2018);
    QCOMPARE(count - inYear, otherYears);
    // A QCOMPARE that fails in here leaves only the lambda. The failure is still recorded, and the
    // checks after the call go on.
    const auto compare = [](const KLT::CsvBooking& got, const Booking& want) {
        QCOMPARE(got.getDate(), want.date);
        QCOMPARE(got.getAmount().cents(), want.cents);
        QCOMPARE(got.getPerson(), want.person);
    };
    compare(r.bookings.first(), first);
    compare(r.bookings.last(), last);
    if (!counterpart.isEmpty()) {
        for (const KLT::CsvBooking& b : r.bookings)
            if (b.getPerson() == counterpart)
                QCOMPARE(b.getIBAN(), iban);
    }
    QCOMPARE(r.account.getID(), account);
    // Each row has an id of its own, the same when the file is read again.
    const QList<KLT::BoxItem> items = r.boxItems();
    QSet<QString> ids;
    for (const KLT::BoxItem& item : items)
        ids.insert(item.getID());
    // A set keeps equal ids once, so a single duplicate makes it smaller than count.
    QCOMPARE(ids.size(), count);
    // Reads the bytes a second time from scratch. An id taken from something other than the file,
    // such as a counter that runs on between calls, would differ here.
    const QList<KLT::BoxItem> again = KLT::BankCsvReader::read(fixture(file), assigned ? &map : nullptr).boxItems();
    QCOMPARE(again.last().getID(), items.last().getID());
}

// Rows after the table that are no bookings are read over; a booking after
// such a row makes it a bad row of the table, and nothing is read.
void TestBankLayouts::bookingAfterTheClosingRowsFails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("closing");
    QTest::addColumn<QString>("error");
    const QByteArray head = "Buchungstag;Empf\xC3\xA4nger;Verwendungszweck;Betrag\n";
    const QByteArray good = "02.01.2018;A;a;-1,00\n";
    // A row with two of the four columns and no day is taken as a closing row.
    QTest::newRow("balance after the table") << head + good + good + "\"Neuer Kontostand:\";\"6.523,47 EUR\"\n" << 2 << 1
                                             << QString();
    // The row of sums has all four columns and even an amount, but its day is empty, so it closes
    // the table. With the note after it that makes two.
    QTest::newRow("sums and a note") << head + good + ";;Summe;-2,00\nHinweis: vorgemerkte Ums\xC3\xA4tze fehlen.\n" << 1
                                     << 2 << QString();
    QTest::newRow("a booking after the balance")
        << head + good + "Kontostand;;;6.523,47\n" + good << 0 << 0
        << "Zeile 3, Spalte \"Buchungstag\": \"Kontostand\" ist kein Datum";
    QTest::newRow("a row without a day among the bookings")
        << head + good + ";B;b;-2,00\n" + good << 0 << 0 << "Zeile 3, Spalte \"Buchungstag\": \"\" ist kein Datum";
    // The missing column is told before the bad day: Summe is no date either, but the error is
    // about the third column.
    QTest::newRow("a short row among the bookings") << head + good + "Summe;x\n" + good << 0 << 0
                                                   << "Zeile 3: Die Spalte \"Verwendungszweck\" fehlt.";
    // The valid day makes this last row a booking, so its missing columns are an error and it is
    // not read over as a closing row.
    QTest::newRow("a short booking at the end") << head + good + "03.01.2018;B\n" << 0 << 0
                                                << "Zeile 3: Die Spalte \"Verwendungszweck\" fehlt.";
    // A text in the form of a date counts as a booking's day even if the calendar has no such day,
    // so this row does not pass as a closing row either.
    QTest::newRow("a bad day at the end") << head + good + "31.02.2018;B;b;-1,00\n" << 0 << 0
                                          << "Zeile 3, Spalte \"Buchungstag\": \"31.02.2018\"";
}

void TestBankLayouts::bookingAfterTheClosingRowsFails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(int, closing);
    QFETCH(QString, error);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes);
    if (!error.isEmpty()) {
        // The expected text is only the beginning of the message, which may go on after it.
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
        QVERIFY(r.bookings.isEmpty());
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), count);
    QCOMPARE(r.closingRows, closing);
}

// The amount of a row, by the columns the file has.
void TestBankLayouts::amountSides_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("error");
    // The byte columns need QByteArray spelled out, since Qt Test stores a bare literal as a
    // QString. Soll without a sign is money going out: 12,50 becomes -1250.
    QTest::newRow("Soll unsigned") << QByteArray("Buchungstag;Soll;Haben") << QByteArray("02.01.2018;12,50;") << qint64(-1250)
                                   << QString();
    // The minus is not applied twice: -12,50 under Soll gives the same -1250 as 12,50.
    QTest::newRow("Soll signed") << QByteArray("Buchungstag;Soll;Haben") << QByteArray("02.01.2018;-12,50;") << qint64(-1250)
                                 << QString();
    // The dot groups thousands and the comma starts the cents: 1.012,50 is 101250.
    QTest::newRow("Haben") << QByteArray("Buchungstag;Soll;Haben") << QByteArray("02.01.2018;;1.012,50") << qint64(101250)
                           << QString();
    // An amount of 0,00 counts as no amount, otherwise this row would fail like the one with both
    // sides filled. The unit in the header does not hide the column names.
    QTest::newRow("Soll zero beside Haben") << QByteArray("Buchungstag;Soll (EUR);Haben (EUR)")
                                            << QByteArray("02.01.2018;0,00;7,00") << qint64(700) << QString();
    QTest::newRow("Belastung") << QByteArray("Buchungsdatum;Belastung;Gutschrift") << QByteArray("02.01.18;3,00;")
                               << qint64(-300) << QString();
    QTest::newRow("Eingang") << QByteArray("Datum;Ausgang;Eingang") << QByteArray("02.01.2018;;+3,00") << qint64(300)
                             << QString();
    QTest::newRow("trailing minus") << QByteArray("Buchungstag;Betrag") << QByteArray("02.01.2018;1.234,56-")
                                    << qint64(-123456) << QString();
    QTest::newRow("EUR") << QByteArray("Buchungstag;Umsatz") << QByteArray("02.01.2018;-3,20 EUR") << qint64(-320)
                         << QString();
    // The third column has a blank for a name. The S under it makes the unsigned 3,20 a payment,
    // -320.
    QTest::newRow("S beside an unnamed column") << QByteArray("Buchungstag;Umsatz;\" \"") << QByteArray("02.01.2018;3,20;S")
                                                << qint64(-320) << QString();
    QTest::newRow("empty Betrag, the amount under Haben")
        << QByteArray("Buchungstag;Betrag;Soll;Haben") << QByteArray("02.01.2018;;;5,00") << qint64(500) << QString();
    QTest::newRow("both sides") << QByteArray("Buchungstag;Soll;Haben") << QByteArray("02.01.2018;1,00;2,00") << qint64(0)
                                << "Zeile 2: Die Spalten \"Soll\" (1,00) und \"Haben\" (2,00) nennen beide einen Betrag";
    QTest::newRow("neither side") << QByteArray("Buchungstag;Soll;Haben;Text") << QByteArray("02.01.2018;;;x")
                                  << qint64(0) << "Zeile 2: Weder die Spalte \"Soll\" noch die Spalte \"Haben\"";
    // With a valid day the row counts as a booking, so the bad amount is an error even in the last
    // row of the table.
    QTest::newRow("no amount under Haben") << QByteArray("Buchungstag;Soll;Haben") << QByteArray("02.01.2018;;viel")
                                           << qint64(0) << "Zeile 2, Spalte \"Haben\": \"viel\" ist kein Betrag";
    // In cents this would be 12345678901234500, which still fits into a qint64, so the reader's
    // own limit is lower than the type's.
    QTest::newRow("too large") << QByteArray("Buchungstag;Betrag") << QByteArray("02.01.2018;123456789012345")
                               << qint64(0) << "Zeile 2, Spalte \"Betrag\": \"123456789012345\" ist zu groß";
}

void TestBankLayouts::amountSides()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, row);
    QFETCH(qint64, cents);
    QFETCH(QString, error);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(header + "\n" + row + "\n");
    if (!error.isEmpty()) {
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), 1);
    QCOMPARE(r.bookings.first().getAmount().cents(), cents);
}

QUON_TEST(TestBankLayouts)
#include "tst_banklayouts.moc"

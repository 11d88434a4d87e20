/*
 * Feeds small bank statement texts and fixture files to the readers and compares the
 * StatementResult that comes back. Good input has to give bookings with amounts in cents,
 * accounts, and the records and items derived from them. The tables of bad input pair bytes with
 * the line and a piece of the message expected in the result. Tests share no changing state: each
 * builds its own bytes and result, with fixture() and qifHead as the common sources. The remaining
 * tests cover format detection, stable ids, amount parsing and bank lookup.
 */
#include <platform/imports/kximporttree.h>
#include <platform/imports/statementreader.h>
#include <tests/support/testmain.h>

#include <QFile>

// The readers of bank statement files: QIF with splits and categories,
// camt.053 with several statements and MT940 with its purpose field 86
// (both through AqBanking), the bank names from ktoblzcheck, and that one
// bad record hands out nothing and names its line.
class TestStatementReader : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs the private slots as tests. A slot ending in _data is not a test of its own: it
    // fills the table for the slot of the same name, which then runs once per row, so the two
    // names must stay in step.
    void qifBookings();
    void qifBad_data();
    void qifBad();
    void camtStatements();
    void camtBad_data();
    void camtBad();
    void mt940Turnovers();
    void mt940Bad();
    void formatFromContent();
    void idsStableAndDistinct();
    void amounts_data();
    void amounts();
    void bankNames();
};

namespace {

// Returns the whole file as bytes. The path hangs on QUON_SOURCE_DIR, so the variable must be set
// in the environment of the test run. A file that can't be opened ends the whole program through
// qFatal; the QTest check macros leave with a plain return and so don't fit a function that
// returns a value.
QByteArray fixture(const QString& name)
{
    QFile f(qEnvironmentVariable("QUON_SOURCE_DIR") + QStringLiteral("/tests/platform/imports/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

const QByteArray qifHead = "!Type:Bank\n";

} // namespace

void TestStatementReader::qifBookings()
{
    const KLT::StatementResult r = KLT::QifReader::read(fixture(QStringLiteral("buchungen.qif")));
    QVERIFY2(r.ok(), qPrintable(r.error));
    // A failed QCOMPARE or QVERIFY2 returns from the test at once. The size checks therefore have
    // to stand before the at() calls, which must not be given an index out of range.
    QCOMPARE(r.format, QStringLiteral("QIF"));
    // Two plain bookings, one split into two, one transfer.
    QCOMPARE(r.bookings.size(), 5);
    const KLT::StatementBooking& book = r.bookings.at(0);
    QCOMPARE(book.account, QStringLiteral("Girokonto"));
    QCOMPARE(book.date, QDate(2025, 3, 5));
    // Amounts are whole cents with a sign: -1250 is 12,50 going out, 250000 further down is
    // 2500,00 coming in.
    QCOMPARE(book.cents, qint64(-1250));
    QCOMPARE(book.person, QStringLiteral("Buchhandlung Meier"));
    QCOMPARE(book.purpose, QStringList{QStringLiteral("Fachbuch Steuerrecht")});
    QCOMPARE(book.category, QStringLiteral("Arbeitsmittel:Fachliteratur"));
    QCOMPARE(book.line, 6);
    QCOMPARE(r.bookings.at(1).cents, qint64(250000));
    // The split record: one booking per split, with its category and memo.
    QCOMPARE(r.bookings.at(2).category, QStringLiteral("Lebensmittel"));
    QCOMPARE(r.bookings.at(2).cents, qint64(-7000));
    QCOMPARE(r.bookings.at(2).purpose, (QStringList{QStringLiteral("Einkauf"), QStringLiteral("Wocheneinkauf")}));
    QCOMPARE(r.bookings.at(3).category, QStringLiteral("Büro:Papier"));
    QCOMPARE(r.bookings.at(3).cents, qint64(-3000));
    QCOMPARE(r.bookings.at(3).line, 25);
    // A transfer to another account has no category.
    QCOMPARE(r.bookings.at(4).category, QString());
    QCOMPARE(r.accounts.size(), 1);
    QCOMPARE(r.accounts.first().getID(), QStringLiteral("Girokonto"));
    // The import-tree records keep the category.
    const QList<HbsQifBuchung> records = r.records();
    // One record per booking, so the two parts of the split stay separate here too: 2 + 2 + 1 = 5.
    QCOMPARE(records.size(), 5);
    QCOMPARE(records.at(0).category(), QStringLiteral("Arbeitsmittel:Fachliteratur"));
    QCOMPARE(records.at(0).account(), QStringLiteral("Girokonto"));
}

void TestStatementReader::qifBad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fragment");
    const QByteArray good = "D01.02.2025\nT-1,00\nPA\n^\n";
    QTest::newRow("bad date") << qifHead + good + "D31.02.2025\nT-1,00\n^\n" << 6 << "kein Datum";
    QTest::newRow("bad amount") << qifHead + good + "D01.02.2025\nTzwölf\n^\n" << 7 << "kein Betrag";
    // The gap only shows when the record ends, so the line is that of the "^": D is 6, P is 7, "^"
    // is 8.
    QTest::newRow("no amount") << qifHead + good + "D01.02.2025\nPB\n^\n" << 8 << "keinen Betrag";
    QTest::newRow("splits do not add up")
        << qifHead + good + "D01.02.2025\nT-10,00\nSA\n$-4,00\nSB\n$-5,00\n^\n" << 12 << "Teilbeträge";
    QTest::newRow("split amount without split") << qifHead + "D01.02.2025\nT-1,00\n$-1,00\n^\n" << 4 << "Teilbetrag";
    // Here the line is where the open record begins, 6, and not where the input ends.
    QTest::newRow("record not closed") << qifHead + good + "D01.02.2025\nT-1,00\n" << 6 << "nicht mit";
    QTest::newRow("unknown field") << qifHead + "D01.02.2025\nZ1\n^\n" << 3 << "Unbekanntes Feld";
    // The bytes column needs a real QByteArray. A bare literal streamed into a row is stored as a
    // QString and would not match the column type.
    QTest::newRow("no header") << QByteArray("D01.02.2025\nT1\n^\n") << 1 << "keine QIF-Datei";
    QTest::newRow("investment") << QByteArray("!Type:Invst\nD01.02.2025\n^\n") << 1 << "Wertpapier";
    QTest::newRow("line too long") << qifHead + "P" + QByteArray(70000, 'x') + "\n" << 2 << "zu lang";
}

void TestStatementReader::qifBad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, fragment);
    const KLT::StatementResult r = KLT::QifReader::read(bytes);
    QVERIFY(!r.ok());
    QVERIFY(r.bookings.isEmpty());
    QCOMPARE(r.line, line);
    QVERIFY2(r.error.contains(fragment), qPrintable(r.error));
    // The number is in the message as well as in the line field, and both must agree, as in "Zeile
    // 6:".
    QVERIFY2(r.error.startsWith(QStringLiteral("Zeile %1:").arg(line)), qPrintable(r.error));
}

void TestStatementReader::camtStatements()
{
    const KLT::StatementResult r = KLT::BankStatementReader::readCamt053(fixture(QStringLiteral("kontoauszug.camt053.xml")));
    QVERIFY2(r.ok(), qPrintable(r.error));
    // Two statements of two accounts; the entry still pending is left out.
    QCOMPARE(r.bookings.size(), 3);
    QCOMPARE(r.accounts.size(), 2);
    // Accounts come in the order of their statements, and here the IBAN serves as the account's
    // id.
    QCOMPARE(r.accounts.at(0).getID(), QStringLiteral("DE89370400440532013000"));
    QCOMPARE(r.accounts.at(1).getID(), QStringLiteral("DE12500105170648489890"));
    const KLT::StatementBooking& first = r.bookings.at(0);
    QCOMPARE(first.account, QStringLiteral("DE89370400440532013000"));
    QCOMPARE(first.date, QDate(2025, 3, 5));
    QCOMPARE(first.cents, qint64(-1250));
    QCOMPARE(first.person, QStringLiteral("Buchhandlung Meier"));
    QCOMPARE(first.iban, QStringLiteral("DE02120300000000202051"));
    QCOMPARE(first.purpose, QStringList{QStringLiteral("Fachbuch Steuerrecht")});
    QCOMPARE(first.line, 9);
    QCOMPARE(r.bookings.at(1).cents, qint64(250000));
    QCOMPARE(r.bookings.at(1).person, QStringLiteral("Arbeitgeber GmbH"));
    QCOMPARE(r.bookings.at(2).account, QStringLiteral("DE12500105170648489890"));
    QCOMPARE(r.bookings.at(2).cents, qint64(-4000));
    QCOMPARE(r.bookings.at(2).purpose, QStringList{QStringLiteral("Spende Tierheim")});
    // The booking-table items of each account.
    QCOMPARE(r.boxItems(QStringLiteral("DE89370400440532013000")).size(), 2);
    QCOMPARE(r.boxItems(QStringLiteral("DE12500105170648489890")).size(), 1);
}

void TestStatementReader::camtBad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fragment");
    const QByteArray head = "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n"
                            "<BkToCstmrStmt>\n<Stmt>\n<Acct><Id><IBAN>DE89370400440532013000</IBAN></Id></Acct>\n";
    const QByteArray good = "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                            "<BookgDt><Dt>2025-03-01</Dt></BookgDt></Ntry>\n";
    const QByteArray tail = "</Stmt>\n</BkToCstmrStmt>\n</Document>\n";
    // The XML amount takes a dot for the decimals. "1,00" is refused here, although
    // parseStatementAmount accepts a decimal comma.
    QTest::newRow("bad amount") << head + good + "<Ntry><Amt>1,00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                                   "<BookgDt><Dt>2025-03-01</Dt></BookgDt></Ntry>\n" + tail
                                << 7 << "kein Betrag";
    QTest::newRow("neither credit nor debit")
        << head + good + "<Ntry><Amt>1.00</Amt><CdtDbtInd>X</CdtDbtInd><BookgDt><Dt>2025-03-01</Dt></BookgDt></Ntry>\n"
               + tail
        << 7 << "weder Gutschrift";
    QTest::newRow("bad date")
        << head + good + good + "<Ntry><Amt>1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2025-13-01</Dt></BookgDt></Ntry>\n"
               + tail
        << 8 << "Buchungsdatum";
    QTest::newRow("not closed") << head + good << 7 << "kein gültiges XML";
    QTest::newRow("document type") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE Document [<!ENTITY a \"x\">]>\n<Document/>")
                                   << 2 << "Dokumenttyp";
    // The 70 open elements stand on one line, 6, inside the three that head leaves open. The
    // message must be about the depth, not about the missing end tags.
    QByteArray deep = head;
    for (int i = 0; i < 70; ++i)
        deep += "<X>";
    QTest::newRow("nested too deep") << deep << 6 << "verschachtelt";
    QTest::newRow("other message") << QByteArray("<?xml version=\"1.0\"?>\n<Document>\n<CstmrCdtTrfInitn/>\n</Document>")
                                   << 3 << "kein Kontoauszug";
}

void TestStatementReader::camtBad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, fragment);
    const KLT::StatementResult r = KLT::BankStatementReader::readCamt053(bytes);
    QVERIFY(!r.ok());
    QVERIFY(r.bookings.isEmpty());
    QVERIFY2(r.error.contains(fragment), qPrintable(r.error));
    QCOMPARE(r.line, line);
}

void TestStatementReader::mt940Turnovers()
{
    const KLT::StatementResult r = KLT::BankStatementReader::readMt940(fixture(QStringLiteral("umsaetze.mt940.sta")));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.format, QStringLiteral("MT940"));
    QCOMPARE(r.bookings.size(), 2);
    const KLT::StatementBooking& first = r.bookings.at(0);
    // Bank code and account number become the account's IBAN, as camt names it.
    QCOMPARE(first.account, QStringLiteral("DE89370400440532013000"));
    QCOMPARE(first.date, QDate(2025, 3, 5));
    QCOMPARE(first.cents, qint64(-1250));
    QCOMPARE(first.line, 5);
    // Field 86: the purpose after "SVWZ+" and the counterpart's name in ?32.
    QCOMPARE(first.purpose, QStringList{QStringLiteral("Fachbuch Steuerrecht")});
    QCOMPARE(first.person, QStringLiteral("Buchhandlung Meier"));
    QCOMPARE(r.bookings.at(1).cents, qint64(250000));
    QCOMPARE(r.bookings.at(1).person, QStringLiteral("Arbeitgeber GmbH"));
    QCOMPARE(r.accounts.size(), 1);
    QCOMPARE(r.accounts.first().getKonto(), QStringLiteral("532013000"));
    QVERIFY2(r.accounts.first().getBank().contains(QStringLiteral("Commerzbank")),
             qPrintable(r.accounts.first().getBank()));
}

void TestStatementReader::mt940Bad()
{
    QByteArray bytes = fixture(QStringLiteral("umsaetze.mt940.sta"));
    bytes.replace(":61:2503280328C2500,00", ":61:2503280328X2500,00");
    const KLT::StatementResult r = KLT::BankStatementReader::readMt940(bytes);
    QVERIFY(!r.ok());
    QVERIFY(r.bookings.isEmpty());
    QCOMPARE(r.line, 8);
    QVERIFY2(r.error.startsWith(QStringLiteral("Zeile 8:")), qPrintable(r.error));
    const KLT::StatementResult none = KLT::BankStatementReader::readMt940("irgendetwas\n");
    QVERIFY(!none.ok());
    QVERIFY(none.error.contains(QStringLiteral(":20:")));
}

void TestStatementReader::formatFromContent()
{
    // read() gets the bytes alone and no file name, so the format can only come from the content.
    QCOMPARE(KLT::BankStatementReader::read(fixture(QStringLiteral("buchungen.qif"))).format, QStringLiteral("QIF"));
    QCOMPARE(KLT::BankStatementReader::read(fixture(QStringLiteral("kontoauszug.camt053.xml"))).format,
             QStringLiteral("camt.053"));
    QCOMPARE(KLT::BankStatementReader::read(fixture(QStringLiteral("umsaetze.mt940.sta"))).format, QStringLiteral("MT940"));
}

void TestStatementReader::idsStableAndDistinct()
{
    // Two equal card payments of a day stay two bookings with two ids; the
    // same file read again gives the same ids.
    const QByteArray bytes = qifHead + "D01.02.2025\nT-5,00\nPBäcker\n^\nD01.02.2025\nT-5,00\nPBäcker\n^\n";
    const QList<KLT::BoxItem> once = KLT::QifReader::read(bytes).boxItems(QString());
    const QList<KLT::BoxItem> again = KLT::QifReader::read(bytes).boxItems(QString());
    QCOMPARE(once.size(), 2);
    // Date, amount and payee are the same in both records, so an id made from these alone would be
    // the same twice.
    QVERIFY(once.at(0).getID() != once.at(1).getID());
    QCOMPARE(once.at(0).getID(), again.at(0).getID());
    QCOMPARE(once.at(1).getID(), again.at(1).getID());
    QVERIFY(once.at(0).getID().startsWith(QStringLiteral("qif-")));
}

void TestStatementReader::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("German") << "-1.234,56" << true << qint64(-123456);
    QTest::newRow("English") << "-1,234.56" << true << qint64(-123456);
    QTest::newRow("comma") << "12,5" << true << qint64(1250);
    QTest::newRow("dot") << "12.50" << true << qint64(1250);
    // One separator with three digits after it counts as thousands: "1.234" is 1234,00, or 123400
    // cents. With two digits, as in "12.50", it marks the decimals.
    QTest::newRow("thousands dot") << "1.234" << true << qint64(123400);
    QTest::newRow("whole") << "+12" << true << qint64(1200);
    QTest::newRow("three decimals") << "1,234,5" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void TestStatementReader::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, cents);
    qint64 got = 0;
    QCOMPARE(KLT::parseStatementAmount(text, got), ok);
    // On refused text only the return value is checked, so the zeros in those rows are fillers and
    // say nothing about what is left in got.
    if (ok)
        QCOMPARE(got, cents);
}

void TestStatementReader::bankNames()
{
    QVERIFY(KLT::BankStatementReader::bankName(QStringLiteral("37040044")).contains(QStringLiteral("Commerzbank")));
    // Characters 5 to 12 of the IBAN are the bank code 37040044, so both calls must find the same
    // bank. The check before it rules out that two empty names pass as equal.
    QCOMPARE(KLT::BankStatementReader::bankName(QStringLiteral("DE89370400440532013000")),
             KLT::BankStatementReader::bankName(QStringLiteral("37040044")));
    // A code that isn't found, or text that is no code, gives an empty name and not an error.
    QCOMPARE(KLT::BankStatementReader::bankName(QStringLiteral("00000000")), QString());
    QCOMPARE(KLT::BankStatementReader::bankName(QStringLiteral("abc")), QString());
    // The BIC of the bank's main office, from the bank code or the IBAN.
    QCOMPARE(KLT::BankStatementReader::bankBic(QStringLiteral("DE89 3704 0044 0532 0130 00")), QStringLiteral("COBADEFFXXX"));
    QCOMPARE(KLT::BankStatementReader::bankBic(QStringLiteral("37040044")), QStringLiteral("COBADEFFXXX"));
    QCOMPARE(KLT::BankStatementReader::bankBic(QStringLiteral("00000000")), QString());
    // The lookup knows German bank codes only, so a British IBAN gives an empty BIC.
    QCOMPARE(KLT::BankStatementReader::bankBic(QStringLiteral("GB82WEST12345698765432")), QString());
}

// Q_OBJECT in a .cpp file needs the moc output included in the same file, after the class is
// defined.
QUON_TEST(TestStatementReader)
#include "tst_statementreader.moc"

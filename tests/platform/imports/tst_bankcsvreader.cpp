/*
 * Feeds small CSV files, written as literal bytes, to KLT::BankCsvReader and compares the
 * bookings, account, encoding, line numbers and German error texts that come back. Most checks are
 * table-driven: a function ending in _data fills columns and rows, and the function of the same
 * name runs once per row, fetching the columns by name. Results are followed from the raw bytes
 * through the decoded fields to the items of boxItems(), whose ids are checked against the digest
 * of the booking key. The test functions share just the constant Header and the helper win1252, so
 * they don't depend on the order they run in.
 */
#include <platform/core/germanamount.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/bookingmatch.h>
#include <tests/support/testmain.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

// The reader of bank CSV exports: encodings, quoting, the header row, the
// values of a row, and that one bad row hands out nothing.
class TestBankCsvReader : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds these through the meta-object: a slot whose name ends in _data is run before
    // its namesake and is not a test itself. Renaming one of a pair without the other leaves the
    // test without its rows, so that its QFETCH fails.
    void fields_data();
    void fields();
    void encodings_data();
    void encodings();
    void undefinedBytesAnywhere();
    void badRows_data();
    void badRows();
    void headerAndAccount();
    void accountAboveTheTable_data();
    void accountAboveTheTable();
    void userColumnMap();
    void equalBookingsKeepDistinctIds();
    void equalTextsOfAFileShared();
    void idsFollowFromKey_data();
    void idsFollowFromKey();
    void idsOfStoredBookings_data();
    void idsOfStoredBookings();
    void amounts_data();
    void amounts();
    void amountsInFile_data();
    void amountsInFile();
    void keyOfStoredParts();
    void keyFromBytes_data();
    void keyFromBytes();
    void ownAccountOnEveryRow_data();
    void ownAccountOnEveryRow();
    void bookingOutlivesFile();
    void datesInFileOrder_data();
    void datesInFileOrder();
    void rowsWithLines_data();
    void rowsWithLines();
    void oversizedFilesAreRefusedUnread();
    void longUtf8FileDecodedWhole_data();
    void longUtf8FileDecodedWhole();
};

namespace {

// Turns source text into the single bytes of the code page, so "ä" becomes 0xE4 and "€" becomes
// 0x80. Characters the code page lacks would not survive, so callers pass just text that fits it.
QByteArray win1252(const QString& text)
{
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

const QString Header = QStringLiteral("Buchungstag;Valuta;Empfänger;Verwendungszweck;IBAN;Betrag\n");

} // namespace

void TestBankCsvReader::fields_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("purpose");

    // The empty field between the two semicolons before the amount is the IBAN.
    QTest::newRow("plain") << "02.01.2024;02.01.2024;Bäckerei Korn;Brötchen;;-3,20"
                           << "Bäckerei Korn" << QStringList{"Brötchen"};
    QTest::newRow("quoted semicolon") << "02.01.2024;02.01.2024;\"Müller; Söhne\";Rechnung 12;;-3,20"
                                      << "Müller; Söhne" << QStringList{"Rechnung 12"};
    // Inside a quoted field two quotes stand for one, so the outer pair is dropped and each inner
    // pair shrinks to a single character.
    QTest::newRow("doubled quotes") << "02.01.2024;02.01.2024;\"Der \"\"Laden\"\"\";x;;-3,20"
                                    << "Der \"Laden\"" << QStringList{"x"};
    // The break inside the quotes does not end the row; it splits the purpose into two lines of
    // the list.
    QTest::newRow("embedded line break") << "02.01.2024;02.01.2024;Stadtwerke;\"Abschlag Januar\nKunde 4711\";;-3,20"
                                         << "Stadtwerke" << QStringList{"Abschlag Januar", "Kunde 4711"};
    QTest::newRow("CRLF inside quotes") << "02.01.2024;02.01.2024;Stadtwerke;\"Zeile eins\r\nZeile zwei\";;-3,20"
                                        << "Stadtwerke" << QStringList{"Zeile eins", "Zeile zwei"};
    // A row longer than the room the reader first keeps for one.
    const QString longText = QStringLiteral("Sammelüberweisung ").repeated(500).trimmed();
    // The text is 500 times 18 characters less the trimmed blank at the end, so 8999 characters,
    // and 9499 bytes in UTF-8 as each "ü" takes two.
    QTest::newRow("row of many kilobytes") << "02.01.2024;02.01.2024;Stadtwerke;" + longText + ";;-3,20"
                                           << "Stadtwerke" << QStringList{longText};
}

// QCOMPARE leaves the function when it fails, so at(0) is reached only when exactly one booking
// was read. The amount -3,20 has to arrive as -320 cents.
void TestBankCsvReader::fields()
{
    QFETCH(QString, row);
    QFETCH(QString, person);
    QFETCH(QStringList, purpose);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read((Header + row + "\n").toUtf8());
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), 1);
    QCOMPARE(r.bookings.at(0).getPerson(), person);
    QCOMPARE(r.bookings.at(0).getPurpose(), purpose);
    QCOMPARE(r.bookings.at(0).getAmount().cents(), qint64(-320));
    QCOMPARE(r.bookings.at(0).getDate(), QDate(2024, 1, 2));
}

void TestBankCsvReader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("person");

    const QString row = QStringLiteral("05.02.2024;05.02.2024;Café Größe €;Kaffee;;-4,50\n");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + (Header + row).toUtf8() << "UTF-8"
                                    << "Café Größe €";
    // Nothing but the bytes themselves tells the encoding here, as there is no mark at the start.
    QTest::newRow("UTF-8 without BOM") << (Header + row).toUtf8() << "UTF-8" << "Café Größe €";
    // The euro sign is the byte 0x80 here, which in UTF-8 may only continue a sequence and can't
    // begin one.
    QTest::newRow("euro sign in Windows-1252") << win1252(Header + row) << "Windows-1252" << "Café Größe €";
    // Byte sequences UTF-8 forbids make the file Windows-1252.
    // The header is written as the file's encoding turns out to be.
    const QByteArray head = win1252(Header) + "05.02.2024;05.02.2024;";
    const QByteArray tail = ";Kaffee;;-4,50\n";
    // 0xC0 0xAF would be a two-byte spelling of "/", which UTF-8 forbids because one byte is
    // enough. Read as Windows-1252, each byte is a character of its own: "À" and "¯".
    QTest::newRow("overlong form") << head + "A\xC0\xAF" + tail << "Windows-1252" << QString::fromUtf8("AÀ¯");
    // 0xA0 is a no-break space in Windows-1252: the counterpart's blanks are simplified.
    QTest::newRow("surrogate") << head + "x\xED\xA0\x80y" + tail << "Windows-1252" << QString::fromUtf8("xí €y");
    // 0xC3 announces a second byte, but the semicolon of the next field follows, so the byte
    // stands alone as "Ã".
    QTest::newRow("sequence cut off") << head + "Caf\xC3" + tail << "Windows-1252" << QString::fromUtf8("CafÃ");
    // This character lies beyond U+FFFF and takes two QChars once decoded. The header is UTF-8
    // here, since a Windows-1252 "ä" in it would decide the encoding by itself.
    QTest::newRow("four bytes") << Header.toUtf8() + "05.02.2024;05.02.2024;Kuchen \xF0\x9F\x8D\xB0" + tail << "UTF-8"
                                << QString::fromUtf8("Kuchen \xF0\x9F\x8D\xB0");
}

// value(0) gives a default-made booking when the list is empty, so a missing row shows up as a
// failed comparison and not as an access out of range.
void TestBankCsvReader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, person);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.encoding, encoding);
    QCOMPARE(r.bookings.value(0).getPerson(), person);
    QVERIFY(!r.bookings.value(0).getPurpose().value(0).startsWith(QChar(0xFEFF)));
}

// The five bytes Windows-1252 leaves undefined fail the file wherever they
// stand, their line named; every other byte is decoded as the codec does.
void TestBankCsvReader::undefinedBytesAnywhere()
{
    // Collects the 128 bytes of the upper half less the five undefined ones, so 123 bytes. The
    // counter is an int because an 8-bit one could not get past 0xFF to end the loop.
    QByteArray defined;
    for (int c = 0x80; c <= 0xFF; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            defined += char(c);
    QString text, encoding, error;
    // The run starts with 0x80 right after a line break, which no valid UTF-8 can hold, so the
    // whole text must come out as Windows-1252.
    QVERIFY2(KLT::BankCsvReader::decode("\n" + defined + "\n" + defined, text, encoding, error), qPrintable(error));
    QCOMPARE(encoding, QStringLiteral("Windows-1252"));
    QCOMPARE(text, QTextCodec::codecForName("Windows-1252")->toUnicode("\n" + defined + "\n" + defined));
    // The 0xE4 before the last line break keeps the file from being UTF-8 wherever the extra byte
    // is put, even directly behind it, because a three-byte sequence would need two bytes to
    // follow.
    const QByteArray lines = "Buchungstag;Betrag\n02.01.2024;1,00\n03.01.2024;2,00 \xE4\n";
    for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
        // The bound is inclusive, so the byte is also tried behind the last line break. The 53
        // bytes of text give 54 places for each of the five bytes.
        for (int at = 0; at <= lines.size(); ++at) {
            QByteArray bytes = lines;
            bytes.insert(at, undefined);
            const int line = 1 + int(lines.left(at).count('\n'));
            QVERIFY(!KLT::BankCsvReader::decode(bytes, text, encoding, error));
            // The cast to uchar is needed where char is signed: '\x8D' would otherwise be negative
            // and print as a long run of hex digits. With it the value is 141, printed as "8d" and
            // raised to "8D", while the "0x" in front stays small.
            QVERIFY2(error.contains(QStringLiteral("Zeile %1 enthält das Byte 0x%2")
                                        .arg(line)
                                        .arg(QString::number(uchar(undefined), 16).toUpper())),
                     qPrintable(error));
            // read() must fail on the same bytes that decode() refuses, and give out no booking
            // even when the byte stands behind complete rows.
            const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes);
            QVERIFY(!r.ok());
            QVERIFY(r.bookings.isEmpty());
        }
    }
}

// The column line is what the result's own line field must hold. It is 0 where quoting, encoding
// or a lacking header stops the file, even if the error text names a line, and the row's line
// where a value or column of a row is at fault.
void TestBankCsvReader::badRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fragment");

    const QString good = QStringLiteral("02.01.2024;02.01.2024;A;a;;-1,00\n");
    QTest::newRow("bad date") << (Header + good + "31.02.2024;;B;b;;-1,00\n").toUtf8() << 3
                              << "Zeile 3, Spalte \"Buchungstag\": \"31.02.2024\"";
    // A dot groups thousands and needs three digits behind it, but here there are two.
    QTest::newRow("bad amount") << (Header + good + good + "03.01.2024;;C;c;;-1.23,4\n").toUtf8() << 4
                                << "Zeile 4, Spalte \"Betrag\": \"-1.23,4\"";
    // The first row is valid, so the month is already known when the second is read; its day still
    // has to be checked against the 29 days of that February.
    QTest::newRow("day the month does not have, after one of that month")
        << (Header + "29.02.2024;29.02.2024;A;a;;-1,00\n" + "30.02.2024;;B;b;;-1,00\n").toUtf8() << 3
        << "Zeile 3, Spalte \"Buchungstag\": \"30.02.2024\"";
    QTest::newRow("day 0 after a day of that month")
        << (Header + good + "00.01.2024;;B;b;;-1,00\n").toUtf8() << 3 << "Zeile 3, Spalte \"Buchungstag\"";
    // 1900 can be divided by 100 but not by 400, so its February has 28 days.
    QTest::newRow("leap day of 1900") << (Header + "29.02.1900;;B;b;;-1,00\n").toUtf8() << 2
                                      << "Zeile 2, Spalte \"Buchungstag\"";
    // The calendar of QDate has no year 0; it goes from 1 BC to 1 AD.
    QTest::newRow("year 0") << (Header + "01.01.0000;;B;b;;-1,00\n").toUtf8() << 2
                            << "Zeile 2, Spalte \"Buchungstag\"";
    // The booking date is good, so the fault must come from the second column: a value date in ISO
    // form is refused and not skipped.
    QTest::newRow("bad valuta") << (Header + "03.01.2024;2024-01-03;C;c;;1,00\n").toUtf8() << 2
                                << "Zeile 2, Spalte \"Valuta\"";
    QTest::newRow("line counted after an embedded break")
        << (Header + "02.01.2024;;A;\"eins\nzwei\";;1,00\n" + "02.01.2024;;B;b;;zehn\n").toUtf8() << 4
        << "Zeile 4, Spalte \"Betrag\"";
    QTest::newRow("line counted after blank lines and an account row")
        << ("\"IBAN:\";\"DE1\"\n\n" + Header + "\n" + good + "\n\n" + "02.01.2024;;B;b;;zehn\n").toUtf8() << 8
        << "Zeile 8, Spalte \"Betrag\"";
    // After a closing quote the field has to end, but an "x" follows.
    QTest::newRow("quote inside a field") << (Header + good + good + "02.01.2024;;\"A\"x;a;;1,00\n").toUtf8() << 0
                                          << "Zeile 4: Die Anführungszeichen eines Feldes sind fehlerhaft";
    // The row ends after the third field. The fragment stops before the column's name, so the test
    // does not fix which of the lacking columns is reported.
    QTest::newRow("missing column") << (Header + "02.01.2024;;A\n").toUtf8() << 2 << "Zeile 2: Die Spalte";
    QTest::newRow("undefined Windows-1252 byte")
        << win1252(Header + good) + QByteArray("02.01.2024;;\xE4\x81;b;;1,00\n") << 0
        << "Zeile 3 enthält das Byte 0x81";
    QTest::newRow("undefined Windows-1252 byte at the very end")
        << win1252(Header + good + good) + QByteArray("02.01.2024;;\xE4;b;;1,00\n\x9D") << 0
        << "Zeile 5 enthält das Byte 0x9D";
    // The field swallows the rest of the file; the line named is the one where its quote opened.
    QTest::newRow("open quote") << (Header + "02.01.2024;;\"A;a;;1,00\n").toUtf8() << 0
                                << "Zeile 2: Ein Feld in Anführungszeichen wird nicht geschlossen";
    // No column map is given, so the columns could only be found through a header row.
    QTest::newRow("no header") << QByteArray("02.01.2024;A;1,00\n") << 0 << "keine Kopfzeile";
}

// The error is searched for a fragment, so the rest of its wording may change without touching the
// table; the line is compared exactly.
void TestBankCsvReader::badRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, fragment);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(fragment), qPrintable(r.error));
    QCOMPARE(r.line, line);
    QVERIFY(r.bookings.isEmpty()); // all or nothing
}

// Runs one whole statement with a title, an account row, a period and a blank line above the
// table. Its header uses other column names than Header does, such as "Wertstellung" and "Umsatz".
void TestBankCsvReader::headerAndAccount()
{
    const QByteArray bytes = win1252(QStringLiteral("Umsätze Girokonto\n"
                                                    "IBAN:;DE12 5001 0517 0648 4898 90\n"
                                                    "Zeitraum;01.01.2024 - 31.01.2024\n"
                                                    "\n"
                                                    "Buchungstag;Wertstellung;Soll/Haben;Umsatz;Auftraggeber/Empfänger;"
                                                    "Verwendungszweck\n"
                                                    "03.01.2024;03.01.2024;S;1.234,56;Vermieter;Miete\n"
                                                    "04.01.2024;04.01.2024;H;2.000,00;Firma;Gehalt\n"
                                                    "\n"));
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.account.getID(), QStringLiteral("DE12500105170648489890"));
    QCOMPARE(r.bookings.size(), 2);
    // The amounts in the file have no sign; the side column gives it. "S" turns 1.234,56 into
    // -123456 cents, and "H" leaves 2.000,00 at 200000.
    QCOMPARE(r.bookings.at(0).getAmount().cents(), qint64(-123456));
    QCOMPARE(r.bookings.at(1).getAmount().cents(), qint64(200000));
    QCOMPARE(r.boxItems().at(0).getAccountID(), r.account.getID());
}

// The rows above the table are looked at one by one: the first that names
// the account with a value beside its label gives it; the header row never does.
void TestBankCsvReader::accountAboveTheTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("headerRow"); // of a map the user gave; -2 for none
    QTest::addColumn<QString>("account");

    // Two columns with the date first and the amount second, which is also the order
    // accountAboveTheTable() writes into its map.
    const QByteArray table = "Buchungstag;Betrag\n03.01.2024;-1,00\n";
    // The label may end in a colon, and the blanks inside the number are dropped.
    QTest::newRow("found above the header") << QByteArray("Umsätze\nKonto:;12 34 56\n") + table << -2
                                           << QStringLiteral("123456");
    // The first row has a label but no value and is passed over. In the second, the value is found
    // beyond an empty field, and with it the search is over, so DE02 is not taken.
    QTest::newRow("a label without a value, then one with")
        << QByteArray("IBAN;\nKontonummer;;987\nIBAN;DE02\n") + table << -2 << QStringLiteral("987");
    // Header rows are counted from 0: "Tag;Summe" is the third row and has index 2, so the account
    // row above it, index 1, is looked at.
    QTest::newRow("a user's map: rows above its header row") << QByteArray("x\nKonto;4711\nTag;Summe\n03.01.2024;-1,00\n")
                                                              << 2 << QStringLiteral("4711");
    // The map declares the first row to be the header, so the 4711 beside "Konto" is a column
    // title and the account stays empty.
    QTest::newRow("a user's map: its header row names none")
        << QByteArray("Konto;4711\n03.01.2024;-1,00\n") << 0 << QString();
}

// For -2 the reader gets a null pointer and has to find the header row itself; the map filled
// above is then not used.
void TestBankCsvReader::accountAboveTheTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, headerRow);
    QFETCH(QString, account);
    KLT::CsvColumnMap map;
    map.bookingDate = 0;
    map.amount = 1;
    map.headerRow = headerRow;
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes, headerRow == -2 ? nullptr : &map);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), 1);
    QCOMPARE(r.account.getID(), account);
}

// Column numbers count from 0 and follow the file, not the usual order: the amount comes first and
// the date second. With both rows being bookings, a reader that took the first for a header would
// return one and not two.
void TestBankCsvReader::userColumnMap()
{
    KLT::CsvColumnMap map;
    map.bookingDate = 1;
    map.amount = 0;
    map.payee = 2;
    map.headerRow = -1; // no header row: the table starts in the first row
    const KLT::BankCsvResult r = KLT::BankCsvReader::read("-5,00;07.03.2024;Kiosk\n12;08.03.2024;Oma\n", &map);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), 2);
    QCOMPARE(r.bookings.at(1).getAmount().cents(), qint64(1200));
    QCOMPARE(r.bookings.at(1).getPerson(), QStringLiteral("Oma"));
}

// Two identical rows are two real payments, so both must be kept. Their keys are equal, and the
// occurrence number, 2 for the second, is what sets their ids apart.
void TestBankCsvReader::equalBookingsKeepDistinctIds()
{
    const QString row = QStringLiteral("09.03.2024;09.03.2024;Tankstelle;Karte;;-20,00\n");
    const KLT::BankCsvResult r = KLT::BankCsvReader::read((Header + row + row).toUtf8());
    QVERIFY2(r.ok(), qPrintable(r.error));
    const QList<KLT::BoxItem> items = r.boxItems();
    QCOMPARE(items.size(), 2);
    QVERIFY(items.at(0).getID() != items.at(1).getID());
    QCOMPARE(KLT::bookingKey(QString(), items.at(0)), KLT::bookingKey(QString(), items.at(1)));
    QVERIFY(r.bookings.at(0).key == r.bookings.at(1).key);
    QCOMPARE(r.bookings.at(1).occurrence, 2);
    // Read again, the rows carry the same ids.
    QCOMPARE(KLT::BankCsvReader::read((Header + row + row).toUtf8()).boxItems().at(1).getID(), items.at(1).getID());
}

// A file repeats its counterparts and IBANs on many rows: the bookings and
// the items hand each of them on as one copy, which a change of one item
// leaves alone. An item's purpose is the booking's own text.
void TestBankCsvReader::equalTextsOfAFileShared()
{
    // The first and third row hold the same IBAN, once in groups of four and once without blanks.
    // They can share a copy only after both were brought to one form.
    const QString rows = QStringLiteral("09.03.2024;09.03.2024;Tankstelle;Karte;DE02 1203 0000 0000 2020 51;-20,00\n"
                                        "10.03.2024;10.03.2024;Bäcker;Brot;DE44500105175407324931;-3,10\n"
                                        "11.03.2024;11.03.2024;Tankstelle;Karte 2;DE02120300000000202051;-30,00\n");
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(win1252(Header + rows));
    QVERIFY2(r.ok(), qPrintable(r.error));
    // constData() gives the address of the characters, so these checks pass only when both strings
    // use the same memory. Comparing the strings themselves would also accept two equal copies.
    QCOMPARE(r.bookings.at(2).getPerson().constData(), r.bookings.at(0).getPerson().constData());
    QCOMPARE(r.bookings.at(2).getIBAN().constData(), r.bookings.at(0).getIBAN().constData());
    QList<KLT::BoxItem> items = r.boxItems();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(2).getPerson().constData(), items.at(0).getPerson().constData());
    QCOMPARE(items.at(2).getIBAN().constData(), items.at(0).getIBAN().constData());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items.at(i).getPerson().constData(), r.bookings.at(i).getPerson().constData());
        QCOMPARE(items.at(i).getPurpose().value(0).constData(), r.bookings.at(i).text().constData());
    }
    QCOMPARE(items.at(1).getPerson(), QStringLiteral("Bäcker"));
    // QString shares its data until it is written to. The change gives item 2 a text of its own,
    // and item 0 must keep the old one.
    items[2].setPerson(QStringLiteral("Waschanlage"));
    QCOMPARE(items.at(0).getPerson(), QStringLiteral("Tankstelle"));
}

// A booking's id is "csv-" and the first 20 hex digits of the SHA-1 of its
// key's UTF-8 bytes and "#n" (n counting equal bookings): ids stored in cases
// must stay the same whichever code computes the digest. Each kind of text
// the key simplifies or encodes, in both encodings of a file, with and
// without an account of the file.
void TestBankCsvReader::idsFollowFromKey_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("row");
    // Used twice, first without and at the end of the table with an account above the header, so
    // the two cases differ in the account part of the key.
    const QString blanks = QStringLiteral("09.03.2024;09.03.2024;Bäckerei  Müller;Brötchen;;-3,20\n");
    QTest::newRow("blanks inside, Windows-1252") << win1252(Header) << win1252(blanks);
    QTest::newRow("lines, tabs and blanks around")
        << win1252(Header)
        << win1252(QStringLiteral("01.12.2024;;\"  Stadtwerke\tSüd \";\"Abschlag\r\n  Dezember\t\";;1.234,05\n"));
    QTest::newRow("blanks beyond ASCII, UTF-8")
        << Header.toUtf8() << QStringLiteral("31.01.2023;;Zoë\u00a0\u2003Øre;Miete\u3000Jänner;DE02 1203;0,00\n").toUtf8();
    // Characters beyond U+FFFF are two units in a QString but one four-byte sequence in UTF-8, the
    // form in which the key is hashed.
    QTest::newRow("pairs of UTF-16 and CJK")
        << Header.toUtf8() << QStringLiteral("29.02.2024;;Café 😀;漢字 Rechnung 𝄞 Nr. 7;;-0,01\n").toUtf8();
    // 987654321,99 is 98765432199 cents, which does not fit into 32 bits.
    QTest::newRow("no counterpart, two-digit year, positive")
        << win1252(Header) << win1252(QStringLiteral("05.07.24;;;Gutschrift;;987654321,99\n"));
    QTest::newRow("account of the file")
        << win1252(QStringLiteral("\"IBAN:\";\"DE44 5001 0517 5407 3249 31\"\n") + Header) << win1252(blanks);
}

// The row is given twice, so the numbers #1 and #2 are both covered. The key comes from
// bookingKey() itself, so this ties the id to that function but does not notice a change in how
// the key is built; idsOfStoredBookings() does, with keys written by hand.
void TestBankCsvReader::idsFollowFromKey()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, row);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(head + row + row);
    QVERIFY2(r.ok(), qPrintable(r.error));
    const QList<KLT::BoxItem> items = r.boxItems();
    QCOMPARE(items.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QByteArray key = KLT::bookingKey(r.account.getID(), items.at(n - 1)).toUtf8() + '#' +
                               QByteArray::number(n);
        // Twenty hex digits are the first 10 of the 20 bytes of the digest, which makes an id of
        // 24 characters with its "csv-".
        const QByteArray hex = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20);
        QCOMPARE(items.at(n - 1).getID(), QStringLiteral("csv-") + QString::fromLatin1(hex));
    }
}

// The ids of bookings already stored in cases: the key written out by hand
// (account, ISO day, cents, counterpart and purpose simplified, 0x1F between
// them, "#" and the number among equal rows), so that a change of the key's
// making shows here and not as doubles in a user's case.
void TestBankCsvReader::idsOfStoredBookings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("key");

    const QByteArray head = "\"IBAN:\";\"DE44 5001 0517 5407 3249 31\"\n" + Header.toUtf8();
    // A \x escape takes in every hex digit that follows, so the literals are split after "\x1f"
    // where a digit or a letter up to F comes next, as in "2024" or "Bäckerei". Before "-320" no
    // split is needed.
    QTest::newRow("account, blanks simplified")
        << head + QStringLiteral("09.03.2024;09.03.2024;Bäckerei  Müller;\" Brötchen\n  und Kuchen \";;-3,20\n").toUtf8()
        << 0 << QStringLiteral("DE44500105175407324931\x1f" "2024-03-09\x1f-320\x1f" "Bäckerei Müller\x1f"
                               "Brötchen und Kuchen#1").toUtf8();
    // Without an account the key begins with the separator. Index 1 is the second of the equal
    // rows and so ends in #2; "24" is read as 2024 and "20" as 2000 cents.
    QTest::newRow("no account, second equal row, two-digit year")
        << (Header + QStringLiteral("05.07.24;;Tankstelle;Karte;;20\n05.07.24;;Tankstelle;Karte;;20\n")).toUtf8()
        << 1 << QByteArray("\x1f" "2024-07-05\x1f" "2000\x1fTankstelle\x1fKarte#2");
    // The file is Windows-1252 but the key is hashed as UTF-8, so the id does not depend on the
    // file's encoding. The empty counterpart leaves two separators side by side.
    QTest::newRow("Windows-1252, no counterpart")
        << win1252(Header + QStringLiteral("31.12.2018;;;Gebühr für Überweisung;;-1.234,05\n")) << 0
        << QStringLiteral("\x1f" "2018-12-31\x1f-123405\x1f\x1fGebühr für Überweisung#1").toUtf8();
}

// Hashes the handwritten key without calling any key function of the program, so a failure here
// means that ids already stored would no longer match.
void TestBankCsvReader::idsOfStoredBookings()
{
    QFETCH(QByteArray, file);
    QFETCH(int, index);
    QFETCH(QByteArray, key);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(file);
    QVERIFY2(r.ok(), qPrintable(r.error));
    const QByteArray hex = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20);
    QCOMPARE(r.boxItems().at(index).getID(), QStringLiteral("csv-") + QString::fromLatin1(hex));
}

// The comma is the decimal sign with at most two digits behind it, and one digit counts tens of
// cents: 1234,5 is 123450. The dot only groups thousands, which is why 12.05 is refused and not
// read as 12,05 or 1205.
void TestBankCsvReader::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("grouped negative") << "-1.234,56" << true << qint64(-123456);
    QTest::newRow("plain") << "1234,5" << true << qint64(123450);
    QTest::newRow("whole") << "12" << true << qint64(1200);
    QTest::newRow("euro sign") << "-3,20 €" << true << qint64(-320);
    QTest::newRow("dot decimal refused") << "12.05" << false << qint64(0);
    QTest::newRow("three decimals refused") << "1,234" << false << qint64(0);
    QTest::newRow("empty refused") << "" << false << qint64(0);
}

// The cents are compared just for accepted texts, so what a refused text leaves in the variable is
// left open.
void TestBankCsvReader::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, cents);
    qint64 got = 0;
    QCOMPARE(KLT::isGermanAmount(text, got), ok);
    if (ok)
        QCOMPARE(got, cents);
}

// The amount and the Soll/Haben side are taken from the field's bytes where
// they are plain ASCII; anything else goes the way of the decoded text, and
// both ways agree.
void TestBankCsvReader::amountsInFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("cents");

    // Ends behind the counterpart, so the text of each row begins with the side field. Where it
    // starts with a semicolon, the side is empty and the amount's own sign counts.
    const QByteArray head = "Buchungstag;Empf\xC3\xA4nger;Soll/Haben;Betrag\n02.01.2024;A;";
    QTest::newRow("euro sign, UTF-8") << head + ";\"1.234,56 \xE2\x82\xAC\"\n" << qint64(123456);
    QTest::newRow("euro sign, Windows-1252")
        << win1252(QStringLiteral("Buchungstag;Empfänger;Soll/Haben;Betrag\n02.01.2024;Ä;;-3,20€\n")) << qint64(-320);
    QTest::newRow("EUR") << head + "; 12 EUR \n" << qint64(1200);
    QTest::newRow("no-break space before the sign") << head + ";\xC2\xA0-7,5\n" << qint64(-750);
    QTest::newRow("blank after the sign") << head + ";- 7,50\n" << qint64(-750);
    QTest::newRow("soll in small letters") << head + "soll;7,50\n" << qint64(-750);
    // The side decides and not the sign: -7,50 marked "H" comes out as +750.
    QTest::newRow("H") << head + " H ;-7,50\n" << qint64(750);
    // The no-break spaces are not ASCII, so this side is recognised by way of the decoded text.
    QTest::newRow("side in no-break spaces") << head + "\xC2\xA0S\xC2\xA0;7,50\n" << qint64(-750);
}

void TestBankCsvReader::amountsInFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, cents);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), 1);
    QCOMPARE(r.bookings.at(0).getAmount().cents(), cents);
}

// A key made from a booking read and one made from the parts a booking
// table stores (purpose lines joined by a line break) agree, in text and digest.
void TestBankCsvReader::keyOfStoredParts()
{
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(
        (Header + "02.01.2024;;\"  Müller   Söhne \";\"Abschlag\n  Kunde 4711\";;-3,20\n").toUtf8());
    QVERIFY2(r.ok(), qPrintable(r.error));
    const KLT::BoxItem b = r.boxItems().at(0);
    // The reader's key in short is the one the table makes of the booking.
    QVERIFY(r.bookings.at(0).key == KLT::bookingKeyDigest(r.account.getID(), b));
    // The purpose has two lines, "Abschlag" and "Kunde 4711", joined the way a booking table
    // stores them. The key must not depend on whether the text arrives as a list or joined.
    const QString stored = b.getPurpose().join(QLatin1Char('\n'));
    // DE1 is not the account of the file, which names none. Both sides get it as an argument, so
    // the keys can differ only through the date, cents, counterpart or purpose.
    QCOMPARE(KLT::bookingKey(QStringLiteral("DE1"), b),
             KLT::bookingKey(QStringLiteral("DE1"), QDate(2024, 1, 2), -320, QStringLiteral("Müller Söhne"), stored));
    QVERIFY(KLT::bookingKeyDigest(QStringLiteral("DE1"), b)
            == KLT::bookingKeyDigest(QStringLiteral("DE1"), QDate(2024, 1, 2), -320, QStringLiteral("Müller Söhne"),
                                     stored));
    // All parts but the account are the same here, so this proves that the account goes into the
    // digest.
    QVERIFY(!(KLT::bookingKeyDigest(QStringLiteral("DE1"), b)
              == KLT::bookingKeyDigest(QStringLiteral("DE2"), QDate(2024, 1, 2), -320, QStringLiteral("Müller Söhne"),
                                       stored)));
}

// The reader makes a booking's key straight from the field bytes; it is
// the key the table makes of the decoded booking, whatever blanks and
// characters the texts hold.
void TestBankCsvReader::keyFromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("purpose");

    // There is one header for each encoding, because its "ä" must fit the bytes of the row: 0xC3
    // 0xA4 in UTF-8, and the single 0xE4 in the other, which rules UTF-8 out.
    const QByteArray head = "Buchungstag;Empf\xC3\xA4nger;Verwendungszweck;Betrag\n02.01.2024;";
    const QByteArray head1252 = "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n02.01.2024;";
    // 0x85 is an ellipsis in Windows-1252, no line break; 0xA0 a no-break space.
    QTest::newRow("Windows-1252 ellipsis and no-break space")
        << head1252 + "\xA0M\xFCller\xA0\xA0S\xF6hne;\"Rate\x85 \x80\xA0\n Ende\";-3,20\n"
        << QString::fromUtf8("Müller Söhne") << QStringList{QString::fromUtf8("Rate… €"), "Ende"};
    // The purpose keeps the tab and the vertical tab inside its line; blanks inside a line are
    // merged for the counterpart, not for the purpose.
    QTest::newRow("Windows-1252 doubled quotes and tabs")
        << head1252 + "\"Caf\xE9 \"\"Zentral\"\"\";\"a\tb\x0B c\";-3,20\n"
        << QString::fromUtf8("Café \"Zentral\"") << QStringList{"a\tb\x0B c"};
    // 0x01 and 0x7F are no blanks and stay in the counterpart, while the two blanks before "Nord"
    // become one. The long runs of letters and digits put these characters at varied distances
    // from each other.
    QTest::newRow("long words with control characters and DEL")
        << head + "Abschlagszahlungen\x01Stadtwerke\x7F  Nord;Rechnungsnummer1234567890\tKunde\x0C\x0C" "12345678\xC3\xA4"
                  "\x1F" "abcdefghijklmnop;-3,20\n"
        << QString::fromUtf8("Abschlagszahlungen\x01Stadtwerke\x7F Nord")
        << QStringList{QString::fromUtf8("Rechnungsnummer1234567890\tKunde\x0C\x0C" "12345678\xC3\xA4\x1F" "abcdefghijklmnop")};
    // Between A and G stand U+0085, U+2028, U+3000, U+202F, U+1680 and U+205F, each of which
    // becomes a plain blank in the counterpart. The purpose keeps its U+200A and U+200B as they
    // are.
    QTest::newRow("UTF-8 blanks beyond ASCII")
        << head + "A\xC2\x85" "B\xE2\x80\xA8" "C\xE3\x80\x80" "D\xE2\x80\xAF" "E\xE1\x9A\x80" "F\xE2\x81\x9F" "G;"
                  "x\xE2\x80\x8A" "y\xE2\x80\x8B" "z;-3,20\n"
        << "A B C D E F G" << QStringList{QString::fromUtf8("x\xE2\x80\x8Ay\xE2\x80\x8Bz")};
    // U+FFFF, U+10FFFF and U+FFFE stand for no character, yet their byte sequences are valid
    // UTF-8, so the file stays UTF-8 and they are kept.
    QTest::newRow("UTF-8 four bytes and noncharacters")
        << head + "\xF0\x9F\x8D\xB0 \xEF\xBF\xBF;\xF4\x8F\xBF\xBF\xEF\xBF\xBE;-3,20\n"
        << QString::fromUtf8("\xF0\x9F\x8D\xB0 \xEF\xBF\xBF") << QStringList{QString::fromUtf8("\xF4\x8F\xBF\xBF\xEF\xBF\xBE")};
    // After a BOM, bytes UTF-8 forbids are decoded as replacement characters.
    QTest::newRow("bytes UTF-8 forbids after a BOM")
        << "\xEF\xBB\xBF" + head + "Caf\xE9\xC3;a\xC0\xAF;-3,20\n"
        << QString::fromUtf8("Caf\xE9\xC3") << QStringList{QString::fromUtf8("a\xC0\xAF")};
}

// The texts are compared first, so that a wrong decoding shows as such; then the key taken from
// the bytes must equal the one made from the decoded item.
void TestBankCsvReader::keyFromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, person);
    QFETCH(QStringList, purpose);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), 1);
    QCOMPARE(r.bookings.at(0).getPerson(), person);
    QCOMPARE(r.bookings.at(0).getPurpose(), purpose);
    QVERIFY(r.bookings.at(0).key == KLT::bookingKeyDigest(r.account.getID(), r.boxItems().at(0)));
}

// The statement's own account on every row, in whatever form the bank
// writes it: one account for the file, every key made with it, rows of
// blanks beyond ASCII skipped as empty; a second account is refused.
void TestBankCsvReader::ownAccountOnEveryRow_data()
{
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("error");
    QTest::newRow("IBAN") << QStringList{"DE12500105170648489890", "DE12500105170648489890", "DE12500105170648489890"}
                          << "DE12500105170648489890" << QString();
    // Small letters in the country code count as the same account too.
    QTest::newRow("IBAN with blanks, then without")
        << QStringList{"DE12 5001 0517 0648 4898 90", "DE12500105170648489890", "de12 5001 0517 0648 4898 90"}
        << "DE12500105170648489890" << QString();
    // A German IBAN holds the bank code of eight digits and the account number filled up to ten.
    // 50010517 and 648489890 give 50010517 0648489890, the digits behind DE12, so the three forms
    // are one account.
    QTest::newRow("bank code/number, then its IBAN")
        << QStringList{"50010517/648489890", "DE12500105170648489890", "50010517 648489890"}
        << "DE12500105170648489890" << QString();
    QTest::newRow("some rows without") << QStringList{"", "DE12500105170648489890", ""} << "DE12500105170648489890"
                                       << QString();
    QTest::newRow("a second account") << QStringList{"DE12500105170648489890", "DE12500105170648489890",
                                                     "DE02120300000000202051"}
                                      << "DE12500105170648489890" << "Zeile 7, Spalte \"Auftragskonto\"";
}

void TestBankCsvReader::ownAccountOnEveryRow()
{
    QFETCH(QStringList, accounts);
    QFETCH(QString, account);
    QFETCH(QString, error);
    QString text = QStringLiteral("Auftragskonto;Buchungstag;Empfänger;Verwendungszweck;Betrag\n");
    for (int i = 0; i < accounts.size(); ++i) {
        // The row number goes into the day, the purpose and the cents, so the first row is dated
        // 01.01.2024 with -3,21. The "0" before it in the day allows nine rows at most. Each row
        // covers two lines because of the break in its purpose.
        text += QStringLiteral("%1;0%2.01.2024;Müller  Söhne;\"Rate %2\n  Kunde\";-3,2%2\n").arg(accounts.at(i)).arg(i + 1);
        if (i == 0)
            text += QStringLiteral("\u00a0;\u00a0 ;;\u00a0\n"); // blanks beyond ASCII: an empty row
    }
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(win1252(text));
    if (!error.isEmpty()) {
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), accounts.size());
    const QString id = r.account.getID();
    // The id is normalized before the comparison, so the test does not fix which of the written
    // forms the account itself keeps.
    QCOMPARE(KLT::normalizedAccountId(id), account);
    // A row keys with the account known when it is read: none before the
    // first row that names it.
    QString known;
    // With the accounts "", DE12… and "", the first booking keys without an account and the other
    // two with it: once named, it also holds for later rows that leave the field empty.
    for (int i = 0; i < r.bookings.size(); ++i) {
        const KLT::CsvBooking& b = r.bookings.at(i);
        if (!accounts.at(i).isEmpty())
            known = id;
        QCOMPARE(b.getPerson(), QStringLiteral("Müller Söhne"));
        QVERIFY(b.key == KLT::bookingKeyDigest(known, b.getDate(), b.key.cents, b.person, b.purpose));
        QVERIFY(b.key == KLT::bookingKeyDigest(known, r.boxItems().at(i)));
    }
}

// A booking keeps its texts when the file and its result are gone.
void TestBankCsvReader::bookingOutlivesFile()
{
    KLT::CsvBooking kept;
    {
        QByteArray bytes = win1252(Header + QStringLiteral("02.01.2024;;\"Der \"\"Laden\"\"\";Brötchen;DE02 1203;-3,20\n"));
        // The result is a temporary that is gone at the end of this statement; only the copied
        // booking lives on.
        kept = KLT::BankCsvReader::read(bytes).bookings.value(0);
        // Overwrites the buffer before the texts are checked, so a booking that still pointed into
        // it would show "x" and not its own text.
        bytes.fill('x');
    }
    QCOMPARE(kept.getPerson(), QStringLiteral("Der \"Laden\""));
    QCOMPARE(kept.getPurpose(), QStringList{QStringLiteral("Brötchen")});
    QCOMPARE(kept.getIBAN(), QStringLiteral("DE021203"));
}

// Dates in file order, each read from its bytes (the month of the row before
// reused), are the days QDate makes of their text.
void TestBankCsvReader::datesInFileOrder_data()
{
    QTest::addColumn<QStringList>("dates");
    // Moves into a new month, back by a day within it and on again, so a remembered month has to
    // be both reused and replaced.
    QTest::newRow("a month, then the next")
        << QStringList{"30.01.2024", "31.01.2024", "01.02.2024", "29.02.2024", "28.02.2024", "01.03.2024"};
    // 1600 and 2000 are leap years as they divide by 400, and 1900 is none. The years 1 and 9999
    // are the ends of what four digits can write, and 31.12.1969 is the day before the Unix epoch.
    QTest::newRow("leap days and the ends of the calendar")
        << QStringList{"29.02.2000", "28.02.1900", "01.01.0001", "31.12.9999", "29.02.1600", "31.12.1969"};
    QTest::newRow("booking and value dates apart") << QStringList{"02.01.2024", "15.01.2024", "02.01.2024"};
}

void TestBankCsvReader::datesInFileOrder()
{
    QFETCH(QStringList, dates);
    QString file = Header;
    // The value date of a row is the booking date of the next, and the last row takes the first
    // again. In the first table that row holds 01.03. and 30.01., so the month also changes within
    // a row.
    for (int i = 0; i < dates.size(); ++i)
        file += QStringLiteral("%1;%2;A;a%3;;-1,00\n").arg(dates.at(i), dates.at((i + 1) % dates.size())).arg(i);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(file.toUtf8());
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), dates.size());
    for (int i = 0; i < dates.size(); ++i)
        QCOMPARE(r.bookings.at(i).getDate(), QDate::fromString(dates.at(i), QStringLiteral("dd.MM.yyyy")));
}

// The rows the CSV wizard shows, with the line each starts on.
void TestBankCsvReader::rowsWithLines_data()
{
    // The expected rows are written as one text, with "|" between fields and "/" between rows. On
    // an error both this text and the list of lines are empty. A maxRows of -1 means no limit.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("maxRows");

    QTest::newRow("embedded break and blank lines")
        << win1252(QStringLiteral("Konto;\"Gäste\nkasse\"\r\n\r\n  \r\nA;B\n")) << QStringLiteral("Konto|Gäste\nkasse/A|B")
        << QList<int>{1, 5} << QString() << -1;
    QTest::newRow("quote inside a field")
        << QByteArray("a;b\nc;d\"e\n") << QString() << QList<int>{} << QStringLiteral("Zeile 2: Die Anführungszeichen") << -1;
    QTest::newRow("quote left open")
        << QByteArray("a\n\n\"b;c\nd\n") << QString() << QList<int>{}
        << QStringLiteral("Zeile 3: Ein Feld in Anführungszeichen wird nicht geschlossen") << -1;
    QTest::newRow("CR LF, bare CR and lines of blanks")
        << QByteArray("a\r\nb\rc\n \t\r\n\n  d ;\"\";\" e \"\t\nf") << QStringLiteral("a/b/c/d|| e /f")
        << QList<int>{1, 2, 2, 5, 6} << QString() << -1;
    // In the last field the outer quotes enclose a doubled one, which leaves a single quote as its
    // whole text.
    QTest::newRow("doubled quotes and breaks in several fields")
        << QByteArray("\"\"\"a\";\"b\"\"\nc\";d\nx;\"\"\"\"\n") << QStringLiteral("\"a|b\"\nc|d/x|\"")
        << QList<int>{1, 3} << QString() << -1;
    QTest::newRow("text after a closing quote, on the field's last line")
        << QByteArray("\"a\nb\"x;c\n") << QString() << QList<int>{} << QStringLiteral("Zeile 2: Die Anführungszeichen") << -1;
    // The last two characters are a doubled quote and so part of the field, which leaves it open
    // when the file ends.
    QTest::newRow("doubled quote at the end")
        << QByteArray("x\n\"ab\"\"") << QString() << QList<int>{}
        << QStringLiteral("Zeile 2: Ein Feld in Anführungszeichen wird nicht geschlossen") << -1;
    QTest::newRow("the first row only, its break kept")
        << win1252(QStringLiteral("Konto;\"Gäste\nkasse\"\r\n\r\n  \r\nA;B\n")) << QStringLiteral("Konto|Gäste\nkasse")
        << QList<int>{1} << QString() << 1;
    QTest::newRow("a fault after the rows wanted is not reached")
        << QByteArray("a;b\nc;d\ne\"f\n") << QStringLiteral("a|b/c|d") << QList<int>{1, 2} << QString() << 2;
    // The first row is fine, yet it is not handed out either: an error leaves both lists empty.
    QTest::newRow("a fault among them is")
        << QByteArray("a;b\nc\"d\ne;f\n") << QString() << QList<int>{} << QStringLiteral("Zeile 2: Die Anführungszeichen")
        << 2;
    // Asking for no rows is a success with empty lists, not an error.
    QTest::newRow("no rows wanted") << QByteArray("a;b\n") << QString() << QList<int>{} << QString() << 0;
}

void TestBankCsvReader::rowsWithLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rows);
    QFETCH(QList<int>, lines);
    QFETCH(QString, error);
    QFETCH(int, maxRows);
    QList<QStringList> gotRows;
    QList<int> gotLines;
    QString encoding, gotError;
    // The return value must be true exactly when no error is expected; the text of the error is
    // compared below by its beginning.
    QCOMPARE(KLT::BankCsvReader::rows(bytes, gotRows, gotLines, encoding, gotError, maxRows), error.isEmpty());
    QStringList joined;
    for (const QStringList& row : gotRows)
        joined << row.join(QLatin1Char('|'));
    QCOMPARE(joined.join(QLatin1Char('/')), rows);
    QCOMPARE(gotLines, lines);
    QVERIFY2(error.isEmpty() ? gotError.isEmpty() : gotError.startsWith(error), qPrintable(gotError));
}

// A file beyond the bound is refused by its size, before it is read, with
// a German text naming that size; bytes handed over are refused alike.
void TestBankCsvReader::oversizedFilesAreRefusedUnread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("umsaetze.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray head = win1252(Header + QStringLiteral("02.01.2024;;A;a;;-1,00\n"));
    QCOMPARE(f.write(head), qint64(head.size()));
    // Goes 300 KiB over the bound, enough to show as 64,3 and not 64,0 in the message.
    QVERIFY(f.resize(KLT::BankCsvReader::MaxFileSize + 300 * 1024)); // a hole: no real bytes
    f.close();

    // The message names the file without its directory.
    const KLT::BankCsvResult r = KLT::BankCsvReader::readFile(path);
    QVERIFY(!r.ok());
    QVERIFY(r.bookings.isEmpty());
    QVERIFY2(r.error.contains(QStringLiteral("\"umsaetze.csv\" ist 64,3 MB groß")), qPrintable(r.error));
    QVERIFY2(r.error.contains(QStringLiteral("bis 64 MB")), qPrintable(r.error));

    QByteArray bytes = head;
    // One byte over the bound is enough to be refused. The bytes that resize() adds are left
    // unset, which does not matter as the size alone decides.
    bytes.resize(int(KLT::BankCsvReader::MaxFileSize) + 1);
    const KLT::BankCsvResult fromBytes = KLT::BankCsvReader::read(bytes);
    QVERIFY(!fromBytes.ok());
    QVERIFY(fromBytes.bookings.isEmpty());
    QVERIFY2(fromBytes.error.contains(QStringLiteral("64,0 MB groß")), qPrintable(fromBytes.error));
    QList<QStringList> rows;
    QList<int> lines;
    QString encoding, error;
    QVERIFY(!KLT::BankCsvReader::rows(bytes, rows, lines, encoding, error));
    QVERIFY(error.contains(QStringLiteral("MB groß")));

    // Below the bound the same start reads as usual.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(head);
    f.close();
    const KLT::BankCsvResult small = KLT::BankCsvReader::readFile(path);
    QVERIFY2(small.ok(), qPrintable(small.error));
    QCOMPARE(small.bookings.size(), 1);
}

// A file longer than the pieces the text is decoded in: a character of two
// or three bytes, or a byte order mark inside the text, across the end of a
// piece is decoded as in the whole file; bytes that are no UTF-8 far into
// the file make it Windows-1252.
void TestBankCsvReader::longUtf8FileDecodedWhole_data()
{
    // The piece is what lies on or beside the boundary at byte 65536. With before set to 1, its
    // first byte is the last of the first 64 KiB and the rest opens the next.
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("before"); // its bytes before the end of the first 64 KiB
    QTest::addColumn<QString>("encoding");
    QTest::newRow("two bytes") << QByteArray("\xC3\xA4") << 1 << "UTF-8";
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << 2 << "UTF-8";
    QTest::newRow("byte order mark across") << QByteArray("\xEF\xBB\xBF") << 1 << "UTF-8";
    // A mark at the very start of a file would be dropped, but this one is a character of the text
    // and has to stay, even where a new piece begins with it.
    QTest::newRow("byte order mark at a piece's start") << QByteArray("\xEF\xBB\xBF") << 0 << "UTF-8";
    QTest::newRow("not UTF-8") << QByteArray("\xE4\xE4") << 1 << "Windows-1252";
}

void TestBankCsvReader::longUtf8FileDecodedWhole()
{
    QFETCH(QByteArray, piece);
    QFETCH(int, before);
    QFETCH(QString, encoding);
    QByteArray bytes = Header.toUtf8();
    const QByteArray row = "02.01.2024;;M\xC3\xBCller;Rechnung;;-1,00\n";
    // The header has 59 bytes and a row 36, so the loop stops after 1818 rows at 65507 bytes.
    while (bytes.size() < 64 * 1024 - 40)
        bytes += row;
    const QByteArray start = "02.01.2024;;A;";
    // Of the 29 bytes left before the boundary, 14 go to the start of the row and 15 less before
    // to the "x", so 14 of them for a before of 1. Changing the header or the row must leave
    // enough room, or this length turns negative.
    const QByteArray purpose(64 * 1024 - before - bytes.size() - start.size(), 'x');
    bytes += start + purpose + piece + "y;;-1,00\n";
    // Goes on beyond 192 KiB, so that more whole pieces follow the one with the boundary.
    while (bytes.size() < 200 * 1024)
        bytes += row;
    QString text, got, error;
    QVERIFY2(KLT::BankCsvReader::decode(bytes, text, got, error), qPrintable(error));
    QCOMPARE(got, encoding);
    // The expected text is decoded in a single call, so no boundary can affect it.
    const QString whole = encoding == QLatin1String("UTF-8")
                              ? QString::fromUtf8(bytes)
                              : QTextCodec::codecForName("Windows-1252")->toUnicode(bytes);
    // Comparing the sizes first makes a lost or added character show up as two numbers.
    QCOMPARE(text.size(), whole.size());
    QVERIFY(text == whole);
}

// The class with Q_OBJECT is defined in this source and not in a header, so its moc code has to be
// included after it.
QUON_TEST(TestBankCsvReader)
#include "tst_bankcsvreader.moc"

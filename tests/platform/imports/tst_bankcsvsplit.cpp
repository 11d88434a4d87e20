#include <platform/imports/bankcsvreader.h>
#include <tests/support/testmain.h>

#include <QRandomGenerator>
#include <QTextCodec>

#include <csv.h>

#include <algorithm>

// The reader cuts a bank's CSV into rows itself; libcsv (strict, ";") is
// the reference its rows, their lines and its syntax errors are held
// against: quotes, doubled quotes, ";" and line breaks inside quotes, empty
// fields, blanks around fields, blank lines, a byte order mark, UTF-8 and
// Windows-1252.
class TestBankCsvSplit : public QObject {
    Q_OBJECT
private slots:
    void asLibcsv_data();
    void asLibcsv();
    void asLibcsvOnMixedBytes_data();
    void asLibcsvOnMixedBytes();
    void previewStopsBeforeLaterFaults();
    void bookingTextsAsDecoded_data();
    void bookingTextsAsDecoded();
    void bookingTextsOnMixedTexts_data();
    void bookingTextsOnMixedTexts();
};

namespace {

// What a reading of rows gives: the rows, the line each starts on, the
// encoding and the error (empty for none).
struct Rows {
    QList<QStringList> rows;
    QList<int> lines;
    QString encoding;
    QString error;
};

// UTF-8 as the file's text decodes it: a byte order mark inside the file
// (past its start) is the character it stands for, U+FEFF.
QString utf8InFile(const QByteArray& bytes)
{
    const QByteArray mark("\xEF\xBB\xBF");
    if (bytes.startsWith(mark)) // QString::fromUtf8 drops it
        return QChar(0xFEFF) + utf8InFile(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

Rows ofReader(const QByteArray& bytes)
{
    Rows r;
    if (!KLT::BankCsvReader::rows(bytes, r.rows, r.lines, r.encoding, r.error))
        r.error = r.error.isEmpty() ? QStringLiteral("?") : r.error;
    return r;
}

// The same bytes through libcsv: the fields as it hands them over, decoded
// as the file is, the lines counted from the line feeds it reports and
// those inside the fields, its errors worded as the reader words them.
struct Libcsv {
    QList<QByteArray> fields;
    Rows out;
    bool utf8 = true;
    int line = 1;

    static void onField(void* data, size_t len, void* state)
    {
        static_cast<Libcsv*>(state)->fields << QByteArray(static_cast<const char*>(data), int(len));
    }
    static void onRow(int c, void* state)
    {
        auto* self = static_cast<Libcsv*>(state);
        if (!self->fields.isEmpty()) {
            QStringList row;
            for (const QByteArray& f : self->fields)
                row << (self->utf8 ? utf8InFile(f) : QTextCodec::codecForName("Windows-1252")->toUnicode(f));
            self->out.rows << row;
            self->out.lines << self->line;
            for (const QByteArray& f : self->fields)
                self->line += f.count('\n');
        }
        self->fields.clear();
        if (c == '\n')
            ++self->line;
    }
};

Rows ofLibcsv(const QByteArray& bytes)
{
    Libcsv l;
    QString text;
    if (!KLT::BankCsvReader::decode(bytes, text, l.out.encoding, l.out.error))
        return l.out;
    l.utf8 = l.out.encoding == QLatin1String("UTF-8");
    const int bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char* data = bytes.constData() + bom;
    const size_t size = size_t(bytes.size() - bom);
    csv_parser p;
    csv_init(&p, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL);
    csv_set_delim(&p, ';');
    const size_t done = csv_parse(&p, data, size, &Libcsv::onField, &Libcsv::onRow, &l);
    if (done != size) {
        const int line = 1 + int(std::count(data, data + done, '\n'));
        l.out.error = QStringLiteral("Zeile %1: Die Anführungszeichen eines Feldes sind fehlerhaft.").arg(line);
    } else if (csv_fini(&p, &Libcsv::onField, &Libcsv::onRow, &l) != 0) {
        l.out.error = QStringLiteral("Zeile %1: Ein Feld in Anführungszeichen wird nicht geschlossen.").arg(l.line);
    }
    csv_free(&p);
    if (!l.out.error.isEmpty()) {
        l.out.rows.clear();
        l.out.lines.clear();
    }
    return l.out;
}

void compareRows(const QByteArray& bytes)
{
    const Rows expected = ofLibcsv(bytes);
    const Rows got = ofReader(bytes);
    const QByteArray shown = bytes.toPercentEncoding();
    QVERIFY2(got.error == expected.error,
             qPrintable(QStringLiteral("%1: \"%2\" against \"%3\"").arg(QString::fromLatin1(shown), got.error, expected.error)));
    QVERIFY2(got.rows == expected.rows, shown.constData());
    QVERIFY2(got.lines == expected.lines, shown.constData());
    QCOMPARE(got.encoding, expected.encoding);
}

} // namespace

void TestBankCsvSplit::asLibcsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain, CR LF") << QByteArray("a;b;c\r\nd;e;f\r\n");
    QTest::newRow("quoted") << QByteArray("\"a\";\"b\"\n\"c\";d\n");
    QTest::newRow("doubled quotes") << QByteArray("\"Caf\xC3\xA9 \"\"Zentral\"\"\";\"\"\"\"\n\"a\"\"\";\"\"\"b\"\n");
    QTest::newRow("separator in quotes") << QByteArray("\"M\xC3\xBCller; S\xC3\xB6hne\";\"1;2\"\n");
    QTest::newRow("line breaks in quotes") << QByteArray("\"Zeile 1\nZeile 2\";b\nc;\"x\r\ny\n\nz\"\nlast;row\n");
    QTest::newRow("empty fields") << QByteArray(";;\n;\n\"\";\"\"\n a ; ;\n");
    QTest::newRow("separator at the end") << QByteArray("a;");
    QTest::newRow("blanks around fields") << QByteArray("  a  ; \"b\"  ;\tc\t\n \" q \"\t;\t\" \"\n");
    QTest::newRow("blank lines") << QByteArray("\n\n   \n a\n\r\n\t\nb\n\n");
    QTest::newRow("no line end at the end") << QByteArray("a;b\nc;\"d\"");
    QTest::newRow("carriage returns alone") << QByteArray("a\rb\r\rc;\"d\re\"\r");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF\"B\xC3\xA4""ckerei\";1\n2;3\n");
    QTest::newRow("mark at a field's start") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF""a;\"\xEF\xBB\xBF""b\"\n");
    QTest::newRow("not UTF-8 after a mark") << QByteArray("\xEF\xBB\xBF""a\xE4;\"\xC3\"\n");
    QTest::newRow("UTF-8 without mark") << QByteArray("\"\xE2\x82\xAC 12\";\"\xF0\x9F\x98\x80\"\n");
    QTest::newRow("Windows-1252") << QByteArray("\"B\xE4""ckerei\";\"\x80 5\";\xA0x\xA0\n");
    QTest::newRow("quote inside a field") << QByteArray("a;b\nab\"c;d\n");
    QTest::newRow("text after the closing quote") << QByteArray("x\n\"ab\"c\n");
    QTest::newRow("blank and quote after the closing quote") << QByteArray("\"ab\" \"c\"\n");
    QTest::newRow("quote left open") << QByteArray("a\n\"open\nfield;b\n");
    QTest::newRow("three quotes at the end") << QByteArray("a\n\"\"\"");
    QTest::newRow("fault after a quoted line break") << QByteArray("a\n\"b\nc\"\"d\";\"e\"f\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blanks only") << QByteArray("  \t ");
}

void TestBankCsvSplit::asLibcsv()
{
    QFETCH(QByteArray, bytes);
    compareRows(bytes);
}

void TestBankCsvSplit::asLibcsvOnMixedBytes_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("longest");
    QTest::newRow("short files") << 4000 << 24;
    // fields and rows longer than the sixteen bytes the reader looks at at once
    QTest::newRow("long files") << 2000 << 120;
}

// Every arrangement of the bytes that matter, in many files.
void TestBankCsvSplit::asLibcsvOnMixedBytes()
{
    QFETCH(int, files);
    QFETCH(int, longest);
    static const char alphabet[] = {'a', 'b', ' ', '\t', ';', '"', '"', '\r', '\n', char(0xE4), '1'};
    QRandomGenerator random(20240607);
    for (int round = 0; round < files; ++round) {
        QByteArray bytes;
        const int length = int(random.bounded(longest));
        for (int i = 0; i < length; ++i)
            bytes += alphabet[random.bounded(int(sizeof alphabet))];
        compareRows(bytes);
        if (QTest::currentTestFailed())
            return;
    }
}

// A preview reads the rows it wants; a fault after them is not judged.
void TestBankCsvSplit::previewStopsBeforeLaterFaults()
{
    QList<QStringList> rows;
    QList<int> lines;
    QString encoding, error;
    QVERIFY(KLT::BankCsvReader::rows("a;b\n\"c\nd\";e\nf\"g\n", rows, lines, encoding, error, 2));
    QCOMPARE(rows, (QList<QStringList>{{"a", "b"}, {"c\nd", "e"}}));
    QCOMPARE(lines, (QList<int>{1, 2}));
    QVERIFY(!KLT::BankCsvReader::rows("a;b\n\"c\nd\";e\nf\"g\n", rows, lines, encoding, error, 3));
    QCOMPARE(error, QStringLiteral("Zeile 4: Die Anführungszeichen eines Feldes sind fehlerhaft."));
}

void TestBankCsvSplit::bookingTextsAsDecoded_data()
{
    QTest::addColumn<QByteArray>("start"); // what comes before the table: a byte order mark, or nothing
    QTest::addColumn<QByteArray>("purpose");
    QTest::addColumn<QByteArray>("person");
    QTest::newRow("blanks of ASCII") << QByteArray() << QByteArray("  Miete\t") << QByteArray(" \tStadtwerke  \t S\xC3\xBC""d \r\n");
    QTest::newRow("vertical tab, form feed") << QByteArray() << QByteArray("\vMiete\f") << QByteArray("\f A \v B \v");
    QTest::newRow("no-break spaces") << QByteArray() << QByteArray("\xC2\xA0Miete\xC2\xA0") << QByteArray("A\xC2\xA0\xE2\x80\x83""B");
    QTest::newRow("lines") << QByteArray() << QByteArray("Zeile 1\r\n  Zeile 2\n") << QByteArray("Zeile\n1");
    QTest::newRow("beyond the basic plane") << QByteArray() << QByteArray("\xF0\x9F\x98\x80 Kaffee") << QByteArray("\xE2\x82\xAC");
    QTest::newRow("mark at the field's start") << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBFMiete")
                                               << QByteArray(" \xEF\xBB\xBF""A");
    QTest::newRow("mark behind a vertical tab") << QByteArray("\xEF\xBB\xBF") << QByteArray("\v\xEF\xBB\xBFMiete")
                                                << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF""A");
    QTest::newRow("not UTF-8 after a mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("Miete \xE4 M\xC3")
                                            << QByteArray("\xED\xA0\x80 \xC0\xAF \xF4\x90\x80\x80");
    QTest::newRow("runs of blanks in long texts")
        << QByteArray() << QByteArray("Rechnung  12345 \xC3\xBC""ber\t\t977 \xE2\x82\xAC und noch  viel mehr   Text hier, x y z  a b")
        << QByteArray("Stadtwerke Sued GmbH und Co KG  Abteilung \n Abrechnung   Strom Gas Wasser");
    QTest::newRow("Windows-1252") << QByteArray() << QByteArray("B\xE4""cker \x80 \xA0") << QByteArray("\xA0 M\xFC\xA0\xA0ller ");
}

// The texts a booking keeps are its fields' bytes decoded as the file's
// encoding decodes them, trimmed as QString trims (the counterpart
// simplified), however the reader gets there.
void TestBankCsvSplit::bookingTextsAsDecoded()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, purpose);
    QFETCH(QByteArray, person);
    const auto quoted = [](QByteArray text) { return '"' + text.replace('"', "\"\"") + '"'; };
    const QByteArray file = start + "Buchungstag;Betrag;Verwendungszweck;Zahlungsbeteiligter\n01.02.2024;1,00;" + quoted(purpose)
                            + ";" + quoted(person) + "\n";
    QString text, encoding, error;
    QVERIFY(KLT::BankCsvReader::decode(file, text, encoding, error));
    const auto decoded = [&](QByteArray bytes) {
        while (!bytes.isEmpty() && QByteArray(" \t\r\n").contains(bytes.front()))
            bytes.remove(0, 1);
        while (!bytes.isEmpty() && QByteArray(" \t\r\n").contains(bytes.back()))
            bytes.chop(1);
        return (encoding == QLatin1String("UTF-8") ? utf8InFile(bytes)
                                                   : QTextCodec::codecForName("Windows-1252")->toUnicode(bytes))
            .trimmed();
    };
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(file);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), 1);
    QCOMPARE(r.bookings.at(0).purpose, decoded(purpose));
    QCOMPARE(r.bookings.at(0).person, decoded(person).simplified());
    QVERIFY(r.bookings.at(0).key
            == KLT::bookingKeyDigest(r.account.getID(), r.bookings.at(0).getDate(), 100, r.bookings.at(0).person,
                                     r.bookings.at(0).purpose));
}

void TestBankCsvSplit::bookingTextsOnMixedTexts_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-8") << "UTF-8";
    QTest::newRow("Windows-1252") << "Windows-1252";
}

// Many purposes and counterparts of the characters that matter to decoding,
// trimming, simplifying and keying (ASCII, spaces alone and in runs, tabs,
// line breaks, no-break spaces, letters of two and three bytes, quotes),
// long enough to span several of the steps of sixteen bytes the reader
// takes: the texts kept are the texts written, trimmed (the counterpart
// simplified), and the keys those made from the texts written.
void TestBankCsvSplit::bookingTextsOnMixedTexts()
{
    QFETCH(QString, encoding);
    const bool utf8 = encoding == QLatin1String("UTF-8");
    QStringList pieces{"a", "Rechnung", "7", " ", " ", "  ", "\t", "\n", "\r\n", QString::fromUtf8("\xC3\xBC"),
                       QString::fromUtf8("\xE2\x82\xAC"), QString(QChar(0xA0)), "\"", ";", "abcdefghijklmnopq"};
    if (utf8) // beyond the basic plane, and blanks Windows-1252 has not
        pieces << QString::fromUtf8("\xF0\x9F\x98\x80") << QString(QChar(0x2003)) << QString(QChar(0x3000));
    QTextCodec* codec = QTextCodec::codecForName(encoding.toLatin1());
    QRandomGenerator random(20261218);
    const auto randomText = [&] {
        QString text;
        for (int n = int(random.bounded(24)); n > 0; --n)
            text += pieces.at(int(random.bounded(pieces.size())));
        return text;
    };
    const auto quoted = [](QString text) { return '"' + text.replace('"', QStringLiteral("\"\"")) + '"'; };
    for (int file = 0; file < 300; ++file) {
        // the title above the table tells the encoding
        QString text = QStringLiteral("Kontoumsätze\nBuchungstag;Betrag;Verwendungszweck;Zahlungsbeteiligter\n");
        QStringList purposes, people;
        for (int row = 0; row < 8; ++row) {
            purposes << randomText();
            people << randomText();
            text += QStringLiteral("0%1.02.2024;-%1,50;").arg(row + 1) + quoted(purposes.last()) + ';'
                    + quoted(people.last()) + '\n';
        }
        const QByteArray bytes = codec->fromUnicode(text);
        const KLT::BankCsvResult r = KLT::BankCsvReader::read(bytes);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.encoding, encoding);
        QCOMPARE(r.bookings.size(), 8);
        for (int row = 0; row < 8; ++row) {
            const KLT::CsvBooking& b = r.bookings.at(row);
            const QString shown = QString::fromLatin1(bytes.toPercentEncoding());
            QVERIFY2(b.purpose == purposes.at(row).trimmed(), qPrintable(shown));
            QVERIFY2(b.person == people.at(row).simplified(), qPrintable(shown));
            QVERIFY2(b.key
                         == KLT::bookingKeyDigest(QString(), QDate(2024, 2, row + 1), -(row + 1) * 100 - 50,
                                                  people.at(row), purposes.at(row).trimmed()),
                     qPrintable(shown));
        }
    }
}

QUON_TEST(TestBankCsvSplit)
#include "tst_bankcsvsplit.moc"

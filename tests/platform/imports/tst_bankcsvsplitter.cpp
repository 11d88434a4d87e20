/*
 * Cuts bank CSV bytes into rows of fields with KLT::BankCsvSplitter and holds the result against
 * fixed expectations and against libcsv. split() and splitByLibcsv() each bring one parser's
 * outcome into the same Split, so rows, status and error offset can be compared directly. Two
 * tests take their inputs from tables; the third makes them from a seeded random generator, so a
 * failing input turns up again on the next run. No state is shared between cases.
 */
#include <tests/support/testmain.h>

#include <platform/imports/bankcsvsplitter.h>

#include <QRandomGenerator>

#include <csv.h>

// The splitter of bank CSV files: its rules case by case, and the same rows
// and errors as libcsv in strict mode on many generated inputs.
class TestBankCsvSplitter : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void errors_data();
    void errors();
    void sameAsLibcsv();
};

namespace {

// The rows as text: fields between "|", rows between "/".
struct Split {
    QByteArray rows;
    KLT::BankCsvSplitter::Status status = KLT::BankCsvSplitter::Ok;
    // Offset into the input bytes. It stays -1 where splitByLibcsv() reports an open quote, since
    // libcsv gives no place for that.
    int errorOffset = -1;
};

Split split(const QByteArray& bytes)
{
    KLT::BankCsvSplitter splitter(bytes.constData(), bytes.size());
    std::vector<KLT::BankCsvSplitter::Field> fields;
    Split out;
    QList<QByteArray> rows;
    // The loop ends on an error as well as at the end of the input, so status and offset are read
    // only after it. The one fields vector serves all rows, hence the copies into QByteArray.
    while (splitter.next(fields)) {
        QList<QByteArray> row;
        for (const auto& f : fields)
            row << QByteArray(f.data, f.size);
        rows << row.join('|');
    }
    out.rows = rows.join('/');
    out.status = splitter.status();
    out.errorOffset = splitter.errorOffset();
    return out;
}

// The same by libcsv with the options the reader used to give it.
Split splitByLibcsv(const QByteArray& bytes)
{
    struct State {
        QList<QByteArray> rows;
        QList<QByteArray> row;
    } state;
    csv_parser parser;
    // Strict makes a misplaced quote a parse error, strict fini makes csv_fini() fail on a quote
    // still open, and the appended null is not counted in the length passed to onField.
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL);
    csv_set_delim(&parser, ';');
    // libcsv takes plain function pointers, so the lambdas capture nothing and reach the state
    // through the void pointer.
    const auto onField = [](void* data, size_t len, void* s) {
        static_cast<State*>(s)->row << QByteArray(static_cast<const char*>(data), int(len));
    };
    const auto onRow = [](int, void* s) {
        auto* st = static_cast<State*>(s);
        st->rows << st->row.join('|');
        st->row.clear();
    };
    Split out;
    // csv_parse() stops at the byte it cannot accept and returns how many bytes came before it,
    // which is that byte's offset. csv_fini() is called only after a full parse; it hands out a
    // last row that has no line end.
    const size_t done = csv_parse(&parser, bytes.constData(), size_t(bytes.size()), onField, onRow, &state);
    if (done != size_t(bytes.size())) {
        out.status = KLT::BankCsvSplitter::StrayQuote;
        out.errorOffset = int(done);
    } else if (csv_fini(&parser, onField, onRow, &state) != 0) {
        out.status = KLT::BankCsvSplitter::OpenQuote;
    }
    csv_free(&parser);
    out.rows = state.rows.join('/');
    return out;
}

} // namespace

void TestBankCsvSplitter::rows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("rows");

    QTest::newRow("plain") << QByteArray("a;b\nc;d\n") << QByteArray("a|b/c|d");
    QTest::newRow("no line end at the end") << QByteArray("a;b") << QByteArray("a|b");
    QTest::newRow("delimiter at the end") << QByteArray("a;") << QByteArray("a|");
    QTest::newRow("empty fields") << QByteArray(";;\n") << QByteArray("||");
    QTest::newRow("quoted delimiter") << QByteArray("\"a;b\";c\n") << QByteArray("a;b|c");
    QTest::newRow("doubled quotes") << QByteArray("\"Caf\xE9 \"\"Zentral\"\"\";x\n")
                                    << QByteArray("Caf\xE9 \"Zentral\"|x");
    // The outer quotes enclose the field and the inner two stand for one.
    QTest::newRow("only a quote") << QByteArray("\"\"\"\"\n") << QByteArray("\"");
    QTest::newRow("empty quoted field") << QByteArray("\"\";b\n") << QByteArray("|b");
    QTest::newRow("CR LF and bare CR end rows") << QByteArray("a\r\nb\rc\n") << QByteArray("a/b/c");
    QTest::newRow("blank lines are no rows") << QByteArray("\n \t\r\n\na\n\n  \nb") << QByteArray("a/b");
    QTest::newRow("blanks around an unquoted field") << QByteArray("  a b \t; c\n") << QByteArray("a b|c");
    QTest::newRow("blanks around a quoted field") << QByteArray("  \" a \"  ;\"b\"\t\n") << QByteArray(" a |b");
    QTest::newRow("line breaks inside quotes") << QByteArray("\"x\ny\r\nz\";1\n") << QByteArray("x\ny\r\nz|1");
    QTest::newRow("doubled quotes in several fields")
        << QByteArray("\"\"\"a\";\"b\"\"\";c\n") << QByteArray("\"a|b\"|c");
}

void TestBankCsvSplitter::rows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, rows);
    const Split s = split(bytes);
    QCOMPARE(s.status, KLT::BankCsvSplitter::Ok);
    QCOMPARE(s.rows, rows);
}

void TestBankCsvSplitter::errors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("rowsBefore");

    QTest::newRow("quote inside an unquoted field")
        << QByteArray("a;b\nc;d\"e\n") << int(KLT::BankCsvSplitter::StrayQuote) << 2 << QByteArray("a|b");
    QTest::newRow("text after the closing quote")
        << QByteArray("\"a\nb\"x;c\n") << int(KLT::BankCsvSplitter::StrayQuote) << 2 << QByteArray();
    QTest::newRow("quote after blanks after the closing quote")
        << QByteArray("\"a\" \"b\"\n") << int(KLT::BankCsvSplitter::StrayQuote) << 1 << QByteArray();
    QTest::newRow("quote left open")
        << QByteArray("a\n\n\"b;c\nd\n") << int(KLT::BankCsvSplitter::OpenQuote) << 3 << QByteArray("a");
    QTest::newRow("doubled quote at the end")
        << QByteArray("x\n\"ab\"\"") << int(KLT::BankCsvSplitter::OpenQuote) << 2 << QByteArray("x");
}

void TestBankCsvSplitter::errors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, line);
    QFETCH(QByteArray, rowsBefore);
    const Split s = split(bytes);
    QCOMPARE(int(s.status), status);
    QCOMPARE(KLT::BankCsvSplitter::lineAt(bytes.constData(), s.errorOffset), line);
    QCOMPARE(s.rows, rowsBefore);
}

// Inputs of the bytes that matter (and a byte beyond ASCII), cut by both.
void TestBankCsvSplitter::sameAsLibcsv()
{
    // The quote stands twice, so it is drawn in 2 of 10 cases and quoted fields come up more
    // often.
    static const char alphabet[] = {'a', 'b', ' ', '\t', ';', '"', '"', '\r', '\n', '\xE4'};
    QRandomGenerator random(4711);
    for (int n = 0; n < 20000; ++n) {
        QByteArray bytes;
        // Gives 0 to 23, so the empty input can come up too.
        const int length = int(random.bounded(24));
        for (int i = 0; i < length; ++i)
            bytes += alphabet[random.bounded(int(sizeof alphabet))];
        const Split ours = split(bytes);
        const Split theirs = splitByLibcsv(bytes);
        // Percent encoding keeps line ends, tabs and the non-ASCII byte readable in the message of
        // a failed check.
        const QByteArray shown = "input \"" + bytes.toPercentEncoding() + '"';
        QVERIFY2(ours.status == theirs.status, shown.constData());
        if (ours.status == KLT::BankCsvSplitter::StrayQuote)
            QVERIFY2(ours.errorOffset == theirs.errorOffset, shown.constData());
        // Before an error, both hand out the rows ended until then.
        QVERIFY2(ours.rows == theirs.rows, shown.constData());
    }
}

QUON_TEST(TestBankCsvSplitter)
#include "tst_bankcsvsplitter.moc"

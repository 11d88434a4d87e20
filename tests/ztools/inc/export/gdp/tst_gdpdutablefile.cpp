// The table files: the question before an existing file is overwritten
// (its answer remembered within a run, closing it is no), the Windows-1252
// text with a clear report of a character it cannot hold, and a file that
// cannot be written is not counted.
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>
#include <ztools/inc/export/gdp/gdpduexportsettings.h>
#include <ztools/inc/export/gdp/gdpduindex.h>
#include <ztools/inc/export/gdp/gdpdutablefile.h>

#include <QFile>
#include <QTemporaryDir>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// A file that cannot be opened yields a marker instead of an error, so a missing file shows up as
// a plain mismatch in the comparisons below.
QByteArray content(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// WriteOnly truncates what was there, and the QFile closes on return, so the bytes are on disk
// before the code under test looks at them.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Three jobs whose texts are fixed.
QList<GdpduTableJob> jobs()
{
    QList<GdpduTableJob> out;
    for (const char* name : {"Fahrten", "Fahrer", "Fahrzeuge"}) {
        const QString n = QString::fromLatin1(name);
        // The lambda copies n because it runs only after this loop, when gdpdu_runTables() asks
        // the job for its text.
        out << GdpduTableJob{n, n, n, [n](GdpduTableText& t) {
                                 t.header = QStringLiteral("ID;Name");
                                 t.types = QStringLiteral("Numeric;AlphaNumeric");
                                 // The record brings its own quotes and line end: for "Fahrer" it
                                 // is 1;"neu Fahrer" plus a newline, the text overwriteQuestion()
                                 // expects after the header.
                                 t.records = QStringLiteral("1;\"neu ") + n + QStringLiteral("\"\n");
                                 return true;
                             }};
    }
    return out;
}

} // namespace

class TestGdpduTableFile : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. The writer outlives a single test, so
    // without the reset a remembered "Nein" of one row could answer the question of the next.
    void init() { gdpdu_fabuFileWriter().resetForTests(); }

    // Two existing files of three; the first answer with the box ticked
    // holds for the second.
    void overwriteQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("earlierYes");
        // How many message boxes the run itself must raise; the one from the earlier yes is not
        // counted here.
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("overwritten");
        // Fahrer has no file yet and is written without a question, so a no to both others still
        // leaves 3 - 2 = 1 file written.
        QTest::newRow("no, remembered: untouched, uncounted") << "Nein" << true << false << 1 << 1 << false;
        QTest::newRow("yes, remembered: no second question") << "Ja" << true << false << 1 << 3 << true;
        QTest::newRow("no, not remembered: asked again") << "Nein" << false << false << 2 << 1 << false;
        // The empty answer stands for closing the box. Two questions are due, because neither the
        // earlier yes nor the first closing may answer for the second file.
        QTest::newRow("closed after an earlier yes: no") << "" << false << true << 2 << 1 << false;
    }
    void overwriteQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, remember);
        QFETCH(bool, earlierYes);
        QFETCH(int, questions);
        QFETCH(int, written);
        QFETCH(bool, overwritten);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("GDP_Export"));
        const QString existing1 = dir.filePath("GDP_Export/Fahrten19.txt");
        const QString existing2 = dir.filePath("GDP_Export/Fahrzeuge19.txt");
        put(existing1, "alt\n");
        put(existing2, "alt\n");
        GDPDUExportSettings s;
        s.kind = 2;
        s.init(0, 2019);
        // With every table selected, a count below three can only come from the answers.
        for (GDPDUExportTable* t : s.tables)
            t->selected = 1;
        s.folder = dir.path();
        Interaction::ScriptGuard script;
        if (earlierYes) {
            // A yes of an earlier run is what a closed question would reuse.
            script.expect(Kind::Message).title("Vorhandene Dateien überschreiben").answer("Ja");
            // This call may only ask: the row later still expects "alt" in this very file. The
            // other tests pass 0 as second argument and expect the text to be written.
            QCOMPARE(gdpdu_fabuFileWriter().confirmOverwrite(existing1, 1, QString(), QString()), 1);
            QVERIFY(gdpdu_fabuFileWriter().overwriteAnswer());
        }
        // The expectations follow the order of jobs(): Fahrten asks first, Fahrer has no file and
        // is passed over, Fahrzeuge asks second.
        for (int i = 0; i < questions; ++i) {
            Interaction::Expectation& e =
                script.expect(Kind::Message).title("Vorhandene Dateien überschreiben").text(i == 0 ? "\"Fahrten19.txt\"" : "\"Fahrzeuge19.txt\"");
            if (answer.isEmpty())
                e.cancel();
            else
                e.answer(answer).checkBox(remember);
        }
        kxDomDocumentExportTree tree(QString::fromLatin1(kxDomDocumentExportTree::DocType));
        tree.createDataSet();
        // The suffix is joined to each job's name, "Fahrten" + "19.txt", and the result lies in
        // GDP_Export below s.folder, where the two old files were put.
        const int n = gdpdu_runTables(s, nullptr, &tree, "19.txt", jobs(), gdpdu_fabuFileWriter());
        QVERIFY(script.verify());
        QCOMPARE(n, written);
        // Both sides are booleans, so one line serves the rows that keep the file and the one that
        // replaces it.
        QCOMPARE(content(existing1) == "alt\n", !overwritten);
        QCOMPARE(content(existing2) == "alt\n", !overwritten);
        QCOMPARE(content(dir.filePath("GDP_Export/Fahrer19.txt")), QByteArray("ID;Name\n1;\"neu Fahrer\"\n"));
        // Every table stands in the index, written or kept.
        QCOMPARE(tree.elementsByTagName("Table").count(), 3);
        QVERIFY(gdpdu_runFailures().isEmpty());
    }

    void fieldForms_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "Öl" << "\"Öl\"";
        QTest::newRow("quote doubled") << "Reparatur \"Büro\"" << "\"Reparatur \"\"Büro\"\"\"";
        // A carriage return with its line feed counts as one break, so only one blank stands
        // between b and c.
        QTest::newRow("line breaks become blanks") << "a\nb\r\nc" << "\"a b c\"";
        QTest::newRow("empty") << "" << "\"\"";
    }
    void fieldForms()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(gdpdu_quoted(value), quoted);
    }

    void numbers()
    {
        QCOMPARE(gdpdu_centsText(100000), QStringLiteral("1000,00"));
        // The sign must survive although the euro part is zero: -5 cents is -0,05.
        QCOMPARE(gdpdu_centsText(-5), QStringLiteral("-0,05"));
        // Unlike gdpdu_centsText(), this form takes whole units: 19 becomes 19,00 and not 0,19.
        QCOMPARE(gdpdu_decimal2Text(19), QStringLiteral("19,00"));
        QCOMPARE(gdpdu_numberText(QVariant(12.5)), QStringLiteral("12,5"));
        QCOMPARE(gdpdu_numberText(QVariant(qlonglong(4711))), QStringLiteral("4711"));
        QCOMPARE(gdpdu_dateText(QStringLiteral("2019-01-05")), QStringLiteral("05.01.2019"));
        QCOMPARE(gdpdu_dateText(QString()), QString());
    }

    // Windows-1252 holds "€", "„" and umlauts; a character it lacks is
    // reported with table, column and line, and the file is not written.
    void ansi()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Zwecke19.txt");
        QCOMPARE(gdpdu_fabuFileWriter().confirmOverwrite(path, 0, "ZweckID;Zweck", "1;\"„Büro“ 5 €\"\n", "Zwecke"), 1);
        // In Windows-1252 0x84 is the low opening quote, 0xFC the ü, 0x93 the closing quote and
        // 0x80 the euro sign. The literal is split after \x84 because B is a hex digit and would
        // be read into the escape.
        QCOMPARE(content(path), QByteArray("ZweckID;Zweck\n1;\"\x84" "B\xfc" "ro\x93 5 \x80\"\n"));
        // The failures are collected outside the writer, so the list is emptied here for the count
        // of one below to mean this call alone.
        gdpdu_clearRunFailures();
        const QString bad = dir.filePath("Orte19.txt");
        QCOMPARE(gdpdu_fabuFileWriter().confirmOverwrite(bad, 0, "OrtID;Bezeichnung", "1;\"Kraków\"\n2;\"Łódź\"\n", "Orte"), 0);
        QVERIFY(!QFile::exists(bad));
        QCOMPARE(gdpdu_runFailures().size(), 1);
        QVERIFY2(gdpdu_runFailures().first().contains("Tabelle Orte, Spalte Bezeichnung, Zeile 3"),
                 qPrintable(gdpdu_runFailures().first()));
    }

    // A file that cannot be written (a folder stands in its place): not
    // counted, the failure named.
    void unwritable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fahrer19.txt");
        QVERIFY(QDir().mkpath(path));
        gdpdu_clearRunFailures();
        Interaction::ScriptGuard script;
        // The folder counts as something existing, so the question comes first; only a yes leads
        // on to the attempt to write.
        script.expect(Kind::Message).title("Vorhandene Dateien überschreiben").answer("Ja");
        QCOMPARE(gdpdu_fabuFileWriter().confirmOverwrite(path, 0, "A", "\n"), 0);
        QVERIFY(script.verify());
        QCOMPARE(gdpdu_runFailures().size(), 1);
        QVERIFY(gdpdu_runFailures().first().contains("Fahrer19.txt"));
    }
};

QUON_TEST(TestGdpduTableFile)
#include "tst_gdpdutablefile.moc"

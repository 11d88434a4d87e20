// The help-index search test's blocks and their compare: hit lines of
// blocks with 3, 5 and 7 hits, one warning for a changed ranking, the count
// warning without hit lines for a changed total, the record count only in
// its modes, a short reference, the count lines, the wait for the indexes
// up to the run's time limit and the reference beside the case.
#include <mainapp/harness/helpsearchtest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;
using namespace QuonHelpSearchTest;

namespace {

// A word with n hits, all of them from the help search.
WordResult result(const QString& word, int n, bool db = true)
{
    WordResult r;
    r.word = word;
    r.dbSearched = db;
    for (int i = 0; i < n; ++i)
        r.hits << Hit{QStringLiteral("Seite %1").arg(i + 1), 1000 - i * 10};
    r.sizeHelp = n;
    r.query = QStringLiteral("\"%1\"*").arg(word.toLower());
    return r;
}

// The reference text as the export writes it: each block and a line feed.
QString file(const QList<WordResult>& results)
{
    QString text;
    for (const WordResult& r : results)
        text += block(r) + QLatin1Char('\n');
    return text;
}

QStringList blocks(const QList<WordResult>& results)
{
    QStringList out;
    for (const WordResult& r : results)
        out << block(r);
    return out;
}

} // namespace

class TestHelpSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogCapture::clear(); }

    void hitLinesOfABlock_data()
    {
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("lines");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("five") << 5 << 5;
        QTest::newRow("seven: five lines") << 7 << 5;
    }
    void hitLinesOfABlock()
    {
        QFETCH(int, hits);
        QFETCH(int, lines);
        const WordResult r = result("Einspruch", hits);
        const QString text = block(r);
        QVERIFY(text.startsWith(QStringLiteral("Searchword::Einspruch\nHits::%1\nHit 1::Seite 1 (1000) [HITEND]\n").arg(hits)));
        QVERIFY(text.endsWith("[EXTRAEND]\n[SEARCHWORDEND]"));
        QCOMPARE(text.count(QRegularExpression("^Hit \\d+::", QRegularExpression::MultilineOption)), lines);
        // Compared with itself: one pair logged per hit line, no warning.
        compareBlocks({text}, splitReference(text + '\n', 1));
        QCOMPARE(LogCapture::texts(LogLevel::Warning), QStringList());
        QCOMPARE(LogCapture::texts(LogLevel::Info).filter(QRegularExpression("^Hit \\d+::.* == Hit ")).size(), lines);
    }

    void differences_data()
    {
        QTest::addColumn<int>("testHits");
        QTest::addColumn<int>("refHits");
        QTest::addColumn<int>("changedRanking"); // index of a hit whose ranking the reference changes, -1 none
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("hitPairs");
        QTest::newRow("third ranking changed") << 5 << 5 << 2 << QStringList{"Suchergebnis(-reihenfolge) hat sich geändert!"}
                                               << true;
        QTest::newRow("sixth ranking changed: not compared") << 7 << 7 << 5 << QStringList{} << true;
        QTest::newRow("total changed") << 5 << 4 << -1
                                       << QStringList{"Trefferanzahl hat sich geändert.\nGgfs. muss die Referenzdatei erneuert werden."}
                                       << false;
    }
    void differences()
    {
        QFETCH(int, testHits);
        QFETCH(int, refHits);
        QFETCH(int, changedRanking);
        QFETCH(QStringList, warnings);
        QFETCH(bool, hitPairs);
        WordResult ref = result("Frist", refHits);
        if (changedRanking >= 0)
            ref.hits[changedRanking].ranking += 1;
        compareBlocks(blocks({result("Frist", testHits)}), splitReference(file({ref}), 1));
        QCOMPARE(LogCapture::texts(LogLevel::Warning), warnings);
        QCOMPARE(!LogCapture::texts(LogLevel::Info).filter(QRegularExpression("^Hit 1::")).isEmpty(), hitPairs);
        // The count parts are only shown.
        QVERIFY(!LogCapture::texts(LogLevel::Info).filter("[EXTRA SRC=TEST]").isEmpty());
        QVERIFY(!LogCapture::errorWritten());
    }

    void countLines_data()
    {
        QTest::addColumn<bool>("db");
        QTest::addColumn<QList<int>>("sizes"); // the list's size after each search
        QTest::addColumn<QString>("extra");
        QTest::newRow("each search its own hits") << true << QList<int>{3, 5, 9, 9}
                                                  << "\tDBINDEXCOUNT::3\n\tXMLINDEXCOUNT::2\n\tDATACOUNT::4\n\tHELPINDEXCOUNT::0\n";
        QTest::newRow("outside the record modes") << false << QList<int>{0, 5, 9, 12}
                                                  << "\tXMLINDEXCOUNT::5\n\tDATACOUNT::4\n\tHELPINDEXCOUNT::3\n";
    }
    void countLines()
    {
        QFETCH(bool, db);
        QFETCH(QList<int>, sizes);
        QFETCH(QString, extra);
        WordResult r = result("Konto", 0, db);
        r.sizeDb = sizes[0];
        r.sizeXml = sizes[1];
        r.sizeData = sizes[2];
        r.sizeHelp = sizes[3];
        const QString text = block(r);
        QVERIFY2(text.contains("[EXTRA]\n" + extra + "\tQUERY::\"konto\"*\n[EXTRAEND]\n"), qPrintable(text));
        QCOMPARE(text.contains("DBINDEXCOUNT"), db);
        QVERIFY(text.contains(QStringLiteral("Hits::%1\n").arg(sizes[3])));
    }

    void referenceWithoutRecordCountComparesEqual()
    {
        // Written outside the record modes, compared in them: the counts are not judged.
        compareBlocks(blocks({result("Kind", 3, true)}), splitReference(file({result("Kind", 3, false)}), 1));
        QCOMPARE(LogCapture::texts(LogLevel::Warning), QStringList());
    }

    void shortReference()
    {
        const QList<WordResult> words = {result("Einspruch", 3), result("Frist", 5), result("Konto", 7)};
        const QStringList ref = splitReference(file({words[0]}), 3);
        QCOMPARE(ref.size(), 3);
        QCOMPARE(ref[1], QString());
        compareBlocks(blocks(words), ref);
        QCOMPARE(LogCapture::texts(LogLevel::Warning),
                 (QStringList{"Suchwort stimmt nicht mit dem Suchwort im Referenzdokument überein!",
                              "Suchwort stimmt nicht mit dem Suchwort im Referenzdokument überein!"}));
        QVERIFY(!LogCapture::errorWritten());
    }

    void splitWithoutMarker()
    {
        QCOMPARE(splitReference("Searchword::abcdefghijklmnop", 2), (QStringList{"Searchword::abc", "defghijklmnop"}));
    }

    void waitForIndexes_data()
    {
        QTest::addColumn<int>("busyPolls"); // polls the generation still runs, -1 always
        QTest::addColumn<bool>("ready");
        QTest::newRow("not generating") << 0 << true;
        QTest::newRow("finishes in time") << 2 << true;
        QTest::newRow("time limit") << -1 << false;
    }
    void waitForIndexes()
    {
        QFETCH(int, busyPolls);
        QFETCH(bool, ready);
        int polls = 0;
        const bool ok = QuonHelpSearchTest::waitForIndexes([&] { return busyPolls < 0 || polls++ < busyPolls; }, 60, 5);
        QCOMPARE(ok, ready);
        QCOMPARE(LogCapture::fatalWritten(), !ready);
    }

    void referenceLiesInReferenz()
    {
        QCOMPARE(referencePath("/faelle/ledig.quon"), QStringLiteral("/faelle/Referenz/ledig.quon_searchRef.testref"));
        // Each run's index folder is its own, in the temporary folder, never beside the executable.
        const QString fenko = testIndexFolder("FENKO");
        const QString quon = testIndexFolder(QString());
        const QString again = testIndexFolder(QString());
        QVERIFY2(fenko.contains("/quon-HelpSearchIndexTestFenkoProgramData-") && fenko.endsWith('/'), qPrintable(fenko));
        QVERIFY2(quon.contains("/quon-HelpSearchIndexTestQuonProgramData-"), qPrintable(quon));
        QVERIFY(again != quon);
        for (const QString& f : {fenko, quon, again}) {
            QVERIFY(QFileInfo(f).isDir());
            QVERIFY(f.startsWith(QDir::tempPath() + '/'));
            QDir(f).removeRecursively();
        }
    }

    void noCaseIsFatal()
    {
        QVERIFY(!run("HelpSearchIndexTest", QString(), QString()));
        QCOMPARE(LogCapture::texts(LogLevel::Fatal), QStringList{"Es wurde kein Fall geladen!"});
    }
};

QUON_TEST(TestHelpSearchTest)
#include "tst_helpsearchtest.moc"

// The search indexes and searches: the query text, the plain text of pages,
// the help index built now and in the background (isGenerating, version),
// bm25 order with the title as tie-break, the scan agreeing with the index,
// the page-definition index with and without its check texts, the case data.
#include <platform/core/projektindex.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/search/indexer.h>
#include <platform/search/searchengines.h>
#include <platform/search/searchindex.h>
#include <platform/system/safefile.h>
#include <tests/support/testmain.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

void writePage(const QString& folder, const QString& name, const QString& title, const QString& body)
{
    QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + name).absolutePath());
    QFile f(folder + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<html><head><title>%1</title><style>p{color:red}</style></head><body>%2</body></html>")
                .arg(title, body)
                .toUtf8());
}

QStringList titles(const kxSearchResults& r)
{
    QStringList out;
    for (const kxSearchResult& h : r.hits())
        out << h.getTitle();
    return out;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_pages;

private slots:
    void initTestCase()
    {
        m_pages = m_dir.filePath("help");
        // Two pages alike but for their titles: the same ranking, the title decides.
        writePage(m_pages, "fachhilfe/b.html", "Zweite Seite", "<p>Einspruch gegen den Bescheid</p>");
        writePage(m_pages, "fachhilfe/a.html", "Erste Seite", "<p>Einspruch gegen den Bescheid</p>");
        writePage(m_pages, "fachhilfe/c.html", "Fristen",
                  "<p>Die Frist f&uuml;r den Einspruch: Einspruch, Einspruch, Einspruch.</p>");
        writePage(m_pages, "quonhilfe/d.html", "Schrift", "<p>Schriftgr&ouml;&szlig;e &amp; Farben</p>");
        // Pages without the word, so that it narrows the search (bm25's weight).
        for (const char* name : {"e", "f", "g", "h"})
            writePage(m_pages, QStringLiteral("quonhilfe/%1.html").arg(name), name, "<p>Kontoauszug und Lohn</p>");
        KLT::QuonHelp::setHelpFolder(m_pages);
        KLT::HelpIndexer::setPathToIndex(m_dir.filePath("index"));
    }
    void cleanupTestCase()
    {
        KLT::QuonHelp::setHelpFolder(QString());
        KLT::HelpIndexer::setPathToIndex(QString());
    }

    void queryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("one word, lowered, as a prefix") << "Einspruch" << "\"einspruch\"*";
        QTest::newRow("common words left out") << "der Einspruch" << "\"einspruch\"*";
        QTest::newRow("only common words stay") << "der" << "\"der\"*";
        QTest::newRow("split at signs") << "Lohn-Steuer 2018" << "\"lohn\"* AND \"steuer\"* AND \"2018\"*";
        QTest::newRow("quotes are no syntax") << "\"Konto\" OR" << "\"konto\"* AND \"or\"*";
        QTest::newRow("nothing") << "  -- " << "";
    }
    void queryText()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QCOMPARE(kxSearchEngine::matchText(text, false), query);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::newRow("markup and entities") << "<p>Gr&ouml;&szlig;e &amp; <b>Farbe</b>&#8364;</p>" << "Größe & Farbe €";
        QTest::newRow("script, style, title gone") << "<title>T</title><script>x=1</script><style>a{}</style>Text"
                                                   << "Text";
        QTest::newRow("CDATA kept as text") << "<text><![CDATA[<p>Konto</p>]]></text>" << "Konto";
        QTest::newRow("unknown entity stays") << "a &foo; b" << "a &foo; b";
    }
    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QCOMPARE(KLT::SearchIndex::plainText(html), plain);
    }

    void helpIndexInBackground()
    {
        KLT::HelpIndexer::deleteAllFilesFrom(KLT::HelpIndexer::indexfile());
        QCOMPARE(KLT::HelpIndexer::readIndexVersion(), 0);
        {
            KLT::HelpIndexer indexer;
            QVERIFY(indexer.callIndexGeneration(false));
            // A second generation of the same path is refused while one runs.
            KLT::HelpIndexer other;
            const bool running = KLT::HelpIndexer::isGenerating();
            if (running)
                QVERIFY(!other.callIndexGeneration(true));
        } // waits
        QVERIFY(!KLT::HelpIndexer::isGenerating());
        QCOMPARE(KLT::HelpIndexer::readIndexVersion(), KLT::SearchIndex::IndexVersion);
        QVERIFY(!QFile::exists(KLT::HelpIndexer::indexfile() + ".neu"));
    }

    // The program ending stops a build: no index and no half-built file are
    // left, an index there before stays, and the next build works again.
    void stopRequestedLeavesNoPartialIndex()
    {
        KLT::HelpIndexer::deleteAllFilesFrom(KLT::HelpIndexer::indexfile());
        KLT::HelpIndexer indexer;
        KLT::IndexerBase::setStopRequested(true);
        const bool built = indexer.callIndexGeneration(true);
        KLT::IndexerBase::setStopRequested(false);
        QVERIFY(!built);
        QCOMPARE(KLT::HelpIndexer::readIndexVersion(), 0);
        QVERIFY(!QFile::exists(KLT::HelpIndexer::indexfile()));
        QVERIFY(!QFile::exists(KLT::HelpIndexer::indexfile() + ".neu"));

        QVERIFY(indexer.callIndexGeneration(true));
        KLT::IndexerBase::setStopRequested(true);
        QVERIFY(!indexer.callIndexGeneration(true));
        KLT::IndexerBase::setStopRequested(false);
        QCOMPARE(KLT::HelpIndexer::readIndexVersion(), KLT::SearchIndex::IndexVersion);
        QVERIFY(!QFile::exists(KLT::HelpIndexer::indexfile() + ".neu"));
    }

    void helpSearchOrder_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bm25 first, then titles") << "Einspruch" << QStringList{"Fristen", "Erste Seite", "Zweite Seite"};
        QTest::newRow("diacritics folded") << "Schriftgroße" << QStringList{"Schrift"};
        QTest::newRow("two words") << "Frist Einspruch" << QStringList{"Fristen"};
        QTest::newRow("none") << "Zitronenfalter" << QStringList{};
    }
    void helpSearchOrder()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, expected);
        KLT::HelpIndexer indexer;
        QVERIFY(indexer.callIndexGeneration(true));
        kxSearchResults first, second;
        QString query;
        KLT::HelpSearch(true).search(word, first, query, false, false);
        KLT::HelpSearch(true).search(word, second, query, false, false);
        QCOMPARE(titles(first), expected);
        QCOMPARE(titles(second), titles(first));
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(second.at(i).getRanking(), first.at(i).getRanking());
        if (expected.size() == 3) {
            QVERIFY(first.at(0).getRanking() > first.at(1).getRanking());
            QCOMPARE(first.at(1).getRanking(), first.at(2).getRanking());
        }
    }

    void scanFindsTheSamePages()
    {
        KLT::HelpIndexer indexer;
        QVERIFY(indexer.callIndexGeneration(true));
        for (const QString word : {"Einspruch", "Bescheid", "Farben", "Schrift", "Lohn"}) {
            kxSearchResults indexed, scanned;
            QString query;
            KLT::HelpSearch(true).search(word, indexed, query, false, false);
            KLT::HelpSearch(false).search(word, scanned, query, false, false);
            QStringList a = titles(indexed), b = titles(scanned);
            a.sort();
            b.sort();
            QCOMPARE(a, b);
        }
    }

    void deletedIndexFindsNothing()
    {
        KLT::HelpIndexer indexer;
        QVERIFY(indexer.callIndexGeneration(true));
        kxSearchResults r;
        QString query;
        QVERIFY(KLT::HelpSearch(true).search("Einspruch", r, query, false, false) > 0);
        KLT::HelpIndexer::deleteAllFilesFrom(KLT::HelpIndexer::indexfile());
        r.clear();
        QCOMPARE(KLT::HelpSearch(true).search("Einspruch", r, query, false, false), 0);
        QCOMPARE(KLT::HelpIndexer::readIndexVersion(), 0);
    }

    // A rebuild that fails just before its rename keeps the earlier index
    // whole and searchable and leaves no other file in the index folder; the
    // next rebuild takes the new page.
    void aFailedRebuildKeepsTheEarlierIndex()
    {
        KLT::HelpIndexer indexer;
        QVERIFY(indexer.callIndexGeneration(true));
        const QString folder = QFileInfo(KLT::HelpIndexer::indexfile()).absolutePath();
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        writePage(m_pages, "quonhilfe/neu.html", "Neue Seite", "<p>Kirschbaum im Garten</p>");
        const auto removePage = qScopeGuard([this] { QFile::remove(m_pages + "/quonhilfe/neu.html"); });
        const auto found = [](const char* word) {
            kxSearchResults r;
            QString query;
            KLT::HelpSearch(true).search(word, r, query, false, false);
            return titles(r);
        };
        KltSafeFile::setFailBeforeRename(1);
        const bool rebuilt = indexer.callIndexGeneration(true);
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(!rebuilt);
        QCOMPARE(KLT::HelpIndexer::readIndexVersion(), KLT::SearchIndex::IndexVersion);
        QCOMPARE(found("Einspruch"), (QStringList{"Fristen", "Erste Seite", "Zweite Seite"}));
        QCOMPARE(found("Kirschbaum"), QStringList());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);

        QVERIFY(indexer.callIndexGeneration(true));
        QCOMPARE(found("Kirschbaum"), QStringList{"Neue Seite"});
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    }

    void pageDefinitions_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("withChecks");
        QTest::addColumn<bool>("titlesOnly");
        QTest::addColumn<QStringList>("expected");
        // Both pages hold the word: bm25 weighs it alike, the titles decide.
        QTest::newRow("texts of both pages") << "Konto" << false << false << QStringList{"Bankverbindung", "Konto wählen"};
        QTest::newRow("titles only") << "Konto" << false << true << QStringList{"Konto wählen"};
        QTest::newRow("check texts left out") << "Zitronenpresse" << false << false << QStringList{};
        QTest::newRow("check texts searched") << "Zitronenpresse" << true << false << QStringList{"Konto wählen"};
    }
    void pageDefinitions()
    {
        QFETCH(QString, word);
        QFETCH(bool, withChecks);
        QFETCH(bool, titlesOnly);
        QFETCH(QStringList, expected);
        {
            KLT::SearchXmlIndexer xml(KLT::HelpIndexer::indexPath());
            QVERIFY(xml.startGeneration());
        }
        kxSearchResults r;
        QString query;
        kxXmlSearch(withChecks).search(word, r, query, titlesOnly, false);
        QStringList found = titles(r);
        // Only the pages of this test (the program's own may be linked in too).
        found = found.filter(QRegularExpression("^(Konto wählen|Bankverbindung)$"));
        QCOMPARE(found, expected);
    }

    void caseData()
    {
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        QVERIFY(steuer);
        steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("Erika")));
        kxSearchResults r;
        QString query;
        QCOMPARE(kxDataSearch(false).search("erika", r, query, false, false), 1);
        QVERIFY(r.at(0).getTarget().endsWith("aa1_Vorname"));
        r.clear();
        QCOMPARE(kxDataSearch(false).search("Mustermann", r, query, false, false), 0);
    }
};

QUON_TEST(TestSearch)
#include "tst_search.moc"

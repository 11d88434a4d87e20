// Help search benchmark: 100 searches on the built help index (SQLite FTS5)
// against a scan of the same pages with QString::contains (each page read
// and its text looked through for every word, as the help window searched
// before), both in the same run over the help pages the program ships.
// Prints the index build time, the time of each side, the slowest single
// indexed search and the ratio; ends with 1 when the index is not at least
// 20 times faster or a search took 20 ms or more.
//
//   helpsearch_bench [searches]
#include <platform/gui/kxquonhelp.h>
#include <platform/search/indexer.h>
#include <platform/search/searchengines.h>
#include <platform/search/searchindex.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int searches = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    QTemporaryDir dir;
    KLT::QuonHelp::setHelpResource(QStringLiteral(":/quonhelp"));
    KLT::HelpIndexer::setPathToIndex(dir.filePath(QStringLiteral("index")));
    const QStringList pages = KLT::HelpIndexer::helpPages(KLT::QuonHelp::getInstance()->pagesFolder());

    QElapsedTimer t;
    t.start();
    {
        KLT::HelpIndexer indexer;
        if (!indexer.callIndexGeneration(true)) {
            std::fprintf(stderr, "Index nicht erstellt\n");
            return 2;
        }
    }
    const double buildMs = t.nsecsElapsed() / 1e6;

    QStringList words = KLT::HelpSearch::getTestSearchWords();
    words << QStringLiteral("Gesetz") << QStringLiteral("Bescheid") << QStringLiteral("Import") << QStringLiteral("Schrift");
    KLT::HelpSearch indexed(true), scanned(false);
    QString query;
    long hitsIndexed = 0, hitsScanned = 0;
    double slowest = 0;
    // One search to open the index, as the program's first search does.
    {
        kxSearchResults warm;
        indexed.search(words.first(), warm, query, false, false);
    }
    t.restart();
    for (int i = 0; i < searches; ++i) {
        QElapsedTimer one;
        one.start();
        kxSearchResults r;
        hitsIndexed += indexed.search(words.at(i % words.size()), r, query, false, false);
        slowest = qMax(slowest, one.nsecsElapsed() / 1e6);
    }
    const double indexMs = t.nsecsElapsed() / 1e6;
    t.restart();
    for (int i = 0; i < searches; ++i) {
        kxSearchResults r;
        hitsScanned += scanned.search(words.at(i % words.size()), r, query, false, false);
    }
    const double scanMs = t.nsecsElapsed() / 1e6;
    // For comparison only: the same scan over texts read and stripped once
    // beforehand (what a scan costs without reading the pages each time).
    QStringList texts;
    for (const QString& page : pages) {
        QFile f(page);
        if (f.open(QIODevice::ReadOnly)) {
            const QString html = QString::fromUtf8(f.readAll());
            texts << KLT::SearchIndex::htmlTitle(html) + QLatin1Char(' ') + KLT::SearchIndex::plainText(html);
        }
    }
    t.restart();
    long hitsMemory = 0;
    for (int i = 0; i < searches; ++i) {
        const QStringList w = KLT::SearchIndex::splitWords(words.at(i % words.size()));
        for (const QString& text : texts) {
            bool all = !w.isEmpty();
            for (const QString& x : w)
                all = all && text.contains(x, Qt::CaseInsensitive);
            hitsMemory += all ? 1 : 0;
        }
    }
    const double memoryMs = t.nsecsElapsed() / 1e6;
    const double ratio = indexMs > 0 ? scanMs / indexMs : 0;

    std::printf("Hilfeseiten:             %d\n", int(pages.size()));
    std::printf("Index erstellt in:       %.1f ms\n", buildMs);
    std::printf("%d Suchen im Index:     %.2f ms (%.3f ms je Suche, langsamste %.3f ms), %ld Treffer\n", searches, indexMs,
                indexMs / searches, slowest, hitsIndexed);
    std::printf("%d Suchen als Durchlauf: %.2f ms (%.3f ms je Suche), %ld Treffer\n", searches, scanMs, scanMs / searches,
                hitsScanned);
    std::printf("Index schneller um:      %.1fx\n", ratio);
    std::printf("(nur zum Vergleich: Durchlauf über vorab gelesene Texte %.2f ms, %ld Treffer)\n", memoryMs, hitsMemory);
    const bool ok = ratio >= 20 && slowest < 20;
    std::printf("%s\n", ok ? "Ziel erreicht (>= 20x, jede Suche < 20 ms)" : "Ziel NICHT erreicht");
    return ok ? 0 : 1;
}

/*
 * Runs a list of search words against freshly built help and XML indexes and compares the results
 * with a reference file belonging to the case. run builds the indexes in a temporary folder, turns
 * each word into a text block through searchWord and block, and compareBlocks logs where these
 * differ from the blocks cut out of the reference. exportReferenzSearchResult writes the reference
 * through the same two functions, so a change to the block format makes existing references
 * differ. The index path and the help settings are shared with the rest of the program; run
 * redirects them before it builds or searches anything.
 */
#include <mainapp/harness/helpsearchtest.h>

#include <mainapp/harness/testharness.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/project.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxtestrun.h>
#include <platform/search/indexer.h>
#include <platform/search/searchengines.h>
#include <platform/search/searchindex.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <memory>

namespace QuonHelpSearchTest {

namespace {

const QString EndMarker = QStringLiteral("[SEARCHWORDEND]");

// The next line of a block (up to and with its line feed), taken off the
// block, simplified.
QString takeLine(QString& block)
{
    // Without a line feed the whole rest is the line. An exhausted block gives an empty line, so a
    // missing reference line compares as empty text.
    const int lf = block.indexOf(QLatin1Char('\n'));
    const QString line = lf < 0 ? block : block.left(lf + 1);
    block.remove(0, line.size());
    return line.simplified();
}

// Takes a line off both texts even when they differ, which keeps the two in step for the next
// call.
bool compareLine(QString& test, QString& ref, const QString& warning)
{
    const QString a = takeLine(test);
    const QString b = takeLine(ref);
    kx_logInfo(QStringLiteral("%1 == %2").arg(a, b));
    if (a == b)
        return true;
    kx_logWarning(warning);
    return false;
}

int countOf(const QString& line)
{
    // "Hits::12" gives 12: the text behind the two colons is converted.
    return line.mid(line.indexOf(QStringLiteral("::")) + 2).toInt();
}

QString extraOf(const QString& rest)
{
    const int at = rest.indexOf(QStringLiteral("[EXTRA]"));
    if (at < 0)
        return QString();
    // 7 is the length of "[EXTRA]". The end marker is cut out because compareBlocks writes its own
    // behind the two sections.
    QString extra = rest.mid(at + 7);
    extra.remove(EndMarker);
    return extra;
}

} // namespace

// All engines add to the same results object, so each size noted here is a running total and not
// the count of one engine. The order of the searches is therefore part of the result: block
// subtracts neighbouring totals to get the single counts.
WordResult searchWord(const QString& word, bool dbSearch)
{
    WordResult r;
    r.word = word;
    r.dbSearched = dbSearch;
    kxSearchResults results;
    QString query;
    if (dbSearch) {
        kxIndexSearch().search(word, results, query, false, false);
        r.sizeDb = results.size();
    }
    kxXmlSearch(false).search(word, results, query, false, false);
    r.sizeXml = results.size();
    kxDataSearch(false).search(word, results, query, false, false);
    r.sizeData = results.size();
    KLT::HelpSearch(true).search(word, results, query, false, false);
    r.sizeHelp = results.size();
    // Read after the last search, so the list holds the hits of all the engines together.
    for (const kxSearchResult& h : results.hits())
        r.hits << Hit{h.getTitle(), h.getRanking()};
    r.query = kxSearchQueryParser(KLT::SearchIndex::UnfavorableCombinations(word).query(), 1).getQuery(-1);
    return r;
}

QString block(const WordResult& r)
{
    // The order of the lines is what compareBlocks relies on: search word, hit count, hit lines,
    // then the extra section. A new line before "[EXTRA]" would shift the comparison.
    QString text = QStringLiteral("Searchword::%1\n").arg(r.word);
    text += QStringLiteral("Hits::%1\n").arg(r.sizeHelp);
    for (int i = 0; i < qMin(r.hits.size(), 5); ++i)
        text += QStringLiteral("Hit %1::%2 (%3) [HITEND]\n").arg(i + 1).arg(r.hits.at(i).title).arg(r.hits.at(i).ranking);
    QString extra;
    if (r.dbSearched)
        extra += QStringLiteral("\tDBINDEXCOUNT::%1\n").arg(r.sizeDb);
    // Running totals of 3, 10, 12 and 20 give 3 database, 7 XML, 2 data and 8 help hits, while the
    // "Hits::" line above shows the full 20.
    extra += QStringLiteral("\tXMLINDEXCOUNT::%1\n").arg(r.sizeXml - r.sizeDb);
    extra += QStringLiteral("\tDATACOUNT::%1\n").arg(r.sizeData - r.sizeXml);
    extra += QStringLiteral("\tHELPINDEXCOUNT::%1\n").arg(r.sizeHelp - r.sizeData);
    extra += QStringLiteral("\tQUERY::%1\n").arg(r.query);
    text += QStringLiteral("[EXTRA]\n%1[EXTRAEND]\n").arg(extra);
    // No line feed follows the marker; the export adds it, and splitReference counts it as part of
    // the block.
    return text + EndMarker;
}

// Returns exactly count blocks, so they can be paired with the search words by position. Once the
// text is used up, the remaining blocks are empty.
QStringList splitReference(QString text, int count)
{
    QStringList blocks;
    for (int i = 0; i < count; ++i) {
        const int at = text.indexOf(EndMarker);
        // The extra 1 is the line feed behind the marker. With the 15-character marker found at
        // 200, 216 characters are taken, and the next block starts directly with its
        // "Searchword::" line.
        const int take = at < 0 ? EndMarker.size() : at + EndMarker.size() + 1;
        blocks << text.left(take);
        text.remove(0, take);
    }
    return blocks;
}

void compareBlocks(const QStringList& testBlocks, const QStringList& referenceBlocks)
{
    for (int i = 0; i < testBlocks.size(); ++i) {
        QString test = testBlocks.at(i);
        // value() gives an empty string when there are fewer reference blocks, which then shows up
        // as a differing search word.
        QString ref = referenceBlocks.value(i);
        // If the words differ, the blocks belong to different searches, so counts and hits are not
        // compared.
        if (compareLine(test, ref, QStringLiteral("Suchwort stimmt nicht mit dem Suchwort im Referenzdokument überein!"))) {
            // Both count lines are only peeked at here, because the compareLine below takes them
            // off the texts.
            const QString testCount = test.left(test.indexOf(QLatin1Char('\n')) + 1).simplified();
            const QString refCount = ref.left(ref.indexOf(QLatin1Char('\n')) + 1).simplified();
            if (compareLine(test, ref,
                            QStringLiteral("Trefferanzahl hat sich geändert.\nGgfs. muss die Referenzdatei erneuert werden."))) {
                const int nT = countOf(testCount);
                const int nR = countOf(refCount);
                // block writes at most five hit lines, so 12 hits mean five pairs and 3 hits mean
                // three. Reading further would run into the extra section.
                int pairs = 5;
                if (nT <= 5 || nR <= 5) {
                    if (nT != nR)
                        kx_logWarning(QStringLiteral("Zur Suchanfrage wurde nicht die gleiche Menge an Treffern gefunden!"));
                    pairs = qMin(nT, nR);
                }
                for (int p = 0; p < pairs; ++p)
                    compareLine(test, ref, QStringLiteral("Suchergebnis(-reihenfolge) hat sich geändert!"));
            }
        }
        // The extra sections are logged side by side but not compared; a changed query or a shift
        // between the engines gives no warning of its own.
        kx_logInfo(QStringLiteral("\n[EXTRA SRC=TEST]\n%1\n[EXTRA SRC=REF]\n%2\n%3").arg(extraOf(test), extraOf(ref), EndMarker));
    }
}

// Blocks the calling thread until generating() answers false, and returns false once the limit has
// passed. A limit of 0 fails at the first check if a generation is running.
bool waitForIndexes(const std::function<bool()>& generating, qint64 limitMs, int pollMs)
{
    QDeadlineTimer limit(limitMs);
    while (generating()) {
        if (limit.hasExpired()) {
            kx_logFatalError(QStringLiteral("Der Suchindex wird nach %1 s noch erstellt; der Test endet.").arg(limitMs / 1000));
            return false;
        }
        // The pause is cut to the time left: with a poll of 10000 ms and 4000 ms remaining it
        // sleeps 4000 ms. The lower bound of 1 ms keeps the loop from spinning.
        QThread::msleep(quint64(qMax<qint64>(1, qMin<qint64>(pollMs, limit.remainingTime()))));
    }
    return true;
}

QString referencePath(const QString& casePath)
{
    return KLT::testrun::referencePath(casePath, QFileInfo(casePath).fileName() + QStringLiteral("_searchRef.testref"));
}

QString testIndexFolder(const QString& editionSubcode)
{
    const QString name = editionSubcode == QLatin1String("FENKO") ? QStringLiteral("HelpSearchIndexTestFenkoProgramData")
                                                                   : QStringLiteral("HelpSearchIndexTestQuonProgramData");
    // A folder of this run alone: two runs side by side (two suites in one
    // build folder) never build into or delete each other's index.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quon-%1-XXXXXX").arg(name));
    if (!folder.isValid())
        return QString();
    // The folder has to outlive this local object, whose destructor would otherwise delete it on
    // return. The caller takes over its removal.
    folder.setAutoRemove(false);
    return folder.path() + QLatin1Char('/');
}

// True means that the test ran to its end, not that the results match; differences are only in the
// log. False means it stopped early, after a fatal error line.
bool run(const QString& subMode, const QString& editionSubcode, const QString& casePath)
{
    const QStringList words = KLT::HelpSearch::getTestSearchWords();
    KLT::QuonHelp* help = KLT::QuonHelp::getInstance();
    // The help instance as it was once the test ends (the index folder stays the test's).
    struct HelpBack {
        // The old values are read while this object is initialised, before the setters below
        // change them. The destructor then puts them back on every return path.
        KLT::QuonHelp* help;
        QString dir;
        bool show;
        ~HelpBack()
        {
            help->setHelpDir(dir);
            help->setShowPages(show);
        }
    } back{help, help->helpDir(), help->showPages()};
    help->setShowPages(false);
    help->setHelpDir(QCoreApplication::applicationDirPath());
    // Has to be read before setPathToIndex replaces it, as it is needed for the way back at the
    // end.
    const QString indexBefore = KLT::HelpIndexer::indexPath();
    const QString folder = testIndexFolder(editionSubcode);
    if (folder.isEmpty()) {
        kx_logFatalError(QStringLiteral("Der Ordner für den Test-Index konnte nicht angelegt werden."));
        return false;
    }
    KLT::HelpIndexer::setPathToIndex(folder);
    kx_logInfo(subMode);
    if (casePath.isEmpty()) {
        kx_logFatalError(QStringLiteral("Es wurde kein Fall geladen!"));
        return false;
    }

    {
        auto xml = std::make_unique<KLT::SearchXmlIndexer>(folder);
        auto helpIndexer = std::make_unique<KLT::HelpIndexer>();
        kxSearchEngineKeywords::getInstance();
        kx_logInfo(QStringLiteral("Test-Index wird erstellt in\n%1\n%2").arg(KLT::HelpIndexer::indexfile(), xml->getIndexPath()));
        // A generation already running (the program's own) is waited for, up
        // to the run's time limit.
        const qint64 limit = qint64(kx_testMaxLaufzeitMinutes()) * 60000;
        // Waiting comes before deleting, so that no files are removed under a generation that is
        // still writing. The indexes are checked every 10 seconds.
        if (!waitForIndexes([&] { return KLT::HelpIndexer::isGenerating() || xml->isGenerating(); }, limit, 10000))
            return false;
        KLT::HelpIndexer::deleteAllFilesFrom(KLT::HelpIndexer::indexfile());
        KLT::IndexerBase::removeContainingFiles(xml->getIndexPath());
        helpIndexer->callIndexGeneration(true);
        xml->startGeneration();
    } // the indexers wait for their generations

    const bool dbSearch = KLT::Project::isModiActive(DbSearchModes);
    QStringList testBlocks;
    // One block per word, in the order of the word list. The reference is split by the same count,
    // so adding or moving a word needs a newly exported reference.
    for (const QString& w : words)
        testBlocks << block(searchWord(w, dbSearch));

    const QString refPath = referencePath(casePath);
    QFile f(refPath);
    if (!f.open(QIODevice::ReadOnly)) {
        kx_logFatalError(QStringLiteral("%1\n=>%2").arg(QStringLiteral("Referenzdatei konnte nicht geöffnet werden!"),
                                                         QDir::toNativeSeparators(refPath)));
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    if (text.isEmpty()) {
        kx_logFatalError(QStringLiteral("Referenzdatei ist leer!"));
        return false;
    }
    compareBlocks(testBlocks, splitReference(text, words.size()));

    // Done while the test folder is still the set index path; after the switch back below,
    // indexfile() would be asked with the program's own path in force.
    KLT::HelpIndexer::deleteAllFilesFrom(KLT::HelpIndexer::indexfile());
    KLT::HelpIndexer::deleteAllFilesFrom(QFileInfo(KLT::SearchXmlIndexer::indexfile()).absolutePath());
    // The run's folder goes with its index; the program's own index is
    // searched again.
    KLT::HelpIndexer::setPathToIndex(indexBefore);
    QDir(folder).removeRecursively();
    return true;
}

// Needs no reference: missing help pages are an error, while the number of hits is only logged,
// even when it is 0.
void dllCheck()
{
    const QString folder = KLT::QuonHelp::getInstance()->pagesFolder();
    if (KLT::HelpIndexer::helpPages(folder).isEmpty()) {
        kx_logError(QStringLiteral("HelpTest: keine Hilfeseiten in %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    kxSearchResults results;
    QString query;
    KLT::HelpSearch(false).search(QStringLiteral("Steuer"), results, query, false, false);
    kx_logInfo(QStringLiteral("HelpTest: %1 Hilfeseiten zu \"Steuer\"").arg(results.size()));
}

} // namespace QuonHelpSearchTest

void kxQvkMainWindow::exportReferenzSearchResult()
{
    using KltServices::Message;
    const QString casePath = getFName(0);
    if (casePath.isEmpty()) {
        kltMessageError(this, QStringLiteral("Der angegebene Dateiname ist ungültig."), false, QStringLiteral("Fehler"));
        return;
    }
    const QString path = QuonHelpSearchTest::referencePath(casePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The reference replaces an earlier one only whole: it is written to a
    // temporary beside it that takes its name when complete.
    const auto cannotWrite = [] {
        Message::message(nullptr, QStringLiteral("Referenz-Datei-Fehler"),
                         QStringLiteral("Help-Referenzdatei konnte nicht geöffnet/erstellt werden."));
    };
    const auto notReady = [] {
        Message::message(nullptr, QStringLiteral("Suche nicht bereit"),
                         QStringLiteral("Der Index wurde noch nicht oder wird gerade erstellt."));
    };
    // Determined once, so that the writer and the messages after it act on the same answer.
    const bool ready = !KLT::HelpIndexer::isGenerating() && KLT::HelpIndexer::readIndexVersion() != 0;
    // Set inside the writer to tell a file that could not be opened from one that could not be
    // completed. It also stays false if the writer is never called.
    bool opened = false;
    const bool written = KltSafeFile::replace(path, [&](const QString& temporary) {
        QFile file(temporary);
        opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!opened)
            return false;
        if (!ready) {
            notReady();
            return true;
        }
        KltServices::WaitCursor wait;
        QTextStream out(&file);
        out.setCodec("UTF-8");
        // The same mode mask as in run, since it decides whether the database is searched and
        // whether its count line appears.
        const bool dbSearch = KLT::Project::isModiActive(QuonHelpSearchTest::DbSearchModes);
        // The line feed after each block is the one character splitReference skips behind the end
        // marker. UTF-8 is what run decodes the file with.
        for (const QString& w : KLT::HelpSearch::getTestSearchWords())
            out << QuonHelpSearchTest::block(QuonHelpSearchTest::searchWord(w, dbSearch)) << '\n';
        // The stream holds text in its own buffer, so it is flushed while the file is still open.
        // The file is closed before the writer returns and the temporary takes the final name.
        out.flush();
        file.close();
        return file.error() == QFileDevice::NoError;
    });
    if (!opened) {
        // In this case the writer never got as far as its own readiness check, so that message is
        // given here.
        cannotWrite();
        if (!ready)
            notReady();
    } else if (!written) {
        cannotWrite();
    }
    Message::message(nullptr, QStringLiteral("Fertig"), QStringLiteral("Referenzsuchergebnis wurde erstellt."));
}

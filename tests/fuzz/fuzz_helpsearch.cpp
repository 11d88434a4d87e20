// The help search's readers of outside data. First byte even: the rest is a
// help page and a query as the user types it (page text and title, the
// query parser's match text run against an index); odd: the rest is the
// help index file, searched.
#include "fuzzsupport.h"

#include <platform/search/indexer.h>
#include <platform/search/searchengines.h>
#include <platform/search/searchindex.h>

#include <QDir>
#include <QSqlQuery>
#include <QVariant>

namespace {

QSqlDatabase& memoryIndex()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        d.open();
        QString error;
        KLT::SearchIndex::createPagesTable(d, &error);
        return d;
    }();
    return db;
}

void pageAndQuery(const QString& text)
{
    (void)KLT::SearchIndex::plainText(text);
    (void)KLT::SearchIndex::htmlTitle(text);
    (void)KLT::SearchIndex::splitWords(text);
    (void)KLT::SearchIndex::UnfavorableCombinations(text).query();
    for (int mode : {0, 1}) {
        const kxSearchQueryParser parser(text, mode);
        for (int i = -1; i < parser.words().size() && i < 4; ++i) {
            const QString match = parser.getQuery(i);
            if (match.isEmpty())
                continue;
            QSqlQuery q(memoryIndex());
            q.prepare(QStringLiteral("SELECT rowid FROM pages WHERE pages MATCH ?"));
            q.addBindValue(match);
            // What the parser makes of a query is always a query FTS5 takes.
            if (!q.exec()) {
                std::fprintf(stderr, "FTS5 nimmt die Suche nicht: %s\n", qPrintable(match.left(200)));
                std::abort();
            }
        }
    }
}

void indexFile(const QByteArray& bytes)
{
    static QTemporaryDir dir;
    static const bool set = [] {
        KLT::HelpIndexer::setPathToIndex(dir.path() + QLatin1Char('/'));
        return true;
    }();
    (void)set;
    const QString path = KLT::HelpIndexer::indexfile();
    KLT::HelpIndexer::deleteAllFilesFrom(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return;
    f.close();
    (void)KLT::HelpIndexer::readIndexVersion();
    kxSearchResults results;
    QString query;
    KLT::HelpSearch search(true);
    (void)search.search(QStringLiteral("Steuer Werbungskosten"), results, query, false, false);
    (void)search.search(QStringLiteral("Kind"), results, query, true, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    if (data[0] & 1)
        indexFile(QuonFuzz::bytes(data + 1, size - 1));
    else
        pageAndQuery(QuonFuzz::text(data + 1, size - 1));
    return 0;
}

/*
 * Answers a search text from four sources: the form set's fields, the XML index file, the open
 * case's values and the help pages. Each search builds its match text with matchText, obtains a
 * pages table and leaves selecting, ranking and appending to runQuery; only the help scan goes
 * without a table. The file indexes are read through cachedIndex, the field index stays in memory
 * per thread, and the case's values are indexed anew on each call. An empty match text, a missing
 * index or a failed query gives 0 hits and leaves the result list as it was.
 */
#include "searchengines.h"

#include "indexer.h"
#include "searchindex.h"

#include <platform/core/projektindex.h>
#include <platform/forms/formschema.h>
#include <platform/gui/kxquonhelp.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <array>
#include <map>
#include <memory>

using KLT::SearchIndex::Connection;

namespace {

// The brackets make the filter cover the whole expression: title : ("einspruch"* AND "frist"*).
// Without them FTS5 would tie the filter to the first word alone. titlesOnly wins over columns.
QString columnFilter(const QString& match, bool titlesOnly, const QString& columns)
{
    if (titlesOnly)
        return QStringLiteral("title : (%1)").arg(match);
    return columns.isEmpty() ? match : QStringLiteral("{%1} : (%2)").arg(columns, match);
}

// Collects the hits in a list of their own and sorts them there, so the hits that earlier searches
// left in results keep their places. The answer counts this query's hits only.
int runQuery(QSqlDatabase& db, const QString& match, const QString& source, kxSearchResults& results)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT title, target, bm25(pages) FROM pages WHERE pages MATCH ?"));
    q.addBindValue(match);
    if (!q.exec())
        return 0;
    QList<kxSearchResult> hits;
    while (q.next())
        hits << kxSearchResult(q.value(0).toString(), KLT::SearchIndex::rankingOf(q.value(2).toDouble()),
                               q.value(1).toString(), source);
    kxSearchResults::sortHits(hits);
    for (const kxSearchResult& h : hits)
        results.append(h);
    return hits.size();
}

// A read connection to an index file, kept while the file stays the same
// (one per thread and file; a generation or deletion drops them).
QSqlDatabase* cachedIndex(const QString& file)
{
    struct Cached {
        int epoch = -1;
        std::unique_ptr<Connection> connection;
    };
    // Per thread, because Qt allows a connection to be used only in the thread that created it.
    thread_local std::map<QString, Cached> cache;
    Cached& c = cache[file];
    // A connection that failed to open is tried again on each call, so an index that appears later
    // is found.
    if (!c.connection || c.epoch != KLT::IndexerBase::indexEpoch() || !c.connection->isOpen()) {
        c.connection.reset();
        // The epoch is read before the file is opened. If a generation ends in between, the stored
        // number is already old and the next call reopens; read afterwards, it could mark a
        // connection to the replaced file as current.
        c.epoch = KLT::IndexerBase::indexEpoch();
        c.connection = std::make_unique<Connection>(file, true);
    }
    // The pointer belongs to the cache and holds only until a later call on this thread replaces
    // the connection.
    return c.connection->isOpen() ? &c.connection->db() : nullptr;
}

// Expects a connection without a pages table, since creating it a second time fails. Each row is
// title, body, target, in the order of the INSERT's placeholders.
bool fillPages(Connection& c, const QList<std::array<QString, 3>>& rows)
{
    QString error;
    if (!c.isOpen() || !KLT::SearchIndex::createPagesTable(c.db(), &error))
        return false;
    // One transaction around all rows spares SQLite a commit for each insert.
    c.db().transaction();
    QSqlQuery insert(c.db());
    insert.prepare(QStringLiteral("INSERT INTO pages (title, body, target) VALUES (?, ?, ?)"));
    for (const auto& row : rows) {
        insert.addBindValue(row[0]);
        insert.addBindValue(row[1]);
        insert.addBindValue(row[2]);
        insert.exec();
    }
    return c.db().commit();
}

} // namespace

// The common words go first, then the rest are quoted and joined: "Die Frist" gives "frist"*, or
// "frist" when exact. A text without letters or digits, such as "?!", gives an empty match text,
// which the searches answer with 0 hits.
QString kxSearchEngine::matchText(const QString& text, bool exact)
{
    return kxSearchQueryParser(KLT::SearchIndex::UnfavorableCombinations(text).query(), exact ? 0 : 1).getQuery(-1);
}

int kxIndexSearch::search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly, bool exact)
{
    query = matchText(text, exact);
    const FormSchema* schema = FormSchema::instance();
    if (query.isEmpty() || !schema)
        return 0;
    // Built once per form set (and thread): the schema stays until the next install.
    struct Index {
        const FormSchema* schema = nullptr;
        std::unique_ptr<Connection> connection;
    };
    thread_local Index index;
    if (index.schema != schema || !index.connection) {
        QList<std::array<QString, 3>> rows;
        // One row per field. The label stands in the title and the body, the help text and the
        // field name only in the body, so titlesOnly does not find a field by its name.
        for (const auto& record : schema->records())
            for (const kxFieldSchema& field : record->fields)
                rows.append({record->title + QStringLiteral(": ") + field.label,
                             field.label + QLatin1Char(' ') + field.help + QLatin1Char(' ') + field.name,
                             record->path + QLatin1Char('\\') + field.name});
        index.connection = std::make_unique<Connection>(QString());
        // The schema pointer is stored only after a successful fill; it marks the index as valid
        // for that form set. After a failure both members are empty and the next search builds
        // again.
        index.schema = fillPages(*index.connection, rows) ? schema : nullptr;
        if (!index.schema) {
            index.connection.reset();
            return 0;
        }
    }
    return runQuery(index.connection->db(), columnFilter(query, titlesOnly, QString()), QStringLiteral("db"), results);
}

int kxXmlSearch::search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly, bool exact)
{
    query = matchText(text, exact);
    if (query.isEmpty())
        return 0;
    QSqlDatabase* db = cachedIndex(KLT::SearchXmlIndexer::indexfile());
    if (!db)
        return 0;
    // Without a filter FTS5 matches in every indexed column of the table; the filter holds the
    // match to title and body. With titlesOnly this choice has no effect.
    const QString match = columnFilter(query, titlesOnly, m_withChecks ? QString() : QStringLiteral("title body"));
    return runQuery(*db, match, QStringLiteral("xml"), results);
}

int kxDataSearch::search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly, bool exact)
{
    query = matchText(text, exact);
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (query.isEmpty() || !steuer)
        return 0;
    // The case changes with every entry: its values are indexed for each search.
    QStringList lines;
    steuer->dump(&lines, 1, 0);
    const FormSchema* schema = FormSchema::instance();
    QList<std::array<QString, 3>> rows;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // The first " = " divides the line, so a value may contain the same characters: A\B = 1 =
        // 2 gives the path A\B and the value 1 = 2. A line whose value is empty loses its last
        // blank in trimmed() and is skipped here.
        const int eq = line.indexOf(QStringLiteral(" = "));
        if (eq <= 0)
            continue;
        const QString path = line.left(eq);
        const QString value = line.mid(eq + 3);
        // Without a backslash slash is -1, so var becomes the whole path and no record is looked
        // up.
        const int slash = path.lastIndexOf(QLatin1Char('\\'));
        const QString var = path.mid(slash + 1);
        // The path remains the title unless both record and field are found in the schema. In that
        // case its parts can be matched as title words even without m_withNames.
        QString title = path;
        if (const kxRecordSchema* record = schema && slash > 0 ? schema->recordFor(path.left(slash)) : nullptr)
            if (const kxFieldSchema* field = record->field(var))
                title = record->title + QStringLiteral(": ") + field->label;
        rows.append({title, value + (m_withNames ? QLatin1Char(' ') + var : QString()), path});
    }
    // The database in memory lives only for this call and goes with c.
    Connection c{QString()};
    if (!fillPages(c, rows))
        return 0;
    return runQuery(c.db(), columnFilter(query, titlesOnly, QString()), QStringLiteral("data"), results);
}

namespace KLT {

int HelpSearch::search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly, bool exact)
{
    query = matchText(text, exact);
    if (query.isEmpty())
        return 0;
    if (m_useIndex) {
        QSqlDatabase* db = cachedIndex(HelpIndexer::indexfile());
        // A missing index answers 0 hits; it does not fall back to the scan.
        return db ? runQuery(*db, columnFilter(query, titlesOnly, QString()), QStringLiteral("help"), results) : 0;
    }
    // The scan: every page read and looked through for every word.
    const QStringList words = kxSearchQueryParser(SearchIndex::UnfavorableCombinations(text).query(), 0).words();
    // The scan looks for parts of words, so exact changes only the query handed back, not the
    // hits.
    QList<kxSearchResult> hits;
    for (const QString& file : HelpIndexer::helpPages(QuonHelp::getInstance()->pagesFolder())) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(f.readAll());
        QString title = SearchIndex::htmlTitle(html);
        if (title.isEmpty())
            title = QFileInfo(file).completeBaseName();
        // plainText drops the title element, so the title is put in front to be searched as well.
        const QString plain = titlesOnly ? title : title + QLatin1Char(' ') + SearchIndex::plainText(html);
        bool all = true;
        for (const QString& w : words)
            all = all && plain.contains(w, Qt::CaseInsensitive);
        if (all)
            hits << kxSearchResult(title, 0, file, QStringLiteral("help"));
    }
    // Scanned hits all have ranking 0, so title and then file path decide their order.
    kxSearchResults::sortHits(hits);
    for (const kxSearchResult& h : hits)
        results.append(h);
    return hits.size();
}

QStringList HelpSearch::getTestSearchWords()
{
    // Words of the help pages, the page definitions, the form set and a
    // case's data; one with umlaut and sharp s, one phrase of two words, one
    // common word alone and one word found nowhere.
    return {QStringLiteral("Einspruch"),    QStringLiteral("Werbungskosten"), QStringLiteral("Frist"),
            QStringLiteral("Steuerbescheid"), QStringLiteral("Schriftgröße"),       QStringLiteral("Konto"),
            QStringLiteral("Fahrtenbuch"),  QStringLiteral("Kind"),           QStringLiteral("Einspruch Frist"),
            QStringLiteral("Vorname"),      QStringLiteral("der"),            QStringLiteral("Zitronenfalter")};
}

} // namespace KLT

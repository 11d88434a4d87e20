#pragma once
// The pieces the search indexes share: the words a query leaves out, the
// query text handed to SQLite's full-text index (FTS5), the plain text of a
// page and a connection of its own for each use of an index file.
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Words too common to narrow a search (articles, conjunctions, prepositions).
class kxSearchEngineKeywords
{
public:
    static kxSearchEngineKeywords* getInstance();
    bool isUnfavorable(const QString& lowerWord) const { return m_unfavorable.contains(lowerWord); }

private:
    kxSearchEngineKeywords();
    QSet<QString> m_unfavorable;
};

// The words of a query the user typed: split at everything that is not a
// letter or digit, lowered, the unfavourable words left out unless nothing
// else is left. query() joins them with blanks.
class kxSearchQueryParser
{
public:
    // mode 1: each word also matches as the start of a longer word; 0: whole words.
    kxSearchQueryParser(const QString& query, int mode);
    // The FTS5 match text: index -1 all words joined with " AND ", else the
    // one word of that index (empty when there is none).
    QString getQuery(int index) const;
    QStringList words() const { return m_words; }

private:
    QStringList m_words;
    int m_mode;
};

namespace KLT {
namespace SearchIndex {

class UnfavorableCombinations
{
public:
    explicit UnfavorableCombinations(const QString& text);
    QString query() const { return m_query; }

private:
    QString m_query;
};

// The words of a text as the query parser takes them (lowered).
QStringList splitWords(const QString& text);
// The text a reader sees of an HTML or XML text: markup, scripts and styles
// removed, character references decoded, white space collapsed.
QString plainText(const QString& html);
// The <title> of an HTML page as plain text, empty when there is none.
QString htmlTitle(const QString& html);
// bm25 of SQLite (lower is better) as the integer ranking (higher is better).
int rankingOf(double bm25);

// A database connection of its own, removed again at the end of its scope.
class Connection
{
public:
    // file empty: a database in memory. readOnly: an existing file only.
    explicit Connection(const QString& file, bool readOnly = false);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase& db() { return m_db; }
    QString error() const { return m_error; }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};

// Version of the index layout; readIndexVersion answers it for a finished index.
inline constexpr int IndexVersion = 1;
// The full-text table "pages" (title, body, target unindexed) and the table
// "meta" in db; false with the error in *error.
bool createPagesTable(QSqlDatabase& db, QString* error, const QString& extraColumns = QString());

} // namespace SearchIndex
} // namespace KLT

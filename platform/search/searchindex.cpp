/*
 * Prepares both sides of a full-text search: the user's words become FTS5 match text, and HTML
 * becomes the plain text to be indexed. UnfavorableCombinations drops common words and
 * kxSearchQueryParser quotes what remains; both split with splitWords, so they agree on what a
 * word is. plainText and htmlTitle share decodeEntities. Connection gives each user a separately
 * named SQLite connection, on which createPagesTable lays out a new index, and rankingOf turns
 * SQLite's score into the ranking of the hits.
 */
#include "searchindex.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

// Built at the first call and only read afterwards, so several threads can share it.
kxSearchEngineKeywords* kxSearchEngineKeywords::getInstance()
{
    static kxSearchEngineKeywords instance;
    return &instance;
}

kxSearchEngineKeywords::kxSearchEngineKeywords()
{
    // The entries must be lower case, because isUnfavorable compares them with words that
    // splitWords has already lowered.
    static const char* const words[] = {"der", "die", "das", "den", "dem", "des", "ein", "eine", "einer", "eines",
                                        "einem", "einen", "und", "oder", "in", "im", "an", "am", "auf", "aus",
                                        "bei", "mit", "von", "vom", "zu", "zum", "zur", "für", "ist", "sind",
                                        "wie", "was", "ich", "sie", "es", "nicht", "als", "auch", "so"};
    for (const char* w : words)
        m_unfavorable.insert(QString::fromUtf8(w));
}

kxSearchQueryParser::kxSearchQueryParser(const QString& query, int mode)
    : m_words(KLT::SearchIndex::splitWords(query)), m_mode(mode)
{
}

// For the words einspruch and frist in mode 1, index -1 gives "einspruch"* AND "frist"*, index 1
// gives "frist"* and index 2 an empty text. The star has to stand outside the quotes, where FTS5
// reads it as the prefix operator; inside them the tokenizer would discard it.
QString kxSearchQueryParser::getQuery(int index) const
{
    // Words hold letters and digits only, so quoting them is enough.
    auto term = [this](const QString& w) {
        return QLatin1Char('"') + w + QLatin1Char('"') + (m_mode == 1 ? QStringLiteral("*") : QString());
    };
    if (index >= 0)
        return index < m_words.size() ? term(m_words.at(index)) : QString();
    QStringList terms;
    for (const QString& w : m_words)
        terms << term(w);
    return terms.join(QStringLiteral(" AND "));
}

namespace KLT {
namespace SearchIndex {

// "der Bescheid" becomes "bescheid", while "der die" keeps both words, so a text of common words
// alone can still be searched.
UnfavorableCombinations::UnfavorableCombinations(const QString& text)
{
    const QStringList words = splitWords(text);
    QStringList kept;
    const kxSearchEngineKeywords* keywords = kxSearchEngineKeywords::getInstance();
    for (const QString& w : words)
        if (!keywords->isUnfavorable(w))
            kept << w;
    m_query = (kept.isEmpty() ? words : kept).join(QLatin1Char(' '));
}

// "E-Mail 10e" gives e, mail and 10e. Separators in a row make no empty words. The text is read by
// UTF-16 unit, so a character outside the basic plane acts as a separator.
QStringList splitWords(const QString& text)
{
    QStringList words;
    QString current;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            current += c.toLower();
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    // A word at the very end has no separator after it to store it in the loop.
    if (!current.isEmpty())
        words << current;
    return words;
}

namespace {

// Decodes in a single pass and does not look at its own output again: "&amp;lt;" becomes "&lt;",
// not "<". Names are case-sensitive, which keeps auml and Auml apart.
QString decodeEntities(const QString& text)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("auml"), QStringLiteral("ä")},    {QStringLiteral("ouml"), QStringLiteral("ö")},
        {QStringLiteral("uuml"), QStringLiteral("ü")},    {QStringLiteral("Auml"), QStringLiteral("Ä")},
        {QStringLiteral("Ouml"), QStringLiteral("Ö")},    {QStringLiteral("Uuml"), QStringLiteral("Ü")},
        {QStringLiteral("szlig"), QStringLiteral("ß")},   {QStringLiteral("euro"), QStringLiteral("€")},
        {QStringLiteral("sect"), QStringLiteral("§")},    {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("mdash"), QStringLiteral("—")},   {QStringLiteral("bdquo"), QStringLiteral("„")},
        {QStringLiteral("ldquo"), QStringLiteral("“")},   {QStringLiteral("rdquo"), QStringLiteral("”")},
    };
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[A-Za-z]+);"));
    QString out;
    int last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.midRef(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        bool ok = false;
        uint code = 0;
        if (name.startsWith(QLatin1String("#x")))
            code = name.midRef(2).toUInt(&ok, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.midRef(1).toUInt(&ok, 10);
        // "&#228;" and "&#xE4;" both give ä. ok stays false for names and for numbers too large
        // for uint; such a number, zero or one above Unicode's last code point is not in the table
        // either, so the reference stays as written.
        if (ok && code > 0 && code <= 0x10FFFF)
            out += QString::fromUcs4(&code, 1);
        else
            out += named.value(name, m.captured(0));
        last = m.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

} // namespace

// The order of the steps matters. Comments go first, so that markup inside them cannot pair with
// real tags. CDATA is unwrapped before the tag pattern could cut it at a ">". Scripts and styles
// go while their tags still mark them. Entities are decoded last: "a &lt;b&gt;" ends as "a <b>",
// whereas decoded earlier the <b> would be removed as a tag. Each piece leaves a blank, so
// "a<br>b" stays two words.
QString plainText(const QString& html)
{
    static const QRegularExpression hidden(QStringLiteral("<(script|style|title)\\b[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cdata(QStringLiteral("<!\\[CDATA\\[(.*?)\\]\\]>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(comment, QStringLiteral(" "));
    text.replace(cdata, QStringLiteral(" \\1 "));
    text.replace(hidden, QStringLiteral(" "));
    text.replace(tag, QStringLiteral(" "));
    return decodeEntities(text).simplified();
}

// Takes the first title element. An empty element and a missing one give the same empty text, for
// which the help scan uses the file's base name.
QString htmlTitle(const QString& html)
{
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? decodeEntities(m.captured(1)).simplified() : QString();
}

// Negating makes higher better, and the factor keeps three decimals: -2.3456 becomes 2346. The
// bounds lie within a 32-bit int, so the conversion cannot overflow; a score that is not finite
// counts as 0.
int rankingOf(double bm25)
{
    const double r = -bm25 * 1000.0;
    if (!std::isfinite(r))
        return 0;
    return int(std::lround(qBound(-2.0e9, r, 2.0e9)));
}

// Does not throw: after a failure isOpen() is false and error() holds the reason, so callers test
// isOpen() first.
Connection::Connection(const QString& file, bool readOnly)
{
    static QAtomicInt counter;
    // Qt replaces a connection when its name is added again, so each object needs a name of its
    // own; the atomic counter provides that across threads.
    m_name = QStringLiteral("quon_search_%1").arg(counter.fetchAndAddRelaxed(1));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (file.isEmpty()) {
        // Each such connection has a private database that disappears when it is closed.
        m_db.setDatabaseName(QStringLiteral(":memory:"));
    } else {
        if (readOnly && !QFileInfo(file).isFile()) {
            m_error = QStringLiteral("Index nicht vorhanden: %1").arg(file);
            return;
        }
        m_db.setDatabaseName(file);
        // Qt reads the connect options when opening, so they are set before open().
        if (readOnly)
            m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    if (!m_db.open())
        m_error = m_db.lastError().text();
}

Connection::~Connection()
{
    if (m_db.isOpen())
        m_db.close();
    // The handle must be released before removeDatabase, or Qt warns that the connection is still
    // in use. Queries on db() have to be gone before that, too.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool createPagesTable(QSqlDatabase& db, QString* error, const QString& extraColumns)
{
    QSqlQuery q(db);
    // An UNINDEXED column is stored and can be selected, but a match never looks into it. Extra
    // columns come between body and target and are searched.
    const QString columns = QStringLiteral("title, body") + (extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns)
                            + QStringLiteral(", target UNINDEXED");
    // The tokenizer treats page text and match text alike: remove_diacritics folds ö to o on both
    // sides, so "hohe" also finds "Höhe".
    const QStringList statements = {
        QStringLiteral("CREATE VIRTUAL TABLE pages USING fts5(%1, tokenize = 'unicode61 remove_diacritics 2')").arg(columns),
        QStringLiteral("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT)"),
    };
    for (const QString& s : statements) {
        if (!q.exec(s)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace SearchIndex
} // namespace KLT

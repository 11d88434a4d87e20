/*
 * Loads the text table from the built-in resource at the first lookup and serves every later one
 * from memory. kx_translate() asks Translation::text() and turns a missing key into a visible
 * marker; expand() finds the references in a text and resolves each through kx_translate(), so
 * missing keys inside texts are marked and logged the same way.
 */
#include <platform/core/translation.h>

#include <platform/system/log.h>

#include <QFile>
#include <QMutex>
#include <QSet>

// Outside any namespace, as the resource macro requires.
static void initCoreResources()
{
    // Qt does not register resources of a static library by itself, so Table() has this done
    // before it opens the file.
    Q_INIT_RESOURCE(platform_core);
}

namespace {

constexpr int MaxExpandDepth = 8;

QString unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A pair is consumed whole, so two backslashes followed by "n" give one backslash and an
        // "n", not a line break. An unknown pair or a backslash at the end of the text stays as
        // written.
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s.at(i + 1);
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

struct Table {
    Table();

    QHash<QString, QString> texts;
    QStringList problems;
    QMutex missingLock; // the table is read-only once built; only this set changes
    QSet<QString> reportedMissing;
};

Table::Table()
{
    // This runs while the static in table() is still being initialised, so nothing called from
    // here may look up a text: that would enter the same initialisation again.
    initCoreResources();
    QFile file(QStringLiteral(":/platform/core/translations/texte.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("Die Übersetzungstabelle fehlt.");
        kx_logError(problems.last());
        return;
    }
    texts = KLT::Translation::parse(file.readAll(), &problems);
    for (const QString& p : qAsConst(problems))
        kx_logWarning(QStringLiteral("Übersetzungstabelle: %1").arg(p));
}

Table& table()
{
    static Table t;
    return t;
}

QString expandDepth(const QString& text, int depth)
{
    static const QLatin1String open("$TR(");
    int from = text.indexOf(open);
    if (from < 0)
        return text;
    QString out;
    int pos = 0;
    // For "a $TR(X) b" the reference starts at 2, the key at 6 and the bracket closes at 7, so
    // copying resumes at 8. The key ends at the first ")" and therefore cannot contain one. A
    // reference without ")" ends the loop, and the rest is copied unchanged.
    while (from >= 0) {
        const int keyStart = from + open.size();
        const int close = text.indexOf(QLatin1Char(')'), keyStart);
        if (close < 0)
            break;
        out += text.midRef(pos, from - pos);
        const QString key = text.mid(keyStart, close - keyStart);
        const QString value = kx_translate(key);
        // expand() starts at depth 0 and the value found at depth 8 is inserted unexpanded. An
        // entry that is just a reference to itself is thus looked up nine times and leaves its
        // reference in the result.
        out += depth < MaxExpandDepth ? expandDepth(value, depth + 1) : value;
        pos = close + 1;
        from = text.indexOf(open, pos);
    }
    out += text.midRef(pos);
    return out;
}

} // namespace

QString kx_translate(const QString& key, const parseStruct*)
{
    // The flag is needed because an entry may have an empty text, which is returned as it is and
    // not marked as missing.
    bool found = false;
    const QString t = KLT::Translation::text(key, &found);
    if (found)
        return t;
    Table& tab = table();
    bool first = false;
    {
        QMutexLocker lock(&tab.missingLock);
        if (!tab.reportedMissing.contains(key)) {
            tab.reportedMissing.insert(key);
            first = true;
        }
    }
    // Logged after the lock is released, so a missing key met while logging cannot block on the
    // same mutex.
    if (first)
        kx_logWarning(QStringLiteral("Übersetzung fehlt: %1").arg(key));
    return QLatin1Char('[') + key + QLatin1Char(']');
}

namespace KLT {

bool Translation::contains(const QString& key)
{
    return table().texts.contains(key);
}

QString Translation::text(const QString& key, bool* found)
{
    const auto& texts = table().texts;
    const auto it = texts.constFind(key);
    if (found)
        *found = it != texts.constEnd();
    return it != texts.constEnd() ? *it : QString();
}

QString Translation::expand(const QString& text)
{
    return expandDepth(text, 0);
}

QHash<QString, QString> Translation::parse(const QByteArray& data, QStringList* problems)
{
    QHash<QString, QString> result;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        const QString key = tab < 0 ? QString() : line.left(tab);
        QString note;
        // The notes keep "%1" open for the line number filled in below. The two-argument arg()
        // replaces both places in one pass, so it puts "%1" back while inserting the key.
        if (tab < 0)
            note = QStringLiteral("Zeile %1: kein Tabulator zwischen Schlüssel und Text");
        else if (key.trimmed().isEmpty())
            note = QStringLiteral("Zeile %1: leerer Schlüssel");
        else if (result.contains(key))
            note = QStringLiteral("Zeile %1: Schlüssel \"%2\" doppelt").arg(QStringLiteral("%1"), key);
        if (!note.isEmpty()) {
            if (problems)
                problems->append(note.arg(i + 1));
            continue;
        }
        result.insert(key, unescape(line.mid(tab + 1)));
    }
    return result;
}

QStringList Translation::tableProblems()
{
    return table().problems;
}

} // namespace KLT

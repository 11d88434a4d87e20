/*
 * Turns backslash-separated path text into segments and back, and gives paths a value type that is
 * compared component by component. parse splits the text and hands each part to parseSegment,
 * which takes the name first and then the bracketed qualifiers through two small readers. Results
 * reach the caller's output on success; parse also empties its list beforehand. kxPath keeps its
 * components as written, malformed ones included, and parses them when a comparison or the search
 * for a person needs it.
 */
#include <platform/core/datapath.h>

#include <QHash>
#include <QStringList>

namespace {

// Nine digits at most keep toInt within range: 999999999 still fits a 32-bit int. Signs and blanks
// are refused, leading zeros are accepted ("007" gives 7), and on failure *out keeps its old
// value.
bool readNumber(const QString& text, int* out)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    *out = text.toInt();
    return true;
}

// Reads "<open>content<close>" at pos; returns the content, advances pos.
bool readGroup(const QString& s, int* pos, QChar open, QChar close, QString* content)
{
    if (*pos >= s.size() || s.at(*pos) != open)
        return false;
    // The first closing character ends the group, so groups do not nest. The content may be empty;
    // readNumber refuses it later.
    const int end = s.indexOf(close, *pos + 1);
    if (end < 0)
        return false;
    *content = s.mid(*pos + 1, end - *pos - 1);
    *pos = end + 1;
    return true;
}

} // namespace

QString DataPathSegment::toString() const
{
    QString s = name;
    // A person takes precedence over an index, matching the parser, which fills one or the other
    // from the single "[...]" group.
    if (!person.isNull())
        s += QLatin1Char('[') + person + QLatin1Char(']');
    else if (index != 0)
        s += QStringLiteral("[%1]").arg(index);
    // Instance number 0 is a real value and prints as "{0}", since absence is -1. Index and
    // variant use 0 for absence and vanish at 0.
    if (nummer >= 0)
        s += QStringLiteral("{%1}").arg(nummer);
    if (variante != 0)
        s += QStringLiteral("(%1)").arg(variante);
    return s;
}

QString DataPathSegment::kindString() const
{
    QString s = name;
    if (!person.isNull())
        s += QLatin1Char('[') + person + QLatin1Char(']');
    return s;
}

bool DataPath::isValidName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QChar first = name.at(0);
    // isLetter alone would also accept umlauts and other scripts, hence the extra limit to codes
    // below 128. A leading digit or dot is refused here, though both may follow later.
    if (!(first.isLetter() && first.unicode() < 128) && first != QLatin1Char('_'))
        return false;
    for (QChar c : name) {
        const bool ascii = c.unicode() < 128;
        if (!(ascii && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'))))
            return false;
    }
    return true;
}

// Works on a local segment, so *out is untouched on failure. "Bds003_[1](1)": the name ends at pos
// 7, "[1]" sets index 1 and moves pos to 10, "{" is absent, "(1)" sets variant 1 and moves pos to
// 13, the full length.
bool DataPath::parseSegment(const QString& text, DataPathSegment* out)
{
    DataPathSegment seg;
    int pos = 0;
    while (pos < text.size() && text.at(pos) != QLatin1Char('[') && text.at(pos) != QLatin1Char('{')
           && text.at(pos) != QLatin1Char('('))
        ++pos;
    seg.name = text.left(pos);
    if (!isValidName(seg.name))
        return false;
    QString content;
    if (pos < text.size() && text.at(pos) == QLatin1Char('[')) {
        if (!readGroup(text, &pos, QLatin1Char('['), QLatin1Char(']'), &content))
            return false;
        // The letters are case-sensitive: "[m]" falls through to readNumber and makes the segment
        // malformed.
        if (content == QLatin1String("M") || content == QLatin1String("F") || content == QLatin1String("B"))
            seg.person = content.at(0);
        else if (!readNumber(content, &seg.index))
            return false;
    }
    if (pos < text.size() && text.at(pos) == QLatin1Char('{')) {
        if (!readGroup(text, &pos, QLatin1Char('{'), QLatin1Char('}'), &content)
            || !readNumber(content, &seg.nummer))
            return false;
    }
    if (pos < text.size() && text.at(pos) == QLatin1Char('(')) {
        if (!readGroup(text, &pos, QLatin1Char('('), QLatin1Char(')'), &content)
            || !readNumber(content, &seg.variante))
            return false;
    }
    // Left-over text means a qualifier that is repeated or out of order. "A(1){2}" stops at pos 4
    // of 7, because the "{" test has already gone by.
    if (pos != text.size())
        return false;
    *out = seg;
    return true;
}

bool DataPath::parse(const QString& text, QVector<DataPathSegment>* out)
{
    out->clear();
    if (text.isEmpty())
        return true;
    // Forms and their expressions name the same few hundred paths again and
    // again: each is parsed once per thread. The cache starts over when full.
    struct Parsed {
        QVector<DataPathSegment> segments;
        bool ok = false;
    };
    // One cache per thread needs no lock. Malformed texts are stored as well, with ok false, so a
    // repeated bad path is not parsed again.
    thread_local QHash<QString, Parsed> cache;
    const auto hit = cache.constFind(text);
    if (hit != cache.constEnd()) {
        if (hit->ok)
            *out = hit->segments;
        return hit->ok;
    }
    if (cache.size() >= 4096)
        cache.clear();
    Parsed parsed;
    parsed.ok = true;
    // The split keeps empty parts, so a doubled or trailing backslash yields an empty name, and
    // one bad segment rejects the whole path.
    for (const QStringRef& p : text.splitRef(QLatin1Char('\\'))) {
        DataPathSegment seg;
        if (!parseSegment(p.toString(), &seg)) {
            parsed.ok = false;
            parsed.segments.clear();
            break;
        }
        parsed.segments.append(seg);
    }
    cache.insert(text, parsed);
    if (parsed.ok)
        *out = parsed.segments;
    return parsed.ok;
}

bool DataPath::parseVariable(const QString& text, QString* name, int* index)
{
    int idx = 0;
    QString n = text;
    const int open = text.indexOf(QLatin1Char('['));
    // "KIST_Monatszahl[1]" has its bracket at 15 and length 18, so mid(16, 1) gives "1". Empty
    // brackets fail in readNumber, and "[1]" alone fails the name check below.
    if (open >= 0) {
        if (!text.endsWith(QLatin1Char(']')) || !readNumber(text.mid(open + 1, text.size() - open - 2), &idx))
            return false;
        n = text.left(open);
    }
    if (!isValidName(n))
        return false;
    *name = n;
    *index = idx;
    return true;
}

QString DataPath::join(const QVector<DataPathSegment>& segments)
{
    QStringList parts;
    for (const DataPathSegment& s : segments)
        parts << s.toString();
    return parts.join(QLatin1Char('\\'));
}

namespace {

// The name part of a component, before any qualifier.
QString bareName(const QString& component)
{
    // Scans instead of parsing, so a component with malformed qualifiers still yields its name.
    int end = 0;
    while (end < component.size() && component.at(end) != QLatin1Char('[') && component.at(end) != QLatin1Char('{')
           && component.at(end) != QLatin1Char('('))
        ++end;
    return component.left(end);
}

} // namespace

kxPath::kxPath(const QString& path)
{
    // Splitting an empty text would give one empty component; the check keeps the count of an
    // empty path at 0.
    if (!path.isEmpty())
        m_parts = path.split(QLatin1Char('\\'));
}

kxPath kxPath::left(int n) const
{
    kxPath p;
    // A negative n must become 0, because mid with length -1 returns the whole list.
    p.m_parts = m_parts.mid(0, qMax(0, n));
    return p;
}

void kxPath::truncate(int n)
{
    m_parts = m_parts.mid(0, qMax(0, n));
}

kxPath& kxPath::append(const QString& component)
{
    // The text may itself hold backslashes: appending "A\B" adds two components, an empty text
    // adds none.
    m_parts += kxPath(component).m_parts;
    return *this;
}

kxPath& kxPath::append(const kxPath& tail)
{
    m_parts += tail.m_parts;
    return *this;
}

kxPath& kxPath::remove(int pos, int n)
{
    if (pos < 0 || pos >= m_parts.size())
        return *this;
    // The end is capped at the count: with 3 components, pos 1 and n 5 remove the last two.
    const int last = (n < 0) ? m_parts.size() : qMin(m_parts.size(), pos + n);
    m_parts.erase(m_parts.begin() + pos, m_parts.begin() + last);
    return *this;
}

QString kxPath::canonical(const QString& component)
{
    DataPathSegment seg;
    // A component that does not parse stands for itself, so dialog names stay comparable. "A_[01]"
    // and "A_[1]" both become "A_[1]".
    return DataPath::parseSegment(component, &seg) ? seg.toString() : component;
}

bool kxPath::startsWith(const kxPath& prefix) const
{
    if (prefix.count() > count())
        return false;
    for (int i = 0; i < prefix.count(); ++i)
        if (canonical(m_parts.at(i)) != canonical(prefix.m_parts.at(i)))
            return false;
    return true;
}

bool kxPath::containsName(const QString& name) const
{
    for (const QString& p : m_parts)
        if (bareName(p) == name)
            return true;
    return false;
}

int kxPath::getBesitzer() const
{
    for (const QString& p : m_parts) {
        DataPathSegment seg;
        // Malformed components are skipped, not treated as an error; the search goes on to the
        // next one.
        if (!DataPath::parseSegment(p, &seg) || seg.person.isNull())
            continue;
        if (seg.person == QLatin1Char('M'))
            return 1;
        if (seg.person == QLatin1Char('F'))
            return 2;
        // parseSegment stores no person other than M, F or B, so this is "B".
        return 3;
    }
    return 0;
}

bool kxPath::isVariableDataPath() const
{
    if (m_parts.size() < 2)
        return false;
    // For the leading components just the trailing "_" of the bare name counts; the last one must
    // also be a valid name.
    for (int i = 0; i + 1 < m_parts.size(); ++i)
        if (!bareName(m_parts.at(i)).endsWith(QLatin1Char('_')))
            return false;
    const QString lastName = bareName(m_parts.last());
    return DataPath::isValidName(lastName) && !lastName.endsWith(QLatin1Char('_'));
}

bool kxPath::operator==(const kxPath& o) const
{
    // With equal counts the prefix test covers each component, so equality follows the same
    // canonical form.
    return count() == o.count() && startsWith(o);
}

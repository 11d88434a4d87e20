#include <platform/core/datapath.h>

#include <QStringList>

namespace {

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
    if (!person.isNull())
        s += QLatin1Char('[') + person + QLatin1Char(']');
    else if (index != 0)
        s += QStringLiteral("[%1]").arg(index);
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
    if (!(first.isLetter() && first.unicode() < 128) && first != QLatin1Char('_'))
        return false;
    for (QChar c : name) {
        const bool ascii = c.unicode() < 128;
        if (!(ascii && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'))))
            return false;
    }
    return true;
}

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
    const QStringList parts = text.split(QLatin1Char('\\'));
    QVector<DataPathSegment> segs;
    segs.reserve(parts.size());
    for (const QString& p : parts) {
        DataPathSegment seg;
        if (!parseSegment(p, &seg))
            return false;
        segs.append(seg);
    }
    *out = segs;
    return true;
}

bool DataPath::parseVariable(const QString& text, QString* name, int* index)
{
    int idx = 0;
    QString n = text;
    const int open = text.indexOf(QLatin1Char('['));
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

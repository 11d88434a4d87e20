/*
 * Cuts, formats and escapes text for the form engine through static functions that keep no state,
 * so calls need no order. The splitters report through before and after and also fill them when
 * nothing is found. The number formatter first builds a plain decimal text and then, unless
 * NumPlain is set, turns it into the German form. The encoders and the name conversion return new
 * strings.
 */
#include "parserstringhelper.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

bool StringHelper::separate(const QString& source, const QString& separator, QString& before, QString& after,
                            bool fromEnd, int start)
{
    // An empty separator counts as not found. A negative start is raised to 0, because indexOf
    // would take it as an offset from the end.
    const int at = separator.isEmpty() ? -1
                   : fromEnd          ? source.lastIndexOf(separator)
                                      : source.indexOf(separator, std::max(0, start));
    // With fromEnd, start is a lower bound: a last match that lies before it counts as no match.
    if (at < 0 || (fromEnd && at < start)) {
        before = source;
        after.clear();
        return false;
    }
    // Copy first: before or after may be the source itself.
    const QString s = source;
    before = s.left(at);
    after = s.mid(at + separator.size());
    return true;
}

bool StringHelper::separateSave(const QString& source, const QString& separator, QString& before, QString& after)
{
    const QString s = source;
    int depth = 0;
    bool quoted = false;
    // A separator longer than the text makes the bound negative, so the loop never runs and the
    // whole text lands in before.
    for (int i = 0; !separator.isEmpty() && i <= s.size() - separator.size(); ++i) {
        const QChar c = s.at(i);
        // Quotes are tested first, so parentheses inside them do not change the depth. In
        // "f(a,b),c" the comma at index 3 is met at depth 1 and skipped, the one at index 6 at
        // depth 0 splits.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')') && depth > 0)
            --depth;
        else if (!quoted && depth == 0 && s.midRef(i, separator.size()) == separator) {
            before = s.left(i);
            after = s.mid(i + separator.size());
            return true;
        }
    }
    before = s;
    after.clear();
    return false;
}

QString StringHelper::getNumWithFlags(double value, unsigned flags)
{
    const int decimals = int(flags & NumDecimalsMask);
    // Round half away from zero at the decimals asked for.
    const double scale = std::pow(10.0, decimals);
    // The 1e-9 lifts products that land just below a half in binary: 1.005 * 100 is
    // 100.49999999999999, and only with the addition does it round to 101 and give 1.01.
    double rounded = std::round(std::fabs(value) * scale + 1e-9) / scale;
    if (value < 0)
        rounded = -rounded;
    // Negative zero compares equal to 0.0, so -0.001 at two decimals passes here and loses its
    // sign.
    if (rounded == 0.0)
        rounded = 0.0;  // no "-0"
    QString text = QLocale::c().toString(rounded, 'f', decimals);
    // Without the test for a point, "100" at zero decimals would be cut down to "1".
    if (!(flags & NumFixedDecimals) && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (flags & NumPlain)
        return text;
    QString whole = text, fraction;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        whole = text.left(dot);
        fraction = text.mid(dot + 1);
    }
    if (flags & NumGrouping) {
        // The sign is set aside before grouping, otherwise "-123" would become "-.123".
        const bool negative = whole.startsWith(QLatin1Char('-'));
        QString digits = negative ? whole.mid(1) : whole;
        // Works from the right so that earlier insertions do not shift later positions: "1234567"
        // gets points at 4 and then at 1, giving "1.234.567".
        for (int i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char('.'));
        whole = negative ? QLatin1Char('-') + digits : digits;
    }
    return fraction.isEmpty() ? whole : whole + QLatin1Char(',') + fraction;
}

QString StringHelper::encodeHtmlEntities(const QString& text, int option)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default:
            if (option == 1 && c.unicode() > 127)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

QString StringHelper::escapeRtfCmds(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u > 127) {
            // RTF takes the code as a signed 16-bit number, so U+FFFD (65533) is written as -3.
            // The "?" is what readers without Unicode show.
            out += QStringLiteral("\\u%1?").arg(short(u));
        } else {
            out += c;
        }
    }
    return out;
}

QString StringHelper::toQtMetaSystem(const QString& name)
{
    QString n = name.trimmed();
    for (const QLatin1String prefix : {QLatin1String("get"), QLatin1String("is")}) {
        // The capital after the prefix keeps words such as "issue" whole, and the size test keeps
        // a bare "get".
        if (n.size() > prefix.size() && n.startsWith(prefix) && n.at(prefix.size()).isUpper()) {
            n = n.mid(prefix.size());
            break;
        }
    }
    if (!n.isEmpty())
        n[0] = n.at(0).toLower();
    return n;
}

/*
 * Splits a text into rows and fields in one forward pass. Each next() call resumes at m_at, skips
 * blank lines, reads one row and stores where it stopped. Line numbers come from lineAt(), which
 * counts on from the last place asked for, so positions must not go backwards. Errors go through
 * failAt(), which moves m_at to the end, so later next() calls return false. The text is held by
 * reference and must outlive the object.
 */
#include "csvrows.h"

#include <algorithm>

namespace KLT {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool endsRow(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

int CsvRows::lineAt(int at)
{
    // Counts only the stretch since the last call; an at before m_counted would give std::count a
    // reversed range.
    m_line += int(std::count(m_text.constData() + m_counted, m_text.constData() + at, QLatin1Char('\n')));
    m_counted = at;
    return m_line;
}

bool CsvRows::failAt(int at, const QString& text)
{
    m_error = text.arg(lineAt(at));
    m_at = int(m_text.size());
    return false;
}

bool CsvRows::next(QStringList& fields, int& line)
{
    fields.clear();
    const QChar* const s = m_text.constData();
    const int n = int(m_text.size());
    int p = m_at;
    // After CR LF the row has ended at the CR, and the LF left over is skipped here like an empty
    // line.
    while (p < n && (isBlank(s[p]) || endsRow(s[p])))
        ++p;
    if (p == n) {
        m_at = p;
        return false;
    }
    const int rowStart = p;
    line = lineAt(rowStart);
    for (;;) {
        while (p < n && isBlank(s[p]))
            ++p;
        if (p < n && s[p] == QLatin1Char('"')) {
            QString field;
            int from = ++p;
            for (;;) {
                const int quote = int(m_text.indexOf(QLatin1Char('"'), p));
                if (quote < 0) {
                    return failAt(rowStart,
                                  QStringLiteral("Zeile %1: Ein Feld in Anführungszeichen wird nicht geschlossen."));
                }
                field.append(s + from, quote - from);
                if (quote + 1 < n && s[quote + 1] == QLatin1Char('"')) { // a quote of the text
                    field.append(QLatin1Char('"'));
                    // For "a""b" the first pass appends a and one quote, then resumes at b; the
                    // field becomes a"b.
                    p = from = quote + 2;
                    continue;
                }
                p = quote + 1;
                break;
            }
            while (p < n && isBlank(s[p]))
                ++p;
            if (p < n && s[p] != QLatin1Char(';') && !endsRow(s[p]))
                return failAt(p, QStringLiteral("Zeile %1: Die Anführungszeichen eines Feldes sind fehlerhaft."));
            fields << field;
        } else {
            const int from = p;
            while (p < n && s[p] != QLatin1Char(';') && !endsRow(s[p]) && s[p] != QLatin1Char('"'))
                ++p;
            if (p < n && s[p] == QLatin1Char('"'))
                return failAt(p, QStringLiteral("Zeile %1: Die Anführungszeichen eines Feldes sind fehlerhaft."));
            int to = p;
            while (to > from && isBlank(s[to - 1]))
                --to;
            fields << QString(s + from, to - from);
        }
        // Going round again after ";" gives a row ending in ";" a last empty field: "a;" has two.
        if (p < n && s[p] == QLatin1Char(';')) {
            ++p;
            continue;
        }
        if (p < n)
            ++p; // the line end
        break;
    }
    m_at = p;
    return true;
}

} // namespace KLT

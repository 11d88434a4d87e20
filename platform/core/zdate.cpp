/*
 * Turns dates and times into text and back, and takes the current moment from DateHelper. Both
 * getString methods of the date and the time hand a token list and a callback to one shared
 * scanner, which decides where a token starts while the callback supplies its digits. The combined
 * value adds no scanner of its own: it splits the format and passes the halves on. Invalid values
 * come out as empty text, and text that cannot be read comes back as an invalid date.
 */
#include <platform/core/zdate.h>

#include <platform/core/datehelper.h>

#include <QRegularExpression>

namespace {

// Replaces the longest matching token at each position; tokens are given
// longest first and compared case-insensitively.
template <typename Fn>
QString formatTokens(const QString& format, const QStringList& tokens, Fn value)
{
    QString out;
    int i = 0;
    while (i < format.size()) {
        bool matched = false;
        for (const QString& t : tokens) {
            // The order of the tokens matters: were "yy" tried before "yyyy", the year 2024 under
            // "yyyy" would come out as "2424". Letters meant as plain text are replaced too when
            // they match a token.
            if (format.midRef(i, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
                out += value(t);
                i += t.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += format.at(i++);
    }
    return out;
}

// Pads to two digits with a zero: 5 gives "05", 12 stays "12".
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

zDate zDate::currentDate()
{
    return DateHelper::today();
}

zDate zDate::fromString(const QString& text)
{
    const QString s = text.trimmed();
    // The year may be missing but the second dot may not: "3.4." matches, "3.4" does not.
    // Three-digit years match neither pattern.
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    QRegularExpressionMatch m = german.match(s);
    if (m.hasMatch()) {
        int year = DateHelper::getDefaultYear();
        const QString y = m.captured(3);
        // The number of digits captured decides: four are taken as they stand, two are placed in a
        // century (49 gives 2049, 50 gives 1950), and none leaves the default year.
        if (y.size() == 4)
            year = y.toInt();
        else if (y.size() == 2)
            year = y.toInt() < 50 ? 2000 + y.toInt() : 1900 + y.toInt();
        // The pattern checks only the digits. A day such as 31.2.2024 gets this far and becomes
        // invalid in QDate.
        return zDate(m.captured(1).toInt(), m.captured(2).toInt(), year);
    }
    m = iso.match(s);
    if (m.hasMatch())
        return zDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return zDate();
}

QString zDate::getString(const QString& format) const
{
    if (!isValid())
        return QString();
    const QString f = format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format;
    static const QStringList tokens = {QStringLiteral("yyyy"), QStringLiteral("yy"), QStringLiteral("dd"),
                                       QStringLiteral("mm"), QStringLiteral("d"), QStringLiteral("m")};
    return formatTokens(f, tokens, [this](const QString& t) {
        const QString l = t.toLower();
        if (l == QLatin1String("yyyy"))
            return QStringLiteral("%1").arg(year(), 4, 10, QLatin1Char('0'));
        if (l == QLatin1String("yy"))
            return two(year() % 100);
        if (l == QLatin1String("dd"))
            return two(day());
        if (l == QLatin1String("mm"))
            return two(month());
        if (l == QLatin1String("d"))
            return QString::number(day());
        return QString::number(month());
    });
}

zTime zTime::currentTime()
{
    return DateHelper::now().getTime();
}

QString zTime::getString(const QString& format) const
{
    if (!isValid())
        return QString();
    const QString f = format.isEmpty() ? QStringLiteral("hh:mm:ss") : format;
    // "mm" means minutes here and the month in zDate, so a format must reach the right class.
    static const QStringList tokens = {QStringLiteral("hh"), QStringLiteral("mm"), QStringLiteral("ss"),
                                       QStringLiteral("h"), QStringLiteral("m"), QStringLiteral("s")};
    return formatTokens(f, tokens, [this](const QString& t) {
        const QString l = t.toLower();
        if (l == QLatin1String("hh"))
            return two(hour());
        if (l == QLatin1String("mm"))
            return two(minute());
        if (l == QLatin1String("ss"))
            return two(second());
        if (l == QLatin1String("h"))
            return QString::number(hour());
        if (l == QLatin1String("m"))
            return QString::number(minute());
        return QString::number(second());
    });
}

zDateTime zDateTime::currentDateTime()
{
    return DateHelper::now();
}

QDateTime zDateTime::toQDateTime() const
{
    // A date without a valid time is placed at midnight.
    return QDateTime(m_date.toQDate(), m_time.isValid() ? m_time.toQTime() : QTime(0, 0));
}

QString zDateTime::getString(const QString& format) const
{
    if (!m_date.isValid())
        return QString();
    if (format.isEmpty()) {
        const QString d = m_date.getString();
        return m_time.isValid() ? d + QLatin1Char(' ') + m_time.getString() : d;
    }
    // "dd.MM.yyyy hh:mm" splits at index 10, which keeps the month's "MM" apart from the minutes'
    // "mm". Later spaces belong to the time part.
    const int space = format.indexOf(QLatin1Char(' '));
    if (space < 0)
        return m_date.getString(format);
    const QString t = m_time.getString(format.mid(space + 1));
    // An invalid time gives empty text, and the separating space is then left out as well.
    return t.isEmpty() ? m_date.getString(format.left(space))
                       : m_date.getString(format.left(space)) + QLatin1Char(' ') + t;
}

bool zDateTime::operator<(const zDateTime& o) const
{
    if (m_date != o.m_date)
        return m_date < o.m_date;
    return m_time < o.m_time;
}

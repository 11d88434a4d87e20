/*
 * Breaks a command string into parts and reads mode, name and arguments from them. parse uses
 * split twice, first at full stops and then at commas between the parentheses.
 */
#include <mainapp/commands/nimbracommand.h>

#include <QRegularExpression>

QStringList NimbraCommand::split(const QString& s, QChar c, bool* unclosed)
{
    QStringList parts;
    int start = 0;
    bool quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        // A separator at the very end adds no empty part: "a,b," gives two parts, while "a,,b"
        // gives three.
        if (ch == c && !quoted) {
            parts.append(s.mid(start, i - start));
            start = i + 1;
        } else if (i == s.size() - 1) {
            parts.append(s.mid(start));
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\''))
            quoted = !quoted;
    }
    if (unclosed)
        *unclosed = quoted;
    return parts;
}

NimbraCommand NimbraCommand::parse(const QString& command)
{
    NimbraCommand parsed;
    const QStringList parts = split(command, QLatin1Char('.'), &parsed.unclosedQuote);
    parsed.partCount = parts.size();
    // Leaves early with name and arguments empty; callers recognise this by partCount.
    if (parsed.partCount != 3 && parsed.partCount != 4)
        return parsed;
    if (parsed.partCount == 4) {
        static const QRegularExpression modi(QStringLiteral("^modi\\((\\d+)\\)$"));
        const QRegularExpressionMatch m = modi.match(parts.at(2).toLower());
        bool ok = false;
        const quint32 n = m.hasMatch() ? m.captured(1).toUInt(&ok, 10) : 0;
        // A number too large for 32 bits fails the conversion and counts as 0.
        parsed.mode = ok ? n : 0;
    }
    parsed.lastPart = parts.last().toLower();
    // At least one character is needed inside: "f(1,2)" gives name "f" and two arguments, "f()"
    // stays whole as the name.
    static const QRegularExpression withArguments(QStringLiteral("\\([^\\)]+\\)"));
    if (withArguments.match(parsed.lastPart).hasMatch()) {
        const int open = parsed.lastPart.indexOf(QLatin1Char('('));
        const int close = parsed.lastPart.lastIndexOf(QLatin1Char(')'));
        parsed.name = parsed.lastPart.left(open);
        parsed.arguments = split(parsed.lastPart.mid(open + 1, close - open - 1), QLatin1Char(','));
    } else {
        parsed.name = parsed.lastPart;
    }
    return parsed;
}

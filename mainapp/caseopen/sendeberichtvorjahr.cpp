/*
 * Turns the text of a stored submission list into report pages. textFromList joins the usable
 * entries, chooseRecord gives the index of one record, and pages decodes the reports of that
 * record; the caller splits the joined text into records in between. With oldFormat set, the
 * question isOldFormat answers, pages also corrects the person's name inside the report.
 */
#include <mainapp/caseopen/sendeberichtvorjahr.h>

#include <QRegularExpression>

namespace SendeberichtVorjahr {

QString fromEncodedVorjahr(const QString& encoded)
{
    return QString::fromUtf8(QByteArray::fromBase64(encoded.trimmed().toLatin1()));
}

QString toEncodedVorjahr(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString textFromList(const QStringList& entries)
{
    static const QRegularExpression json(QStringLiteral("^\\{\\s*\"Abgabe\""));
    QString text;
    for (const QString& entry : entries) {
        if (entry.isEmpty() || json.match(entry).hasMatch())
            continue;
        // Ten commas make eleven fields. Entries are joined with nothing between them, so the "#"
        // separators in the result are those the entries bring along.
        if (entry.contains(QLatin1Char('#')) || entry.split(QLatin1Char(',')).size() >= 11)
            text += entry;
    }
    return text;
}

int chooseRecord(const QStringList& records, int selector)
{
    // Passed on unchecked: the caller must keep it below records.size().
    if (selector >= 0)
        return selector;
    // For an empty list this is -1, which the caller has to treat as no record.
    const int last = records.size() - 1;
    if (selector == -1 || selector == -2) {
        const unsigned kind = selector == -1 ? 1u : 2u;
        for (int i = last; i >= 0; --i) {
            const QStringList fields = records.at(i).split(QLatin1Char(','));
            bool ok = false;
            if (fields.size() >= 14 && fields.at(13).toUInt(&ok, 10) == kind && ok)
                return i;
        }
    }
    return last;
}

bool isOldFormat(const QString& programVersion)
{
    const QStringList parts = programVersion.split(QLatin1Char(' '));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    // Without its dots "20.09" reads as 2009, where the build in the third part decides: 8370 is
    // old, 8371 is not.
    const int n = QString(parts.at(0)).remove(QLatin1Char('.')).toInt(&ok, 10);
    if (!ok)
        return false;
    if (n >= 2006 && n <= 2008)
        return true;
    if (n == 2009) {
        bool okBuild = false;
        const int build = parts.at(2).toInt(&okBuild, 10);
        return okBuild && build < 8371;
    }
    return false;
}

namespace {

QString firstCapture(const QString& pattern, const QString& text)
{
    // Inverted greediness ends (.*) at the first \line after the label; a greedy match would run
    // to the last one in that line of text.
    QRegularExpression re(pattern, QRegularExpression::InvertedGreedinessOption);
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QList<Page> pages(const QString& record, bool oldFormat)
{
    QList<Page> out;
    const QStringList fields = record.split(QLatin1Char(','));
    if (fields.size() < 5)
        return out;
    // Empty parts get no page, so the page numbers run 0, 1, 2 without gaps.
    const QStringList parts = fields.at(4).split(QStringLiteral("-|||-"), Qt::SkipEmptyParts);
    int counter = 0;
    for (const QString& part : parts) {
        Page page;
        page.report = fromEncodedVorjahr(part);
        page.number = counter++;
        QString kind = firstCapture(QStringLiteral("\\\\b Art der Erklärung\\\\b0 \\\\line (.*)\\\\line"), page.report);
        if (kind.isEmpty())
            kind = firstCapture(QStringLiteral("\\\\b Art der Anmeldung\\\\b0 \\\\line (.*)\\\\line"), page.report);
        if (oldFormat && fields.size() >= 12) {
            QRegularExpression nameRe(QStringLiteral("\\\\b Name\\\\b0 \\\\line (.*)\\\\line"),
                                      QRegularExpression::InvertedGreedinessOption);
            const QRegularExpressionMatch m = nameRe.match(page.report);
            if (m.hasMatch()) {
                const QString captured = m.captured(1);
                const QString decoded = fromEncodedVorjahr(fields.at(11));
                // Field 11 holds the name that counts and replaces the captured one after the
                // label.
                if (decoded != captured)
                    page.report.replace(QStringLiteral("\\b Name\\b0 \\line %1\\line").arg(captured),
                                        QStringLiteral("\\b Name\\b0 \\line %1\\line").arg(decoded));
            }
        }
        page.title = QStringLiteral("Sendebericht ") + kind;
        out.append(page);
    }
    return out;
}

} // namespace SendeberichtVorjahr

/*
 * Builds HTML fragments from data sets and transmission responses and renders rich text into a PDF
 * in memory or onto a given paged device. The HTML functions return strings and can be nested: the
 * transmission report joins its own heading, the ticket block and the data set's table. fromHtml
 * or printHtml then turns such a string into pages. Text from outside is escaped where a fragment
 * is built, since the printing side takes its input as finished markup.
 */
#include "elsterpdf.h"

#include "elsterfelder.h"
#include "ustvadata.h"

#include <platform/core/datentyp.h>
#include <platform/core/eurotype.h>

#include <QBuffer>
#include <QJsonArray>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace ElsterPdf {

// The document is laid out on the device's pages, so page size and resolution must be set on the
// device beforehand, as fromHtml does.
void printHtml(const QString& html, QPagedPaintDevice* device)
{
    QTextDocument doc;
    doc.setHtml(html);
    doc.print(device);
}

QByteArray fromHtml(const QString& title, const QString& html)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer is closed: the PDF is completed
        // only when the writer ends, and bytes would otherwise be returned unfinished.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("quon"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        printHtml(html, &writer);
    }
    buffer.close();
    return bytes;
}

namespace {
// A field's value as the reader reads it: an amount in German grouping
// ("42.350,00"), anything else as the dataset gives its text.
QString shownValue(const QJsonObject& field)
{
    bool ok = false;
    // A missing or unreadable value leaves ok false or gives another type, and the field's own
    // text is shown instead.
    const DatenTyp value = DatenTyp::fromStorageText(field.value(QStringLiteral("wert")).toString(), &ok);
    if (ok && value.getTyp() == DatenTyp::EURO_TYPE)
        return value.toEuro().getText(2, EuroType::Grouping);
    return field.value(QStringLiteral("text")).toString();
}
} // namespace

// Absent entries are tolerated: a missing array adds no rows, and a missing number reads as 0.
QString datensatzHtml(const QString& title, const QJsonObject& datensatz)
{
    QString rows;
    for (const QJsonValue& v : datensatz.value(QStringLiteral("felder")).toArray()) {
        const QJsonObject f = v.toObject();
        // A number unknown to the field table gives an invalid info; the row then shows the
        // field's path in place of a label.
        const ElsterFeldInfo info = kltElsterCore::getRecordInfo(f.value(QStringLiteral("kz")).toString());
        // Amounts stand right-aligned and unbroken in their column.
        const bool amount = f.value(QStringLiteral("wert")).toString().startsWith(QLatin1String("E:"));
        // The fourth argument fills the attributes of the value cell and is empty for anything but
        // an amount. All four go in with one arg call, so a percent sign in a value is not taken
        // for a placeholder.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td%4>%3</td></tr>")
                    .arg(f.value(QStringLiteral("kz")).toString().toHtmlEscaped(),
                         (info.isValid() ? info.bezeichnung : f.value(QStringLiteral("pfad")).toString()).toHtmlEscaped(),
                         shownValue(f).toHtmlEscaped(),
                         amount ? QStringLiteral(" align=\"right\" style=\"white-space: nowrap\"") : QString());
    }
    // Reasons follow the fields in the same table; they have no number, so their first cell stays
    // empty.
    for (const QJsonValue& v : datensatz.value(QStringLiteral("gruende")).toArray()) {
        const QJsonObject g = v.toObject();
        rows += QStringLiteral("<tr><td></td><td>%1</td><td>%2</td></tr>")
                    .arg(g.value(QStringLiteral("titel")).toString().toHtmlEscaped(),
                         g.value(QStringLiteral("text")).toString().toHtmlEscaped());
    }
    // A registration names its period and the tax number it goes under.
    QString kopf;
    // Without a period toInt gives 0, and the line is left out.
    const int zeitraum = datensatz.value(QStringLiteral("zeitraum")).toInt();
    if (zeitraum > 0)
        kopf += QStringLiteral("<p>Zeitraum: %1</p>")
                    .arg(UStVA::zeitraumText(zeitraum, datensatz.value(QStringLiteral("jahr")).toInt()).toHtmlEscaped());
    const QString steuernummer = datensatz.value(QStringLiteral("steuernummer")).toString();
    // The tax number appears only for data sets that also have a kennzahlen entry; for others it
    // is omitted even when present.
    if (!steuernummer.isEmpty() && datensatz.contains(QStringLiteral("kennzahlen")))
        kopf += QStringLiteral("<p>Steuernummer: %1</p>").arg(steuernummer.toHtmlEscaped());
    // The table takes the page's width: the field names wrap, the values keep their column.
    return QStringLiteral("<h2>%1</h2><p>Steuerjahr %2</p>%4<table border=\"1\" cellpadding=\"3\" width=\"100%\">"
                          "<tr><th>Kennzahl</th><th>Feld</th><th>Wert</th></tr>%3</table>")
        .arg(title.toHtmlEscaped())
        .arg(datensatz.value(QStringLiteral("jahr")).toInt())
        .arg(rows, kopf);
}

// The ticket and time block on its own, so it can be used without the full report. An invalid time
// leaves its place empty.
QString uebermittlungHtml(const ElsterAPI::SendingResponseData& r)
{
    return QStringLiteral("<p><b>Transferticket:</b> %1</p><p><b>Übermittelt am:</b> %2</p>")
        .arg(r.ticket.toHtmlEscaped(), r.zeit.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toHtmlEscaped());
}

// The title is passed on to datensatzHtml as well, so it stands both as the kind of return at the
// top and as the heading above the table.
QString sendeberichtHtml(const QString& title, const ElsterAPI::SendingResponseData& r, const QJsonObject& datensatz)
{
    return QStringLiteral("<h2>Sendebericht</h2><p><b>Art der Erklärung:</b> %1</p>").arg(title.toHtmlEscaped())
        + uebermittlungHtml(r)
        + QStringLiteral("<p><b>Übermittlung:</b> %1</p><p>%2</p>")
              .arg(r.authentifiziert ? QStringLiteral("authentifiziert") : QStringLiteral("nicht authentifiziert"),
                   r.hinweis.toHtmlEscaped())
        + datensatzHtml(title, datensatz);
}

QString begleitschreibenHtml(const QString& name, int jahr)
{
    return QStringLiteral("<h2>Begleitschreiben</h2><p>%1</p><p>Steuererklärung %2</p>"
                          "<p>Die Erklärung wurde elektronisch übermittelt. Belege reiche ich auf Anforderung nach.</p>")
        .arg(name.toHtmlEscaped())
        .arg(jahr);
}

} // namespace ElsterPdf

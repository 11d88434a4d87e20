/*
 * Brings tax form fields from three sources into one shape, a header plus a hash of fields by key.
 * Import takes a JSON result or an XML export and fills both directly. The PDF path instead
 * rebuilds lines from word positions, follows a three-column table across the pages and hands back
 * the same JSON that import reads as input type 0, so a print goes through two calls. The outcome
 * is told by error codes, which the two mapErrorCode functions turn into German texts; the code
 * ranges overlap, so each code needs the function of its own namespace.
 */
#include "velmo.h"

#include <platform/core/jsonreader.h>
#include <platform/elster/jahressteuerdata.h>
#include <platform/pdf/pdfdocument.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace KltImport {

QString ElsterFeld::key(const QString& kennzahl, int nr)
{
    // nr counts from 0 but the suffix counts from 1, and the first carries none: nr 0 gives
    // "0200101", nr 1 gives "0200101-2".
    return nr <= 0 ? kennzahl : QStringLiteral("%1-%2").arg(kennzahl).arg(nr + 1);
}

bool ElsterFeld::splitKey(const QString& key, QString& kennzahl, int& nr)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{7})(?:-(\\d{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(key);
    if (!m.hasMatch())
        return false;
    kennzahl = m.captured(1);
    // Undoes the shift of key(): "0200101-3" gives nr 2, no suffix gives 0.
    nr = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt() - 1;
    // Refuses "-0" and "-1", which key() never writes, so that a field has one spelling. Both
    // outputs are already overwritten by then; they count only when the answer is true.
    return nr >= 0 && (m.captured(2).isEmpty() || nr > 0);
}

QString VelmoImportInterface::mapErrorCode(int code)
{
    switch (code) {
    case Ok:
        return QString();
    case EmptyInput:
        return QStringLiteral("Velmo-Import: Es wurden keine Daten übergeben.");
    case NotJson:
        return QStringLiteral("Velmo-Import: Die Daten sind kein JSON-Objekt.");
    case NotVelmo:
        return QStringLiteral("Velmo-Import: Die Daten sind kein Velmo-Ergebnis.");
    case NotElsterXml:
        return QStringLiteral("Velmo-Import: Die Daten sind kein ELSTER-Datenexport.");
    case UnknownInputType:
        return QStringLiteral("Velmo-Import: Unbekannte Art der Eingabe.");
    default:
        return QStringLiteral("Velmo-Import: Fehler %1.").arg(code);
    }
}

QString VelmoReadPdfInterface::mapErrorCode(int code)
{
    switch (code) {
    case Ok:
        return QString();
    case FileMissing:
        return QStringLiteral("Velmo-Leser: Die PDF-Datei ist nicht vorhanden.");
    case NotPdf:
        return QStringLiteral("Velmo-Leser: Die Datei ist keine lesbare PDF-Datei.");
    case NoText:
        return QStringLiteral("Velmo-Leser: Die PDF-Datei enthält keinen Text.");
    case NotElsterPrint:
        return QStringLiteral("Velmo-Leser: Die PDF-Datei ist kein ELSTER-Ausdruck.");
    case UnknownService:
        return QStringLiteral("Velmo-Leser: Unbekannter Lesedienst.");
    default:
        return QStringLiteral("Velmo-Leser: Fehler %1.").arg(code);
    }
}

namespace {

int importJson(const QString& text, VelmoImportHeader& header, ElsterFeldTable& table)
{
    QJsonParseError pe;
    const QJsonDocument doc = KLT::JsonReader::document(text, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return VelmoImportInterface::NotJson;
    const QJsonObject o = doc.object();
    // The format mark and the object of fields are both required. The other entries may be absent
    // and then read as 0 or an empty text.
    if (o.value(QLatin1String("format")).toString() != QLatin1String("velmo") || !o.value(QLatin1String("felder")).isObject())
        return VelmoImportInterface::NotVelmo;
    // An error stated inside the result does not end the import: the fields are still read and Ok
    // is answered, so a caller has to look at the header as well as at the code.
    header.setError(o.value(QLatin1String("fehler")).toInt(), o.value(QLatin1String("meldung")).toString());
    header.setVZ(o.value(QLatin1String("vz")).toInt());
    header.setStrNr(o.value(QLatin1String("steuernummer")).toString());
    header.setTyp(o.value(QLatin1String("typ")).toInt());
    const QJsonObject felder = o.value(QLatin1String("felder")).toObject();
    for (auto it = felder.begin(); it != felder.end(); ++it) {
        // One value that is not a string refuses the whole result. Header and table may be partly
        // filled by then, so they are to be used only after Ok.
        if (!it.value().isString())
            return VelmoImportInterface::NotVelmo;
        table.insert(it.key(), ElsterFeld(it.key(), it.value().toString()));
    }
    return VelmoImportInterface::Ok;
}

int importXml(const QString& text, VelmoImportHeader& header, ElsterFeldTable& table)
{
    QString error;
    const ElsterAPI::JahressteuerData data = ElsterAPI::JahressteuerData::fromXML(text, &error);
    // Emptiness of the parsed data decides, not the error text, which is dropped here.
    if (data.isEmpty())
        return VelmoImportInterface::NotElsterXml;
    header.setVZ(data.getJahr());
    header.setStrNr(data.getSteuernummer());
    header.setTyp(0);
    // The fields of further forms share the code numbers' space.
    auto add = [&table](const QList<ElsterAPI::JahressteuerData::Record>& records) {
        for (const auto& r : records) {
            // Insert replaces an entry of equal key, so a record of the further forms, added last,
            // wins over one of the main list.
            const QString key = ElsterFeld::key(r.kennzahl, r.nr);
            table.insert(key, ElsterFeld(key, r.wert));
        }
    };
    add(data.getRecordList());
    for (const auto& list : data.getUSBRecordMap())
        add(list);
    return VelmoImportInterface::Ok;
}

// ---- the text layer of an ELSTER print

struct Word {
    double x = 0, right = 0, top = 0;
    QString text;
};
using Line = QList<Word>;

// The words of a page in lines, top to bottom, each line left to right.
QList<Line> pageLines(const PdfDocument& document, int page)
{
    QList<Word> words;
    for (const PdfDocument::Word& b : document.pageWords(page)) {
        const QRectF& r = b.box;
        // Ligatures of the embedded fonts ("ﬂ") back into letters.
        words << Word{r.left(), r.right(), r.top(), b.text.normalized(QString::NormalizationForm_KC)};
    }
    // Lines are formed by one pass over the words, which works only when they come ordered by
    // height.
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.top < b.top; });
    QList<Line> lines;
    for (const Word& w : words) {
        // Measured against the line's first word, not the previous one, so that small offsets
        // cannot add up and merge two lines. With a first word at 100.0, one at 101.5 joins the
        // line and one at 102.1 starts the next.
        if (lines.isEmpty() || w.top - lines.last().first().top > 2.0)
            lines << Line();
        lines.last() << w;
    }
    // Must follow the grouping: until here the first word of a line is its topmost, which the
    // comparison above relies on; afterwards it is the leftmost.
    for (Line& l : lines)
        std::stable_sort(l.begin(), l.end(), [](const Word& a, const Word& b) { return a.x < b.x; });
    return lines;
}

QString joined(const Line& line, int from = 0)
{
    QStringList parts;
    for (int i = from; i < line.size(); ++i)
        parts << line.at(i).text;
    return parts.join(QLatin1Char(' ')).simplified();
}

bool isKennzahl(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{7}$"));
    return re.match(text).hasMatch();
}

} // namespace

// Works as a small state machine over all pages: header lines are read until the table's heading
// appears, then rows. The result is set only on success and is empty after any error.
int Velmo::readPdf(const QString& path, int service, QString& result)
{
    result.clear();
    if (service != 0)
        return VelmoReadPdfInterface::UnknownService;
    if (!QFileInfo(path).isFile())
        return VelmoReadPdfInterface::FileMissing;
    const std::unique_ptr<PdfDocument> doc = PdfDocument::fromFile(path);
    if (!doc || doc->isLocked())
        return VelmoReadPdfInterface::NotPdf;

    VelmoImportHeader header;
    // Type 2 holds unless the word for an income-tax return turns up before the rows begin.
    header.setTyp(2);
    ElsterFeldTable table;
    // How often a code number has started a row so far, over all pages; this gives the repetition
    // its suffix.
    QMap<QString, int> repeats;
    bool anyText = false;
    bool tableSeen = false;
    // The table's columns: code numbers left of the label column, values
    // right of the label column's end (the headings stand centred).
    double labelLeft = -1, valueLeft = -1;
    // Kept across lines and pages, so that a value running on below its row, even on the next
    // page, still reaches its field.
    QString currentKey;
    for (int p = 0; p < doc->pageCount(); ++p) {
        if (!doc->hasPage(p))
            continue;
        QList<Line> lines = pageLines(*doc, p);
        // The print numbers its pages at their foot.
        if (!lines.isEmpty() && lines.last().size() == 1 && lines.last().first().text == QString::number(p + 1))
            lines.removeLast();
        // Judged after the page number is gone, so a page holding nothing else does not count as
        // text.
        anyText = anyText || !lines.isEmpty();
        for (int li = 0; li < lines.size(); ++li) {
            const Line& line = lines.at(li);
            const QString first = line.first().text;
            if (!tableSeen) {
                // The first year other than 0 stays; later lines of this kind cannot change it.
                if (first == QLatin1String("Steuerjahr") && line.size() > 1 && header.getVZ() == 0)
                    header.setVZ(line.at(1).text.toInt());
                else if (first == QLatin1String("Steuernummer:")) {
                    const QString s = joined(line, 1);
                    header.setStrNr(s == QLatin1String("nicht angegeben") ? QString() : s);
                } else if (line.size() >= 3 && first == QLatin1String("Kennzahl") && line.at(1).text == QLatin1String("Feld")
                           && line.at(2).text == QLatin1String("Wert"))
                    tableSeen = true;
                for (const Word& w : line)
                    if (w.text == QStringLiteral("Einkommensteuererklärung"))
                        header.setTyp(0);
                // Reached with the flag set only on the heading line itself, so the columns are
                // measured once and hold for all later pages.
                if (tableSeen) {
                    const Word& feld = line.at(1);
                    // The first row gives where labels begin.
                    const Line* row = li + 1 < lines.size() ? &lines.at(li + 1) : nullptr;
                    // Without a following line of two words or more on this page, the heading's
                    // own left edge has to serve.
                    labelLeft = row && row->size() > 1 ? row->at(1).x : feld.x;
                    // Mirrors the labels' left edge at the heading's centre to get the column's
                    // right edge. Labels from 100 and a heading from 180 to 220 give 180 + 220 -
                    // 100 = 300.
                    valueLeft = (feld.x + feld.right) - labelLeft;
                }
                continue;
            }
            int from = 0;
            // Seven digits alone are not enough: such a number may also stand in a label or a
            // value. Only one left of the label column opens a field.
            if (isKennzahl(first) && line.first().x < labelLeft - 1.0) {
                const int nr = repeats[first]++;
                currentKey = ElsterFeld::key(first, nr);
                // Entered at once with an empty value, so that a code number printed without a
                // value is still in the table.
                table.insert(currentKey, ElsterFeld(currentKey, QString()));
                from = 1;
            }
            // Lines between the heading and the first code number belong to no field.
            if (currentKey.isEmpty())
                continue;
            Line value;
            // Words up to the edge are label text and are left out.
            for (int i = from; i < line.size(); ++i)
                if (line.at(i).x > valueLeft)
                    value << line.at(i);
            if (!value.isEmpty()) {
                // Appends to what earlier lines gave, joined by one blank; for the first piece
                // simplified() removes the leading blank.
                const QString before = table.value(currentKey).getWert();
                const QString text = (before + QLatin1Char(' ') + joined(value)).simplified();
                table.insert(currentKey, ElsterFeld(currentKey, text));
            }
        }
    }
    if (!anyText)
        return VelmoReadPdfInterface::NoText;
    // Checked after the text test, so that a scan is told apart from a foreign document.
    if (!tableSeen || header.getVZ() == 0)
        return VelmoReadPdfInterface::NotElsterPrint;
    // The print groups an amount's thousands for the reader ("42.350,00");
    // the field's value is the amount as the data set holds it ("42350,00").
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+,\\d{2}$"));
    // Runs once the values are complete, since an amount is recognised by its whole text. Exactly
    // two decimals are required, so "1.234" and a date such as "01.02.2023" keep their dots.
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString wert = it.value().getWert();
        if (grouped.match(wert).hasMatch())
            it.value() = ElsterFeld(it.key(), QString(wert).remove(QLatin1Char('.')));
    }
    result = toJson(header, table);
    return VelmoReadPdfInterface::Ok;
}

int Velmo::import(const QString& text, int inputType, VelmoImportHeader& header, ElsterFeldTable& table)
{
    // Both outputs are reset before any check, so nothing of an earlier import remains after an
    // error.
    header = VelmoImportHeader();
    table.clear();
    if (text.trimmed().isEmpty())
        return VelmoImportInterface::EmptyInput;
    if (inputType == 0)
        return importJson(text, header, table);
    if (inputType == 1)
        return importXml(text, header, table);
    return VelmoImportInterface::UnknownInputType;
}

QString Velmo::toJson(const VelmoImportHeader& header, const ElsterFeldTable& table)
{
    QJsonObject felder;
    // The hash has no fixed order; QJsonObject puts the keys in order as they are inserted.
    for (auto it = table.begin(); it != table.end(); ++it)
        felder.insert(it.key(), it.value().getWert());
    const QJsonObject o{{QStringLiteral("format"), QStringLiteral("velmo")},
                        {QStringLiteral("version"), 1},
                        {QStringLiteral("fehler"), header.getErrorNumber()},
                        {QStringLiteral("meldung"), header.getErrorMessage()},
                        {QStringLiteral("vz"), header.getVZ()},
                        {QStringLiteral("steuernummer"), header.getStrNr()},
                        {QStringLiteral("typ"), header.getTyp()},
                        {QStringLiteral("felder"), felder}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

QString VelmoElsterXML::toString(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    // Reads just far enough to know the declared encoding; the body is not parsed here.
    while (!xml.atEnd() && !xml.isStartDocument() && !xml.isStartElement())
        xml.readNext();
    const QString encoding = xml.documentEncoding().toString();
    // An encoding Qt has no codec for falls through to UTF-8 below.
    if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        if (QTextCodec* codec = QTextCodec::codecForName(encoding.toLatin1()))
            return codec->toUnicode(bytes);
    return QString::fromUtf8(bytes);
}

bool VelmoElsterXML::containsElsterXMLData(const QString& text)
{
    // Spares other text, such as ordinary clipboard content, the full parse.
    if (!text.trimmed().startsWith(QLatin1Char('<')))
        return false;
    QString error;
    return !ElsterAPI::JahressteuerData::fromXML(text, &error).isEmpty();
}

bool VelmoElsterXML::clipboardContainsElsterXMLData()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && containsElsterXMLData(clipboard->text(QClipboard::Clipboard));
}

} // namespace KltImport

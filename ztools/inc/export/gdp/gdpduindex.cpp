/*
 * Builds the XML index that describes the exported tables, and writes the resource files that go
 * with it. createDataSet puts the outer structure in place and hands back Media; addTable builds a
 * detached Table, which the caller attaches there. Column definitions come from two
 * semicolon-separated strings, a header and a type line, which addVariableLength walks in
 * parallel, leaving two free functions to turn type words into child or sibling elements. The
 * resource writer does not touch the tree and needs only a folder and a number.
 */
#include "gdpduindex.h"

#include <platform/resources/resourcemodule.h>

#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {

QString textOf(const QStringList& parts)
{
    // Exactly two pieces count as name and text: "Accuracy:2" yields "2", while a bare name or
    // three pieces yield an empty text, which the callers replace by a default in some cases.
    return parts.size() == 2 ? parts.at(1) : QString();
}

} // namespace

kxDomDocumentExportTree::kxDomDocumentExportTree(const QString& docType) : kxDomDocumentTreeBase(docType) {}

int kxDomDocumentExportTree::readTreeFile(const QString& file, int option)
{
    // A plain base-class object does the parsing, so the call below runs the base reader and not
    // this override again.
    kxDomDocumentTreeBase read;
    read.readTreeFile(file, option);
    create(QStringLiteral("Export"), read);
    return 1;
}

QDomElement kxDomDocumentExportTree::createDataSet(const QString& name, const QString& location, const QString& comment)
{
    QDomElement dataSet = erzeugeElement(QStringLiteral("DataSet"));
    dataSet.appendChild(erzeugeElement(QStringLiteral("Version"), QStringLiteral("1.0")));
    QDomElement supplier = erzeugeElement(QStringLiteral("DataSupplier"));
    supplier.appendChild(erzeugeElement(QStringLiteral("Name"), name));
    supplier.appendChild(erzeugeElement(QStringLiteral("Location"), location));
    supplier.appendChild(erzeugeElement(QStringLiteral("Comment"), comment));
    dataSet.appendChild(supplier);
    QDomElement media = erzeugeElement(QStringLiteral("Media"));
    media.appendChild(erzeugeElement(QStringLiteral("Name"), QStringLiteral("Datentraeger 1")));
    dataSet.appendChild(media);
    appendChild(dataSet);
    // Copies of a QDomElement share their node, so tables appended to the returned element later
    // show up in this document.
    return media;
}

QDomElement kxDomDocumentExportTree::addTable(const QString& url, const QString& name, const QString& description,
                                              const QString& header, const QString& types)
{
    QDomElement table = erzeugeElement(QStringLiteral("Table"));
    table.appendChild(erzeugeElement(QStringLiteral("URL"), url));
    table.appendChild(erzeugeElement(QStringLiteral("Name"), name));
    table.appendChild(erzeugeElement(QStringLiteral("Description"), description));
    // These symbols must match the number writers of the table files, which put a comma before the
    // decimals and nothing between thousands.
    table.appendChild(erzeugeElement(QStringLiteral("DecimalSymbol"), QStringLiteral(",")));
    table.appendChild(erzeugeElement(QStringLiteral("DigitGroupingSymbol")));
    table.appendChild(gdpdu_createNestedElement(*this, {QStringLiteral("Range"), QStringLiteral("From:2")}));
    table.appendChild(addVariableLength(header, types));
    return table;
}

QDomElement kxDomDocumentExportTree::addVariableLength(const QString& header, const QString& types)
{
    QDomElement vl = erzeugeElement(QStringLiteral("VariableLength"));
    // The delimiters themselves: a reader of the index sees ";" and a line
    // feed (a character reference as text would be written escaped).
    vl.appendChild(erzeugeElement(QStringLiteral("ColumnDelimiter"), QStringLiteral(";")));
    vl.appendChild(erzeugeElement(QStringLiteral("RecordDelimiter"), QStringLiteral("\n")));
    // Empty pieces are dropped on both sides before counting, so a trailing semicolon does not
    // matter; but leaving out the type of one column makes the counts differ and turns the whole
    // table AlphaNumeric.
    const QStringList names = header.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList words = types.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const bool differ = names.size() != words.size();
    for (int i = 0; i < names.size(); ++i) {
        QDomElement column = erzeugeElement(QStringLiteral("VariableColumn"));
        column.appendChild(erzeugeElement(QStringLiteral("Name"), names.at(i)));
        column.appendChild(erzeugeElement(QStringLiteral("Description"), names.at(i)));
        if (differ) {
            gdpdu_appendSiblingElements(*this, column, {QStringLiteral("AlphaNumeric")});
        } else {
            const QString& word = words.at(i);
            // The signs > and + are looked for before the colon, since the pieces they separate
            // may hold a colon themselves: "Numeric>Accuracy:2" becomes Numeric with a child
            // Accuracy of text 2.
            if (word.contains(QLatin1Char('>'))) {
                column.appendChild(gdpdu_createNestedElement(*this, word.split(QLatin1Char('>'), Qt::SkipEmptyParts)));
            } else if (word.contains(QLatin1Char('+'))) {
                gdpdu_appendSiblingElements(*this, column, word.split(QLatin1Char('+'), Qt::SkipEmptyParts));
            } else {
                // Empty parts are kept here, so at(0) exists for any word. "Date:Format" gives a
                // Format child with the default mask, "AlphaNumeric:MaxLength" a MaxLength sibling
                // of 255.
                const QStringList parts = word.split(QLatin1Char(':'));
                const QString& first = parts.at(0);
                if (first == QLatin1String("Date") || first == QLatin1String("Numeric"))
                    column.appendChild(gdpdu_createNestedElement(*this, parts));
                else if (first == QLatin1String("AlphaNumeric"))
                    gdpdu_appendSiblingElements(*this, column, parts);
            }
        }
        vl.appendChild(column);
    }
    return vl;
}

QDomElement gdpdu_createNestedElement(kxDomDocumentTreeBase& doc, const QStringList& list)
{
    const QString name = list.value(0);
    QDomElement e = doc.erzeugeElement(name);
    for (int i = 1; i < list.size(); ++i) {
        const QStringList parts = list.at(i).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        QString text = textOf(parts);
        if (text.isEmpty() && name == QLatin1String("Date") && parts.at(0) == QLatin1String("Format"))
            text = QStringLiteral("DD.MM.YYYY");
        e.appendChild(doc.erzeugeElement(parts.at(0), text));
    }
    // A lone "Date" has no pieces for the loop above, so its Format child is added here; a mask
    // given in a further piece is left as it is.
    if (list.size() == 1 && name == QLatin1String("Date"))
        e.appendChild(doc.erzeugeElement(QStringLiteral("Format"), QStringLiteral("DD.MM.YYYY")));
    return e;
}

void gdpdu_appendSiblingElements(kxDomDocumentTreeBase& doc, QDomElement& parent, const QStringList& list)
{
    const QString name = list.value(0);
    // The type element itself stays empty. What follows is attached to parent and not to it:
    // "AlphaNumeric+MaxLength:40" puts MaxLength beside AlphaNumeric.
    parent.appendChild(doc.erzeugeElement(name));
    for (int i = 1; i < list.size(); ++i) {
        const QStringList parts = list.at(i).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        QString text = textOf(parts);
        if (text.isEmpty() && name == QLatin1String("AlphaNumeric") && parts.at(0) == QLatin1String("MaxLength"))
            text = QStringLiteral("255");
        parent.appendChild(doc.erzeugeElement(parts.at(0), text));
    }
}

QString gdpdu_resourceFileName(int resource)
{
    switch (resource) {
    case 0: return QStringLiteral("gdpdu-01-08-2002.dtd");
    case 1: return QStringLiteral("Fahrtenbuch-Felddokumentation-20-03-2019.pdf");
    default: return QString();
    }
}

bool gdpdu_copyResourceFile(const QString& folder, int resource, QString* error)
{
    // The file name doubles as the range check: an unknown number has an empty name and ends here
    // with error left untouched.
    const QString file = gdpdu_resourceFileName(resource);
    if (file.isEmpty())
        return false;
    const QString target = QStringLiteral("%1/%2").arg(folder, file);
    QByteArray data;
    if (resource == 0) {
        if (!KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("GDPDU_01082002_DTD"),
                                            QStringLiteral("TEXTFILE"), data)) {
            if (error)
                *error = QStringLiteral("Die Dokumenttypdefinition fehlt im Programm.");
            return false;
        }
    } else {
        if (!KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("FABU_FELDDOKUMENTATION"),
                                            QStringLiteral("XMLRES"), data)) {
            if (error)
                *error = QStringLiteral("Die Felddokumentation fehlt im Programm.");
            return false;
        }
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a return before
    // that leaves an existing file as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    if (resource == 0) {
        if (out.write(data) != data.size()) {
            if (error)
                *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    } else {
        // The field documentation is made from its text source as a PDF.
        QPdfWriter pdf(&out);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setTitle(QStringLiteral("Fahrtenbuch – Felddokumentation"));
        pdf.setCreator(QStringLiteral("quon"));
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(data));
        // pdf writes into out and goes out of scope at the end of this branch, so the PDF is
        // finished before commit puts it in place.
        doc.print(&pdf);
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

#pragma once
// The index document "index.xml" of a GDPdU export, after the published DTD
// of 1 August 2002, and the resource files written beside it.
//
// Column types come as a type line: one word per column, ";"-separated.
// "E>C1>C2": element E with children; "E+S1+S2": E followed by sibling
// elements; else by the part before ":": "Date" (Format DD.MM.YYYY),
// "AlphaNumeric", "Numeric"; any other word gives no type element. A piece
// "name:text" gives an element with text. When the header and the type line
// have different numbers of pieces, every column is AlphaNumeric.
#include <platform/gui/kxdomdocumenttree.h>

#include <QStringList>

class kxDomDocumentExportTree : public kxDomDocumentTreeBase
{
public:
    static constexpr const char* DocType = "DataSet SYSTEM \"gdpdu-01-08-2002.dtd\"";

    explicit kxDomDocumentExportTree(const QString& docType);

    // Reads an index back into this document under the name "Export"; 1.
    int readTreeFile(const QString& file, int option) override;

    // DataSet with Version, DataSupplier (who supplies the data, where, and
    // what they are) and Media appended; answers Media.
    QDomElement createDataSet(const QString& supplier = QString(), const QString& location = QString(),
                              const QString& comment = QString());
    // A Table element (not attached).
    QDomElement addTable(const QString& url, const QString& name, const QString& description,
                         const QString& header, const QString& types);
    QDomElement addVariableLength(const QString& header, const QString& types);
};

// The element named by list[0] with a child per further piece.
QDomElement gdpdu_createNestedElement(kxDomDocumentTreeBase& doc, const QStringList& list);
// Appends the element named by list[0] and the further pieces as siblings to parent.
void gdpdu_appendSiblingElements(kxDomDocumentTreeBase& doc, QDomElement& parent, const QStringList& list);

// Writes resource 0 ("gdpdu-01-08-2002.dtd", the published DTD byte for byte)
// or 1 ("Fahrtenbuch-Felddokumentation-20-03-2019.pdf") into the folder
// through QSaveFile; false for any other number or when the file could not
// be written (error receives why).
bool gdpdu_copyResourceFile(const QString& folder, int resource, QString* error = nullptr);
QString gdpdu_resourceFileName(int resource);

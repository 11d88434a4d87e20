#pragma once
// kxDomDocumentTreeBase: a DOM document with a document type, built element
// by element and written to a file in one piece through QSaveFile (UTF-8,
// with an XML declaration), so a failed write leaves the old file.
#include <QDomDocument>
#include <QString>

class kxDomDocumentTreeBase : public QDomDocument
{
public:
    // docType: the text of the type declaration after "<!DOCTYPE", as
    // `DataSet SYSTEM "file.dtd"`; empty for none.
    explicit kxDomDocumentTreeBase(const QString& docType = QString());
    virtual ~kxDomDocumentTreeBase();

    // A new element with its text (none when empty); the two further texts
    // are kept for the callers' form.
    QDomElement erzeugeElement(const QString& name, const QString& text = QString(),
                               const QString& = QString(), const QString& = QString());
    // The first element of that name below start (the whole document for a
    // null start) whose text is `text` (any text when empty); null when none.
    QDomElement getNode(const QString& name, const QDomElement& start = QDomElement(),
                        const QString& text = QString()) const;

    // Replaces the document's content by a copy of doc's document element,
    // renamed to name.
    virtual void create(const QString& name, const QDomDocument& doc);
    virtual void createSubTree(const QString& name, const QDomDocument& doc) { create(name, doc); }
    virtual void append(const QString& name, const QDomElement& element);
    // Reads the file; 1 on success, 0 when it is missing or no XML.
    virtual int readTreeFile(const QString& file, int option);
    // Writes the document; 1 when written and committed, 0 on failure
    // (errorString says why). The option is kept for the callers' form.
    virtual int writeTreeFile(const QString& file, int option);

    QString errorString() const { return m_error; }
    // The document as written, declaration and type included.
    QByteArray toBytes() const;

protected:
    QString m_error;
};

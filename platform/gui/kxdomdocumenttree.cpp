/*
 * Builds, searches, reads and writes an XML tree on top of QDomDocument. append finds its place
 * through getNode, and writeTreeFile writes exactly the bytes toBytes gives. Reading and writing
 * answer 1 or 0 and leave the reason for a failure in m_error.
 */
#include "kxdomdocumenttree.h"

#include <QDomImplementation>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

// Splits the text by a pattern: DataSet SYSTEM "file.dtd" gives the name DataSet, the system id
// file.dtd and no public id. Text that does not fit the pattern leaves the document without a
// type.
kxDomDocumentTreeBase::kxDomDocumentTreeBase(const QString& docType)
{
    if (docType.trimmed().isEmpty())
        return;
    // name [SYSTEM "id" | PUBLIC "public" "id"]
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(\\S+)(?:\\s+SYSTEM\\s+[\"']([^\"']*)[\"']|\\s+PUBLIC\\s+[\"']([^\"']*)[\"']\\s+[\"']([^\"']*)[\"'])?\\s*$"));
    const QRegularExpressionMatch m = form.match(docType);
    if (!m.hasMatch())
        return;
    // The system id is group 2 in the SYSTEM form and group 4 in the PUBLIC form; the group of the
    // form not used is empty.
    const QString systemId = m.captured(2).isEmpty() ? m.captured(4) : m.captured(2);
    QDomImplementation impl;
    // Qt takes a document type only when a document is created, so a new one is assigned to the
    // base part; m_error stays untouched.
    QDomDocument::operator=(QDomDocument(impl.createDocumentType(m.captured(1), m.captured(3), systemId)));
}

kxDomDocumentTreeBase::~kxDomDocumentTreeBase() = default;

QDomElement kxDomDocumentTreeBase::erzeugeElement(const QString& name, const QString& text, const QString&,
                                                  const QString&)
{
    // The element belongs to this document but is not part of its tree until a caller appends it.
    QDomElement e = createElement(name);
    if (!text.isEmpty())
        e.appendChild(createTextNode(text));
    return e;
}

QDomElement kxDomDocumentTreeBase::getNode(const QString& name, const QDomElement& start, const QString& text) const
{
    const QDomNodeList all = start.isNull() ? elementsByTagName(name) : start.elementsByTagName(name);
    for (int i = 0; i < all.count(); ++i) {
        // text() joins the text of nested elements too: <a><b>x</b>y</a> compares as "xy".
        const QDomElement e = all.at(i).toElement();
        if (text.isEmpty() || e.text() == text)
            return e;
    }
    return QDomElement();
}

void kxDomDocumentTreeBase::create(const QString& name, const QDomDocument& doc)
{
    // Only the root element is removed, so the document type stays in place.
    while (!documentElement().isNull())
        removeChild(documentElement());
    // A deep copy owned by this document; the source keeps its own tree.
    QDomElement root = importNode(doc.documentElement(), true).toElement();
    if (root.isNull())
        root = createElement(name);
    root.setTagName(name);
    appendChild(root);
}

void kxDomDocumentTreeBase::append(const QString& name, const QDomElement& element)
{
    // The first element of that name becomes the parent, otherwise the root does; in a document
    // without a root nothing is appended.
    QDomElement parent = getNode(name);
    if (parent.isNull())
        parent = documentElement();
    if (!parent.isNull())
        parent.appendChild(element);
}

int kxDomDocumentTreeBase::readTreeFile(const QString& file, int)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return 0;
    }
    QString message;
    if (!setContent(&f, &message)) {
        m_error = message;
        return 0;
    }
    return 1;
}

QByteArray kxDomDocumentTreeBase::toBytes() const
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + toByteArray(2);
}

int kxDomDocumentTreeBase::writeTreeFile(const QString& file, int)
{
    m_error.clear();
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        m_error = out.errorString();
        return 0;
    }
    const QByteArray bytes = toBytes();
    // A short write skips the commit, so a truncated file cannot replace the target. The error
    // text is fetched before the writing is cancelled.
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        m_error = out.errorString();
        out.cancelWriting();
        return 0;
    }
    return 1;
}

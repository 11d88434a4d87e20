// The read marks of the case's hints and tips: one document of the case
// ("hinweise", docs/formats.md "Hints read"), so they travel in its file.
#include "projektindex.h"

#include <platform/system/log.h>

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString DocumentId = QStringLiteral("hinweise");
const QString DocumentName = QStringLiteral("Hinweise.xml");

using Marks = QList<QPair<QString, QString>>;  // name, path; in the order marked

// Returns false for a wrong root element or malformed XML. Marks read before the error stay in the
// list, so the caller must discard them.
bool fromXml(const QByteArray& xml, Marks& marks)
{
    marks.clear();
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("gelesen"))
        return false;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("hinweis")) {
            const QPair<QString, QString> m{r.attributes().value(QStringLiteral("n")).toString(),
                                            r.attributes().value(QStringLiteral("p")).toString()};
            // Entries lacking a name or path are dropped, and a repeated pair is kept once, at its
            // first position.
            if (!m.first.isEmpty() && !m.second.isEmpty() && !marks.contains(m))
                marks << m;
        }
        // Moves past the end of this element. Otherwise the next readNextStartElement() would meet
        // that end tag, return false and end the loop after the first mark.
        r.skipCurrentElement();
    }
    // The loop ends in the same way at the closing root tag and at a syntax error; only this check
    // tells them apart.
    return !r.hasError();
}

QByteArray toXml(const Marks& marks)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("gelesen"));
    for (const auto& m : marks) {
        w.writeStartElement(QStringLiteral("hinweis"));
        w.writeAttribute(QStringLiteral("n"), m.first);
        w.writeAttribute(QStringLiteral("p"), m.second);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

int documentIndex(const QList<CaseDocument>& docs)
{
    for (int i = 0; i < docs.size(); ++i)
        if (docs.at(i).uuid == DocumentId)
            return i;
    return -1;
}

// False for a damaged document (logged); its marks are then left alone.
bool readMarks(const Steuer& steuer, Marks& marks)
{
    marks.clear();
    const int at = documentIndex(steuer.documents());
    // A case without the document simply has no marks yet, which is success with an empty list.
    if (at < 0 || fromXml(steuer.documents().at(at).data, marks))
        return true;
    klt_logAssert(__FILE__, __LINE__, QStringLiteral("Die gelesenen Hinweise des Falls sind beschädigt."));
    marks.clear();
    return false;
}

} // namespace

bool Steuer::getPlausiIgnoreState(const QString& name, const QString& path) const
{
    Marks marks;
    // The result may be ignored here: a damaged document leaves the list empty, so every hint
    // counts as unread.
    readMarks(*this, marks);
    return marks.contains({name, path});
}

void Steuer::setPlausiIgnoreState(const QString& name, const QString& path, bool read)
{
    if (name.isEmpty() || path.isEmpty())
        return;
    Marks marks;
    // Stops before anything is written, since saving a fresh list would replace the damaged
    // document and lose what it still holds.
    if (!readMarks(*this, marks))
        return;
    const QPair<QString, QString> m{name, path};
    // Nothing changes when the mark already has the wanted state, so the case is not flagged for
    // saving.
    if (read == marks.contains(m))
        return;
    if (read)
        marks << m;
    else
        marks.removeAll(m);
    const int at = documentIndex(documents());
    // The list can only be empty after a mark was removed, and that mark came from the document,
    // so the index is valid here.
    if (marks.isEmpty())
        documents().removeAt(at);
    else if (at >= 0)
        documents()[at].data = toXml(marks);
    else
        documents().append(CaseDocument{DocumentId, DocumentName, toXml(marks)});
    SetSichernNoetig();
}

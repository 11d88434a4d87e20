#include "casebookmarks.h"

#include <platform/core/projektindex.h>
#include <platform/system/log.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

const QString kxCaseBookmarks::DocumentId = QStringLiteral("lesezeichen");
const QString kxCaseBookmarks::DocumentName = QStringLiteral("Lesezeichen.xml");

namespace {

bool samePage(const kxCaseBookmark& a, const QString& dlgPath, const QString& dbPath)
{
    return a.dlgPath.compare(dlgPath, Qt::CaseInsensitive) == 0 && a.dbPath.compare(dbPath, Qt::CaseInsensitive) == 0;
}

int documentIndex(const QList<CaseDocument>& docs)
{
    for (int i = 0; i < docs.size(); ++i)
        if (docs.at(i).uuid == kxCaseBookmarks::DocumentId)
            return i;
    return -1;
}

bool read(const Steuer* steuer, QList<kxCaseBookmark>& marks)
{
    marks.clear();
    if (!steuer)
        return true;
    const int at = documentIndex(steuer->documents());
    if (at < 0 || kxCaseBookmarks::fromXml(steuer->documents().at(at).data, marks))
        return true;
    klt_logAssert(__FILE__, __LINE__, QStringLiteral("Die Lesezeichen des Falls sind beschädigt."));
    marks.clear();
    return false;
}

} // namespace

QByteArray kxCaseBookmarks::toXml(const QList<kxCaseBookmark>& marks)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("lesezeichen"));
    for (const kxCaseBookmark& m : marks) {
        w.writeStartElement(QStringLiteral("seite"));
        w.writeAttribute(QStringLiteral("d"), m.dlgPath);
        if (!m.dbPath.isEmpty())
            w.writeAttribute(QStringLiteral("p"), m.dbPath);
        w.writeCharacters(m.title);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool kxCaseBookmarks::fromXml(const QByteArray& xml, QList<kxCaseBookmark>& marks)
{
    marks.clear();
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("lesezeichen"))
        return false;
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("seite")) {
            r.skipCurrentElement();
            continue;
        }
        kxCaseBookmark m;
        m.dlgPath = r.attributes().value(QStringLiteral("d")).toString();
        m.dbPath = r.attributes().value(QStringLiteral("p")).toString();
        m.title = r.readElementText();
        if (m.dlgPath.isEmpty())
            return false;
        bool known = false;
        for (const kxCaseBookmark& k : marks)
            known = known || samePage(k, m.dlgPath, m.dbPath);
        if (!known)
            marks << m;
    }
    return !r.hasError();
}

QList<kxCaseBookmark> kxCaseBookmarks::of(const Steuer* steuer)
{
    QList<kxCaseBookmark> marks;
    read(steuer, marks);
    return marks;
}

bool kxCaseBookmarks::has(const Steuer* steuer, const QString& dlgPath, const QString& dbPath)
{
    for (const kxCaseBookmark& m : of(steuer))
        if (samePage(m, dlgPath, dbPath))
            return true;
    return false;
}

bool kxCaseBookmarks::set(Steuer* steuer, const kxCaseBookmark& mark, bool on)
{
    if (!steuer || mark.dlgPath.isEmpty())
        return false;
    QList<kxCaseBookmark> marks;
    if (!read(steuer, marks))
        return false;
    int found = -1;
    for (int i = 0; i < marks.size(); ++i)
        if (samePage(marks.at(i), mark.dlgPath, mark.dbPath))
            found = i;
    if (on == (found >= 0))
        return false;
    if (on)
        marks << mark;
    else
        marks.removeAt(found);
    QList<CaseDocument>& docs = steuer->documents();
    const int at = documentIndex(docs);
    if (marks.isEmpty())
        docs.removeAt(at);
    else if (at >= 0)
        docs[at].data = toXml(marks);
    else
        docs.append(CaseDocument{DocumentId, DocumentName, toXml(marks)});
    steuer->SetSichernNoetig();
    return true;
}

/*
 * Keeps texts attached to the pages of a case and stores them as one XML document among the case's
 * documents. setNote makes a full round trip: it reads that document, changes the list in memory,
 * then replaces, adds or drops the document and marks the case changed. Lookup, change and loading
 * all go through indexOf, which is how the list keeps to one non-blank note per pair of dbPath and
 * name. Nothing is cached between calls, so the case itself is the only lasting state.
 */
#include "casenotes.h"

#include <platform/core/projektindex.h>
#include <platform/system/log.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

const QString kxCaseNotes::DocumentId = QStringLiteral("notizen");
const QString kxCaseNotes::DocumentName = QStringLiteral("Notizen.xml");

int kxCaseNotes::indexOf(const QString& dbPath, const QString& name) const
{
    for (int i = 0; i < m_notes.size(); ++i)
        if (m_notes.at(i).dbPath == dbPath && m_notes.at(i).name == name)
            return i;
    return -1;
}

QString kxCaseNotes::text(const QString& dbPath, const QString& name) const
{
    const int i = indexOf(dbPath, name);
    return i < 0 ? QString() : m_notes.at(i).text;
}

bool kxCaseNotes::setText(const QString& dbPath, const QString& name, const QString& text)
{
    const int i = indexOf(dbPath, name);
    // Blank text means removal, so a list never holds a blank note: "  " deletes an existing note
    // and returns true, but returns false where there was none.
    if (text.trimmed().isEmpty()) {
        if (i < 0)
            return false;
        m_notes.removeAt(i);
        return true;
    }
    if (i >= 0) {
        // An unchanged text reports false, which keeps setNote from marking the case as changed.
        if (m_notes.at(i).text == text)
            return false;
        m_notes[i].text = text;
        return true;
    }
    m_notes.append({dbPath, name, text});
    return true;
}

QByteArray kxCaseNotes::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("notizen"));
    for (const kxCaseNote& n : m_notes) {
        w.writeStartElement(QStringLiteral("notiz"));
        w.writeAttribute(QStringLiteral("p"), n.dbPath);
        if (!n.name.isEmpty())
            w.writeAttribute(QStringLiteral("n"), n.name);
        // As Base64 of UTF-8, so that every character (control characters
        // included, which XML cannot carry) reads back exactly.
        w.writeCharacters(QString::fromLatin1(n.text.toUtf8().toBase64()));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool kxCaseNotes::fromXml(const QByteArray& xml, kxCaseNotes& notes)
{
    // On a false return the list may hold the notes read before the bad one, which is why read()
    // resets it afterwards.
    notes.m_notes.clear();
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("notizen"))
        return false;
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("notiz")) {
            r.skipCurrentElement();
            continue;
        }
        kxCaseNote n;
        n.dbPath = r.attributes().value(QStringLiteral("p")).toString();
        n.name = r.attributes().value(QStringLiteral("n")).toString();
        // The attributes must be read before this call, because readElementText moves the reader
        // on to the end tag.
        const auto bytes = QByteArray::fromBase64Encoding(r.readElementText().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes || n.dbPath.isEmpty())
            return false;
        n.text = QString::fromUtf8(bytes.decoded);
        // Of two entries for the same page the first wins, and blank ones are dropped, as setText
        // would do.
        if (!n.text.trimmed().isEmpty() && notes.indexOf(n.dbPath, n.name) < 0)
            notes.m_notes.append(n);
    }
    // The loop also ends on malformed or cut-off XML, and only the reader's error state tells that
    // from a proper end.
    return !r.hasError();
}

bool kxCaseNotes::read(const Steuer* steuer, kxCaseNotes& notes)
{
    notes = kxCaseNotes();
    if (!steuer)
        return true;
    for (const CaseDocument& doc : steuer->documents()) {
        if (doc.uuid != DocumentId)
            continue;
        if (fromXml(doc.data, notes))
            return true;
        klt_logAssert(__FILE__, __LINE__, QStringLiteral("Die Notizen des Falls sind beschädigt."));
        notes = kxCaseNotes();
        return false;
    }
    return true;
}

kxCaseNotes kxCaseNotes::of(const Steuer* steuer)
{
    kxCaseNotes notes;
    read(steuer, notes);
    return notes;
}

bool kxCaseNotes::setNote(Steuer* steuer, const QString& dbPath, const QString& name, const QString& text)
{
    if (!steuer || dbPath.isEmpty())
        return false;
    kxCaseNotes notes;
    if (!read(steuer, notes) || !notes.setText(dbPath, name, text))
        return false;
    QList<CaseDocument>& docs = steuer->documents();
    int at = -1;
    for (int i = 0; i < docs.size(); ++i)
        if (docs.at(i).uuid == DocumentId)
            at = i;
    // Removing the last note removes the whole document, so a case without notes carries no empty
    // list.
    if (notes.isEmpty()) {
        if (at >= 0)
            docs.removeAt(at);
    } else if (at >= 0) {
        docs[at].data = notes.toXml();
    } else {
        docs.append(CaseDocument{DocumentId, DocumentName, notes.toXml()});
    }
    steuer->SetSichernNoetig();
    return true;
}

#pragma once
// The notes the user wrote on the pages of a case: at most one per page,
// named by the record the page shows (its data path) and the page's name
// (its dialog path). They are kept as one document of the case ("notizen",
// docs/formats.md "Notes of a case"), so they travel inside the case file's
// data and a protected case keeps them encrypted.
#include <QByteArray>
#include <QList>
#include <QString>

class Steuer;

struct kxCaseNote {
    QString dbPath;  // the record the page shows, as "Ki_[M]\Ki0000_\Ki0001_{1}"
    QString name;    // the page's dialog path
    QString text;    // as written, never read as a macro
    bool operator==(const kxCaseNote& o) const { return dbPath == o.dbPath && name == o.name && text == o.text; }
};

class kxCaseNotes
{
public:
    static const QString DocumentId;    // "notizen", its fixed id among the case's documents
    static const QString DocumentName;  // "Notizen.xml"

    // The notes of a case (none without a case); false, with no notes, when
    // the case's document of them is damaged (logged).
    static bool read(const Steuer* steuer, kxCaseNotes& notes);
    static kxCaseNotes of(const Steuer* steuer);
    // Writes one page's note into the case (an empty or blank text removes
    // it) and marks the case changed; true when something changed. A case
    // whose notes are damaged is left as it is (false): nothing is lost.
    static bool setNote(Steuer* steuer, const QString& dbPath, const QString& name, const QString& text);

    // In the order they were first written.
    const QList<kxCaseNote>& all() const { return m_notes; }
    bool isEmpty() const { return m_notes.isEmpty(); }
    QString text(const QString& dbPath, const QString& name) const;
    bool setText(const QString& dbPath, const QString& name, const QString& text);

    QByteArray toXml() const;
    // False for a document that is not a list of notes.
    static bool fromXml(const QByteArray& xml, kxCaseNotes& notes);
    bool operator==(const kxCaseNotes& o) const { return m_notes == o.m_notes; }

private:
    int indexOf(const QString& dbPath, const QString& name) const;
    QList<kxCaseNote> m_notes;
};

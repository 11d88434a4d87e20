#pragma once
// The transmission reports of the submission list in its record form
// ("AbgabeAbgabeliste" of older cases, docs/formats.md): records separated
// by "#", fields by ","; field 4 the reports (separated by "-|||-"), field 11
// the person's name, field 13 the kind 1 or 2; reports and names encoded.
#include <QList>
#include <QString>
#include <QStringList>

namespace SendeberichtVorjahr {

// The encoding of reports and names: Base64 of UTF-8.
QString fromEncodedVorjahr(const QString& encoded);
QString toEncodedVorjahr(const QString& text);

// The text form of a list stored entry by entry: JSON entries and empty
// ones skipped; an entry with "#" or at least 11 fields taken over.
QString textFromList(const QStringList& entries);
// The chosen record's index: -1 / -2 the last record of kind 1 / 2 (else
// the last record); another negative selector the last; else the selector.
int chooseRecord(const QStringList& records, int selector);
// Whether the reports come from a program version that wrote the name wrong.
bool isOldFormat(const QString& programVersion);

struct Page {
    int number = 0;
    QString title;   // "Sendebericht " + the kind of return
    QString report;  // RTF
};
// The report pages of a record; none for a record of fewer than five fields.
QList<Page> pages(const QString& record, bool oldFormat);

} // namespace SendeberichtVorjahr

#pragma once
// The list of form numbers "formulare.csv": one line "number;name" for every
// number from the smallest to the largest form number, "___LEER___" for a
// number no form has; a run of more than 100 numbers without a form is one
// line "from-to;___LEER___". See docs/formats.md, "Form-id list".
#include <QHash>
#include <QString>
#include <QStringList>

namespace QuonFormularListe {

constexpr int LongestListedGap = 100;

// The lines from the entries (name -> number text); "IDM_FORMSTART" and
// "IDM_FORMENDE" and values that are not whole numbers are left out. Empty
// when no entry is left.
QStringList lines(const QHash<QString, QString>& entries);
// The form-number entries of the translation table (names "IDM_...", source
// "formular.h").
QHash<QString, QString> formEntries();
// The entries "IDM_<record>" of the form set, with the bounds
// "IDM_FORMSTART" and "IDM_FORMENDE"; the start-up hands them to the
// translation table as source "formular.h".
QHash<QString, QString> entriesOfFormTable();
// Writes "formulare.csv" into the writable home folder and opens it with the
// desktop; nothing when there are no entries. Answers the file's path
// (empty when nothing was written).
QString exportFormulare();

} // namespace QuonFormularListe

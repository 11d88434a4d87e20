#pragma once
// The checklist of the submission (Datei › "Checkliste zur Abgabe", form
// 29999 in the page viewer): what the user still does for the way of
// submission chosen in the print options, the receipts the office wants for
// the case's entries, and where the return goes.
#include <platform/core/identifikator.h>

#include <QList>
#include <QPair>
#include <QString>

namespace SubmissionChecklist {

constexpr int FormNr = 29999;
// The page's title.
QString title();
// The lines (label, text) of the checklist page of the active case; empty
// for every other page.
QList<QPair<QString, QString>> lines(const Identifikator& page);

} // namespace SubmissionChecklist

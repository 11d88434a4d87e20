#pragma once
// The RTF body of a sample letter, assembled from its rows in the table
// "Musterbriefe": plain rows end with a line feed, "$INCLUDE(n)" rows take a
// built-in block or the text of letter n, rows with a condition are taken
// only when it names abgabeMann, rows whose condition starts with "#" never.
#include <QSqlDatabase>
#include <QString>

// The letter's text; empty for the letters 1, 10, 50 and 70, a missing letter
// or a failed query. A letter that includes itself, directly or through
// others, has the repeated include skipped (logged).
QString getMusterbriefText(QSqlDatabase* db, int& nr);

namespace Musterbriefe {
// The built-in block of a number (80, 100, 105, 110, 140, 160); false for others.
bool builtInBlock(int number, QString* text);
// The letter number an include row names (0 when it is not a number).
int includedNumber(const QString& row);
// The fictitious signature of block 110.
QString signatureName();
} // namespace Musterbriefe

#pragma once
// A letter as a PDF file: the letter's HTML laid out on A4 with the margins
// of a business letter, written to a temporary file beside the target and
// moved into place only once complete.
#include <QMarginsF>
#include <QString>

namespace Musterbriefe {

// The margins of every letter the program writes, in millimetres.
QMarginsF briefRaender();

// Writes html to path; false (with *error in German) when the file cannot
// be written. An existing file is replaced only by a complete new one.
bool writeLetterPdf(const QString& html, const QString& path, const QString& title, QString* error = nullptr);

} // namespace Musterbriefe

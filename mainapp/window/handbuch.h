#pragma once
// The handbooks: PDFs of the program, opened from the handbook folder of the
// user's data folder (copied there from the program's resources) through
// the desktop.
#include <QString>

class QWidget;

namespace Handbuch {

// The base name of the handbook of a command: 1611 "Handbuch", 1609 the
// short guide, 1610 the accounting handbook; empty for another id.
QString baseNameFor(int commandId);
// The handbook folder ("handbuch" in the user's data folder).
QString folder();
// The handbook's file in the folder, copied from the resources when missing
// or different; empty for a name with a separator or "..", or one the
// program does not have.
QString fileFor(const QString& baseName);
// Opens the handbook through the desktop; a failure is told the user.
// True when it was opened.
bool open(QWidget* parent, const QString& baseName);

} // namespace Handbuch

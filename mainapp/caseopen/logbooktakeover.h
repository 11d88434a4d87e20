#pragma once
// The starters of the logbook's assistants (afterload.cpp).
#include <QString>

class QWidget;

// The logbook XML import: the assistant's answer (16 finished).
int startFabuXmlImportAssi(QWidget* parent);
// The logbook trips of a logbook XML file, without the assistant; 1 when taken.
int kx_importFabu(bool sibling);
// The logbook takeover: 16 when taken over, 128 or 256 when the user chose
// another program mode, 16 also when the user keeps unsaved changes; then
// *declined is set, and nothing else happened.
int startFabuDueAssi(QWidget* parent, int kind, const QString& caseFile, bool* declined = nullptr);

#pragma once
// Start-up registrations of the developer tools and the colour scheme: the
// option "DialogsSkin" and the scheme it keeps, the dialog table of our
// dialog resources, the module of those resources, the form-id entries of
// the translation table and the debug commands of these tools.
#include <platform/gui/kxdialogidtable.h>

#include <QByteArray>
#include <QStringList>

namespace QuonDevTools {

// Reads the dialog table (docs/formats.md, "Dialog table"); each malformed
// line adds a German note to problems and is skipped.
QList<KLT::global::DlgIdEntry> readDialogTable(const QByteArray& data, QStringList* problems);

// Called from the program's start-up (QuonStartup::registerProgramHooks).
void registerAtStartup();

} // namespace QuonDevTools

#pragma once
// The case-properties dialog of a case file: what its front tells without
// opening it (file, program mode, tax year, last save, persons, filings,
// password protection, where the case came from) and the notes on the
// file ("Hinweise zur Datei"), which the user writes here for the open case
// and which are shown when the file is opened. A file that is not the open
// case is only described, never loaded.
#include <platform/core/projektindex.h>

#include <QDialog>
#include <QList>
#include <QPair>

namespace CaseFileProperties {
// The rows the dialog shows, label and text, for the file and its
// properties (read with FallInfo::StoreIntoDictExt).
QList<QPair<QString, QString>> rows(const QString& path, const FilePropertiesDict& properties);
// The key of the notes on the file in the case's FileProperties, and the
// option that has them shown when the file is opened (on unless turned off).
extern const char* const NotesKey;
extern const char* const NotesShownOption;
QString notes(const FilePropertiesDict& properties);
bool notesShownOnOpen();
} // namespace CaseFileProperties

class kxFallEigenschaftenDialog : public QDialog
{
    Q_OBJECT
public:
    kxFallEigenschaftenDialog(QWidget* parent, const QString& path, const FilePropertiesDict& properties,
                              bool otherFile);
    // The notes as the user left them in the dialog.
    QString notesText() const;
    bool showNotesOnOpen() const;

private:
    class QPlainTextEdit* m_notes = nullptr;
    class QCheckBox* m_showOnOpen = nullptr;
};

// Shows the dialog for the file with its properties (modal, through the
// interaction seam); answers the dialog's result.
int kx_showFallEigenschaften(FilePropertiesDict* properties, bool editable, int page, int flags, QWidget* parent,
                             bool modal, bool otherFile, const QString& path);

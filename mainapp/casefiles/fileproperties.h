#pragma once
// The case-properties dialog of a case file: what its front tells without
// opening it (file, program mode, tax year, last save, persons, filings,
// password protection, where the case came from). Read-only; a file that
// is not the open case is only described, never loaded.
#include <platform/core/projektindex.h>

#include <QDialog>
#include <QList>
#include <QPair>

namespace CaseFileProperties {
// The rows the dialog shows, label and text, for the file and its
// properties (read with FallInfo::StoreIntoDictExt).
QList<QPair<QString, QString>> rows(const QString& path, const FilePropertiesDict& properties);
} // namespace CaseFileProperties

class kxFallEigenschaftenDialog : public QDialog
{
    Q_OBJECT
public:
    kxFallEigenschaftenDialog(QWidget* parent, const QString& path, const FilePropertiesDict& properties,
                              bool otherFile);
};

// Shows the dialog for the file with its properties (modal, through the
// interaction seam); answers the dialog's result.
int kx_showFallEigenschaften(FilePropertiesDict* properties, bool editable, int page, int flags, QWidget* parent,
                             bool modal, bool otherFile, const QString& path);

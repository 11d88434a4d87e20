#pragma once
// The note of a form page: the user writes, changes or (by emptying it)
// removes the note of the page a record is shown on. The note is kept with
// the case and saved with its file; the print of the notes lists it.
#include <QDialog>

class QPlainTextEdit;

class kxNoteDialog : public QDialog
{
    Q_OBJECT
public:
    kxNoteDialog(QWidget* parent, const QString& pageTitle, const QString& text);
    QString text() const;
    QPlainTextEdit* editor() const { return m_edit; }

    // Asks for the note of the page showing the record dbPath of the active
    // case (through the interaction seam) and stores it; true when the
    // case's notes changed. Without an open case nothing is asked.
    static bool editNote(QWidget* parent, const QString& dbPath);

private:
    QPlainTextEdit* m_edit;
};

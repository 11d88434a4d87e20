#pragma once
// The developer's copy of an open case's database: the cash book's SQLite
// database of a cash-basis case, copied while it is open into a file the
// developer chooses. The copy is made by SQLite itself (VACUUM INTO, the
// target bound as a value) into a fresh file beside the target and then
// moved onto it, so a failed copy leaves no half-written file and an
// existing target is only replaced, after a question, by a complete copy.
// Nothing of the case changes.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QSqlDatabase;

class kxDatabaseCopyDlg : public QDialog
{
    Q_OBJECT
public:
    explicit kxDatabaseCopyDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Copies the main database of the open connection db into target (an
    // absolute path in an existing folder, not the database's own file); an
    // existing target is replaced only by a complete copy. False with the
    // reason in German (why) when nothing was copied.
    static bool copyDatabase(QSqlDatabase& db, const QString& target, QString* why);

    // The databases offered (their names) and the chosen one's copy.
    QComboBox* sources() const { return m_sources; }
    QLabel* noteLabel() const { return m_note; }
    QPushButton* copyButton() const { return m_copy; }

public slots:
    // Asks for the target, asks before replacing one, copies and tells the
    // result; a cancelled file dialog does nothing.
    void copyChosen();

private:
    QComboBox* m_sources = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_copy = nullptr;
};

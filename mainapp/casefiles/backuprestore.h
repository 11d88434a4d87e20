#pragma once
// The backups of a case file and their restore: the copies the imports and
// the restore itself leave in the backup folder ("<name>_<label>_<stamp>"),
// and the copy the save road keeps beside the file ("<file>.bak") when a
// write did not finish. A backup is restored only as a whole file, only
// when it reads as a case, and the current file is kept as a backup first.
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace BackupRestore {

struct Entry {
    QString path;
    QDateTime when;    // from the name's stamp; the file's time for "<file>.bak"
    QString label;     // as the user reads it ("nach Bankimport", "vor Wiederherstellung")
    bool readable = false;
    QString problem;   // why it cannot be restored (a damaged file)
};

// Where the backups lie and how many of a case stay, as the user reads it.
QString placeAndBound();

// The label of backups the restore makes of the current file.
QString restoreLabel();

// The backups of the case file, newest first, each checked by reading it.
QList<Entry> list(const QString& caseFile);

struct Result {
    bool ok = false;
    QString keptAs;    // the backup of the former file
    QString error;     // in German, for the user
};
// Replaces the case file by the backup: the backup is read as a case first
// (a damaged one is refused and nothing changes), the current file is copied
// into the backup folder, then the backup's bytes replace the file in one
// step. A failure after the copy leaves the former file in place.
Result restore(const QString& caseFile, const Entry& backup);

} // namespace BackupRestore

// The assistant of the restore: the case's backups with date and label;
// the chosen one is restored after a question. Answers 1 when a backup was
// restored (the caller reloads the case), 0 otherwise.
class kltRestoreBackupAssistent : public QDialog
{
    Q_OBJECT
public:
    kltRestoreBackupAssistent(QWidget* parent, const QString& caseFile);

    // maxEntries bounds the list; caseFile is the case's file.
    static int start(QWidget* parent, int maxEntries, const QString& caseFile);

    QTreeWidget* list() const { return m_list; }
    QPushButton* restoreButton() const { return m_restore; }
    const QList<BackupRestore::Entry>& entries() const { return m_entries; }
    // Chooses the row, as a click does.
    void choose(int row);
    // The path of the backup restored, empty while none was.
    QString restored() const { return m_restored; }

private:
    void fill(int maxEntries);
    void restoreChosen();

    QString m_caseFile;
    QTreeWidget* m_list;
    QPushButton* m_restore;
    QList<BackupRestore::Entry> m_entries;
    QString m_restored;
};

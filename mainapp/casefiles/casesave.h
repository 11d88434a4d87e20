#pragma once
// The decisions of saving a case that need no main window: the extension
// rule, the checks of the target file, the texts of the save road, the
// error box of a read or write result, and the backup copy kept while a
// case file is replaced.
#include <platform/core/casefileformat.h>

#include <QString>

#include <functional>

class QWidget;

namespace CaseSave {

// Texts of the save road.
QString writeProtectedText();   // "Der Datenträger ist schreibgeschützt."
QString folderMissingText();    // "Das angegebene Verzeichnis existiert nicht."
// With the case file, who holds its lock is added (process id, host, program).
QString lockedText(bool clientManagement, const QString& caseFile = QString());
QString noDataText();           // a cash-basis case without chart of accounts
QString replaceText();          // "Die Datei existiert schon. ..."
QString saveQuestionText();     // the save question before another case opens

// The file name with the mode's extension. A name without extension always
// gets it; a name with another extension gets it only outside the built-in
// tests.
QString withExtension(const QString& fileName, const QString& extension, bool builtInTest);

// What stands in the way of writing fileName where it is.
struct TargetCheck {
    bool folderMissing = false;
    bool writeProtected = false;   // the file exists and cannot be written
    bool lockedByOther = false;    // another instance holds "<file>.lck"
    bool ok() const { return !folderMissing && !writeProtected && !lockedByOther; }
};
TargetCheck checkTarget(const QString& fileName);

// The error box of a read or write result (title "Fehler"); nothing for a
// result of 0 or more.
void showIoError(QWidget* parent, DB_ERROR result);

// The question when the file was saved by another instance since this one
// read or wrote it: "Speichern unter" (Save), "Überschreiben" (Replace),
// "Abbrechen" (Cancel). Overwriting is asked once more; answers the choice.
enum class ChangedChoice { SaveAs, Overwrite, Cancel };
ChangedChoice askChangedOnDisk(QWidget* parent, const QString& caseFile);

// One save of caseFile by write under the file's lock: the lock comes
// first, then the backup copy, the write, and the copy goes once the write
// succeeded. Another instance holding the lock gets nothing of its file or
// its copy touched (ErrLocked); a lock file that cannot be made at all
// answers why (full medium, no write access). When the file was saved by
// another instance since it was read here, changed decides under the lock:
// true goes on (the other's work is replaced), false answers ErrChanged
// and nothing is written.
DB_ERROR writeLocked(const QString& caseFile, const std::function<DB_ERROR()>& write,
                     const std::function<bool()>& changed);

// The copy of a case file kept while it is replaced: "<file>.bak".
namespace Backup {
QString pathFor(const QString& caseFile);
// Copies an existing case file aside (an older copy is replaced). True
// when there was nothing to copy or the copy was made.
bool create(const QString& caseFile);
// Removes the copy; called only after the new file was written.
void remove(const QString& caseFile);
// After every save the written file is kept among the case's backups
// (ImportDecisions::backupFolder, label "gespeichert", or the one given to
// labelNextSave), the newest `keep` of the copies saves and imports made
// (their labels "gespeichert" and "nach_…"); answers the backup made,
// empty when none could be made.
QString savedLabel();
// How many of a case's copies saves and imports keep: the setting
// "Sicherungen.Anzahl" (1 to 100), 10 without it.
int keepCount();
QString keepSaved(const QString& caseFile, int keep = keepCount());
// The copy the next save keeps carries this label ("nach_CSV-Import"): an
// import's save keeps one copy, named for the import. Cleared by that save
// or by an empty label; either forgets the copy kept last.
void labelNextSave(const QString& label);
// The copy the last save kept since labelNextSave; empty when it kept none.
QString lastKept();
} // namespace Backup

} // namespace CaseSave

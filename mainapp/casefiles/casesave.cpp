/*
 * Holds the save of a case file together: the texts and questions around it, the guarded write,
 * and the copies kept of saved states. The write runs under the lock of the file, with a ".bak"
 * copy beside it that goes once the write succeeds; the new state is then kept in the backup
 * folder and surplus older copies are removed. The label for the next kept copy and the path of
 * the last one are shared by the whole program, so a label must be set before the save it is meant
 * for. Checks and questions only report; the caller acts on them.
 */
#include <mainapp/casefiles/casesave.h>

#include <mainapp/imports/importdecisions.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casefilewriter.h>
#include <platform/casefile/caselock.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace CaseSave {

QString writeProtectedText()
{
    return QStringLiteral("Der Datenträger ist schreibgeschützt.");
}

QString folderMissingText()
{
    return QStringLiteral("Das angegebene Verzeichnis existiert nicht.");
}

// The holder is named only if a file is given and CaseLock knows a text for it. With
// clientManagement the text ends with the hint on the lock file and leaves out the list of
// choices.
QString lockedText(bool clientManagement, const QString& caseFile)
{
    QString head = QStringLiteral(
        "<p><b>Die Datei ist durch ein anderes Programm gesperrt. Sie können sie nicht $TR(speichern).</b></p>");
    const QString holder = caseFile.isEmpty() ? QString() : CaseLock::holderText(caseFile);
    if (!holder.isEmpty())
        head += QStringLiteral("<p>Gesperrt von: %1</p>").arg(KltServices::literalText(holder));
    if (clientManagement)
        return head + QStringLiteral("<p>Ist dies nicht der Fall, können Sie die Sperrdatei löschen. (Sie hat den "
                                     "gleichen Dateinamen ergänzt um die Endung .lck)</p>");
    return head + QStringLiteral(
               "<p>Sie haben folgende Möglichkeiten:</p><ul><li>$TR(Speichern) Sie die Datei im folgenden Dialog "
               "unter einem anderen Namen.</li><li>Beenden Sie das andere Programm und $TR(speichern) Sie die Datei "
               "erneut.</li><li>Ist die Datei in keinem anderen Programm geöffnet, können Sie die Sperrdatei "
               "löschen. (Sie hat den gleichen Dateinamen ergänzt um die Endung .lck)</li></ul>");
}

QString noDataText()
{
    return QStringLiteral("Sie können die Datei nicht $TR(speichern), da Sie noch keine Daten erfasst haben.");
}

QString replaceText()
{
    return QStringLiteral("Die Datei existiert schon. Möchten Sie diese Datei ersetzen?");
}

QString saveQuestionText()
{
    return QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen jetzt $TR(speichern)?");
}

// The extension comes with its dot. With ".abc", "Fall" becomes "Fall.abc", "Fall.ABC" stays, and
// "Fall.v2" becomes "Fall.v2.abc", since a foreign suffix is taken as part of the name. In the
// built-in test a foreign suffix stays as it is.
QString withExtension(const QString& fileName, const QString& extension, bool builtInTest)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return fileName + extension;
    if (QString(QLatin1Char('.') + suffix).compare(extension, Qt::CaseInsensitive) != 0 && !builtInTest)
        return fileName + extension;
    return fileName;
}

// The three findings are independent, and more than one may be set. A file that does not exist yet
// is not reported as write-protected.
TargetCheck checkTarget(const QString& fileName)
{
    TargetCheck check;
    const QFileInfo info(fileName);
    check.folderMissing = !info.absoluteDir().exists();
    check.writeProtected = info.exists() && !info.isWritable();
    check.lockedByOther = CaseLock::isLockedByOther(fileName);
    return check;
}

// Failures are negative; 0 and positive results show nothing.
void showIoError(QWidget* parent, DB_ERROR result)
{
    // A refused case password was told by the password dialog itself.
    if (result >= 0 || result == CaseFile::ErrPassword)
        return;
    // A code without a text of its own is shown with its number, so the box is never empty.
    QString text = CaseFile::errorText(result);
    if (text.isEmpty())
        text = QStringLiteral("Die Datei konnte nicht verarbeitet werden (Fehler %1).").arg(result);
    kltMessageError(parent, text);
}

// Overwriting takes two answers, Replace and then Yes; saving under another name is the preset
// button and needs only one.
ChangedChoice askChangedOnDisk(QWidget* parent, const QString& caseFile)
{
    KltServices::Message box(
        parent, QStringLiteral("Achtung"),
        QStringLiteral("<p><b>Die Datei wurde seit dem Öffnen von einem anderen Programm gespeichert.</b></p>"
                       "<p>%1</p><p>Wenn Sie sie jetzt überschreiben, gehen die dort gespeicherten Änderungen "
                       "verloren. Sie können Ihren Stand auch unter einem anderen Namen speichern.</p>")
            .arg(KltServices::literalText(QDir::toNativeSeparators(caseFile))),
        KLT::DialogButton::Save | KLT::DialogButton::Replace | KLT::DialogButton::Cancel, KLT::DialogButton::Save);
    box.setButtonText(KLT::DialogButton::Save, QStringLiteral("Speichern unter"));
    box.setButtonText(KLT::DialogButton::Replace, QStringLiteral("Überschreiben"));
    box.setIcon(KltServices::MessageIcon::Warning);
    const int pressed = box.exec();
    if (pressed == int(KLT::DialogButton::Save))
        return ChangedChoice::SaveAs;
    // Whatever is neither Save nor Replace counts as Cancel.
    if (pressed != int(KLT::DialogButton::Replace))
        return ChangedChoice::Cancel;
    const int sure = KltServices::Message::yesNoQuestion(
        parent, QStringLiteral("Achtung"),
        QStringLiteral("Möchten Sie die Datei wirklich überschreiben? Die Änderungen des anderen Programms gehen dabei "
                       "verloren."),
        KLT::DialogButton::No);
    return sure == int(KLT::DialogButton::Yes) ? ChangedChoice::Overwrite : ChangedChoice::Cancel;
}

// Runs write under the lock and answers its result, where 0 is success. The guard lives until the
// function returns, so the test for changes, the copy and the write all happen under one lock.
DB_ERROR writeLocked(const QString& caseFile, const std::function<DB_ERROR()>& write,
                     const std::function<bool()>& changed)
{
    CaseLock::SaveGuard guard(caseFile);
    // Without the lock, and with no other holder, the folder is taken as the cause and its result
    // is returned.
    if (!guard.locked())
        return guard.heldByOther() ? DB_ERROR(CaseFile::ErrLocked) : CaseFileWriter::resultForFolderOf(caseFile);
    // Without a changed callback the answer counts as no, and the file is not touched. After a yes
    // the present state on disk is noted as the known one before the write.
    if (CaseFile::changedSinceKnown(caseFile)) {
        if (!changed || !changed())
            return CaseFile::ErrChanged;
        CaseFile::noteKnownState(caseFile);
    }
    // The result is not looked at: a copy that fails is logged by create and does not stop the
    // save.
    Backup::create(caseFile);
    const DB_ERROR r = write();
    // The copy of the former file goes only once the new one is written;
    // the written state is kept among the case's backups.
    if (r == 0) {
        // After a failed write this line is not reached, so the ".bak" copy stays and
        // BackupRestore::list offers it.
        Backup::remove(caseFile);
        Backup::keepSaved(caseFile);
    } else {
        // A label meant for this save must not end up on a later one.
        Backup::labelNextSave(QString());
    }
    return r;
}

namespace Backup {

// Appended to the full name: "Fall.abc" gives "Fall.abc.bak".
QString pathFor(const QString& caseFile)
{
    return caseFile + QStringLiteral(".bak");
}

bool create(const QString& caseFile)
{
    // On the first save there is no former file; having nothing to copy is no failure.
    if (!QFileInfo(caseFile).isFile())
        return true;
    const QString copy = pathFor(caseFile);
    // An older copy is replaced only by a whole new one; the copy is the
    // user's alone.
    QString why;
    if (!KltSafeFile::copy(caseFile, copy, &why) || !KltPrivateFiles::narrowFile(copy)) {
        kx_logWarning(QStringLiteral("Sicherungskopie von %1 nicht angelegt: %2").arg(caseFile, why));
        return false;
    }
    return true;
}

// A missing copy is fine, and one that cannot be deleted is only logged, since the save itself has
// succeeded by then.
void remove(const QString& caseFile)
{
    const QString copy = pathFor(caseFile);
    if (QFileInfo::exists(copy) && !QFile::remove(copy))
        kx_logWarning(QStringLiteral("Sicherungskopie %1 lässt sich nicht löschen").arg(copy));
}

QString savedLabel()
{
    return QStringLiteral("gespeichert");
}

namespace {
// Empty means that the next kept copy gets the ordinary label.
QString& nextLabel()
{
    static QString label;
    return label;
}
QString& lastKeptCopy()
{
    static QString path;
    return path;
}

// Whether two files hold the same bytes, read a piece at a time.
bool sameBytes(const QString& a, const QString& b)
{
    // Different sizes settle it without reading. Otherwise both are read in pieces of 1 MiB, so
    // 2.5 MiB take three rounds; two empty files are equal. A file that cannot be opened or read
    // counts as different, which at worst leads to one more copy.
    QFile one(a), two(b);
    if (one.size() != two.size() || !one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly))
        return false;
    while (!one.atEnd()) {
        const QByteArray piece = one.read(1024 * 1024);
        if (piece.isEmpty() || piece != two.read(piece.size()))
            return false;
    }
    return true;
}
} // namespace

// 10 without a setting; a setting of 0 gives 1, and 500 gives 100.
int keepCount()
{
    const int n = QuonIni().getInt(QStringLiteral("Sicherungen.Anzahl"), 10);
    return qBound(1, n, 100);
}

void labelNextSave(const QString& label)
{
    // The path of the last copy is forgotten as well, so that lastKept does not answer with a copy
    // from before this label.
    nextLabel() = label;
    lastKeptCopy().clear();
}

QString lastKept()
{
    return lastKeptCopy();
}

// Answers the path of the copy that holds the saved state, be it new or already there, or an empty
// string if none could be made.
QString keepSaved(const QString& caseFile, int keep)
{
    // The label is used up here, even if no new copy is made below.
    const QString label = nextLabel().isEmpty() ? savedLabel() : nextLabel();
    nextLabel().clear();
    // "<name>_<label>_<yyyyMMdd-HHmmss>[-n].<suffix>": the stamp sorts by
    // time. The copies of saves and imports count together; a copy kept
    // before a restore is the restore's to keep.
    const QFileInfo info(caseFile);
    const QString prefix = info.completeBaseName() + QLatin1Char('_');
    // Matches what follows the case name: "gespeichert_<stamp>" and "nach_Bankimport_<stamp>"
    // count, "vor_Wiederherstellung_<stamp>" does not. After "nach_" no further underscore may
    // come before the stamp.
    static const QRegularExpression kept(QStringLiteral("^(gespeichert|nach_[^_]+)_(\\d{8}-\\d{6})(-\\d+)?$"));
    QDir folder(ImportDecisions::backupFolder());
    // The older ones by their time: a name with a counter may be newer than
    // one without, once that one went.
    struct Version {
        QDateTime when;
        QString name;
    };
    QList<Version> older;
    // The name filter alone is too wide: for "Fall" it also finds "Fall_neu_gespeichert_<stamp>",
    // whose rest "neu_gespeichert_<stamp>" the pattern then turns away.
    for (const QString& name : folder.entryList({prefix + QStringLiteral("*.") + info.suffix()}, QDir::Files)) {
        if (!kept.match(QFileInfo(name).completeBaseName().mid(prefix.size())).hasMatch())
            continue;
        older.append({QFileInfo(folder.filePath(name)).lastModified(), name});
    }
    // Oldest first: the last one is compared with the saved file, the first ones are removed as
    // surplus.
    std::sort(older.begin(), older.end(), [](const Version& a, const Version& b) { return a.when < b.when; });
    // A file as the newest copy holds it already needs no second copy: it
    // would only push an older, different state out of the bound.
    if (!older.isEmpty() && sameBytes(caseFile, folder.filePath(older.last().name))) {
        lastKeptCopy() = folder.filePath(older.last().name);
        return lastKeptCopy();
    }
    // If no copy could be made, the function returns before the clean-up, so no older copy is lost
    // without a new one.
    const QString made = ImportDecisions::backupCaseFile(caseFile, label);
    lastKeptCopy() = made;
    if (made.isEmpty())
        return made;
    // The list was read before the new copy was made. Should that copy bear a name already in it,
    // the entry goes, or the loop below could delete the fresh file.
    older.erase(std::remove_if(older.begin(), older.end(),
                               [&](const Version& v) { return folder.filePath(v.name) == made; }),
                older.end());
    // The one just made counts among the kept.
    const int surplus = older.size() + 1 - qMax(1, keep);
    // With ten older copies and a keep of 10 the surplus is 10 + 1 - 10 = 1, and the oldest goes;
    // with four it is -5 and nothing happens. As keep counts as at least 1, the surplus never
    // exceeds the older copies, and the index stays in range.
    for (int i = 0; i < surplus; ++i)
        if (!folder.remove(older.at(i).name))
            kx_logWarning(QStringLiteral("Alte Sicherung %1 lässt sich nicht löschen").arg(older.at(i).name));
    return made;
}

} // namespace Backup

} // namespace CaseSave

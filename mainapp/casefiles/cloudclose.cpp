// Closing a cloud case: the working copy goes up under its id in the store,
// the lock is given back, the copy is moved into the backup folder and an
// empty case follows.
#include <mainapp/casefiles/cloudhooks.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/projektindex.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QTimer>

namespace kxCloudHooks {

// Keeps the base name and suffix and puts the store id between them, so copies of different store
// files with the same name do not meet in the backup folder. "Muster.2023.est" with id 17 splits
// into "Muster.2023" and "est" and gives "Muster.2023_17.est"; a name without suffix gives
// "Muster_17", with no trailing dot.
QString sicherungsFileName(const QString& localFile, int fileId)
{
    const QFileInfo info(localFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return QStringLiteral("%1_%2%3").arg(info.completeBaseName()).arg(fileId).arg(suffix);
}

bool moveIntoBackup(const QString& localFile, const QString& backupFile, QString& why)
{
    // An earlier backup is set aside first and removed only once the new
    // copy stands in its place; a failed move puts it back.
    const QString aside = backupFile + QStringLiteral(".alt");
    // Remembered before anything moves: the later steps use it to know whether a set-aside copy
    // exists that has to be put back or removed.
    const bool hadOld = QFileInfo::exists(backupFile);
    if (hadOld) {
        // QFile::rename does not overwrite, so a leftover ".alt" from an interrupted run must go
        // first, or setting the backup aside would fail.
        QFile::remove(aside);
        if (!QFile::rename(backupFile, aside)) {
            why = QStringLiteral("Die frühere Sicherung %1 lässt sich nicht ersetzen.").arg(QDir::toNativeSeparators(backupFile));
            return false;
        }
    }
    // The result of the rename is checked on disk as well: the backup must be there and the
    // working copy gone. closeCloudFile empties the open case on the strength of this answer.
    if (!QFile::rename(localFile, backupFile) || !QFileInfo::exists(backupFile) || QFileInfo::exists(localFile)) {
        if (!QFileInfo::exists(localFile))
            why = QStringLiteral("Die Arbeitskopie konnte nicht gesichert werden.");
        else
            why = QStringLiteral("Die Arbeitskopie konnte nicht in den Sicherungsordner %1 verschoben werden.")
                      .arg(QDir::toNativeSeparators(QFileInfo(backupFile).absolutePath()));
        // The old backup goes back only when nothing stands under its name; otherwise the rename
        // would be refused anyway.
        if (hadOld && !QFileInfo::exists(backupFile))
            QFile::rename(aside, backupFile);
        return false;
    }
    if (hadOld)
        QFile::remove(aside);
    return true;
}

} // namespace kxCloudHooks

// Applies to a case whose file lies directly in the cloud folder; other cases return untouched.
// The order is upload, unlock, move into the backup folder, empty case, so the working copy leaves
// its place only after the store has accepted it.
void kxQvkMainWindow::closeCloudFile()
{
    const QString file = QDir::fromNativeSeparators(getFName(0));
    if (!kxNimbraUtils::isNimbraFall(file))
        return;
    const QDir folder(kxNimbraUtils::cloudFileDirectory(false));
    if (!folder.exists() || QFileInfo(file).absolutePath() != folder.absolutePath())
        return;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isConfigured())
        return;

    // The local record supplies what the file itself does not tell here: the store id, the owning
    // account and the name shown to the user. recordCloudCase writes these when a cloud case is
    // opened or moved up.
    const kltDateiXmlEntry record =
        kltDateiXml::instance()->getEntryByFilepathHash(kltDateiXmlEntry::hashOf(file));
    const QString owner = record.cloudAccountName();
    const QString shownName = record.cloudFileDisplayText().isEmpty() ? QFileInfo(file).fileName()
                                                                      : record.cloudFileDisplayText();
    QList<kxCloudFileInfo> list;
    if (cloud->isLoggedIn())
        cloud->loadFileList(list, 0, 3);
    // The login is asked for again after the list was loaded. A silent renewal comes first, and
    // the login dialog appears only when that fails.
    if (!cloud->isLoggedIn() && !cloud->renewLogin().isOk()) {
        kxCloudLoginDialog::ensureLoggedIn(this);
        if (cloud->isLoggedIn())
            cloud->loadFileList(list, 0, 3);
    }

    kxCloudAccessManager::Error error;
    if (cloud->isLoggedIn()) {
        list = cloud->getLastFileList(0, 3);
        // A record without a positive id becomes -1, which the loop below skips for each entry, so
        // nothing is uploaded under a guessed id.
        const int id = record.getCloudFileId() > 0 ? record.getCloudFileId() : -1;
        // An empty owner does not count as owned, and letter case is ignored: "Muster" and
        // "muster" are the same account. Uploading under another login is refused with a message.
        const bool owned = !owner.isEmpty() && owner.compare(cloud->accountName(), Qt::CaseInsensitive) == 0;
        if (!owned) {
            if (!shownName.isEmpty() && !owner.isEmpty())
                kltMessageError(nullptr,
                                QStringLiteral("Die Datei <i>%1</i> gehört zu einem anderen $TR(TAMRIKKONTO). Bitte "
                                               "melden Sie sich als <i>%2</i> an.")
                                    .arg(KltServices::literalText(shownName), KltServices::literalText(owner)),
                                false, QStringLiteral("Fehler"));
            else if (!shownName.isEmpty())
                kltMessageError(nullptr,
                                QStringLiteral("Die Datei <i>%1</i> gehört zu einem anderen $TR(TAMRIKKONTO).")
                                    .arg(KltServices::literalText(shownName)),
                                false, QStringLiteral("Fehler"));
        } else {
            for (const kxCloudFileInfo& entry : list) {
                if (id == -1 || entry.fileId != id)
                    continue;
                // Connected just for this transfer, so a stall asks the user whether to go on. The
                // link is undone below; left in place, each further close would add another
                // question per stall.
                const QMetaObject::Connection timeoutLink =
                    connect(cloud, &kxCloudAccessManager::timeout, this, &kxQvkMainWindow::cloudTimeout);
                error = cloud->upload(entry.fileId, file);
                if (error.isOk()) {
                    // A failed unlock lands in the same error variable: the working copy is still
                    // moved to the backup, but the connection message and the logout follow at the
                    // end.
                    if (entry.lockState == 2)
                        error = cloud->unlockFile(entry);
                    const QString backupFolder = kxNimbraUtils::cloudBackupFileDirectory(true);
                    const QString backup = QDir::fromNativeSeparators(
                        backupFolder + QDir::separator() + kxCloudHooks::sicherungsFileName(file, entry.fileId));
                    QString why;
                    if (kxCloudHooks::moveIntoBackup(file, backup, why)) {
                        // The case in memory is replaced first and its file name cleared after, so
                        // the program no longer refers to the working copy that has just been
                        // moved away.
                        kx_neuesProjekt(ProjektIndex::activeIndex());
                        setFName(QString());
                    } else {
                        // Uploaded, but the working copy stays open where it is.
                        kltMessageError(nullptr,
                                        QStringLiteral("<p>Die Datei <i>%1</i> wurde in $TR(TAVIREL) gespeichert.</p>"
                                                       "<p>%2 Die Arbeitskopie bleibt geöffnet.</p>")
                                            .arg(KltServices::literalText(shownName), KltServices::literalText(why)),
                                        true, QStringLiteral("Fehler"));
                    }
                }
                disconnect(timeoutLink);
                break;
            }
        }
    }

    // Reached with an error from the upload or the unlock. After a failed upload the working copy
    // is still in the cloud folder, where uploadOpenFilesAfterLogin can pick it up at a later
    // login.
    if (!error.isOk()) {
        KltServices::Message::message(
            nullptr, QStringLiteral("$TR(TAVIREL)"),
            QStringLiteral("<p>Zurzeit kann keine Verbindung zu $TR(TAVIREL) aufgebaut werden.</p><p>Wir haben die "
                           "Datei <i>%1</i> auf Ihrem Computer gesichert. Die Datei bleibt in $TR(TAVIREL) gesperrt, "
                           "bis Sie mit diesem Computer eine neue Verbindung zu $TR(TAVIREL) aufbauen können.</p>")
                .arg(KltServices::literalText(shownName)));
        cloud->logout();
    } else if (cloudActionFlag()) {
        cloud->logout();
    }
    // The "abmelden" command sets this flag to ask for a logout after the close. It is cleared
    // here so that the next close does not log out as well.
    setCloudActionFlag(false);
}

#pragma once
// Fills the hooks through which the start center, the caption and the case
// selection reach the cloud client: whether the cloud store is active,
// whether a file is a working copy of a cloud case, its name in the cloud,
// and closing the current cloud case (upload, then the lock given back).
#include <QString>

class QWidget;

namespace kxCloudHooks {

void registerAll();
// The current case of the main window back to the cloud store. The working
// copy always stays; a failure is shown and nothing is deleted.
void closeCurrent(QWidget* mainWindow);
// The name of the file in the cloud store ("" for a local file).
QString cloudName(const QString& file);
// The name of a working copy's backup in the backup folder.
QString sicherungsFileName(const QString& localFile, int fileId);
// Moves the working copy onto backupFile; an earlier backup is removed only
// once the move succeeded. why receives the German reason of a failure.
bool moveIntoBackup(const QString& localFile, const QString& backupFile, QString& why);

} // namespace kxCloudHooks

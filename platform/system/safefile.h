#pragma once
// Replacing a file so that a failure or a kill at any step leaves either the
// old file whole or the new one, never neither and never a part: the new
// bytes go to a temporary file beside the target (".quonsave-XXXXXX", mode
// 0600, locked while it is written), are synced to the medium, and take the
// target's name in one rename; then the folder is synced. Every file the
// program writes whole goes through here or through QSaveFile.
#include <QByteArray>
#include <QString>

#include <functional>

namespace KltSafeFile {

// Writes bytes as the new content of target.
bool write(const QString& target, const QByteArray& bytes, QString* error = nullptr);
// Copies source's bytes over target (target keeps its mode when it exists).
bool copy(const QString& source, const QString& target, QString* error = nullptr);
// Appends bytes to target (made when missing): the whole file, the earlier
// content with the new bytes after it, takes its place in one rename, so a
// failure leaves the earlier content as it was and never half a line. For
// the small files a run adds to, not for logs.
bool append(const QString& target, const QByteArray& bytes, QString* error = nullptr);
// For writers that open a file by its name themselves (a PDF or ZIP
// writer): fill writes the whole new content to the temporary path it is
// given and answers whether that worked; only then the target is replaced.
bool replace(const QString& target, const std::function<bool(const QString& temporary)>& fill,
             QString* error = nullptr);

// German reason for a system error of a write (errno), for the user.
QString reasonFor(int systemError);

// The pieces the case writer shares. A temporary file beside target in
// folder, created with mode 0600 and locked (flock) by the answered
// descriptor; -1 with errno set when none can be made.
int createTemporary(const QByteArray& folder, QByteArray* path);
// Removes the temporaries in folder that writes a crash or a kill ended
// (their lock is free); own is the caller's and stays.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& own = QByteArray());
bool isTemporaryName(const QByteArray& fileName);
// The folder of a native path; syncs a folder's entries to the medium.
QByteArray folderOf(const QByteArray& file);
bool syncFolder(const QByteArray& folder);

// Test seam: the nth replacement from now (1: the next) fails after its
// temporary is complete and synced, just before the rename, with the given
// system error (a medium error when 0); 0 switches it off.
void setFailBeforeRename(int nth, int systemError = 0);

} // namespace KltSafeFile

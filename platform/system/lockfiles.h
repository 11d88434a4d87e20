#pragma once
// Lock files (QLockFile) that a killed or powered-off process left behind.
// Locks here never go stale by age: a lock is taken over only when its
// process is gone, or when its file cannot be read (empty or garbled after
// a kill) and no process holds it open.
#include <QString>

class QLockFile;

namespace KltLockFiles {

// tryLock without waiting; a lock of a process that is gone, or an
// unreadable one nobody holds, is taken over. QLockFile's own leftovers of
// an earlier take-over ("<lock>.rmlock", "<lock>.rmlock.rmlock") whose
// holder is gone are removed first.
bool take(QLockFile& lock, const QString& lockFile);

// Removes the lock file (and its take-over leftovers) when take() would
// take it; a lock of a live process stays. True when none is left.
bool removeStale(const QString& lockFile);

} // namespace KltLockFiles

#pragma once
// The lock of the open case: "<file>.lck" beside the case file, a QLockFile,
// so a lock left by a crashed instance is recognised as stale (its process
// is gone) and taken over. One lock per process: taking a new one releases
// the old. Lock files never go stale by age: an instance may keep a case
// open for days.
#include <QString>

class CaseLock
{
public:
    static QString lockPath(const QString& caseFile);

    // Releases the lock held so far and locks caseFile. False when another
    // instance holds its lock or the lock file cannot be created; then no
    // lock is held.
    static bool lock(const QString& caseFile);
    // Releases the lock and removes its file; nothing when none is held.
    static void release();
    // The case file whose lock this process holds, empty when none.
    static QString lockedFile();
    // True only when another running instance holds the lock of caseFile.
    // The own lock, a missing lock file and a stale one (whose process is
    // gone; it is removed) answer false.
    static bool isLockedByOther(const QString& caseFile);
};

#pragma once
// The lock of the open case: "<file>.lck" beside the case file, a QLockFile,
// so a lock left by a crashed instance is recognised as stale (its process
// is gone) and taken over. One lock per process: taking a new one releases
// the old. Lock files never go stale by age: an instance may keep a case
// open for days. A lock file that is empty or cannot be read (a power cut
// while it was written) is stale when no process of this user holds it open.
#include <QString>

#include <memory>

class QLockFile;

class CaseLock
{
public:
    static QString lockPath(const QString& caseFile);

    // Locks caseFile and then releases the lock held so far. False when
    // another instance holds its lock or the lock file cannot be created;
    // then the lock held so far stays.
    static bool lock(const QString& caseFile);
    // Releases the lock and removes its file; nothing when none is held.
    static void release();
    // The case file whose lock this process holds, empty when none.
    static QString lockedFile();
    // True only when another running instance holds the lock of caseFile.
    // The own lock, a missing lock file and a stale one (whose process is
    // gone; it is removed) answer false.
    static bool isLockedByOther(const QString& caseFile);
    // Removes the lock file of caseFile when its process is gone (a killed
    // instance's); the lock of a live instance, or our own, stays.
    static void removeIfStale(const QString& caseFile) { isLockedByOther(caseFile); }
    // Who holds the lock of caseFile, in German ("Prozess 4711 auf Rechner
    // pc1, Programm quon"); empty when that cannot be read.
    static QString holderText(const QString& caseFile);
    // tryLock of any lock file of ours (no staleness by age), with an
    // unreadable lock file taken over when no process holds it.
    static bool take(QLockFile& lock, const QString& lockFile);

    // The lock of one save: taken before the first byte is written and held
    // through the whole save. A guard of the same file made while one is
    // held (the save road inside the window's save) is covered by it. commit() makes it the case's lock (the one
    // held so far is released); without commit a lock the guard took is
    // released again and the lock held so far stays.
    class SaveGuard
    {
    public:
        explicit SaveGuard(const QString& caseFile);
        ~SaveGuard();
        SaveGuard(const SaveGuard&) = delete;
        SaveGuard& operator=(const SaveGuard&) = delete;
        // False when another instance holds the file's lock (or it cannot be made).
        bool locked() const { return m_locked; }
        // Without the lock: true when another instance holds it, false when
        // the lock file could not be made at all (a full medium, no right
        // to write in the folder).
        bool heldByOther() const { return m_heldByOther; }
        void commit();

    private:
        QString m_file;
        std::unique_ptr<QLockFile> m_lock; // null when the case's own lock or an outer guard covers the file
        SaveGuard* m_outer = nullptr;      // the guard of the same file this one is nested in
        SaveGuard* m_enclosing = nullptr;  // the guard that was innermost before this one
        bool m_locked = false;
        bool m_heldByOther = false;
    };
};

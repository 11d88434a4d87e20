#pragma once
// Periodic auto-save and the lock file of the open case, as the program
// calls them. The files are the data core's (AutoSaveStore, CaseLock); this
// is the timer and the way through the main window.
//
// initAutoSave(timerId) arms a periodic timer (every five minutes unless
// set otherwise); each tick reaches the main window's dispatch() as a timer
// message carrying the id, and dispatch calls autoSave(). Writing the case itself is the
// case-file code's: it registers the writer.
#include <platform/core/zdate.h>

#include <QString>

#include <functional>

class kxCommonMainWindow;

class AutoSave
{
public:
    using Writer = std::function<bool(const QString& path)>;

    static void initAutoSave(int timerId);
    static bool isArmed();
    // The armed timer id, carried by every tick; 0xFFFFFFFF when not armed.
    static unsigned commandId();
    // Replaces the interval (tests).
    static void setInterval(int milliseconds);
    static int interval();
    // Writes the auto-save copy: reason -1 at once (the timer, stopped by a
    // clean-up, runs again when it was armed), 0 the periodic tick, only
    // when a copy is due. The copy goes through the registered writer, else
    // through the window's saveProjectFile for the active case. Answers 1
    // when a copy was written, 0 when there is nothing to write, nothing
    // was due or the write failed (logged).
    static int autoSave(kxCommonMainWindow* window, int reason);
    // Whether an auto-save copy is being written right now.
    static bool isInAutoSave();
    // Stops the timer and removes the auto-save copy and its lock.
    static void cleanUpAutoSave();

    static void setWriter(Writer writer);
    // The copy's path (AutoSaveStore's name).
    static QString autoSaveFile();
    // ---- case files
    // The copy's file under the names the case-file code uses: a write
    // there is no real save.
    static QString getAutoSaveName() { return autoSaveFile(); }
    static bool isAutoSaveName(const QString& path);
    static void setAutoSaveFile(const QString& path);
    // Time of the last copy; a valid t replaces it and the previous value
    // is answered.
    static zTime autoSaveTime(const zTime& t = zTime::badTime());
    // Whether the open case was restored from an auto-save copy.
    static bool isInRecoverAutoSave();
    // Offers the copies that crashed instances left (for caseFile only the
    // copies of that case, else all), newest first, one question each. A
    // copy the user takes is loaded as the case through the window (which
    // then answers to the copy's own case file; the copy goes once the case
    // is saved); a declined copy is removed. Answers 1 when a copy was
    // loaded, 0 when none was taken, -1 when the taken copy could not be
    // loaded (it stays, the user is told).
    static int offerRecovery(kxCommonMainWindow* window, const QString& caseFile = QString());
    // ---- end case files
};

class LockFile
{
public:
    // Takes "<file>.lck" for the case file (CaseLock); a stale lock of a
    // crashed instance is taken over. False when another instance holds it.
    static bool lockFile(const QString& caseFile);
    static QString lockedFile();
    // Releases the lock and removes the lock file.
    static void cleanUpLockFile();
    // True only when another running instance holds the file's lock.
    static bool isLocked(const QString& caseFile);
};

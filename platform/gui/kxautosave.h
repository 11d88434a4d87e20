#pragma once
// Periodic auto-save and the lock file of the open case.
//
// The ticks of the auto-save timer reach the main window's dispatch() as a
// timer message carrying the armed command id; dispatch calls autoSave().
// Writing the case itself is the case-file code's: it registers a writer.
#include <QString>
#include <functional>

class kxCommonMainWindow;

class AutoSave
{
public:
    using Writer = std::function<bool(const QString& path)>;

    // Arms the periodic timer; its ticks carry commandId.
    static void initAutoSave(int commandId);
    static bool isArmed();
    static unsigned commandId();
    static void setInterval(int milliseconds);
    static int interval();
    // Writes the auto-save copy through the registered writer. Answers 1 when
    // a copy was written, 0 when there is no writer or target or it failed.
    static int autoSave(kxCommonMainWindow* window, int reason);
    // Stops the timer and removes the auto-save copy.
    static void cleanUpAutoSave();

    static void setWriter(Writer writer);
    static void setAutoSaveFile(const QString& path);
    static QString autoSaveFile();
};

class LockFile
{
public:
    // Takes "<file>.lck" for the case file; a stale lock of a crashed
    // instance is taken over. Answers false when another instance holds it.
    static bool lockFile(const QString& caseFile);
    static QString lockedFile();
    // Releases the lock and removes the lock file.
    static void cleanUpLockFile();
};

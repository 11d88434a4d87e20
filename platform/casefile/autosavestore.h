#pragma once
// The file side of auto-save: where this instance's auto-save copy lives,
// when it was written last, and which copies crashed instances left behind.
// While an instance has a copy it holds the copy's lock ("<copy>.lck"), so a
// copy without a live holder belongs to an instance that is gone and can be
// recovered. The timer and the writing through the main window are the
// platform GUI's AutoSave.
#include <platform/core/zdate.h>

#include <QString>
#include <QStringList>

class AutoSaveStore
{
public:
    // "<app data>/autosave/autosave-<pid>.quon" unless set otherwise.
    static QString autoSaveName();
    static void setAutoSaveName(const QString& path);
    static QString autoSaveFolder();
    static bool isAutoSaveName(const QString& path);

    // Time of day of the last copy, 00:00:00 when none was written since the
    // last clean-up. A valid t replaces it; the previous value is answered.
    static zTime autoSaveTime(const zTime& t = zTime::badTime());
    // Whether the last copy is older than the interval (or there is none).
    static bool isDue(int intervalMs);

    // Creates the auto-save folder (readable by the user only) when it is
    // missing; false when it cannot be made.
    static bool prepareFolder();
    // The case file the next copy belongs to (empty: a case without file).
    static void setOrigin(const QString& caseFile);
    // To be called before a copy is written (after setOrigin): takes the
    // copy's lock and records beside the copy ("<copy>.fall") which case
    // file it belongs to, so a copy a kill leaves always names its case.
    static void claimCopy();
    // To be called after a copy was written: claims it and notes the time.
    static void noteWritten();
    // Removes the copy and its lock; the time goes back to 00:00:00.
    static void cleanUp();

    // Copies left by instances that are gone, newest first; with a case
    // file, only the copies of that case.
    static QStringList recoverableCopies(const QString& caseFile = QString());
    // The case file a copy belongs to, empty when it had none.
    static QString originOf(const QString& copy);
    // Takes a crashed instance's copy over while its data are recovered
    // (its lock, so no other instance offers it). False when another
    // instance took it first.
    static bool adoptCopy(const QString& copy);
    // Removes a copy of a crashed instance with its lock and its note.
    static void discardCopy(const QString& copy);
    // Removes the copy taken over with adoptCopy: its data are saved now.
    static void discardAdopted();

    // Set while the open case was loaded from an auto-save copy; the loader
    // sets and clears it.
    static bool isInRecoverAutoSave();
    static void setInRecoverAutoSave(bool on);
};

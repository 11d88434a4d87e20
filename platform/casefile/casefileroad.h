#pragma once
// The steps around reading and writing a case that the main window adds to
// the platform's reader and writer: the second read of a takeover load
// between wage-tax reduction and tax preview, the reset of auto-save and
// lock after a takeover load, the rule that a write of the auto-save copy is
// no real save, and the lock taken before each save and kept after a real one. The window hands
// in what is its own (reader and writer, what-if mode, status flags, the
// auto-save timer) as hooks, so the road runs and is tested without it.
#include <platform/casefile/casefile.h>

#include <functional>

class CaseFileRoad
{
public:
    struct Hooks {
        std::function<DB_ERROR(const QString&, ProjektIndex, VORJAHRESDATEN,
                               DateiFabrik::VarkelProjectInfoInfoCollection*, unsigned long)>
            read;                                              // default: kx_ladenDB
        std::function<DB_ERROR(const QString&, ProjektIndex)> write; // default: kx_sichernDB
        std::function<bool()> whatIfMode;                      // default: off
        std::function<bool()> ioTest;                          // default: off
        std::function<void(quint32)> clearStatusFlags;         // status flags 1 and 2 of the window
        std::function<void()> restartAutoSaveTimer;            // the periodic timer after a takeover load
        std::function<void()> loaded;                          // told after every read (navigation history)
    };

    // Status flags of the window the road clears.
    static constexpr quint32 RestoredFromAutoSave = 1;
    static constexpr quint32 WriteProtected = 2;
    // Load flags that suppress the immediate auto-save copy after a takeover load.
    static constexpr unsigned long NoAutoSaveAfterLoad = 0x2 | 0x4 | 0x8;

    explicit CaseFileRoad(Hooks hooks);

    // Reads through the reader; a takeover load (kind 1) that answers -7 for
    // a tax-preview file in wage-tax reduction mode (or the other way round)
    // is read once more as the case itself. After a successful takeover
    // load (also -11) auto-save and lock are reset and, unless the flags or
    // the what-if mode forbid it, a fresh auto-save copy is written.
    DB_ERROR load(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                  DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags);
    // Writes through the writer. Every write but the auto-save copy takes
    // the file's lock first and holds it through the save; when another
    // instance holds it, nothing is written and the answer is ErrLocked. A
    // write to the auto-save name, in what-if mode or in the I/O test
    // leaves lock, auto-save and status flags alone (the auto-save copy
    // also keeps the case's save-needed mark), and so does a write of a
    // slot other than the active one (a copy); a real save keeps the lock
    // of the written file (releasing the old one), writes a fresh copy
    // under it and removes a recovered copy.
    DB_ERROR save(const QString& path, ProjektIndex index);

    // Writes the auto-save copy of the active case now (no real save).
    DB_ERROR writeAutoSaveCopy();

private:
    Hooks m_hooks;
};

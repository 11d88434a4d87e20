/*
 * Keeps one lock for the open case in a process-wide state, and lends or takes locks for single
 * saves. A path is made absolute before it is compared or given its lock suffix, so the state and
 * the guards agree on what counts as the same file. Save guards form a chain from the innermost
 * outwards, which lets a nested save lean on a lock already held. A guard's own lock lives until
 * its end unless commit moves it into the state.
 */
#include "caselock.h"

#include <platform/core/casefileformat.h>
#include <platform/system/lockfiles.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

struct State {
    std::unique_ptr<QLockFile> lock;
    QString caseFile;
    CaseLock::SaveGuard* guard = nullptr; // the innermost save guard alive
};

State& state()
{
    static State s;
    return s;
}

QString normalised(const QString& path)
{
    // With /home/a as the working directory, "b" and "/home/a/b" both give "/home/a/b" and so
    // share one lock.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QString CaseLock::lockPath(const QString& caseFile)
{
    return caseFile + QLatin1String(CaseFile::LockSuffix);
}

bool CaseLock::lock(const QString& caseFile)
{
    State& s = state();
    if (caseFile.isEmpty())
        return false;
    const QString file = normalised(caseFile);
    // Asked again for the file already held, the process would otherwise run into its own lock
    // file.
    if (s.lock && s.caseFile == file)
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath(file));
    if (!KltLockFiles::take(*lock, lockPath(file))) {
        if (lock->error() == QLockFile::LockFailedError)
            kx_logWarning(QStringLiteral("Die Datei %1 ist durch ein anderes Programm gesperrt").arg(file));
        else
            kx_logError(QStringLiteral("Die Sperrdatei für %1 konnte nicht angelegt werden").arg(file));
        return false;
    }
    // Only now that the new lock is held may the old one go; release() also clears the file name,
    // so it must come before the assignments.
    release();
    s.lock = std::move(lock);
    s.caseFile = file;
    return true;
}

void CaseLock::release()
{
    State& s = state();
    s.lock.reset(); // unlocks and removes the file
    s.caseFile.clear();
}

QString CaseLock::lockedFile()
{
    return state().caseFile;
}

bool CaseLock::isLockedByOther(const QString& caseFile)
{
    if (caseFile.isEmpty())
        return false;
    const QString file = normalised(caseFile);
    const State& s = state();
    if (s.lock && s.caseFile == file)
        return false;
    const QString lck = lockPath(file);
    // Taking the probe would create a lock file, so a missing one is answered first.
    if (!QFileInfo::exists(lck))
        return false;
    QLockFile probe(lck);
    if (KltLockFiles::take(probe, lck)) {
        // A stale lock of a crashed instance: it is gone now.
        probe.unlock();
        return false;
    }
    // A live holder, or a lock file we may not even look at: either way the
    // case is not ours to write.
    return probe.error() == QLockFile::LockFailedError || probe.error() == QLockFile::PermissionError;
}

bool CaseLock::take(QLockFile& lock, const QString& lockFile)
{
    return KltLockFiles::take(lock, lockFile);
}

QString CaseLock::holderText(const QString& caseFile)
{
    if (caseFile.isEmpty())
        return QString();
    QLockFile probe(lockPath(normalised(caseFile)));
    qint64 pid = 0;
    QString host, app;
    if (!probe.getLockInfo(&pid, &host, &app))
        return QString();
    // Host and program go in through one arg() call, so a "%3" inside a host name is not taken for
    // a placeholder.
    return QStringLiteral("Prozess %1 auf Rechner %2, Programm %3")
        .arg(pid)
        .arg(host.isEmpty() ? QStringLiteral("(unbekannt)") : host, app.isEmpty() ? QStringLiteral("(unbekannt)") : app);
}

CaseLock::SaveGuard::SaveGuard(const QString& caseFile) : m_file(normalised(caseFile))
{
    if (caseFile.isEmpty())
        return;
    State& s = state();
    m_enclosing = s.guard;
    // A guard that fails below stays in the chain too; the search skips it because its m_locked is
    // false.
    s.guard = this;
    if (s.lock && s.caseFile == m_file) {
        m_locked = true; // the case's own lock covers this save
        return;
    }
    for (SaveGuard* g = m_enclosing; g; g = g->m_enclosing) {
        if (g->m_locked && g->m_file == m_file) {
            m_outer = g;
            m_locked = true;
            return;
        }
    }
    auto lock = std::make_unique<QLockFile>(lockPath(m_file));
    if (!KltLockFiles::take(*lock, lockPath(m_file))) {
        // A permission error leaves this false, though isLockedByOther() answers true for it.
        m_heldByOther = lock->error() == QLockFile::LockFailedError;
        if (m_heldByOther)
            kx_logWarning(QStringLiteral("Die Datei %1 ist durch ein anderes Programm gesperrt (%2)")
                              .arg(m_file, holderText(m_file)));
        else
            kx_logError(QStringLiteral("Die Sperrdatei für %1 konnte nicht angelegt werden").arg(m_file));
        return;
    }
    m_lock = std::move(lock);
    m_locked = true;
}

CaseLock::SaveGuard::~SaveGuard()
{
    // An uncommitted lock is released with its QLockFile.
    State& s = state();
    // Guards must end in the reverse order of their making; an empty path was never chained, so
    // nothing is undone for it.
    if (s.guard == this)
        s.guard = m_enclosing;
}

void CaseLock::SaveGuard::commit()
{
    if (m_outer) {
        // The lock belongs to the outer guard; its own later commit finds m_lock moved away and
        // does nothing.
        m_outer->commit();
        return;
    }
    if (!m_locked || !m_lock)
        return;
    State& s = state();
    release();
    s.lock = std::move(m_lock);
    s.caseFile = m_file;
}

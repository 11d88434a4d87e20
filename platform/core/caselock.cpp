#include "caselock.h"

#include "casefileformat.h"

#include <platform/system/log.h>

#include <QFileInfo>
#include <QLockFile>

#include <memory>

namespace {

struct State {
    std::unique_ptr<QLockFile> lock;
    QString caseFile;
};

State& state()
{
    static State s;
    return s;
}

QString normalised(const QString& path)
{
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
    const QString file = normalised(caseFile);
    if (s.lock && s.caseFile == file)
        return true;
    release();
    if (caseFile.isEmpty())
        return false;
    auto lock = std::make_unique<QLockFile>(lockPath(file));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            kx_logWarning(QStringLiteral("Die Datei %1 ist durch ein anderes Programm gesperrt").arg(file));
        else
            kx_logError(QStringLiteral("Die Sperrdatei für %1 konnte nicht angelegt werden").arg(file));
        return false;
    }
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
    if (!QFileInfo::exists(lck))
        return false;
    QLockFile probe(lck);
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        // A stale lock of a crashed instance: it is gone now.
        probe.unlock();
        return false;
    }
    // A live holder, or a lock file we may not even look at: either way the
    // case is not ours to write.
    return probe.error() == QLockFile::LockFailedError || probe.error() == QLockFile::PermissionError;
}

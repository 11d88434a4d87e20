#include "lockfiles.h"

#include "log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace KltLockFiles {

namespace {

// Whether any process this user may look at has the file open (a lock
// holder keeps its lock file open while it holds it).
bool heldOpen(const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        const QStringList entries = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : entries) {
            if (QFile::symLinkTarget(fds.filePath(fd)) == target)
                return true;
        }
    }
    return false;
}

// Whether nobody holds the native lock on the file.
bool nativeLockFree(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // also drops the probe's own lock
    return free;
}

// QLockFile takes a stale lock over under a lock of its own, "<lock>.rmlock"
// (and that one's under "<lock>.rmlock.rmlock"); a process killed meanwhile
// leaves them. Those whose holder is gone are removed, the deepest first.
void removeTakeoverLeftovers(const QString& lockFile)
{
    const QString rm = lockFile + QStringLiteral(".rmlock");
    for (const QString& leftover : {rm + QStringLiteral(".rmlock"), rm}) {
        if (!QFileInfo::exists(leftover))
            continue;
        QLockFile probe(leftover);
        if (take(probe, leftover)) {
            probe.unlock(); // removes it
            kx_logInfo(QStringLiteral("Verwaiste Sperrdatei %1 entfernt").arg(leftover));
        }
    }
}

} // namespace

// tryLock, and a lock file that cannot be read (empty or garbled after a
// power cut) taken over when no process holds it: QLockFile alone would
// keep such a file for ever, as locks here never go stale by age.
bool take(QLockFile& lock, const QString& lockFile)
{
    lock.setStaleLockTime(0);
    if (!lockFile.endsWith(QLatin1String(".rmlock")))
        removeTakeoverLeftovers(lockFile);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app))
        return false; // a readable lock of a live instance
    if (heldOpen(lockFile) || !nativeLockFree(lockFile))
        return false;
    kx_logWarning(QStringLiteral("Die Sperrdatei %1 ist leer oder nicht lesbar und wird von keinem Programm gehalten; "
                                 "sie wird als verwaist entfernt.")
                      .arg(lockFile));
    if (!QFile::remove(lockFile))
        return false;
    return lock.tryLock(0);
}

bool removeStale(const QString& lockFile)
{
    if (!QFileInfo::exists(lockFile)) {
        removeTakeoverLeftovers(lockFile);
        return true;
    }
    QLockFile probe(lockFile);
    if (!take(probe, lockFile))
        return false;
    probe.unlock(); // removes it
    kx_logInfo(QStringLiteral("Verwaiste Sperrdatei %1 entfernt").arg(QDir::toNativeSeparators(lockFile)));
    return true;
}

} // namespace KltLockFiles

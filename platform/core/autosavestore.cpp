/*
 * Keeps track of this instance's automatic backup copy: its path, when it was last written, and a
 * lock file beside it that shows the copy is in use. After a write, noteWritten takes the lock and
 * records the time that isDue measures from; cleanUp deletes the copy and gives the lock up.
 * recoverableCopies lists other copies in the same folder whose lock can be taken, which means no
 * running instance holds them.
 */
#include "autosavestore.h"

#include "casefileformat.h"

#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace {

struct State {
    QString name;
    zTime lastTime = zTime(0, 0, 0);
    QDateTime lastWritten;
    std::unique_ptr<QLockFile> guard;
    bool inRecover = false;
};

State& state()
{
    static State s;
    return s;
}

QString lockOf(const QString& copy)
{
    return copy + QLatin1String(CaseFile::LockSuffix);
}

} // namespace

QString AutoSaveStore::autoSaveFolder()
{
    const State& s = state();
    if (!s.name.isEmpty())
        return QFileInfo(s.name).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/autosave");
}

QString AutoSaveStore::autoSaveName()
{
    const State& s = state();
    if (!s.name.isEmpty())
        return s.name;
    // The process id keeps the default names of instances running side by side apart.
    return autoSaveFolder() + QStringLiteral("/autosave-%1%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QLatin1String(CaseFile::FileExtension));
}

void AutoSaveStore::setAutoSaveName(const QString& path)
{
    State& s = state();
    // The lock belongs to the old path. Dropping it lets the next noteWritten lock the new one,
    // since that only locks while no guard is held.
    s.guard.reset();
    s.name = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

bool AutoSaveStore::isAutoSaveName(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(autoSaveName()).absoluteFilePath();
}

zTime AutoSaveStore::autoSaveTime(const zTime& t)
{
    State& s = state();
    const zTime previous = s.lastTime;
    if (t.isValid())
        s.lastTime = t;
    return previous;
}

bool AutoSaveStore::isDue(int intervalMs)
{
    const State& s = state();
    return !s.lastWritten.isValid() || s.lastWritten.msecsTo(QDateTime::currentDateTime()) >= intervalMs;
}

void AutoSaveStore::noteWritten()
{
    State& s = state();
    const QString copy = autoSaveName();
    if (!s.guard) {
        auto guard = std::make_unique<QLockFile>(lockOf(copy));
        // Zero turns off expiry by age; otherwise another instance could take over the lock of a
        // long-running one. A lock left by a process that has ended can still be taken.
        guard->setStaleLockTime(0);
        if (guard->tryLock(0))
            s.guard = std::move(guard);
        else
            kx_logWarning(QStringLiteral("Die Sperre der automatischen Sicherung %1 konnte nicht gesetzt werden").arg(copy));
    }
    s.lastWritten = QDateTime::currentDateTime();
    s.lastTime = zTime(s.lastWritten.time());
}

void AutoSaveStore::cleanUp()
{
    State& s = state();
    const QString copy = autoSaveName();
    if (QFileInfo::exists(copy) && !QFile::remove(copy))
        kx_logError(QStringLiteral("Die automatische Sicherung %1 konnte nicht entfernt werden").arg(copy));
    // Released only after the deletion, so that another instance cannot list the copy while it is
    // being removed.
    s.guard.reset();
    s.lastTime = zTime(0, 0, 0);
    s.lastWritten = QDateTime();
}

QStringList AutoSaveStore::recoverableCopies()
{
    QDir dir(autoSaveFolder());
    const QString own = QFileInfo(autoSaveName()).absoluteFilePath();
    QStringList result;
    const auto entries = dir.entryInfoList({QStringLiteral("*") + QLatin1String(CaseFile::FileExtension)},
                                           QDir::Files, QDir::Time);
    for (const QFileInfo& fi : entries) {
        if (fi.absoluteFilePath() == own)
            continue;
        QLockFile probe(lockOf(fi.absoluteFilePath()));
        probe.setStaleLockTime(0);
        if (!probe.tryLock(0))
            continue; // its instance still runs
        // The probe only tests and reserves nothing, so another instance may find the same copy.
        probe.unlock();
        result << fi.absoluteFilePath();
    }
    return result;
}

bool AutoSaveStore::isInRecoverAutoSave()
{
    return state().inRecover;
}

void AutoSaveStore::setInRecoverAutoSave(bool on)
{
    state().inRecover = on;
}

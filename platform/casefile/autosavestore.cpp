#include "autosavestore.h"

#include "caselock.h"

#include <platform/core/casefileformat.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>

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
    QString origin;
    QString adopted;                        // a crashed instance's copy being recovered
    std::unique_ptr<QLockFile> adoptedGuard;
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

QString noteOf(const QString& copy)
{
    return copy + QStringLiteral(".fall");
}

void removeCopyFiles(const QString& copy)
{
    for (const QString& f : {copy, noteOf(copy)}) {
        if (QFileInfo::exists(f) && !QFile::remove(f))
            kx_logError(QStringLiteral("Die automatische Sicherung %1 konnte nicht entfernt werden").arg(f));
    }
}

// Temporaries of notes a kill ended while they were written: those of the
// note writer (".quonsave-…") and those earlier versions left
// ("<copy>.fall.XXXXXX"), when no running instance writes that note.
void removePartialNotes(const QDir& dir, const QString& own)
{
    KltSafeFile::removeStaleTemporaries(QFile::encodeName(dir.absolutePath()));
    const auto partial = dir.entryInfoList({noteOf(QStringLiteral("*") + QLatin1String(CaseFile::FileExtension))
                                            + QStringLiteral(".??????")},
                                           QDir::Files | QDir::Hidden);
    for (const QFileInfo& fi : partial) {
        const QString temp = fi.absoluteFilePath();
        const QString copy = temp.left(temp.size() - int(noteOf(QString()).size()) - 7);
        if (copy == state().adopted)
            continue;
        QLockFile probe(lockOf(copy));
        if (copy != own && !CaseLock::take(probe, lockOf(copy)))
            continue;
        if (!QFile::remove(temp))
            kx_logError(QStringLiteral("Der Rest einer Notiz der automatischen Sicherung %1 konnte nicht entfernt werden").arg(temp));
        if (copy != own)
            probe.unlock();
    }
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
    return autoSaveFolder() + QStringLiteral("/autosave-%1%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QLatin1String(CaseFile::FileExtension));
}

void AutoSaveStore::setAutoSaveName(const QString& path)
{
    State& s = state();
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

bool AutoSaveStore::prepareFolder()
{
    const QString folder = QFileInfo(autoSaveName()).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    // The copies hold the user's tax data: only the user may read them.
    if (QDir().mkpath(folder)
        && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return true;
    kx_logError(QStringLiteral("Der Ordner der automatischen Sicherung %1 konnte nicht angelegt werden").arg(folder));
    return false;
}

void AutoSaveStore::setOrigin(const QString& caseFile)
{
    state().origin = caseFile.isEmpty() ? QString() : QFileInfo(caseFile).absoluteFilePath();
}

void AutoSaveStore::claimCopy()
{
    State& s = state();
    const QString copy = autoSaveName();
    if (!s.guard) {
        auto guard = std::make_unique<QLockFile>(lockOf(copy));
        if (CaseLock::take(*guard, lockOf(copy)))
            s.guard = std::move(guard);
        else
            kx_logWarning(QStringLiteral("Die Sperre der automatischen Sicherung %1 konnte nicht gesetzt werden").arg(copy));
    }
    // The note's temporary is the user's alone too and is swept by the next
    // write in the folder when a kill leaves it.
    removePartialNotes(QDir(QFileInfo(copy).absolutePath()), QFileInfo(copy).absoluteFilePath());
    if (!KltSafeFile::write(noteOf(copy), s.origin.toUtf8()))
        kx_logWarning(QStringLiteral("Zur automatischen Sicherung %1 konnte der Fall nicht vermerkt werden").arg(copy));
}

void AutoSaveStore::noteWritten()
{
    State& s = state();
    claimCopy(); // again: a caller that did not claim before, or a note lost meanwhile
    // The copy holds the whole case: only the user may read it, whatever the umask.
    KltPrivateFiles::narrowFile(autoSaveName());
    KltPrivateFiles::narrowFile(noteOf(autoSaveName()));
    s.lastWritten = QDateTime::currentDateTime();
    s.lastTime = zTime(s.lastWritten.time());
}

void AutoSaveStore::cleanUp()
{
    State& s = state();
    const QString copy = autoSaveName();
    removeCopyFiles(copy);
    s.guard.reset();
    s.lastTime = zTime(0, 0, 0);
    s.lastWritten = QDateTime();
}

QStringList AutoSaveStore::recoverableCopies(const QString& caseFile)
{
    QDir dir(autoSaveFolder());
    const QString own = QFileInfo(autoSaveName()).absoluteFilePath();
    const QString wanted = caseFile.isEmpty() ? QString() : QFileInfo(caseFile).absoluteFilePath();
    QStringList result;
    // A lock whose copy never got written (a kill between the two) and
    // whose holder is gone is removed.
    const auto locks = dir.entryInfoList({QStringLiteral("*") + QLatin1String(CaseFile::FileExtension)
                                          + QLatin1String(CaseFile::LockSuffix)},
                                         QDir::Files);
    for (const QFileInfo& fi : locks) {
        const QString lock = fi.absoluteFilePath();
        const QString copy = lock.left(lock.size() - int(qstrlen(CaseFile::LockSuffix)));
        if (QFileInfo::exists(copy) || copy == own || copy == state().adopted)
            continue;
        QLockFile probe(lock);
        if (CaseLock::take(probe, lock))
            probe.unlock();
    }
    removePartialNotes(dir, own);
    // Likewise a case note whose copy never got written or was removed, when
    // no running instance holds the copy's lock.
    const auto notes = dir.entryInfoList({noteOf(QStringLiteral("*") + QLatin1String(CaseFile::FileExtension))}, QDir::Files);
    for (const QFileInfo& fi : notes) {
        const QString note = fi.absoluteFilePath();
        const QString copy = note.left(note.size() - int(noteOf(QString()).size()));
        if (QFileInfo::exists(copy) || copy == own || copy == state().adopted)
            continue;
        QLockFile probe(lockOf(copy));
        if (!CaseLock::take(probe, lockOf(copy)))
            continue; // its instance still runs and writes the copy
        if (!QFile::remove(note))
            kx_logError(QStringLiteral("Die Notiz der automatischen Sicherung %1 konnte nicht entfernt werden").arg(note));
        probe.unlock();
    }
    const auto entries = dir.entryInfoList({QStringLiteral("*") + QLatin1String(CaseFile::FileExtension)},
                                           QDir::Files, QDir::Time);
    for (const QFileInfo& fi : entries) {
        const QString copy = fi.absoluteFilePath();
        if (copy == own || copy == state().adopted)
            continue;
        if (!wanted.isEmpty() && originOf(copy) != wanted)
            continue;
        QLockFile probe(lockOf(copy));
        if (!CaseLock::take(probe, lockOf(copy)))
            continue; // its instance still runs
        probe.unlock();
        result << copy;
    }
    return result;
}

QString AutoSaveStore::originOf(const QString& copy)
{
    QFile note(noteOf(copy));
    if (!note.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(note.read(64 * 1024)).trimmed();
}

bool AutoSaveStore::adoptCopy(const QString& copy)
{
    State& s = state();
    const QString file = QFileInfo(copy).absoluteFilePath();
    if (s.adopted == file)
        return true;
    auto guard = std::make_unique<QLockFile>(lockOf(file));
    if (!CaseLock::take(*guard, lockOf(file)))
        return false;
    s.adoptedGuard = std::move(guard);
    s.adopted = file;
    return true;
}

void AutoSaveStore::discardCopy(const QString& copy)
{
    State& s = state();
    const QString file = QFileInfo(copy).absoluteFilePath();
    if (file == s.adopted) {
        discardAdopted();
        return;
    }
    QLockFile probe(lockOf(file));
    if (!CaseLock::take(probe, lockOf(file)))
        return; // another instance took it meanwhile
    removeCopyFiles(file);
    probe.unlock();
}

void AutoSaveStore::discardAdopted()
{
    State& s = state();
    if (s.adopted.isEmpty())
        return;
    removeCopyFiles(s.adopted);
    s.adoptedGuard.reset(); // unlocks and removes the lock file
    s.adopted.clear();
}

bool AutoSaveStore::isInRecoverAutoSave()
{
    return state().inRecover;
}

void AutoSaveStore::setInRecoverAutoSave(bool on)
{
    state().inRecover = on;
}

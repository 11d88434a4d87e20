#include "kxautosave.h"

#include "kxcommonapplication.h"
#include "kxevent.h"
#include "kxmainwindow.h"

#include <platform/system/log.h>

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
struct AutoSaveState {
    QPointer<QTimer> timer;
    unsigned commandId = 0;
    int interval = 10 * 60 * 1000;
    AutoSave::Writer writer;
    QString file;
};
AutoSaveState& as()
{
    static AutoSaveState s;
    return s;
}

struct LockState {
    std::unique_ptr<QLockFile> lock;
    QString caseFile;
};
LockState& ls()
{
    static LockState s;
    return s;
}
} // namespace

void AutoSave::initAutoSave(int commandId)
{
    AutoSaveState& s = as();
    s.commandId = static_cast<unsigned>(commandId);
    if (!s.timer) {
        s.timer = new QTimer(QCoreApplication::instance());
        QObject::connect(s.timer, &QTimer::timeout, [] {
            QWidget* target = kxCommonApplication::commonMainWidget();
            if (!target)
                return;
            QCoreApplication::postEvent(
                target, new kxEvent(static_cast<QEvent::Type>(QEvent::User + 2), target, kxEvent::WM_TIMER, as().commandId, 0));
        });
    }
    s.timer->start(s.interval);
}

bool AutoSave::isArmed()
{
    return as().timer && as().timer->isActive();
}

unsigned AutoSave::commandId()
{
    return isArmed() ? as().commandId : 0xFFFFFFFFu;
}

void AutoSave::setInterval(int milliseconds)
{
    as().interval = milliseconds;
    if (isArmed())
        as().timer->start(milliseconds);
}

int AutoSave::interval()
{
    return as().interval;
}

int AutoSave::autoSave(kxCommonMainWindow*, int)
{
    AutoSaveState& s = as();
    if (!s.writer || s.file.isEmpty())
        return 0;
    if (!s.writer(s.file)) {
        kx_logError(QStringLiteral("Automatische Sicherung nach %1 fehlgeschlagen").arg(s.file));
        return 0;
    }
    return 1;
}

void AutoSave::cleanUpAutoSave()
{
    AutoSaveState& s = as();
    if (s.timer)
        s.timer->stop();
    if (!s.file.isEmpty() && QFile::exists(s.file) && !QFile::remove(s.file))
        kx_logError(QStringLiteral("Automatische Sicherung %1 konnte nicht entfernt werden").arg(s.file));
}

void AutoSave::setWriter(Writer writer)
{
    as().writer = std::move(writer);
}

void AutoSave::setAutoSaveFile(const QString& path)
{
    as().file = path;
}

QString AutoSave::autoSaveFile()
{
    return as().file;
}

bool LockFile::lockFile(const QString& caseFile)
{
    LockState& s = ls();
    if (s.lock && s.caseFile == caseFile)
        return true;
    cleanUpLockFile();
    auto lock = std::make_unique<QLockFile>(caseFile + QStringLiteral(".lck"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return false;
        kx_logError(QStringLiteral("Sperrdatei für %1 konnte nicht angelegt werden").arg(caseFile));
        return false;
    }
    s.lock = std::move(lock);
    s.caseFile = caseFile;
    return true;
}

QString LockFile::lockedFile()
{
    return ls().lock ? ls().caseFile : QString();
}

void LockFile::cleanUpLockFile()
{
    LockState& s = ls();
    s.lock.reset();  // unlocks and removes the file
    s.caseFile.clear();
}

/*
 * Runs the timed copies of the open case and brings them back after a crash. A timer tick becomes
 * an event for the main window, which comes back through autoSave; that writes with the registered
 * writer or through the window. Names, due times and claims of copies are kept by AutoSaveStore
 * and the case lock by CaseLock, so the state here is just the timer, its settings, the writer and
 * two flags. Recovery is separate from the timer and loads at most one copy.
 */
#include "kxautosave.h"

#include "kxcommonapplication.h"
#include "kxevent.h"
#include "kxmainwindow.h"

#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/caselock.h>
#include <platform/core/projektindex.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {
struct AutoSaveState {
    // The application owns the timer; the QPointer turns null when it is destroyed, so later
    // checks do not meet a dangling pointer.
    QPointer<QTimer> timer;
    unsigned argument = 0;
    // Milliseconds: 5 * 60 * 1000 = 300000, five minutes.
    int interval = 5 * 60 * 1000;
    AutoSave::Writer writer;
    bool writing = false;
    bool initialised = false; // armed once: a copy written at once restarts it
};
AutoSaveState& as()
{
    static AutoSaveState s;
    return s;
}
} // namespace

// A repeated call keeps the one timer, restarts its interval and takes over the new argument. The
// tick reads the argument from the shared state when it fires, so the existing connection carries
// the new value.
void AutoSave::initAutoSave(int argument)
{
    AutoSaveState& s = as();
    s.argument = static_cast<unsigned>(argument);
    s.initialised = true;
    if (!s.timer) {
        s.timer = new QTimer(QCoreApplication::instance());
        QObject::connect(s.timer, &QTimer::timeout, [] {
            QWidget* target = kxCommonApplication::commonMainWidget();
            if (!target)
                return;
            // Posted, not sent, so the tick returns at once and the work starts from the event
            // loop, which also takes ownership of the event. A tick without a main widget is
            // dropped and the timer runs on.
            QCoreApplication::postEvent(target, new kxEvent(static_cast<QEvent::Type>(QEvent::User + 2), target,
                                                            kxEvent::WM_TIMER, as().argument, 0));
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
    return isArmed() ? as().argument : 0xFFFFFFFFu;
}

// A running timer starts over with the full new interval; a stopped one stays stopped and uses the
// value at its next start. The due check in autoSave uses the same value.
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

int AutoSave::autoSave(kxCommonMainWindow* window, int reason)
{
    AutoSaveState& s = as();
    // Only a negative reason skips the due check, so a tick that arrives soon after another copy
    // need not write again.
    if (reason >= 0 && !AutoSaveStore::isDue(s.interval))
        return 0;
    auto* project = dynamic_cast<ProjectMainWindowInterface*>(window);
    // A registered writer has precedence. The window serves only if it offers the project
    // interface and there is a case at the active index; with neither way open, the function
    // leaves before it touches folder, origin or claim.
    const bool throughWindow = !s.writer && project && GetSteuerPtr(ProjektIndex::activeIndex());
    if (!s.writer && !throughWindow)
        return 0;
    const QString file = AutoSaveStore::autoSaveName();
    // A fresh installation has no auto-save folder yet.
    AutoSaveStore::prepareFolder();
    // offerRecovery later reads this origin to name the case and give it back its file. It is
    // empty for a case that has no file name yet.
    AutoSaveStore::setOrigin(project ? project->getFName(0) : QString());
    AutoSaveStore::claimCopy();
    // Set just around the write, so code called from the writer or from saveProjectFile can ask
    // isInAutoSave().
    s.writing = true;
    const bool written = s.writer ? s.writer(file)
                                  : project->saveProjectFile(file, ProjektIndex::activeIndex()) >= 0;
    s.writing = false;
    if (!written) {
        kx_logError(QStringLiteral("Automatische Sicherung nach %1 fehlgeschlagen").arg(file));
        return 0;
    }
    // Reached only after a successful write, so a failed attempt is not recorded as a copy.
    AutoSaveStore::noteWritten();
    // Restarts a timer that cleanUpAutoSave stopped. A periodic call does not do this, nor does a
    // copy written before initAutoSave was ever called.
    if (reason < 0 && s.initialised && !isArmed() && s.timer)
        s.timer->start(s.interval);
    return 1;
}

bool AutoSave::isInAutoSave()
{
    return as().writing;
}

// The timer stops first, so no new tick is produced once the copy is gone. It is kept, not
// deleted, which lets an immediate autoSave start it again.
void AutoSave::cleanUpAutoSave()
{
    if (as().timer)
        as().timer->stop();
    AutoSaveStore::cleanUp();
}

void AutoSave::setWriter(Writer writer)
{
    as().writer = std::move(writer);
}

QString AutoSave::autoSaveFile()
{
    return AutoSaveStore::autoSaveName();
}

// A file this instance already holds is not locked a second time. The paths are compared as plain
// strings, so a different spelling of the same file goes on to CaseLock::lock.
bool LockFile::lockFile(const QString& caseFile)
{
    if (CaseLock::lockedFile() == caseFile)
        return true;
    return CaseLock::lock(caseFile);
}

QString LockFile::lockedFile()
{
    return CaseLock::lockedFile();
}

void LockFile::cleanUpLockFile()
{
    CaseLock::release();
}

// ---- case files

bool AutoSave::isAutoSaveName(const QString& path)
{
    return AutoSaveStore::isAutoSaveName(path);
}

void AutoSave::setAutoSaveFile(const QString& path)
{
    AutoSaveStore::setAutoSaveName(path);
}

zTime AutoSave::autoSaveTime(const zTime& t)
{
    return AutoSaveStore::autoSaveTime(t);
}

bool AutoSave::isInRecoverAutoSave()
{
    return AutoSaveStore::isInRecoverAutoSave();
}

bool LockFile::isLocked(const QString& caseFile)
{
    return CaseLock::isLockedByOther(caseFile);
}

// ---- recovery

namespace {
QString recoveryText(const QString& copy, const QString& origin)
{
    const QString when = QFileInfo(copy).lastModified().toString(QStringLiteral("dd.MM.yyyy 'um' HH:mm 'Uhr'"));
    const QString which = origin.isEmpty() ? QStringLiteral("Für einen Fall ohne Dateinamen")
                                           : QStringLiteral("Für den Fall \"%1\"").arg(KltServices::literalText(origin));
    // Both texts are inserted by one arg call, so a "%2" inside a file name is not mistaken for
    // the place of the date.
    return QStringLiteral("%1 gibt es eine automatische Sicherung vom %2 mit Änderungen, die nicht gespeichert wurden: "
                          "das Programm wurde unerwartet beendet.\n\n"
                          "Möchten Sie die automatische Sicherung jetzt öffnen? Bei \"Nein\" wird sie gelöscht.")
        .arg(which, when);
}
} // namespace

int AutoSave::offerRecovery(kxCommonMainWindow* window, const QString& caseFile)
{
    auto* project = dynamic_cast<ProjectMainWindowInterface*>(window);
    if (!project)
        return 0;
    const QStringList copies = AutoSaveStore::recoverableCopies(caseFile);
    // The first accepted copy ends the loop, whether it loads or not. With three copies, declining
    // the first and taking the second deletes the first and loads the second; the third is neither
    // offered nor removed.
    for (const QString& copy : copies) {
        const QString origin = AutoSaveStore::originOf(copy);
        if (!AutoSaveStore::adoptCopy(copy))
            continue; // another instance is recovering it
        const int answer =
            KltServices::Message::yesNoQuestion(window, QStringLiteral("Automatische Sicherung"),
                                                recoveryText(copy, origin), KLT::DialogButton::Yes);
        // Any answer other than Yes deletes the copy for good, then the next one is offered.
        if (answer != int(KLT::DialogButton::Yes)) {
            AutoSaveStore::discardCopy(copy);
            kx_logInfo(QStringLiteral("Automatische Sicherung %1 verworfen").arg(copy));
            continue;
        }
        const DB_ERROR r =
            project->loadProjectFile(copy, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0);
        if (!CaseFile::isSuccess(r)) {
            // Kept for a later try; the user is told why it did not open.
            KltServices::Message::message(window, QStringLiteral("Fehler"),
                                          QStringLiteral("Die automatische Sicherung konnte nicht geöffnet werden. %1")
                                              .arg(CaseFile::errorText(r)));
            return -1;
        }
        // The recovered case answers to its own file again; the copy goes
        // once the case is saved.
        project->setFName(origin);
        // Its next save over the case's file asks when another instance
        // saved there since the recovery.
        if (!origin.isEmpty())
            CaseFile::noteKnownState(origin);
        kx_logInfo(QStringLiteral("Automatische Sicherung %1 wiederhergestellt").arg(copy));
        return 1;
    }
    // No copy was found, or those found were declined or could not be adopted.
    return 0;
}

// Case files, takeover, import and export of the main window.
//
// For now each member does the least its callers rely on; the case-file,
// takeover and import code fills them in place. What each does now is said
// at the member.
#include "kxqvkmainwindow.h"
#include "notavailable.h"

#include <QFileInfo>

#include <QFile>

#include "commandids.h"

#include <platform/core/varkelparameter.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QApplication>

// The mode predicates and the client text are in quonmandant.cpp, the what-if
// mode in quonplanspiel.cpp, the interview switch in quonlotse.cpp.

void kxQvkMainWindow::afterCaseLoaded(bool)
{
    // For now only the GUI update the after-load hook asks for.
    updateGui(0x28);
}

void kxQvkMainWindow::slotDoAfterLaden()
{
    // For now: the GUI rebuild after opening comes with the command handling.
    setMainCaption();
}

bool kxQvkMainWindow::closeSpecialViews()
{
    // Only the what-if part; leaveSpecialViews leaves the special viewers.
    return m_planspielModus && leavePlanspielModus(false);
}

int kxQvkMainWindow::startDue(kxCommandEvt*)
{
    // The takeover run is not built yet: the user is told, nothing is taken
    // over; 0 = did not run.
    kxNotAvailable::tell(this, QStringLiteral("Die Datenübernahme"));
    return 0;
}

int kxQvkMainWindow::stapelDatenuebernahme(kxCommandEvt*)
{
    // For now: no batch takeover yet; 0 = cancelled.
    return 0;
}

int kxQvkMainWindow::runDatenuebernahmeAusProgrammAuswahl(const QString&)
{
    // The takeover wizard is not built yet: nothing is taken over.
    kxNotAvailable::tell(this, QStringLiteral("Die Datenübernahme"));
    return 0;
}

int kxQvkMainWindow::fOpen_Import_DUE_VA(kxCommandEvt*)
{
    kxNotAvailable::tell(this, QStringLiteral("Die Übernahme der Umsatzsteuer-Voranmeldungen"));
    return 1;
}

int kxQvkMainWindow::fOpen_Import_DUE_ZM(kxCommandEvt*)
{
    kxNotAvailable::tell(this, QStringLiteral("Die Übernahme der Zusammenfassenden Meldungen"));
    return 1;
}

int kxQvkMainWindow::startTeilDue(kxCommandEvt*)
{
    // For now: no partial takeover yet.
    return 0;
}

int kxQvkMainWindow::openHandbuch(kxCommandEvt*)
{
    // For now: no handbook viewer yet.
    return 0;
}

void kxQvkMainWindow::deleteFileAfterDue()
{
    // The cash-basis start left its temporary case file ("eurtmp..."): it
    // goes, and the case waits for a name of the user's.
    if (!KLT::Project::isModiActive(0x200))
        return;
    const QString file = getFName(0);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        if (!QFile::remove(file))
            kx_logWarning(QStringLiteral("Temporäre Datei %1 konnte nicht gelöscht werden").arg(file));
        setFName(QString());
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex())) {
            steuer->fileProperties().remove(QStringLiteral("FallName"));
            steuer->fileProperties().remove(QStringLiteral("FallSpeicherort"));
        }
        m_eurStart = false;
    }
    speichernFrageAfterDatenuebernameDialog();
}

void kxQvkMainWindow::speichernFrageAfterDatenuebernameDialog()
{
    // For now: the save question after a takeover comes with the takeover.
    setMainCaption();
}

void kxQvkMainWindow::askForSaveAfterDUE()
{
    speichernFrageAfterDatenuebernameDialog();
}

// importFromOtherPrograms, the import dispatcher, is in quonimport.cpp.

void kxQvkMainWindow::uebernahmeAusEUR(int cmd, QString dlgpath, bool)
{
    // For now: no takeover from the cash-basis module yet; logged.
    kx_logInfo(QStringLiteral("uebernahmeAusEUR: %1 %2").arg(cmd).arg(dlgpath));
}

void kxQvkMainWindow::uebernahmeAusEURfuerMOSS()
{
    // For now: no takeover from the cash-basis module yet.
}

void kxQvkMainWindow::doRegelmaessigBuchenAfterLoad()
{
    // For now: no logbook or account module yet, so no regular bookings run.
}

void kxQvkMainWindow::bearbeiten_activated(int commandId)
{
    // For now: the Edit menu marks the change as the handler does; its actions come with it.
    Q_UNUSED(commandId);
    m_changeMarker = 1;
}

void kxQvkMainWindow::openKalender(int&)
{
    // For now: no appointment calendar yet.
}

// Case files, takeover, import and export of the main window.
//
// For now each member does the least its callers rely on; the case-file and
// import code fills them in place. What each does now is said at the member.
// The data takeover is in quoniov1.cpp.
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

int kxQvkMainWindow::startTeilDue(kxCommandEvt* event)
{
    // The partial takeover outside marriage mode; the starter registered at
    // start-up runs the wizard.
    return startTeilDueWizard(event, false, false);
}

int kxQvkMainWindow::openHandbuch(kxCommandEvt*)
{
    // For now: no handbook viewer yet.
    return 0;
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

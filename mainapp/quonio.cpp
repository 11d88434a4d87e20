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

bool kxQvkMainWindow::isClientManagementMode()
{
    return VarkelParameter::isMVMode();
}

bool kxQvkMainWindow::isAssociationMode()
{
    // For now: no association exchange exists, so never.
    return false;
}

bool kxQvkMainWindow::isPlatformCase()
{
    return isClientManagementMode();
}

bool kxQvkMainWindow::isPlanspielModus()
{
    return m_planspielModus;
}

int kxQvkMainWindow::switchPlanspielModus(kxCommandEvt* event, int)
{
    // For now only the flag: the what-if copy of the case comes with the case files.
    if (!event)
        return 0;
    switch (event->getCommandId()) {
    case cmd::PlanspielEin:
    case cmd::PlanspielUmschalten:
        m_planspielModus = event->getCommandId() == cmd::PlanspielEin ? true : !m_planspielModus;
        break;
    case cmd::PlanspielAus:
        m_planspielModus = false;
        break;
    default:
        return 0;
    }
    setMainCaption();
    return 1;
}

bool kxQvkMainWindow::endPlanspielModus(bool silent)
{
    if (!m_planspielModus)
        return false;
    if (!silent) {
        const int answer = KltServices::Message::yesNoQuestion(
            this, QStringLiteral("$TR(Planspielmodus) aktiv"),
            QStringLiteral("$TR(Der_Planspielmodus) ist aktiviert. Zum Ausführen der gewählten Funktion") +
                QStringLiteral(" muss $TR(der_Planspielmodus) zunächst ausgeschaltet werden. Soll $TR(der_Planspielmodus)") +
                QStringLiteral(" jetzt ausgeschaltet und mit der gewählten Funktion fortgefahren werden?"));
        if (answer != KLT::DialogButton::Yes)
            return m_planspielModus;
    }
    kxCommandEvt leave(this, cmd::PlanspielAus);
    switchPlanspielModus(&leave, 0);
    return m_planspielModus;
}

void kxQvkMainWindow::switchLotse(const bool& on, int)
{
    // For now only the option; asking where to start comes with the interview.
    kxOptionsGlobal::updateOptionData(DatenTyp(on ? 1 : 0), QStringLiteral("Lotse"), QString());
}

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
    // For now: only the what-if part; no special viewers exist yet.
    if (m_planspielModus && endPlanspielModus(false))
        return true;
    return false;
}

void kxQvkMainWindow::openDefaultDialog()
{
    // For now: the dialog engine that opens "DEFAULTDLG" is not there; logged.
    kx_logInfo(QStringLiteral("openDefaultDialog: DEFAULTDLG"));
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

// Start center, open dialog, cloud files and program modes of the main window.
//
// For now each member does the least its callers rely on; the start center,
// the open dialog and the mode switch fill them in place.
#include "kxqvkmainwindow.h"

#include <platform/system/log.h>

#include <QMetaObject>

int kxQvkMainWindow::handelModiSelection(unsigned long level, unsigned long command, int, int)
{
    // For now: no mode selection yet; logged. Callers use no result.
    kx_logInfo(QStringLiteral("handelModiSelection: %1 %2").arg(level).arg(command));
    return 0;
}

void kxQvkMainWindow::slotHandleModiSelection(PROGRAM_MODE mode, unsigned long, QString)
{
    // For now: the signal callers wait for; the switch itself comes with the mode switch.
    emit modeAboutToChanged(mode);
}

void kxQvkMainWindow::resetModiSelection()
{
    m_modeSelection = ModeSelection();
}

int kxQvkMainWindow::startDueForFile(PROGRAM_MODE, const QString&, int*, ProjektIndex, int*, int)
{
    // For now: no takeover yet; callers use no result.
    return 0;
}

void kxQvkMainWindow::openCase(const QString& casePath)
{
    // For now: the file name only; reading the case comes with the case files.
    setFName(casePath);
    setMainCaption();
}

void kxQvkMainWindow::selectDefaultViewer(const bool& flag)
{
    if (viewController())
        viewController()->selectDefaultViewer(true, flag);
}

// The start-center members (showBackStage, closeBackStage, backstageAction, ...)
// live in quonbackstage.cpp.

void kxQvkMainWindow::slotInitInfocenter(QWidget*)
{
    // For now: no info center yet.
}

void kxQvkMainWindow::nimbraAction(QString command)
{
    // For now: no cloud store yet; logged.
    kx_logInfo(QStringLiteral("nimbraAction: %1").arg(command));
}

void kxQvkMainWindow::cloudTimeout(QNetworkReply*, QTimer*)
{
    // For now: no cloud upload yet.
}

void kxQvkMainWindow::showCloudRibbonFlyout(const QRect&)
{
    // For now: no cloud flyout yet.
}

void kxQvkMainWindow::logoutCloudStep2()
{
    // For now: no cloud login yet.
}

void kxQvkMainWindow::onCloudUserLoginStateChanged()
{
    // For now: no cloud login yet.
}

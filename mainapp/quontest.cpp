// Test and debug harness of the main window.
//
// For now the regression runner and the developer views do the least: the
// runner reports that it ran no test, the views are logged.
#include "kxqvkmainwindow.h"

#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>

int kxQvkMainWindow::runAutomatedTests(const QStringList& projectList, const StartupSupportOptions&)
{
    // For now: no named tests are registered, so a test run ends at once with 0.
    kx_logInfo(QStringLiteral("runAutomatedTests: %1 Fälle, keine Tests eingerichtet").arg(projectList.size()));
    return 0;
}

int kxQvkMainWindow::runNamedTest()
{
    // For now: no named test exists; 0 as with no program parameters.
    return 0;
}

void kxQvkMainWindow::showSteuerberechnungVarListDlg()
{
    // For now: the computation's variables view comes with the tax computation; logged.
    kx_logInfo(QStringLiteral("showSteuerberechnungVarListDlg"));
}

void kxQvkMainWindow::showGetSteuerPtrVarListDlg()
{
    // For now: the case's variables view comes with the harness; logged.
    kx_logInfo(QStringLiteral("showGetSteuerPtrVarListDlg"));
}

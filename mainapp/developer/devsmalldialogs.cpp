#include <mainapp/developer/devsmalldialogs.h>

#include <mainapp/developer/debugcommands.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/databasecopydlg.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/monatesteuerjahrdebugdlg.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>

#include <QPointer>

namespace DevSmallDialogs {

namespace {

// Made on first use and kept for the rest of the process (the pointer
// notices should its parent window take it along).
QPointer<kxMonateSteuerjahrDebugDlg> g_monate;

// 75: shown when hidden, hidden when shown.
void toggleMonate()
{
    if (!g_monate)
        g_monate = new kxMonateSteuerjahrDebugDlg(kxCommonApplication::appMainWidget(false), Qt::WindowFlags());
    if (g_monate->isVisible()) {
        g_monate->hide();
        return;
    }
    g_monate->show();
    g_monate->raise();
}

// 76: modal over the darkened main window, released afterwards.
void copyDatabase(kxQvkMainWindow& window)
{
    auto* dialog = new kxDatabaseCopyDlg(kxCommonApplication::appMainWidget(false), Qt::WindowFlags());
    {
        KltServices::DarkenWidgetRAII darken(&window);
        KltServices::Interaction::execDialog(dialog);
    }
    delete dialog;
}

} // namespace

kxMonateSteuerjahrDebugDlg* monateDialog()
{
    return g_monate.data();
}

void registerAll()
{
    DebugCommands::add(75, [](kxQvkMainWindow&, int) { toggleMonate(); });
    DebugCommands::add(76, [](kxQvkMainWindow& w, int) { copyDatabase(w); });
}

} // namespace DevSmallDialogs

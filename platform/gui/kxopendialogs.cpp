// The open-dialogs walk of the main window: every dialog of the navigation
// tree is opened once, each from its own pass of the event loop so that the
// dialog before it has been shown and its queued work has run.
#include "kxmainwidgetfactory.h"
#include "kxmainwindow.h"
#include "kxnaviview.h"

#include <platform/system/log.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace {

// The dialog paths of the tree's visible dialog nodes, each once, in tree order.
QStringList dialogPaths()
{
    QStringList paths;
    if (const kxNaviTree_* tree = kxNaviTree_::getTree())
        for (const kxNaviNode& node : tree->nodes())
            if (node.kind == 0 && node.visible && !node.path.isEmpty() && !paths.contains(node.path))
                paths << node.path;
    return paths;
}

void openNext(QPointer<kxCommonMainWindow> window, QStringList paths, int index, int mode)
{
    if (!window)
        return;
    if (index >= paths.size()) {
        kx_logInfo(QStringLiteral("tryOpenDialogs: Ende, %1 Dialoge geöffnet").arg(paths.size()));
        if (mode == 0)
            QCoreApplication::quit();
        return;
    }
    const QString& path = paths.at(index);
    kx_logInfo(QStringLiteral("tryOpenDialogs: %1").arg(path));
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (!factory || !factory->openDialogByDlgPath(path))
        kx_logError(QStringLiteral("tryOpenDialogs: Dialog nicht geöffnet: %1").arg(path));
    QTimer::singleShot(0, window, [window, paths, index, mode] { openNext(window, paths, index + 1, mode); });
}

} // namespace

void kxCommonMainWindow::tryOpenDialogsStart(int mode)
{
    const QStringList paths = dialogPaths();
    kx_logInfo(QStringLiteral("tryOpenDialogs: %1 Dialoge").arg(paths.size()));
    QPointer<kxCommonMainWindow> window(this);
    QTimer::singleShot(0, this, [window, paths, mode] { openNext(window, paths, 0, mode); });
}

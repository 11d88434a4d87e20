// Start center of the main window: showing, hiding and closing it, and the
// command strings its buttons, links and the open dialog send.
#include "kxqvkmainwindow.h"

#include <platform/system/log.h>

#include <QMetaObject>

void kxQvkMainWindow::registerBackstageDialogs()
{
}

void kxQvkMainWindow::showBackStage()
{
    emit backstageShown();
}

void kxQvkMainWindow::showBackStageQueued()
{
    QMetaObject::invokeMethod(this, "showBackStage", Qt::QueuedConnection);
}

void kxQvkMainWindow::closeBackStage()
{
    closeBackStage(QString());
}

void kxQvkMainWindow::closeBackStage(const QString&)
{
    emit backstageClosed();
}

void kxQvkMainWindow::backstageAction(QString command)
{
    kx_logInfo(QStringLiteral("backstageAction: %1").arg(command));
}

// The router of the entry check and the tool dialogs.
#include "kxqvkmainwindow.h"

#include <platform/system/log.h>

int kxQvkMainWindow::Aufruf_von_Tools(kxCommandEvt* event)
{
    // For now: the plausibility list and the tool dialogs of the platform are
    // not there, so no id is this router's; the early handler passes the
    // tool ids on to the platform.
    if (event)
        kx_logInfo(QStringLiteral("Aufruf_von_Tools: %1 nicht verfügbar").arg(event->getCommandId()));
    return 0;
}

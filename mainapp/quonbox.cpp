#include "quonbox.h"

#include "kxqvkmainwindow.h"

#include <platform/gui/kxcommonapplication.h>
#include <services/finance/boxEinrichtung/boxeinrichtungwizard.h>

namespace kxBoxHooks {

void registerAll()
{
    BoxEinrichtungWizard::registerAtStartup();
    BoxEinrichtungWizard::setCaseFileQuery([]() -> QString {
        auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        return w ? w->getFName() : QString();
    });
    BoxEinrichtungWizard::setAfterSetup([] {
        if (auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget()))
            w->updateToolbar();
    });
    // The receipts' download stays unset: the case's booking table that
    // takes them is not built, and the wizard tells the user so.
}

} // namespace kxBoxHooks

void kxQvkMainWindow::startBoxEinrichtung()
{
    BoxEinrichtungWizard::start(this);
}

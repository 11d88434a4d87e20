/*
 * Ties the box set-up wizard to the main window through callbacks that supply the case file and
 * its cloud account and refresh the toolbar afterwards. The window is looked up at each call, so
 * registration does not need one to exist.
 */
#include "quonbox.h"

#include "kxqvkmainwindow.h"
#include "backstage/cloudfile.h"

#include <platform/core/nimbrautils.h>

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
    BoxEinrichtungWizard::setCloudCaseOwner([](QString& accountId, QString& accountName) {
        auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        const QString path = w ? w->getFName() : QString();
        // With no window, no file name or a path that is no Nimbra case, both output strings stay
        // untouched.
        if (path.isEmpty() || !kxNimbraUtils::isNimbraFall(path))
            return false;
        // The suffix follows the full file name: "a.b" is looked up as "a.b.acc".
        const cloudFile file = cloudFile::fromAccFile(path + QStringLiteral(".acc"));
        accountId = file.accountId;
        accountName = file.accountName;
        return true;
    });
    // The receipts come through the booking plug-in, registered at start-up.
}

} // namespace kxBoxHooks

void kxQvkMainWindow::startBoxEinrichtung()
{
    BoxEinrichtungWizard::start(this);
}

/*
 * Connects the box set-up wizard to the main window through callbacks, and lets the window open
 * the wizard. The state query is separate: it runs only for a signed-in account and logs a failure
 * instead of showing it.
 */
#include <mainapp/imports/documentbox.h>

#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/system/log.h>
#include <services/finance/boxEinrichtung/boxeinrichtungwizard.h>

namespace kxBoxHooks {

void registerAll()
{
    BoxEinrichtungWizard::registerAtStartup();
    // The window is looked up at each call and not captured, so a missing window, or one of
    // another class, gives an empty name here and no toolbar update below.
    BoxEinrichtungWizard::setCaseFileQuery([]() -> QString {
        auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        return w ? w->getFName() : QString();
    });
    BoxEinrichtungWizard::setAfterSetup([] {
        if (auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget()))
            w->updateToolbar();
    });
    BoxEinrichtungWizard::setCloudCaseOwner(&kxBankingHooks::cloudCaseOwner);
    // The receipts come through the booking plug-in, registered at start-up.
}

void askState()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !cloud->isConfigured() || !cloud->isLoggedIn())
        return;
    bool active = false;
    const kxCloudAccessManager::Error error = cloud->loadDokaloStatus(active);
    if (!error.isOk())
        kx_logWarning(QStringLiteral("Belegbox: Zustand nicht abgefragt: %1").arg(error.text()));
}

} // namespace kxBoxHooks

void kxQvkMainWindow::startBoxEinrichtung()
{
    BoxEinrichtungWizard::start(this);
}

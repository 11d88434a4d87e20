// The main window's visited pages of the navigation, the setting-change
// message, the association's connection property and the video browser.
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/videopopup.h>
#include <platform/core/datapath.h>
#include <platform/core/visitednodes.h>
#include <platform/elster/druck.h>
#include <platform/gui/kxevent.h>

void kxQvkMainWindow::addVisitedNode(QString path)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return;
    // A leading "-" is a mark, not part of the path: "-A" adds the path "A" with the last argument
    // true, a plain "A" adds it with false.
    if (path.startsWith(QLatin1Char('-')))
        kxVisitedNodes::add(steuer, kxPath(path.mid(1)), true);
    else
        kxVisitedNodes::add(steuer, kxPath(path), false);
}

void kxQvkMainWindow::removeVisitedNode(QString path)
{
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        kxVisitedNodes::remove(steuer, kxPath(path));
}

int kxQvkMainWindow::handleSettingChange(kxEvent* event)
{
    constexpr quint32 WM_SETTINGCHANGE = 0x1A;
    // The result is 0 on every way out, also after the printer list was renewed, so the return
    // value does not tell whether the message was used.
    if (!event || event->getMsgID() != WM_SETTINGCHANGE || !viewController())
        return 0;
    // The setting's name travels as the message's payload.
    const QString* text = event->payload<QString>();
    // A message without a payload, or with another setting's name, leaves the printer list alone.
    if (text && *text == QLatin1String("devices"))
        kxPrinterList::updateInstance();
    return 0;
}

bool kxQvkMainWindow::isEkvConnected() const
{
    kxAssociationExchange* ekv = kxAssociationExchange::instance();
    // Without an exchange object the answer is false, the same as for one that is not connected.
    return ekv && ekv->isConnected();
}

void kxQvkMainWindow::callVideoBrowser()
{
    VideoBrowser::call(QString(), 1, QString());
}

#include "cloudhooks.h"

#include "kxqvkmainwindow.h"
#include "modiselection.h"
#include "backstage/cloudfile.h"

#include <platform/core/cloudaccessmanager.h>
#include <platform/core/kltdateixml.h>
#include <platform/core/nimbrautils.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QFileInfo>

namespace kxCloudHooks {

namespace {

kltDateiXmlEntry entryOf(const QString& file)
{
    return kltDateiXml::instance()->getEntryByFilepathHash(kltDateiXmlEntry::hashOf(file));
}

// The service's text is shown as text, never read as markup.
void showError(QWidget* parent, const QString& what, const QString& detail)
{
    kltMessageError(parent, QStringLiteral("<p>%1</p><p>%2</p>").arg(what.toHtmlEscaped(), detail.toHtmlEscaped()), true,
                    QStringLiteral("Cloud"));
}

} // namespace

QString cloudName(const QString& file)
{
    if (!kxNimbraUtils::isNimbraFall(file))
        return QString();
    const kltDateiXmlEntry entry = entryOf(file);
    if (entry.getCloudFileId() > 0 && !entry.cloudFileDisplayText().isEmpty())
        return entry.cloudFileDisplayText();
    return QFileInfo(file).fileName();
}

void closeCurrent(QWidget* mainWindow)
{
    auto* window = qobject_cast<kxQvkMainWindow*>(mainWindow);
    const QString file = window ? window->getFName() : QString();
    if (!kxNimbraUtils::isNimbraFall(file))
        return;
    const QString keep = QStringLiteral("Die Arbeitskopie bleibt erhalten: %1").arg(file);
    const kltDateiXmlEntry entry = entryOf(file);
    if (entry.getCloudFileId() <= 0) {
        showError(mainWindow, QStringLiteral("Zu diesem Steuerfall ist keine Datei in der Cloud bekannt."), keep);
        return;
    }
    if (!kxCloudLoginDialog::ensureLoggedIn(mainWindow)) {
        showError(mainWindow, QStringLiteral("Der Steuerfall wurde nicht in die Cloud übertragen, weil Sie nicht angemeldet sind."), keep);
        return;
    }
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    kxCloudFileInfo info;
    info.fileId = entry.getCloudFileId();
    kxCloudAccessManager::Error error = cloud->upload(info.fileId, file);
    if (!error.isOk()) {
        showError(mainWindow, QStringLiteral("Der Steuerfall konnte nicht in die Cloud übertragen werden. %1").arg(keep),
                  error.text());
        return;
    }
    error = cloud->unlockFile(info);
    if (!error.isOk()) {
        showError(mainWindow, QStringLiteral("Der Steuerfall wurde übertragen, aber in der Cloud nicht wieder freigegeben."),
                  error.text());
        return;
    }
    kx_logInfo(QStringLiteral("Cloud: Datei %1 übertragen und freigegeben").arg(info.fileId));
}

void registerAll()
{
    KLT::CloudState::setCloudActiveQuery(&kxNimbraUtils::isCloudActive);
    kxCloudCases::setHooks(&kxNimbraUtils::isNimbraFall, &closeCurrent);
    kxQvkMainWindow::setCloudNameHook(&cloudName);
}

} // namespace kxCloudHooks

/*
 * Hands plain function pointers to three parts of the program, so they can ask about cloud state,
 * a file's cloud name or closing without calling the cloud client directly. Until registerAll has
 * run, none of these links is set here.
 */
#include <mainapp/casefiles/cloudhooks.h>

#include <mainapp/modes/modedecisions.h>
#include <mainapp/startcenterwindow/cloudfile.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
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

} // namespace

QString cloudName(const QString& file)
{
    if (!kxNimbraUtils::isNimbraFall(file))
        return QString();
    // Both a positive file id and a display text are needed; otherwise the local name serves, so
    // "/w/fall7.dat" gives "fall7.dat".
    const kltDateiXmlEntry entry = entryOf(file);
    if (entry.getCloudFileId() > 0 && !entry.cloudFileDisplayText().isEmpty())
        return entry.cloudFileDisplayText();
    return QFileInfo(file).fileName();
}

void closeCurrent(QWidget* mainWindow)
{
    // A null pointer or another kind of widget fails the cast, and nothing is closed.
    if (auto* window = qobject_cast<kxQvkMainWindow*>(mainWindow))
        window->closeCloudFile();
}

void registerAll()
{
    KLT::CloudState::setCloudActiveQuery(&kxNimbraUtils::isCloudActive);
    kxCloudCases::setHooks(&kxNimbraUtils::isNimbraFall, &closeCurrent);
    kxQvkMainWindow::setCloudNameHook(&cloudName);
}

} // namespace kxCloudHooks

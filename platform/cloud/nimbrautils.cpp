/*
 * Builds the cloud store's local folders and answers questions about the cloud account and its
 * document box. The three folder methods share one helper that creates the folder on each call, so
 * a returned path can be used at once. The status questions read what the access manager or the
 * case's options hold; updateDokaloState is the one that calls the service.
 */
#include "nimbrautils.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString folder(const QString& name, bool nativeSeparators)
{
    const QString path = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                         + QStringLiteral("/cloud/") + name);
    QDir().mkpath(path);
    return nativeSeparators ? QDir::toNativeSeparators(path) : path;
}

} // namespace

QString kxNimbraUtils::cloudFileDirectory(bool nativeSeparators)
{
    return folder(QStringLiteral("work"), nativeSeparators);
}

QString kxNimbraUtils::cloudDueFileDirectory(bool nativeSeparators)
{
    return folder(QStringLiteral("takeover"), nativeSeparators);
}

QString kxNimbraUtils::cloudBackupFileDirectory(bool nativeSeparators)
{
    return folder(QStringLiteral("backup"), nativeSeparators);
}

bool kxNimbraUtils::isNimbraFall(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    // Work is compared in the form with forward slashes, so a path given in the platform's form
    // has to be converted first. A file in a subfolder of the working folder does not count.
    const QFileInfo file(QDir::fromNativeSeparators(path));
    const QString work = cloudFileDirectory(false);
    const QString dir = QDir::cleanPath(file.absolutePath());
    // Compare the resolved folders too, so a link to the working folder counts.
    if (dir == work)
        return true;
    const QString canonicalWork = QFileInfo(work).canonicalFilePath();
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist; without the first test, two
    // empty results would count as a match.
    return !canonicalDir.isEmpty() && canonicalDir == canonicalWork;
}

bool kxNimbraUtils::isCloudActive()
{
    return kxCloudAccessManager::getInstance()->isConfigured();
}

bool kxNimbraUtils::isDokaloEingerichtetUndAktiv()
{
    const kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    return cloud->isConfigured() && cloud->isLoggedIn() && cloud->lastDokaloStatus() == 2;
}

bool kxNimbraUtils::isDokaloEingerichtet()
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("DokaloEingerichtet"), QStringLiteral("FileProperties"));
}

bool kxNimbraUtils::isDokaloTamrikkontoStatus()
{
    // The service names a box only for the account that owns one.
    return isDokaloEingerichtetUndAktiv();
}

bool kxNimbraUtils::updateDokaloState()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isConfigured() || !cloud->isLoggedIn())
        return false;
    bool active = false;
    // The value of active is dropped: true means that the service answered, not that a box is set
    // up.
    return cloud->loadDokaloStatus(active).isOk();
}

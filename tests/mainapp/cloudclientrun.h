#pragma once
// Points the program's cloud client at a running stand-in service for the
// scope, and back at no service (logged out) when the scope ends, so a later
// test starts without one.
#include <platform/core/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>

#include <QString>

class CloudClientRun
{
public:
    CloudClientRun(const QString& baseUrl, const QString& caFile)
    {
        configure(baseUrl, caFile);
    }
    ~CloudClientRun()
    {
        kxCloudAccessManager::getInstance()->logout();
        configure(QString(), QString());
    }
    CloudClientRun(const CloudClientRun&) = delete;
    CloudClientRun& operator=(const CloudClientRun&) = delete;

private:
    static void configure(const QString& baseUrl, const QString& caFile)
    {
        kxOptionsGlobal::updateOptionDataNotPersistent(baseUrl, QStringLiteral("BaseUrl"), QStringLiteral("Cloud"));
        kxOptionsGlobal::updateOptionDataNotPersistent(caFile, QStringLiteral("CaFile"), QStringLiteral("Cloud"));
        kxCloudAccessManager::getInstance()->reloadOptions();
    }
};

#pragma once
// Points the program's cloud client at a running stand-in service for the
// scope, and back at no service (logged out) when the scope ends, so a later
// test starts without one. ServiceRoad sets up that service for a road.
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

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

// The stand-in service of a road: its certificates in the road's folder,
// its data in the folder "dienst" there with one user (by default "jana",
// number 1001; identity checked) and the road's password, then the service started and
// the cloud client pointed at it. Each step answers false when it failed,
// for the test to QVERIFY.
class ServiceRoad
{
public:
    // The user's number and name; "1001", "jana" unless given.
    struct User {
        QString id;
        QString name;
    };
    ServiceRoad(const QString& folder, const QString& password, const User& user = {QStringLiteral("1001"), QStringLiteral("jana")})
        : m_folder(folder), m_data(QDir(folder).filePath(QStringLiteral("dienst"))), m_password(password), m_user(user)
    {
    }

    // The certificates, the data folder and its sub-folders ("banking",
    // "box/1001"), the account.
    bool prepare(const QStringList& subFolders = QStringList())
    {
        if (!m_certs.make(m_folder) || !QDir().mkpath(m_data))
            return false;
        for (const QString& sub : subFolders)
            if (!QDir().mkpath(dataPath(sub)))
                return false;
        DienstProcess::writeAccounts(m_data, {{m_user.id, m_user.name, m_password, 2}});
        return true;
    }
    // A file of the service's data ("banking/1001.json"); the folder itself for none.
    QString dataPath(const QString& name = QString()) const
    {
        return name.isEmpty() ? m_data : QDir(m_data).filePath(name);
    }
    bool writeData(const QString& name, const QByteArray& content)
    {
        QFile f(dataPath(name));
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
    // The service started (with extra arguments of its own), the client pointed at it.
    bool start(const QStringList& extra = QStringList())
    {
        if (!m_service.start(m_data, m_certs.path(QStringLiteral("server.pem")), m_certs.path(QStringLiteral("server.key")),
                             extra))
            return false;
        m_client = std::make_unique<CloudClientRun>(m_service.baseUrl(), caFile());
        return true;
    }

    QString password() const { return m_password; }
    QString caFile() const { return m_certs.path(QStringLiteral("ca.pem")); }
    DienstCertificates& certificates() { return m_certs; }
    DienstProcess& service() { return m_service; }

private:
    QString m_folder;
    QString m_data;
    QString m_password;
    User m_user;
    DienstCertificates m_certs;
    DienstProcess m_service;
    std::unique_ptr<CloudClientRun> m_client; // ends first: logged out before the service stops
};

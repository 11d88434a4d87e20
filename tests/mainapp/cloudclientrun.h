#pragma once
// Points the program's cloud client at a running stand-in service for the
// scope, and back at no service (logged out) when the scope ends, so a later
// test starts without one. ServiceRoad sets up that service for a road.
#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// The cloud login dialog as the user fills it: name and password, not kept
// on this computer.
inline void expectCloudLogin(KltServices::Interaction::ScriptGuard& script, const QString& name, const QString& password)
{
    script.expect(KltServices::Interaction::Kind::Dialog).onDialog([name, password](QDialog* dialog) {
        auto* login = qobject_cast<kxCloudLoginDialog*>(dialog);
        if (!login)
            return int(QDialog::Rejected);
        login->nameField()->setText(name);
        login->passwordField()->setText(password);
        login->storeBox()->setChecked(false);
        login->anmelden();
        return login->result();
    });
}

// The start center's cloud button, while it shows.
inline QPushButton* cloudButton()
{
    if (!QuonProgramRun::startCenter())
        return nullptr;
    // The cloud bar's button says what it does and names the service.
    const QString label = kx_replaceMacroText(QStringLiteral("$TR(TAVIREL)"), nullptr, nullptr);
    for (QPushButton* b : QuonProgramRun::startCenter()->findChildren<QPushButton*>())
        if ((b->objectName() == QLatin1String("cloudButton") || b->text() == label) && b->isVisible())
            return b;
    return nullptr;
}

// A working copy of that name in the cloud folder, none there yet.
inline QString freshCloudWorkingCopy(const QString& name)
{
    const QString path = QDir(kxNimbraUtils::cloudFileDirectory(false)).filePath(name);
    QFile::remove(path);
    return path;
}

// Certificates a test class makes once, at its first test, for all its
// roads: making them takes a while.
class SharedCertificates
{
public:
    bool ready()
    {
        if (!m_certs) {
            auto certs = std::make_unique<DienstCertificates>();
            if (!certs->make(m_dir.path()))
                return false;
            m_certs = std::move(certs);
        }
        return true;
    }
    const DienstCertificates& get() const { return *m_certs; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DienstCertificates> m_certs;
};

// The recent-files entry of a working copy names its file in the store and
// the account, as an open from the cloud leaves it; the display text when given.
inline void recordCloudEntry(const QString& path, int fileId, const QString& account, const QString& displayText = QString())
{
    kltDateiXmlEntry entry = kltDateiXml::instance()->getEntryByFilepathHash(kltDateiXmlEntry::hashOf(path));
    if (!entry.isValid())
        entry = kltDateiXmlEntry(path, 1);
    entry.setCloudFileId(fileId);
    entry.setCloudAccountName(account);
    if (!displayText.isEmpty())
        entry.setCloudFileDisplayText(displayText);
    kltDateiXml::instance()->addEntry(entry);
}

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
    // On certificates a test class made once for all its roads (making them takes a while).
    ServiceRoad(const QString& folder, const QString& password, const DienstCertificates& shared)
        : ServiceRoad(folder, password)
    {
        m_shared = &shared;
    }

    // The certificates, the data folder and its sub-folders ("banking",
    // "box/1001"), the account.
    bool prepare(const QStringList& subFolders = QStringList())
    {
        if ((!m_shared && !m_certs.make(m_folder)) || !QDir().mkpath(m_data))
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
        if (!m_service.start(m_data, certificates().path(QStringLiteral("server.pem")),
                             certificates().path(QStringLiteral("server.key")), extra))
            return false;
        m_client = std::make_unique<CloudClientRun>(m_service.baseUrl(), caFile());
        return true;
    }

    // The cloud login dialog as the user fills it with the road's user.
    void expectLogin(KltServices::Interaction::ScriptGuard& script) const { expectCloudLogin(script, m_user.name, m_password); }

    // What the store keeps of a file: its content, and the first record of its index.
    QByteArray storedContent(int fileId) const
    {
        QFile f(dataPath(QStringLiteral("store/%1.bin").arg(fileId)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject firstStoredRecord() const
    {
        QFile f(dataPath(QStringLiteral("store/index.json")));
        const QJsonObject index = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
        return index.value(QStringLiteral("files")).toArray().first().toObject();
    }

    QString password() const { return m_password; }
    QString caFile() const { return certificates().path(QStringLiteral("ca.pem")); }
    const DienstCertificates& certificates() const { return m_shared ? *m_shared : m_certs; }
    DienstProcess& service() { return m_service; }

private:
    QString m_folder;
    QString m_data;
    QString m_password;
    User m_user;
    DienstCertificates m_certs;
    const DienstCertificates* m_shared = nullptr;
    DienstProcess m_service;
    std::unique_ptr<CloudClientRun> m_client; // ends first: logged out before the service stops
};

// The user's folders in test mode, for a road's fixture that follows.
struct StandardPathsInTestMode {
    StandardPathsInTestMode() { QStandardPaths::setTestModeEnabled(true); }
};

// A road against the stand-in service from the program's own start-up: the
// user's folders in test mode, the program-wide state put back with its
// ini in a folder of its own (folder()), and the road's service there with
// the road's password. Its pictures go where screenshotDir says.
class ServiceRoadCase : private StandardPathsInTestMode, private QuonFixture, public ServiceRoad
{
public:
    explicit ServiceRoadCase(const QString& password) : ServiceRoad(dir.path(), password) {}
    ServiceRoadCase(const QString& password, const User& user) : ServiceRoad(dir.path(), password, user) {}
    QDir folder() const { return QDir(dir.path()); }
    QDir shots() const { return QuonProgramRun::screenshotDir(dir.path()); }
};

// The online-banking service's data: a booking (its category only when
// given) and an account holding bookings, as the service keeps them in
// "banking/<user>.json" ({"accounts":[...]}).
namespace ServiceData {

inline QString bankBooking(const char* id, const char* account, const char* day, const char* cents, const char* person,
                           const char* category = nullptr, const char* categoryName = nullptr)
{
    QString b = QStringLiteral(R"({"id":"%1","type":1,"source":"ZELVANTO","date":"%3","amountCents":"%4","person":"%5","accountId":"%2")")
                    .arg(QLatin1String(id), QLatin1String(account), QLatin1String(day), QLatin1String(cents),
                         QString::fromUtf8(person));
    if (category)
        b += QStringLiteral(R"(,"category":"%1","categoryName":"%2")").arg(QLatin1String(category), QString::fromUtf8(categoryName));
    return b + QLatin1Char('}');
}

inline QString bankAccount(const char* id, const char* name, const QString& bookings)
{
    return QStringLiteral(R"({"pk":{"bookingSource":"ZELVANTO","globalId":"%1"},"name":"%2","bankName":"Testbank Süd","iban":"DE0%1","isAutobanking":false,"bookings":[%3]})")
        .arg(QLatin1String(id), QString::fromUtf8(name), bookings);
}

inline QByteArray bankAccounts(const QStringList& accounts)
{
    return (QStringLiteral(R"({"accounts":[)") + accounts.join(QLatin1Char(',')) + QStringLiteral("]}")).toUtf8();
}

} // namespace ServiceData

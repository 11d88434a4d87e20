// The cloud store's web application of the stand-in service, as a browser
// sees it: the service's own address is its front page; the program's
// one-time address, got with the account's login, lists that account's
// case files (names shown as they stand) and opens nothing a second time;
// without the visit's cookie the list is not shown.
#include "dienstfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <tests/mainapp/pagebrowser.h>
#include <tests/support/testmain.h>

#include <memory>

// Each test runs against its own service process and its own data with two accounts, anna and
// bert. init() asks for the data, the first login() of a test starts the service on it, and
// cleanup() ends the process. That is why a test has to log in before it asks for an address, even
// the one that wants only the front page.
class tst_WebApp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    QString m_data;
    std::unique_ptr<DienstProcess> m_service;

    // The service is started by the first call in a test and kept in m_service, so a second
    // account logs in to the same process and data. Null means either that the service did not
    // start or that the login was refused; callers check it before use.
    std::unique_ptr<kxCloudAccessManager> login(const QString& name, const QString& password)
    {
        if (!m_service && !DienstBench::start(m_service, m_data, m_certs))
            return nullptr;
        auto cloud = std::make_unique<kxCloudAccessManager>();
        if (!cloud->login(name, password).isOk())
            return nullptr;
        return cloud;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) { return DienstBench::writeFile(m_root, name, bytes); }
    // The order is fixed: the id comes first, the upload happens under a lock, and each step runs
    // only if the one before succeeded. The local file is called fall.qst for every case, so a
    // name found later on the page can only come from the path given here.
    bool storeCase(kxCloudAccessManager& cloud, const QString& path, const QByteArray& content)
    {
        int id = -1;
        if (!cloud.getFileId(id, path, QStringLiteral("EST"), true).isOk())
            return false;
        kxCloudFileInfo info;
        info.fileId = id;
        return cloud.lockFile(info).isOk() && cloud.upload(id, writeFile(QStringLiteral("fall.qst"), content)).isOk()
               && cloud.unlockFile(info).isOk();
    }

private slots:
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void init()
    {
        m_data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), QStringLiteral("anna-pw"), 2},
                                                 {QStringLiteral("1002"), QStringLiteral("bert"), QStringLiteral("bert-pw"), 0}});
        QVERIFY(!m_data.isEmpty());
    }
    void cleanup() { m_service.reset(); }
    void cleanupTestCase() { kxOptionsGlobal::setStorePath(QString()); }

    void frontPageAtTheServiceAddress()
    {
        std::unique_ptr<kxCloudAccessManager> cloud = login(QStringLiteral("anna"), QStringLiteral("anna-pw"));
        QVERIFY(cloud);
        // Logged out, the same call yields the bare front page; with a live login it yields the
        // one-time address, as theAccountsCasesListed() shows. The login above was still needed to
        // bring the service up.
        QVERIFY(cloud->logout().isOk());
        QUrl url;
        QVERIFY(cloud->webAppAddress(url).isOk());
        QCOMPARE(url.path(), QStringLiteral("/"));
        PageBrowser page;
        page.trust(m_certs.path("ca.pem"));
        QVERIFY2(page.open(url), qPrintable(page.error()));
        QCOMPARE(page.status(), 200);
        QVERIFY2(page.text().contains(QStringLiteral("Tavirel im Browser")) && page.text().contains(QStringLiteral("Mein Tavirel im Browser öffnen")),
                 qPrintable(page.text()));
    }

    void theAccountsCasesListed()
    {
        std::unique_ptr<kxCloudAccessManager> anna = login(QStringLiteral("anna"), QStringLiteral("anna-pw"));
        // Bert gets a case of his own so that his absence from Anna's page shows a selection by
        // account and not just an empty store.
        std::unique_ptr<kxCloudAccessManager> bert = login(QStringLiteral("bert"), QStringLiteral("bert-pw"));
        QVERIFY(anna && bert);
        // The angle brackets, the ampersand and the umlaut must come back unchanged in the page's
        // text; a name put into the page as raw markup would lose its part in brackets.
        QVERIFY(storeCase(*anna, QStringLiteral("/x/Anna <Müller> & Co 2018.qst"), "erster Fall"));
        QVERIFY(storeCase(*bert, QStringLiteral("/x/Bert 2018.qst"), "Berts Fall"));
        QUrl url;
        QVERIFY(anna->webAppAddress(url).isOk());
        QCOMPARE(url.path(), QStringLiteral("/app/start"));
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        PageBrowser page;
        page.trust(m_certs.path("ca.pem"));
        QVERIFY2(page.open(url), qPrintable(page.error()));
        // The browser was sent from /app/start to /app, so the address it ends at is no longer the
        // one-time address.
        QCOMPARE(page.url().path(), QStringLiteral("/app"));
        const QString text = page.text();
        QVERIFY2(text.contains(QStringLiteral("Ein Steuerfall liegt")) && text.contains(QStringLiteral("Anna <Müller> & Co 2018"))
                     && text.contains(QStringLiteral("gespeichert")) && text.contains(QStringLiteral("angemeldet als anna")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Bert")), qPrintable(text));
        // The one-time address opens nothing again, in another browser neither;
        // without the visit's cookie the list is not there.
        PageBrowser other;
        other.trust(m_certs.path("ca.pem"));
        // A refused page makes open() return false, while status() still tells the reason, here
        // 403.
        QVERIFY(!other.open(url));
        QCOMPARE(other.status(), 403);
        // Resolving an absolute path keeps scheme, host and port and drops the rest of the
        // one-time address. This browser was never let in, so it has no cookie of a visit to show.
        QVERIFY(!other.open(url.resolved(QUrl(QStringLiteral("/app")))));
        QCOMPARE(other.status(), 403);
        QVERIFY(!other.text().contains(QStringLiteral("Anna")));
    }
};

QUON_TEST(tst_WebApp)
#include "tst_webapp.moc"

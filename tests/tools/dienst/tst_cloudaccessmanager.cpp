// The cloud client against the running stand-in service: logins, the store
// with its locks, stalled and dropped transfers, and the server certificate.
#include "dienstfixture.h"

#include <platform/casefile/casepassword.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/cloudsecretstore.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

// Drives clients against a real service process over TLS and compares the errors they return, the
// state they report and the files the service keeps below m_data. init() only writes the accounts;
// tests that need a service start it themselves, since some first change its options, its
// certificate or the account data. client() points the global options at that service and builds a
// client with an id of its own, so two clients in one process stand for two computers. Many tests
// begin with lockedFileOfAnna(), which leaves a file with content whose lock is held.
class tst_CloudAccessManager : public QObject
{
    Q_OBJECT

private:
    // Declared before the service and so destroyed after it, as the process works inside this
    // folder.
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    QString m_data;
    std::unique_ptr<DienstProcess> m_service;

    // Letters outside ASCII make each of Anna's logins also a test that client, service and stored
    // hash agree on the encoding.
    const QString annaPassword = QStringLiteral("Grüße-Ä1ß");

    // The certificate is given by base name: "server" becomes server.pem and server.key. Accounts
    // and file permissions a test wants changed must be on disk before this call, as the service
    // starts on what it finds there.
    void startService(const QStringList& extra = {}, const QString& cert = QStringLiteral("server"))
    {
        m_service = std::make_unique<DienstProcess>();
        QVERIFY(m_service->start(m_data, m_certs.path(cert + QStringLiteral(".pem")),
                                 m_certs.path(cert + QStringLiteral(".key")), extra));
    }
    // Needs a started service, whose address goes into the options. The options are global and
    // read when the client is built: a later change reaches an existing client only through its
    // reloadOptions(), so a first client keeps its id when a second one is made.
    std::unique_ptr<kxCloudAccessManager> client(const QString& clientId, int stallMs = 5000)
    {
        setCloudOptions(m_service->baseUrl(), m_certs.path("ca.pem"), stallMs, clientId);
        return std::make_unique<kxCloudAccessManager>();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) { return DienstBench::writeFile(m_root, name, bytes); }
    static QByteArray readFile(const QString& path) { return DienstBench::readFile(path); }
    // Anna's file with content, locked by her installation "pc-anna".
    int lockedFileOfAnna(kxCloudAccessManager& anna, const QByteArray& content)
    {
        // Any failed step gives -1, and callers check for an id above 0. The client must already
        // be logged in.
        int id = -1;
        // The last argument has the file created if the store does not know it. Folder and ending
        // do not become part of the name: lockStates() finds this one as "Steuerfall Anna".
        if (!anna.getFileId(id, QStringLiteral("/x/Steuerfall Anna.qst"), QStringLiteral("EST"), true).isOk())
            return -1;
        kxCloudFileInfo info;
        info.fileId = id;
        // The order counts: the lock is taken before the upload, and the || skips the upload if
        // the lock was refused. The lock stays held for the caller.
        if (!anna.lockFile(info).isOk() || !anna.upload(id, writeFile(QStringLiteral("anna.qst"), content)).isOk())
            return -1;
        return id;
    }

    // Anna alone, her password hash made with the given cost.
    void writeAnna(int iterations)
    {
        // Replaces the whole accounts file from init(), so Bert is gone as well. The cost sets how
        // much work the service has for each password check; call this before startService().
        const QJsonArray list{QJsonObject{{QStringLiteral("id"), QStringLiteral("1001")},
                                          {QStringLiteral("name"), QStringLiteral("anna")},
                                          {QStringLiteral("passwordHash"), CasePassword::makeVerifier(annaPassword, iterations)},
                                          {QStringLiteral("identityStatus"), 2}}};
        QFile f(QDir(m_data).filePath(QStringLiteral("accounts.json")));
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("accounts"), list}}).toJson());
    }

private slots:
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void init()
    {
        // The last value is the identity status the service reports: 2 for Anna, 0 for Bert.
        m_data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), annaPassword, 2},
                                                 {QStringLiteral("1002"), QStringLiteral("bert"), QStringLiteral("bert-pw"), 0}});
        QVERIFY(!m_data.isEmpty());
    }
    // Each data row gets a new process, so failed logins, tokens and locks do not carry over.
    void cleanup() { m_service.reset(); }
    void cleanupTestCase() { kxOptionsGlobal::setStorePath(QString()); }

    void login_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<ErrorType>("expected");
        QTest::newRow("right, umlauts in the password") << "anna" << annaPassword << ErrorType::Ok;
        // Names are compared without regard to case, and accountName() still gives the stored
        // spelling "anna".
        QTest::newRow("name in other letter case") << "Anna" << annaPassword << ErrorType::Ok;
        // The same password with its umlauts written out in plain letters: it must not be taken
        // for the right one.
        QTest::newRow("wrong password") << "anna" << "Grusse-A1ss" << ErrorType::WrongCredentials;
        QTest::newRow("empty password") << "anna" << "" << ErrorType::WrongCredentials;
        // An unknown name gets the same error type and text as a wrong password, so the answer
        // does not tell which names exist.
        QTest::newRow("unknown account") << "carla" << annaPassword << ErrorType::WrongCredentials;
    }
    void login()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(ErrorType, expected);
        startService();
        auto cloud = client(QStringLiteral("pc-anna"));
        // The spies are connected before the login, otherwise its signal would be missed.
        QSignalSpy in(cloud.get(), &kxCloudAccessManager::userLoggedIn);
        QSignalSpy out(cloud.get(), &kxCloudAccessManager::userLoggedOut);
        // Empties the captured log, so that the search for the password below covers this row
        // alone.
        KltPlatformApi::LogCapture::clear();

        const kxCloudAccessManager::Error error = cloud->login(name, password);
        QCOMPARE(error.type(), expected);
        QCOMPARE(cloud->isLoggedIn(), expected == ErrorType::Ok);
        // A refused login must not announce a user.
        QCOMPARE(in.count(), expected == ErrorType::Ok ? 1 : 0);
        if (expected == ErrorType::Ok) {
            QCOMPARE(cloud->accountId(), QStringLiteral("1001"));
            QCOMPARE(cloud->accountName(), QStringLiteral("anna"));
            int status = -1;
            QVERIFY(cloud->identityStatus(status).isOk());
            QCOMPARE(status, 2);
            QVERIFY(cloud->logout().isOk());
            QCOMPARE(out.count(), 1);
            // The client forgets its login at once; the next call must then fail and not be
            // answered with the old status.
            QVERIFY(!cloud->isLoggedIn());
            // The token is gone on the service's side too.
            QCOMPARE(cloud->identityStatus(status).type(), ErrorType::NotLoggedIn);
        } else {
            QVERIFY(cloud->accountId().isEmpty());
            QCOMPARE(error.text(), QStringLiteral("Benutzername oder Passwort ist falsch."));
        }
        // Neither the service nor the program writes the password down.
        const QString calls = QString::fromUtf8(readFile(QDir(m_data).filePath(QStringLiteral("calls.log"))));
        // Finding the login call shows that the log was written and read. Without this, a missing
        // password would prove nothing.
        QVERIFY(calls.contains(QStringLiteral("POST /api/v1/login")));
        const QString log = KltPlatformApi::LogCapture::lines().join(QLatin1Char('\n'));
        // Every string contains the empty one, so the row with the empty password would fail here
        // for no reason.
        if (!password.isEmpty()) {
            QVERIFY(!calls.contains(password));
            QVERIFY(!log.contains(password));
        }
    }

    void otherAccountOrInstallation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<ErrorType>("lock");
        QTest::addColumn<ErrorType>("download");
        QTest::addColumn<ErrorType>("upload");
        QTest::addColumn<ErrorType>("remove");
        // To another account the file does not exist at all: even the lock answers NotFound, not
        // Locked, which would give away that the id is in use.
        QTest::newRow("another account") << "bert" << "bert-pw" << "pc-bert" << ErrorType::NotFound
                                         << ErrorType::NotFound << ErrorType::NotFound << ErrorType::NotFound;
        // Reading needs no lock, so the download succeeds while the calls that would change
        // something are refused.
        QTest::newRow("same account, another computer") << "anna" << annaPassword << "pc-anna-2" << ErrorType::Locked
                                                        << ErrorType::Ok << ErrorType::Locked << ErrorType::Locked;
    }
    void otherAccountOrInstallation()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, clientId);
        startService();
        auto anna = client(QStringLiteral("pc-anna"));
        QVERIFY(anna->login(QStringLiteral("anna"), annaPassword).isOk());
        const int id = lockedFileOfAnna(*anna, "Inhalt von Anna");
        QVERIFY(id > 0);

        // This sets the global options anew. Anna's client was built before and goes on under
        // "pc-anna".
        auto other = client(clientId);
        QVERIFY(other->login(name, password).isOk());
        kxCloudFileInfo info;
        info.fileId = id;
        // The file already has other content, so reading Anna's text from it later shows that a
        // download really replaced it.
        const QString target = writeFile(QStringLiteral("target.qst"), "alt");
        // QTEST compares with the column of that name in the current row. The delete comes last,
        // so a wrongly accepted one shows in Anna's own download afterwards.
        QTEST(other->lockFile(info).type(), "lock");
        QTEST(other->download(info, target).type(), "download");
        QTEST(other->upload(id, writeFile(QStringLiteral("other.qst"), "fremd")).type(), "upload");
        QTEST(other->deleteFile(id).type(), "remove");

        // The owner's copy is unchanged and still hers.
        QVERIFY(anna->download(info, target).isOk());
        QCOMPARE(readFile(target), QByteArray("Inhalt von Anna"));
        QVERIFY(anna->unlockFile(info).isOk());
    }

    // Walks one file through its lock states: 2 while the holder is logged in, 3 once the holder
    // has logged out without unlocking, 2 again after the other computer takes it over, and 1 when
    // it is given back.
    void lockStates()
    {
        startService();
        auto first = client(QStringLiteral("pc-anna"));
        QVERIFY(first->login(QStringLiteral("anna"), annaPassword).isOk());
        const int id = lockedFileOfAnna(*first, "Fall");
        auto second = client(QStringLiteral("pc-anna-2"));
        QVERIFY(second->login(QStringLiteral("anna"), annaPassword).isOk());

        // Asks the service for the list each time, so the answer is its present view. If the call
        // fails or the id is missing, a default-made info comes back.
        auto stateSeenBy = [id](kxCloudAccessManager& cloud) {
            QList<kxCloudFileInfo> list;
            if (!cloud.loadFileList(list, 0, 3).isOk())
                return kxCloudFileInfo();
            for (const kxCloudFileInfo& f : list) {
                if (f.fileId == id)
                    return f;
            }
            return kxCloudFileInfo();
        };
        kxCloudFileInfo seen = stateSeenBy(*first);
        // Both computers see state 2; lockedFromMe alone tells the holder from the other one.
        QCOMPARE(seen.lockState, 2);
        QVERIFY(seen.lockedFromMe);
        QCOMPARE(seen.fileName, QStringLiteral("Steuerfall Anna"));
        QCOMPARE(seen.saveUserName, QStringLiteral("anna"));
        seen = stateSeenBy(*second);
        QCOMPARE(seen.lockState, 2);
        QVERIFY(!seen.lockedFromMe);

        // The first computer goes away without giving the lock back: still marked open.
        QVERIFY(first->logout().isOk());
        seen = stateSeenBy(*second);
        QCOMPARE(seen.lockState, 3);
        // State 3 does not free the file by itself: a plain lock is still refused, and only the
        // second argument set to true takes it over.
        QCOMPARE(second->lockFile(seen).type(), ErrorType::Locked);
        QVERIFY(second->lockFile(seen, true).isOk());
        seen = stateSeenBy(*second);
        QCOMPARE(seen.lockState, 2);
        QVERIFY(seen.lockedFromMe);
        QVERIFY(second->unlockFile(seen).isOk());
        QCOMPARE(stateSeenBy(*second).lockState, 1);
    }

    void roundTrip()
    {
        startService();
        auto cloud = client(QStringLiteral("pc-anna"));
        QVERIFY(cloud->login(QStringLiteral("anna"), annaPassword).isOk());
        QByteArray content;
        for (int i = 0; i < 5000; ++i)
            content += QByteArray::number(i) + "\x00\xff Fall\r\n";
        int id = -1;
        QVERIFY(cloud->getFileId(id, QStringLiteral("Fall.qst"), QStringLiteral("EST"), true).isOk());
        kxCloudFileInfo info;
        info.fileId = id;
        // Without content the store answers "empty" (16): a new case is made from it.
        QCOMPARE(cloud->download(info, QDir(m_root.path()).filePath(QStringLiteral("leer.qst"))).type(), ErrorType::Empty);
        QList<kxCloudFileInfo> list;
        // Nothing has been uploaded yet, so the file has an id but is not listed. The same call
        // after the upload gives one entry.
        QVERIFY(cloud->loadFileList(list, 2, 3).isOk());
        QVERIFY(list.isEmpty());

        // The lock has to be held before content can be stored.
        QVERIFY(cloud->lockFile(info).isOk());
        QVERIFY(cloud->upload(id, writeFile(QStringLiteral("fall.qst"), content)).isOk());
        QVERIFY(cloud->loadFileList(list, 2, 3).isOk());
        QCOMPARE(list.size(), 1);
        // The size is that of the uploaded bytes.
        QCOMPARE(list.first().size, qint64(content.size()));
        QVERIFY(cloud->loadFileList(list, 0, 1).isOk());
        QVERIFY(list.isEmpty());  // certificates only

        // The working copy lies in the folder for cloud files under the file's id, as in 7.qst for
        // id 7.
        const QString working = QDir(kxNimbraUtils::cloudFileDirectory(false)).filePath(QStringLiteral("%1.qst").arg(id));
        QVERIFY(cloud->download(info, working).isOk());
        QCOMPARE(readFile(working), content);
        QVERIFY(kxNimbraUtils::isNimbraFall(working));
        // fall.qst holds the same bytes, so the answer rests on the file's place and name, not on
        // its content.
        QVERIFY(!kxNimbraUtils::isNimbraFall(QDir(m_root.path()).filePath(QStringLiteral("fall.qst"))));
        // Lock, upload and download are done; the file is given back before it is deleted.
        QVERIFY(cloud->unlockFile(info).isOk());
        QVERIFY(cloud->deleteFile(id).isOk());
        QCOMPARE(cloud->fileInfo(id, info).type(), ErrorType::NotFound);

        QString debug;
        // Asked for while still logged in, so that there is a token that must appear as asterisks.
        cloud->getDebugInformation(debug);
        QVERIFY(debug.contains(QStringLiteral("Token: ****")));
        QVERIFY(cloud->logout().isOk());
        QFile::remove(working);
    }

    // The service lets a kept-alive connection go after 1 s idle. Every call
    // after a pause around that time reads its own answer: lock, unlock and
    // delete, the calls a move makes.
    void callsAfterTheServiceDroppedIdleConnections_data()
    {
        // The three pauses lie around the one second: before it the connection can still be used,
        // after it a new one is needed, and at 1000 ms the drop can cross the request on its way.
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("just before the drop") << 950;
        QTest::newRow("at the drop") << 1000;
        QTest::newRow("after the drop") << 1100;
    }
    void callsAfterTheServiceDroppedIdleConnections()
    {
        QFETCH(int, pauseMs);
        startService();
        auto cloud = client(QStringLiteral("pc-anna"));
        QVERIFY(cloud->login(QStringLiteral("anna"), annaPassword).isOk());
        const int id = lockedFileOfAnna(*cloud, "Fall");
        QVERIFY(id > 0);
        kxCloudFileInfo info;
        info.fileId = id;
        // Failures are collected and judged at the end, so one run shows every call that went
        // wrong and not just the first.
        QStringList failures;
        auto check = [&](const char* what, const kxCloudAccessManager::Error& error) {
            if (!error.isOk())
                failures << QStringLiteral("%1: %2 (%3)").arg(QLatin1String(what), error.text()).arg(int(error.type()));
        };
        // The wait is repeated before each call, because every answered call starts the idle time
        // anew.
        QTest::qWait(pauseMs);
        // Unlock comes first because lockedFileOfAnna() left the lock held. Each call finds the
        // state the one before it made, so an answer read for the wrong call would show up here.
        check("unlock", cloud->unlockFile(info));
        QTest::qWait(pauseMs);
        check("lock", cloud->lockFile(info));
        QTest::qWait(pauseMs);
        check("unlock", cloud->unlockFile(info));
        QTest::qWait(pauseMs);
        check("delete", cloud->deleteFile(id));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // NotFound shows that the delete was carried out and not merely reported as done.
        QCOMPARE(cloud->fileInfo(id, info).type(), ErrorType::NotFound);
    }

    // The application leaves its event loops (the program ends) while a call
    // runs: the call still reads its own complete answer, and what the
    // service did is what the client reports.
    void callsRunToTheirEndWhenTheApplicationLeavesItsLoops_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("unlock") << "unlock";
        QTest::newRow("lock") << "lock";
        QTest::newRow("file list") << "list";
    }
    void callsRunToTheirEndWhenTheApplicationLeavesItsLoops()
    {
        QFETCH(QString, call);
        startService();
        auto cloud = client(QStringLiteral("pc-anna"));
        QVERIFY(cloud->login(QStringLiteral("anna"), annaPassword).isOk());
        const int id = lockedFileOfAnna(*cloud, "Fall");
        QVERIFY(id > 0);
        kxCloudFileInfo info;
        info.fileId = id;
        // The file comes locked from lockedFileOfAnna(); for the lock row it has to be free first,
        // so that the call changes something.
        if (call == QLatin1String("lock"))
            QVERIFY(cloud->unlockFile(info).isOk());

        // Ends every event loop as soon as the call waits for its answer.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        // The timer set just before fires only when an event loop runs, which first happens inside
        // the call below while it waits for its answer.
        kxCloudAccessManager::Error error;
        QList<kxCloudFileInfo> list;
        if (call == QLatin1String("unlock"))
            error = cloud->unlockFile(info);
        else if (call == QLatin1String("lock"))
            error = cloud->lockFile(info);
        else
            error = cloud->loadFileList(list, 0, 3);
        // No event loop runs again until the main loop has come and gone.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // exec() blocks, so the quit had to be queued before it. This one short run lets the calls
        // below wait for their answers again.
        qApp->exec();

        QVERIFY2(error.isOk(), qPrintable(error.text()));
        // Asks the service itself, so what it did is compared with what the call reported: after
        // an unlock, for example, the state must be 1.
        QVERIFY(cloud->fileInfo(id, info).isOk());
        if (call == QLatin1String("unlock"))
            QCOMPARE(info.lockState, 1);
        else if (call == QLatin1String("lock"))
            QVERIFY(info.lockState == 2 && info.lockedFromMe);
        else
            QCOMPARE(list.size(), 1);
    }

    void expiredToken()
    {
        // Tokens of this service are good for one second; the client has to notice that they ran
        // out.
        startService({QStringLiteral("--token-lifetime"), QStringLiteral("1")});
        auto cloud = client(QStringLiteral("pc-anna"));
        QVERIFY(cloud->login(QStringLiteral("anna"), annaPassword).isOk());
        // The one second of the token passes.
        QTRY_VERIFY_WITH_TIMEOUT(!cloud->isLoggedIn(), 30000);
        QList<kxCloudFileInfo> list;
        // Once the time is over, a call gives NotLoggedIn, the same error as after a logout.
        QCOMPARE(cloud->loadFileList(list, 0, 3).type(), ErrorType::NotLoggedIn);
    }

    // A call made while another waits for its answer (a thumbnail while a
    // document loads) runs nested and reads its own answer; abort() ends the
    // transfer still under way and that call reports it.
    void callMadeWhileAnotherWaits()
    {
        // The service stalls an answer after 4096 bytes. The 200000 bytes of the download get
        // stuck there, while the short file list passes whole.
        startService({QStringLiteral("--stall-after"), QStringLiteral("4096")});
        auto cloud = client(QStringLiteral("pc-anna"));
        QVERIFY(cloud->login(QStringLiteral("anna"), annaPassword).isOk());
        const int id = lockedFileOfAnna(*cloud, QByteArray(200000, 'x'));
        QVERIFY(id > 0);
        // Set just around the download. The timer copies it into nestedRan, which proves that the
        // second call ran inside the first and not before or after it.
        bool outerRunning = false;
        bool nestedRan = false;
        kxCloudAccessManager::Error nested;
        QList<kxCloudFileInfo> list;
        // Queued before the download starts, but run by the event loop in which the download
        // waits. The inner call must return before the outer one can go on.
        QTimer::singleShot(0, this, [&] {
            nestedRan = outerRunning;
            nested = cloud->loadFileList(list, 0, 3);
            // The abort waits until the nested call has its answer, so it meets the stalled
            // download alone. With the client as context, the timer dies with it.
            QTimer::singleShot(150, cloud.get(), &kxCloudAccessManager::abort);
        });
        // Old content in the target shows whether a broken transfer touches the file: it must
        // still read "vorher" afterwards.
        const QString target = writeFile(QStringLiteral("stalled.qst"), "vorher");
        kxCloudFileInfo info;
        info.fileId = id;
        outerRunning = true;
        const kxCloudAccessManager::Error outer = cloud->download(info, target);
        outerRunning = false;
        QVERIFY(nestedRan);
        QVERIFY2(nested.isOk(), qPrintable(nested.text()));
        QCOMPARE(list.size(), 1);
        QCOMPARE(outer.type(), ErrorType::Aborted);
        QCOMPARE(readFile(target), QByteArray("vorher"));
        // The client takes the next call as usual.
        QVERIFY(cloud->fileInfo(id, info).isOk());
    }

    void stalledTransfer_data()
    {
        QTest::addColumn<bool>("stopService");
        QTest::addColumn<ErrorType>("expected");
        // If nobody reacts to the timeout signal, the call gives up and reports Timeout.
        QTest::newRow("nobody waits longer") << false << ErrorType::Timeout;
        // Here the handler waits on, and the lost connection ends the call, which makes it Network
        // and not Timeout.
        QTest::newRow("service stopped mid-transfer") << true << ErrorType::Network;
    }
    void stalledTransfer()
    {
        QFETCH(bool, stopService);
        QFETCH(ErrorType, expected);
        startService({QStringLiteral("--stall-after"), QStringLiteral("4096")});
        auto cloud = client(QStringLiteral("pc-anna"));
        QVERIFY(cloud->login(QStringLiteral("anna"), annaPassword).isOk());
        const int id = lockedFileOfAnna(*cloud, QByteArray(200000, 'x'));
        QVERIFY(id > 0);
        // A short stall time only for the download that stalls.
        setCloudOptions(m_service->baseUrl(), m_certs.path("ca.pem"), 300, QStringLiteral("pc-anna"));
        // The client is already built and takes the new stall time only through this call. The
        // login must survive it, as the next line checks.
        cloud->reloadOptions();
        QVERIFY(cloud->isLoggedIn());

        int timeouts = 0;
        // The signal hands out the timer so that a receiver can start it again and thereby extend
        // the wait. Left alone, the call ends with Timeout.
        connect(cloud.get(), &kxCloudAccessManager::timeout, this, [&](QNetworkReply* reply, QTimer* timer) {
            ++timeouts;
            QVERIFY(reply);
            // Stops and waits on just once; if the timer runs out again, the call ends instead of
            // waiting forever.
            if (stopService && timeouts == 1) {
                m_service->stop();
                timer->start();  // wait on: the dropped connection ends it
            }
        });
        const QString target = writeFile(QStringLiteral("stalled.qst"), "vorher");
        kxCloudFileInfo info;
        info.fileId = id;
        const kxCloudAccessManager::Error error = cloud->download(info, target);
        QCOMPARE(error.type(), expected);
        QVERIFY(!error.text().isEmpty());
        // Without a signal the handler did not run, and the row would not have tested the stall.
        QVERIFY(timeouts >= 1);
        QCOMPARE(readFile(target), QByteArray("vorher"));
    }

    void serverCertificate_data()
    {
        QTest::addColumn<QString>("cert");
        QTest::addColumn<ErrorType>("expected");
        QTest::newRow("signed by the test CA") << "server" << ErrorType::Ok;
        // The client is given ca.pem as its authority, and this certificate is not signed by it,
        // so the TLS handshake fails before any request is sent.
        QTest::newRow("foreign self-signed certificate") << "foreign" << ErrorType::Network;
    }
    void serverCertificate()
    {
        QFETCH(QString, cert);
        QFETCH(ErrorType, expected);
        startService({}, cert);
        auto cloud = client(QStringLiteral("pc-anna"));
        QCOMPARE(cloud->login(QStringLiteral("anna"), annaPassword).type(), expected);
        // A failed handshake must not leave the client looking logged in.
        QCOMPARE(cloud->isLoggedIn(), expected == ErrorType::Ok);
        if (expected != ErrorType::Ok) {
            // The password never reached the service.
            QVERIFY(!readFile(QDir(m_data).filePath(QStringLiteral("calls.log"))).contains("login"));
        }
    }

    void accountSetUpByTheTool()
    {
        const QString password = QStringLiteral("Jörgs Paßwort");
        QProcess tool;
        // The password is left out of the arguments, where other users of the machine could see it
        // in the process list, and goes through standard input instead.
        tool.start(QuonTest::builtFile("tools/dienst/dienst"), {QStringLiteral("--data"), m_data, QStringLiteral("--set-account"),
                                                QStringLiteral("Jörg"), QStringLiteral("--account-id"),
                                                QStringLiteral("1003"), QStringLiteral("--identity-status"),
                                                QStringLiteral("4")});
        QVERIFY(tool.waitForStarted(5000));
        // The line break ends the password and is not part of it; closing the channel then tells
        // the tool that no more input comes.
        tool.write(password.toUtf8() + '\n');
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray accounts = readFile(QDir(m_data).filePath(QStringLiteral("accounts.json")));
        // The file holds a hash, so the bytes of the password must not be found in it.
        QVERIFY(!accounts.contains(password.toUtf8()));
        QVERIFY(accounts.contains("anna"));  // the others are kept

        // Started after the tool has finished, so that the service finds the new account.
        startService();
        auto cloud = client(QStringLiteral("pc-joerg"));
        // Set up as "Jörg", used as "jörg": letter case is ignored for letters outside ASCII too.
        QVERIFY(cloud->login(QStringLiteral("jörg"), password).isOk());
        int status = 0;
        QVERIFY(cloud->identityStatus(status).isOk());
        QCOMPARE(status, 4);
        // Logs in again without a logout in between; Anna's old password works, so her entry came
        // through the tool's rewrite intact.
        QVERIFY(cloud->login(QStringLiteral("anna"), annaPassword).isOk());
    }

    // Which names exist cannot be read from the time an answer takes: an
    // unknown name costs the same password check as a known one.
    void unknownNamesTakeAsLongAsKnownOnes()
    {
        // The cost is high enough for one check to take a CPU time that can be measured in
        // milliseconds.
        writeAnna(150000);
        startService();
        auto cloud = client(QStringLiteral("pc-zeit"));
        QVERIFY(cloud->login(QStringLiteral("anna"), annaPassword).isOk()); // the connection stands
        // Logged out again, so every measured login starts from the same state.
        QVERIFY(cloud->logout().isOk());
        // The work the service does for each answer, in its own CPU time, so
        // that a busy machine does not tell known and unknown names apart.
        QList<qint64> knownTimes, unknownTimes;
        // Five rounds and no more: a name is locked after five wrong passwords, and a sixth try
        // for Anna would be answered without a password check.
        for (int i = 0; i < 5; ++i) {
            // Known and unknown names take turns, so a slow drift of the machine meets both alike.
            // The unknown one changes each round, from carla0 to carla4.
            for (const QString& name : {QStringLiteral("anna"), QStringLiteral("carla%1").arg(i)}) {
                const qint64 before = m_service->cpuMs();
                QCOMPARE(cloud->login(name, QStringLiteral("falsch")).type(), ErrorType::WrongCredentials);
                const qint64 after = m_service->cpuMs();
                // A negative value means that the CPU time could not be read.
                QVERIFY(before >= 0 && after >= before);
                (name == QLatin1String("anna") ? knownTimes : unknownTimes) << after - before;
            }
        }
        std::sort(knownTimes.begin(), knownTimes.end());
        std::sort(unknownTimes.begin(), unknownTimes.end());
        // The middle one of five sorted values, so a single outlier on either side does not count.
        const qint64 known = knownTimes.at(2);
        const qint64 unknown = unknownTimes.at(2);
        // Two times of zero would be equal as well, but would say nothing about the check.
        QVERIFY(known > 0 && unknown > 0);
        // The times may differ by a third of the larger one, but by at least 40 ms. With 150 and
        // 120 the limit is 50 and the difference 30 passes; with 90 and 45 the limit is 40 and the
        // difference 45 fails.
        QVERIFY2(qAbs(known - unknown) <= qMax<qint64>(40, qMax(known, unknown) / 3),
                 qPrintable(QStringLiteral("bekannt %1 ms, unbekannt %2 ms").arg(known).arg(unknown)));
    }

    // After five wrong passwords a name is locked for a while, known or
    // not, and the right password does not open it either; others are not
    // touched. Once the lock time is over, the right password works again.
    void repeatedWrongPasswordsLockTheName()
    {
        // Two seconds leave room for the checks during the lock and still let the test see it end.
        startService({QStringLiteral("--lockout-seconds"), QStringLiteral("2")});
        auto cloud = client(QStringLiteral("pc-rate"));
        // Carla has no account. That she is locked just as Anna is keeps the lock from telling
        // which names exist.
        for (const QString& name : {QStringLiteral("anna"), QStringLiteral("carla")}) {
            for (int i = 0; i < 5; ++i)
                QCOMPARE(cloud->login(name, QStringLiteral("falsch %1").arg(i)).type(), ErrorType::WrongCredentials);
            // The sixth try. Anna's comes with the right password and must still be refused, with
            // status 429.
            const kxCloudAccessManager::Error locked = cloud->login(name, name == QLatin1String("anna") ? annaPassword
                                                                                                     : QStringLiteral("x"));
            QCOMPARE(locked.httpStatus(), 429);
            QVERIFY2(locked.text().contains(QStringLiteral("Zu viele fehlgeschlagene Anmeldungen")), qPrintable(locked.text()));
        }
        QVERIFY(!cloud->isLoggedIn());
        // Bert gets in from the same client id, so the lock belongs to the name and not to the
        // computer.
        QVERIFY(cloud->login(QStringLiteral("bert"), QStringLiteral("bert-pw")).isOk());
        QVERIFY(cloud->logout().isOk());
        // Each poll is a login of its own. Tries made during the lock must not renew it, or it
        // would not end while the polling goes on.
        QTRY_VERIFY_WITH_TIMEOUT(cloud->login(QStringLiteral("anna"), annaPassword).isOk(), 30000);
    }

    // The service's files (accounts with their password hashes, cases) are
    // its own: 0600 files in 0700 folders, the accounts file an older run
    // left readable for others included.
    void storedFilesAreTheServicesAlone()
    {
        // Gives the file mode 0644 before the start, so the service has to tighten what it finds
        // and not just what it creates.
        QFile::setPermissions(QDir(m_data).filePath(QStringLiteral("accounts.json")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        startService();
        auto anna = client(QStringLiteral("pc-anna"));
        QVERIFY(anna->login(QStringLiteral("anna"), annaPassword).isOk());
        // Makes the service write an index and a content file, so that there is more to look at
        // than the accounts.
        QVERIFY(lockedFileOfAnna(*anna, "Fall von Anna") > 0);
        int files = 0;
        // Hidden entries are included, as a file whose name starts with a dot needs the same
        // protection.
        QDirIterator it(m_data, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            // lstat() judges the entry itself and does not follow a link to its target.
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
            // 077 covers all rights of group and others. Mode 0644 leaves 044 and fails, 0600 and
            // 0700 leave 0 and pass.
            QVERIFY2((st.st_mode & 077) == 0, qPrintable(QStringLiteral("%1: %2").arg(path).arg(st.st_mode & 0777, 0, 8)));
            files += S_ISREG(st.st_mode) ? 1 : 0;
        }
        // An empty folder would pass the loop without a single check; the count rules that out.
        QVERIFY(files >= 3); // accounts, index, the case's content
        // The iterator gives the entries inside the folder but not the folder itself, so it is
        // looked at separately.
        struct stat root {};
        QCOMPARE(::lstat(QFile::encodeName(m_data).constData(), &root), 0);
        QCOMPARE(int(root.st_mode & 0777), 0700);
    }

    // The slow password check of a login runs outside the service's lock:
    // while several logins are being checked, other calls are answered.
    void loginsDoNotHoldUpOtherCalls()
    {
        // Ten times the cost used in the timing test, so that each check lasts long enough for
        // several pings to fit in.
        writeAnna(1500000);
        startService();
        // Bare requests instead of the client, whose calls each wait for their answer: here four
        // logins have to be under way at once.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(m_certs.path("ca.pem")));
        QNetworkAccessManager net;
        auto request = [&](const QString& call) {
            QNetworkRequest r(QUrl(m_service->baseUrl() + QStringLiteral("/api/v1") + call));
            r.setSslConfiguration(tls);
            r.setRawHeader("X-Client-Id", "pc-parallel");
            r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            return r;
        };
        QList<QNetworkReply*> logins;
        int loginsDone = 0, written = 0;
        // Four wrong passwords stay below the five that lock the name, so each one is really
        // checked and answered with 401. They also leave a connection for the pings, as
        // QNetworkAccessManager opens up to six per host over HTTP/1.1.
        for (int i = 0; i < 4; ++i) {
            QNetworkReply* r = net.post(request(QStringLiteral("/login")),
                                        QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("anna")},
                                                                  {QStringLiteral("password"), QStringLiteral("falsch %1").arg(i)}})
                                            .toJson());
            connect(r, &QNetworkReply::finished, [&loginsDone] { ++loginsDone; });
            // Counts the logins whose body has been sent in full. Asking for a total above zero
            // leaves out reports that have no body size.
            connect(r, &QNetworkReply::uploadProgress, [&written](qint64 sent, qint64 total) {
                if (total > 0 && sent == total)
                    ++written;
            });
            logins << r;
        }
        // The pings must not start before the logins are on their way. A login that has already
        // ended also stops the wait; the loop below is then skipped and the count fails the test.
        QTRY_VERIFY_WITH_TIMEOUT(written == 4 || loginsDone > 0, 60000);
        // Pings, one after the other, while the logins are still checked.
        int pingsWhileChecking = 0;
        // Runs until the first login is answered, so at least that check was still going on when a
        // counted ping came back.
        while (loginsDone == 0) {
            QNetworkReply* ping = net.get(request(QStringLiteral("/ping")));
            QSignalSpy done(ping, &QNetworkReply::finished);
            // This wait also runs the event loop in which the logins' finished signals arrive.
            QVERIFY(done.wait(60000));
            // Asked again, because a login may have ended during the ping, which then proves
            // nothing.
            if (loginsDone == 0 && ping->error() == QNetworkReply::NoError)
                ++pingsWhileChecking;
            ping->deleteLater();
        }
        // Three answers, not one, so that a ping that slipped in before the checks began is not
        // enough.
        QVERIFY2(pingsWhileChecking >= 3, qPrintable(QStringLiteral("%1 Pings beantwortet, solange die Anmeldungen geprüft wurden").arg(pingsWhileChecking)));
        // The remaining logins have to finish before their status is read and the replies are
        // deleted.
        QTRY_COMPARE_WITH_TIMEOUT(loginsDone, 4, 120000);
        for (QNetworkReply* r : logins)
            QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        qDeleteAll(logins);
    }

    void passwordOnlyInTheSecretStore()
    {
        // The process id makes the secret different from run to run, so the searches below do not
        // find one left by an earlier run.
        const QString secret = QStringLiteral("Schlüssel-%1").arg(QCoreApplication::applicationPid());
        QElapsedTimer clock;
        clock.start();
        // False where the machine has no usable secret store. The test holds in both cases:
        // reading must then fail too and leave the text empty.
        const bool stored = kxCloudSecretStore::storePassword(QStringLiteral("quon-test"), secret);
        QString back;
        QCOMPARE(kxCloudSecretStore::readPassword(QStringLiteral("quon-test"), back), stored);
        QCOMPARE(back, stored ? secret : QString());
        kxCloudSecretStore::removePassword(QStringLiteral("quon-test"));
        // Removed means gone: reading fails, whether or not it was stored before.
        QVERIFY(!kxCloudSecretStore::readPassword(QStringLiteral("quon-test"), back));
        // Covers all the store calls together: a store that does not answer must not hold the
        // program up without end.
        QVERIFY(clock.elapsed() < 20000);
        // Without a secret store nothing falls back to a plain file.
        const QByteArray options = readFile(kxOptionsGlobal::storePath());
        QVERIFY(!options.contains(secret.toUtf8()));
        const QString log = KltPlatformApi::LogCapture::lines().join(QLatin1Char('\n'));
        // The log must be free of the secret as well, even where storing it failed.
        QVERIFY(!log.contains(secret));
    }

    void baseUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("configured");
        // No service runs in this test: isConfigured() judges the address by its form and needs
        // nobody to answer there.
        QTest::newRow("https") << "https://dienst.example:8443" << true;
        // Without TLS the password would cross the network readable, so plain http counts only for
        // the local machine.
        QTest::newRow("plain http on this computer") << "http://127.0.0.1:8080" << true;
        QTest::newRow("plain http elsewhere") << "http://dienst.example" << false;
        QTest::newRow("empty") << "" << false;
        // A local address does not help if the scheme is another one.
        QTest::newRow("other scheme") << "ftp://127.0.0.1" << false;
    }
    void baseUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, configured);
        setCloudOptions(url, QString(), 1000, QStringLiteral("pc"));
        kxCloudAccessManager cloud;
        // The constructor reads the options set just above, so no reloadOptions() is needed.
        QCOMPARE(cloud.isConfigured(), configured);
        // Without a valid address a login must give up with an error of its own and not be
        // reported as a network failure.
        if (!configured)
            QCOMPARE(cloud.login(QStringLiteral("anna"), annaPassword).type(), ErrorType::NotConfigured);
    }
};

// The moc output is included after the class because the class is declared in this source file;
// the test slots are found through it.
QUON_TEST(tst_CloudAccessManager)
#include "tst_cloudaccessmanager.moc"

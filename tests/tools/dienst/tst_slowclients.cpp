// Local clients that connect and then send nothing, or a byte now and then
// (each within the service's read time-out), never block the service: while
// 300 of them are held on 127.0.0.1, the program's calls are answered
// within a second.
#include "dienstfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <tests/support/testmain.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <sys/resource.h>
#include <vector>

class tst_SlowClients : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    std::unique_ptr<DienstProcess> m_service;
    const QString m_password = QStringLiteral("anna-pw");

private slots:
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void cleanupTestCase() { kxOptionsGlobal::setStorePath(QString()); }

    void heldConnectionsLeaveTheServiceFree()
    {
        const QString data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), m_password, 2}});
        QVERIFY(!data.isEmpty());
        QVERIFY(DienstBench::start(m_service, data, m_certs));

        // 150 that say nothing, 150 that trickle a handshake's bytes.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 300; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_service->port()));
        }
        const auto connected = [&] {
            int n = 0;
            for (const auto& s : held)
                n += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(connected(), 300, 60000);
        QTimer trickle;
        int sent = 0;
        // The start of a TLS record of 512 bytes (a handshake), then its body, a byte at a time.
        const QByteArray header("\x16\x03\x01\x02\x00", 5);
        QObject::connect(&trickle, &QTimer::timeout, [&] {
            const char next = sent < header.size() ? header.at(sent) : '\0';
            for (size_t i = 0; i < held.size(); i += 2)
                held[i]->write(&next, 1);
            ++sent;
        });
        trickle.start(2000);

        std::unique_ptr<kxCloudAccessManager> cloud;
        setCloudOptions(m_service->baseUrl(), m_certs.path("ca.pem"), 5000, QStringLiteral("pc-anna"));
        cloud = std::make_unique<kxCloudAccessManager>();
        QStringList times;
        qint64 slowest = 0;
        for (int call = 0; call < 3; ++call) {
            QElapsedTimer clock;
            clock.start();
            const kxCloudAccessManager::Error error =
                call == 0 ? cloud->login(QStringLiteral("anna"), m_password) : [&] {
                    int status = -1;
                    return cloud->identityStatus(status);
                }();
            const qint64 took = clock.elapsed();
            times << QStringLiteral("%1 ms").arg(took);
            QVERIFY2(error.isOk(), qPrintable(error.text()));
            slowest = qMax(slowest, took);
            // The next call once the trickling clients have sent again.
            const int before = sent;
            QTRY_VERIFY_WITH_TIMEOUT(sent > before, 10000);
        }
        // The trickling ones are still held: none was dropped to make room.
        int trickling = 0;
        for (size_t i = 0; i < held.size(); i += 2)
            trickling += held[i]->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        QCOMPARE(trickling, 150);
        // Within a second on a quiet machine; the bound leaves room for a
        // loaded one (held up, a call waits for the client's time-out).
        qInfo("Antwortzeiten: %s", qPrintable(times.join(QStringLiteral(", "))));
        QVERIFY2(slowest < 3000, qPrintable(times.join(QStringLiteral(", "))));
    }

    // More held clients than the service once had workers (1,024): each
    // still gets one, and a call of the program is answered promptly.
    void manyHeldConnectionsBeyondTheFormerBound()
    {
        // The test holds a file per connection.
        struct rlimit files;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &files), 0);
        if (files.rlim_max != RLIM_INFINITY && files.rlim_max < 2000)
            QSKIP("Zu wenige Dateien erlaubt für 1.200 Verbindungen");
        files.rlim_cur = files.rlim_max;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &files), 0);
        const QString data = DienstBench::freshData(m_root, {{QStringLiteral("1002"), QStringLiteral("berta"), m_password, 2}});
        QVERIFY(!data.isEmpty());
        QVERIFY(DienstBench::start(m_service, data, m_certs));

        constexpr int Held = 1200;
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < Held; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_service->port()));
        }
        const auto connected = [&] {
            int n = 0;
            for (const auto& s : held)
                n += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(connected(), Held, 120000);
        // Every one trickles the start of a TLS handshake, a byte at a time,
        // within the service's read time-out: each holds its worker.
        QTimer trickle;
        int sent = 0;
        const QByteArray header("\x16\x03\x01\x02\x00", 5);
        QObject::connect(&trickle, &QTimer::timeout, [&] {
            const char next = sent < header.size() ? header.at(sent) : '\0';
            for (const auto& s : held)
                s->write(&next, 1);
            ++sent;
        });
        trickle.start(2000);
        QTRY_VERIFY_WITH_TIMEOUT(sent >= 1, 10000);

        setCloudOptions(m_service->baseUrl(), m_certs.path("ca.pem"), 8000, QStringLiteral("pc-berta"));
        auto cloud = std::make_unique<kxCloudAccessManager>();
        QElapsedTimer clock;
        clock.start();
        const kxCloudAccessManager::Error error = cloud->login(QStringLiteral("berta"), m_password);
        const qint64 took = clock.elapsed();
        QVERIFY2(error.isOk(), qPrintable(error.text()));
        qInfo("Antwortzeit bei %d gehaltenen Verbindungen: %lld ms", Held, took);
        QVERIFY2(took < 3000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        // None of the held ones was dropped to make room.
        QCOMPARE(connected(), Held);
    }
};

QUON_TEST(tst_SlowClients)
#include "tst_slowclients.moc"

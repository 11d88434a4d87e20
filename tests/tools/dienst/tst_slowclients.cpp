// Local clients that connect and then send nothing, or a byte now and then
// (each within the service's read time-out), never block the service: while
// 300 (and 1,200) of them are held on 127.0.0.1, the program's calls are
// answered about as fast as the same calls without them in the same run. A
// call that waited for a worker a held client keeps would never end before
// the client's stall time-out; the bound stays below it, so it tells a
// stall from a machine that is merely loaded. Each call's time is logged.
#include "dienstfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <tests/support/testmain.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The client's stall time-out in these tests.
constexpr int StallMs = 10000;

// What a call may take while connections are held: four times the slowest
// of the same calls without them (the yardstick, measured on this machine
// as loaded as it is now), at least 3 s, and a second below the stall
// time-out.
qint64 boundFrom(qint64 yardstick)
{
    return qBound<qint64>(3000, 4 * yardstick, StallMs - 1000);
}

// A login, then status queries up to calls in all, each timed; between runs
// before each call after the first. An error ends the calls (error gets it).
QList<qint64> timedCalls(kxCloudAccessManager& cloud, const QString& user, const QString& password, int calls,
                         QString* error, const std::function<void()>& between = {})
{
    QList<qint64> times;
    for (int call = 0; call < calls; ++call) {
        if (call > 0 && between)
            between();
        QElapsedTimer clock;
        clock.start();
        const kxCloudAccessManager::Error e = call == 0 ? cloud.login(user, password) : [&] {
            int status = -1;
            return cloud.identityStatus(status);
        }();
        times << clock.elapsed();
        if (!e.isOk()) {
            *error = e.text();
            break;
        }
    }
    return times;
}

QString shown(const QList<qint64>& times)
{
    QStringList out;
    for (qint64 t : times)
        out << QStringLiteral("%1 ms").arg(t);
    return out.join(QStringLiteral(", "));
}

qint64 slowestOf(const QList<qint64>& times)
{
    return times.isEmpty() ? 0 : *std::max_element(times.begin(), times.end());
}

} // namespace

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
        setCloudOptions(m_service->baseUrl(), m_certs.path("ca.pem"), StallMs, QStringLiteral("pc-anna"));
        QString error;
        const QList<qint64> alone = [&] {
            kxCloudAccessManager quiet;
            return timedCalls(quiet, QStringLiteral("anna"), m_password, 3, &error);
        }();
        QVERIFY2(error.isEmpty(), qPrintable(error));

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

        kxCloudAccessManager cloud;
        // Each call after the first once the trickling clients have sent again.
        const QList<qint64> withHeld = timedCalls(cloud, QStringLiteral("anna"), m_password, 3, &error, [&] {
            const int before = sent;
            QTRY_VERIFY_WITH_TIMEOUT(sent > before, 10000);
        });
        const QString times = QStringLiteral("ohne gehaltene Verbindungen %1; mit 300: %2").arg(shown(alone), shown(withHeld));
        qInfo("Antwortzeiten %s", qPrintable(times));
        QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral(" (") + times + QLatin1Char(')')));
        QCOMPARE(withHeld.size(), 3);
        // The trickling ones are still held: none was dropped to make room.
        int trickling = 0;
        for (size_t i = 0; i < held.size(); i += 2)
            trickling += held[i]->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        QCOMPARE(trickling, 150);
        const qint64 bound = boundFrom(slowestOf(alone));
        QVERIFY2(slowestOf(withHeld) < bound, qPrintable(QStringLiteral("%1 (Grenze %2 ms)").arg(times).arg(bound)));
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
        setCloudOptions(m_service->baseUrl(), m_certs.path("ca.pem"), StallMs, QStringLiteral("pc-berta"));
        QString error;
        const QList<qint64> alone = [&] {
            kxCloudAccessManager quiet;
            return timedCalls(quiet, QStringLiteral("berta"), m_password, 1, &error);
        }();
        QVERIFY2(error.isEmpty(), qPrintable(error));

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

        kxCloudAccessManager cloud;
        const QList<qint64> withHeld = timedCalls(cloud, QStringLiteral("berta"), m_password, 1, &error);
        const QString times = QStringLiteral("ohne gehaltene Verbindungen %1; mit %2: %3").arg(shown(alone)).arg(Held).arg(shown(withHeld));
        qInfo("Antwortzeiten %s", qPrintable(times));
        QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral(" (") + times + QLatin1Char(')')));
        const qint64 bound = boundFrom(slowestOf(alone));
        QVERIFY2(slowestOf(withHeld) < bound, qPrintable(QStringLiteral("%1 (Grenze %2 ms)").arg(times).arg(bound)));
        // None of the held ones was dropped to make room.
        QCOMPARE(connected(), Held);
    }
};

QUON_TEST(tst_SlowClients)
#include "tst_slowclients.moc"

#include <platform/cloud/secretstore.h>
#include <tests/support/testmain.h>

#include <QElapsedTimer>
#include <QFile>

namespace {

bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No session bus: the desktop's secret store cannot answer.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::Desktop);
    }

    // The desktop's store is asked through the keychain module, loaded at
    // the first question; a store that does not answer keeps nothing and
    // says so, within the wait.
    void desktopStoreWithoutABusKeepsNothing()
    {
        QVERIFY(!mapped("libqt5keychain"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!kxSecretStore::isAvailable());
        QVERIFY(mapped("libquon_keychain.so"));
        QVERIFY(mapped("libqt5keychain"));
        QVERIFY(!kxSecretStore::store(QStringLiteral("quon-test"), QStringLiteral("konto"), QStringLiteral("geheim")));
        QString secret = QStringLiteral("alt");
        QVERIFY(!kxSecretStore::read(QStringLiteral("quon-test"), QStringLiteral("konto"), secret));
        QVERIFY(secret.isEmpty());
        kxSecretStore::remove(QStringLiteral("quon-test"), QStringLiteral("konto"));
        QVERIFY2(clock.elapsed() < 20000, "each question waits five seconds at most");
    }
};

QUON_TEST(TestSecretStore)
#include "tst_secretstore.moc"

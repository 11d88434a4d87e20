/*
 * Stores, reads and deletes secrets through a keychain module that is loaded on demand. Each
 * public call goes either to the test backend's hash in memory or through runJob, which hands the
 * job to the module and turns its answer into a QKeychain error. An empty key is refused before
 * either path is taken, and an empty secret counts as none both in storing and in reading.
 */
#include "secretstore.h"

#include <platform/cloud/keychain/keychainjob.h>
#include <platform/system/lazymodule.h>
#include <platform/system/log.h>

#include <QHash>
#include <qt5keychain/keychain.h>

namespace {

constexpr int WaitMs = 5000;

kxSecretStore::TestBackend& backend()
{
    static kxSecretStore::TestBackend b = kxSecretStore::TestBackend::Desktop;
    return b;
}

QHash<QString, QString>& memory()
{
    static QHash<QString, QString> m;
    return m;
}

QString memoryKey(const QString& service, const QString& key)
{
    // The newline keeps the pairs ("a", "bc") and ("ab", "c") apart, which plain joining would
    // merge into one entry.
    return service + QLatin1Char('\n') + key;
}

// Runs the job to its end or for WaitMs at most; the error it ended with,
// OtherError when it took too long, NoBackendAvailable without the module.
QKeychain::Error runJob(KeychainJob job, const QString& service, const QString& key, QString* secret = nullptr)
{
    // Looked up once per process; a failed lookup is kept too, so later calls give up at once
    // without trying to load the module again.
    static QuonKeychainRun* const run = LazyModule::function<QuonKeychainRun>(QUON_KEYCHAIN_MODULE, QUON_KEYCHAIN_RUN);
    if (!run)
        return QKeychain::NoBackendAvailable;
    QString none;
    const int error = run(job, &service, &key, secret ? secret : &none, WaitMs);
    if (error < 0) {
        kx_logWarning(QStringLiteral("Der Schlüsselbund antwortet nicht."));
        return QKeychain::OtherError;
    }
    // A missing entry is an ordinary answer, to the probe of isAvailable among others, and is not
    // logged.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        kx_logInfo(QStringLiteral("Der Schlüsselbund meldet den Fehler %1.").arg(error));
    return QKeychain::Error(error);
}

} // namespace

namespace kxSecretStore {

void setTestBackend(TestBackend b)
{
    backend() = b;
    // Each switch starts with an empty memory, so no secret passes from one test to the next.
    memory().clear();
}

bool isAvailable()
{
    switch (backend()) {
    case TestBackend::Memory:
        return true;
    case TestBackend::None:
        return false;
    case TestBackend::Desktop:
        break;
    }
    // -1 means not asked yet. The answer holds until the process ends, so a store that is unlocked
    // later still counts as missing; the first call may wait for up to WaitMs.
    static int known = -1;
    if (known < 0) {
        // Reading a key that is never written: a store that works answers
        // "not found", one that is missing or locked away anything else.
        const QKeychain::Error e = runJob(KeychainJob::Read, QStringLiteral("quon"), QStringLiteral("quon-probe"));
        known = (e == QKeychain::NoError || e == QKeychain::EntryNotFound) ? 1 : 0;
    }
    return known == 1;
}

bool store(const QString& service, const QString& key, const QString& secret)
{
    if (key.isEmpty() || secret.isEmpty())
        return false;
    if (backend() != TestBackend::Desktop) {
        if (backend() == TestBackend::None)
            return false;
        memory().insert(memoryKey(service, key), secret);
        return true;
    }
    // The job takes a pointer to text it may change, so it gets a copy of the caller's constant
    // secret.
    QString text = secret;
    return runJob(KeychainJob::Write, service, key, &text) == QKeychain::NoError;
}

bool read(const QString& service, const QString& key, QString& secret)
{
    secret.clear();
    if (key.isEmpty())
        return false;
    if (backend() != TestBackend::Desktop) {
        // With the backend None this finds nothing either: the switch emptied the memory and store
        // refuses to fill it.
        secret = memory().value(memoryKey(service, key));
        return !secret.isEmpty();
    }
    const bool ok = runJob(KeychainJob::Read, service, key, &secret) == QKeychain::NoError;
    return ok && !secret.isEmpty();
}

void remove(const QString& service, const QString& key)
{
    if (key.isEmpty())
        return;
    if (backend() != TestBackend::Desktop) {
        memory().remove(memoryKey(service, key));
        return;
    }
    runJob(KeychainJob::Delete, service, key);
}

} // namespace kxSecretStore

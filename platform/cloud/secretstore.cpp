#include "secretstore.h"

#include <platform/system/log.h>

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QHash>
#include <QTimer>

#include <memory>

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
    return service + QLatin1Char('\n') + key;
}

// Runs the job to its end or for WaitMs at most; the error it ended with,
// OtherError when it took too long.
QKeychain::Error runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(WaitMs);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        kx_logWarning(QStringLiteral("Der Schlüsselbund antwortet nicht."));
        return QKeychain::OtherError;
    }
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        kx_logInfo(QStringLiteral("Schlüsselbund nicht verfügbar (%1).").arg(int(job.error())));
    return job.error();
}

} // namespace

namespace kxSecretStore {

void setTestBackend(TestBackend b)
{
    backend() = b;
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
    static int known = -1;
    if (known < 0) {
        // Reading a key that is never written: a store that works answers
        // "not found", one that is missing or locked away anything else.
        auto* job = new QKeychain::ReadPasswordJob(QStringLiteral("quon"));
        job->setKey(QStringLiteral("quon-probe"));
        const QKeychain::Error e = runJob(*job);
        job->deleteLater();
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
    // Allocated so that a job that outlives the wait is not destroyed while it runs.
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    const bool ok = runJob(*job) == QKeychain::NoError;
    job->deleteLater();
    return ok;
}

bool read(const QString& service, const QString& key, QString& secret)
{
    secret.clear();
    if (key.isEmpty())
        return false;
    if (backend() != TestBackend::Desktop) {
        secret = memory().value(memoryKey(service, key));
        return !secret.isEmpty();
    }
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    const bool ok = runJob(*job) == QKeychain::NoError;
    if (ok)
        secret = job->textData();
    job->deleteLater();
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
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    runJob(*job);
    job->deleteLater();
}

} // namespace kxSecretStore

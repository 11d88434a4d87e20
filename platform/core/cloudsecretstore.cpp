/*
 * Keeps account passwords in the system's keychain, one entry per account name under a common
 * service name. The keychain jobs are asynchronous; runJob() makes them synchronous with a local
 * event loop and a time limit, and the three functions differ only in the job they pass to it.
 */
#include "cloudsecretstore.h"

#include <platform/system/log.h>

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

const QString Service = QStringLiteral("quon-cloud");
constexpr int WaitMs = 5000;

// Runs the job to its end or for WaitMs at most; false when it failed or took too long.
bool runJob(QKeychain::Job& job)
{
    // The job must outlive its finished signal, because error() and textData() are read
    // afterwards; the callers delete it.
    job.setAutoDelete(false);
    // Without a keychain the job fails rather than storing the password unencrypted.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool finished = false;
    // With the loop as context the connection ends when this function returns, so a late answer
    // cannot write to the local flag.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(WaitMs);
    job.start();
    // A job may finish within start(). Quitting a loop that is not running has no effect, so
    // entering it then would wait out the full limit.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        kx_logWarning(QStringLiteral("Cloud: Der Schlüsselbund antwortet nicht."));
        return false;
    }
    // A missing entry is an ordinary answer and is not logged, but still returns false.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        kx_logInfo(QStringLiteral("Cloud: Schlüsselbund nicht verfügbar (%1).").arg(int(job.error())));
    return job.error() == QKeychain::NoError;
}

} // namespace

namespace kxCloudSecretStore {

bool storePassword(const QString& accountName, const QString& password)
{
    if (accountName.isEmpty() || password.isEmpty())
        return false;
    // Allocated so that a job that outlives the wait is not destroyed while it runs.
    auto* job = new QKeychain::WritePasswordJob(Service);
    job->setKey(accountName);
    job->setTextData(password);
    const bool ok = runJob(*job);
    job->deleteLater();
    return ok;
}

bool readPassword(const QString& accountName, QString& password)
{
    password.clear();
    if (accountName.isEmpty())
        return false;
    auto* job = new QKeychain::ReadPasswordJob(Service);
    job->setKey(accountName);
    const bool ok = runJob(*job);
    if (ok)
        password = job->textData();
    job->deleteLater();
    // An entry with an empty text counts as no password.
    return ok && !password.isEmpty();
}

void removePassword(const QString& accountName)
{
    if (accountName.isEmpty())
        return;
    auto* job = new QKeychain::DeletePasswordJob(Service);
    job->setKey(accountName);
    runJob(*job);
    job->deleteLater();
}

} // namespace kxCloudSecretStore

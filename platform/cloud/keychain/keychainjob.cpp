// The module libquon_keychain.so: jobs of the desktop's secret store.
#include "keychainjob.h"

#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

// Makes the asynchronous job look synchronous by running a local event loop until it finishes or
// waitMs is over. A finished job without error returns 0, and secret changes only after a
// successful Read.
extern "C" __attribute__((visibility("default"))) int quon_keychain_run(KeychainJob kind, const QString* service,
                                                                       const QString* key, QString* secret,
                                                                       int waitMs)
{
    // Allocated so that a job that outlives the wait is not destroyed while it runs.
    QKeychain::Job* job = nullptr;
    // A new enumerator needs its own case, because the code below uses job unconditionally.
    switch (kind) {
    case KeychainJob::Read:
        job = new QKeychain::ReadPasswordJob(*service);
        break;
    case KeychainJob::Write: {
        auto* write = new QKeychain::WritePasswordJob(*service);
        write->setTextData(*secret);
        job = write;
        break;
    }
    case KeychainJob::Delete:
        job = new QKeychain::DeletePasswordJob(*service);
        break;
    }
    job->setKey(*key);
    // error() and textData() are read after the job has finished, so it must not delete itself
    // then.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool finished = false;
    // The lambda refers to local variables. With loop as the context object the connection ends
    // with this call, so a late signal cannot reach them.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(waitMs);
    job->start();
    // A job that finished inside start() has already called quit(), which has no effect on a loop
    // not yet running; exec() would then wait for the timer.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int error = finished ? int(job->error()) : -1;
    if (finished && kind == KeychainJob::Read && job->error() == QKeychain::NoError)
        *secret = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
    job->deleteLater();
    return error;
}

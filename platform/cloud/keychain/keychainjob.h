#pragma once
// One job of the desktop's secret store through qtkeychain, which lives in
// the module libquon_keychain.so loaded at the first secret read or kept
// (see LazyModule), so that starting the program does not load it and the
// D-Bus libraries it pulls in.
#include <QString>

enum class KeychainJob { Read, Write, Delete };

// The module's entry: runs the job on the service's key for at most waitMs
// (secret is written by Write, filled by Read); the job's QKeychain::Error,
// or -1 when it did not end in time.
extern "C" {
using QuonKeychainRun = int(KeychainJob job, const QString* service, const QString* key, QString* secret,
                            int waitMs);
}
#define QUON_KEYCHAIN_MODULE "libquon_keychain.so"
#define QUON_KEYCHAIN_RUN "quon_keychain_run"

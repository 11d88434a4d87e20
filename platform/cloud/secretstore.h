#pragma once
// Secrets of the program's services, kept only in the desktop's secret store
// (through qtkeychain) under a service name and a key. Where no secret store
// answers, nothing is kept and isAvailable says so, so that no dialog offers
// to save what cannot be saved. Each call waits at most a few seconds.
#include <QString>

namespace kxSecretStore {

// Whether a secret store answers (asked once per process).
bool isAvailable();
// True when the secret store took the secret.
bool store(const QString& service, const QString& key, const QString& secret);
// True and the secret when the secret store holds one under the key.
bool read(const QString& service, const QString& key, QString& secret);
void remove(const QString& service, const QString& key);

// Tests: a store in memory instead of the desktop's (on), or none at all
// (off and unavailable); reset goes back to the desktop's store.
enum class TestBackend { Desktop, Memory, None };
void setTestBackend(TestBackend backend);

} // namespace kxSecretStore

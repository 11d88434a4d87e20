#pragma once
// The cloud password, kept only in the desktop's secret store (through
// qtkeychain). Where no secret store answers, nothing is kept: the user is
// asked again next time. Each call waits at most a few seconds.
#include <QString>

namespace kxCloudSecretStore {

// True when the secret store took the password.
bool storePassword(const QString& accountName, const QString& password);
// True and the password when the secret store holds one for the account.
bool readPassword(const QString& accountName, QString& password);
void removePassword(const QString& accountName);

} // namespace kxCloudSecretStore

/*
 * Hands the cloud password's store, read and remove calls to kxSecretStore under one shared
 * service name, keyed by account name; changing that name would orphan passwords already kept.
 */
#include "cloudsecretstore.h"

#include "secretstore.h"

namespace {
const QString Service = QStringLiteral("quon-cloud");
} // namespace

namespace kxCloudSecretStore {

bool storePassword(const QString& accountName, const QString& password)
{
    return kxSecretStore::store(Service, accountName, password);
}

bool readPassword(const QString& accountName, QString& password)
{
    return kxSecretStore::read(Service, accountName, password);
}

void removePassword(const QString& accountName)
{
    kxSecretStore::remove(Service, accountName);
}

} // namespace kxCloudSecretStore

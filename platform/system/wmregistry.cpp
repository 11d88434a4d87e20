#include "wmregistry.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace KltPlatformApi {
namespace WinApi {
namespace Gdi {

namespace {

constexpr quint32 firstId = 0xC000;
constexpr quint32 idCount = 0x4000;

struct Registry {
    QMutex mutex;
    QHash<QString, quint32> byName; // upper-cased name -> id
    QHash<quint32, QString> byId;   // id -> name as first registered
    qint64 chars = 0;                // characters of all registered names
};

Registry& registry()
{
    static Registry r;
    return r;
}

// FNV-1a over the upper-cased name: a name tends to get the same id in every
// process, which makes logs easier to compare; the bus does not rely on it.
quint32 preferredId(const QString& key)
{
    quint32 h = 2166136261u;
    for (const QChar c : key) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return firstId + (h % idCount);
}

} // namespace

quint32 registerWindowMessage(const QString& name)
{
    if (name.isEmpty() || name.size() > maxMessageNameLength)
        return 0;
    const QString key = name.toUpper();
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.byName.constFind(key);
    if (it != r.byName.constEnd())
        return it.value();
    if (r.byId.size() >= int(idCount) || r.chars + name.size() > maxRegisteredNameChars)
        return 0; // the table is full, as the system's would be
    quint32 id = preferredId(key);
    while (r.byId.contains(id))
        id = firstId + ((id - firstId + 1) % idCount);
    r.byName.insert(key, id);
    r.byId.insert(id, name);
    r.chars += name.size();
    return id;
}

int registeredMessageCount()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.byId.size();
}

QString registeredMessageName(quint32 id)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.byId.value(id);
}

} // namespace Gdi
} // namespace WinApi
} // namespace KltPlatformApi

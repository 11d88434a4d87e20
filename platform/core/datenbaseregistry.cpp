/*
 * Keeps one process-wide table from class name to the functions that build such a record.
 * Registration objects fill it through add, and create, constructAt and instanceSize all look
 * their class up through find. A mutex guards the table only: the looked-up functions run after it
 * is released, so a constructor may use the registry itself.
 */
#include <platform/core/datenbaseregistry.h>

#include <platform/system/log.h>

#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace {

struct Registry {
    QMutex mutex;
    std::map<QString, DatenBaseRegistry::Entry> entries;   // nodes stay put: find hands out pointers
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

kxAddDatenBaseBuildList::kxAddDatenBaseBuildList(const char* className, DatenBaseCreateFn create,
                                                 DatenBaseConstructFn construct, DatenBaseSizeFn size)
{
    DatenBaseRegistry::Entry e;
    e.className = QString::fromLatin1(className);
    e.create = create;
    e.construct = construct;
    e.size = size;
    DatenBaseRegistry::add(e);
}

bool DatenBaseRegistry::add(const Entry& entry)
{
    // Only the name and create are mandatory; construct and size may be null, which constructAt
    // and instanceSize check for.
    if (entry.className.isEmpty() || !entry.create) {
        klt_logAssert(__FILE__, __LINE__, QStringLiteral("Datenklasse ohne Namen oder Erzeuger"));
        return false;
    }
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.entries.count(entry.className)) {
        // Released before logging, because the mutex is not recursive and a log handler that came
        // back to the registry would block for ever.
        lock.unlock();
        klt_logAssert(__FILE__, __LINE__, QStringLiteral("Datenklasse %1 doppelt angemeldet").arg(entry.className));
        return false;
    }
    r.entries.emplace(entry.className, entry);
    return true;
}

const DatenBaseRegistry::Entry* DatenBaseRegistry::find(const QString& className)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.entries.find(className);
    // Entries are never removed, so the pointer stays valid.
    return it == r.entries.end() ? nullptr : &it->second;
}

QStringList DatenBaseRegistry::classNames()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    // The map is ordered by key, so the names come out sorted, not in order of registration.
    for (const auto& e : r.entries)
        names << e.first;
    return names;
}

DatenBase* DatenBaseRegistry::create(const QString& className, DatenBase* parent, DialogVariante variante,
                                     BesitzerType besitzer)
{
    const Entry* e = find(className);
    if (!e)
        return nullptr;
    DatenBase* out = nullptr;
    // Connects as soon as one argument differs from its default; a call with the class name alone
    // gives a free-standing record.
    e->create(parent, &out, variante, besitzer, parent != nullptr || variante != 0 || besitzer != BESITZER_KEINER);
    return out;
}

DatenBase* DatenBaseRegistry::constructAt(const QString& className, void* place)
{
    const Entry* e = find(className);
    // The caller provides storage of at least instanceSize bytes. An unknown class, a missing
    // function or a null place gives null.
    return (e && e->construct && place) ? e->construct(place) : nullptr;
}

std::size_t DatenBaseRegistry::instanceSize(const QString& className)
{
    const Entry* e = find(className);
    // 0 stands for an unknown class or one without a size function, so test for it before
    // allocating.
    return (e && e->size) ? e->size() : 0;
}

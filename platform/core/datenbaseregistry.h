#pragma once
// The data-class registry: record classes register at static initialisation
// with a kxAddDatenBaseBuildList object (class name and three functions) and
// are then created by class name. The registry is a function-local static,
// so registration order between translation units does not matter.
#include <platform/core/datenbase.h>

#include <QStringList>

#include <cstddef>
#include <new>

// Creates a record: null for a null `out`; else constructs it, stores it in
// *out, hangs it under `parent` with variant and person when `connect` is
// set, and answers it.
typedef DatenBase* (*DatenBaseCreateFn)(DatenBase* parent, DatenBase** out, DialogVariante variante,
                                        BesitzerType besitzer, bool connect);
// Constructs a record in the given storage (instance size bytes, suitably
// aligned) and answers it.
typedef DatenBase* (*DatenBaseConstructFn)(void* place);
typedef std::size_t (*DatenBaseSizeFn)();

class kxAddDatenBaseBuildList
{
public:
    kxAddDatenBaseBuildList(const char* className, DatenBaseCreateFn create, DatenBaseConstructFn construct,
                            DatenBaseSizeFn size);
};

class DatenBaseRegistry
{
public:
    struct Entry {
        QString className;
        DatenBaseCreateFn create = nullptr;
        DatenBaseConstructFn construct = nullptr;
        DatenBaseSizeFn size = nullptr;
    };

    // A second registration under the same name is refused (logged) and the
    // first one stays.
    static bool add(const Entry& entry);
    static const Entry* find(const QString& className);
    static bool isRegistered(const QString& className) { return find(className) != nullptr; }
    static QStringList classNames();

    // A new record of the class, hung under `parent` when one is given;
    // null for an unknown class. The caller owns a record without parent.
    static DatenBase* create(const QString& className, DatenBase* parent = nullptr, DialogVariante variante = 0,
                             BesitzerType besitzer = BESITZER_KEINER);
    static DatenBase* constructAt(const QString& className, void* place);
    static std::size_t instanceSize(const QString& className);
};

// The three functions for a class T with a default constructor:
//   static kxAddDatenBaseBuildList reg("T", &kxDatenBaseBuild<T>::create,
//       &kxDatenBaseBuild<T>::construct, &kxDatenBaseBuild<T>::size);
template <typename T>
struct kxDatenBaseBuild
{
    static DatenBase* create(DatenBase* parent, DatenBase** out, DialogVariante variante, BesitzerType besitzer,
                             bool connect)
    {
        if (!out)
            return nullptr;
        *out = new T;
        if (connect)
            DatenBase::SetConnectionWithClear(parent, out, variante, besitzer);
        return *out;
    }
    static DatenBase* construct(void* place) { return new (place) T; }
    static std::size_t size() { return sizeof(T); }
};

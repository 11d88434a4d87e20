/*
 * Keeps two process-wide stores behind free functions: a list of dialog entries, searched from the
 * front, and a hash of resource modules by name. A module is registered first and then loaded, and
 * the resulting handle is what findResource takes. Neither store is locked.
 */
#include "kxdialogidtable.h"

#include "zwindialog.h"

#include <QHash>

#include <memory>

namespace {

const QString PageModule = QStringLiteral("qdlg19");

QList<KLT::global::DlgIdEntry>& table()
{
    // Built on first use, so code running during static initialisation can already fill or read
    // it.
    static QList<KLT::global::DlgIdEntry> entries;
    return entries;
}

} // namespace

namespace KLT {
namespace global {

void setDlgIdTab(const QList<DlgIdEntry>& entries)
{
    table() = entries;
}

QList<DlgIdEntry> dlgIdTab()
{
    return table();
}

int getIdFromDlgIdTabByIndex(int index)
{
    return index >= 0 && index < table().size() ? table().at(index).id : 0;
}

QString getStrFromDlgIdTabByIndex(int index)
{
    return index >= 0 && index < table().size() ? table().at(index).name : QString();
}

int dlgIdOfName(const QString& name)
{
    // Without this test an entry that has no name would match an empty search text.
    if (name.isEmpty())
        return 0;
    for (const DlgIdEntry& e : table())
        if (e.name == name)
            return e.id;
    return 0;
}

bool isDlgIdInTab(int id)
{
    for (const DlgIdEntry& e : table())
        if (e.id == id)
            return true;
    return false;
}

} // namespace global
} // namespace KLT

QString zResId::moduleName() const
{
    // An entry with the right id but no module does not end the search; a later entry with the
    // same id may still name one.
    for (const KLT::global::DlgIdEntry& e : table())
        if (e.id == m_number && !e.module.isEmpty())
            return e.module;
    return PageModule;
}

namespace KltPlatformApi {
namespace WinApi {

struct ResourceModule {
    QString name;
    std::function<void()> loader;
    bool loaded = false;
};

namespace {
// Handles are raw pointers to these objects. The shared_ptr keeps their addresses fixed when the
// hash grows, so a handle stays valid until resetModules.
QHash<QString, std::shared_ptr<ResourceModule>>& modules()
{
    static QHash<QString, std::shared_ptr<ResourceModule>> map;
    return map;
}
} // namespace

namespace SI {

void registerModule(const QString& name, std::function<void()> loader)
{
    // A new name gets a null pointer here, filled just below. A known name keeps its object and
    // its loaded flag, so a loader replaced after loading is not run.
    auto& entry = modules()[name];
    if (!entry) {
        entry = std::make_shared<ResourceModule>();
        entry->name = name;
    }
    entry->loader = std::move(loader);
}

HMODULE getModuleHandle(const QString& name)
{
    const auto found = modules().constFind(name);
    return found != modules().constEnd() && (*found)->loaded ? found->get() : nullptr;
}

HMODULE loadLibrary(const QString& name)
{
    const auto found = modules().constFind(name);
    if (found == modules().constEnd())
        return nullptr;
    ResourceModule* module = found->get();
    if (!module->loaded) {
        if (module->loader)
            module->loader();
        // Set after the loader has returned, so getModuleHandle still answers null while the
        // loader runs.
        module->loaded = true;
    }
    return module;
}

bool findResource(HMODULE module, int id, int type)
{
    if (!module || type != RT_DIALOG)
        return false;
    return !kxResourceDll(module->name).loadResource(id, QStringLiteral("XMLRES")).isNull();
}

void resetModules()
{
    modules().clear();
}

} // namespace SI
} // namespace WinApi
} // namespace KltPlatformApi

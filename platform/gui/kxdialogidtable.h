#pragma once
// The dialog-id table: every dialog page of the program by numeric id, with
// its name and the module that holds its resource. The program hands its
// table in at start-up. Entries are addressed by index from 0; past the last
// entry the index answers id 0 and an empty name.
//
// The resource modules: a module is a folder of the Qt resource tree
// (":/<module>/<type>/<id>"); a library that brings resources registers the
// loader that makes them known. getModuleHandle finds a loaded module,
// loadLibrary loads a registered one, findResource looks a resource up.
#include <QList>
#include <QString>

#include <functional>

namespace KLT {
namespace global {

struct DlgIdEntry {
    int id = 0;
    QString name;
    QString module;  // empty: the dialog pages' module "qdlg19"
};

void setDlgIdTab(const QList<DlgIdEntry>& entries);
QList<DlgIdEntry> dlgIdTab();
int getIdFromDlgIdTabByIndex(int index);
QString getStrFromDlgIdTabByIndex(int index);
// The id of a name of the table (compared exactly), 0 when it has none.
int dlgIdOfName(const QString& name);
// Whether the table lists the id.
bool isDlgIdInTab(int id);

} // namespace global
} // namespace KLT

namespace KltPlatformApi {
namespace WinApi {

struct ResourceModule;
using HMODULE = const ResourceModule*;

// Resource types as the resource functions number them.
constexpr int RT_DIALOG = 5;

namespace SI {

// Makes a module known; loader (may be empty) registers its resources when
// the module is loaded. A second registration replaces the loader.
void registerModule(const QString& name, std::function<void()> loader);
// The loaded module of the name; null when it is not loaded.
HMODULE getModuleHandle(const QString& name);
// Loads a registered module (runs its loader once); null for a name that
// was never registered.
HMODULE loadLibrary(const QString& name);
// Whether the module holds the resource of the id and type; false for a
// null module and for a type it does not know.
bool findResource(HMODULE module, int id, int type);
// Forgets every module (tests).
void resetModules();

} // namespace SI
} // namespace WinApi
} // namespace KltPlatformApi

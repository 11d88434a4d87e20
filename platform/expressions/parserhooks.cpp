/*
 * Gives the form engine its data access and the program's texts. Reads start at the given record
 * and may fall back to its root. The remaining functions consult one shared hook table at each
 * call and use a default where the hook is null, so swapped hooks take effect with the next call.
 */
#include "parserhooks.h"

#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/core/translation.h>

namespace {

// Record path and variable name of "a\b\name" ("", "name" for a bare name).
void splitVariablePath(const QString& path, QString& records, QString& name)
{
    const int cut = path.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0) {
        records.clear();
        name = path;
    } else {
        records = path.left(cut);
        name = path.mid(cut + 1);
    }
}

DatenBase* findRecord(DatenBase* from, const QString& path)
{
    if (!from)
        return nullptr;
    // The second lookup differs only in its last argument and runs only when this one finds
    // nothing, so a hit here wins.
    if (DatenBase* db = from->GetDB(path, false, true, false, false))
        return db;
    return from->GetDB(path, false, true, false, true);
}

bool findValue(DatenBase* from, const QString& path, DatenTyp& value)
{
    if (!from || path.isEmpty())
        return false;
    QString records, name;
    splitVariablePath(path, records, name);
    const Variable* var = static_cast<const DatenBase*>(from)->getVar(name, records);
    // A bare name is not retried at the root, nor is "\name", whose cut at 0 leaves the records
    // empty.
    if (!var && !records.isEmpty())
        var = static_cast<const DatenBase*>(from->GetRootPtr())->getVar(name, records);
    if (!var)
        return false;
    // Written only on success; after false the caller's value is unchanged.
    value = var->value();
    return true;
}

} // namespace

kxFormEngineHooks& kx_formEngineHooks()
{
    static kxFormEngineHooks hooks;
    return hooks;
}

DatenBase* kxFormEngine::resolveObject(DatenBase* from, const QString& path)
{
    return findRecord(from, path);
}

bool kxFormEngine::readValue(DatenBase* from, const QString& path, DatenTyp& value)
{
    return findValue(from, path, value);
}

DatenBase* kxFormEngine::activeCaseRoot()
{
    const auto& h = kx_formEngineHooks();
    return h.activeCaseRoot ? h.activeCaseRoot() : GetSteuerPtr(ProjektIndex::activeIndex());
}

QString kxFormEngine::translate(const QString& key)
{
    const auto& h = kx_formEngineHooks();
    return h.translate ? h.translate(key) : kx_translate(key);
}

QString kxFormEngine::color(const QString& key)
{
    const auto& h = kx_formEngineHooks();
    return h.color ? h.color(key) : QString();
}

QString kxFormEngine::imageSource(const QString& key)
{
    const auto& h = kx_formEngineHooks();
    // Without a hook the empty source makes $IMAGE log a missing picture and insert nothing.
    return h.imageSource ? h.imageSource(key) : QString();
}

QString kxFormEngine::modiTitle(int kind, qint64 mode)
{
    const auto& h = kx_formEngineHooks();
    return h.modiTitle ? h.modiTitle(kind, mode) : QString();
}

int kxFormEngine::steuerJahr()
{
    const auto& h = kx_formEngineHooks();
    // $Y comes here when its parseStruct is absent or holds no positive year.
    return h.steuerJahr ? h.steuerJahr() : GlobalInst::instance().getSteuerjahr_4(0);
}

#pragma once
// What the form engine needs from code that lives beside or above it: the
// case a text reads when it carries no data object of its own, and the
// program's texts, colours, images and mode titles that macros insert.
// Each hook has a default that answers as if no case were open and nothing
// were registered; tests and the application set them.
#include <platform/core/datentyp.h>

#include <QString>

class DatenBase;

struct kxFormEngineHooks {
    // Root data object of the active case, used by texts evaluated without a
    // data object. Default: the case of the active slot (none when no case is open).
    DatenBase* (*activeCaseRoot)() = nullptr;

    // Texts of the program. Defaults: the translation table for $TR; no
    // colour, no image, no mode title; the tax year of the program options.
    QString (*translate)(const QString& key) = nullptr;
    QString (*color)(const QString& key) = nullptr;          // "#rrggbb" or empty
    QString (*imageSource)(const QString& key) = nullptr;    // image URL or empty
    QString (*modiTitle)(int kind, qint64 mode) = nullptr;   // mode < 0: the current mode
    int (*steuerJahr)() = nullptr;
};

// The hooks in use (the application fills them at start-up).
kxFormEngineHooks& kx_formEngineHooks();

// Swaps the hooks for the lifetime of the guard (tests).
class kxFormEngineHooksScope
{
public:
    explicit kxFormEngineHooksScope(const kxFormEngineHooks& hooks)
        : m_saved(kx_formEngineHooks()) { kx_formEngineHooks() = hooks; }
    ~kxFormEngineHooksScope() { kx_formEngineHooks() = m_saved; }
    kxFormEngineHooksScope(const kxFormEngineHooksScope&) = delete;
    kxFormEngineHooksScope& operator=(const kxFormEngineHooksScope&) = delete;

private:
    kxFormEngineHooks m_saved;
};

namespace kxFormEngine {
// The engine's data access: the record or variable at `path`, read from
// `from` and, for a path with backslashes not found there, from its root.
DatenBase* resolveObject(DatenBase* from, const QString& path);
bool readValue(DatenBase* from, const QString& path, DatenTyp& value);
// Through the hooks, with their defaults:
DatenBase* activeCaseRoot();
QString translate(const QString& key);
QString color(const QString& key);
QString imageSource(const QString& key);
QString modiTitle(int kind, qint64 mode);
int steuerJahr();
} // namespace kxFormEngine

/*
 * Holds the program-wide run state and the handlers the program can plug in for the dialog parent,
 * macros, help and links. Each handler lies in a function-local static, so it exists at its first
 * use whatever order other statics are built in, and the functions that use it have a fallback
 * while it is unset. The handlers are set and read without a lock, so they are to be set before
 * other threads call in. The first AppContext::instance() also installs the assertion hook.
 */
#include "appcontext.h"

#include "desktop.h"
#include "interaction.h"
#include "literaltext.h"
#include "message.h"

#include <platform/system/log.h>
#include <platform/system/osinfo.h>

#include <QApplication>
#include <QUrl>

namespace KltServices {

namespace {
std::function<QWidget*()>& mainWidgetProvider()
{
    static std::function<QWidget*()> p;
    return p;
}
MacroReplacer& macroReplacer()
{
    static MacroReplacer r;
    return r;
}
std::function<bool(const QString&)>& helpOpener()
{
    static std::function<bool(const QString&)> f;
    return f;
}
std::function<bool(const QString&)>& linkOpener()
{
    static std::function<bool(const QString&)> f;
    return f;
}

// The developer's assertion message of normal runs: never in test runs,
// terminal applications or unit tests, where nobody could answer it.
bool assertMessage(const QString& file, int line, const QString& text)
{
    AppContext& ctx = AppContext::instance();
    if (ctx.isTestMode() || ctx.isTerminalApplication() || Interaction::isUnitTestRun())
        return false;
    // The text is inserted last, so a %1 inside it is not taken for a placeholder.
    const unsigned answer = showMessage(
        nullptr, QStringLiteral("Interner Fehler"),
        QStringLiteral("%1(%2):\n%3\n\nIn den Debugger wechseln?").arg(file).arg(line).arg(text),
        MessageIcon::Critical, KLT::DialogButton::Yes | KLT::DialogButton::No, KLT::DialogButton::No,
        Interaction::Kind::Assert);
    return answer == KLT::DialogButton::Yes;
}
} // namespace

AppContext::AppContext() = default;

AppContext& AppContext::instance()
{
    static AppContext ctx;
    // The comma expression runs the installation once, at the first call; a static's
    // initialisation is also guarded against concurrent first calls.
    static const bool hooks = (installPlatformHooks(), true);
    (void)hooks;
    return ctx;
}

// Without a QApplication there can be no widgets, so the program counts as a terminal application
// even when the flag is not set.
bool AppContext::isTerminalApplication() const
{
    return m_terminal || !qobject_cast<QApplication*>(QCoreApplication::instance());
}

// The old mode is saved before the new one is set, so guards can be nested: each restores what it
// found, provided they end in reverse order.
TestModeGuard::TestModeGuard(bool on)
    : m_saved(AppContext::instance().isTestMode())
{
    AppContext::instance().setTestMode(on);
}

TestModeGuard::~TestModeGuard() { AppContext::instance().setTestMode(m_saved); }

// A modal dialog comes first, because it blocks input to the other windows and a new dialog should
// lie above it. A provider that answers null falls through to the active window, which can be null
// as well.
QWidget* DialogHelper::getDialogParent()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (mainWidgetProvider())
        if (QWidget* w = mainWidgetProvider()())
            return w;
    return QApplication::activeWindow();
}

void DialogHelper::setMainWidgetProvider(std::function<QWidget*()> provider)
{
    mainWidgetProvider() = std::move(provider);
}

void setMacroReplacer(MacroReplacer replacer) { macroReplacer() = std::move(replacer); }

QString replaceMacro(const QString& text)
{
    return macroReplacer() ? macroReplacer()(text) : text;
}

namespace {
MacroLiteralMarker& macroLiteralMarker()
{
    static MacroLiteralMarker m;
    return m;
}
} // namespace

void setMacroLiteral(MacroLiteralMarker marker) { macroLiteralMarker() = std::move(marker); }

QString macroLiteral(const QString& text)
{
    return macroLiteralMarker() ? macroLiteralMarker()(text) : text;
}

// Escaping comes first, so it cannot change anything the marker adds.
QString literalText(const QString& text) { return macroLiteral(text.toHtmlEscaped()); }

// A set opener's answer is final, even when it is false; the warning appears only when no opener
// is set.
bool SelectionMessageDetails::openHelp(const QString& help)
{
    if (help.isEmpty())
        return false;
    if (helpOpener())
        return helpOpener()(help);
    kx_logWarning(QStringLiteral("Keine Hilfe verfügbar für %1").arg(help));
    return false;
}

// Unlike in openHelp, an opener that answers false passes the link on to the schemes below. A help
// link goes on whole, with its scheme.
bool SelectionMessageDetails::openLink(const QString& link)
{
    if (link.isEmpty())
        return false;
    if (linkOpener() && linkOpener()(link))
        return true;
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("help"))
        return openHelp(link);
    // Only these three schemes reach the desktop; a file link or a text without a scheme ends in
    // the warning.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return Desktop::openUrl(url);
    kx_logWarning(QStringLiteral("Link nicht zu öffnen: %1").arg(link));
    return false;
}

void SelectionMessageDetails::setHelpOpener(std::function<bool(const QString&)> opener)
{
    helpOpener() = std::move(opener);
}

void SelectionMessageDetails::setLinkOpener(std::function<bool(const QString&)> opener)
{
    linkOpener() = std::move(opener);
}

Parser& Parser::instance()
{
    static Parser p;
    return p;
}

ParserConfig Parser::getActDialogConfig() { return ParserConfig(); }

ParserConfig Parser::getPlainConfig() { return ParserConfig(); }

// The configuration has no influence: the text goes to the same replacer and comes back unchanged
// while none is set.
QString Parser::replaceMacro(const QString& text, const ParserConfig&) const
{
    return KltServices::replaceMacro(text);
}

bool Platform::isMac() { return OSVersionInfo::isPlatform(KltPlatformApi::OsInfo::PlatformMac); }

bool Platform::isWindows() { return OSVersionInfo::isPlatform(KltPlatformApi::OsInfo::PlatformWindows); }

void installPlatformHooks() { KltPlatformApi::setAssertMessageHook(&assertMessage); }

} // namespace KltServices

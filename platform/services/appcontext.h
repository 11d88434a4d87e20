#pragma once
// Application-wide context of the services: the program's test-run and
// terminal modes, the default dialog parent, macro replacement and the
// openers of help pages and links. Higher layers fill the hooks at start-up.
#include <QString>
#include <QWidget>

#include <functional>

namespace KltServices {

class AppContext {
public:
    static AppContext& instance();

    // The program's own test run ("-TEST"): dialogs are not shown.
    bool isTestMode() const { return m_testMode; }
    void setTestMode(bool on) { m_testMode = on; }
    // No widgets can be shown: a core application, or marked so explicitly.
    bool isTerminalApplication() const;
    void setTerminalApplication(bool on) { m_terminal = on; }
    // The sibling product's edition changes looks (icons, titles); the GUI
    // layer sets it from the program-wide state at start-up.
    bool isFenkoVersion() const { return m_fenko; }
    void setFenkoVersion(bool on) { m_fenko = on; }

private:
    AppContext();
    bool m_testMode = false;
    bool m_terminal = false;
    bool m_fenko = false;
};

class Platform {
public:
    static bool isMac();
    static bool isWindows();
};

// Sets the program's test mode for a scope.
class TestModeGuard {
public:
    explicit TestModeGuard(bool on);
    ~TestModeGuard();
    TestModeGuard(const TestModeGuard&) = delete;
    TestModeGuard& operator=(const TestModeGuard&) = delete;

private:
    bool m_saved;
};

class DialogHelper {
public:
    // The parent for dialogs without one: the active modal dialog, else the
    // main widget the application registered, else the active window.
    static QWidget* getDialogParent();
    static QWidget* parentOr(QWidget* parent) { return parent ? parent : getDialogParent(); }
    // The application's main widget, registered by the GUI layer.
    static void setMainWidgetProvider(std::function<QWidget*()> provider);
};

// Macro replacement of user texts ($TR, $IF, ...). The text engine above
// installs the replacer; until then texts stay as they are.
using MacroReplacer = std::function<QString(const QString&)>;
void setMacroReplacer(MacroReplacer replacer);
QString replaceMacro(const QString& text);

class SelectionMessageDetails {
public:
    static QString replaceMacro(const QString& text) { return KltServices::replaceMacro(text); }
    // Opens a help page ("est/aa0001.html", "help:///...") through the help
    // viewer hook; false when none is installed or it refused.
    static bool openHelp(const QString& help);
    // Opens an in-text link: the link hook first (for "slot:///", "help:///",
    // ...), web and mail links with the desktop.
    static bool openLink(const QString& link);

    static void setHelpOpener(std::function<bool(const QString&)> opener);
    static void setLinkOpener(std::function<bool(const QString&)> opener);
};

// The macro parser as the dialogs use it: the active dialog's configuration
// selects the case and person the macros refer to.
// The configuration names the case and person the macros refer to; the
// macro replacer installed above receives the text alone, so every
// configuration expands the same way.
struct ParserConfig {
    int person = 0;
    QString dialogPath;
};

class Parser {
public:
    using Config = ParserConfig;
    static Parser& instance();
    static ParserConfig getActDialogConfig();
    static ParserConfig getPlainConfig();
    QString replaceMacro(const QString& text, const ParserConfig& config = ParserConfig()) const;
};

// Installs the services' hooks into the system layer (the assertion message).
// Called by AppContext::instance(); safe to call more than once.
void installPlatformHooks();

} // namespace KltServices

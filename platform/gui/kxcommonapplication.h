#pragma once
// The application base. The program fills five hooks; main() calls them in
// this fixed order, all on the GUI thread:
//
//   1. setupProgramMode   program mode and edition
//   2. (platform)         German Qt catalogues, locale
//   3. initAllLocal       the program's own initialisation
//   4. createMainWidget   the main window (registers itself as main widget);
//                         then its buildMenu
//      - normal run: the window is shown, then doAfterShowMainWindow runs
//        from the event loop;
//      - test run ("-TEST"): the window stays hidden and the test driver
//        calls runAutomatedTests from the event loop, then quits with its answer
//   5. event loop         until the application quits
//   6. deleteMainWidget
//   7. shutdownLocal
//
// The program-mode set-up runs before the local initialisation so that the
// latter sees the connection names the set-up filled in. The event loop ends
// only through kx_quitOrHideApplication, which runs when a close of the main
// widget was accepted (or QCoreApplication::exit): hiding or closing other
// windows never ends it, because the main window is hidden while the start
// center stands in for it and a dialog closing then would leave no visible
// window. SIGTERM and SIGINT close the main window as the user
// would, so the shutdown steps run then as well. The log
// file is opened by the constructor ("-LOG=<file>", else "<program>.log" in
// the per-user data folder).
#include <platform/gui/startupsupportoptions.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>

class QTranslator;

// The five hooks, separate from QApplication so that the run can be driven
// with any hook set (the application itself, or a test's).
class kxApplicationHooks
{
public:
    virtual ~kxApplicationHooks() = default;
    virtual void setupProgramMode() = 0;
    virtual QWidget* createMainWidget() = 0;
    virtual void deleteMainWidget() = 0;
    virtual void initAllLocal() = 0;
    virtual void shutdownLocal() = 0;
};

// Runs the hooks and the event loop in the order above on the existing
// QApplication; answers the exit code.
int kx_runApplication(kxApplicationHooks& hooks, const StartupSupportOptions& options);
// The options of the run kx_runApplication is in (the case file named on its
// command line among them); empty outside a run.
const StartupSupportOptions& kx_runStartupOptions();

// The one way the program ends: the event loop quits (exit code 0). Called
// once a close of the main widget was accepted; logged.
void kx_quitOrHideApplication();

// Loads Qt's own German catalogues (standard buttons read "Ja", "Nein",
// "Abbrechen") and makes German the default locale. Answers whether the Qt
// catalogue was found. Safe to call more than once.
bool kx_installGermanTranslations();

class kxCommonApplication : public QApplication, protected kxApplicationHooks
{
    Q_OBJECT
public:
    // terminalApplication: true for programs that show no windows.
    kxCommonApplication(int& argc, char** argv, bool terminalApplication);
    ~kxCommonApplication() override;

    // Runs the hooks and the event loop; answers and keeps the exit code.
    int main();
    int exitCode() const { return m_exitCode; }
    bool isTerminalApplication() const { return m_terminal; }
    const StartupSupportOptions& startupOptions() const { return m_options; }

    // The main widget: target of posted commands and queued slot calls.
    static void setMainWidget(QWidget* widget);
    static QWidget* commonMainWidget();
    // The parent for dialogs: the active modal widget when asked for and one
    // exists, otherwise the main widget.
    static QWidget* appMainWidget(bool activeModal = false);
    // Brings the main widget to the front.
    static void activateMainWidget();
    // The main widget's geometry in the program ini: read when a mode is set
    // up, saved when a case ends. onExit is kept for the callers; both save alike.
    static void readSettings();
    static void saveSettings(bool onExit);

    // The file types the program opens, as file-chooser filters ("Name
    // (*.a *.b)"), the combined entry first and "Alle Dateien (*)" last.
    // kind 1: case files, 2: previous-year files. The program fills in its
    // types at start-up; without them only "Alle Dateien (*)" is offered.
    using FileOpenTypesProvider = QStringList (*)(int kind);
    static void setFileOpenTypesProvider(FileOpenTypesProvider provider);
    static QStringList getFileOpenTypes(int kind);
    // The same joined with ";;" for a file chooser.
    static QString fileOpenFilter(int kind);

private:
    StartupSupportOptions m_options;
    bool m_terminal;
    int m_exitCode = 0;
};

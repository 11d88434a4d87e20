#pragma once
// The program's application object: the five hooks the framework calls (see
// kxCommonApplication for their order). The hooks' bodies live in
// kxQuonHooks, which carries no state, so a test can drive them through
// kx_runApplication without a second QApplication.
#include <platform/gui/kxcommonapplication.h>

class kxQuonHooks : public kxApplicationHooks
{
public:
    // Program mode and edition (dispatch by the restart mode).
    void setupProgramMode() override;
    // The main window and its own title bar.
    QWidget* createMainWidget() override;
    void deleteMainWidget() override;
    // Parser functions, COM, database slots from the ini, a printer option.
    void initAllLocal() override;
    // Releases the program-wide objects and COM.
    void shutdownLocal() override;
};

class kxQuonApplication : public kxCommonApplication
{
    Q_OBJECT
public:
    kxQuonApplication(int& argc, char** argv);
    ~kxQuonApplication() override;

protected:
    void setupProgramMode() override { kxQuonHooks().setupProgramMode(); }
    QWidget* createMainWidget() override { return kxQuonHooks().createMainWidget(); }
    void deleteMainWidget() override { kxQuonHooks().deleteMainWidget(); }
    void initAllLocal() override { kxQuonHooks().initAllLocal(); }
    void shutdownLocal() override { kxQuonHooks().shutdownLocal(); }
};

// Whether one of the arguments after the program path begins with "-TEST"
// (case-sensitive).
bool quon_isTestStart(int argc, char** argv);
// The process entry: settings, start-up options, the application, the event loop.
int quonMain(int argc, char** argv);

#pragma once
// The main-window bases of the program's main window:
// kxSteuerMainWindow > kxProjectMainWindow > kxCommonMainWindow >
// KltPlatformApi::KltFramelessMainWindow > QMainWindow.
//
// Command events (kxCommandEvt) that reach the window go to the virtual
// command(); other wrapped window messages (kxEvent) go to dispatch().
// A subclass overrides what it handles and calls the base for the rest.
#include <platform/core/casefileformat.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kltframelessmainwindow.h>
#include <platform/gui/kxevent.h>
#include <platform/widgets/infocenter.h>

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class StartupSupportOptions;
class VarkelParameter;
class ViewControllerBase;
// View controller types (viewers.h).
class FormularApp;
class FormularTypeBase;
class kxFviewTreeNode;
class Identifikator;
template <typename T>
class declSlist;
class QMenu;
struct kxUpdateInfo;
namespace DateiFabrik {
class VarkelProjectInfoInfoCollection;
}

// Kinds of the platform's file chooser (fOpenForm).
enum FOF_VER : int {
    FOF_NORMAL = 0,
    FOF_OPEN = 1, // a case to open: the choice becomes the window's file name
    FOF_DUE = 2,  // a takeover source
};

namespace kxcmd {
// Commands the framework itself handles when the program does not.
constexpr quint16 Save = 3063;
constexpr quint16 Exit = 3068;
// Tick of the periodic auto-save.
constexpr quint16 AutoSaveTick = 3182;
} // namespace kxcmd

class kxCommonMainWindow : public KltPlatformApi::KltFramelessMainWindow, public kxStatusFlags
{
    Q_OBJECT
public:
    kxCommonMainWindow(QWidget* parent, Qt::WindowFlags flags);
    ~kxCommonMainWindow() override;

    // Answers 0 for an id it does not know. The base knows Exit (closes the
    // window) and nothing else.
    virtual int command(kxCommandEvt* event);
    // Window messages the program did not consume. The base consumes none:
    // it notes timer ticks (the program decides whether a tick auto-saves)
    // and answers 0.
    virtual long dispatch(kxEvent* event);
    virtual long handleActivateApp(kxEvent* event);
    // Whether the command of an accelerator may run now; the base allows all.
    virtual bool executeAcceleratorCommand(int commandId);
    // Closes popups by flag bits; answers the bits of what was closed (the base: none).
    virtual unsigned long closePopups(unsigned long flags);
    // Asked before the program quits (the window's close); 1 keeps it running.
    virtual int prepareQuitWithoutInteraction();
    // Runs once from the event loop after the window was first shown.
    virtual void doAfterShowMainWindow();
    // The test driver's entry in a "-TEST" run; the answer is the exit code.
    virtual int runAutomatedTests(const QStringList& projectList, const StartupSupportOptions& options);
    // The test driver's entry for a test chosen by name (a "-TEST" run
    // without case files); answers 1 after a run, 0 without parameters.
    virtual int runNamedTest(const VarkelParameter* params);
    // The platform's standard menus; the program overrides to build its own.
    virtual void buildMenu();
    // The program's update: names each update record's information file
    // (kinds: bit 0 program, bit 1 ELSTER; the base names none) and answers
    // the number of records.
    virtual int fillUpdateInfo(QList<kxUpdateInfo>& records, int kinds);
    // Offers the newest verified update of the update folder and hands its
    // package to the desktop (kxUpdate::installOffered); 1 when handed over.
    virtual int UpdateMyself(unsigned flags, const bool& quiet);
    // After the update check read a record (kxInet::checkUpdateProcess):
    // 1 when the program handled it; the base handles none.
    virtual int afterUpdateCheck(kxUpdateInfo* record);
    // Around an update run: stage 0 before the package is handed over,
    // stage 1 at the first start after the hand-over; the base does nothing.
    virtual void afterUpdate(int stage);
    // Stores the window's toolbars and docks for the next start ("MainWindowState").
    void saveMainWindow();

    // Posts a kxUpdateGuiEvent with the flags to the main widget; nothing
    // happens when there is no main widget.
    static void updateGui(unsigned long flags);

    ViewControllerBase* viewController() const { return m_viewController; }
    void setMainNaviView(QWidget* view) { m_mainNaviView = view; }
    QWidget* mainNaviView() const { return m_mainNaviView; }
    // Deletes the navigation view, if any.
    void deleteMainNaviView();
    // Re-reads the navigation tree's visible state into the view / fills the view anew.
    virtual void updateNaviTree();
    virtual void rebuildNaviView();
    // Timer ticks that reached the base's dispatch.
    int timerTicksSeen() const { return m_timerTicks; }
    // The info column: made empty on first use (right dock area) and handed
    // to the program's slot "slotInitInfocenter(QWidget*)", which fills it;
    // on a later call its widgets are cleared and it is filled anew.
    void initInfocenter();
    KLT::Infocenter* infocenter() const { return m_infocenter; }

public slots:
    // Named actions; the base knows none.
    virtual void specialAction(const QString& action);
    // Opens the dialog of a dialog path through the main-widget factory
    // (kxMainWidgetFactory::openDialogByDlgPath); nothing without a factory.
    void openDialog(const QString& dlgPath);
    // Opens the dialog of each visible dialog node of the navigation tree in
    // turn, one per pass of the event loop, logging each path. With mode 0
    // (the test run's GUI row) the event loop is asked to quit after the
    // last; with another mode the walk only ends (kxopendialogs.cpp).
    void tryOpenDialogsStart(int mode);
    virtual void onBackstageShown() {}
    virtual void onBackstageClosed() {}
    // Title-bar actions: they post the command or emit the request signal.
    void slotTitlebarSave();
    void slotUndo() { emit undoRequested(); }
    void slotRedo() { emit redoRequested(); }
    void slotTitlebarCalculator() { emit calculatorRequested(); }
    void slotUpdateSaveButton();
    void slotUndoRedoAvailable(bool undo, bool redo);

signals:
    void signal_EKV_TAXPROGRAM_EXIT(int, int);
    void backstageShown();
    void backstageClosed();
    void undoRequested();
    void redoRequested();
    void calculatorRequested();
    void specialActionUnhandled(const QString& action);

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitSideColumns();

protected:
    // Asks prepareQuitWithoutInteraction; a nonzero answer keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    // Owned by the window; the program deletes and replaces it as it needs.
    ViewControllerBase* m_viewController = nullptr;

private:
    QPointer<QWidget> m_mainNaviView;
    QPointer<KLT::Infocenter> m_infocenter;
    int m_timerTicks = 0;
};

class ProjectMainWindowInterface
{
public:
    virtual ~ProjectMainWindowInterface() = default;
    // ---- case files: reading and writing the case file. The program's
    // main window wraps the platform's ladenDB and sichernDB with its own
    // steps; the platform and the program reach them through here.
    virtual DB_ERROR loadProjectFile(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                                     DateiFabrik::VarkelProjectInfoInfoCollection* collection,
                                     unsigned long flags) = 0;
    virtual DB_ERROR saveProjectFile(const QString& path, ProjektIndex index) = 0;
    virtual DB_ERROR ladenDB(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                             DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags) = 0;
    virtual DB_ERROR sichernDB(const QString& path, ProjektIndex index) = 0;
    // A path handed in from outside: true when accepted (and opened).
    virtual bool openProjectByPath(const QString& path) = 0;
    // True only when the write answered exactly 0.
    virtual bool saveProjectByPath(const QString& path) = 0;
    // ---- end case files
    // The open case's file path (kind 0) and the path of the cloud descriptor
    // beside it (kind 2, "<file>.acc"); empty when there is none.
    virtual QString getFName(int kind = 0) const = 0;
    virtual void setFName(const QString& name) = 0;
};

class kxProjectMainWindow : public kxCommonMainWindow, public ProjectMainWindowInterface
{
    Q_OBJECT
public:
    kxProjectMainWindow(QWidget* parent, Qt::WindowFlags flags);
    ~kxProjectMainWindow() override;

    QString getFName(int kind = 0) const override;
    void setFName(const QString& name) override;

signals:
    void fileNameChanged(const QString& name);

private:
    QString m_fileName;
};

class kxSteuerMainWindow : public kxProjectMainWindow
{
    Q_OBJECT
public:
    kxSteuerMainWindow(QWidget* parent, Qt::WindowFlags flags);
    ~kxSteuerMainWindow() override;

    // The platform's own command handling; an id it does not know answers 0
    // and is announced with commandNotHandled.
    int command(kxCommandEvt* event) override;

    // ---- case files
    // The platform's reader and writer (KLT::global::kx_ladenDB and
    // kx_sichernDB); sichernDB clears the case's save-needed mark. When the
    // sample-case page asked for it (SampleCaseGenerator::isRequested), a
    // load as the case runs the sample-case generator on the configuration
    // instead, switches that request off, and leaves the generated case
    // without a file name; a bad configuration changes nothing.
    DB_ERROR ladenDB(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                     DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags) override;
    DB_ERROR sichernDB(const QString& path, ProjektIndex index) override;
    // Without a program around them: the reader and writer themselves.
    DB_ERROR loadProjectFile(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                             DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags) override;
    DB_ERROR saveProjectFile(const QString& path, ProjektIndex index) override;
    // The platform takes no outside open requests; the program does.
    bool openProjectByPath(const QString& path) override;
    bool saveProjectByPath(const QString& path) override;
    // The platform's open command: the given file or one the user chooses,
    // loaded as the case through openCaseFile.
    virtual int fOpenNormal(kxCommandEvt* event, FOF_VER kind, ProjektIndex index, int, const QString& path);
    // Opens a case file: the platform's plain road loads it as the case and
    // shows the result; the program's window replaces it. 1 when opened.
    virtual int openCaseFile(QString path, int unused, bool withoutGui);
    // Tells the user a failed load or save (nothing for success; a load
    // with remarks is a notice).
    void showIoError(DB_ERROR error);
    // The file chooser: path is the proposal and, on true, the chosen file;
    // with FOF_OPEN the chosen file becomes the window's file name.
    bool fOpenForm(QString& path, FOF_VER kind);
    // The save-as chooser; the chosen name (with extension) becomes the
    // window's file name.
    bool fSaveAsForm(QString& path);
    // Whether path names another file than the open case's.
    bool checkIfDifferentFile(const QString& path) const;
    // ---- end case files

signals:
    void commandNotHandled(int commandId);

private:
    // What the last read said beyond its result code (a sample-case
    // configuration names its fault); showIoError shows it for that code.
    DB_ERROR m_readErrorCode = 0;
    QString m_readErrorText;
};

// Base of the program's view controller: commands of the views.
class ViewControllerBase
{
public:
    explicit ViewControllerBase(kxCommonMainWindow* window);
    virtual ~ViewControllerBase();
    // Answers 0 for an id it does not know; the base knows none.
    virtual int command(kxCommandEvt* event);
    // Selects the default viewer; the base has no viewers and records the request.
    virtual void selectDefaultViewer(bool withDesktop, bool flag);
    kxCommonMainWindow* mainWindow() const { return m_window; }
    int defaultViewerRequests() const { return m_defaultViewerRequests; }
    // The viewer kind chosen as default (-1: the program's default).
    void setDefaultViewer(int kind) { m_defaultViewer = kind; }
    int defaultViewer() const { return m_defaultViewer; }
    // Closes every viewer; full also forgets the default.
    virtual void reset(bool full);
    int resetCount() const { return m_resets; }

    // ---- viewers of the central area (viewcontrollerbase.cpp)
    // Shows the viewer of the kind, making it through kxViewerRegistry when
    // it does not exist; with ids the pages are shown in it. Null when the
    // kind has no viewer.
    QWidget* selectViewer(int viewerType, declSlist<Identifikator>* ids, kxFviewTreeNode* node, bool, bool);
    bool existViewer(int viewerType) const;
    QWidget* getViewer(int viewerType) const;
    void deleteViewer(int viewerType);
    // Brings one of the controller's viewers to the front as the current one;
    // false for a widget that is none of its viewers.
    bool showViewer(QWidget* viewer);
    int currentViewerType() const { return m_currentViewer; }
    // The widget the viewers live in: the window's central widget.
    QWidget* viewerHost();
    virtual int selectFormularViewer(declSlist<Identifikator>* ids, kxFviewTreeNode* node, int viewerType);
    virtual int selectFormularDirektViewer(declSlist<Identifikator>* ids, kxFviewTreeNode* node);
    // The form content of the active case, built anew with refresh or when none
    // exists; null without a case.
    virtual FormularTypeBase* getFInhalt(bool refresh);
    virtual void clearFInhalt();
    // The content as it is, without building one.
    FormularTypeBase* currentFInhalt() const { return m_fInhalt.get(); }
    // Goes back to the view the print dialog was opened from; answers 1.
    virtual int handlePrintDialogMsg(bool showViewer);
    int handlePrintDialogMsgCount() const { return m_printDialogMsgs; }
    // The bridge between form model and GUI; the caller owns it.
    virtual QObject* createFormModelGuiBridge();

    quint32 getCurrentViewCommand() const { return currentViewCommand; }
    void setCurrentViewCommand(quint32 id) { currentViewCommand = id; }
    quint16 getLastCommandId() const { return lastCommandId; }
    quint32 getReturnCommand() const { return returnCommand; }
    bool isPrintDialogOpen() const { return printDialogOpen; }
    quint32 getPrintCommand() const { return printCommand; }
    FormularApp* formularViewer() const;
    void setSecondaryView(QWidget* view) { secondaryView = view; }

protected:
    quint32 returnCommand = 0;
    bool printDialogOpen = false;
    quint32 printCommand = 3065;
    QWidget* mainWidget = nullptr;
    QPointer<QWidget> formViewer;
    // A second view embedding its own FormularApp (found as its child).
    QPointer<QWidget> secondaryView;
    quint16 lastCommandId = 0;
    quint32 currentViewCommand = 0;

private:
    kxCommonMainWindow* m_window;
    int m_defaultViewerRequests = 0;
    int m_defaultViewer = -1;
    int m_resets = 0;
    QMap<int, QPointer<QWidget>> m_viewers;
    QPointer<QWidget> m_host;
    int m_currentViewer = 0;
    int m_printDialogMsgs = 0;
    std::shared_ptr<FormularTypeBase> m_fInhalt;
};

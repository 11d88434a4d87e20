#pragma once
// The program's main window. Every subsystem reaches the active case, the
// commands and the views through it. Its members are spread over the sources
// of their subsystems:
//   quon.cpp      construction, destruction, start-center re-show guard
//   quonio.cpp    case files, takeover, import and export
//   quonmodi.cpp  start center, open dialog, cloud files, program modes
//   quontest.cpp  test and debug harness
//   quonmenu.cpp  menu bar and caption
// Members marked "for now" do the least their callers rely on until the
// subsystem that owns them is built.
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxmainwindow.h>

#include <QPointer>
#include <memory>

class QNetworkReply;
class QRect;
class QTimer;

// The booking import tree; created on demand by the import code.
class kxImportTree
{
public:
    virtual ~kxImportTree();
};

class kxQvkMainWindow : public kxSteuerMainWindow
{
    Q_OBJECT
public:
    kxQvkMainWindow(QWidget* parent, Qt::WindowFlags flags);
    ~kxQvkMainWindow() override;

    // ---- framework overrides
    int runAutomatedTests(const QStringList& projectList, const StartupSupportOptions& options) override;
    void buildMenu() override;
    // Composes the caption from the program-mode name and the file name.
    virtual void setMainCaption();

    // ---- case state (quonio.cpp)
    static bool isClientManagementMode();
    static bool isAssociationMode();
    bool isPlatformCase();
    int switchPlanspielModus(kxCommandEvt* event, int);
    virtual void switchLotse(const bool& on, int);
    virtual int saveCase(kxCommandEvt* event, ProjektIndex index, int, const QString& fileName);
    virtual int saveCaseFirstTime(kxCommandEvt* event, ProjektIndex index, int, const QString& fileName);
    virtual bool askToSaveChanges();
    virtual int updateLastProject(const QString& path);
    virtual void afterCaseLoaded(bool);
    int doAfterOpenFile(kxCommandEvt* event);
    int doAfterNewCase(kxCommandEvt* event);
    virtual bool closeSpecialViews();
    void openDefaultDialog();
    kxImportTree* importTree() const { return m_importTree; }
    void setImportTree(kxImportTree* tree);
    int startDue(kxCommandEvt* event);
    int stapelDatenuebernahme(kxCommandEvt* event);
    int runDatenuebernahmeAusProgrammAuswahl(const QString& file);
    int fOpen_Import_DUE_VA(kxCommandEvt* event);
    int fOpen_Import_DUE_ZM(kxCommandEvt* event);
    int startTeilDue(kxCommandEvt* event);
    int openHandbuch(kxCommandEvt* event);

    // ---- program modes and start center (quonmodi.cpp)
    // The staged mode switch; level 0 begin, 1 mode chosen, 2 action chosen,
    // 99 apply. Invokable by name with two, three or four arguments.
    Q_INVOKABLE int handelModiSelection(unsigned long level, unsigned long command, int startUp = -1,
                                        int MandantenModus_ = 0);
    void resetModiSelection();
    int startDueForFile(PROGRAM_MODE mode, const QString& file, int*, ProjektIndex index, int*, int);
    virtual void openCase(const QString& casePath);

    // ---- pending mode selection (quonmodi.cpp)
    // The first selection at program start with the ribbon or start center.
    int startMode(unsigned long level, unsigned long command, int startUp, int MandantenModus_);
    // Leaves what-if mode, special viewers and direct form entry before a
    // case action; true when the what-if mode stays on.
    bool leaveSpecialViews();
    // Loads entry n of the recent-projects list (1: "LastProject").
    int menuLastProjectLaden(int entry);
    bool modiStartUp() const { return m_modiStartUp; }
    PROGRAM_MODE modiChosen() const { return m_modiChosen; }
    PROGRAM_MODE modiPrevious() const { return m_modiPrevious; }
    bool modiCommandGiven() const { return m_modiCommandGiven; }
    quint32 savedMainFilter() const { return m_savedMainFilter; }
    quint32 savedSubFilter() const { return m_savedSubFilter; }
    int savedFreibetrag() const { return m_savedFreibetrag; }

    // ---- case clean-up around construction and destruction (quon.cpp)
    // Initialisation after a mode switch, or in test runs from the constructor.
    void init();
    // mode: 0 close, 1 new case, 2 mode switch.
    void cleanUpCase(int mode, int);
    void resetVideoData();

    // ---- state read by other parts
    int changeMarker() const { return m_changeMarker; }
    bool isInitialised() const { return m_initialised; }
    bool cloudActionFlag() const { return m_cloudAction; }
    void setCloudActionFlag(bool on) { m_cloudAction = on; }
    bool eurStartFlag() const { return m_eurStart; }
    int modeSelectionIndex() const { return m_modeSelection.index; }

public slots:
    // ---- appended after the framework's slots
    virtual void selectDefaultViewer(const bool& flag);
    virtual bool isPlanspielModus();
    virtual bool endPlanspielModus(bool silent);
    virtual int runNamedTest();

    // ---- case files and takeover (quonio.cpp)
    virtual void slotDoAfterLaden();
    void deleteFileAfterDue();
    void speichernFrageAfterDatenuebernameDialog();
    void askForSaveAfterDUE();
    void importFromOtherPrograms(int kind);
    void uebernahmeAusEUR(int cmd, QString dlgpath, bool p_embeded);
    void uebernahmeAusEURfuerMOSS();
    void doRegelmaessigBuchenAfterLoad();
    void bearbeiten_activated(int commandId);
    void openKalender(int& kind);

    // ---- start center and cloud (quonmodi.cpp)
    void slotHandleModiSelection(PROGRAM_MODE modi, unsigned long command, QString startcode = QString());
    void registerBackstageDialogs();
    void showBackStage();
    void showBackStageQueued();
    void closeBackStage();
    void closeBackStage(const QString& dialogPath);
    void backstageAction(QString command);
    void slotInitInfocenter(QWidget* parent);
    void nimbraAction(QString command);
    void cloudTimeout(QNetworkReply* reply, QTimer* timer);
    void showCloudRibbonFlyout(const QRect& rectangle);
    void logoutCloudStep2();
    void onCloudUserLoginStateChanged();

    // Posts a GUI update with flag 0x80 (person data, deferred behind a modal dialog) to the main widget.
    void resendCallPersDatenUpdateGuiEvent();

    // ---- developer views (quontest.cpp)
    void showSteuerberechnungVarListDlg();
    void showGetSteuerPtrVarListDlg();

signals:
    void modeAboutToChanged(PROGRAM_MODE mode);
    void logoutCloudStep1Finished();
    void dateiClosed();
    // Mode selection (quonmodi.cpp): the client text shown in the window, and
    // the request to rebuild the navigation view.
    void signal_setMandantText(const QString& text);
    void signal_rebuildNaviView();

private:
    struct ModeSelection {
        bool pending = false;
        bool fromStartCenter = false;
        std::shared_ptr<void> state;
        int index = 0;
        int first = -1;
        int second = -1;
    };

    int m_changeMarker = 0;
    bool m_planspielModus = false;
    QPointer<QWidget> m_startcenterDialog;
    QPointer<QWidget> m_startcenterWindow;
    QWidget* m_importTreeDialog = nullptr;
    kxImportTree* m_importTree = nullptr;
    bool m_cloudAction = false;
    bool m_initialised = false;
    ModeSelection m_modeSelection;
    // Pending mode selection (quonmodi.cpp).
    bool m_modiStartUp = false;
    PROGRAM_MODE m_modiChosen = KEIN_MODUS;
    PROGRAM_MODE m_modiPrevious = KEIN_MODUS;
    bool m_modiCommandGiven = false;
    quint32 m_savedMainFilter = 0xFFFFFFFFu;
    quint32 m_savedSubFilter = 0xFFFFFFFFu;
    int m_savedFreibetrag = 0;
    // Applies a mode to the window for the selection; true when it switched.
    bool applyModeForSelection(PROGRAM_MODE mode, int startUp);
    int applyStage99(unsigned long command);
    int m_resetValue = 0;
    QPointer<QWidget> m_kalenderDialog;
    bool m_eurStart = false;
};

// Asks for the start center to be shown again when the scope ends.
class kxStartcenterReshowGuard
{
public:
    kxStartcenterReshowGuard() = default;
    ~kxStartcenterReshowGuard();
    void setReshow(int reshow) { m_reshow = reshow; }

private:
    int m_reshow = 0;
};

// The view controller of the main window: the views' commands.
class ViewController : public ViewControllerBase
{
public:
    explicit ViewController(kxCommonMainWindow* window) : ViewControllerBase(window) {}
    // For now it knows no command: every id goes on to the main window's switch.
    int command(kxCommandEvt* event) override;
};

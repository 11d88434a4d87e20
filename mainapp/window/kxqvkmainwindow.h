#pragma once
// The program's main window. Every subsystem reaches the active case, the
// commands and the views through it. Its members are implemented by subject,
// in the folders of mainapp/ (docs/architecture.md): window/ (construction,
// menus, caption, info column, help), commands/ (dispatch, named and special
// actions), casefiles/ and caseopen/ (saving, opening, takeover), modes/ (mode
// selection and switch), imports/, filing/, cashbook/, startcenter/, views/,
// clients/, and the harness/ and developer/ slots; each section below names
// its source files.
#include <mainapp/commands/commandrouting.h>
#include <mainapp/startcenterwindow/cloudfile.h>
#include <platform/core/identifikator.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxnaviview.h>
#include <platform/imports/kximporttree.h>
#include <platform/system/messagebus.h>

#include <QDialog>
#include <QPair>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QNetworkReply;
class kxRibbon;
class kxToolBar;
class QRect;
class QTimer;
class kxWindowMessageBridge;
class kxCalendarDialog;
class QDockWidget;
class LotseView;
namespace KLT {
class NewsManager;
}
class kxOptionsDict;
struct kxCloudFileInfo;
class TabListe;
struct ulqsType;


class VarkelParameter;
class kxQvkMainWindow : public kxSteuerMainWindow
{
    Q_OBJECT
    // 1 while what-if mode is active; the form functions read it by name.
    Q_PROPERTY(int isPlanspielModusActive READ isPlanspielModusActive)
    // Whether the association's exchange program is connected (read by name).
    Q_PROPERTY(bool ekvconnect READ isEkvConnected)
public:
    kxQvkMainWindow(QWidget* parent, Qt::WindowFlags flags);
    ~kxQvkMainWindow() override;

    // ---- framework overrides
    int runAutomatedTests(const QStringList& projectList, const StartupSupportOptions& options) override;
    void buildMenu() override;
    // Composes the caption anew (file, state, program name) for the title bar and the window title.
    Q_INVOKABLE virtual void setMainCaption();

    // ---- views, mode switch, menus and caption (viewcontroller.cpp, viewerpages.cpp, modeswitch.cpp,
    //      menus.cpp, caption.cpp)
    // Shows one form / a list of forms / an annex in the viewer of the kind;
    // the list's elements stay the caller's.
    void showViewerSeite(Identifikator* id, int viewertype, int p_cmdId);
    void showViewerSeiten(declSlist<Identifikator>& idList, int viewertype, int p_cmdId);
    void showAnlage(int anlId);
    // Switches to the program mode at run time; false when refused.
    virtual bool switchModeTo(PROGRAM_MODE mode, int cleanUpArgument);
    // Checks a file handed in from outside before its mode is chosen.
    bool checkFileBeforeLoad(PROGRAM_MODE mode, const QString& file);
    int updateModeToolbar();
    int updateModeToolbarAndConfirm();
    int updateKontoYearState();
    void updateMenuBar();
    // Toolbar 1 (which 1, the second argument is kept for the callers' form);
    // made on first use.
    kxToolBar* getToolbar(int which, int);
    // The ribbon; null unless the ribbon component is present.
    kxRibbon* ribbon() const { return m_ribbon; }
    // What the pre-load check decides for a file, without the window: the
    // header error that refuses it (0: none), whether it got past the header
    // checks, a previous-year file, and the mode to hand to the mode
    // selection. ask answers the question whether to take a file of this
    // program in mode 4 anyway.
    struct PreloadDecision {
        int error = 0;
        bool pastHeader = false;
        bool previousYear = false;
        bool accepted = false;
        quint32 modeToLoadWith = 0;
        QString path;
    };
    using QuestionHook = std::function<bool()>;
    static PreloadDecision decidePreload(quint32 mode, const QString& file, const QuestionHook& ask);
    // The saved navigation order of direct form entry (1 or 2).
    static int savedNaviOrder();
    // The caption's two texts as last set (case text, program name).
    QString titlebarText() const { return m_titlebarText; }
    QString titlebarProgramname() const { return m_titlebarProgramname; }
    void setWindowTitlebarText(const QString& text);
    void setWindowTitlebarProgramname(const QString& text);
    // Decides whether a file path is a case of the cloud store: answers the
    // cloud name ("" when it is a local file). The cloud code registers it.
    using CloudNameHook = QString (*)(const QString& file);
    static void setCloudNameHook(CloudNameHook hook);
    // The toolbar flags: which case-dependent toolbar actions are offered
    // (0x80 declaration kind, 0x80000 cash-book actions, 0x8000000 form components).
    kxStatusFlags& toolbarFlags() { return m_toolbarFlags; }
    // What the toolbar needs of the active case's cash book; the accounting
    // code registers where it comes from (none: no cash book).
    struct CashBookState {
        bool exists = false;
        QString kontenplanName;
        int jahresabschluss = 0;
        bool ustPflicht = false;
    };
    using CashBookHook = CashBookState (*)();
    static void setCashBookHook(CashBookHook hook);

    // ---- case state (afterload.cpp; client-management helpers in clientmanagement.cpp)
    // The program runs for the client-management program / for an
    // association's member platform; a platform case comes from one of them.
    static bool isClientManagementMode();
    static bool isAssociationMode();
    bool isPlatformCase();
    // The short rich text about the current client (name, client number,
    // telephone, tax number); empty outside the client-management mode.
    QString mandantText();
    // ---- what-if mode (whatifmode.cpp): 3020 on, 3021 off with the
    // keep-or-discard choice, 3022 the tax tacho; the id is the second
    // argument or, when that is 0, the event's. Answers 1.
    int switchPlanspielModus(kxCommandEvt* event, int id);
    // The temporary case file of the what-if mode.
    static QString planspielTempFile();
    // ---- interview switch (interviewassistant.cpp): switches the interview
    // assistant; true after the form-entry question and an abandoned start,
    // otherwise the option "Lotse" at the end.
    virtual bool switchLotse(const bool& startDirect, bool fromFile);
    virtual int saveCase(kxCommandEvt* event, ProjektIndex index, int, const QString& fileName);
    virtual int saveCaseFirstTime(kxCommandEvt* event, ProjektIndex index, int, const QString& fileName);
    virtual bool askToSaveChanges();
    virtual int updateLastProject(const QString& path);
    virtual void afterCaseLoaded(bool);
    // The notes on the open case's file ("Hinweise zur Datei"), when it has
    // some and they are to be shown on opening (afterload.cpp).
    void showFileNotes();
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

    // ---- data takeover (takeoverstart.cpp)
    static bool isIncomeTaxModiActive();
    // Posts the follow-up command 1314 after takeover commands 1315, 1338, 1339.
    void postCommandAfterDue(kxCommandEvt* event);
    // The takeover wizard on the loaded source; afterwards the follow-up or a new empty case.
    void startDueNachProgrammAuswahl(const QString& file);
    // Whether a batch file is loaded in its own program mode (vorjahr: load as previous-year data).
    static bool isDueModusSwitchNeeded(PROGRAM_MODE current, PROGRAM_MODE demanded, bool* vorjahr);
    // Files below path with one of the suffixes; symbolic links are not followed.
    static int findFilesRecursive(const QString& path, const QStringList& suffixes, QStringList* out);
    // The new path of a batch source: kind 1 own files into folder, 2 the
    // association's member files (a two-digit year in the name counts on),
    // 4 beside the source.
    static QString batchTargetName(const QString& source, const QString& folder, int kind);
    struct BatchResult {
        QStringList loadErrors;
        QStringList storeErrors;
        QStringList done;
        int loaded = 0;
        int stored = 0;
    };
    BatchResult runBatchTakeover(const QStringList& files, const QString& target, int kind);
    // The takeover of fOpen_Import_DUE_VA (vat) and fOpen_Import_DUE_ZM.
    int importDueIntoModule(kxCommandEvt* event, bool vat);

    // ---- saving, the open command, the last-project menu and a new case
    //      (save.cpp, opencommand.cpp, recentfilesmenu.cpp, newcase.cpp)
    // The file name proposed for the first save of the slot's case, with extension, without folder.
    QString proposeFileName(ProjektIndex index);
    virtual void resetProject();
    // The partial takeover wizard, unless the what-if mode stays on; always 1.
    int startTeilDueWizard(kxCommandEvt* event, const bool& flag, bool);
    // The takeover code registers how the partial takeover wizard starts (parent, flag).
    static void setTeilDueWizardStarter(std::function<void(QWidget*, bool)> starter);
    // Opens a last-project entry (command of the entry) or the path the command carries.
    virtual int menuLastProject(kxCommandEvt* event);
    virtual void MenuLastProject_AfterLadenDB(int entry);
    // Fills the last-project submenu of the file menu (creates it when missing).
    void refreshLastProjectMenu();
    // The write and the read of the case-file roads here; a test may replace them.
    virtual int writeCaseFile(const QString& path, ProjektIndex index);
    virtual int readCaseFile(const QString& path, ProjektIndex index);
    // The takeover source of the income-surplus road, used once by the proposal.
    QString getProjectDueFilename() const { return m_projectDueFilename; }
    void setProjectDueFilename(const QString& file) { m_projectDueFilename = file; }

    // ---- case files: load and save wrappers, opening a case (loadandsave.cpp)
    // Every read and write of a case file passes here: the second read of a
    // takeover load between wage-tax reduction and tax preview, the reset of
    // auto-save and lock after a takeover load, the lock after each real
    // save; a write to the auto-save name is no real save.
    DB_ERROR loadProjectFile(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                             DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags) override;
    DB_ERROR saveProjectFile(const QString& path, ProjektIndex index) override;
    // A path from outside: taken only when it names an existing regular file
    // with a good header; then recorded as "LastProject" and the switch to
    // its mode requested. Nothing is recorded for a refused path.
    bool openProjectByPath(const QString& path) override;
    bool saveProjectByPath(const QString& path) override;
    // The GUI after the case changed (caseChanged: the data themselves).
    virtual void refreshAfterCaseChange(bool caseChanged);
    void refreshCaseData(bool refresh);
    // The regular bookings after a load, queued, unless switched off.
    void scheduleRegularBookingsAfterLoad();
    // Opens a case file by its header: as the case, or as previous-year data
    // down the takeover road of its mode. Empty path: the user chooses.
    // 1 when opened or handed to a takeover road, else 0.
    int openCaseFile(QString path, int unused, bool withoutGui) override;
    // Asks the password of the case just loaded (not when asked before);
    // a refused password replaces the case by an empty one and answers
    // false. Mode 2: no after-load step.
    virtual bool checkFilePassword(int mode);
    // Offers the auto-save copies a crashed instance left (of caseFile
    // only, or all when empty) and loads the one the user takes; the window
    // then marks the case as restored (status flag 1, so its next save goes
    // to save-as). 1 when a copy was loaded (autosaverecovery.cpp).
    int recoverAutoSave(const QString& caseFile = QString());
    // Lets the case-file reader ask the password of a protected case
    // through the password dialog (called once at start-up).
    static void installCasePasswordAsk();
    int fOpenNormal(kxCommandEvt* event, FOF_VER kind, ProjektIndex index, int n, const QString& path) override;
    // True when the what-if mode stays on (the user kept it).
    bool checkPlanspielModus(bool switchOffSilently);
    // ---- end case files

    // ---- program modes and start center (modeselection.cpp)
    // The staged mode switch; level 0 begin, 1 mode chosen, 2 action chosen,
    // 99 apply. Invokable by name with two, three or four arguments.
    Q_INVOKABLE int handelModiSelection(unsigned long level, unsigned long command, int startUp = -1,
                                        int MandantenModus_ = 0);
    void resetModiSelection();
    // Hands a takeover source to the takeover command 1310 (kind 1: only
    // marks the option); asks for the file when none is given (takeoverfilechoice.cpp).
    int startDueForFile(PROGRAM_MODE mode, const QString& file, int* kind, ProjektIndex index, int*, int);
    // Refuses a source whose taxpayer, or both spouses, died in its tax year
    // (with the message); true when refused.
    bool checkDueDeceased(const QString& file);
    // Removes a takeover source downloaded from the cloud store, and nothing else.
    void dueFromCloudFolder();
    static QString cloudTakeoverFolder();
    static void enablePreReleaseFenkoNoFenko();
    // Puts the source's folder first in "LastDueDirectoriesList" for the mode.
    static void rememberDueFolder(PROGRAM_MODE modi, const QString& file);
    // Opens a case file (or "LastProject" for an empty path): -1 not opened or
    // cancelled, 0 opened in the current mode or refused, 1 opened after a
    // change of program mode.
    virtual int openCase(const QString& casePath);
    // Drops the case's auto-save copy, lock and documents (unless keepFiles)
    // and restarts the mode selection.
    void closeCaseToModeSelection(bool command, bool keepFiles);
    // True when the file was handed to the next year's program
    // (otherprogram.cpp).
    bool openInNextYearProgramm(const QString& path);
    // True when the file is one of the cash-basis program and that program
    // is installed, whether or not the user chose to open it there.
    bool openInEURProgramm(const QString& path);
    // Whether the file holds data of the year before.
    static bool fileHasDatenVorjahr(const QString& path);

    // ---- pending mode selection (modeselection.cpp)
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

    // ---- case clean-up around construction and destruction (mainwindow.cpp)
    // Initialisation after a mode switch, or in test runs from the constructor.
    void init();
    // mode: 0 close, 1 new case, 2 mode switch.
    void cleanUpCase(int mode, int);
    void resetVideoData();

    // ---- state read by other parts
    int filterReset() const { return m_filterReset; }
    bool isInitialised() const { return m_initialised; }
    bool cloudActionFlag() const { return m_cloudAction; }
    void setCloudActionFlag(bool on) { m_cloudAction = on; }
    bool eurStartFlag() const { return m_eurStart; }
    // Marks the case file as the cash-basis start assistant's temporary file.
    void setEurStartFlag(bool on) { m_eurStart = on; }
    int modeSelectionIndex() const { return m_modeSelection.index; }

    // ---- msgs: window messages, GUI rebuild, initialisation and state hooks
    //      (mainwindow.cpp: messages, accelerators, timer, rebuild; windowsetup.cpp: the rest)
    long dispatch(kxEvent* event) override;
    bool executeAcceleratorCommand(int command) override;
    long handleActivateApp(kxEvent* event) override;
    bool hasViewerOfType(int kind);
    // Listens for other processes' registered messages (the user's bus
    // folder when empty); the window answers them in dispatch.
    KltPlatformApi::BusResult startMessageBus(const QString& folder = QString());
    kxWindowMessageBridge* messageBridge() const { return m_messageBridge; }
    virtual void createMainNaviView();
    virtual void resetDefaultViewer(bool select);
    virtual void resetCase(bool a, bool keepFiles);
    int prepareQuitWithoutInteraction() override;
    void updateGuiAfterCaseOpened(const int& sampleKind);
    unsigned long closePopups(unsigned long flags) override;
    virtual void checkFormularerfassungChild(int childId, int windowMode, bool statusFlag8);
    virtual void rebuildAfterFormularerfassung();
    virtual bool isTTGelesen(const QString& path, const QString& name);
    static bool loadModulesForMode(PROGRAM_MODE mode);
    // ---- end msgs

    // ---- command dispatch and early command handling (commanddispatch.cpp, earlycommands.cpp, toolcalls.cpp)
    // Every command event reaches command(); commandFirst gets it first and
    // a nonzero answer ends it; what neither takes goes to the platform.
    // Answers: 0 not taken, 1 done, 42 the top dialog could not be saved.
    int command(kxCommandEvt* event) override;
    virtual int commandFirst(kxCommandEvt* event);
    // 1 for the program-mode ids 1275 to 1299 (but 1278, 1279), 0 for others.
    int switchModeForCommand(int id);
    static QWidget* flyoutAnchorWidget(QString objectName);
    // The router of the entry check and the tool dialogs; 0: not its id.
    int Aufruf_von_Tools(kxCommandEvt* event);
    // The choice of another program's file to take data over from.
    int datenuebernahmeDateiAusProgrammAuswahl(kxCommandEvt* event);
    // The cash book's booking templates; null while there is no cash book.
    CommandRouting::BookingTemplateStore* bookingTemplateStore() const;
    // ---- end of command dispatch

    // The filing wizards the framework asks for: 1 ELSTER submission, 3
    // ELSTER batch (elsterfiling.cpp); null for other kinds.
    QWidget* createWizzard(int kind, QString& name, BesitzerType person);
    // The assessment check of the person, run modally; true when it finished.
    bool startBescheidpruefung(BesitzerType person);
    // Whether the sending service may carry the person's return; when not,
    // the reason is shown with the offer to send by ELSTER (elsterfiling.cpp).
    bool checkABAPossible(BesitzerType person);
    // Sends the person's return by ELSTER (the filing wizard); true when sent.
    bool sendByElster(QWidget* parent, BesitzerType person);
    // Opens a dialog of the form set by its path; the submission dialogs are
    // the filing roads (ELSTER, sending service, print dialog).
    void openDialogPath(const QString& path);
    // Commands 1423/1424 (ELSTER preview) and 8984, 8992, 9000, 9008 (the
    // last sent return and transmission report) (elsterfiling.cpp).
    int showElsterPreview(quint16 id);
    int showSentDocuments(quint16 id);
    // The refresh kind and label of getBookingsFromZelvanto (bankingactions.cpp).
    struct BookingRefresh {
        int kind;
        QString label;
    };
    static BookingRefresh bookingRefreshFor(bool accounts, bool box);
    static QString bookingRefreshMessage(const QString& label, bool ok, int changed, const QString& error);
    static int bankingEinrichtungKind(bool editAccounts);
    // The bank-connection hook of the platform (kxBankverbindungen::call):
    // action 1 fills the list of bank connections named like the value's
    // text, 3 answers the list's size, 4 fills the table with the online
    // bank connections (only the one of a first list entry "ImportBank").
    int fillBankverbindungen(int action, const DatenTyp& value, TabListe* table, QList<ulqsType>& list);
    // The kind of certificate retrieval the id asks for (0 to 2; 3 follows
    // from checkNewAstBelege) (certificateretrieval.cpp).
    int belegabrufKind(quint16 id) const;
    // The update-check flags of ids 1584 to 1587 (certificateretrieval.cpp).
    static unsigned updateCheckFlags(quint16 id, unsigned lParam);
    // Names the information files of the update records: the program's
    // "update19.inf", the ELSTER module's "elster.inf".
    int fillUpdateInfo(QList<kxUpdateInfo>& records, int kinds) override;
    // After the update check and run: the ELSTER component's age
    // ("MUCDELTA"), the last check and the offered version (updatehooks.cpp).
    int afterUpdateCheck(kxUpdateInfo* record) override;
    void afterUpdate(int stage) override;

public slots:
    // ---- named special actions (actionsbyname.cpp): the base first, then
    // the first of the program's names that matches without regard to case.
    void specialAction(const QString& action) override;
    // The top dialog of the dialog stack shows its first plausibility message.
    void slot_showFirstPlausi();
    // The print test of a "-TEST" run's print row (testslots.cpp).
    void printTest();
    // A step through the navigation (actionsbyname.cpp): 6 opens the
    // dialog shown last ("LASTDLG"); the other steps go to the navigation
    // view, which has none yet.
    void nextDlg(NVOpenTyp step);
    // The submission through the sending service, reached by name; the
    // person text ends in "person0" (taxpayer), "person1" (spouse), else both.
    void startABA(QString& p_person);
    // ---- views, mode switch, menus (viewcontroller.cpp, viewerpages.cpp, modeswitch.cpp, menus.cpp)
    virtual void updateSteuerData();
    void toggleFormularDirekt();
    virtual void initToolbar(unsigned long flags, int vt);
    void initToolbar(unsigned long flags) { initToolbar(flags, 0); }
    virtual void updateToolbar();

    // ---- appended after the framework's slots
    virtual void selectDefaultViewer(const bool& flag);
    virtual bool isPlanspielModus();
    // Asks to end the what-if mode before another command (withoutQuestion:
    // no yes-or-no question, the keep-or-discard choice still comes); true
    // when the mode is still on, so that the caller refuses its command.
    virtual bool leavePlanspielModus(bool withoutQuestion);
    // The former name of leavePlanspielModus.
    virtual bool endPlanspielModus(bool silent);
    // ---- client-management helpers and utility slots (clientmanagement.cpp)
    void openDBViewer();
    virtual void musterbriefe_activated(int id);
    virtual void musterbriefe_activated(int id, int kind);
    // Reopens a dialog after the what-if mode ended.
    void openDialogNachPlanspiel(QString path);
    // Back to the start center, on the page where a new case begins (backtostartcenter.cpp).
    void jumpToBackstageOpenNew();
    // The named tests of a "-TEST" run without case files (testslots.cpp).
    int runNamedTest(const VarkelParameter* params) override;
    // The form regression test: the selection ("FormularCompare.5",
    // "FormularPrepare", ...) and the case path (empty: the open case).
    void formularCompare(const QString& selection, const QString& casePath);
    // "dllchk" runs one help search so that the help modules are loaded.
    void dllCheck(QString& text);
    // The deletion reference test of the pre-filled certificate data
    // (prefillreferences.cpp) and the takeover-intelligence test over the run's
    // list (takeovertest.cpp).
    void compareWithTestReference(const QString& casePath, bool createIfMissing);
    void runDueIntelligenceTest(const QStringList& files, const VarkelParameter* params);
    // Writes the search reference of the open case (helpsearchtest.cpp).
    void exportReferenzSearchResult();

    // ---- ELSTER filing (elsterfiling.cpp)
    void showElsterStapel();
    void showElsterStapelSuccessMessage();
    // Transmission reports of a record of the older submission list.
    void showElsterSendeberichtVorjahr(int i);
    // The print dialog for one person (its text) or both.
    void showPrintDialog(QString p_owner);
    void showPruefen();
    // The tax administration's message stored with the case for the
    // taxpayer / the spouse; nothing when there is none.
    void showElsterInfo();
    void showElsterInfoGatte();
    // Why the return cannot go through ELSTER yet; an outdated transport
    // module starts the update check.
    void showElsterNichtMoeglich();
    // The legal reasons of the duty to file; nothing without a duty.
    void showPflichtveranlagungGruende();
    // Tells the user while the person's return handed to the sending service
    // is still being transmitted (".person1" in any case the spouse).
    void checkABAPending(QString& p_person);
    // The sending service's set-up and identification.
    void startABAEinrichtung();
    // The set-up of the automatic data retrieval.
    void startAbrufEinrichtung();
    // The sending service's introduction page.
    void showABAWerbung();
    // The choice of the filing way for a person ("1", "2", "3"); an allowed
    // way is kept as the case's choice, the chosen way's link runs.
    void showAbgabeChoiceDialog(QString p_person);

    // ---- case files and takeover (afterload.cpp)
    virtual void slotDoAfterLaden();
    // The page the case was left on (not for a new case), else its mode's
    // start page, when no page is open.
    void showCasePage(bool newCase = false);
    void deleteFileAfterDue();
    // After a takeover: the GUI of an open case, no password, the save question.
    void slotDoAfterDatenuebernameDialog();
    void speichernFrageAfterDatenuebernameDialog();
    void askForSaveAfterDUE();
    void importFromOtherPrograms(int kind);
    // The partial import into the income-surplus accounting, and the CSV
    // export of the cash book's bookings (the argument is not used); both
    // use the exchange file of income-surplus lines (importdispatcher.cpp).
    void importEurTeil();
    void exportBuchungenToCSV(int);
    // The income-tax case chosen by the user into the investment planning (42).
    void slotImportFromEst(int id);
    // ---- bank-booking import and import tree (importdispatcher.cpp)
    int runImportWizzard(int importId);
    int saveAndBackupAfterImport(const QString& label, bool doIt);
    void importFromAdditionalModule(int id);
    kxImportTree* createImportTree();
    virtual kxImportTree* getImportTree(const bool& create);
    bool existImportBuchungen();
    int showImportTreeDialog(int);
    int saveImportTreeAsXml(int kind);
    int importXmlFiles(int kind);
    // The entries of the "Importieren" menu for the current program mode;
    // each hands its import id to importFromOtherPrograms. False when the
    // mode offers none.
    bool fillImportMenu(QMenu* menu);
    // The open cloud case back into the store: upload, lock given back,
    // working copy into the backup folder, an empty case (cloudclose.cpp).
    void closeCloudFile();
    // The cash book's values into the form of cmd (1219 to 1223, 1225
    // embedded), the result told unless in mode 8 (afterload.cpp).
    void uebernahmeAusEUR(int cmd, QString dlgpath, bool p_embeded);
    void uebernahmeAusEUR(int cmd, QString dlgpath);
    void uebernahmeAusEURfuerMOSS();
    void uebernahmeAusVorjahresEurFuerVorjahresvergleich();
    // The regular bookings of the cash book and the logbook after a case was loaded.
    void doRegelmaessigBuchenAfterLoad();
    // The booking aids, reached by name: regular bookings now, reminders, invoices.
    void slotRegelmaessigBuchen();
    void slotErinnerungen();
    void slotRechnungenVerbuchen();
    // The association portal: member export and import, the membership-fee
    // base (afterload.cpp).
    void exportYRMWebPortal();
    void importYRMWebPortal();
    void bmgYRMWebPortal();
    // After a VAT pre-return of the month or quarter: the cash book's lock date.
    void festschreibungsdatumSetzenNachUstVA(int monat, int quartal, bool mode_va);
    // The Edit menu's commands before the platform's handling.
    void bearbeiten_activated(int commandId);
    // The checklist page of the submission (form 29999 in viewer kind 18)
    // for the filing kind; its checklist option is 1 only while it opens.
    void showAbgabeCheckliste();
    // The set-up of the data retrieval from the tax office: the way chosen
    // (the retrieval service or the manual retrieval with a certificate).
    void openVastEinrichtung();
    // The appointment calendar of the taxpayer (1) or the spouse (2); an
    // open calendar is only shown again (calendarandhandbooks.cpp).
    void openKalender(const BesitzerType& owner);
    // The calendar service's appointments into the active case, which then
    // needs saving.
    static void setTermine();
    // The two appointment editors of the open calendar.
    void slot_openIndiTermin();
    void slot_openVorgTermin();

    // ---- start center and cloud (modeselection.cpp)
    // Chooses the source of a data takeover for modi (fall: chosen before)
    // and hands it to the mode switch with 1311 (takeoverfilechoice.cpp).
    void startDueAuswahl(PROGRAM_MODE modi, QString fall);
    // The document-box set-up wizard (documentbox.cpp).
    void startBoxEinrichtung();
    // ---- banking and booking actions (bankingactions.cpp)
    // Refreshes bookings and receipts from the cloud account.
    void getBookingsFromZelvanto();
    // The details of an open invoice of the account module.
    void showRechnungDetails(int invoiceId);
    // The platform's calculator (command 3031).
    void showTaschenrechner();
    // The banking set-up wizard; kind 2 edits the selection of CSV-only accounts.
    void startBankingEinrichtung(bool editAccounts);
    void startBankingEinrichtung();
    // The overview of bookings and receipts; closed from a booking, the info
    // column's booking starter selects it (bookingoverview.cpp).
    void showBankingOverview();
    // The info column's booking starter counts the unassigned bookings again.
    void updateNumberOfUnassigendBookings();
    // The form views read the case's values again (bookings were filed into a form).
    void rereadFormViews();
    // The account set-up dialog: bank contacts and the accounts of the case.
    void startBankingEinrichtung2();
    // After a case was loaded or taken over: whether an automatic retrieval
    // of tax data is due (property "glimora-newbelege") or the activation
    // codes are to be asked for, once per case and day (glimoraautomatic.cpp).
    void startGlimoraAutomatic();
    void slotHandleModiSelection(PROGRAM_MODE modi, unsigned long command, QString startcode = QString());
    void registerBackstageDialogs();
    void showBackStage();
    void showBackStageQueued();
    void closeBackStage();
    void closeBackStage(const QString& dialogPath);
    void backstageAction(QString command);
    void slotInitInfocenter(QWidget* parent);
    // The cloud command strings: four parts open cloud cases, three parts
    // the account's and the moves' commands (cloudcommands.cpp).
    void nimbraAction(QString command);
    // Asks whether to go on with a stalled transfer: No aborts it, Yes or a
    // question closed without an answer lets it wait another period.
    void cloudTimeout(QNetworkReply* reply, QTimer* timer);
    void showCloudRibbonFlyout(const QRect& rectangle);
    // Closes an open cloud case, then logoutCloudStep1Finished; the logout
    // follows queued (logoutCloudStep2).
    void logoutCloudStep1();
    void logoutCloudStep2();
    void onCloudUserLoginStateChanged();
    void showCloudServerConfig();
    // The open local case into the store: saved as the working copy,
    // uploaded; the local file is removed only after the upload.
    void moveOpenFileToCloud(QString path);
    // The open cloud case to target: saved there first, then deleted in the
    // store; the working copy and its backup go after that.
    void moveOpenFileToLocalRechner(QString target);
    // Another local case was uploaded: its recent-file element becomes the cloud's.
    void onCloudCreateUploadDone(const QString& localFilePath, const QString& cloudSaveName, const cloudFile& file);

    // Posts a GUI update with flag 0x80 (person data, deferred behind a modal dialog) to the main widget.
    void resendCallPersDatenUpdateGuiEvent();

    // ---- developer views (testslots.cpp)
    void showSteuerberechnungVarListDlg();
    void showGetSteuerPtrVarListDlg();
    // The developer command of that number (developercommands.cpp); a number
    // without action does nothing.
    void debugHistory(int id);
    // The case's data objects chosen by art in the shared variable-list
    // dialog (varlistcollect.cpp): opened, or hidden when it is visible.
    void showVarListDlg(int art);
    // ---- reference calculations and form references (testslots.cpp)
    void formularTestPrepare();
    void compareReferenzrechnung();
    void exportReferenzrechnung();
    void exportGefReferenzData();
    void CalcCompareEUR_EUR();
    void CalcCompareEUR_GST();
    void CalcCompareEUR_MOSS();
    void CalcCompareEUR_UST();
    void CalcCompareEUR_USTVA();
    void CalcCompareEUR_ZM();
    void CalcCompareGef();
    void CalcCompareCsv();
    // ---- end reference calculations
    // ---- pre-filled certificate data references (prefillreferences.cpp)
    void exportVaStReferenzData();
    void exportVaStReferenzData_Delete();
    // ---- ELSTER assessment values that arrived empty or as "0" (bescheidwertcheck.cpp)
    void checkELSTERBescheid();

    // ---- msgs: slots of the state hooks and the application timer
    void doAfterShowMainWindow() override;
    // The first plain argument of the command line that names an existing
    // file, absolute; empty when there is none.
    static QString commandLineCaseFile();
    void appTimerTimeout();
    void UpdateDatenbankStatus();
    // A dialog closed / saved: the dialog engine's dialogs carry "childId",
    // "winMode", "statusFlags" and "dlgPath" as properties.
    void checkGuiAfterClose(QWidget* dialog);
    void checkAfterDataSaved(QWidget* dialog);
    void ensureFilter(bool updateNavi);
    void ensureFilter();
    void UpdateHelpCenterFromMenu();
    void countThemefilter(int& hidden);
    void dialogDone();
    void onNewsLoadStateChange();
    // ---- end msgs

    // ---- start center and open dialog (startcenter.cpp)
    // The show/close/backstageAction slots above live there too.
    void hideBackStage();
    // The link handler of the start center's pages: command strings without
    // the "backstage." prefix and in-text links of the program's own texts.
    void handleLink(const QString& link);

public:
    bool canShowBackStageProgress();
    // The open dialog for a caller (types 1 and 3); path receives the choice
    // when the dialog is accepted. Mode 0: the current mode.
    virtual void runOpenDialog(QString& path, const PROGRAM_MODE& mode, bool takeover, const QString& title);
    // The start center window while one exists.
    QWidget* startCenter() const { return m_startcenterWindow; }
    // The open dialog the start center opened, while it exists.
    QDialog* startCenterOpenDialog() const { return m_startcenterOpenDialog; }

private:
    void runBackstageModeCommand(const struct BackstageCommand& command, class kxStartcenterReshowGuard& guard);
    // The case-properties dialog of a recent file (this year's list, or last year's).
    void showRecentFileProperties(const QString& key, bool lastYear);
    void runBackstagePageCommand(const struct BackstageCommand& command);
    void showOpenDialogFromStartCenter(PROGRAM_MODE mode, int type);
    void openLastProjectFromStartCenter(PROGRAM_MODE mode, const QString& key, class kxStartcenterReshowGuard& guard);
    // "OeffnenWeitere": the file chooser, then the open through the mode switch.
    void openOtherFileFromStartCenter(quint32 mode, class kxStartcenterReshowGuard& guard);
    // "DueProject": a file of last year's list as a takeover source (lastyearfile.cpp).
    void takeOverFromLastYearFile(PROGRAM_MODE mode, const QString& key);
    void deleteRecentFile(const QString& key);
    void recordRecentFile(const QString& path);
    void syncRecentFiles();
    QPointer<QDialog> m_startcenterOpenDialog;

protected:
    // Closing the program also takes the start center down with it.
    void closeEvent(QCloseEvent* event) override;
    // A case file dropped on the window is opened in its own mode (loadFall;
    // opencommand.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // ---- msgs: GUI rebuild and the after-close check (mainwindow.cpp)
    void customEvent(QEvent* event) override;
    // ---- end msgs

signals:
    void modeAboutToChanged(PROGRAM_MODE mode);
    void logoutCloudStep1Finished();
    // The cloud moves tell the start center to show its recent files anew.
    void recentCloudFileDownloaded();
    void recentLocalFileUploaded();
    void localFileMovedToCloud();
    void dateiClosed();
    // ---- command dispatch
    void filterChanged();
    // Mode selection (modeselection.cpp): the client text shown in the window, and
    // the request to rebuild the navigation view (the window rebuilds it).
    void signal_setMandantText(const QString& text);
    void signal_rebuildNaviView();
    // The takeover's file dialog was cancelled.
    void dueFileDlgCancled();

private:
    // ---- cloud commands (cloudcommands.cpp)
    void nimbraCommand(const QString& name);
    void nimbraOpenFile(quint32 mode, bool folderExists);
    void nimbraOpenLastProject(quint32 mode, const QStringList& arguments, const QString& lastPart, bool folderExists);
    void nimbraDue(quint32 mode, bool folderExists);
    void uploadOpenFilesAfterLogin();
    // The recent-file entry of a working copy carries the store's id and account.
    void recordCloudCase(const QString& working, const cloudFile& file, quint32 mode);
    bool openCloudWorkingCopy(quint32 mode, const QString& working, const cloudFile& file);
    bool downloadAndOpen(quint32 mode, const kxCloudFileInfo& record, const QString& working);
    void refreshStartCenterAfterCloudChange();
    void updateTavirelButton();
    void connectCloudSignals();
    bool m_cloudSignalsConnected = false;

    QString m_projectDueFilename; // the proposal's takeover source (newcase.cpp)
    // Views, menus and caption.
    kxToolBar* m_toolbar1 = nullptr;
    kxRibbon* m_ribbon = nullptr;
    QString m_titlebarText;
    QString m_titlebarProgramname;
    kxStatusFlags m_toolbarFlags;
    void buildRibbon();
    // The ribbon's conditional controls shown or hidden as the open case
    // now allows (after a load, on each tab the user opens).
    void refreshRibbonConditions();
    void installToolbarActions(int vt);

    struct ModeSelection {
        bool pending = false;
        bool fromStartCenter = false;
        std::shared_ptr<void> state;
        int index = 0;
        int first = -1;
        int second = -1;
    };

    // Set when command 1354 removed a topic filter that was in force.
    qint32 m_filterReset = 0;
    bool m_planspielModus = false;
    void enterPlanspielModus();
    // False when the mode stays on (no choice made, or the data could not be read back).
    bool exitPlanspielModus();
    void updatePlanspielHint();
    QPointer<QWidget> m_startcenterDialog;
    QPointer<QWidget> m_startcenterWindow;
    QWidget* m_importTreeDialog = nullptr;
    kxImportTree* m_importTree = nullptr;
    bool m_cloudAction = false;
    bool m_initialised = false;
    ModeSelection m_modeSelection;
    // Pending mode selection (modeselection.cpp).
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
    QPointer<kxCalendarDialog> m_calendarDialog;
    bool m_eurStart = false;
        void fullGuiRebuild(quint32 flags);
    void clientManagementRefresh();
    long restoreHandling();
    long answerQuery(kxEvent* event, bool instanceQuery);
    // A command of the client-management program, posted to the window.
    long peerCommand(kxEvent* event);
    void releaseEmptyRecords(int childId);
    kxWindowMessageBridge* m_messageBridge = nullptr;
    // ---- end msgs

public slots:
    // ---- help by id and by link (help.cpp)
    void showHelp(int helpId);
    virtual void showHelp(const QString& link);
    // ---- end help

    // ---- font size (fontsize.cpp)
    void incCurrentFont();
    void decCurrentFont();
    void resetCurrentFont();
    void showFontSizeMenu();
    // ---- end font size

    // ---- flyouts, videos, what-if property (flyouts.cpp)
    void showAntragDialog();
    void showElstamAntragDialog();
    void showKapitalAntragDialog();
    void showImportDialog();
    void showBuchungshilfenDialog();
    // The cash book of the cash-basis case: its bookings, entry and turnovers.
    void showKassenbuch();
    void showUebernahmeInDialog();
    void showNimbraDialog();
    void showMiravelDialog();
    void showVorschauFlyout();
    void showEURAbschlussFlyout();
    void showWerkzeugeFlyout();
    void showVideo(int id, int needCD);
    void showVideo(int id);
    // The browser of all the program's videos (videopopup.cpp).
    void callVideoBrowser();
    // Pages of the navigation the user opened in the case: a path with a
    // leading "-" is kept with the flag set (kxVisitedNodes).
    virtual void addVisitedNode(QString path);
    virtual void removeVisitedNode(QString path);
    // A changed system setting (window message 0x1A, its text the payload):
    // "devices" reads the printers anew. Always answers 0.
    virtual int handleSettingChange(kxEvent* event);
    int isPlanspielModusActive() const { return m_planspielModus ? 1 : 0; }
    bool isEkvConnected() const;
    // ---- end flyouts

    // ---- sample letters and their export (sampleletters.cpp)
    // The sample-letter browser.
    void showPatternLetters();
    // Exports the letters and videos below the export folder (option
    // "MusterbriefeExportOrdner", by default the user's data folder).
    void exportMBVD();
    // The export from the menu: the user chooses the folder (kept as the
    // export folder), the export runs and says where it wrote.
    void exportMusterbriefeUndVideos();
    // ---- end sample letters

    // ---- assessment check (assessmentcheck.cpp)
    // Asks the sending service for the result of the person's pending
    // objection (".person1" in any case the spouse, else the taxpayer) and
    // tells the user while it is still being transmitted.
    void checkABAEinspruchPending(QString& p_person);
    // Prepares the person's assessment tables before the check (invoked by
    // name with the check's options dictionary, null allowed); always 1.
    int initManualBescheidDialogData(kxOptionsDict* optionData);
    // ---- end assessment check

    // ---- cash-basis case start (cashbasisstart.cpp)
    // Starts a new cash-basis case with the start wizard (from the tools flyout and the Extras menu).
    void startEurAssistant();

    // ---- ELSTER print export and assessment files, spouse split and merge,
    //      sample case, a chosen case, IBAN calculator (elsterexport.cpp)
    // The ELSTER print of the owner (1, 2, 3 both) into a PDF the user names.
    void exportElsterPDF(BesitzerType& owner);
    // The taxpayer's print: owner 1 when each spouse files a return, else 3.
    void exportElsterPDFStpfl();
    void exportElsterPDFGatte();
    void exportElsterDataToJSON();
    // The current assessment of the taxpayer's list into a JSON file.
    void exportSteuerbescheidJSONFromFile();
    // An ELSTER assessment data set / an assessment JSON into the taxpayer's list.
    void importSteuerbescheidFromFile();
    void importSteuerbescheidJSONFromFile();
    // The taxpayer / the spouse (as taxpayer) alone into a new case file;
    // the open case stays as it is.
    void exportStpfl();
    void exportEhegatte();
    // The taxpayer of another case file becomes the open case's spouse.
    void importEhegatte();
    void TrennenZusammenfuehrenHeirat();
    void TrennenZusammenfuehrenHeirat_Akt();
    // The sample case of the income-surplus mode: opened from the save
    // folder (restored from the program folder when missing), or restored.
    void loadMusterfall();
    void resetMusterfall();
    // Checks the case file in its own mode and hands its opening to the mode
    // switch; false when it is missing or refused.
    bool loadFall(QString path);
    void openIbanRechner();
    // "Steuerbescheid prüfen" (Extras): the form page "NB[B]" with its buttons.
    void pruefeSteuerbescheid();
    // ---- GDPdU export (gdpduexport.cpp): the export for the tax audit, type 30
    // the accounting, 46 the logbook; the menu's two entries reach it.
    void exportToOtherPrograms(int exportType);
    void exportGDPdUKassenbuch();
    void exportGDPdUFahrtenbuch();
    // ---- end GDPdU export
    // ---- import tests (importtest.cpp): Velmo results of a folder
    //      imported and computed against the program's cases, the result
    //      into "velmovergleich.csv"; reached by name
    void runVelmoVergleich();
    // ---- end import tests

public:
    // ---- the import tests of a "-TEST" run over the whole list (importtest.cpp)
    void testElsterFormularImport(QStringList& projects);
    void testVelmoJson(QStringList& projects);
    void testVelmoImport(QStringList& projects);
    // ---- end import tests

public:
    // The sample file of the mode (empty for every mode but 0x200), in the
    // save folder or in the program folder.
    static QString musterfallFileName(PROGRAM_MODE mode, const bool& inSaveDir);
    static bool musterfallExists(PROGRAM_MODE mode, const bool& inSaveDir);
    // Whether loadFall takes a header result: 0, -11 (loaded with a remark),
    // -16 under test flag 0x4.
    static bool loadFallAccepts(DB_ERROR error, quint32 testFlags);

public:
    // The list key and title of the import flyout in the active modes.
    static QPair<QString, QString> importFlyoutKey();
    // Builds and shows a command-link flyout below the named control.
    static QWidget* openCommandLinkFlyout(const QString& anchorName, const QString& listKey, const QString& title);
    // Changes the font delta and makes the window follow (the font slots).
    void changeFontDelta(int delta);
    // The three font-size entries, enabled as the kit's limits allow.
    void addFontSizeActions(QMenu* menu);
    // Where exportMBVD writes its folder "docs".
    static QString letterExportFolder();
    // Runs the cash-basis start wizard on a new case; when it completed,
    // stores the case under a temporary name and switches to the target
    // mode. Answers the wizard's result (1: completed).
    int doEurStartAssi(int startKind, PROGRAM_MODE targetMode, PROGRAM_MODE modeBefore, const QString& fileName);

private:
    // A work slot's case written as a new file; the open case keeps its name,
    // lock, flags and case information (save.cpp).
    int saveWorkSlotAs(ProjektIndex index);
    // Command 1320 with a path: opens that case file (elsterexport.cpp).
    int openCaseFromCommand(const QString& path);
private:
    // ---- command dispatch: rows of the main switch and the early handler
    int forwardToViewController(kxCommandEvt* event);
    int startTakeover(kxCommandEvt* event);
    int showCaseProperties(int page);
    void switchInterview(kxCommandEvt* event);
    void switchNaviMode();
    void saveFromCommand(kxCommandEvt* event, bool firstTime);
    // Certificate retrieval and update check (certificateretrieval.cpp).
    int startCertificateRetrieval(quint16 id);
    int startUpdateCheck(kxCommandEvt* event);
    int showAllBelege();
    int showBelegHinweise();
    bool checkNewAstBelege();
    int checkElsterModuleForRetrieval();
    // The ELSTER submission of command 3066 (elsterfiling.cpp).
    int startElsterAbgabe(kxCommandEvt* event);
    bool runFilingWizard(int kind, BesitzerType person);
    // Whether a return may be sent again after an assessment arrived.
    bool checkAbgabeNachBescheid(BesitzerType person);
    int commandNewOrClose(kxCommandEvt* event);
    int commandDiscardData(kxCommandEvt* event);
    int commandModeSwitchOrExit(kxCommandEvt* event);
    int commandBackToOutsideProgram(kxCommandEvt* event);
    // The cloud case closed and the cloud user logged out (mode switch, exit).
    void closeCloudCaseAndLogout();
    void commandContextHelp();
    void commandThemeFilter();
    QWidget* importTreeDialogForCommands() const { return m_importTreeDialog; }
    // ---- end of command dispatch

public slots:
    // ---- colour scheme (colourscheme.cpp): the scheme number of the
    // option "DialogsSkin" applied to the whole interface; "Ansicht >
    // Farbschema" and the ribbon's control offer the schemes.
    void setFarbschema(int schema);
    void showFarbschemaMenu();
    // ---- developer dumps, dialog openers and the resource check
    // (devtools.cpp), reached by name and from the developer menu
    void printBaseNaviTree();
    void printBaseModusNaviTree();
    void printToolsBaseNaviTree();
    void printNaviTree();
    void printToolsTree();
    void printRibbonIndexkeys();
    void printSteuerPtrListe();
    void openDialogFromClipboardByPath();
    void openDialogFromClipboardByResourceId();
    void testRenewSearchIndex();
    void testSomething();
    void checkResourcen();
    // ---- end developer dumps
    // ---- cash book check (verifybookings.cpp): the bookings of the
    // active case's cash book against their accounts and the journal, the
    // findings in the log; reached by name and from the developer menu
    void verifyBuchungen();
    // ---- life of the window (caseslots.cpp): backups, hints read, bookmarks,
    // the interview view, workshops, fonts, the banking advert, news
    // The backups of the case file (text: the file, empty for the open case);
    // 1 when one was restored and the case reloaded.
    virtual int startKltRestoreBackupAssistent(QString& text);
    void startKltRestoreBackupAssistent();
    virtual void toggleTTGelesenState(const QString& path, const QString& name);
    void showLesezeichenFlyout();
    // Sets or removes the bookmark of the page shown.
    void toggleLesezeichen();
    void writeModuleInfo();
    void showWorkshopDialog();
    void showFontsChecker();
    void showBankingWerbung();
    void showNews();
    void getTreeNodeVisible(const QString& path, int* visible);
    // The developer windows (open again at the next start while open).
    void showDevCmdWindow(int show);
    void showDevSpyWindow(int show);
    void toggleDevCmdWindow();
    void toggleDevSpyWindow();
    void destroyDevCmdWindow();
    void destroyDevSpyWindow();
    // The interview's steps, as its view's buttons run them.
    void lotseWeiter();
    void lotseZurueck();
    void lotseUeberspringen();
public:
    // The interview view while the interview is on (null otherwise).
    LotseView* lotseView() const;
    // Shows or hides the interview view as the option "Lotse" says.
    void startLotseInterview();
    // The path of the navigation's current node, empty when none.
    QString clickedNaviPath() const;
    // The page the interview switched off leaves the user on (from the
    // navigation's current path), empty when the current one stays.
    QString dialogAfterInterview(const QString& clicked);
    // The news feed of the start center (owned through Qt parenthood).
    KLT::NewsManager* newsManager() const { return m_newsManager; }

private:
    KLT::NewsManager* m_newsManager = nullptr;
    QPointer<QDockWidget> m_lotseDock;
    QPointer<QDialog> m_devCmdWindow;
    QPointer<QDialog> m_devSpyWindow;
public:
    // The colour schemes as checkable entries of the menu (colourscheme.cpp).
    void addFarbschemaActions(QMenu* menu);
    // Opens the pages of our dialog table that the text names (one name per
    // line or separated by ";"); other names are refused with a message.
    void openDialogs(const QString& names);
};

// The restore of the minimised window: a restore request that arrives while
// one is handled (its question is open) answers at once.
class kxRestoreGuard
{
public:
    kxRestoreGuard() { ++s_depth; }
    ~kxRestoreGuard() { --s_depth; }
    kxRestoreGuard(const kxRestoreGuard&) = delete;
    kxRestoreGuard& operator=(const kxRestoreGuard&) = delete;
    bool nested() const { return s_depth > 1; }
    static int depth() { return s_depth; }

private:
    static int s_depth;
};

// Which of the modules that load on demand are loaded; a diagnostic only.
void checkDelayLoadDlls();

// The data paths of a topic bit of the main filter; the filter code registers
// it. ensureFilter widens the filter to the edited dialog's topic with it.
using kxFilterPathsHook = QStringList (*)(int bit);
void kx_setFilterPathsHook(kxFilterPathsHook hook);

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

// The view controller of the main window.
#include <mainapp/views/viewcontroller.h>

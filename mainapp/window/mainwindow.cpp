// The application's hooks, the process entry and the main window's
// construction and destruction.
#include <mainapp/clients/clientdatabase.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/views/anlagendb2parserfunction.h>
#include <mainapp/views/infocenterplan.h>
#include <mainapp/views/lesezeichenflyout.h>
#include <mainapp/window/coreobserver.h>
#include <mainapp/window/kxquonapplication.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/modetable.h>
#include <mainapp/window/startup.h>
#include <mainapp/window/taxcomputation.h>
#include <mainapp/window/windowplace.h>
#include <mandverw/mvdlg.h>
#include <mandverw/mvlink.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/fallinfo.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/newsmanager.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/programinfo.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/core/translation.h>
#include <platform/elster/abgabeagent.h>
#include <platform/expressions/parserfunction.h>
#include <platform/gui/abgabepreviewbutton.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/dokalodownloadmanager.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmessagebridge.h>
#include <platform/gui/kxstartup.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/mandantglobal.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/osinfo.h>
#include <platform/system/performance.h>
#include <platform/system/testflags.h>
#include <platform/system/wmregistry.h>
#include <platform/widgets/kltresources.h>
#include <steuer/assfunc.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtEndian>

#include <cstdlib>

// ---------------------------------------------------------------- process entry

bool quon_isTestStart(int argc, char** argv)
{
    // Starts at 1 to pass over the program's name. Five characters are compared, case included:
    // "-TESTRUN" counts, "-test" does not.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && qstrncmp(argv[i], "-TEST", 5) == 0)
            return true;
    return false;
}

// Much of this must happen before the application object exists: Qt reads the colour setting, the
// desktop settings switch, the platform name and the OpenGL mode when it is constructed. Moving
// such a line below the constructor would leave it without effect.
int quonMain(int argc, char** argv)
{
    // Registers the compiled-in resources by hand, which Qt needs when they are linked from a
    // static library. The application's constructor already loads its icon from them.
    Q_INIT_RESOURCE(quon);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setColorSpec(QApplication::ManyColor);
    QT_WARNING_POP
    QGuiApplication::setDesktopSettingsAware(false);
    kx_initDefaultEncoding();
    StartupSupportOptions options(argv, argc);
    QStringList extra;
    if (KLT::global::isProcessDPIUnaware(&options, nullptr))
        extra << QStringLiteral("-platform") << QStringLiteral("windows:dpiawareness=0");
    int expandedCount = 0;
    // QApplication keeps references to the count and the array it is given, so both must live as
    // long as app. expandedCount is therefore a local of this function and not of an inner block.
    char** expanded = KLT::global::expandCommandLineArguments(argv, argc, extra, expandedCount);
    KLT::global::initOpenGLMode(options);
    const bool testStart = quon_isTestStart(argc, argv);
    // A test run needs no display.
    if (testStart && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    kxQuonApplication app(expandedCount, expanded);
    if (testStart)
        kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("SV in Main!")));
    app.main();
    const int exitCode = app.exitCode();
    // std::exit() leaves without running the destructors of locals, app among them; on other
    // systems the normal return destroys app first.
    if (OSVersionInfo::isOs(OSVersionInfo::WindowsXP))
        std::exit(exitCode);
    return exitCode;
}

// ---------------------------------------------------------------- application

kxQuonApplication::kxQuonApplication(int& argc, char** argv) : kxCommonApplication(argc, argv, false)
{
    // Both names go into the paths QStandardPaths gives out, among them the folder the local
    // online service keeps its data in. A changed name would make the program look in a new, empty
    // folder.
    setApplicationName(QStringLiteral("quon"));
    setOrganizationName(QStringLiteral("quon"));
    setWindowIcon(QIcon(QStringLiteral(":/quon/quon.svg")));
}

kxQuonApplication::~kxQuonApplication() = default;

void kxQuonHooks::setupProgramMode()
{
    QuonModes::setupProgramMode();
}

// Creates the window and wires it in two stages: hooks and undo for each window, then title bar,
// logo and button names for a frameless one. The window has no parent; deleteMainWidget() deletes
// it.
QWidget* kxQuonHooks::createMainWidget()
{
    const Qt::WindowFlags flags =
        OSVersionInfo::isPlatform(1) ? Qt::WindowFlags(0x0800D801) : Qt::WindowFlags();
    auto* window = new kxQvkMainWindow(nullptr, flags);
    QuonStartup::registerWindowHooks(window);
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("enableIndoRedo"), QStringLiteral("Private"));
    // The window's undo and redo (title bar, shortcuts) act on the form in use.
    QObject::connect(window, &kxCommonMainWindow::undoRequested, KltServices::CoreObserver::instance(),
                     &KltServices::CoreObserver::undo);
    QObject::connect(window, &kxCommonMainWindow::redoRequested, KltServices::CoreObserver::instance(),
                     &KltServices::CoreObserver::redo);
    // A window with the system's frame has no title bar of its own to fill and is finished here.
    if (!window->isFramelessWindow())
        return window;

    // The narrower pattern is asked first. A program that fits "FK_*ZUP*" fits "FK_*" as well, so
    // in the other order style 2 would not be reached.
    window->setProgramStyle(kxOptionsGlobal::isProg(QStringLiteral("FK_*ZUP*")) ? 2
                            : kxOptionsGlobal::isProg(QStringLiteral("FK_*"))  ? 1
                                                                                : 0);
    window->setTitleFont(KLT::Font::normal(3));
    if (!kxOptionsGlobal::isProg(QStringLiteral("*FK*"))) {
        const QString logo = kxOptionsGlobal::isProg(QStringLiteral("*_EKV")) ? QStringLiteral("LOGO_FLACH")
                                                                               : QStringLiteral("LOGO_BIG");
        // The two calls name the picture differently: the existence check takes "LOGO_BIG" and its
        // group "SELECTOR" apart, the fetch takes "SELECTOR_LOGO_BIG". Without the picture an
        // empty pixmap is set.
        window->setProgramLogo(kx_existPixmap(logo, QStringLiteral("SELECTOR"))
                                   ? kx_getPixmap(QStringLiteral("SELECTOR_") + logo)
                                   : QPixmap());
        if (!GlobalInst::instance().isFENKOVersion()) {
            window->setActionIcon(0, kx_getIcon(QStringLiteral("_TAMRIK_LOGO_GRAU")));
            if (KLT::Project::isModiActive(EST_MODUL | FREIBETRAG)) {
                static const struct {
                    int type;
                    const char* icon;
                } icons[] = {{1, "ICON_SPEICHERN_HELL"},       {2, "ICON_TB_SEPARATOR"},
                             {3, "ICON_RUECKGAENGIG_HELL"},    {4, "ICON_WIEDERHERSTELLEN_HELL"},
                             {5, "ICON_TASCHENRECHNER_HELL"},  {6, "ICON_ELSTERSTAPEL_HELL"}};
                // The type numbers are the ones getTitleBarAction() is asked with below, so an
                // icon and its slot belong together by number: 1 saves, 3 undoes, 4 redoes. Number
                // 2 is a separator and gets no slot.
                for (const auto& entry : icons)
                    window->setActionIcon(entry.type, kx_getIcon(QLatin1String(entry.icon)));
                if (QAction* a = window->getTitleBarAction(1))
                    QObject::connect(a, &QAction::triggered, window, &kxCommonMainWindow::slotTitlebarSave);
                if (QAction* a = window->getTitleBarAction(3))
                    QObject::connect(a, &QAction::triggered, window, &kxCommonMainWindow::slotUndo);
                if (QAction* a = window->getTitleBarAction(4))
                    QObject::connect(a, &QAction::triggered, window, &kxCommonMainWindow::slotRedo);
                if (QAction* a = window->getTitleBarAction(5)) {
                    QObject::connect(a, &QAction::triggered, window, &kxCommonMainWindow::slotTitlebarCalculator);
                    // The platform asks for the calculator; the program's opens.
                    QObject::connect(window, &kxCommonMainWindow::calculatorRequested, window,
                                     &kxQvkMainWindow::showTaschenrechner, Qt::UniqueConnection);
                }
                if (QAction* a = window->getTitleBarAction(6))
                    QObject::connect(a, &QAction::triggered, window, &kxQvkMainWindow::showElsterStapel);
                // Undo and redo follow the entries of the form shown.
                KltServices::CoreObserver* observer = KltServices::CoreObserver::instance();
                // Connected by signature text, which the compiler does not check: a renamed signal
                // or slot shows only as a warning at run time. Qt normalises "const bool" to
                // "bool", so the two signatures fit.
                if (QAction* a = window->getTitleBarAction(3))
                    QObject::connect(observer, SIGNAL(undoAvailable(const bool)), a, SLOT(setEnabled(bool)));
                if (QAction* a = window->getTitleBarAction(4))
                    QObject::connect(observer, SIGNAL(redoAvailable(const bool)), a, SLOT(setEnabled(bool)));
                // The connections above report changes only, so the present state is set by hand:
                // visibility from the observer, then nothing to undo or redo until it signals
                // otherwise.
                window->setUndoRedoVisible(observer->isUndoRedoPossible());
                window->slotUpdateSaveButton();
                window->slotUndoRedoAvailable(false, false);
            }
        }
    }
    window->setMinimizeButtonName(QStringLiteral("window_minimize"));
    window->setMaximizeButtonName(QStringLiteral("window_maximize"));
    window->setCloseButtonName(QStringLiteral("window_close"));
    // The two backstage slots are connected only where the window has a logo frame.
    if (window->logoFrame()) {
        QObject::connect(window, SIGNAL(backstageShown()), window, SLOT(onBackstageShown()));
        QObject::connect(window, SIGNAL(backstageClosed()), window, SLOT(onBackstageClosed()));
    }
    if (kxOptionsGlobal::isProg(QStringLiteral("*FK*"))) {
        const QColor colour = KLT::Palette::color(QStringLiteral("COLOR_MAINMENU_BACKGROUND"));
        // The finished style sheet is left on the window as a dynamic property; setting it does
        // not style the menu bar by itself. colour.name() gives the form #rrggbb.
        window->setProperty("STYLESHEET_MENUBAR_BACKGROUNDCOLOR",
                            QStringLiteral("QMenuBar {background-color: %1; }").arg(colour.name()));
    }
    return window;
}

void kxQuonHooks::deleteMainWidget()
{
    // The cast gives null when no main widget is set or it is of another class, and deleting null
    // does nothing. The window's destructor takes itself out of commonMainWidget(), so no dangling
    // pointer stays there.
    delete qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
}

// Prepares what a case needs, in order: parser functions, tax computation, COM, the database slots
// from the ini file, the person list and last the program's hooks. The snapshots between them log
// the time of the steps. shutdownLocal() is the counterpart.
void kxQuonHooks::initAllLocal()
{
    KltPlatformApi::ScopePerformanceChecker checker(QStringLiteral("initAllLocal"), 2, true);
    if (kxParserfunctionFactory* factory = kxParserfunctionFactory::getParserfunctionFactory()) {
        if (!factory->getFunction(QStringLiteral("AssiUserFunc"), 3))
            factory->addFunction(QStringLiteral("AssiUserFunc"), new AssiUserParserfunction, 3);
        // Registered under the type it is looked up with, so a second
        // initialisation finds it instead of adding another.
        if (!factory->getFunction(QStringLiteral("AnlagenDB2_UserFunc"), 4))
            factory->addFunction(QStringLiteral("AnlagenDB2_UserFunc"), new AnlagenDB2Parserfunction, 4);
    }
    checker.snapshot(QStringLiteral("ParserfunctionFactory"), true);
    // The income-tax computation of the case slots and its view.
    QuonTaxCalc::registerSteuerberechnung();

    QuonIni ini;
    // Only a negative result is a failure. CoInitializeEx answers 1 when the thread was
    // initialised before, which is fine too and still has to be paired with the CoUninitialize()
    // in shutdownLocal().
    const long hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr < 0)
        kx_logFatalError(QStringLiteral("CoInitialize: Failed - [%1]").arg(hr));
    else
        kx_logInfo(QStringLiteral("CoInitialize: Done   - [%1]").arg(hr));
    checker.snapshot(QStringLiteral("CoInitialize"), true);

    GlobalInst& g = GlobalInst::instance();
    const QString instCount = ini.getString(QStringLiteral("INSTCOUNT"));
    // Gives an installation its own connection names: with INSTCOUNT "2" a slot named "quon"
    // becomes "quon2", and an empty slot stays empty. It runs before the next loop, so a name set
    // there by DB_ODBC_NAME stands as written, without the suffix.
    if (!instCount.isEmpty()) {
        for (int slot = 0; slot < GlobalInst::DbSlotCount; ++slot) {
            const QString name = g.GetDB_Odbc_Name(slot);
            if (!name.isEmpty())
                g.SetDB_Odbc_Name(slot, name + instCount);
        }
    }
    for (int slot = 0; slot < GlobalInst::DbSlotCount; ++slot) {
        // Slot 0 uses the plain keys, the others carry their number: DB_DIR, DB_DIR1, DB_DIR2. A
        // key that is missing or empty leaves the slot's present value.
        const QString suffix = slot == 0 ? QString() : QString::number(slot);
        const QString dir = ini.getString(QStringLiteral("DB_DIR") + suffix);
        const QString name = ini.getString(QStringLiteral("DB_NAME") + suffix);
        const QString odbc = ini.getString(QStringLiteral("DB_ODBC_NAME") + suffix);
        if (!dir.isEmpty())
            g.SetDB_Dir(slot, dir);
        if (!name.isEmpty())
            g.SetDB_Name(slot, name);
        if (!odbc.isEmpty())
            g.SetDB_Odbc_Name(slot, odbc);
    }
    checker.snapshot(QStringLiteral("SetDB"), true);

    // The person list of the active case.
    PN(ProjektIndex::activeIndex(), 0);
    checker.snapshot(QStringLiteral("PN init"), true);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("validateDataABAactive"),
                                                   QStringLiteral("Printer"));
    checker.snapshot(QStringLiteral("updateOptionDataNotPersistent"), true);

    // Every hook and registry the lower layers leave to the program.
    QuonStartup::registerProgramHooks();
    checker.snapshot(QStringLiteral("registerProgramHooks"), true);
}

void kxQuonHooks::shutdownLocal()
{
    // Taken once at the start, because both the protocol and, near the end, the case itself are
    // reached through it.
    const ProjektIndex active = ProjektIndex::activeIndex();
    kx_logInfo(QStringLiteral("shutdownLocal: Fensterstapel"));
    GetFensterStack(-1);
    kx_logInfo(QStringLiteral("shutdownLocal: Protokoll und Rückgängig"));
    if (Protokoll_* protocol = active.GetProtokoll())
        protocol->clear();
    // Protocol and undo entries are emptied while the case still exists; DeleteSteuerPtr() follows
    // further down.
    KltServices::CoreObserver::instance()->clear();
    kx_logInfo(QStringLiteral("shutdownLocal: Datenbankverbindungen"));
    // Cash book, logbook and the client database, then every connection the
    // database slots name.
    kx_releaseKontoGlobals();
    if (FabuGlobal* fabu = GetFabuGlobal(1))
        fabu->close();
    for (int slot = 0; slot < GlobalInst::DbSlotCount; ++slot) {
        const QString name = GlobalInst::instance().GetDB_Odbc_Name(slot);
        // Two slots may name the same connection. The first one removes it, and the check then
        // passes over the second.
        if (name.isEmpty() || !QSqlDatabase::contains(name))
            continue;
        // The false keeps Qt from opening a closed connection just to close it. The handle is a
        // temporary that ends with this statement; removeDatabase() warns when a handle to the
        // connection is still in use.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    kx_logInfo(QStringLiteral("shutdownLocal: Abgabeagent und Buchungen"));
    if (KLT::AbgabeAgent::instance(false))
        KLT::AbgabeAgent::kill();
    KLT::BookingFactory::getInstance()->clear();
    kx_logInfo(QStringLiteral("shutdownLocal: Fall"));
    DeleteSteuerPtr(true, active);
    // The hooks stay in place until the case is deleted. COM comes last and closes what
    // initAllLocal() opened.
    QuonStartup::releaseProgramHooks();
    CoUninitialize();
    kx_logInfo(QStringLiteral("shutdownLocal: beendet"));
}

// ---------------------------------------------------------------- main window

namespace {
// Ends with a line break because the text of the failure is appended directly.
const QString ekvFailureText = QStringLiteral(
    "Der Datenaustausch mit EKV konnte nicht durchgeführt werden auf Grund folgenden Fehlers:\n");

} // namespace

// Builds the window in dependent steps: it registers itself as the main widget, creates the view
// controller, sets up the mode, and only then opens itself to other processes over the bus. Size
// and place come last, when the caption and content are there.
kxQvkMainWindow::kxQvkMainWindow(QWidget* parent, Qt::WindowFlags flags) : kxSteuerMainWindow(parent, flags)
{
    setObjectName(QStringLiteral("kxQvkMainWindow"));
    // A case file dropped on the window opens.
    setAcceptDrops(true);
    setMainNaviView(nullptr);
    // Done early, because other code finds the window through commonMainWidget() and not through a
    // pointer handed to it.
    kxCommonApplication::setMainWidget(this);
    m_viewController = new ViewController(this);
    // A case opened, taken over or a mode switched: the navigation is built
    // again for it (the opened and chosen nodes stay).
    connect(this, &kxQvkMainWindow::signal_rebuildNaviView, this, [this] { rebuildNaviView(); });
    // A test run initialises the window at once; otherwise the mode selection starts from its
    // reset state.
    if (kx_isAnyTest())
        init();
    else
        resetModiSelection();

    auto* calcVars = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")), this);
    // With the application-wide context the shortcut also works while another window of the
    // program has the focus; the default would tie it to this one.
    calcVars->setContext(Qt::ApplicationShortcut);
    connect(calcVars, &QShortcut::activated, this, &kxQvkMainWindow::showSteuerberechnungVarListDlg);
    auto* caseVars = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")), this);
    caseVars->setContext(Qt::ApplicationShortcut);
    connect(caseVars, &QShortcut::activated, this, &kxQvkMainWindow::showGetSteuerPtrVarListDlg);

    // The news feed of the start center: fetched from the online service
    // into the user's data folder, where the news pages read it.
    m_newsManager = new KLT::NewsManager(
        kx_translate(QStringLiteral("KXSTEUERNEWSFEED_URL")),
        KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(kx_translate(QStringLiteral("steuernewsfeed.xml"))),
        this);
    // The same manager is a child of this window and known globally. The destructor calls
    // destroy() in its body, before QObject deletes the window's remaining children.
    KLT::GlobalNewsManager::setManager(m_newsManager);

    // Other processes reach the window over the bus; unit tests start it
    // themselves, unless the program runs for the client-management program.
    if (!QStandardPaths::isTestModeEnabled() || isClientManagementMode() || isAssociationMode())
        startMessageBus();
    // Started by the association platform: the exchange is bound to it.
    if (isAssociationMode()) {
        // The exchange may be missing although the mode is set, so the pointer is checked. A
        // failed bind() is reported and the constructor goes on: the window opens without the
        // connection.
        if (kxAssociationExchange* ekv = kxAssociationExchange::instance()) {
            try {
                ekv->bind();
            } catch (const kxAssociationExchange::Failure& failure) {
                KltServices::Message::message(nullptr, QStringLiteral("Fehler"), ekvFailureText + failure.text);
            }
        }
    }

    registerBackstageDialogs();
    KLT::AbgabePreviewbuttonServices::registerWidgets();
    // Receipts a former run downloaded from the document box go.
    if (kxCloudAccessManager::getInstance()->isConfigured())
        KLT::DokaloDownloadManager::instance()->clear();
    setMainCaption();
    // Started by the association platform, the window is the platform's to place.
    if (isAssociationMode())
        resize(1024, 720);
    else
        QuonWindowPlace::restore(this);
}

// The order matters: the exit signal goes out while the window's connections still exist, then the
// case is cleaned up, then the global helpers go. The window gives up its place as main widget
// last, so code called before can still find it.
kxQvkMainWindow::~kxQvkMainWindow()
{
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor"));
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor1"));
    delete m_importTree;
    // Cleared because cleanUpCase() and other calls follow in this destructor and must not meet
    // the deleted tree.
    m_importTree = nullptr;
    // The association platform learns that the tax program ends, unless the
    // update component restarts it for the platform ("DoPatch" names EKV).
    if (kxAssociationExchange* ekv = kxAssociationExchange::instance(); ekv && ekv->isConnected()) {
        QuonIni patch(QStringLiteral("KLT-Patch"));
        // A DoPatch text that contains "EKV" anywhere suppresses the signal; a missing entry reads
        // as empty and lets it go out.
        if (!patch.getString(QStringLiteral("DoPatch")).contains(QLatin1String("EKV")))
            emit signal_EKV_TAXPROGRAM_EXIT(0, 0);
    }
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor2"));
    cleanUpCase(0, 0);
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor3"));
    resetVideoData();
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor4"));
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor5"));
    kltLesezeichenFlyout::kill();
    KLT::GlobalNewsManager::destroy();
    if (kxCloudAccessManager::getInstance()->isConfigured())
        KLT::DokaloDownloadManager::instance()->clear();
    // Gives up the place only if it is still this window's; another window registered in the
    // meantime stays.
    if (kxCommonApplication::commonMainWidget() == this)
        kxCommonApplication::setMainWidget(nullptr);
}

// The window owns the tree: it deletes the former one here and the last one in its destructor.
// Null drops the tree.
void kxQvkMainWindow::setImportTree(kxImportTree* tree)
{
    // Setting the same tree again must change nothing. Without this check the tree would be
    // deleted and its dangling pointer stored.
    if (tree == m_importTree)
        return;
    delete m_importTree;
    m_importTree = tree;
}

// Connected in customEvent() to the end of a modal dialog. The event is posted, not sent, so it is
// handled after the dialog's destruction has run through; the event queue owns and deletes it.
void kxQvkMainWindow::resendCallPersDatenUpdateGuiEvent()
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QCoreApplication::postEvent(main, new kxUpdateGuiEvent(0x80));
}

kxStartcenterReshowGuard::~kxStartcenterReshowGuard()
{
    // Zero means nothing to show again. Otherwise the slot is called by name on whatever widget is
    // the main one; a widget without such a slot gives a warning and nothing more.
    if (m_reshow == 0)
        return;
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "showBackStageQueued");
}

// ---------------------------------------------------------------- window messages (msgs)
//
// Registered messages of other processes arrive over the message bus
// (kxWindowMessageBridge), which has checked the sender before: the same
// user, and for the client-management and association messages the peer the
// program knows. The queries answer in the reply's bytes, never in the
// asking process's memory.

namespace {

// The numbers are handed out at run time for message names, so they cannot be case labels. That is
// why dispatch() compares them with a chain of ifs after its switch over the fixed numbers.
struct RegisteredMessages {
    quint32 kxSetForeground = 0;
    quint32 ekvSetForeground = 0;
    quint32 mvSetForeground = 0;
    quint32 otherInstance = 0;
    quint32 ekvConnectorMode = 0;
    quint32 mvMessage = 0;
    quint32 mvCommand = 0;
};

const RegisteredMessages& registeredMessages()
{
    using KltPlatformApi::WinApi::Gdi::registerWindowMessage;
    // Static local: initialised once, thread-safe.
    static const RegisteredMessages ids = [] {
        RegisteredMessages r;
        r.kxSetForeground = registerWindowMessage(QString::fromLatin1(wmmsg::SetForegroundWindow));
        r.ekvSetForeground = registerWindowMessage(QString::fromLatin1(wmmsg::EkvSetForegroundWindow));
        r.mvSetForeground = registerWindowMessage(QString::fromLatin1(wmmsg::MvSetForegroundWindow));
        r.otherInstance = registerWindowMessage(QString::fromLatin1(wmmsg::GetOtherInstanceHwnd));
        r.ekvConnectorMode = registerWindowMessage(QString::fromLatin1(wmmsg::IsEkvConnectorMvMode));
        r.mvMessage = registerWindowMessage(QString::fromLatin1(wmmsg::MvMessage));
        r.mvCommand = registerWindowMessage(QString::fromLatin1(wmmsg::MvCommand));
        return r;
    }();
    return ids;
}

constexpr quint32 WM_ACTIVATEAPP = 0x1C;
constexpr quint32 WM_QUERYOPEN = 0x13;
constexpr quint32 WM_GETMINMAXINFO = 0x24;
constexpr quint32 WM_SETTINGCHANGE = 0x1A;
constexpr quint32 WM_KEYDOWN = 0x100;
constexpr quint32 WM_KEYUP = 0x101;
constexpr quint32 WM_SYSCOMMAND = 0x112;
constexpr quint32 SC_SCREENSAVE = 0xF140;
// While this flag is set, restoreHandling() refuses to bring the window back. The
// client-management program's foreground message clears it.
constexpr quint32 statusWaitingForClientManagement = 0x4000;

// The answer to a foreground request that does not fit the mode the program runs in; dispatch()
// uses it for all three foreground messages.
void showPlatformRunningNote()
{
    KltServices::showMessage(nullptr, QStringLiteral("Hinweis"),
                             QStringLiteral("Bitte beenden Sie zuerst das laufende Steuerprogramm."),
                             KltServices::MessageIcon::Information, KLT::DialogButton::Ok, KLT::DialogButton::Ok);
}

bool isBackStageActive() { return kx_isBackStageActive(); }

} // namespace

// One counter for the whole process, so a restore that arrives while an earlier one still shows
// its question is recognised as nested.
int kxRestoreGuard::s_depth = 0;

KltPlatformApi::BusResult kxQvkMainWindow::startMessageBus(const QString& folder)
{
    // The bridge is created once and kept, so a repeated call starts the same bridge again,
    // perhaps on another folder.
    if (!m_messageBridge)
        m_messageBridge = new kxWindowMessageBridge(this);
    // A failure is logged and returned but stops nothing: the program then runs without being
    // reachable for other processes.
    const KltPlatformApi::BusResult r = m_messageBridge->start(folder);
    if (!r)
        kx_logWarning(r.error);
    else
        // The client-management program listens in the same folder.
        mv_setBusFolder(QFileInfo(m_messageBridge->bus().endpoint()).absolutePath());
    return r;
}

// Works in two stages. Fixed message numbers go through the switch, where some are answered at
// once; the rest are compared with the registered messages. What is not answered by then reaches
// the base class, including the program's own foreground message after it has been handled here.
long kxQvkMainWindow::dispatch(kxEvent* event)
{
    if (!event)
        return 0;
    const quint32 msg = event->getMsgID();
    // The timer's work is extra: the message goes on through the function and the base class sees
    // it too.
    if (msg == kxEvent::WM_TIMER)
        appTimerTimeout();
    switch (msg) {
    case WM_SETTINGCHANGE:
        return handleSettingChange(event);
    case WM_GETMINMAXINFO:
        // Qt keeps the smallest size of the window itself.
        setMinimumSize(200, 200);
        return 0;
    case WM_QUERYOPEN:
        return restoreHandling();
    case WM_KEYDOWN:
    case WM_KEYUP:
        // While viewer 1 exists, the form gets a copy of the key message. It is posted with its
        // own event object, because the original belongs to the caller, and the base class still
        // handles the original.
        if (viewController() && viewController()->existViewer(1)) {
            if (QWidget* form = findChild<QWidget*>(QStringLiteral("FormularView")))
                QCoreApplication::postEvent(form, new kxEvent(static_cast<QEvent::Type>(QEvent::User + 4), form, msg,
                                                              event->getWParam(), event->getLParam()));
        }
        break;
    case WM_SYSCOMMAND:
        // The lowest four bits of a system command are used by the system and must be masked off:
        // 0xF142 & 0xFFF0 is 0xF140. Returning here keeps the screen saver request from the base
        // class.
        if ((event->getWParam() & 0xFFF0) == SC_SCREENSAVE)
            return 0;
        break;
    default:
        break;
    }

    const RegisteredMessages& ids = registeredMessages();
    if (msg == ids.kxSetForeground) {
        if (isPlatformCase())
            showPlatformRunningNote();
        else
            kxCommonApplication::activateMainWidget();
    }
    if (msg == ids.ekvSetForeground) {
        kxAssociationExchange* ekv = kxAssociationExchange::instance();
        if (ekv && ekv->isConnected()) {
            try {
                // The steps build on one another: unlock first, then show the window, then take
                // over person data, client text and mode. A failure skips the steps that are left,
                // and 1 is returned only when they have gone through.
                ekv->unLock();
                kxCommonApplication::activateMainWidget();
                ekv->UpdatePersData(0, 0);
                emit signal_setMandantText(ekv->getMandantInfo(0));
                handelModiSelection(1, ekv->getEkvModus(), -1, 0);
                return 1;
            } catch (const kxAssociationExchange::Failure& failure) {
                // Code 64 ends the program after the message. With other codes the message goes on
                // to the checks below and to the base class.
                if (failure.code == 64) {
                    KltServices::Message::message(nullptr, QStringLiteral("Fehler"), ekvFailureText + failure.text);
                    QCoreApplication::quit();
                }
            }
        } else {
            showPlatformRunningNote();
        }
    }
    if (msg == ids.mvSetForeground) {
        if (isClientManagementMode()) {
            // Cleared before show(), because restoreHandling() would answer a restore with the
            // note about the missing file as long as the flag is set.
            clearFlag(statusWaitingForClientManagement);
            show();
            kxCommonApplication::activateMainWidget();
        } else {
            showPlatformRunningNote();
        }
    }
    if (msg == ids.otherInstance)
        return answerQuery(event, true);
    if (msg == ids.ekvConnectorMode)
        return answerQuery(event, false);
    if (msg == ids.mvMessage) {
        // The sender's process and the record travel with the bus message;
        // the answer's bytes go back in its reply.
        kxBusContext* ctx = kxWindowMessageBridge::context(event);
        // A message that did not come over the bus has no context, and so neither a sender nor a
        // place for the answer.
        if (!ctx)
            return 0;
        MvMessageContext mv;
        mv.senderPid = ctx->message.sender.pid;
        mv.record = ctx->message.payload;
        // mv lives for this one call. The handler leaves its answer in mv.reply, which is copied
        // into the reply afterwards; the number it returns goes back as the result of the message.
        const int result = mv_onMessage(event->getWParam(), long(event->getLParam()), &mv);
        ctx->replyPayload = mv.reply;
        return result;
    }
    if (msg == ids.mvCommand)
        return peerCommand(event);
    return kxSteuerMainWindow::dispatch(event);
}

// Answers 1 where the restore was dealt with or turned down here, and 0 where nothing stands
// against it. A case that does not belong to the platform gets 0 at once.
long kxQvkMainWindow::restoreHandling()
{
    kxRestoreGuard guard;
    // The question below runs its own event loop, in which another restore message can arrive.
    // Without the guard it would open a second question over the first.
    if (guard.nested())
        return 1;
    if (!isPlatformCase())
        return 0;
    // Handed back to the platform: the program waits for it, or ends.
    kxAssociationExchange* ekv = kxAssociationExchange::instance();
    if (ekv && ekv->isConnected() && ekv->isLocked()) {
        // The window is the parent only while it is visible; a hidden one would be a poor anchor
        // for the question, which then stands on its own.
        const kxError ask(isVisible() ? this : nullptr,
                          QStringLiteral("Möchten Sie das Steuerprogramm beenden?\n(Zum reaktivieren des Programms "
                                         "benutzen Sie bitte\ndie entsprechende Funktion in der Plattform.)"),
                          false, QStringLiteral("Steuerprogramm beenden?"),
                          kxMessageFlags::YesNo | kxMessageFlags::IconQuestion);
        if (!ask.isYes())
            return 1;
        // quit() only asks the event loop to end and returns, so the function carries on with the
        // next check.
        QCoreApplication::quit();
    }
    if (isClientManagementMode() && testFlag(statusWaitingForClientManagement)) {
        kltMessageHinweis(this,
                          QStringLiteral("<b>Keine Datei geöffnet</b><p>$TR(Den_PROGNAMEN) ist noch mit der "
                                         "Mandantenverwaltung verbunden. Um mit $TR(dem_PROGNAMEN) weiterzuarbeiten, "
                                         "erstellen oder öffnen Sie Dateien über die Mandantenverwaltung.</p>"),
                          false, QStringLiteral("Hinweis"));
        return 1;
    }
    return 0;
}

long kxQvkMainWindow::peerCommand(kxEvent* event)
{
    // The commands the client-management program drives the case with: open
    // the file it handed over, after a new case, new client, its mode, save,
    // close and exit. Posted, so the program answers at once and a question
    // the command asks does not hold the other program.
    static const QList<quint32> allowed = {1315, 1252, 1253, 1254, 3063, 3079, 3068};
    // Compared in its full 32 bits before it is cut to 16 for posting. 66851 would be cut to 1315,
    // but it is not in the list and is refused here.
    const quint32 id = quint32(event->getWParam());
    // Three conditions must hold together: the right mode, a message from the bus and a listed
    // command. Otherwise nothing is posted and the peer gets 0.
    if (!isClientManagementMode() || !kxWindowMessageBridge::context(event) || !allowed.contains(id))
        return 0;
    KLT::global::PostQtWmCommand(*this, quint16(id), unsigned(event->getLParam()));
    return 1;
}

long kxQvkMainWindow::answerQuery(kxEvent* event, bool instanceQuery)
{
    kxBusContext* ctx = kxWindowMessageBridge::context(event);
    if (!ctx)
        return 0; // only a peer on the bus can receive an answer
    quint32 value = 0;
    // With a modal dialog open the answer is 0 instead of the window's id, so the asking process
    // is given no window while a dialog blocks it.
    if (instanceQuery)
        value = QApplication::activeModalWidget() ? 0u : quint32(winId());
    else
        value = isPlatformCase() ? 1u : 0u;
    // The value travels as four bytes, lowest first, whatever the machine's byte order: 1 is sent
    // as 01 00 00 00. The returned 1 says that there is an answer; the answer itself is in these
    // bytes.
    ctx->replyPayload = QByteArray(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(value, ctx->replyPayload.data());
    return 1;
}

// Saves a copy of the case unless something speaks against it. The checks skip just this tick; the
// next timer message asks them again, so saving resumes by itself.
void kxQvkMainWindow::appTimerTimeout()
{
    if (isPlanspielModus())
        return;
    if (FallInfo::isMusterfall())
        return;
    // A takeover (or export) wizard running changes the case piece by piece:
    // no copy of a half-taken-over case. The wizards mark their run on the
    // main widget.
    QWidget* main = kxCommonApplication::commonMainWidget();
    // The mark may sit on this window or on the registered main widget, so both are asked; the
    // second may be null.
    if (property("isWizzardActive").toBool() || (main && main->property("isWizzardActive").toBool()))
        return;
    const quint32 current = KLT::Project::getCurrentModi();
    // Without a mode there is no case to save, and the listed modes are left out of the automatic
    // copy.
    if (current == 0 || KLT::Project::isModiActive(EUE | MANDANTEN | PROGNOSE | FAHRTENBUCH | ALLE_DATEITYPEN))
        return;
    AutoSave::autoSave(this, 0);
}

// The result tells whether the accelerator's command may go on. False stands for a refusal, but
// also for a command that was answered in another way here.
bool kxQvkMainWindow::executeAcceleratorCommand(int command)
{
    const bool fenko = GlobalInst::instance().isFENKOVersion();
    switch (command) {
    case cmd::TakeoverStartPlatform:
    case cmd::NewFile:
    case 3061:
        if (fenko && isBackStageActive())
            return false;
        if (isClientManagementMode())
            return false;
        if (fenko || command != 1311)
            return true;
        // With this component the backstage page takes the place of the command: the page is
        // queued and false keeps the command itself from running. Queued, it opens after the key
        // event is finished.
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"))) {
            QMetaObject::invokeMethod(this, "backstageAction", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("Backstage.ShowNew")));
            return false;
        }
        // A missing option counts like the value 0 and lets the command through.
        if (kxOption* o = kxOptionsGlobal::getOption(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")))
            if (o->data().toInt() != 0)
                return false;
        return true;
    case 1353:
        // The checks in this case can only refuse; a command that passes them is decided by the
        // active mode in the last line.
        if (!viewController() || viewController()->existViewer(13))
            return false;
        if (isBackStageActive() && ProgramInfo::programIs() != 17)
            return false;
        if (property("isFormularerfassung").toBool())
            return false;
        return KLT::Project::isModiActive(EST_MODUL | FREIBETRAG | GEF_ONLY);
    case cmd::Close:
        if (fenko)
            return !isBackStageActive();
        // Without a ribbon there is no tab above 0.
        return false;
    default:
        return kxSteuerMainWindow::executeAcceleratorCommand(command);
    }
}

long kxQvkMainWindow::handleActivateApp(kxEvent* event)
{
    if (!event || event->getMsgID() != WM_ACTIVATEAPP)
        klt_logAssert("mainapp/quon", __LINE__, QStringLiteral("Ev->getMsgID() == WM_ACTIVATEAPP"));
    return kxSteuerMainWindow::handleActivateApp(event);
}

bool kxQvkMainWindow::hasViewerOfType(int kind)
{
    return viewController() && viewController()->existViewer(kind);
}

// ---------------------------------------------------------------- GUI rebuild (msgs)

void kxQvkMainWindow::customEvent(QEvent* event)
{
    // QEvent carries no class information for qobject_cast, so the type number is compared first;
    // it is what makes the static_cast valid.
    if (event->type() == kxUpdateGuiEvent::EventType) {
        auto* update = static_cast<kxUpdateGuiEvent*>(event);
        switch (update->handling()) {
        case kxUpdateGuiEvent::FullRebuild:
            fullGuiRebuild(update->flags());
            break;
        case kxUpdateGuiEvent::DeferredPersonData:
            // Person data is not updated under an open modal dialog. The update is asked for again
            // when the dialog is destroyed; if the modal widget is no QDialog, or there is none,
            // the event ends here.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                connect(dialog, SIGNAL(destroyed()), this, SLOT(resendCallPersDatenUpdateGuiEvent()));
            break;
        case kxUpdateGuiEvent::CheckAfterClose:
            checkGuiAfterClose(nullptr);
            break;
        case kxUpdateGuiEvent::OpenDefaultDialog:
            openDefaultDialog();
            break;
        case kxUpdateGuiEvent::AssociationPersonData:
            if (kxAssociationExchange* ekv = kxAssociationExchange::instance(); ekv && ekv->isConnected()) {
                try {
                    // Unlike the foreground message in dispatch(), this one reports each failure
                    // to the user; code 64 ends the program here as well.
                    ekv->UpdatePersData(0, 2);
                } catch (const kxAssociationExchange::Failure& failure) {
                    KltServices::Message::message(nullptr, QStringLiteral("Fehler"), ekvFailureText + failure.text);
                    if (failure.code == 64)
                        QCoreApplication::quit();
                }
            }
            break;
        case kxUpdateGuiEvent::ClientManagementRefresh:
            clientManagementRefresh();
            break;
        case kxUpdateGuiEvent::NoHandling:
            break;
        }
        // Reached by the update events handled above, NoHandling included, so the base class does
        // not see them.
        return;
    }
    if (event->type() == kxCheckGuiAfterCloseEvent::EventType) {
        auto* check = static_cast<kxCheckGuiAfterCloseEvent*>(event);
        checkFormularerfassungChild(check->childId(), check->windowMode(), check->statusFlag8());
        return;
    }
    kxSteuerMainWindow::customEvent(event);
}

void kxQvkMainWindow::fullGuiRebuild(quint32 flags)
{
    GlobalInst& g = GlobalInst::instance();
    // The flag gathers requests: when several rebuild events are queued, the first one clears it
    // and the later ones return here, which leaves one rebuild instead of many.
    if (!g.rebuildGUI())
        return;
    KltPlatformApi::ScopePerformanceChecker checker(QStringLiteral("KX_UPDATEGUIEVENT"), 2, true);
    // Holds back repainting until the function ends, so the user does not see the half-built menu
    // and desktop.
    KltServices::ScopedUpdateBlocker blocker(this);
    // Cleared before the work and once more at the end. The steps between may set the flag again,
    // and that would make the next event repeat a rebuild that has just been done.
    g.ClearRebuildGUI();
    checker.snapshot(QStringLiteral("ClearRebuildGUI"), true);
    buildMenu();
    checker.snapshot(QStringLiteral("buildMenu"), true);
    kx_refreshInfocenterForModes(this);
    // Bit 0 decides whether the desktop is rebuilt too: flags 0x81 give true, 0x80 give false.
    const bool withDesktop = (flags & 0x1) != 0;
    if (viewController())
        viewController()->selectDefaultViewer(withDesktop, false);
    checker.snapshot(withDesktop ? QStringLiteral("rebuildDesktop(true)") : QStringLiteral("rebuildDesktop"), true);
    rebuildAfterFormularerfassung();
    checker.snapshot(QStringLiteral("AllgemeineAngabensindvoll"), true);
    setMainCaption();
    checker.snapshot(QStringLiteral("setMainCaption"), true);
    updateLastProject(QString());
    checker.snapshot(QStringLiteral("updateLastProject"), true);
    // Checked for developers only, as it reads the process's whole memory map.
    if (KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER) {
        checkDelayLoadDlls();
        checker.snapshot(QStringLiteral("checkDelayLoadDlls"), true);
    }
    g.ClearRebuildGUI();
    checker.snapshot(QStringLiteral("ClearRebuildGUI2"), true);
}

void kxQvkMainWindow::clientManagementRefresh()
{
    // Without a connected client there is nothing to compare. The same goes for a case without its
    // general data below; both return before a dialog appears.
    if (mv_getMandantNr() == 0)
        return;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    DatenBase* general = steuer ? steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    if (!general)
        return;
    // The connection is made first, because the client's record is read through it; without a
    // connection the case keeps the client number it has.
    mv_connectMandantDB();
    MandantGlobal* mandant = GetMandantGlobal(1);
    if (mandant->GetDBConnectMandant_Ptr()) {
        if (const QSqlRecord* row = mandant->GetPersDataSource(1)) {
            const int i = row->indexOf(QStringLiteral("aa1_Mandantennummer"));
            // indexOf() gives -1 when the record has no such field, and the case's number then
            // stays as it is.
            if (i >= 0)
                general->getVar(QStringLiteral("aa1_Mandantennummer"), QString(), true)
                    ->setValue(DatenTyp(row->value(i).toString()));
        }
    }
    int produktjahr = 2019;
    // A result other than 0 means the case was changed by the dialog, so the window is brought up
    // to date as after opening one. The client's text below is sent in either case.
    if (mv_showImportDialog(this, true, KLT::Project::getCurrentModi(), &produktjahr) != 0)
        updateGuiAfterCaseOpened(1);
    // The info center's client page shows the client now connected.
    emit signal_setMandantText(mandantText());
    kx_logInfo(QStringLiteral("Mandantenverwaltung: Mandant %1 abgeglichen").arg(mv_getMandantNr()));
}

void checkDelayLoadDlls()
{
    // Which of the modules that load on demand are already in the process;
    // a diagnostic only, the answer is not used.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // The file exists on Linux; where there is none, the check ends quietly.
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // Files under /proc report a size of 0, so the content is read to its end instead of by size.
    const QByteArray all = maps.readAll();
    // A module counts as loaded when its name occurs in the text of the map, and the first hit
    // ends the search.
    for (const char* module : {"libQt5Sql", "libQt5Network", "libQt5PrintSupport"})
        if (all.contains(module))
            return;
}

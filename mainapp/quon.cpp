// The application's hooks, the process entry and the main window's
// construction and destruction.
#include "kxqvkmainwindow.h"
#include "kxquonapplication.h"

#include "anlagendb2parserfunction.h"
#include "quonmodes.h"

#include <steuer/assfunc.h>

#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/parserfunction.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxstartup.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>
#include <platform/system/osinfo.h>
#include <platform/system/performance.h>
#include <platform/widgets/kltresources.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <cstdlib>

// ---------------------------------------------------------------- process entry

bool quon_isTestStart(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && qstrncmp(argv[i], "-TEST", 5) == 0)
            return true;
    return false;
}

int quonMain(int argc, char** argv)
{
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
    if (OSVersionInfo::isOs(OSVersionInfo::WindowsXP))
        std::exit(exitCode);
    return exitCode;
}

// ---------------------------------------------------------------- application

kxQuonApplication::kxQuonApplication(int& argc, char** argv) : kxCommonApplication(argc, argv, false)
{
    setApplicationName(QStringLiteral("quon"));
    setOrganizationName(QStringLiteral("quon"));
    setWindowIcon(QIcon(QStringLiteral(":/quon/quon.svg")));
}

kxQuonApplication::~kxQuonApplication() = default;

void kxQuonHooks::setupProgramMode()
{
    QuonModes::setupProgramMode();
}

QWidget* kxQuonHooks::createMainWidget()
{
    const Qt::WindowFlags flags =
        OSVersionInfo::isPlatform(1) ? Qt::WindowFlags(0x0800D801) : Qt::WindowFlags();
    auto* window = new kxQvkMainWindow(nullptr, flags);
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("enableIndoRedo"), QStringLiteral("Private"));
    if (!window->isFramelessWindow())
        return window;

    window->setProgramStyle(kxOptionsGlobal::isProg(QStringLiteral("FK_*ZUP*")) ? 2
                            : kxOptionsGlobal::isProg(QStringLiteral("FK_*"))  ? 1
                                                                                : 0);
    window->setTitleFont(KLT::Font::normal(3));
    if (!kxOptionsGlobal::isProg(QStringLiteral("*FK*"))) {
        const QString logo = kxOptionsGlobal::isProg(QStringLiteral("*_EKV")) ? QStringLiteral("LOGO_FLACH")
                                                                               : QStringLiteral("LOGO_BIG");
        window->setProgramLogo(kx_existPixmap(logo, QStringLiteral("SELECTOR"))
                                   ? kx_getPixmap(QStringLiteral("SELECTOR_") + logo)
                                   : QPixmap());
        if (!GlobalInst::instance().isFENKOVersion()) {
            window->setActionIcon(0, kx_getIcon(QStringLiteral("_TAMRIK_LOGO_GRAU")));
            if (KLT::Project::isModiActive(0x10037)) {
                static const struct {
                    int type;
                    const char* icon;
                } icons[] = {{1, "ICON_SPEICHERN_HELL"},       {2, "ICON_TB_SEPARATOR"},
                             {3, "ICON_RUECKGAENGIG_HELL"},    {4, "ICON_WIEDERHERSTELLEN_HELL"},
                             {5, "ICON_TASCHENRECHNER_HELL"},  {6, "ICON_ELSTERSTAPEL_HELL"}};
                for (const auto& entry : icons)
                    window->setActionIcon(entry.type, kx_getIcon(QLatin1String(entry.icon)));
                if (QAction* a = window->getTitleBarAction(1))
                    QObject::connect(a, &QAction::triggered, window, &kxCommonMainWindow::slotTitlebarSave);
                if (QAction* a = window->getTitleBarAction(3))
                    QObject::connect(a, &QAction::triggered, window, &kxCommonMainWindow::slotUndo);
                if (QAction* a = window->getTitleBarAction(4))
                    QObject::connect(a, &QAction::triggered, window, &kxCommonMainWindow::slotRedo);
                if (QAction* a = window->getTitleBarAction(5))
                    QObject::connect(a, &QAction::triggered, window, &kxCommonMainWindow::slotTitlebarCalculator);
                // Action 6 (batch filing) is connected by the filing commands once they exist.
                // No undo store exists yet, so undo and redo stay hidden.
                window->setUndoRedoVisible(false);
                window->slotUpdateSaveButton();
                window->slotUndoRedoAvailable(false, false);
            }
        }
    }
    window->setMinimizeButtonName(QStringLiteral("window_minimize"));
    window->setMaximizeButtonName(QStringLiteral("window_maximize"));
    window->setCloseButtonName(QStringLiteral("window_close"));
    if (window->logoFrame()) {
        QObject::connect(window, SIGNAL(backstageShown()), window, SLOT(onBackstageShown()));
        QObject::connect(window, SIGNAL(backstageClosed()), window, SLOT(onBackstageClosed()));
    }
    if (kxOptionsGlobal::isProg(QStringLiteral("*FK*"))) {
        const QColor colour = KLT::Palette::color(QStringLiteral("COLOR_MAINMENU_BACKGROUND"));
        window->setProperty("STYLESHEET_MENUBAR_BACKGROUNDCOLOR",
                            QStringLiteral("QMenuBar {background-color: %1; }").arg(colour.name()));
    }
    return window;
}

void kxQuonHooks::deleteMainWidget()
{
    delete qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
}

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

    QuonIni ini;
    const long hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr < 0)
        kx_logFatalError(QStringLiteral("CoInitialize: Failed - [%1]").arg(hr));
    else
        kx_logInfo(QStringLiteral("CoInitialize: Done   - [%1]").arg(hr));
    checker.snapshot(QStringLiteral("CoInitialize"), true);

    GlobalInst& g = GlobalInst::instance();
    const QString instCount = ini.getString(QStringLiteral("INSTCOUNT"));
    if (!instCount.isEmpty()) {
        for (int slot = 0; slot < GlobalInst::DbSlotCount; ++slot) {
            const QString name = g.GetDB_Odbc_Name(slot);
            if (!name.isEmpty())
                g.SetDB_Odbc_Name(slot, name + instCount);
        }
    }
    for (int slot = 0; slot < GlobalInst::DbSlotCount; ++slot) {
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

    // The person list of the active case comes with the case's person records.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("validateDataABAactive"),
                                                   QStringLiteral("Printer"));
    checker.snapshot(QStringLiteral("updateOptionDataNotPersistent"), true);
}

void kxQuonHooks::shutdownLocal()
{
    GetFensterStack(-1);
    // Protocol, undo store, database connections, person lists, the submission
    // agent and the booking factory are released by their owners once they exist.
    DeleteSteuerPtr(true, ProjektIndex::activeIndex());
    CoUninitialize();
}

// ---------------------------------------------------------------- main window

kxImportTree::~kxImportTree() = default;

kxQvkMainWindow::kxQvkMainWindow(QWidget* parent, Qt::WindowFlags flags) : kxSteuerMainWindow(parent, flags)
{
    setObjectName(QStringLiteral("kxQvkMainWindow"));
    setMainNaviView(nullptr);
    kxCommonApplication::setMainWidget(this);
    m_viewController = new ViewController(this);
    if (kx_isAnyTest())
        init();
    else
        resetModiSelection();
    // The association exchange is bound here once it exists (isAssociationMode is false until then).

    auto* calcVars = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")), this);
    calcVars->setContext(Qt::ApplicationShortcut);
    connect(calcVars, &QShortcut::activated, this, &kxQvkMainWindow::showSteuerberechnungVarListDlg);
    auto* caseVars = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")), this);
    caseVars->setContext(Qt::ApplicationShortcut);
    connect(caseVars, &QShortcut::activated, this, &kxQvkMainWindow::showGetSteuerPtrVarListDlg);

    registerBackstageDialogs();
    setMainCaption();
    resize(1024, 720);
}

kxQvkMainWindow::~kxQvkMainWindow()
{
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor"));
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor1"));
    delete m_importTree;
    m_importTree = nullptr;
    // The association platform is told of the exit once the association exchange exists.
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor2"));
    cleanUpCase(0, 0);
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor3"));
    resetVideoData();
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor4"));
    kx_logInfo(QStringLiteral("kxQvkMainWindow Destructor5"));
    if (kxCommonApplication::commonMainWidget() == this)
        kxCommonApplication::setMainWidget(nullptr);
}

void kxQvkMainWindow::init()
{
    // For now: the state the initialisation leaves; the case set-up comes with the command handling.
    m_changeMarker = 0;
    m_initialised = false;
    m_resetValue = 0;
}

void kxQvkMainWindow::cleanUpCase(int, int)
{
    // For now: releases what the window holds for the case; the case itself
    // is cleaned up by the command handling.
    if (m_importTreeDialog) {
        m_importTreeDialog->close();
        delete m_importTreeDialog;
        m_importTreeDialog = nullptr;
    }
    delete m_importTree;
    m_importTree = nullptr;
}

void kxQvkMainWindow::resetVideoData()
{
    delete m_viewController;
    m_viewController = nullptr;
}

void kxQvkMainWindow::setImportTree(kxImportTree* tree)
{
    if (tree == m_importTree)
        return;
    delete m_importTree;
    m_importTree = tree;
}

void kxQvkMainWindow::resendCallPersDatenUpdateGuiEvent()
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QCoreApplication::postEvent(main, new kxUpdateGuiEvent(0x80));
}

kxStartcenterReshowGuard::~kxStartcenterReshowGuard()
{
    if (m_reshow == 0)
        return;
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "showBackStageQueued");
}

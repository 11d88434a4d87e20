#include "kxcommonapplication.h"

#include "kxmainwindow.h"
#include "kxtestrun.h"
#include "kxunittest.h"

#include <platform/core/quonini.h>
#include <platform/core/varkelparameter.h>
#include <platform/services/appcontext.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace {
QPointer<QWidget>& mainWidgetSlot()
{
    static QPointer<QWidget> widget;
    return widget;
}

kxCommonApplication::FileOpenTypesProvider& fileOpenTypesSlot()
{
    static kxCommonApplication::FileOpenTypesProvider provider = nullptr;
    return provider;
}

// SIGTERM and SIGINT close the main window as the user would, so the
// shutdown runs in its order (the desktop session ends, Ctrl+C in a terminal).
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    if (signalPipe[1] >= 0)
        (void)::write(signalPipe[1], &byte, 1);
}

void installTerminationHandler()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        (void)::read(signalPipe[0], &byte, 1);
        kx_logInfo(QStringLiteral("Beenden durch Signal"));
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            main->close();
        else
            kx_quitOrHideApplication();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Ends the event loop once a close of the main widget was accepted (the user
// closed it, its end command, SIGTERM). Nothing else closing or hiding ends
// the loop. The close is handed to the widget here so that its answer is
// known; the widget's own handling is unchanged.
class MainWidgetCloseWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || watched != kxCommonApplication::commonMainWidget())
            return false;
        static_cast<QObject*>(watched)->event(event);
        if (event->isAccepted())
            kx_quitOrHideApplication();
        return true;
    }
};

// When a dialog or wizard of the program closes and leaves no window of it
// active (a desktop without a window manager, a dialog without a parent),
// the window below takes the keyboard again, as a window manager would do:
// the modal dialog still open, else the window shown last that is still
// open, else the closed window's parent, else the main window. Without this
// the window's shortcuts (Strg+S) go nowhere until the user clicks into it.
class ActivationKeeper : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::Hide && event->type() != QEvent::Show) || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window == kxCommonApplication::commonMainWidget()
            || (window->windowType() != Qt::Dialog && window->windowType() != Qt::Window
                && window->windowType() != Qt::Sheet))
            return false;
        m_shown.removeAll(window);
        m_shown.removeAll(nullptr);
        if (event->type() == QEvent::Show) {
            m_shown.append(window);
            return false;
        }
        QPointer<QWidget> parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        QTimer::singleShot(0, this, [this, parent] { activateBelow(parent); });
        return false;
    }

    void activateBelow(QWidget* parent)
    {
        if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
            return;
        QWidget* next = QApplication::activeModalWidget();
        for (int i = m_shown.size() - 1; !next && i >= 0; --i)
            if (m_shown.at(i) && m_shown.at(i)->isVisible())
                next = m_shown.at(i);
        if (!next && parent && parent->isVisible())
            next = parent;
        if (QWidget* main = kxCommonApplication::commonMainWidget(); !next && main && main->isVisible())
            next = main;
        if (next)
            next->activateWindow();
    }

private:
    QList<QPointer<QWidget>> m_shown; // open program windows, the one shown last at the end
};

void logStep(const char* step)
{
    kx_logInfo(QStringLiteral("kxCommonApplication: %1").arg(QLatin1String(step)));
}
} // namespace

bool kx_installGermanTranslations()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    static QTranslator* qtBase = nullptr;
    static bool loaded = false;
    if (qtBase || !QCoreApplication::instance())
        return loaded;
    qtBase = new QTranslator(QCoreApplication::instance());
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    loaded = qtBase->load(QStringLiteral("qtbase_de"), dir);
    if (loaded)
        QCoreApplication::installTranslator(qtBase);
    else
        kx_logWarning(QStringLiteral("Qt-Übersetzung qtbase_de nicht gefunden in %1").arg(dir));
    return loaded;
}

namespace {
StartupSupportOptions& runOptions()
{
    static StartupSupportOptions options{QStringList()};
    return options;
}
} // namespace

const StartupSupportOptions& kx_runStartupOptions()
{
    return runOptions();
}

int kx_runApplication(kxApplicationHooks& hooks, const StartupSupportOptions& options)
{
    runOptions() = options;
    KltPrivateFiles::restrictNewFiles();
    // The next run does not inherit this one's case file.
    struct ResetOptions {
        ~ResetOptions() { runOptions() = StartupSupportOptions(QStringList()); }
    } resetOptions;
    KLT::testrun::configure(options);
    // Started by the client-management program: the run is in its mode from the first step on.
    if (const int mv = VarkelParameter::mvModeFromSwitch(options.has(QLatin1String(StartupSupportOptions::CLIENT)),
                                                         options.value(QLatin1String(StartupSupportOptions::CLIENT))))
        VarkelParameter::setMVMode(mv);
    // Started by the association platform ("-EKV=<pid>"): the run is in the
    // association mode and its connector talks to that process.
    if (const qint64 ekv = VarkelParameter::ekvPeerFromSwitch(options.has(QLatin1String(StartupSupportOptions::EKV)),
                                                               options.value(QLatin1String(StartupSupportOptions::EKV)))) {
        VarkelParameter::setEKVPeer(ekv);
        VarkelParameter::setEKVMode(1);
    }
    const bool testRun = kx_isAnyTest();
    // Dialogs of the services find their parent and the test mode here.
    KltServices::AppContext::instance().setTestMode(testRun);
    KltServices::DialogHelper::setMainWidgetProvider(&kxCommonApplication::commonMainWidget);

    logStep("setupProgramMode");
    hooks.setupProgramMode();
    kx_installGermanTranslations();
    logStep("initAllLocal");
    hooks.initAllLocal();
    logStep("createMainWidget");
    QWidget* widget = hooks.createMainWidget();

    int exitCode = 1;
    if (!widget) {
        kx_logFatalError(QStringLiteral("Das Hauptfenster konnte nicht erstellt werden."));
    } else {
        if (!kxCommonApplication::commonMainWidget())
            kxCommonApplication::setMainWidget(widget);
        auto* mainWindow = qobject_cast<kxCommonMainWindow*>(widget);
        if (mainWindow) {
            mainWindow->buildMenu();
            mainWindow->initInfocenter();
        }
        if (testRun) {
            // The test driver: the window stays hidden, the run's answer is the exit code.
            QTimer::singleShot(0, widget, [mainWindow, options] {
                int result = 0;
                if (kx_isTest(QStringLiteral("UNITTEST"))) {
                    // The built-in unit tests; the log tells the outcome.
                    KLT::testrun::beginRun();
                    kx_runUnitTests();
                    result = KLT::testrun::runExitCode();
                } else if (mainWindow && options.plainArguments().isEmpty()
                           && !options.has(QStringLiteral("EXPORT"))
                           && !kx_getConstVarkelParameterPtr()->getTestMode().isEmpty()) {
                    // No case to run over: the test is one chosen by its name
                    // (a bare "-TEST" is a runner over no cases).
                    KLT::testrun::beginRun();
                    result = mainWindow->runNamedTest(kx_getConstVarkelParameterPtr()) ? KLT::testrun::runExitCode() : 1;
                } else if (mainWindow) {
                    result = mainWindow->runAutomatedTests(options.plainArguments(), options);
                    // With "-RESTORE" the runner reopens the case's last dialog
                    // (queued): the program stays open on it for the user.
                    if (options.has(QStringLiteral("RESTORE")) && !options.plainArguments().isEmpty()) {
                        if (QWidget* main = kxCommonApplication::commonMainWidget())
                            main->show();
                        return;
                    }
                }
                QCoreApplication::exit(result);
            });
        } else {
            widget->show();
            if (mainWindow)
                QTimer::singleShot(0, mainWindow, [mainWindow] { mainWindow->doAfterShowMainWindow(); });
        }
        // Only an explicit end quits (kx_quitOrHideApplication): the main
        // window is hidden behind the start center, so the last dialog or
        // window closing must not end the loop.
        const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        MainWidgetCloseWatcher closeWatcher;
        widget->installEventFilter(&closeWatcher);
        ActivationKeeper activation;
        qApp->installEventFilter(&activation);
        logStep("exec");
        exitCode = QApplication::exec();
        qApp->removeEventFilter(&activation);
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            main->removeEventFilter(&closeWatcher);
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }

    logStep("deleteMainWidget");
    hooks.deleteMainWidget();
    logStep("shutdownLocal");
    hooks.shutdownLocal();
    return exitCode;
}

void kx_quitOrHideApplication()
{
    kx_logInfo(QStringLiteral("Programmende"));
    QCoreApplication::quit();
}

kxCommonApplication::kxCommonApplication(int& argc, char** argv, bool terminalApplication)
    : QApplication(argc, argv), m_options(argv, argc), m_terminal(terminalApplication)
{
    // The log file: the "-LOG" switch names it, otherwise "<program>.log" in
    // the per-user data folder.
    // The program's config and data folders are the user's alone, made so
    // before anything is written into them; so is every file it makes.
    KltPrivateFiles::restrictNewFiles();
    KltPrivateFiles::secureProgramFolders();
    QString logPath = m_options.value(QLatin1String(StartupSupportOptions::LOG));
    if (logPath.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        KltPrivateFiles::makeFolder(dir);
        logPath = QDir(dir).filePath(QCoreApplication::applicationName() + QStringLiteral(".log"));
    }
    kx_openLogFile(logPath);
    installTerminationHandler();
    KltServices::AppContext::instance().setTerminalApplication(terminalApplication);
}

kxCommonApplication::~kxCommonApplication() = default;

int kxCommonApplication::main()
{
    // Again under the program's own names, which its application sets after
    // this class was made.
    KltPrivateFiles::secureProgramFolders();
    m_exitCode = kx_runApplication(*this, m_options);
    return m_exitCode;
}

void kxCommonApplication::setMainWidget(QWidget* widget)
{
    mainWidgetSlot() = widget;
}

QWidget* kxCommonApplication::commonMainWidget()
{
    return mainWidgetSlot().data();
}

QWidget* kxCommonApplication::appMainWidget(bool activeModal)
{
    if (activeModal) {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
    }
    return commonMainWidget();
}

void kxCommonApplication::readSettings()
{
    QWidget* widget = commonMainWidget();
    if (!widget)
        return;
    const QByteArray geometry = QByteArray::fromBase64(QuonIni().getString(QStringLiteral("MainWindowGeometry")).toLatin1());
    if (!geometry.isEmpty())
        widget->restoreGeometry(geometry);
    const QByteArray state = QByteArray::fromBase64(QuonIni().getString(QStringLiteral("MainWindowState")).toLatin1());
    if (auto* window = qobject_cast<QMainWindow*>(widget); window && !state.isEmpty())
        window->restoreState(state);
}

void kxCommonApplication::saveSettings(bool)
{
    QWidget* widget = commonMainWidget();
    if (!widget)
        return;
    QuonIni ini;
    ini.writeString(QStringLiteral("MainWindowGeometry"), QString::fromLatin1(widget->saveGeometry().toBase64()));
}

void kxCommonApplication::activateMainWidget()
{
    QWidget* widget = commonMainWidget();
    if (!widget)
        return;
    if (widget->isMinimized())
        widget->showNormal();
    widget->raise();
    widget->activateWindow();
}

void kxCommonApplication::setFileOpenTypesProvider(FileOpenTypesProvider provider)
{
    fileOpenTypesSlot() = provider;
}

QStringList kxCommonApplication::getFileOpenTypes(int kind)
{
    const QString all = QStringLiteral("Alle Dateien (*)");
    QStringList types;
    if (FileOpenTypesProvider provider = fileOpenTypesSlot())
        types = provider(kind);
    types.removeAll(all);
    types.append(all);
    return types;
}

QString kxCommonApplication::fileOpenFilter(int kind)
{
    return getFileOpenTypes(kind).join(QStringLiteral(";;"));
}

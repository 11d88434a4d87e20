// Test and debug harness of the main window: the regression runner of a
// "-TEST" run (QuonTestRunner, mainapp/quontestrunner.*) with the run
// watchdog, and the developer views.
#include "kxqvkmainwindow.h"
#include "quonprinttest.h"
#include "quontestharness.h"
#include "viewcontroller.h"
#include "quontestrunner.h"

#include <platform/core/casefileformat.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/core/personenlist.h>
#include <platform/core/varkelparameter.h>
#include <platform/elster/druck.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// The runner's way to the main window.
class MainWindowAccess : public QuonTestRunner::Window
{
public:
    explicit MainWindowAccess(kxQvkMainWindow* w) : m_w(w) {}
    void switchModeTo(quint32 mode) override { m_w->switchModeTo(PROGRAM_MODE(mode), 0); }
    bool openCaseFile(const QString& path, bool) override
    {
        // Older formats are always read and converted by the case reader.
        return m_w->openCaseFile(path, 1, false) != 0;
    }
    bool saveProjectByPath(const QString& path) override { return m_w->saveProjectByPath(path); }
    QString caseFileExtension() const override { return QLatin1String(CaseFile::FileExtension); }
    void guiTest(bool width1280) override
    {
        if (width1280) {
            m_w->showNormal();
            m_w->resize(1280, 1024);
            if (m_w->width() != 1280)
                kx_logError(QStringLiteral("MainWidget kann nicht auf 1280'er Weite gesetzt werden. width: %1")
                                .arg(m_w->width()));
            else
                kx_logInfo(QStringLiteral("MainWidget auf 1280'er Weite gesetzt!"));
        } else {
            m_w->showMaximized();
            kx_logInfo(QStringLiteral("MainWidget maximized!"));
        }
        m_w->checkFormularerfassungChild(0, 0, true);
        kx_logInfo(QStringLiteral("try Open"));
        // The walk over the dialogs ends the event loop after the last.
        m_w->tryOpenDialogsStart(0);
        kx_logInfo(QStringLiteral("try exec"));
        QEventLoop().exec();
        kx_logInfo(QStringLiteral("try DB-Baum Konsistent(2)"));
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->invariantAll();
    }
    void printTest() override
    {
        m_w->checkFormularerfassungChild(0, 0, true);
        QTimer::singleShot(0, m_w, &kxQvkMainWindow::printTest);
        kx_logInfo(QStringLiteral("try exec Printtest"));
        // The run already sits in the application's loop: a loop of its own,
        // ended by the print test's quit.
        QEventLoop().exec();
    }
    void restoreLastDialog() override { kx_logError(QStringLiteral("RESTORE: noch nicht verfügbar")); }

private:
    kxQvkMainWindow* m_w;
};

} // namespace

int kxQvkMainWindow::runAutomatedTests(const QStringList& projectList, const StartupSupportOptions&)
{
    const int minutes = kx_testMaxLaufzeitMinutes();
    kx_logInfo(QStringLiteral("Start watchTest mit %1 Minuten maximaler Laufzeit\n").arg(minutes));
    KLT::testrun::Watchdog watchdog{std::chrono::minutes(minutes)};
    MainWindowAccess access(this);
    QuonIni ini;
    QuonTestRunner runner(access, *kx_getConstVarkelParameterPtr(), ini);
    const int code = runner.run(projectList);
    kx_logInfo(QStringLiteral("runAutomatedTests: Ende mit %1").arg(code));
    return code;
}

void kxQvkMainWindow::printTest()
{
    // A test run prints into a PDF file of the temporary folder, never on a
    // real printer; the user's choice of output comes back afterwards.
    std::unique_ptr<kxOptionRestoreGuard> output;
    if (kx_isAnyTest()) {
        output = std::make_unique<kxOptionRestoreGuard>(QStringLiteral("Printer"), QStringList{QStringLiteral("DruckDatei")});
        kxOptionsGlobal::updateOptionData(DatenTyp(QDir::temp().filePath(QStringLiteral("quon-printtest.pdf"))),
                                          QStringLiteral("DruckDatei"), QStringLiteral("Printer"));
    }
    QuonPrintTestSteps steps;
    steps.hasViewController = [this] { return viewController() != nullptr; };
    steps.runCommand = [this](quint16 id) { KLT::global::SendQtWmCommand(*this, id, 0u); };
    steps.formPreviewShown = [this] {
        ViewControllerBase* vc = viewController();
        FormularApp* viewer = vc ? vc->formularViewer() : nullptr;
        return viewer && viewer->isActive() && viewer->getFormView();
    };
    steps.bothSpousesFile = [] {
        const PersonenList* persons = PN(ProjektIndex::activeIndex());
        return persons && persons->getBeideErklaerungenAbgabe();
    };
    steps.quit = [] { QCoreApplication::quit(); };
    kx_runPrintTest(steps);
}

int kxQvkMainWindow::runNamedTest()
{
    // For now: no named test exists; 0 as with no program parameters.
    return 0;
}

void kxQvkMainWindow::showSteuerberechnungVarListDlg()
{
    // For now: the computation's variables view comes with the tax computation; logged.
    kx_logInfo(QStringLiteral("showSteuerberechnungVarListDlg"));
}

void kxQvkMainWindow::showGetSteuerPtrVarListDlg()
{
    // For now: the case's variables view comes with the harness; logged.
    kx_logInfo(QStringLiteral("showGetSteuerPtrVarListDlg"));
}

// Test and debug harness of the main window: the regression runner of a
// "-TEST" run (QuonTestRunner, mainapp/quontestrunner.*) with the run
// watchdog, the named tests, the form regression test, the reference
// calculations of the developer slots, the harness's own unit tests and the
// developer views.
#include <mainapp/harness/calculationtest.h>
#include <mainapp/harness/formtest.h>
#include <mainapp/harness/helpsearchtest.h>
#include <mainapp/harness/namedtest.h>
#include <mainapp/harness/printtest.h>
#include <mainapp/harness/testharness.h>
#include <mainapp/harness/testrunner.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/casefileformat.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/core/varkelparameter.h>
#include <platform/elster/druck.h>
#include <platform/elster/ericdatacontainer.h>
#include <platform/forms/comparetest.h>
#include <platform/forms/csvimporttest.h>
#include <platform/forms/seiten.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/formulartype.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxunittest.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <QTimer>
#include <QVariant>

#include <memory>

namespace {

// The runner's way to the main window.
class MainWindowAccess : public QuonTestRunner::Window
{
public:
    // The pointer is borrowed. The only instance is a local of kxQvkMainWindow::runAutomatedTests,
    // built from this, so the window outlives it.
    explicit MainWindowAccess(kxQvkMainWindow* w) : m_w(w) {}
    void switchModeTo(quint32 mode) override { m_w->switchModeTo(PROGRAM_MODE(mode), 0); }
    // Any non-zero result of the window counts as opened; the runner gets no finer reason for a
    // failure.
    bool openCaseFile(const QString& path, bool) override
    {
        // Older formats are always read and converted by the case reader.
        return m_w->openCaseFile(path, 1, false) != 0;
    }
    bool saveProjectByPath(const QString& path) override { return m_w->saveProjectByPath(path); }
    // Only the result 1 counts as a written copy; any other value reaches the runner as false.
    bool autoSaveNow() override { return AutoSave::autoSave(m_w, -1) == 1; }
    QString caseFileExtension() const override { return QLatin1String(CaseFile::FileExtension); }
    // Runs in a fixed order: size the window, check the form entry, start the walk over the
    // dialogs, wait for its end in a nested loop, then check the data tree the walk leaves behind.
    void guiTest(bool width1280) override
    {
        // showNormal has to come before resize, since a maximised window does not simply take a
        // requested size.
        if (width1280) {
            m_w->showNormal();
            m_w->resize(1280, 1024);
            // The width is read back because a minimum size or the window manager can overrule
            // resize. A mismatch is logged as an error and the test goes on at the width it got;
            // the height is not checked.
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
        // The loop is a temporary without a name, so no other code can call exit on it directly.
        // It returns when an application-wide quit reaches the running loops of this thread; until
        // then guiTest blocks here while events are still handled.
        QEventLoop().exec();
        kx_logInfo(QStringLiteral("try DB-Baum Konsistent(2)"));
        // The index is asked for again after the walk, so the tree checked is that of the case
        // active now. Without a tree the check is skipped.
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->invariantAll();
    }
    void printTest() override
    {
        m_w->checkFormularerfassungChild(0, 0, true);
        // The zero timer only queues the window's printTest, which starts once the loop below
        // runs. A direct call would send its quit before there was a loop to end. Passing m_w as
        // context drops the call if the window is destroyed first.
        QTimer::singleShot(0, m_w, &kxQvkMainWindow::printTest);
        kx_logInfo(QStringLiteral("try exec Printtest"));
        // The run already sits in the application's loop: a loop of its own,
        // ended by the print test's quit.
        QEventLoop().exec();
    }
    void restoreLastDialog() override
    {
        // Queued: the dialog opens once the run has given the loop back.
        qRegisterMetaType<NVOpenTyp>("NVOpenTyp");
        // The slot is found by its name at run time, so renaming nextDlg breaks this without a
        // compile error. A queued call stores a copy of its argument, which is why NVOpenTyp has
        // to be registered as a meta type first.
        QMetaObject::invokeMethod(m_w, "nextDlg", Qt::QueuedConnection, Q_ARG(NVOpenTyp, NVOpenLastDialog));
    }
    void formularCompare(const QString& selection) override { m_w->formularCompare(selection, QString()); }
    bool dueIntelligenceTest(const QStringList& projects, const VarkelParameter& params) override
    {
        // The true below means that the window has run the test itself, not that it passed; false
        // would make the runner run its own version.
        m_w->runDueIntelligenceTest(projects, &params);
        return true;
    }
    bool importTest(const QString& key, QStringList& projects) override
    {
        // The keys are compared exactly, case included. As with the takeover test, the result
        // tells only whether a test exists for the key; how the import went is not returned.
        if (key == QLatin1String("VelmoJson"))
            m_w->testVelmoJson(projects);
        else if (key == QLatin1String("Velmo"))
            m_w->testVelmoImport(projects);
        else if (key == QLatin1String("ElsterFormularImport"))
            m_w->testElsterFormularImport(projects);
        else
            return false;
        return true;
    }

private:
    kxQvkMainWindow* m_w;
};

} // namespace

int kxQvkMainWindow::runAutomatedTests(const QStringList& projectList, const StartupSupportOptions&)
{
    // The objects below depend on their order. The runner keeps references to access and ini, so
    // both must be declared before it and are destroyed after it. The watchdog stands before all
    // three and so spans the whole run, including their destruction.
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
    // The guard pointer is declared outside this block on purpose: the option comes back when the
    // function ends, after the print test. A guard local to the block would restore the user's
    // output before anything was printed.
    if (kx_isAnyTest()) {
        // The guard has to exist before the option is changed, otherwise it would take the PDF
        // path for the value to restore.
        output = std::make_unique<kxOptionRestoreGuard>(QStringLiteral("Printer"), QStringList{QStringLiteral("DruckDatei")});
        kxOptionsGlobal::updateOptionData(DatenTyp(QDir::temp().filePath(QStringLiteral("quon-printtest.pdf"))),
                                          QStringLiteral("DruckDatei"), QStringLiteral("Printer"));
    }
    // The print test sees the window only through these callbacks. Each looks up the view
    // controller or the active case when it is called, so a step notices what an earlier command
    // has changed.
    QuonPrintTestSteps steps;
    steps.hasViewController = [this] { return viewController() != nullptr; };
    steps.runCommand = [this](quint16 id) { KLT::global::SendQtWmCommand(*this, id, 0u); };
    // All three conditions must hold: a viewer exists, it is active and it has a form view.
    // Without a view controller the answer is false rather than a null access.
    steps.formPreviewShown = [this] {
        ViewControllerBase* vc = viewController();
        FormularApp* viewer = vc ? vc->formularViewer() : nullptr;
        return viewer && viewer->isActive() && viewer->getFormView();
    };
    steps.bothSpousesFile = [] {
        const PersonenList* persons = PN(ProjektIndex::activeIndex());
        return persons && persons->getBeideErklaerungenAbgabe();
    };
    // In a test run this quit ends the nested loop in which MainWindowAccess::printTest waits;
    // without it that call would not return.
    steps.quit = [] { QCoreApplication::quit(); };
    kx_runPrintTest(steps);
}

// Logs the mode and the environment, runs the one branch that fits the test mode, then the
// optional export. The result is 0 only for null params. It is 1 for every dispatched mode, an
// unknown one included, so it says nothing about the outcome of the test.
int kxQvkMainWindow::runNamedTest(const VarkelParameter* params)
{
    if (!params) {
        klt_logAssert("mainapp/quontest", __LINE__, QStringLiteral("params"));
        return 0;
    }
    QuonIni settings;
    // Null when there is no main widget or it is of another class; the HELPTEST branch then only
    // writes its log lines.
    kxQvkMainWindow* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
    const QString mode = params->getTestMode();
    const QString subMode = params->getTestSubMode();
    kx_logInfo(mode);
    for (const QString& line : kx_namedTestEnvironmentLines(KLT::global::kx_getTestFlags()))
        kx_logInfo(line);
    // A processor fault in the named test ends the process by its signal:
    // this platform has no translator that would turn it into an exception.
    if (params->isTestMode(QStringLiteral("DATENBASETEST"))) {
        kx_logInfo(QStringLiteral("DATENBASETEST: %1 %2").arg(mode, subMode));
        // This has to run before GetSteuerPtr is asked below, so that the test works on the tree
        // as this call leaves it. With no tree, testAll_debug is skipped.
        kx_neuesProjekt(ProjektIndex::activeIndex());
        kx_setTestModeTestId(mode, QStringLiteral("T6000"));
        kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("DatenBaseTest")));
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->testAll_debug(subMode);
    } else if (params->isTestMode(QStringLiteral("HELPTEST"))) {
        kx_setTestModeTestId(mode, QStringLiteral("T7500"));
        kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("HelpTest")));
        // dllCheck takes a non-const reference and subMode is const, hence the copy.
        QString text = subMode;
        if (w)
            w->dllCheck(text);
    } else if (params->isTestMode(QStringLiteral("CRASH"))) {
        kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("CrashTest")));
        kx_crashTest();
    } else {
        // Logged only: in a test run nobody answers a message.
        if (klt_logAssert("mainapp/quontest", __LINE__,
                          QStringLiteral("Test: %1 ist nicht implementiert! tests.conf prüfen!").arg(mode)))
            KltPlatformApi::breakIntoDebugger();
    }
    // The sub-test "export_<name>" names the export.
    QString exportItem;
    for (const QString& item : KLT::testrun::parseSubTests(params->getOption(QStringLiteral("SUBTEST"))))
        if (item.startsWith(QLatin1String("export_"), Qt::CaseInsensitive)) {
            // The first matching item wins, later exports are ignored. The item "export_Baum=1" is
            // cut at the equals sign to "export_Baum"; blanks before the sign go as well.
            exportItem = item.section(QLatin1Char('='), 0, 0).trimmed();
            break;
        }
    if (!exportItem.isEmpty()) {
        // 7 is the length of "export_", so "export_Baum" gives the name "Baum" and the log section
        // "BAUM". The prefix alone passes the check above and exports with an empty name.
        const QString name = exportItem.mid(7);
        QString text;
        {
            // The inner block destroys the stream before text is read for the log section.
            QTextStream stream(&text, QIODevice::WriteOnly);
            exportTestTree(stream, name);
        }
        kx_logSection(name.toUpper(), text);
    }
    kx_logInfo(QStringLiteral("Test Runtest ende"));
    return 1;
}

void kxQvkMainWindow::dllCheck(QString& text)
{
    // Only the exact, lower-case sub-mode "dllchk" starts the check; any other text is ignored
    // without a log line. The text is not changed.
    if (text == QLatin1String("dllchk"))
        QuonHelpSearchTest::dllCheck();
}

// ---- reference calculations

namespace {

// The lookup is done anew on each call, so the pointer belongs to the case active at that moment.
// It should not be kept across a change of case.
Steuer* activeSteuer()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

// Logs a wrong mode but does not stop the caller: the compare that follows still runs.
void assertEueMode()
{
    if (!KLT::Project::isModiActive(EUE))
        klt_logAssert("mainapp/quontest", __LINE__, QStringLiteral("KLT::Project::isModiActive( PROGRAM_MODE::EUE )"));
}

} // namespace

// The calculation compares of the takeovers: one checker each, test type 3;
// the test flags are 0 while the checker runs and come back afterwards.
#define QUON_CALC_COMPARE(Slot, Checker, Data, Sub, Flag, Title)                                          \
    void kxQvkMainWindow::Slot()                                                                           \
    {                                                                                                      \
        assertEueMode();                                                                                   \
        const KltPlatformApi::TestFlagsGuard flags(0); /* back as they were afterwards */                  \
        QHash<QString, QVariant> params;                                                                   \
        Checker checker(kx_checkerData(activeSteuer(), Data));                                             \
        if (Flag[0])                                                                                       \
            params.insert(QStringLiteral(Flag), true);                                                     \
        params.insert(QStringLiteral("Sub_Test_Name"), QStringLiteral(Sub));                               \
        const bool ok = checker.run(getFName(0), CompareTestBase::Compare, params);                        \
        Hinweis(this, QStringLiteral(Title " %1 fehlerfrei durchlaufen").arg(ok ? QString() : QStringLiteral("NICHT")), \
                QStringLiteral("Hinweis"));                                                                \
    }
// Each line expands to a complete slot. Here the flag is empty, so Flag[0] is the terminating zero
// and only "Sub_Test_Name" = "EUR_UEB" is passed. A failed run reports "EUR_Test NICHT fehlerfrei
// durchlaufen"; on success %1 becomes an empty string.
QUON_CALC_COMPARE(CalcCompareEUR_EUR, EurTest, "Kont", "EUR_UEB", "", "EUR_Test")
QUON_CALC_COMPARE(CalcCompareEUR_GST, GstTest, "Gst", "GST_UEB", "", "GST_Test")
QUON_CALC_COMPARE(CalcCompareEUR_MOSS, VaTest, "Va", "MOSS_UEB", "MOSS_Test", "MOSS_Test")
QUON_CALC_COMPARE(CalcCompareEUR_UST, UstTest, "Ust", "UST_UEB", "", "UST_Test")
QUON_CALC_COMPARE(CalcCompareEUR_USTVA, UstVaTest, "Va", "USTVA_UEB", "", "USTVA_Test")
QUON_CALC_COMPARE(CalcCompareEUR_ZM, VaTest, "Va", "ZM_UEB", "ZM_Test", "ZM_Test")
#undef QUON_CALC_COMPARE

void kxQvkMainWindow::CalcCompareGef()
{
    // Outside this mode the slot leaves silently, while the takeover compares above log an
    // assertion and carry on.
    if (!KLT::Project::isModiActive(GEF_ONLY))
        return;
    GefTest checker(kx_checkerData(activeSteuer(), "Gef"));
    QHash<QString, QVariant> params;
    // The test flags are read as they stand and not set to 0 as in the takeover compares, because
    // one of them selects the variant: with it the checker gets "berechnung" and runs without a
    // progress bar.
    if (KLT::global::kx_getTestFlags() & TESTFLAG_CALC_REFERENCE) {
        params.insert(QStringLiteral("berechnung"), true);
        checker.run(getFName(0), CompareTestBase::Compare, params);
        return;
    }
    kxMainProgressBar::start(QStringLiteral("CalcCompareGef"), 0, 1, true, true);
    checker.run(getFName(0), CompareTestBase::Compare, params);
    kxMainProgressBar::close();
}

void kxQvkMainWindow::CalcCompareCsv()
{
    csvReader reader{QString()};
    csvImportTest checker(&reader);
    QHash<QString, QVariant> params;
    QString text = QStringLiteral("csvImportTest NICHT fehlerfrei durchlaufen.\nBitte überprüfen");
    // The text starts as the failure message and is replaced only if the run succeeds and the
    // checker has also written its file count into params. params therefore carries results back
    // as well as options in.
    if (checker.run(QString(), CompareTestBase::Compare, params) && params.contains(QStringLiteral("AnzahlTestDateien")))
        text = QStringLiteral("csvImportTest durchlaufen.\nAnzahl getesteter Dateien: %1")
                   .arg(params.value(QStringLiteral("AnzahlTestDateien")).toInt());
    Hinweis(this, text, QStringLiteral("Hinweis"));
}

// Compares the active case with the reference data belonging to its file name. The modes are
// tested in order and the first active one selects the checker; the last branch compares the tree
// of the tax calculation instead.
void kxQvkMainWindow::compareReferenzrechnung()
{
    const QString path = getFName(0);
    if (path.isEmpty()) {
        kltMessageError(this, QStringLiteral("Der angegebene Dateiname ist ungültig."), false, QStringLiteral("Fehler"));
        return;
    }
    KltServices::WaitCursor wait;
    bool same = true;
    QHash<QString, QVariant> params;
    if (KLT::Project::isModiActive(EUE)) {
        KontTest checker(kx_checkerData(activeSteuer(), "Kont"));
        same = checker.run(path, CompareTestBase::Compare, params);
    } else if (KLT::Project::isModiActive(GEHALT)) {
        GehaltTest checker(kx_checkerData(activeSteuer(), "Pl"));
        same = checker.run(path, CompareTestBase::Compare, params);
    } else if (KLT::Project::isModiActive(EST_MODUL | FREIBETRAG)) {
        // The compare needs both the calculation object and the TSteuer it returns, so each is
        // checked. compareDOMTree reports equality as 0, hence the comparison that turns it into
        // same.
        if (ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr())
            if (TSteuer* t = zs->SteuerBerechnung(true))
                same = t->compareDOMTree(QFileInfo(path), false, false, false, false, false) == 0;
    }
    // The sentence is built in pieces: equal data give "... unterscheiden sich nicht.", different
    // data "... unterscheiden sich.".
    QString text = QStringLiteral("Referenzdaten und generierte Daten unterscheiden sich");
    if (same)
        text += QStringLiteral(" nicht");
    text += QLatin1Char('.');
    kltMessageHinweis(this, text, false, QStringLiteral("Hinweis"));
}

// The counterpart of compareReferenzrechnung: the same data keys and checkers, run with Export in
// place of Compare. A data key changed here has to change there too, or the two sides no longer
// cover the same data. GEF_ONLY is handled here as well, while its compare sits in CalcCompareGef.
void kxQvkMainWindow::exportReferenzrechnung()
{
    const QString path = getFName(0);
    if (path.isEmpty()) {
        kltMessageError(this, QStringLiteral("Der angegebene Dateiname ist ungültig."), false, QStringLiteral("Fehler"));
        return;
    }
    KltServices::WaitCursor wait;
    QHash<QString, QVariant> params;
    if (KLT::Project::isModiActive(EUE)) {
        KontTest(kx_checkerData(activeSteuer(), "Kont")).run(path, CompareTestBase::Export, params);
    } else if (KLT::Project::isModiActive(GEF_ONLY)) {
        GefTest(kx_checkerData(activeSteuer(), "Gef")).run(path, CompareTestBase::Export, params);
    } else if (KLT::Project::isModiActive(GEHALT)) {
        GehaltTest(kx_checkerData(activeSteuer(), "Pl")).run(path, CompareTestBase::Export, params);
    } else if (KLT::Project::isModiActive(EST_MODUL | FREIBETRAG)) {
        if (ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr()) {
            // Set before SteuerBerechnung is called, so that the request is in place when the
            // calculation starts.
            zs->setBerechnungNoetig(true);
            if (TSteuer* t = zs->SteuerBerechnung(true)) {
                t->SteuerberechnungAlleVeranlagungsarten(true);
                t->writeDOMTree(QFileInfo(path), true, false, true, false, false);
            }
            // Set again after the export, whether or not a TSteuer was returned, because the
            // export has run the calculation for its own purpose.
            zs->setBerechnungNoetig(true);
        }
    }
}

void kxQvkMainWindow::exportGefReferenzData()
{
    // The mode is checked before the progress bar starts, so this early return leaves no bar open.
    if (!KLT::Project::isModiActive(GEF_ONLY))
        return;
    kxMainProgressBar::start(QStringLiteral("CalcCompareGef"), 0, 1, true, true);
    // The trade-tax data of the case as the checker lists them.
    QHash<QString, QVariant> params;
    // The same flag and key as in CalcCompareGef, so that the exported list and the compare use
    // the same variant.
    if (KLT::global::kx_getTestFlags() & TESTFLAG_CALC_REFERENCE)
        params.insert(QStringLiteral("berechnung"), true);
    GefTest checker(kx_checkerData(activeSteuer(), "Gef"));
    QString why;
    // The lines are joined with a newline and one more ends the file: "a" and "b" become "a\nb\n",
    // and an empty list still gives a single newline. The ".txt" is appended to the full case
    // name, not put in place of its suffix. A failed write is only logged, and the progress bar is
    // closed either way.
    if (!KltSafeFile::write(getFName(0) + QStringLiteral(".txt"), checker.lines(params).join(QLatin1Char('\n')).toUtf8() + '\n',
                            &why))
        kx_logWarning(why);
    kxMainProgressBar::close();
}

// ---- form regression test

void kxQvkMainWindow::formularCompare(const QString& selection, const QString& casePath)
{
    // The options and flags the test changes come back on every way out.
    const kxOptionsScopeGuard options({{QStringLiteral("Steuerbescheid_Kommentar"), QStringLiteral("Printer")},
                                       {QStringLiteral("Steuerbescheid_Belehrung"), QStringLiteral("Printer")},
                                       {QStringLiteral("MITWIRK_AUSDRUCKEN"), QString()},
                                       {QStringLiteral("MITWIRK_ALSZUSTELLVOLLMACHTBENUTZEN"), QString()}});
    // The guard above must already exist here so that it can bring the old values back. The
    // overrides use the non-persistent update, which keeps the test's values out of the stored
    // settings.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("Steuerbescheid_Kommentar"), QStringLiteral("Printer"));
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("Steuerbescheid_Belehrung"), QStringLiteral("Printer"));
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("MITWIRK_AUSDRUCKEN"));
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("MITWIRK_ALSZUSTELLVOLLMACHTBENUTZEN"));
    const KltPlatformApi::TestFlagsGuard flags(0);
    // An empty casePath means the active case; both callers here pass it empty. The path decides
    // the lock and the two folders, while the log file further down is named after the active case
    // in either case.
    const QString path = casePath.isEmpty() ? getFName(0) : casePath;
    bool openedLog = false;
    // A log that is already open, as in a test run, is used as it is. openedLog remembers whether
    // this call opened one, so that finish() removes only its own.
    if (!kx_isLogFile())
        openedLog = kx_openLogFile(getFName(0) + QStringLiteral(".log"), false);

    const QuonFormTest::PageSelection parsed = QuonFormTest::PageSelection::parse(selection);
    declSlist<Seiten> documents;
    kx_logInfo(QStringLiteral("try %1").arg(selection + QStringLiteral(": getFInhalt()")));
    ViewControllerBase* vc = viewController();
    // Without a view controller or content the document list stays empty. The function still goes
    // on to the folder steps and then logs that no pages were found.
    FormularTypeBase* content = vc ? vc->getFInhalt(true) : nullptr;
    if (content) {
        kx_logInfo(QStringLiteral("try %1").arg(selection + QStringLiteral(": new FormularApp()")));
        // The viewer is needed only while the pages are collected: it updates the content, then
        // kx_getSeiten adds the documents of each selected form number to the one list. It is
        // released before any output is written.
        auto viewer = std::make_unique<FormularApp>(vc, kxViewer::Formular, this);
        kx_logInfo(QStringLiteral("try %1").arg(selection + QStringLiteral(": updateFormularInhalt()")));
        viewer->updateFormularInhalt(content, nullptr, nullptr, QString());
        for (int formNr : parsed.formNumbers) {
            kx_logInfo(QStringLiteral("try %1").arg(selection + QStringLiteral(": getSeiten()")));
            kx_getSeiten(content, documents, Identifikator(formNr, 65535, 3, 0, 0));
        }
        viewer.reset();
    }

    // The list holds plain pointers that this function has to delete, and a log opened here must
    // be closed. The guards restore themselves, but this does not: every return from here on must
    // call finish() first.
    auto finish = [&] {
        documents.deleteAll();
        if (openedLog)
            kx_deleteLogFile();
    };
    // Taken before any folder is created or emptied and held until the function returns, so two
    // processes testing the same case do not delete or mix each other's output.
    const QuonFormTest::Lock lock(path);
    if (!lock.isLocked()) {
        kx_logWarning(QStringLiteral("FormularTest: Test laeuft bereits in einem anderen Prozess! "));
        finish();
        return;
    }
    const QString refDir = QuonFormTest::referenceFolder(path);
    const QString genDir = QuonFormTest::generationFolder(path);
    QString work = QDir::currentPath();
    bool compare = parsed.compare;
    // With a reference folder, compare writes to the generation folder. Without one it is switched
    // off, and a selection that also prepares fills the reference folder instead, so a first run
    // creates the references. With neither, work stays the current directory.
    if (compare) {
        if (QDir(refDir).exists()) {
            work = genDir;
        } else {
            kx_logWarning(QStringLiteral("FormularCompare: Kein Vergleichsverzeichnis [%1]").arg(QDir::toNativeSeparators(refDir)));
            compare = false;
            if (parsed.prepare)
                work = refDir;
        }
    } else if (parsed.prepare) {
        work = refDir;
    }
    // This check also protects the current directory. work keeps that value only if neither
    // compare nor prepare applies, and then only keepOutput gets past this point, which skips
    // deleteOutput below. Loosening the condition could empty the directory the program was
    // started in.
    if (!compare && !parsed.prepare && !parsed.keepOutput) {
        finish();
        return;
    }
    if (!QDir(work).exists())
        QDir().mkpath(work);
    else if (!parsed.keepOutput)
        QuonFormTest::deleteOutput(work);
    const QString native = QDir::toNativeSeparators(refDir);
    if (documents.empty()) {
        kx_logWarning(QStringLiteral("%1: Keine Druckseiten gefunden [%2]").arg(selection, native));
    } else {
        kx_logInfo(QStringLiteral("%1: %2 Dokumente gefunden [%3]").arg(selection).arg(documents.size()).arg(native));
        for (Seiten* doc : documents) {
            // A null entry ends the whole loop, while a document that does not exist is merely
            // skipped.
            if (!doc)
                break;
            if (!doc->getExistiert())
                continue;
            // testOut gets the folder with its trailing slash. A document without content is
            // logged and the rest are still written.
            if (!doc->testOut(work + QLatin1Char('/')))
                kx_logWarning(QStringLiteral("%1: Seiten ohne Inhalt gefunden [%2]").arg(selection, native));
        }
        // Runs once, after all documents have been written to the folder; the named sub-test
        // leaves this step out.
        if (!kx_isSubTest(QStringLiteral("FormularCompareElsterDrucknull")))
            QuonFormTest::closeElsterData(work);
    }
    // Comes last, when the generation folder is complete. It also runs when no pages were found,
    // so missing output is still held against the references.
    if (compare)
        QuonFormTest::compareFolders(refDir, genDir);
    finish();
}

void kxQvkMainWindow::formularTestPrepare()
{
    {
        // The inner block ends the wait cursor before the closing message opens, which the user
        // has to answer.
        KltServices::WaitCursor wait;
        // The mode and test ID apply only to the call below and are set to empty strings
        // afterwards, not to the values they had before.
        kx_setTestModeTestId(QStringLiteral(".FormularPrepare"), QStringLiteral("T1000"));
        formularCompare(QStringLiteral("FormularPrepare"), QString());
        kx_setTestModeTestId(QString(), QString());
    }
    kltMessageHinweis(this, QStringLiteral("Fertig"), false, QStringLiteral("Hinweis"));
}

// Ctrl+Alt+S and Ctrl+Alt+P: inert while no test flag is set.
void kxQvkMainWindow::showSteuerberechnungVarListDlg()
{
    // Differs from the slot below only in the number handed to showVarListDlg.
    if (KLT::global::kx_getTestFlags() != 0)
        showVarListDlg(12);
}

void kxQvkMainWindow::showGetSteuerPtrVarListDlg()
{
    if (KLT::global::kx_getTestFlags() != 0)
        showVarListDlg(10);
}

// ---- built-in unit tests of the harness ("-TEST=UNITTEST")

namespace {

class ERiCDataContainerTest : public kxUnitTestBase
{
public:
    ERiCDataContainerTest() { setTexts("ERiCDataContainerTest", "", __FILE__, "T6000"); }
    ~ERiCDataContainerTest() override = default;
    // The container is fetched at run time and not in the constructor, because the test object is
    // built at program start, when no case is open yet.
    void run(int) override
    {
        // The container of the active case's data set (empty without a case).
        const kltERiCDataContainer container = kltERiCDataContainer::ofCase(ProjektIndex::activeIndex());
        kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("kltERiCDataContainerUnitTest")));
        container.unittest();
    }
    void doTest() override {}
};
// Built during static initialisation, before main. The constructor must therefore not rely on the
// application object, the main window or a case; such access belongs in run().
const ERiCDataContainerTest g_ericDataContainerTest;

class EXPORTMBVD : public kxUnitTestBase
{
public:
    EXPORTMBVD() { setTexts("EXPORTMBVD", "", __FILE__, "T7600"); }
    ~EXPORTMBVD() override = default;
    void run(int) override
    {
        kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("EXPORTMBVD")));
        // The window is looked up when the test runs. If the main widget is missing or of another
        // class, only the log line above is written and nothing is exported.
        if (auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget()))
            w->exportMBVD();
    }
    void doTest() override {}
};
// As with g_ericDataContainerTest, nothing else here refers to this object by name; its
// construction is its whole purpose, so it must not be removed as unused.
const EXPORTMBVD g_exportMBVD;

} // namespace

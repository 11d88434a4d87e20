/*
 * Runs the program's tests, or an ordinary start, over a list of case files. run deals with tests
 * that take the whole list, then passes one path at a time to runCase, which opens the case and,
 * in an IO test, dumps its data tree into m_treeA. runChain then picks the steps by m_subMode; a
 * case that reaches its end is saved, reopened and dumped again by saveAndReload for a compare
 * with m_treeA. The CaseEnd value handed back decides whether the loop goes on and whether the
 * path becomes the last project.
 */
#include <mainapp/harness/testrunner.h>

#include <mainapp/harness/calculationtest.h>
#include <mainapp/harness/helpsearchtest.h>
#include <mainapp/harness/namedtest.h>
#include <mainapp/harness/prefilltest.h>
#include <mainapp/harness/takeovertest.h>
#include <mainapp/harness/testharness.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Logged before the step starts, so after a crash the last "try" line names the step that was
// under way.
void logStep(const QString& step)
{
    kx_logInfo(QStringLiteral("try %1").arg(step));
}

// Looks the case up afresh through the active index; call it again after each load instead of
// keeping the old pointer.
Steuer* activeCase()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

// 0 equal; -1 the same lines in another order; 1 different lines.
int cmpStringSlist(const QStringList& a, const QStringList& b)
{
    if (a == b)
        return 0;
    // Sorts copies, as the callers still need the original order. Duplicates count: {a, b} against
    // {b, a} gives -1, {a, a, b} against {a, b, b} gives 1.
    QStringList x = a, y = b;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y ? -1 : 1;
}

// The lines of a missing from b ("- line") and of b missing from a ("+ line"),
// each counted as often as it stands there; for the same lines in another
// order, the first line where the two part.
QStringList diffStringSlist(const QStringList& a, const QStringList& b)
{
    // Holds the surplus of each line: above zero it is missing from b, below zero from a. With a =
    // {x, x, y} and b = {x, z} the counts are x 1, y 1, z -1, and the result is "- x", "- y", "+
    // z".
    QMap<QString, int> count;
    for (const QString& l : a)
        ++count[l];
    for (const QString& l : b)
        --count[l];
    QStringList diff;
    for (const QString& l : a)
        if (count.value(l) > 0) {
            diff << QStringLiteral("- ") + l;
            // Counts the surplus down to zero, so the line is not reported more often than it is
            // missing and the "+" loop below skips it.
            --count[l];
        }
    for (auto it = count.begin(); it != count.end(); ++it)
        for (int i = 0; i < -it.value(); ++i)
            diff << QStringLiteral("+ ") + it.key();
    if (diff.isEmpty())
        for (int i = 0; i < qMin(a.size(), b.size()); ++i)
            if (a.at(i) != b.at(i)) {
                diff << QStringLiteral("Reihenfolge ab Zeile %1: %2").arg(i + 1).arg(a.at(i));
                break;
            }
    return diff;
}

} // namespace

QuonTestRunner::QuonTestRunner(Window& window, const VarkelParameter& params, QuonIni& ini)
    : m_window(window), m_params(params), m_ini(ini)
{
}

void QuonTestRunner::notAvailable(const QString& test)
{
    // Asked for and not run: the run must not pass as if it had.
    kx_logError(QStringLiteral("%1: noch nicht verfügbar").arg(test));
}

// Turns a case path into the bare file name for the reload copy: the folder and the last extension
// go, so "dir/a.b.xyz" becomes "a.b".
QString QuonTestRunner::reloadSaveName(const QString& casePath)
{
    QString name = QDir::fromNativeSeparators(casePath).section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // Windows drops a space at the end of a file name, so the file would not be found under the
    // name asked for; "Fall .xyz" becomes "Fall _".
    if (name.endsWith(QLatin1Char(' ')))
        name += QLatin1Char('_');
    return name;
}

QString QuonTestRunner::conversionSavePath(const QString& casePath, const QString& extension)
{
    if (casePath.endsWith(extension))
        return casePath;
    QString path = casePath;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Takes off an extension of at most three characters, the dot being the fourth. "fall.abc" (8
    // - 4 = 4) loses it, while "fall.2019" (9 - 4 = 5) keeps its ending and gets the new extension
    // behind it.
    if (dot >= 0 && path.size() - dot <= 4)
        path.truncate(dot);
    return path + extension;
}

int QuonTestRunner::run(const QStringList& projectList)
{
    KLT::testrun::beginRun();
    const quint32 savedFlags = KLT::global::kx_getTestFlags();
    QStringList projects = projectList;
    // The last project goes behind the given ones, so outside an IO test it is opened only if none
    // of those loads.
    if (m_params.autostart()) {
        const QString last = m_ini.getString(QStringLiteral("LastProject"));
        if (!last.isEmpty())
            projects << last;
    }
    m_subMode = m_params.getTestSubMode();

    // Tests over the whole list.
    if (m_subMode.startsWith(QLatin1String("DueIntelligence"))) {
        // The window may carry out this test itself; when it returns false, the run below does it,
        // reaching the window through two callbacks.
        if (m_window.dueIntelligenceTest(projects, m_params)) {
            KLT::global::kx_setTestFlags(savedFlags);
            return KLT::testrun::runExitCode();
        }
        QuonDueIntelligence::Window window;
        window.switchModeTo = [this](quint32 mode) { m_window.switchModeTo(mode); };
        window.openCaseFile = [this](const QString& path, bool convert) { return m_window.openCaseFile(path, convert); };
        QuonDueIntelligence::run(window, projects, m_params);
        KLT::global::kx_setTestFlags(savedFlags);
        return KLT::testrun::runExitCode();
    }
    // "VelmoJson" has to stand before "Velmo": the names are matched as prefixes, and the shorter
    // one would catch both.
    static const char* const wholeRun[] = {"VelmoJson", "Velmo", "ElsterFormularImport"};
    for (const char* name : wholeRun) {
        if (m_subMode.startsWith(QLatin1String(name))) {
            if (!m_window.importTest(QLatin1String(name), projects))
                notAvailable(QLatin1String(name));
            KLT::global::kx_setTestFlags(savedFlags);
            return KLT::testrun::runExitCode();
        }
    }
    // With no case to open, the export runs once under the name "EXPORT"; with cases, runCase does
    // it under the file name of the first one.
    if (projects.isEmpty() && m_params.existOption(QStringLiteral("EXPORT"))) {
        exportTestFile(QStringLiteral("EXPORT"), m_params.getOption(QStringLiteral("EXPORT")));
        KLT::global::kx_setTestFlags(savedFlags);
        return KLT::testrun::runExitCode();
    }

    bool anyLoaded = false;
    for (const QString& path : projects) {
        // A run that is not an IO test works on the first case that loads.
        if (anyLoaded && !kx_isIOTest(1))
            continue;
        bool loaded = false;
        const CaseEnd end = runCase(path, loaded);
        m_lastLoaded = loaded;
        anyLoaded = anyLoaded || loaded;
        if (end == CaseEnd::QuickEnd)
            return KLT::testrun::runExitCode();
        if (end == CaseEnd::EndRun)
            break;
        // Remembered for the next autostart only after an ordinary end of a loaded case;
        // NoLastProject goes on with the list but skips this.
        if (end == CaseEnd::Next && loaded && !kx_isIOTest(1))
            m_ini.writeString(QStringLiteral("LastProject"), path);
    }
    KLT::global::kx_setTestFlags(savedFlags);
    return KLT::testrun::runExitCode();
}

// Opens one case in the mode its file asks for and reports through loaded whether that worked. The
// returned CaseEnd tells run how to go on.
QuonTestRunner::CaseEnd QuonTestRunner::runCase(const QString& path, bool& loaded)
{
    const DateiFabrik::VarkelProjectInfo info(path, false);
    const quint32 mode = info.getModiToLoadWith();
    // Mode 0 opens the window in mode 1, while the test mode id below gets the 0 unchanged.
    m_window.switchModeTo(mode ? mode : 1);
    kx_setTestModeProgId(int(mode));
    // Emptied first so that saveAndReload cannot compare with the tree of the case before.
    m_treeA.clear();
    const bool convert = m_params.isIOConvert() != 0;
    const bool io = kx_isIOTest(1);

    if (io) {
        KLT::global::kx_setTestFlags(0);
        kx_logSetKontext(kx_mapTestDataPath(path), QString(), QString());
        logStep(QStringLiteral("Laden(1)"));
        loaded = m_window.openCaseFile(path, convert);
        logStep(QStringLiteral("DB-Baum Konsistent"));
        Steuer* steuer = loaded ? activeCase() : nullptr;
        if (steuer)
            steuer->invariantAll();
        if (m_subMode.startsWith(QLatin1String("CalcEue")) && !KLT::Project::isModiActive(EUE))
            klt_logAssert("mainapp/quontest", __LINE__, QStringLiteral("KLT::Project::isModiActive( PROGRAM_MODE::EUE )"));
        // These rows end the case before the tree is sorted and dumped, so they take no part in
        // the save-and-reload compare.
        for (const char* early : {"tavirel", "calcVaSt", "vaStDelete"}) {
            if (m_subMode.startsWith(QLatin1String(early))) {
                runVaStRow(QLatin1String(early), path);
                return CaseEnd::NoLastProject;
            }
        }
        if (steuer) {
            // Sorted before the dump, so m_treeA shows the sorted order; it is the first side of
            // the compare in saveAndReload.
            steuer->sortLBAll();
            steuer->dump(&m_treeA, 1, 0);
        }
    } else {
        loaded = m_window.openCaseFile(path, convert);
    }

    if (m_params.existOption(QStringLiteral("EXPORT"))) {
        exportTestFile(QFileInfo(path).fileName(), m_params.getOption(QStringLiteral("EXPORT")));
        return CaseEnd::EndRun;
    }
    if (!loaded) {
        // Every case of an IO test must load; otherwise the next one is tried.
        if (io)
            kx_logError(QStringLiteral("Fall nicht geladen: %1").arg(path));
        return CaseEnd::NoLastProject;
    }
    if (m_subMode.startsWith(QLatin1String("Speicherschleife"))) {
        saveLoop(path);
        return CaseEnd::EndRun;
    }
    // An ordinary start ends here with the case open in the window; IO tests and conversions go on
    // to runChain.
    if (!io && !convert) {
        if (m_params.existOption(QStringLiteral("RESTORE")))
            m_window.restoreLastDialog();
        return CaseEnd::Next;
    }
    return runChain(path);
}

// Goes through the steps the sub-mode asks for, from top to bottom. Blocks that return end the
// case; the others fall through, so several steps can run on one case and their order matters.
// What gets past them all is saved and reloaded.
QuonTestRunner::CaseEnd QuonTestRunner::runChain(const QString& path)
{
    const QString& s = m_subMode;
    auto prefix = [&s](const char* p) { return s.startsWith(QLatin1String(p)); };

    if (kx_isSubTest(QStringLiteral("CheckBeta"))) {
        kx_checkTestFallAlter(s);
        return CaseEnd::QuickEnd;
    }
    // Does not return: the clauses are evaluated on the case as loaded, before a later step can
    // change it.
    if (kx_isSubTest(QStringLiteral("verify")))
        kx_runVerifyExpressions(s);
    if (kx_isSubTest(QStringLiteral("GUI"))) {
        m_window.guiTest(kx_isSubTest(QStringLiteral("1280")));
        return CaseEnd::QuickEnd;
    }
    if (kx_isSubTest(QStringLiteral("print"))) {
        kx_logInfo(s);
        m_window.printTest();
        return CaseEnd::QuickEnd;
    }
    if (prefix("Formular")) {
        kx_logInfo(s);
        m_window.formularCompare(s);
    }
    if (prefix("Calculation")) {
        QuonCalcTest::calculation(s, path);
        // With "cmp_reload" the calculated case also goes through saveAndReload; without it the
        // case ends here.
        if (!kx_isSubTest(QStringLiteral("cmp_reload")))
            return CaseEnd::NoLastProject;
    }
    if (prefix("CalcGeht")) {
        QuonCalcTest::gehalt(s, path);
        return CaseEnd::NoLastProject;
    }
    if (prefix("CalcPlausi")) {
        QuonCalcTest::plausi(s, path);
        return CaseEnd::NoLastProject;
    }
    // This step and the next three do not return, so the case they worked on is normally saved and
    // reloaded as well.
    if (prefix("CalcEue"))
        QuonCalcTest::eue(path);
    if (prefix("EUR_Uebernahme_"))
        QuonCalcTest::uebernahmen(s, path);
    if (prefix("CalcGef"))
        QuonCalcTest::gef(path);
    if (prefix("CsvImportTest"))
        QuonCalcTest::csvImport();
    // A conversion saves under the target name instead of making the reload compare.
    if (m_params.convertAllProjects()) {
        conversionSave(path);
        return CaseEnd::Next;
    }
    if (prefix("ELSTERKennziffern")) {
        QuonCalcTest::elsterKennziffern(s, path);
        return CaseEnd::Next;
    }
    if (prefix("convertProtokoll")) {
        convertProtokoll(path);
        return CaseEnd::Next;
    }
    // A false result stops the whole run, not just this case.
    if (prefix("HelpSearchIndexTest"))
        return QuonHelpSearchTest::run(s, m_params.getOption(QStringLiteral("SUBCODE")), path) ? CaseEnd::Next : CaseEnd::EndRun;
    saveAndReload(path);
    return CaseEnd::Next;
}

// Saves the open case again and again, each round its auto-save copy, the
// case itself and a setting, so a test can kill the program at any point of a
// save and look at what the next start meets. The sub-mode
// "Speicherschleife.<n>" gives the number of rounds (default 200).
void QuonTestRunner::saveLoop(const QString& path)
{
    bool ok = false;
    // "Speicherschleife.50" gives 50 rounds. Without a number the section is empty and toInt
    // fails, which leads to the default, as do zero and negative numbers.
    int rounds = m_subMode.section(QLatin1Char('.'), 1, 1).toInt(&ok);
    if (!ok || rounds <= 0)
        rounds = 200;
    for (int round = 1; round <= rounds; ++round) {
        kx_logInfo(QStringLiteral("Speicherschleife: Runde %1").arg(round));
        // A failed save is logged and the loop carries on, so one bad round does not cut the test
        // short.
        if (!m_window.autoSaveNow())
            kx_logError(QStringLiteral("Speicherschleife: die automatische Sicherung in Runde %1 fehlte").arg(round));
        if (!m_window.saveProjectByPath(path))
            kx_logError(QStringLiteral("Fehler beim Speichern von %1").arg(path));
        // The program's settings are written under QSettings' lock as well.
        m_ini.writeString(QStringLiteral("Speicherschleife"), QString::number(round));
    }
    kx_logInfo(QStringLiteral("Speicherschleife: %1 Runden gespeichert").arg(rounds));
}

// Saves the open case under a free name, opens that file and compares its tree with m_treeA. With
// "64Bit" or "32Bit" the copy is put beside the case and kept, so that a 32Bit run can compare its
// size with the file of an earlier 64Bit run.
void QuonTestRunner::saveAndReload(const QString& path)
{
    KLT::global::kx_setTestFlags(0);
    // The part of the test mode before the first dot names the work folder, so different tests do
    // not share one.
    const QString prefix = m_params.getTestMode().section(QLatin1Char('.'), 0, 0);
    const QString home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // mkdir creates a single level, so the parent folder has to be there first.
    QDir().mkpath(home);
    QDir(home).mkdir(prefix);
    const QString work = home + QLatin1Char('/') + prefix + QLatin1Char('/');

    const bool b64 = kx_isSubTest(QStringLiteral("64Bit"));
    const bool b32 = !b64 && kx_isSubTest(QStringLiteral("32Bit"));
    QString savePath;
    QString baseName;
    if (b64 || b32) {
        KLT::global::kx_setTestFlags(TESTFLAG_NO_ASSERT_MSG);
        savePath = path + (b64 ? QStringLiteral("-64") : QStringLiteral("-32"));
        // The copy of an earlier run goes first; otherwise the search for a free name below would
        // append a number and the size compare would miss the plain name.
        QFile::remove(savePath);
        baseName = QFileInfo(savePath).baseName();
    } else {
        baseName = reloadSaveName(path);
        savePath = work + baseName;
    }
    const QString freePath = kx_freeTestSavePath(savePath);
    if (freePath.isEmpty()) {
        kx_logFatalError(QStringLiteral("Datei existiert schon %1").arg(savePath));
        return;
    }
    savePath = freePath;

    kx_logInfo(QStringLiteral("Speichern von %1").arg(savePath));
    logStep(QStringLiteral("Speichern"));
    if (!m_window.saveProjectByPath(savePath))
        kx_logError(QStringLiteral("Fehler beim Speichern von %1").arg(savePath));
    logStep(QStringLiteral("Laden(2)"));
    m_lastLoaded = m_window.openCaseFile(savePath, m_params.isIOConvert() != 0);
    logStep(QStringLiteral("DB-Baum Konsistent(2)"));
    QStringList treeB;
    if (Steuer* steuer = m_lastLoaded ? activeCase() : nullptr) {
        steuer->invariantAll();
        steuer->killAllEmpty();
        steuer->UpdateAll();
        // Repeated after UpdateAll, so that entries the update leaves empty do not show up as
        // differences in the dump.
        steuer->killAllEmpty();
        steuer->dump(&treeB, 1, 0);
    }

    // After an error the saved file stays for inspection, and the -64 and -32 copies stay in
    // either case.
    if (!kx_isAnyError() && !b64 && !b32) {
        if (!QFile::remove(savePath))
            kx_logWarning(QStringLiteral("Löschen der Datei (%1) schlägt fehl!").arg(savePath));
    } else if (b32) {
        const QFileInfo f64(path + QStringLiteral("-64"));
        const QFileInfo f32(savePath);
        // Both files must exist; a 32Bit run without the 64Bit file skips the size check.
        if (f64.exists() && f32.exists() && f64.size() != f32.size())
            kx_logError(QStringLiteral("Größe der 64-Bit- und 32-Bit-Datei unterscheidet sich um %1 Byte(s) ! %2 = %3 zu %4 = %5")
                            .arg(f64.size() - f32.size())
                            .arg(f64.filePath())
                            .arg(f64.size())
                            .arg(savePath)
                            .arg(f32.size()));
    }

    // When the reload failed treeB is empty, so a filled m_treeA counts as different and is
    // reported as an error.
    const int cmp = cmpStringSlist(m_treeA, treeB);
    if (cmp == 0)
        return;
    const QString dirA = work + QStringLiteral("_TREE_A");
    const QString dirB = work + QStringLiteral("_TREE_B");
    QDir().mkpath(dirA);
    QDir().mkpath(dirB);
    // Uses baseName and not savePath, so a number appended for a free name does not change the
    // names of the tree files.
    const QString fileA = dirA + QLatin1Char('/') + baseName;
    const QString fileB = dirB + QLatin1Char('/') + baseName;
    const QString text = QStringLiteral("Nach Speichern-Laden unterschiedlicher Datenbaum siehe (%1,%2))\n%3 ")
                             .arg(QDir::toNativeSeparators(fileA), QDir::toNativeSeparators(fileB),
                                  diffStringSlist(m_treeA, treeB).join(QLatin1Char('\n')));
    // The same lines in another order are just a warning; missing or additional lines are an
    // error.
    if (cmp == -1)
        kx_logWarning(text);
    else
        kx_logError(text);
    kx_writeTestLines(fileA, m_treeA);
    kx_writeTestLines(fileB, treeB);
}

// Saves the open case in the window's file format, next to the original or, if the extension
// already fits, over it. The test flag is set for the save and cleared afterwards.
void QuonTestRunner::conversionSave(const QString& path)
{
    KLT::global::kx_setTestFlags(TESTFLAG_NO_ASSERT_MSG);
    const QString target = conversionSavePath(path, m_window.caseFileExtension());
    const bool ok = m_window.saveProjectByPath(target);
    const QString text = QStringLiteral("save       \"%1\"").arg(target);
    int written = 0;
    // log returns how much it wrote; zero, or no log file at all, sends a failure on to
    // kx_logError below.
    if (LogFile* log = kx_getLogFile())
        written = log->log(ok ? LogFile::Information : LogFile::Error, text, 0);
    // In a test run a failure is a log line, never a message box.
    if (!ok && !written)
        kx_logError(QStringLiteral("Fehler beim Speichern. %1").arg(target));
    KLT::global::kx_setTestFlags(0);
}

void QuonTestRunner::convertProtokoll(const QString& path)
{
    kx_logInfo(m_subMode);
    KLT::global::kx_setTestFlags(0);
    const QFileInfo info(path);
    const QString target = info.absoluteFilePath() + QStringLiteral(".proto");
    const QByteArray document = kx_protokollDocument(ProjektIndex::activeIndex().GetProtokoll(), info.fileName());
    QString why;
    // If the document cannot be written, the reason is logged and the compare is left out.
    if (!KltSafeFile::write(target, document, &why)) {
        kx_logError(why);
        return;
    }
    // Compared in order with the one in "Referenz" (created only on request).
    const QString ref = info.absolutePath() + QStringLiteral("/Referenz/") + info.fileName() + QStringLiteral(".proto");
    const QString gen = info.absolutePath() + QLatin1Char('/') + KLT_DevDirectories::getTestGenerationSubDir()
                        + QLatin1Char('/') + info.fileName() + QStringLiteral(".proto");
    // Both folders are created before the compare, which may write a file into either of them.
    QDir(info.absolutePath()).mkdir(QStringLiteral("Referenz"));
    QDir(info.absolutePath()).mkdir(KLT_DevDirectories::getTestGenerationSubDir());
    kx_compareTestReferenceLines(QString::fromUtf8(document).split(QLatin1Char('\n')), ref, gen,
                                 kx_isSubTest(QStringLiteral("CreateReferenceIfNotExists")),
                                 kx_isSubTest(QStringLiteral("ReCreateReference")), false);
}

// Expects one of the three names runCase checks for; the last branch therefore stands for
// "vaStDelete".
void QuonTestRunner::runVaStRow(const QString& row, const QString& path)
{
    if (row == QLatin1String("tavirel"))
        QuonVaStTest::dumpVarlist(path);
    else if (row == QLatin1String("calcVaSt"))
        QuonVaStTest::calcVaSt(m_subMode, path);
    else
        QuonVaStTest::compareWithTestReference(path, true);
}

#pragma once
// The regression runner of a "-TEST" run: loads each case of the run's
// list through the main window, checks its data tree and walks the chain of
// sub-tests the sub-mode and the sub-tests select (docs/formats.md, "Test
// command line"). It reaches the window through Window, so the chain can be
// driven without one. Results are log lines; the run's exit code follows
// the log (KLT::testrun::runExitCode).
#include <QString>
#include <QStringList>

class QuonIni;
class VarkelParameter;

class QuonTestRunner
{
public:
    // What the runner needs of the main window.
    struct Window {
        virtual ~Window() = default;
        virtual void switchModeTo(quint32 mode) = 0;
        // True when the case was opened and is the active case.
        virtual bool openCaseFile(const QString& path, bool convert) = 0;
        virtual bool saveProjectByPath(const QString& path) = 0;
        // Writes the open case's auto-save copy now; false when none was written.
        virtual bool autoSaveNow() { return false; }
        // The case-file extension of the current mode, dot included.
        virtual QString caseFileExtension() const = 0;
        // The GUI test (window size, form-entry check); false when it could not run.
        virtual void guiTest(bool width1280) = 0;
        // The print test: queued, then the event loop runs until it quits.
        virtual void printTest() = 0;
        // Posts the restore of the last dialog ("-RESTORE").
        virtual void restoreLastDialog() = 0;
        // The form regression test on the open case (selection: the sub-mode).
        virtual void formularCompare(const QString& selection) { (void)selection; }
        // The import tests over the whole list ("VelmoJson", "Velmo",
        // "ElsterFormularImport"); false for a key it has no test for.
        virtual bool importTest(const QString& key, QStringList& projects)
        {
            (void)key;
            (void)projects;
            return false;
        }
        // The takeover-intelligence test over the whole list; false when the
        // window has none of its own (the runner then runs it itself).
        virtual bool dueIntelligenceTest(const QStringList& projects, const VarkelParameter& params)
        {
            (void)projects;
            (void)params;
            return false;
        }
    };

    QuonTestRunner(Window& window, const VarkelParameter& params, QuonIni& ini);
    // The run over the list; its exit code (0: nothing logged that fails it).
    int run(const QStringList& projectList);

    // The save path of the save-and-reload compare for a case in the work
    // folder (no bitness variant): the file name without its last suffix,
    // "_" appended when it then ends with a blank.
    static QString reloadSaveName(const QString& casePath);
    // The path of the conversion save: the case path with the program's
    // extension in place of a suffix of at most three letters, else appended.
    static QString conversionSavePath(const QString& casePath, const QString& extension);

private:
    enum class CaseEnd { Next, NoLastProject, EndRun, QuickEnd };
    CaseEnd runCase(const QString& path, bool& loaded);
    CaseEnd runChain(const QString& path);
    void saveAndReload(const QString& path);
    void saveLoop(const QString& path);
    void conversionSave(const QString& path);
    void convertProtokoll(const QString& path);
    static void notAvailable(const QString& test);
    // The rows on the variables of a loaded case: "tavirel", "calcVaSt", "vaStDelete".
    void runVaStRow(const QString& row, const QString& path);

    Window& m_window;
    const VarkelParameter& m_params;
    QuonIni& m_ini;
    QString m_subMode;
    QStringList m_treeA;
    bool m_lastLoaded = false;
};

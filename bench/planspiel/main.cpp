// Enters and discards the what-if mode on a case of 50,000 variables and
// prints the time against one save plus one load of the same case in the
// same run (the work the mode adds is that pair). Best of several runs.
#include <mainapp/commands/commandids.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/services/appcontext.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Builds a case at the active index, saves it as bench.quon and times two things on it in three
// rounds: a save and load through a second file, then the what-if mode switched on and off. Each
// figure keeps its own minimum, so the printed ratio may combine two different rounds. The ratio
// is only reported; exit code 1 means that a round did not leave the mode with the file name
// intact.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int variables = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    // The options file lies in the temporary folder, which QTemporaryDir removes at the end. `dir`
    // is declared before `window` and so outlives it.
    kxOptionsGlobal::setStorePath(dir.filePath(QStringLiteral("options.ini")));
    KltServices::AppContext::instance().setTestMode(true);
    GlobalInst::instance().setSteuerjahr(2018);
    KLT::Project::setAvailibleModi(EST);
    KLT::Project::setCurrentModi(EST);
    kxQvkMainWindow window(nullptr, Qt::WindowFlags());
    Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
    const int perRecord = 50;
    for (int i = 0; i < variables; ++i) {
        // Fifty variables share a record: i = 123 becomes text23 in record [2], and 50,000
        // variables make 1,000 records.
        DatenBase* rec = s->GetDB(QStringLiteral("Ad_[M]\\Gef0050_[%1]").arg(i / perRecord), true);
        rec->addVar(QStringLiteral("text%1").arg(i % perRecord))->setValue(QStringLiteral("Eintrag %1").arg(i));
    }
    const QString file = dir.filePath(QStringLiteral("bench.quon"));
    KLT::global::kx_sichernDB(file, ProjektIndex::activeIndex());
    window.setFName(file);
    const int runs = 3;
    // -1 stands for no result yet, because 0 ms is a possible reading.
    qint64 bestPair = -1;
    qint64 bestMode = -1;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        window.saveProjectFile(dir.filePath(QStringLiteral("pair.quon")), ProjektIndex::activeIndex());
        window.loadProjectFile(dir.filePath(QStringLiteral("pair.quon")), ProjektIndex::activeIndex(), CaseFile::AlsFall,
                               nullptr, 0);
        const qint64 pair = t.elapsed();
        // The check after the mode compares the window's name with `file`, so the name is set
        // again once pair.quon has been loaded.
        window.setFName(file);
        t.restart();
        window.switchPlanspielModus(nullptr, cmd::PlanspielEin);
        window.switchPlanspielModus(nullptr, cmd::PlanspielAus);  // no change: discarded without a dialog
        const qint64 mode = t.elapsed();
        if (window.isPlanspielModus() || window.getFName(0) != file) {
            std::fprintf(stderr, "Planspielmodus nicht sauber verlassen\n");
            return 1;
        }
        bestPair = bestPair < 0 ? pair : qMin(bestPair, pair);
        bestMode = bestMode < 0 ? mode : qMin(bestMode, mode);
    }
    // elapsed() counts whole milliseconds, so a tiny case can give a pair of 0; the ratio is then
    // printed as 0.00.
    std::printf("variables %d: save+load %lld ms, what-if on+discard %lld ms, ratio %.2f\n", variables,
                static_cast<long long>(bestPair), static_cast<long long>(bestMode),
                bestPair > 0 ? double(bestMode) / double(bestPair) : 0.0);
    return 0;
}

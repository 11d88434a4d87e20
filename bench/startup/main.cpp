// Start-up to the start center: the program started as a user starts it,
// without a case, in a fresh process until the start center is shown and
// the event loop waits for the user, against the yardstick of a fresh
// process of bench_startup_leer, a program of Qt Widgets alone that shows an
// empty main window until its loop waits. Process CPU time from the start (loading and static
// set-up included), median of QUON_BENCH_RUNS rounds (at least five), each
// in fresh processes in a home folder of the run. Target: the start at most
// twice the empty window. "programm" is the program's fresh process.
#include <bench/idleprocess.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <mainapp/window/kxquonapplication.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/kxcommonapplication.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

int programInFreshProcess()
{
    BenchIdle::watchUntilIdle([] {
        auto* window = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        return window && window->startCenter() && window->startCenter()->isVisible()
               && !QApplication::activeModalWidget();
    });
    QByteArray program("quon");
    char* arguments[] = {program.data(), nullptr};
    int count = 1;
    return quonMain(count, arguments);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "programm") == 0)
        return programInFreshProcess();
    QCoreApplication app(argc, argv);
    const int rounds = std::max(5, qEnvironmentVariableIntValue("QUON_BENCH_RUNS"));
    QTemporaryDir home;
    const QProcessEnvironment environment = BenchIdle::freshHome(home.path());
    // One start first: the program's first start in a home sets up what
    // every later one finds.
    if (BenchIdle::childCpuMs({QStringLiteral("programm")}, environment) < 0) {
        std::printf("the program did not reach its start center\n");
        return 1;
    }
    QVector<double> programs, empties;
    for (int round = 0; round < rounds; ++round) {
        const double empty = BenchIdle::childCpuMs(
            {}, environment, QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_leer"));
        const double program = BenchIdle::childCpuMs({QStringLiteral("programm")}, environment);
        if (empty < 0 || program < 0) {
            std::printf("a round did not reach its window\n");
            return 1;
        }
        empties << empty;
        programs << program;
    }
    const double program = median(programs), empty = median(empties);
    const bool met = program <= 2 * empty;
    std::printf("CPU ms of the process from its start, median of %d rounds\n", rounds);
    std::printf("start-up to the start center: %.1f ms, an empty main window: %.1f ms, %.2f x (target at most 2)%s\n",
                program, empty, program / empty, met ? "" : "  MISSED");
    return met ? 0 : 1;
}

#pragma once
// For the benches that time a road of the program in a fresh process: the
// process's CPU time from its start (loading, static set-up and every thread
// included), a watch that ends the process once its event loop has waited
// for a while in the state the road leads to, and the parent's side that
// starts such a process and reads the figure it printed.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

namespace BenchIdle {

inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Prints the process's CPU time in ms as the child's answer and ends it at
// once: the program's own shutdown is no part of the road.
[[noreturn]] inline void answerAndExit(double cpuMs)
{
    std::printf("%.3f\n", cpuMs);
    std::fflush(stdout);
    _exit(cpuMs >= 0 ? 0 : 2);
}

struct WatchState {
    std::function<bool()> reached;
    std::atomic<bool> waiting{false};
    std::atomic<double> cpuWhenWaiting{0};
    std::atomic<long long> waitingSinceMs{0};
};

inline WatchState& watchState()
{
    static WatchState state;
    return state;
}

inline long long steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Once the event loop runs: each time it is about to wait with the state
// reached, the CPU time so far is kept; when it then stays waiting for
// quietMs (a timer that wakes it briefly counts as busy), the kept time is
// the answer. A road that does not get there within budgetMs answers -1.
// Call it before or after the application object is made.
inline void watchUntilIdle(std::function<bool()> reached, int quietMs = 400, int budgetMs = 180000)
{
    watchState().reached = std::move(reached);
    static const auto connect = [] {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
            WatchState& s = watchState();
            if (!s.reached())
                return;
            s.cpuWhenWaiting = processCpuMs();
            s.waitingSinceMs = steadyMs();
            s.waiting = true;
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] { watchState().waiting = false; });
    };
    // The dispatcher exists once the application does; the queued call runs
    // on the loop's first turn.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), connect);
    else
        qAddPreRoutine([] { QTimer::singleShot(0, QCoreApplication::instance(), connect); });
    const long long start = steadyMs();
    std::thread([quietMs, budgetMs, start] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const WatchState& s = watchState();
            if (s.waiting && steadyMs() - s.waitingSinceMs >= quietMs)
                answerAndExit(s.cpuWhenWaiting);
            if (steadyMs() - start > budgetMs)
                answerAndExit(-1);
        }
    }).detach();
}

// The environment of a road's processes: a home folder of the run (and its
// configuration, data and cache folders), so that the user's settings take
// no part, and without a display unless one is set.
inline QProcessEnvironment freshHome(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Runs the executable (this benchmark's own when empty) with the arguments
// and answers the CPU ms its process printed; negative when it failed.
inline double childCpuMs(const QStringList& arguments, const QProcessEnvironment& environment,
                         const QString& executable = QString())
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable, arguments);
    if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const double ms = lines.isEmpty() ? -1 : lines.last().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

} // namespace BenchIdle

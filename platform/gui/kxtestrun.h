#pragma once
// Whether this process is a test run started with "-TEST" (the built-in
// regression runner), and what the run asks for: its test mode and sub-mode,
// its list of sub-tests ("-SUBTEST=a,b=v"), the IO test ("-IOTEST"). Set once
// from the start-up options; tests may set it. The command line is written up
// in docs/formats.md, "Test command line".
#include <platform/system/referencefiles.h>

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StartupSupportOptions;

namespace KLT {
namespace testrun {
// Takes the test state from the start-up options ("-TEST", "-TESTname",
// "-TEST=name:sub", "-SUBTEST", "-IOTEST") and hands the command line to
// VarkelParameter.
void configure(const StartupSupportOptions& options);
// Sets the state directly: active, test name, sub-mode, sub-test list (items
// "name" or "name=value"), IO test.
void set(bool active, const QString& name = QString(), const QString& subName = QString(),
         const QStringList& subTests = QStringList(), bool ioTest = false);
// The sub-test list of a "-SUBTEST" value: items split at ',', blanks
// around them dropped, empty items left out.
QStringList parseSubTests(const QString& value);

// The run's outcome as its log tells it: beginRun marks the start (the error
// lines counted from there on); a missing reference is noted by the harness.
void beginRun();
// 0 when the run logged no error, fatal or assertion line and no missing
// reference since beginRun; 1 otherwise.
int runExitCode();

// Ends a run that has stopped logging: on a thread of its own it reads the
// time of the last log line once per interval; when it did not change over a
// whole interval it logs a fatal line, asks the application to leave its
// event loop with exit code 3 and, when the process still runs one interval
// later, ends it with that code (through `kill`, by default std::_Exit).
// stop() (and the destructor) ends the watch at once.
class Watchdog
{
public:
    using Kill = std::function<void(int code)>;
    explicit Watchdog(std::chrono::milliseconds interval, Kill kill = Kill());
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    void stop();
    static constexpr int ExitCode = 3;

private:
    void run();
    // False when stopped during the wait.
    bool sleep();

    std::chrono::milliseconds m_interval;
    Kill m_kill;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::thread m_thread;
};
} // namespace testrun
} // namespace KLT

bool kx_isAnyTest();
// The test name equals name (case-insensitive); false outside test runs.
bool kx_isTest(const QString& name);
// The run's sub-test list holds name (case-insensitive); false outside test runs.
bool kx_isSubTest(const QString& name);
// The value of that sub-test ("cmp_reload=3" gives "3"); empty when it has none.
QString kx_getSubTest(const QString& name);
// An IO test run ("-IOTEST"): every case of the list is loaded, checked,
// saved and reloaded. type names the kind of project asked about; "-IOTEST"
// holds for every kind, "-IOTEST=<n>" only for kind n.
bool kx_isIOTest(int type);
// An error, fatal or assertion line was logged since the run began.
bool kx_isAnyError();


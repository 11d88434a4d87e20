#include "kxtestrun.h"

#include "startupsupportoptions.h"

#include <platform/core/varkelparameter.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>

#include <atomic>
#include <cstdlib>

namespace {
struct TestRunState {
    bool active = false;
    QString name;
    QString subName;
    QStringList subTests;
    bool ioTest = false;
    QString ioType;
};
TestRunState& state()
{
    static TestRunState s;
    return s;
}
std::atomic<quint64> g_errorsAtStart{0};

// "name" or "name=value" of the list that matches name; -1 when none does.
int findSubTest(const QString& name)
{
    const QStringList& items = state().subTests;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).section(QLatin1Char('='), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

QStringList KLT::testrun::parseSubTests(const QString& value)
{
    QStringList items;
    for (const QString& item : value.split(QLatin1Char(','))) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            items << t;
    }
    return items;
}

void KLT::testrun::configure(const StartupSupportOptions& options)
{
    VarkelParameter::setCommandLine(options.arguments(), options.plainArguments(), options.switches());
    if (!options.has(QLatin1String(StartupSupportOptions::TEST))) {
        set(false);
        return;
    }
    const QString value = options.value(QLatin1String(StartupSupportOptions::TEST));
    const int colon = value.indexOf(QLatin1Char(':'));
    set(true, colon < 0 ? value : value.left(colon), colon < 0 ? QString() : value.mid(colon + 1),
        parseSubTests(options.value(QLatin1String(StartupSupportOptions::SUBTEST))),
        options.has(QLatin1String(StartupSupportOptions::IOTEST)));
    state().ioType = options.value(QLatin1String(StartupSupportOptions::IOTEST)).trimmed();
}

void KLT::testrun::set(bool active, const QString& name, const QString& subName, const QStringList& subTests,
                       bool ioTest)
{
    state() = TestRunState{active, name, subName, subTests, ioTest, QString()};
}

void KLT::testrun::beginRun()
{
    g_errorsAtStart = KltPlatformApi::LogCapture::errorCount();
    clearMissingReference();
}

int KLT::testrun::runExitCode()
{
    return kx_isAnyError() || missingReferenceNoted() ? 1 : 0;
}

bool kx_isAnyTest()
{
    return state().active;
}

bool kx_isTest(const QString& name)
{
    return state().active && state().name.compare(name, Qt::CaseInsensitive) == 0;
}

bool kx_isSubTest(const QString& name)
{
    return state().active && findSubTest(name) >= 0;
}

QString kx_getSubTest(const QString& name)
{
    if (!state().active)
        return QString();
    const int i = findSubTest(name);
    if (i < 0)
        return QString();
    const QString& item = state().subTests.at(i);
    const int eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : item.mid(eq + 1).trimmed();
}

bool kx_isIOTest(int type)
{
    const TestRunState& s = state();
    if (!s.active || !s.ioTest)
        return false;
    return s.ioType.isEmpty() || s.ioType == QString::number(type);
}

bool kx_isAnyError()
{
    return KltPlatformApi::LogCapture::errorCount() > g_errorsAtStart;
}

// ---------------------------------------------------------------- watchdog

KLT::testrun::Watchdog::Watchdog(std::chrono::milliseconds interval, Kill kill)
    : m_interval(interval), m_kill(std::move(kill))
{
    if (!m_kill)
        m_kill = [](int code) { std::_Exit(code); };
    m_thread = std::thread([this] { run(); });
}

KLT::testrun::Watchdog::~Watchdog()
{
    stop();
}

void KLT::testrun::Watchdog::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool KLT::testrun::Watchdog::sleep()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, m_interval, [this] { return m_stopped; });
}

void KLT::testrun::Watchdog::run()
{
    const qint64 seconds = qint64(m_interval.count() / 1000);
    QString last;
    QString current = kx_getLastLogTime();
    while (current != last) {
        last = current;
        if (!sleep())
            return;
        current = kx_getLastLogTime();
    }
    kx_logFatalError(QStringLiteral("Seit mehr als %1 s kein logging! (Letztes Logging: %2) Test wird abgebrochen!")
                         .arg(seconds)
                         .arg(last));
    // A hung run is a failure: the loop is asked to end with a nonzero code.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(ExitCode); }, Qt::QueuedConnection);
    if (!sleep())
        return;
    kx_logFatalError(
        QStringLiteral("Kein erfolgreiches Beenden der Anwendung innerhalb von %1 s. Prozess wird beendet.").arg(seconds));
    m_kill(ExitCode);
}


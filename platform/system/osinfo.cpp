/*
 * Answers questions about the operating system and running processes, and keeps a per-thread count
 * of COM initialisations. The system questions go through one OsInfo object that can be replaced
 * at run time; the free functions fetch it anew on each call, so a replacement takes effect with
 * their next call. The default object answers from Qt and /proc, or with fixed values.
 */
#include "osinfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QThread>

#include <atomic>

namespace KltPlatformApi {

namespace {
std::atomic<OsInfo*> g_override{nullptr};
thread_local int t_comCount = 0;

QString stripExe(QString name)
{
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}
} // namespace

OsInfo::~OsInfo() = default;

int OsInfo::platform() const
{
#if defined(Q_OS_WIN)
    return PlatformWindows;
#elif defined(Q_OS_MACOS)
    return PlatformMac;
#elif defined(Q_OS_LINUX)
    return PlatformLinux;
#else
    return PlatformUnknown;
#endif
}

QString OsInfo::versionText() const { return QSysInfo::prettyProductName(); }

bool OsInfo::isOs(int) const { return false; }

bool OsInfo::isRunningOnWine() const { return false; }

bool OsInfo::isProcessDPIUnaware() const { return false; }

QStringList OsInfo::runningProcessNames() const { return processNamesFromProc(); }

OsInfo& OsInfo::instance()
{
    static OsInfo defaultInfo;
    OsInfo* o = g_override.load();
    return o ? *o : defaultInfo;
}

// Stores only the pointer: the caller keeps the object and must not destroy it while instance()
// may still hand it out. Null brings back the default object.
void OsInfo::setInstance(OsInfo* info) { g_override.store(info); }

QStringList OsInfo::processNamesFromProc(const QString& procRoot)
{
    QStringList names;
    const QDir root(procRoot);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // The command line's first word gives the full name; "comm" is cut
        // at 15 characters and stands in for kernel threads without one.
        QFile cmdline(root.filePath(entry + QStringLiteral("/cmdline")));
        QString name;
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray raw = cmdline.readAll();
            // NUL separates the arguments, so /usr/bin/foo followed by NUL and -x gives foo;
            // without a NUL the whole content is taken.
            const QByteArray first = raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0'));
            if (!first.isEmpty())
                name = QFileInfo(QString::fromLocal8Bit(first)).fileName();
        }
        if (name.isEmpty()) {
            QFile comm(root.filePath(entry + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Ignores case and a trailing .exe on both sides, and the folder of the wanted name, so
// /opt/Foo.exe finds a running foo.
bool isProcessRunning(const QString& name)
{
    const QString wanted = stripExe(QFileInfo(name).fileName());
    if (wanted.isEmpty())
        return false;
    for (const QString& running : OsInfo::instance().runningProcessNames())
        if (stripExe(running).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int comInitCount() { return t_comCount; }

} // namespace KltPlatformApi

// The count before the call decides: the first call on a thread gives 0 (S_OK), a nested one 1
// (S_FALSE). Both raise the count, so each needs its own CoUninitialize.
long CoInitializeEx(void*, unsigned long)
{
    return KltPlatformApi::t_comCount++ == 0 ? 0 : 1;
}

long CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize()
{
    // A surplus call leaves the count at 0; below zero, the next first initialisation would return
    // 1.
    if (KltPlatformApi::t_comCount > 0)
        --KltPlatformApi::t_comCount;
}

namespace KLT {
namespace global {

bool isProcessDPIUnaware(const void*, QString* why)
{
    const bool unaware = KltPlatformApi::OsInfo::instance().isProcessDPIUnaware();
    if (why)
        *why = unaware ? QStringLiteral("Das System verlangt eine Ausführung ohne Skalierung.")
                       : QStringLiteral("Die Skalierung übernimmt Qt.");
    return unaware;
}

bool klt_isRunningOnWine() { return KltPlatformApi::OsInfo::instance().isRunningOnWine(); }

void kx_Sleep(unsigned long milliseconds) { QThread::msleep(milliseconds); }

QString getDatenCppCompileDateTimeString()
{
    // __DATE__ pads a day below 10 with a second space, which simplified() removes to fit the
    // format; its month names are English, hence the C locale.
    const QDateTime built = QDateTime(QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy")),
                                      QTime::fromString(QStringLiteral(__TIME__), QStringLiteral("hh:mm:ss")));
    return built.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace global
} // namespace KLT

#pragma once
// What the program asks of the operating system, behind one replaceable
// object so tests can answer differently. The default answers as this
// system (Linux) does: no Windows, no Windows XP, no Wine, display scaling
// handled by Qt, processes read from /proc.
#include <QString>
#include <QStringList>

namespace KltPlatformApi {

class OsInfo {
public:
    virtual ~OsInfo();

    // The platform kinds the program tests for.
    enum Platform { PlatformUnknown = 0, PlatformWindows = 1, PlatformMac = 2, PlatformLinux = 3 };

    virtual int platform() const;
    virtual QString versionText() const;      // e.g. "Debian GNU/Linux 12 (bookworm)"
    virtual bool isOs(int os) const;           // a Windows version of OSVersionInfo
    virtual bool isRunningOnWine() const;
    virtual bool isProcessDPIUnaware() const;  // whether the process must run unaware of display scaling
    virtual QStringList runningProcessNames() const;

    // The object in use; never null.
    static OsInfo& instance();
    // Replaces the object (null puts the default back); the caller keeps ownership.
    static void setInstance(OsInfo* info);

    // Reads the executable names of the running processes from a /proc tree.
    static QStringList processNamesFromProc(const QString& procRoot = QStringLiteral("/proc"));
};

// Replaces the OS answers for a scope.
class OsInfoOverride {
public:
    explicit OsInfoOverride(OsInfo* info) { OsInfo::setInstance(info); }
    ~OsInfoOverride() { OsInfo::setInstance(nullptr); }
    OsInfoOverride(const OsInfoOverride&) = delete;
    OsInfoOverride& operator=(const OsInfoOverride&) = delete;
};

// Whether a process with the executable name runs (case-insensitive, a
// trailing ".exe" on either side ignored).
bool isProcessRunning(const QString& name);

// COM stand-in: initialisation on this system only counts the calls per
// thread, so that start-up and shutdown stay balanced and can be checked.
int comInitCount();

} // namespace KltPlatformApi

// The Windows version queries the program makes.
class OSVersionInfo {
public:
    enum Os { WindowsXP = 1, WindowsVista, Windows7, Windows8, Windows81, Windows10, Windows11 };
    static bool isOs(int os) { return KltPlatformApi::OsInfo::instance().isOs(os); }
    static bool isPlatform(int platform) { return KltPlatformApi::OsInfo::instance().platform() == platform; }
};

// COM initialisation as the program calls it. Answers 0 (done) on the first
// call of a thread and 1 (already initialised) on later ones; never fails.
constexpr unsigned long COINIT_APARTMENTTHREADED = 0x2;
constexpr unsigned long COINIT_MULTITHREADED = 0x0;
long CoInitializeEx(void* reserved, unsigned long coInit);
long CoInitialize(void* reserved);
void CoUninitialize();

namespace KLT {
namespace global {

// Whether the process should run unaware of display scaling; the start-up
// options are not needed to answer here. why, when given, receives the reason.
bool isProcessDPIUnaware(const void* startupOptions = nullptr, QString* why = nullptr);
bool klt_isRunningOnWine();
void kx_Sleep(unsigned long milliseconds);
// When the platform layer was built, "dd.MM.yyyy hh:mm:ss".
QString getDatenCppCompileDateTimeString();

} // namespace global
} // namespace KLT

#pragma once
// The platform's log sink. Every line goes to the log file (when one is open)
// and to an in-memory capture that tests and diagnostics read. All functions
// are thread-safe: a watchdog thread reads the time of the last line while
// the GUI thread writes.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

void kx_logInfo(const QString& text);
void kx_logInfo(int messageNumber, const QString& text);
void kx_logWarning(const QString& text);
void kx_logWarning(int messageNumber, const QString& text);
void kx_logError(const QString& text);
void kx_logError(int messageNumber, const QString& text);
void kx_logFatalError(const QString& text);
void kx_logFatalError(int messageNumber, const QString& text);

// A developer's debug line: always to the Qt debug output; with toLog also
// into the log at level DEBUG.
void DebugOutput(const QString& text, bool toLog = true);

// The context shown with the following lines (a test case, a file); the two
// further texts are appended when not empty. An empty context clears it.
void kx_logSetKontext(const QString& context, const QString& second = QString(),
                      const QString& third = QString());
// Opens a section: a title line followed by the text's lines.
void kx_logSection(const QString& title, const QString& text);
// Time of the last line written, as text ("yyyy-MM-dd hh:mm:ss.zzz"); empty
// before the first line.
QString kx_getLastLogTime();

// The running test's name and program kind, shown in the log's header lines.
void kx_setTestModeTestId(const QString& mode, const QString& id);
void kx_setTestModeProgId(int type);

// The log file: one per process. Lines are appended; a file that cannot be
// opened is reported as an error line in the capture and no file is kept.
class LogFile {
public:
    enum Type { Information = 0, Error = 1 };
    explicit LogFile(const QString& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    QString path() const;
    bool isOpen() const;
    // Writes one line of the type; nonzero when it was written. The file
    // that is the process's log file also takes the line into the capture.
    int log(int type, const QString& text, int messageNumber = 0);
    // Appends one formatted line as it is; false when the write failed.
    bool append(const QByteArray& line);

private:
    struct Private;
    Private* d;
};

// Sends the following lines to the file at path (appending). With truncate
// the file starts empty. Closes a file opened before. True when it is open.
bool kx_openLogFile(const QString& path, bool truncate = false);
bool kx_isLogFile();
// Closes the log file opened before (nothing when none is open).
void kx_deleteLogFile();
// The open log file, null when none is open. Valid until kx_deleteLogFile.
LogFile* kx_getLogFile();

// An internal consistency failure: recorded with source file and line and
// logged. True when the developer asked for a break into the debugger; that
// is only ever asked through the message hook of a higher layer, only in a
// run with test flags set, and never under TESTFLAG_NO_ASSERT_MSG. A normal
// run (no test flag) only logs: no message box in front of the user.
bool klt_logAssert(const char* file, int line, const QString& text);
#define KLT_LOG_ASSERT(text) ::klt_logAssert(__FILE__, __LINE__, (text))

namespace KltPlatformApi {

enum class LogLevel { Info, Warning, Error, Fatal, Assert, Section, Debug };

struct LogEntry {
    QDateTime time;
    LogLevel level = LogLevel::Info;
    int messageNumber = -1; // -1: the line has no number
    QString context;
    QString text;
    QString line; // the formatted line as written to the log file
};

struct AssertRecord {
    QString file;
    int line = 0;
    QString text;
};

// What the log took in since start or the last clear. The capture keeps the
// newest lines, at most maxEntries of them and at most maxBytes of text
// (context, text and formatted line counted in UTF-16 bytes; the newest line
// is kept whatever its size), so a long run or a flood of long lines does
// not grow without bound. The error flag is not bounded by that; the assert
// list keeps the newest maxAsserts records.
class LogCapture {
public:
    static constexpr int maxEntries = 20000;
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;
    static constexpr int maxAsserts = 1000;

    static QList<LogEntry> entries();
    static QStringList lines();          // the formatted lines
    static QStringList texts();          // the bare texts
    static QStringList texts(LogLevel level);
    static QList<AssertRecord> asserts();
    // Whether an error, fatal or assert line was written since start or clear.
    static bool errorWritten();
    static bool fatalWritten();
    // Error, fatal and assert lines written since the process started (clear
    // leaves it): a run compares it with the count at its own start.
    static quint64 errorCount();
    static void clear();
};

// Asked by klt_logAssert in a run with test flags when none forbids a message: shows the
// failure to the developer; true asks for a break into the debugger. The
// services layer installs it; without it nothing is shown.
using AssertMessageHook = bool (*)(const QString& file, int line, const QString& text);
void setAssertMessageHook(AssertMessageHook hook);

// Breaks into the debugger when one is attached; otherwise only logs.
void breakIntoDebugger();

// The level's name as it stands in the log lines.
QString levelName(LogLevel level);

} // namespace KltPlatformApi

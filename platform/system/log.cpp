/*
 * Turns log calls into formatted lines and hands them to a file, a bounded list in memory and, if
 * the environment asks, stderr. The shared data sits in one LogState behind one recursive mutex;
 * write() is the path that the logging functions, sections, asserts and LogFile::log() take.
 * LogFile::append() opens its file at the first line, so kx_openLogFile() tries the path
 * beforehand. LogCapture reads copies of the list, and klt_logAssert() may ask a hook that another
 * layer has set.
 */
#include "log.h"

#include "privatefiles.h"
#include "testflags.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>

using KltPlatformApi::AssertRecord;
using KltPlatformApi::LogEntry;
using KltPlatformApi::LogLevel;

struct LogFile::Private {
    QString path;
    QFile file;
};

namespace {

const char* const timeFormat = "yyyy-MM-dd hh:mm:ss.zzz";

struct LogState {
    // Recursive, because write() locks it while callers such as kx_logSection() and LogFile::log()
    // hold it, and LogFile::append() locks it once more below write(). A plain mutex would
    // deadlock there.
    QMutex mutex{QMutex::Recursive};
    std::deque<LogEntry> entries;
    qint64 entryBytes = 0; // of the entries, as LogCapture::maxBytes counts them
    QList<AssertRecord> asserts;
    bool errorWritten = false;
    bool fatalWritten = false;
    quint64 errorCount = 0; // error, fatal and assert lines since start; never cleared
    QString context;
    QString testMode;
    QString testId;
    int progId = -1;
    QString lastTime;
    std::unique_ptr<LogFile> file;
    bool echo = qEnvironmentVariableIsSet("QUON_LOG_STDERR");
};

// Built at the first call, so code that logs while static objects are still being set up finds a
// ready state.
LogState& state()
{
    static LogState s;
    return s;
}

std::atomic<KltPlatformApi::AssertMessageHook> g_assertHook{nullptr};

// The level is padded to seven characters, the length of WARNING, so the parts after it line up.
// Error 12 with context A and text x gives the time, then "ERROR", three spaces and "[12] {A} x";
// a negative number or an empty context drops out with its brackets.
QString formatLine(const LogEntry& e)
{
    QString line = e.time.toString(QLatin1String(timeFormat));
    line += QLatin1Char(' ');
    line += KltPlatformApi::levelName(e.level).leftJustified(7);
    if (e.messageNumber >= 0)
        line += QStringLiteral(" [%1]").arg(e.messageNumber);
    if (!e.context.isEmpty())
        line += QStringLiteral(" {%1}").arg(e.context);
    line += QLatin1Char(' ');
    line += e.text;
    return line;
}

// Two bytes per UTF-16 unit: a text of 10 and a line of 50 without context count 120. write() adds
// this sum on entry and takes it off on removal, so a kept entry must not change.
qint64 bytesOf(const LogEntry& e)
{
    return 2 * (qint64(e.context.size()) + e.text.size() + e.line.size());
}

// One line into the capture, the open file and, when asked for, stderr.
void write(LogLevel level, int number, const QString& text, LogFile* onlyFile = nullptr)
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    LogEntry e;
    e.time = QDateTime::currentDateTime();
    e.level = level;
    e.messageNumber = number;
    e.context = s.context;
    e.text = text;
    e.line = formatLine(e);
    s.lastTime = e.time.toString(QLatin1String(timeFormat));
    if (level == LogLevel::Error || level == LogLevel::Fatal || level == LogLevel::Assert) {
        s.errorWritten = true;
        ++s.errorCount;
    }
    if (level == LogLevel::Fatal)
        s.fatalWritten = true;
    LogFile* target = onlyFile ? onlyFile : s.file.get();
    if (target)
        target->append(e.line.toUtf8() + '\n');
    if (s.echo)
        std::fprintf(stderr, "%s\n", e.line.toLocal8Bit().constData());
    // Counted before the move, which may leave the strings of e empty.
    s.entryBytes += bytesOf(e);
    s.entries.push_back(std::move(e));
    // Drops the oldest entries until both limits hold; the size test spares the newest one, even
    // when it exceeds maxBytes by itself.
    while (s.entries.size() > 1
           && (s.entries.size() > size_t(KltPlatformApi::LogCapture::maxEntries)
               || s.entryBytes > KltPlatformApi::LogCapture::maxBytes)) {
        s.entryBytes -= bytesOf(s.entries.front());
        s.entries.pop_front();
    }
}

} // namespace

void kx_logInfo(const QString& text) { write(LogLevel::Info, -1, text); }
void kx_logInfo(int n, const QString& text) { write(LogLevel::Info, n, text); }
void kx_logWarning(const QString& text) { write(LogLevel::Warning, -1, text); }
void kx_logWarning(int n, const QString& text) { write(LogLevel::Warning, n, text); }
void kx_logError(const QString& text) { write(LogLevel::Error, -1, text); }
void kx_logError(int n, const QString& text) { write(LogLevel::Error, n, text); }
void kx_logFatalError(const QString& text) { write(LogLevel::Fatal, -1, text); }
void kx_logFatalError(int n, const QString& text) { write(LogLevel::Fatal, n, text); }

void DebugOutput(const QString& text, bool toLog)
{
    qDebug().noquote() << text;
    if (toLog)
        write(LogLevel::Debug, -1, text);
}

void kx_logSetKontext(const QString& context, const QString& second, const QString& third)
{
    QStringList parts;
    // Empty parts are left out, so A, empty, B becomes "A B" and three empty ones clear the
    // context.
    for (const QString& p : {context, second, third})
        if (!p.isEmpty())
            parts << p;
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.context = parts.join(QLatin1Char(' '));
}

void kx_logSection(const QString& title, const QString& text)
{
    LogState& s = state();
    // Held over the whole section, so lines of other threads cannot fall between title and text.
    // An empty text still gives one empty line.
    QMutexLocker lock(&s.mutex);
    write(LogLevel::Section, -1, QStringLiteral("==== %1 ====").arg(title));
    for (const QString& line : text.split(QLatin1Char('\n')))
        write(LogLevel::Section, -1, line);
}

QString kx_getLastLogTime()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.lastTime;
}

void kx_setTestModeTestId(const QString& mode, const QString& id)
{
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        s.testMode = mode;
        s.testId = id;
    }
    kx_logInfo(QStringLiteral("Test: %1 %2").arg(mode, id));
}

void kx_setTestModeProgId(int type)
{
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        s.progId = type;
    }
    kx_logInfo(QStringLiteral("Testprogramm: %1").arg(type));
}

// ---- LogFile

LogFile::LogFile(const QString& path)
    : d(new Private)
{
    d->path = path;
    d->file.setFileName(path);
}

LogFile::~LogFile()
{
    d->file.close();
    delete d;
}

QString LogFile::path() const { return d->path; }
bool LogFile::isOpen() const { return d->file.isOpen(); }

bool LogFile::append(const QByteArray& line)
{
    // The state's mutex guards the file too, as d->file has no lock of its own. The open below
    // happens at the first line and is tried again after a failure.
    QMutexLocker lock(&state().mutex);
    if (!d->file.isOpen() && !d->file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool ok = d->file.write(line) == line.size();
    d->file.flush(); // a crash must not lose the lines before it
    return ok;
}

int LogFile::log(int type, const QString& text, int messageNumber)
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!d->file.isOpen() && !d->file.open(QIODevice::WriteOnly | QIODevice::Append))
        return 0;
    // A type other than Error counts as information, and number 0 stands for no number, which
    // write() expects as -1.
    const LogLevel level = type == Error ? LogLevel::Error : LogLevel::Info;
    const int number = messageNumber == 0 ? -1 : messageNumber;
    // write() returns nothing, so growth of the file shows whether the line arrived; append()
    // flushes it before the second size is read.
    const qint64 before = d->file.size();
    write(level, number, text, this);
    return d->file.size() > before ? 1 : 0;
}

bool kx_openLogFile(const QString& path, bool truncate)
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    // The old file goes first: if the new path fails, the error line below reaches the capture and
    // not the old file.
    s.file.reset();
    auto file = std::make_unique<LogFile>(path);
    // The log holds names and paths: the user's alone.
    KltPrivateFiles::makeFile(path);
    // The probe carries out the truncation and finds out whether the path can be written. The
    // LogFile opens in append mode later, at the line written below.
    QFile probe(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (truncate ? QIODevice::Truncate : QIODevice::Append);
    if (!probe.open(mode)) {
        write(LogLevel::Error, -1,
              QStringLiteral("Log-Datei %1 kann nicht geöffnet werden: %2").arg(path, probe.errorString()));
        return false;
    }
    probe.close();
    s.file = std::move(file);
    write(LogLevel::Info, -1, QStringLiteral("Log-Datei geöffnet: %1").arg(QFileInfo(path).absoluteFilePath()));
    return true;
}

bool kx_isLogFile()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.file != nullptr;
}

void kx_deleteLogFile()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.file.reset();
}

// The state keeps ownership: kx_deleteLogFile() and the next kx_openLogFile() destroy the object
// behind the pointer.
LogFile* kx_getLogFile()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.file.get();
}

// ---- asserts

bool klt_logAssert(const char* file, int line, const QString& text)
{
    const QString source = QString::fromUtf8(file ? file : "");
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        s.asserts.append(AssertRecord{source, line, text});
        while (s.asserts.size() > KltPlatformApi::LogCapture::maxAsserts)
            s.asserts.removeFirst();
        write(LogLevel::Assert, -1, QStringLiteral("%1(%2): %3").arg(source).arg(line).arg(text));
    }
    // A user's machine has no debugger to switch to: a normal run (no test
    // flag set) only logs. Runs with test flags ask, unless the flag
    // TESTFLAG_NO_ASSERT_MSG forbids the message.
    const quint32 flags = KLT::global::kx_getTestFlags();
    if (flags == 0 || (flags & TESTFLAG_NO_ASSERT_MSG))
        return false;
    // Loaded once, so a hook removed meanwhile cannot turn null between test and call. The lock
    // taken above is released by now, so a hook that waits for the developer does not hold up
    // logging in other threads.
    KltPlatformApi::AssertMessageHook hook = g_assertHook.load();
    return hook ? hook(source, line, text) : false;
}

namespace KltPlatformApi {

QString levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARNING");
    case LogLevel::Error: return QStringLiteral("ERROR");
    case LogLevel::Fatal: return QStringLiteral("FATAL");
    case LogLevel::Assert: return QStringLiteral("ASSERT");
    case LogLevel::Section: return QStringLiteral("SECTION");
    case LogLevel::Debug: return QStringLiteral("DEBUG");
    }
    return QString();
}

// Returns a copy taken under the lock, so lines() and texts() walk it while other threads go on
// writing.
QList<LogEntry> LogCapture::entries()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return QList<LogEntry>(s.entries.begin(), s.entries.end());
}

QStringList LogCapture::lines()
{
    QStringList out;
    for (const LogEntry& e : entries())
        out << e.line;
    return out;
}

QStringList LogCapture::texts()
{
    QStringList out;
    for (const LogEntry& e : entries())
        out << e.text;
    return out;
}

QStringList LogCapture::texts(LogLevel level)
{
    QStringList out;
    for (const LogEntry& e : entries())
        if (e.level == level)
            out << e.text;
    return out;
}

QList<AssertRecord> LogCapture::asserts()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.asserts;
}

bool LogCapture::errorWritten()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.errorWritten;
}

quint64 LogCapture::errorCount()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.errorCount;
}

bool LogCapture::fatalWritten()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.fatalWritten;
}

void LogCapture::clear()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.entries.clear();
    s.entryBytes = 0;
    s.asserts.clear();
    s.errorWritten = false;
    s.fatalWritten = false;
}

void setAssertMessageHook(AssertMessageHook hook) { g_assertHook.store(hook); }

void breakIntoDebugger()
{
    // Only a traced process survives SIGTRAP; read the tracer from /proc.
    QFile status(QStringLiteral("/proc/self/status"));
    bool traced = false;
    if (status.open(QIODevice::ReadOnly)) {
        // A line "TracerPid: 0" leaves 0 after its first ten characters, so nobody traces; a
        // nonzero id means a debugger is attached. Without a readable status file traced stays
        // false and SIGTRAP, which would end the process, is not raised.
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("TracerPid:"))
                traced = l.mid(10).trimmed().toInt() != 0;
    }
    if (traced)
        std::raise(SIGTRAP);
    else
        kx_logWarning(QStringLiteral("Kein Debugger angehängt, Unterbrechung übersprungen."));
}

} // namespace KltPlatformApi

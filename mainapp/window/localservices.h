#pragma once
// The local services the program runs for itself, each started on its first
// use and ended with the program:
// - the local tax office (tools/finanzamt) on the program's own ELSTER
//   spool, on the first transmission, with its own test certification
//   authority that issues test certificates on request. Where the user set a
//   spool of their own (option "ElsterSpool" of section "Printer"), the
//   office of that spool is theirs to run and nothing is started.
// - the online service (tools/dienst) in the user's data folder on
//   127.0.0.1, on the first cloud call, where no address is set (option
//   "BaseUrl" of section "Cloud"). This installation has its own account
//   there; its password is made here, handed to the service through a pipe
//   and kept only in the desktop's secret store (or, without one, in memory
//   for this run). A second program of the same user finds the service the
//   first one runs and leaves it alone.
#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// One tool of the build the program runs itself.
class QuonLocalService
{
public:
    // tool: the program's file name; what: its German name in messages.
    QuonLocalService(const QString& tool, const QString& what) : m_tool(tool), m_what(what) {}
    ~QuonLocalService() { stop(); }
    QuonLocalService(const QuonLocalService&) = delete;
    QuonLocalService& operator=(const QuonLocalService&) = delete;

    // Beside the program, else in the build's tools; empty when missing.
    QString program() const;

    enum class Start { Ready, Other, Failed };
    // Starts it and waits for its first line: Ready with that line (without
    // the prefix) when it begins with ready; Other when it ended with code 3
    // (another one serves the same data already); Failed, with why in German.
    Start start(const QStringList& arguments, const QByteArray& ready, QByteArray* line, QString* why);
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    void stop();
    // Runs it once to its end; input goes through its standard input (a PIN,
    // a password: never onto a command line). refused: what why says when it
    // failed without a word of its own.
    bool runOnce(const QStringList& arguments, const QByteArray& input, const QString& refused, QString* why) const;

private:
    bool fail(QString* why, const QString& text) const;

    QString m_tool;
    QString m_what;
    QPointer<QProcess> m_process;
};

namespace QuonLocalServices {
// Fills the transport's and the cloud client's hooks; called at start-up.
void install();
// Ends what was started (also at the program's end).
void shutdown();
// The office's program: beside the program, else in the build's tools.
QString officeProgram();
// The office's folder on the program's own spool, and its CA file there.
QString officeDataDir();
QString officeCaFile();
// Whether the office started by the program runs now.
bool officeRunning();
// The online service's data folder in the user's data folder.
QString dienstDataDir();
// Whether the online service started by this program runs now.
bool dienstRunning();
} // namespace QuonLocalServices

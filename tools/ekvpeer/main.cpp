// ekvpeer: plays the association platform against a running program. The
// program is started with "-EKV=<pid of this peer>"; the peer listens on
// the bus as "ekv.<pid>" and answers the program's association requests
// (message "EKV_REQUEST", the request in wParam; docs/formats.md,
// "Association platform messages"):
//   1 bind      the member record: a working copy of the member case (--case,
//               copied into --work), mode, start actions, client text, the
//               batch takeover's folders (--batch-source, --batch-target)
//   2 persdata  the person fields of --persdata (lines "aa1_<Name>=<text>")
//   3 closed    the case handed back: the file must be the working copy the
//               peer handed out; it is copied back over the member case
//   4 lock, 5 unlock, 6 exit, 7 action
// Only a process of --program (its executable) may send requests. Every
// request and every answer of a step is logged, one line each, to --log
// and the standard output:
//   listening <endpoint>
//   request <name> lparam=<n> from=<pid> [file=<path>]
//   send <step>: <answer line as wmpeer prints it>
//   waited <name>   or   wait <name> timed out
// Steps (arguments, or lines of --script; "#" starts a comment line):
//   wait <request>   until such a request arrived (each request serves one wait)
//   foreground       "WM_EKV_SETFORGROUNDWINDOW19" to the program
//   query            "WM_KX_ISEKVCONNECTORMVMODE_MESSAGE" with the peer's pid
// The peer ends after its steps once the program told it that it ends
// (request exit), or when --timeout runs out. Exit code: 0 when every step
// succeeded, 1 when one failed or the program never ended, 2 for a usage error.
#include <platform/system/messagebus.h>
#include <platform/system/safefile.h>
#include <platform/system/wmregistry.h>
#include <tools/wmpeer/peerline.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTextStream>
#include <QThread>
#include <QWaitCondition>

using KltPlatformApi::BusAnswer;
using KltPlatformApi::BusMessage;
using KltPlatformApi::BusReply;
using KltPlatformApi::MessageBus;
using KltPlatformApi::PeerRole;
using PeerLine::RunLog;

namespace {

const char* const requestMessage = "EKV_REQUEST";
const char* const requestNames[] = {"", "bind", "persdata", "closed", "lock", "unlock", "exit", "action"};

QString requestName(quint32 code)
{
    return code < sizeof(requestNames) / sizeof(requestNames[0]) && code > 0 ? QString::fromLatin1(requestNames[code])
                                                                              : QStringLiteral("request%1").arg(code);
}

struct Member {
    QString caseFile; // the platform's member case
    QString workFolder;
    quint32 mode = 1;
    int action = 2;
    int choose = 2;
    int ekvAction = 1;
    QString mandant;
    QJsonObject fields;
    QString batchSource; // last year's member cases for the batch takeover
    QString batchTarget; // where their new cases go
};


QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The platform's receiving side on a thread of its own, so it answers the
// program also while a step waits for the program.
class Platform : public QThread
{
public:
    Platform(RunLog& log, Member member, QString folder, QString program)
        : m_log(log), m_member(std::move(member)), m_folder(std::move(folder)), m_program(std::move(program))
    {
    }

    bool begin(QString* error)
    {
        start();
        QMutexLocker lock(&m_mutex);
        while (!m_ready)
            m_changed.wait(&m_mutex);
        *error = m_error;
        return m_listening;
    }

    bool waitFor(const QString& name, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        QMutexLocker lock(&m_mutex);
        for (;;) {
            const int i = m_requests.indexOf(name);
            if (i >= 0) {
                m_requests.removeAt(i);
                return true;
            }
            if (!m_changed.wait(&m_mutex, deadline))
                return false;
        }
    }
    qint64 programPid()
    {
        QMutexLocker lock(&m_mutex);
        return m_programPid;
    }
    QString endpoint()
    {
        QMutexLocker lock(&m_mutex);
        return m_endpoint;
    }

protected:
    void run() override
    {
        MessageBus bus;
        const KltPlatformApi::BusResult r = bus.listen(QStringLiteral("ekv"), m_folder);
        if (r) {
            bus.setInstanceExecutables({m_program});
            bus.setSenderRule(QLatin1String(requestMessage), PeerRole::ProgramInstance);
            bus.setHandler([this](const BusMessage& m) { return answer(m); });
            QObject::connect(&bus, &MessageBus::messageRefused, [this](const QString& name, qint64 pid, const QString& why) {
                m_log.line(QStringLiteral("refused %1 from=%2: %3").arg(MessageBus::nameForLog(name)).arg(pid).arg(why));
            });
        }
        {
            QMutexLocker lock(&m_mutex);
            m_ready = true;
            m_listening = bool(r);
            m_error = r.error;
            m_endpoint = bus.endpoint();
            m_changed.wakeAll();
        }
        if (r)
            exec();
    }

private:
    BusReply failure(const QString& text)
    {
        return BusReply{0, json({{QStringLiteral("code"), 1}, {QStringLiteral("error"), text}})};
    }

    BusReply answer(const BusMessage& m)
    {
        const QString name = requestName(m.wParam);
        QString extra;
        BusReply reply{1, json({})};
        switch (m.wParam) {
        case 1: {
            // A working copy of the member case goes to the program.
            const QString copy = QDir(m_member.workFolder).filePath(QFileInfo(m_member.caseFile).fileName());
            if (!KltSafeFile::copy(m_member.caseFile, copy)) {
                reply = failure(QStringLiteral("Der Mitgliedsfall %1 ist nicht lesbar.").arg(m_member.caseFile));
                break;
            }
            m_handedOut = QFileInfo(copy).canonicalFilePath();
            extra = QStringLiteral(" file=") + m_handedOut;
            reply.payload = json({{QStringLiteral("case"), m_handedOut},
                                  {QStringLiteral("mode"), double(m_member.mode)},
                                  {QStringLiteral("action"), m_member.action},
                                  {QStringLiteral("choose"), m_member.choose},
                                  {QStringLiteral("ekvAction"), m_member.ekvAction},
                                  {QStringLiteral("mandant"), m_member.mandant},
                                  {QStringLiteral("batchSource"), m_member.batchSource},
                                  {QStringLiteral("batchTarget"), m_member.batchTarget}});
            break;
        }
        case 2:
            reply.payload = json({{QStringLiteral("fields"), m_member.fields}});
            break;
        case 3: {
            // Only the working copy handed out comes back.
            const QString file = QFileInfo(QString::fromUtf8(m.payload)).canonicalFilePath();
            extra = QStringLiteral(" file=") + QString::fromUtf8(m.payload);
            if (file.isEmpty() || file != m_handedOut) {
                reply = failure(QStringLiteral("Die zurückgegebene Datei ist nicht der übergebene Mitgliedsfall."));
                extra += QStringLiteral(" refused");
                break;
            }
            // The member's case is replaced whole or kept as it was.
            if (!KltSafeFile::copy(file, m_member.caseFile)) {
                reply = failure(QStringLiteral("Der Mitgliedsfall konnte nicht zurückgeschrieben werden."));
                break;
            }
            extra += QStringLiteral(" taken back");
            break;
        }
        default:
            break;
        }
        m_log.line(QStringLiteral("request %1 lparam=%2 from=%3%4").arg(name).arg(m.lParam).arg(m.sender.pid).arg(extra));
        QMutexLocker lock(&m_mutex);
        m_programPid = m.sender.pid;
        m_requests << name;
        m_changed.wakeAll();
        return reply;
    }

    RunLog& m_log;
    Member m_member;
    QString m_folder;
    QString m_program;
    QString m_handedOut;
    QMutex m_mutex;
    QWaitCondition m_changed;
    QStringList m_requests;
    qint64 m_programPid = 0;
    QString m_endpoint;
    bool m_ready = false;
    bool m_listening = false;
    QString m_error;
};

QJsonObject readFields(const QString& path, QString* error)
{
    QJsonObject fields;
    if (path.isEmpty())
        return fields;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Die Datei %1 ist nicht lesbar.").arg(path);
        return fields;
    }
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            fields.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return fields;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption folderOpt(QStringLiteral("folder"), QStringLiteral("Bus-Ordner"), QStringLiteral("dir"));
    const QCommandLineOption programOpt(QStringLiteral("program"), QStringLiteral("Programmdatei, die senden darf"),
                                        QStringLiteral("exe"));
    const QCommandLineOption caseOpt(QStringLiteral("case"), QStringLiteral("Mitgliedsfall"), QStringLiteral("file"));
    const QCommandLineOption workOpt(QStringLiteral("work"), QStringLiteral("Ordner der Arbeitskopie"),
                                     QStringLiteral("dir"));
    const QCommandLineOption modeOpt(QStringLiteral("mode"), QStringLiteral("Programmmodus"), QStringLiteral("n"),
                                     QStringLiteral("1"));
    const QCommandLineOption actionOpt(QStringLiteral("action"), QStringLiteral("Aktion zum Modus"), QStringLiteral("n"),
                                       QStringLiteral("2"));
    const QCommandLineOption chooseOpt(QStringLiteral("choose"), QStringLiteral("Startwahl"), QStringLiteral("n"),
                                       QStringLiteral("2"));
    const QCommandLineOption ekvActionOpt(QStringLiteral("ekv-action"), QStringLiteral("Startaktion"),
                                          QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption mandantOpt(QStringLiteral("mandant"), QStringLiteral("Mandantentext"), QStringLiteral("text"));
    const QCommandLineOption persOpt(QStringLiteral("persdata"), QStringLiteral("Personenfelder"), QStringLiteral("file"));
    const QCommandLineOption batchSourceOpt(QStringLiteral("batch-source"), QStringLiteral("Mitgliedsfälle des Vorjahrs"),
                                            QStringLiteral("dir"));
    const QCommandLineOption batchTargetOpt(QStringLiteral("batch-target"), QStringLiteral("Ziel der Stapelübernahme"),
                                            QStringLiteral("dir"));
    const QCommandLineOption logOpt(QStringLiteral("log"), QStringLiteral("Protokoll"), QStringLiteral("file"));
    const QCommandLineOption scriptOpt(QStringLiteral("script"), QStringLiteral("Schritte"), QStringLiteral("file"));
    const QCommandLineOption timeoutOpt(QStringLiteral("timeout"), QStringLiteral("Millisekunden"), QStringLiteral("ms"),
                                        QStringLiteral("60000"));
    parser.addOptions({folderOpt, programOpt, caseOpt, workOpt, modeOpt, actionOpt, chooseOpt, ekvActionOpt, mandantOpt,
                       persOpt, batchSourceOpt, batchTargetOpt, logOpt, scriptOpt, timeoutOpt});
    parser.addPositionalArgument(QStringLiteral("steps"), QStringLiteral("Schritte"));
    parser.process(app);

    RunLog log;
    if (!log.open(parser.value(logOpt)))
        return 2;
    QString error;
    Member member;
    member.caseFile = QFileInfo(parser.value(caseOpt)).absoluteFilePath();
    member.workFolder = parser.value(workOpt);
    member.mode = parser.value(modeOpt).toUInt();
    member.action = parser.value(actionOpt).toInt();
    member.choose = parser.value(chooseOpt).toInt();
    member.ekvAction = parser.value(ekvActionOpt).toInt();
    member.mandant = parser.value(mandantOpt);
    member.fields = readFields(parser.value(persOpt), &error);
    if (parser.isSet(batchSourceOpt))
        member.batchSource = QFileInfo(parser.value(batchSourceOpt)).absoluteFilePath();
    if (parser.isSet(batchTargetOpt))
        member.batchTarget = QFileInfo(parser.value(batchTargetOpt)).absoluteFilePath();
    const QString program = parser.value(programOpt);
    if (!error.isEmpty() || parser.value(caseOpt).isEmpty() || member.workFolder.isEmpty() || program.isEmpty()
        || !QDir().mkpath(member.workFolder)) {
        log.line(QStringLiteral("usage: --program, --case and --work are needed %1").arg(error));
        return 2;
    }
    QStringList steps = parser.positionalArguments();
    if (parser.isSet(scriptOpt)) {
        QFile f(parser.value(scriptOpt));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return 2;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
                steps << line.trimmed();
    }
    const int timeout = parser.value(timeoutOpt).toInt();

    Platform platform(log, member, parser.value(folderOpt), program);
    if (!platform.begin(&error)) {
        log.line(QStringLiteral("listen failed: ") + error);
        return 2;
    }
    log.line(QStringLiteral("listening ") + platform.endpoint());
    const QString folder = QFileInfo(platform.endpoint()).absolutePath();
    int result = 0;
    bool exitSeen = false;
    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == QLatin1String("wait") && words.size() == 2) {
            if (platform.waitFor(words.at(1), timeout)) {
                log.line(QStringLiteral("waited ") + words.at(1));
                exitSeen = exitSeen || words.at(1) == QLatin1String("exit");
            } else {
                log.line(QStringLiteral("wait %1 timed out").arg(words.at(1)));
                result = 1;
                break;
            }
        } else if ((verb == QLatin1String("foreground") || verb == QLatin1String("query")) && words.size() == 1) {
            const qint64 pid = platform.programPid();
            const QString endpoint = QDir(folder).filePath(QStringLiteral("quon.%1").arg(pid));
            const QString name = QString::fromLatin1(verb == QLatin1String("query") ? wmmsg::IsEkvConnectorMvMode
                                                                                     : wmmsg::EkvSetForegroundWindow);
            const quint32 wParam = verb == QLatin1String("query") ? quint32(QCoreApplication::applicationPid()) : 0u;
            const BusAnswer a = MessageBus::send(endpoint, name, wParam, 0);
            log.line(QStringLiteral("send %1: %2").arg(verb, PeerLine::answerLine(name, a)));
            if (a.status != BusAnswer::Answered)
                result = 1;
        } else {
            log.line(QStringLiteral("usage: unknown step ") + step);
            return 2;
        }
    }
    if (result == 0 && !exitSeen && !platform.waitFor(QStringLiteral("exit"), timeout)) {
        log.line(QStringLiteral("wait exit timed out"));
        result = 1;
    }
    platform.quit();
    platform.wait();
    return result;
}

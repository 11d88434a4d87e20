// mvpeer: plays the client-management program against a running program.
// It creates the client database (--create-db, tables of clientdbschema.h,
// rows from --db-sql: one statement a line), listens on the bus as
// "mandverw.<pid>" beside the program, sends a scripted sequence of steps
// and logs every frame it receives and every answer it gets, one line each,
// to --log and to its standard output:
//   send <step>: <answer line as wmpeer prints it>
//   received <name> wparam=<n> lparam=<n> payload=<hex> from=<pid>
//   waited <name> [wparam]   or   wait <name> [wparam] timed out
// Steps (arguments, or lines of --script; "#" starts a comment line):
//   announce            code 100 with the peer's own process id
//   forget              code 100 with 0
//   window              code 101 with the peer's process id as its window
//   record <code> <text>  code 102, 103 or 104 with the text as a 260-byte record
//   number <code> <n>   any code with lParam n (105, 106, 107, ...)
//   read <code>         code 200 or 201 with lParam 1; the reply is the answer
//   command <id> [n]    "WM_COMMAND" with wParam id and lParam n
//   wait <name> [wparam]  until such a frame arrived (each frame serves one wait)
//   sleep <ms>
// Only the program at the endpoint (its executable) may send to the peer.
// Exit code: 0 when every step succeeded, 1 when one was refused, not
// answered or a wait timed out, 2 for a usage error or no receiver.
#include "clientdbschema.h"

#include <mandverw/mvlink.h>
#include <platform/system/messagebus.h>
#include <platform/system/wmregistry.h>
#include <tools/wmpeer/peerline.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <QWaitCondition>

using KltPlatformApi::BusAnswer;
using KltPlatformApi::BusMessage;
using KltPlatformApi::BusReply;
using KltPlatformApi::MessageBus;
using KltPlatformApi::PeerRole;
using PeerLine::RunLog;
using PeerLine::parseNumber;

namespace {


// The peer's receiving side on a thread of its own, so it answers the
// program also while the script waits for an answer of the program.
class Receiver : public QThread
{
public:
    Receiver(RunLog& log, QString folder, QString senderExecutable)
        : m_log(log), m_folder(std::move(folder)), m_senderExecutable(std::move(senderExecutable))
    {
    }

    // Starts listening; false with the reason in error.
    bool begin(QString* error)
    {
        start();
        QMutexLocker lock(&m_mutex);
        while (!m_ready)
            m_changed.wait(&m_mutex);
        *error = m_error;
        return m_listening;
    }

    // Waits until a frame of that name (and wParam, when given) arrived that
    // no earlier wait took.
    bool waitFor(const QString& name, qint64 wParam, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        QMutexLocker lock(&m_mutex);
        for (;;) {
            for (int i = 0; i < m_frames.size(); ++i) {
                const BusMessage& m = m_frames.at(i);
                if (m.name == name && (wParam < 0 || qint64(m.wParam) == wParam)) {
                    m_frames.removeAt(i);
                    return true;
                }
            }
            if (!m_changed.wait(&m_mutex, deadline))
                return false;
        }
    }

protected:
    void run() override
    {
        MessageBus bus;
        const KltPlatformApi::BusResult r = bus.listen(QLatin1String(MvPeerBusName), m_folder);
        if (r) {
            // Only the program itself sends the ready signal and the end.
            const PeerRole role = m_senderExecutable.isEmpty() ? PeerRole::SameUser : PeerRole::ProgramInstance;
            if (!m_senderExecutable.isEmpty())
                bus.setInstanceExecutables({m_senderExecutable});
            bus.setSenderRule(QLatin1String(MvReadyMessage), role);
            bus.setSenderRule(QLatin1String(MvCommandMessage), role);
            bus.setHandler([this](const BusMessage& m) {
                m_log.line(QStringLiteral("received %1 wparam=%2 lparam=%3 payload=%4 from=%5")
                               .arg(MessageBus::nameForLog(m.name))
                               .arg(m.wParam)
                               .arg(m.lParam)
                               .arg(QString::fromLatin1(m.payload.toHex()))
                               .arg(m.sender.pid));
                QMutexLocker lock(&m_mutex);
                m_frames << m;
                m_changed.wakeAll();
                return BusReply{1, QByteArray()};
            });
            QObject::connect(&bus, &MessageBus::messageRefused, [this](const QString& name, qint64 pid, const QString& why) {
                m_log.line(QStringLiteral("refused %1 from=%2: %3").arg(MessageBus::nameForLog(name)).arg(pid).arg(why));
            });
        }
        {
            QMutexLocker lock(&m_mutex);
            m_ready = true;
            m_listening = bool(r);
            m_error = r.error;
            m_changed.wakeAll();
        }
        if (r)
            exec();
    }

private:
    RunLog& m_log;
    QString m_folder;
    QString m_senderExecutable;
    QMutex m_mutex;
    QWaitCondition m_changed;
    QList<BusMessage> m_frames;
    bool m_ready = false;
    bool m_listening = false;
    QString m_error;
};

QByteArray record(const QString& text)
{
    QByteArray r = text.toUtf8().left(MvCode::RecordSize);
    r.append(QByteArray(MvCode::RecordSize - r.size(), '\0'));
    return r;
}

// The client database with its tables and the rows of the statements file;
// the connection stays open for the run, as the client-management program
// holds its database while the program works.
bool createDatabase(const QString& path, const QString& sqlFile, QString* error)
{
    if (!QFileInfo(path).isAbsolute()) {
        *error = QStringLiteral("Der Pfad der Mandantendatenbank ist nicht vollständig: ") + path;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mvpeer"));
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QStringList statements = MvPeerDb::schema();
    if (!sqlFile.isEmpty()) {
        QFile f(sqlFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = QStringLiteral("Die Datei %1 ist nicht lesbar.").arg(sqlFile);
            return false;
        }
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1String("--")))
                statements << line;
    }
    for (const QString& s : statements) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            *error = QStringLiteral("%1: %2").arg(s, q.lastError().text());
            return false;
        }
    }
    return true;
}

// The process id in an endpoint's name "<name>.<pid>".
qint64 endpointPid(const QString& endpoint)
{
    bool ok = false;
    const qint64 pid = QFileInfo(endpoint).fileName().section(QLatin1Char('.'), -1).toLongLong(&ok);
    return ok ? pid : 0;
}

// One step of the script.
struct Step {
    enum Kind { Announce, Forget, Window, Record, Number, Read, Command, Wait, Sleep } kind = Announce;
    QString line;
    qint64 a = -1; // the code, id, wParam or milliseconds
    qint64 b = 0;  // lParam
    QString text;  // the record's text or the name waited for
};

bool parseStep(const QString& line, Step* step)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    const bool first = words.size() > 1 && parseNumber(words.at(1), step->a);
    const bool second = words.size() > 2 && parseNumber(words.at(2), step->b);
    step->line = line;
    if (verb == QLatin1String("announce") && words.size() == 1)
        step->kind = Step::Announce;
    else if (verb == QLatin1String("forget") && words.size() == 1)
        step->kind = Step::Forget;
    else if (verb == QLatin1String("window") && words.size() == 1)
        step->kind = Step::Window;
    else if (verb == QLatin1String("record") && first && words.size() > 2) {
        step->kind = Step::Record;
        step->text = line.section(QLatin1Char(' '), 2, -1, QString::SectionSkipEmpty);
    } else if (verb == QLatin1String("number") && first && second && words.size() == 3)
        step->kind = Step::Number;
    else if (verb == QLatin1String("read") && first && words.size() == 2)
        step->kind = Step::Read;
    else if (verb == QLatin1String("command") && first && (words.size() == 2 || (second && words.size() == 3)))
        step->kind = Step::Command;
    else if (verb == QLatin1String("wait") && (words.size() == 2 || words.size() == 3)) {
        step->kind = Step::Wait;
        step->text = words.at(1);
        step->a = -1;
        if (words.size() == 3 && !parseNumber(words.at(2), step->a))
            return false;
    } else if (verb == QLatin1String("sleep") && first && words.size() == 2)
        step->kind = Step::Sleep;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mvpeer"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Spielt die Mandantenverwaltung gegenüber dem laufenden Programm."));
    parser.addHelpOption();
    const QCommandLineOption busDir(QStringLiteral("bus-dir"), QStringLiteral("Ordner des Nachrichtenaustauschs."), QStringLiteral("dir"));
    const QCommandLineOption endpoint(QStringLiteral("endpoint"), QStringLiteral("Socket des Programms."), QStringLiteral("path"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Name des Programms (Vorgabe: quon)."), QStringLiteral("name"),
                                QStringLiteral("quon"));
    const QCommandLineOption logFile(QStringLiteral("log"), QStringLiteral("Protokolldatei."), QStringLiteral("file"));
    const QCommandLineOption createDb(QStringLiteral("create-db"), QStringLiteral("Mandantendatenbank anlegen."), QStringLiteral("path"));
    const QCommandLineOption dbSql(QStringLiteral("db-sql"), QStringLiteral("Anweisungen für die Mandantendatenbank, eine je Zeile."),
                                   QStringLiteral("file"));
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Schritte, einer je Zeile."), QStringLiteral("file"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Wartezeit je Nachricht in ms."), QStringLiteral("ms"),
                                     QStringLiteral("5000"));
    const QCommandLineOption waitTimeout(QStringLiteral("wait-timeout"), QStringLiteral("Wartezeit je \"wait\" in ms."),
                                         QStringLiteral("ms"), QStringLiteral("30000"));
    parser.addOptions({busDir, endpoint, to, logFile, createDb, dbSql, script, timeout, waitTimeout});
    parser.addPositionalArgument(QStringLiteral("steps"), QStringLiteral("Schritte, z. B. \"announce\" \"command 1315\"."));
    parser.process(app);

    QStringList steps = parser.positionalArguments();
    if (parser.isSet(script)) {
        QFile f(parser.value(script));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            err << "mvpeer: Schritte nicht lesbar: " << parser.value(script) << '\n';
            return 2;
        }
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
                steps << line.trimmed();
    }
    qint64 sendMs = 0;
    qint64 waitMs = 0;
    if (!parseNumber(parser.value(timeout), sendMs) || sendMs <= 0 || !parseNumber(parser.value(waitTimeout), waitMs)
        || waitMs <= 0) {
        err << "mvpeer: Wartezeit ungültig\n";
        return 2;
    }

    QList<Step> plan;
    for (const QString& line : steps) {
        Step step;
        if (!parseStep(line, &step)) {
            err << "mvpeer: Schritt ungültig: " << line << '\n';
            return 2;
        }
        plan << step;
    }

    RunLog log;
    if (!log.open(parser.value(logFile))) {
        err << "mvpeer: Protokoll nicht schreibbar: " << parser.value(logFile) << '\n';
        return 2;
    }
    if (parser.isSet(createDb)) {
        QString why;
        if (!createDatabase(parser.value(createDb), parser.value(dbSql), &why)) {
            err << "mvpeer: Mandantendatenbank: " << why << '\n';
            return 2;
        }
    }

    QString target = parser.value(endpoint);
    if (target.isEmpty()) {
        const QStringList found = MessageBus::endpoints(parser.value(to), parser.value(busDir));
        if (found.isEmpty()) {
            err << "mvpeer: kein Programm \"" << parser.value(to) << "\" gefunden\n";
            return 2;
        }
        target = found.first();
    }
    // The peer listens in the program's folder, where the program looks for it.
    Receiver receiver(log, QFileInfo(target).absolutePath(), MessageBus::executableOf(endpointPid(target)));
    QString why;
    if (!receiver.begin(&why)) {
        err << "mvpeer: " << why << '\n';
        return 2;
    }

    const qint64 self = QCoreApplication::applicationPid();
    auto sendMv = [&](quint32 code, qint64 lParam, const QByteArray& payload) {
        return MessageBus::send(target, QLatin1String(wmmsg::MvMessage), code, lParam, payload, int(sendMs));
    };
    int rc = 0;
    for (const Step& step : plan) {
        BusAnswer answer;
        QString name = QLatin1String(wmmsg::MvMessage);
        switch (step.kind) {
        case Step::Announce:
            answer = sendMv(MvCode::Announce, self, {});
            break;
        case Step::Forget:
            answer = sendMv(MvCode::Announce, 0, {});
            break;
        case Step::Window:
            answer = sendMv(MvCode::PeerWindow, self, {});
            break;
        case Step::Record:
            answer = sendMv(quint32(step.a), 1, record(step.text));
            break;
        case Step::Number:
            answer = sendMv(quint32(step.a), step.b, {});
            break;
        case Step::Read:
            answer = sendMv(quint32(step.a), 1, {});
            break;
        case Step::Command:
            name = QLatin1String(MvCommandMessage);
            answer = MessageBus::send(target, name, quint32(step.a), step.b, {}, int(sendMs));
            break;
        case Step::Wait:
            if (receiver.waitFor(step.text, step.a, int(waitMs))) {
                log.line(QStringLiteral("waited ") + step.line.mid(5));
            } else {
                log.line(QStringLiteral("wait %1 timed out").arg(step.line.mid(5)));
                rc = qMax(rc, 1);
            }
            continue;
        case Step::Sleep:
            QThread::msleep(static_cast<unsigned long>(qBound<qint64>(0, step.a, 600000)));
            continue;
        }
        log.line(QStringLiteral("send %1: %2").arg(step.line, PeerLine::answerLine(name, answer)));
        if (answer.status == BusAnswer::NotReachable)
            rc = 2;
        else if (answer.status != BusAnswer::Answered)
            rc = qMax(rc, 1);
    }
    receiver.quit();
    receiver.wait();
    return rc;
}

// dienst: the stand-in for the program's online services, an HTTP/JSON
// server on 127.0.0.1 over a data folder (see docs/formats.md, "Online
// services"). It never listens on another address. With --cert and --key it
// speaks TLS only. On start it prints one line
//   dienst listening on https://127.0.0.1:<port>
// and serves until it is stopped (SIGTERM, SIGINT).
//
// Options: --data <dir> (required), --port <n> (0: any free port),
// --cert <pem> --key <pem>, --token-lifetime <seconds>,
// --pending-ms <ms> (how long a sent return stays pending, default 1000),
// --lockout-seconds <n> (how long a name or a bank access stays locked
// after repeated wrong passwords or PINs, default 300),
// --stall-after <bytes> (file contents stop after that many bytes and the
// connection hangs, so a client's time-out can be exercised),
// --with-parent (it ends when its standard input closes: the program that
// started it ended, even without stopping it).
//
// One service per data folder: a second one on the same folder ends with
// code 3. The address served is kept in <data>/address while it runs, so
// that a second program finds the service the first one started.
//
// Setting up an account instead of serving:
//   dienst --data <dir> --set-account <name> --account-id <id> [--identity-status <n>]
// reads the password as one UTF-8 line from standard input (never from the
// command line) and stores only its salted hash.
//
// A receipt arriving in an account's document box, as the phone app would
// send it (also while the service runs):
//   dienst --data <dir> --add-receipt <file> [--account <name>]
//          [--receipt-title <text>] [--receipt-date <yyyy-MM-dd>]
// (without --account the folder's only account). The box becomes active;
// the program fetches the receipt with its next refresh.
#include "diensthttp.h"
#include "dienstservices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTextStream>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

namespace {

httplib::Server* g_server = nullptr;
std::atomic<bool> g_stopping{false};

void onSignal(int)
{
    g_stopping = true;
    if (g_server)
        g_server->stop();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dienst"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stellvertretender Onlinedienst auf 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Datenordner."), QStringLiteral("dir"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: frei)."), QStringLiteral("n"),
                                  QStringLiteral("0"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("Zertifikat (PEM)."), QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Schlüssel (PEM)."), QStringLiteral("file"));
    const QCommandLineOption lifetime(QStringLiteral("token-lifetime"), QStringLiteral("Gültigkeit einer Anmeldung."),
                                      QStringLiteral("seconds"), QStringLiteral("3600"));
    const QCommandLineOption stall(QStringLiteral("stall-after"), QStringLiteral("Dateiinhalte nach so vielen Bytes anhalten."),
                                   QStringLiteral("bytes"), QStringLiteral("-1"));
    const QCommandLineOption setName(QStringLiteral("set-account"), QStringLiteral("Konto einrichten (Passwort von der Standardeingabe)."),
                                     QStringLiteral("name"));
    const QCommandLineOption setId(QStringLiteral("account-id"), QStringLiteral("Kennung des Kontos."), QStringLiteral("id"));
    const QCommandLineOption setStatus(QStringLiteral("identity-status"), QStringLiteral("Identitätsstatus des Kontos."),
                                       QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption pending(QStringLiteral("pending-ms"), QStringLiteral("So lange bleibt ein Versand offen."),
                                     QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption lockout(QStringLiteral("lockout-seconds"),
                                     QStringLiteral("So lange bleibt ein Name oder Bankzugang nach Fehlversuchen gesperrt."),
                                     QStringLiteral("seconds"), QStringLiteral("300"));
    const QCommandLineOption withParent(QStringLiteral("with-parent"),
                                        QStringLiteral("Enden, sobald die Standardeingabe geschlossen wird."));
    const QCommandLineOption addReceipt(QStringLiteral("add-receipt"),
                                        QStringLiteral("Beleg in die Belegbox eines Kontos legen."), QStringLiteral("file"));
    const QCommandLineOption receiptAccount(QStringLiteral("account"), QStringLiteral("Anmeldename des Kontos."),
                                            QStringLiteral("name"));
    const QCommandLineOption receiptTitle(QStringLiteral("receipt-title"), QStringLiteral("Titel des Belegs."),
                                          QStringLiteral("text"));
    const QCommandLineOption receiptDate(QStringLiteral("receipt-date"), QStringLiteral("Datum des Belegs (JJJJ-MM-TT)."),
                                         QStringLiteral("date"));
    parser.addOptions({data, port, cert, key, lifetime, stall, setName, setId, setStatus, pending, lockout, withParent,
                       addReceipt, receiptAccount, receiptTitle, receiptDate});
    parser.process(app);

    if (parser.isSet(addReceipt)) {
        QString error;
        const QDate date = parser.isSet(receiptDate) ? QDate::fromString(parser.value(receiptDate), Qt::ISODate)
                                                     : QDate::currentDate();
        if (!parser.isSet(data) || !QFileInfo(parser.value(data)).isDir()) {
            err << "dienst: --add-receipt needs --data <dir>\n";
            return 2;
        }
        Dienst::keepPrivate(parser.value(data));
        if (!Dienst::addReceipt(parser.value(data), parser.value(receiptAccount), parser.value(addReceipt),
                                parser.value(receiptTitle), date, &error)) {
            err << "dienst: " << error << "\n";
            return 2;
        }
        out << "dienst: Beleg abgelegt\n";
        return 0;
    }

    if (parser.isSet(setName)) {
        if (parser.isSet(data))
            Dienst::keepPrivate(parser.value(data));
        QTextStream in(stdin);
        in.setCodec("UTF-8");
        const QString password = in.readLine();
        QString error;
        if (!parser.isSet(data) || !QFileInfo(parser.value(data)).isDir()
            || !Dienst::setAccount(parser.value(data), parser.value(setId), parser.value(setName), password,
                                   parser.value(setStatus).toInt(), &error)) {
            err << "dienst: " << (error.isEmpty() ? QStringLiteral("--data <dir> is required") : error) << "\n";
            return 2;
        }
        return 0;
    }

    bool okPort = false, okLifetime = false, okStall = false;
    const int portNumber = parser.value(port).toInt(&okPort);
    const int lifetimeSeconds = parser.value(lifetime).toInt(&okLifetime);
    const long long stallAfter = parser.value(stall).toLongLong(&okStall);
    if (!parser.isSet(data) || !okPort || portNumber < 0 || portNumber > 65535 || !okLifetime || lifetimeSeconds < 1
        || !okStall || parser.isSet(cert) != parser.isSet(key)) {
        err << "dienst: --data <dir> is required; --cert and --key go together\n";
        return 2;
    }
    if (!QFileInfo(parser.value(data)).isDir()) {
        err << "dienst: no such folder: " << parser.value(data) << "\n";
        return 2;
    }

    Dienst::keepPrivate(parser.value(data));
    // Two services on one folder would overwrite each other's store.
    const QDir dataDir(parser.value(data));
    QLockFile lock(dataDir.filePath(QStringLiteral("dienst.lock")));
    if (!lock.tryLock(0)) {
        err << "dienst: another service serves this folder\n";
        return 3;
    }
    Dienst::Options options;
    options.dataDir = parser.value(data);
    options.tokenLifetimeSeconds = lifetimeSeconds;
    options.pendingMs = qMax(0, parser.value(pending).toInt());
    options.lockoutSeconds = qMax(1, parser.value(lockout).toInt());
    Dienst::State state(options);

    std::unique_ptr<httplib::Server> server;
    const bool tls = parser.isSet(cert);
    if (tls)
        server = std::make_unique<httplib::SSLServer>(QFile::encodeName(parser.value(cert)).constData(),
                                                      QFile::encodeName(parser.value(key)).constData());
    else
        server = std::make_unique<httplib::Server>();
    if (!server->is_valid()) {
        err << "dienst: the certificate or key cannot be read\n";
        return 2;
    }
    Dienst::serve(*server, state, stallAfter, g_stopping);

    const int bound = portNumber == 0 ? server->bind_to_any_port("127.0.0.1")
                                      : (server->bind_to_port("127.0.0.1", portNumber) ? portNumber : -1);
    if (bound <= 0 || !Dienst::listenWithFullBacklog()) {
        err << "dienst: cannot listen on 127.0.0.1\n";
        return 1;
    }
    g_server = server.get();
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    const QString address = QStringLiteral("%1://127.0.0.1:%2").arg(tls ? "https" : "http").arg(bound);
    if (!Dienst::writeFileAtomically(dataDir.filePath(QStringLiteral("address")), address.toUtf8() + '\n')) {
        err << "dienst: cannot write " << dataDir.filePath(QStringLiteral("address")) << "\n";
        return 1;
    }
    if (parser.isSet(withParent)) {
        // Reads until the pipe closes; then the service ends like on SIGTERM.
        std::thread([] {
            char c;
            while (std::cin.get(c)) {
            }
            onSignal(SIGTERM);
        }).detach();
    }
    out << "dienst listening on " << address << "\n";
    out.flush();
    server->listen_after_bind();
    g_server = nullptr;
    QFile::remove(dataDir.filePath(QStringLiteral("address")));
    return 0;
}

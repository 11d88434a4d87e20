/*
 * Runs two helper programs for the main one and ties them to the ELSTER transport and the cloud
 * client through hooks. install() only sets the hooks; a later hook call starts its tool on demand
 * and reuses one that still runs. Tools that stay up go through start(), which waits for a ready
 * line and keeps the process, while certificates and account set-up are short runs through
 * runOnce(). The service's address and password sit in function-local statics shared by the start,
 * account and shutdown code. shutdown() takes the hooks out before it stops the tools, so that no
 * hook call starts one again in between.
 */
#include <mainapp/window/localservices.h>

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/secretstore.h>
#include <platform/core/optionsglobal.h>
#include <platform/elster/elsterspool.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

// ---- one tool

QString QuonLocalService::program() const
{
    // Installed, a tool lies beside the program; in the build, in the build's
    // tools folder (tools/<tool>/<tool>, one up from the program's folder).
    // QUON_TOOLS_DIR names another folder laid out either way (tests whose
    // executables lie elsewhere in the build set it).
    const QString dir = QCoreApplication::applicationDirPath();
    // The order is the priority. With QUON_TOOLS_DIR=/b and the tool dienst, /b/dienst is tried
    // first, then /b/dienst/dienst, and only then the program's own folder and the build's.
    QStringList candidates;
    const QString tools = qEnvironmentVariable("QUON_TOOLS_DIR");
    if (!tools.isEmpty())
        candidates << QDir(tools).filePath(m_tool) << QDir(tools).filePath(QStringLiteral("%1/%1").arg(m_tool));
    candidates << dir + QLatin1Char('/') + m_tool << dir + QStringLiteral("/../tools/%1/%1").arg(m_tool);
    // A folder passes isExecutable() too, and in the nested layout /b/dienst is one, so isFile()
    // is needed as well. The canonical path drops the "/../" of the build candidate.
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable() && QFileInfo(c).isFile())
            return QFileInfo(c).canonicalFilePath();
    return QString();
}

// The constant false lets callers write "return fail(...)"; why may be null, the log gets the text
// either way.
bool QuonLocalService::fail(QString* why, const QString& text) const
{
    if (why)
        *why = text;
    kx_logWarning(text);
    return false;
}

QuonLocalService::Start QuonLocalService::start(const QStringList& arguments, const QByteArray& ready, QByteArray* line,
                                                QString* why)
{
    const QString exe = program();
    if (exe.isEmpty()) {
        fail(why, QStringLiteral("%1 (%2) wurde nicht gefunden; %2 gehört neben das Programm.").arg(m_what, m_tool));
        return Start::Failed;
    }
    // One process is kept per service, so a former one ends first. This comes after the search for
    // the program: a missing tool leaves a running one alone.
    stop();
    // As a child of qApp the process is deleted with the application at the latest. m_process is a
    // QPointer and turns null then, so the destructor of a static service finds nothing left to
    // stop.
    auto* p = new QProcess(qApp);
    // Error output stays out of the channel the ready line is read from, and can be quoted on its
    // own when the start fails.
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(exe, arguments);
    // A first start may take a moment (the office makes its certification authority).
    QDeadlineTimer deadline(60000);
    bool started = p->waitForStarted(30000);
    // Blocks the caller in steps of 200 ms until a whole line is there, the tool has ended or the
    // 60 s are over. The deadline began before waitForStarted(), so a slow start shortens this
    // wait.
    while (started && !p->canReadLine() && p->state() == QProcess::Running && !deadline.hasExpired())
        p->waitForReadyRead(200);
    if (started && p->canReadLine()) {
        const QByteArray first = p->readLine().trimmed();
        if (first.startsWith(ready)) {
            m_process = p;
            if (line)
                *line = first.mid(ready.size());
            kx_logInfo(QStringLiteral("%1 gestartet").arg(m_what));
            return Start::Ready;
        }
    }
    // Gives a tool that is about to end the time to deliver its exit code. The code must be read
    // before kill(), because a killed process counts as crashed and its code 3 could no longer be
    // told.
    p->waitForFinished(5000);
    const bool other = p->state() == QProcess::NotRunning && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 3;
    const QString error = QString::fromUtf8(p->readAllStandardError()).trimmed();
    p->kill();
    p->waitForFinished(5000);
    p->deleteLater();
    // Other leaves why untouched and logs nothing, since the callers go on with the instance that
    // is already there.
    if (other)
        return Start::Other;
    fail(why, QStringLiteral("%1 konnte nicht gestartet werden%2")
                  .arg(m_what, error.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + error));
    return Start::Failed;
}

void QuonLocalService::stop()
{
    QProcess* p = m_process;
    if (!p)
        return;
    // Cleared before the waiting, so running() answers false from here on.
    m_process = nullptr;
    // Asks the tool to end and allows it 10 s; one that does not react is killed, with up to 5 s
    // more until the process is gone.
    p->terminate();
    if (!p->waitForFinished(10000))
        p->kill();
    p->waitForFinished(5000);
    delete p;
}

// Works on a process of its own and leaves m_process alone, so it can run while the same tool is
// up as a service.
bool QuonLocalService::runOnce(const QStringList& arguments, const QByteArray& input, const QString& refused,
                               QString* why) const
{
    const QString exe = program();
    if (exe.isEmpty())
        return fail(why, QStringLiteral("%1 (%2) wurde nicht gefunden.").arg(m_what, m_tool));
    QProcess p;
    p.start(exe, arguments);
    if (!p.waitForStarted(30000))
        return fail(why, QStringLiteral("%1 konnte nicht gestartet werden.").arg(m_what));
    p.write(input);
    // Ends the tool's standard input once the pending bytes are written; a tool that reads to the
    // end would otherwise wait until the 120 s are over.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Takes the tool's name out of its message for the user: "finanzamt: PIN fehlt" becomes
        // "PIN fehlt".
        const QString error = QString::fromUtf8(p.readAllStandardError()).trimmed().remove(m_tool + QStringLiteral(": "));
        p.kill();
        p.waitForFinished(5000);
        return fail(why, error.isEmpty() ? refused : error);
    }
    return true;
}

namespace {

QuonLocalService& office()
{
    static QuonLocalService service(QStringLiteral("finanzamt"), QStringLiteral("Das Finanzamt auf diesem Rechner"));
    return service;
}

QuonLocalService& dienst()
{
    static QuonLocalService service(QStringLiteral("dienst"), QStringLiteral("Der Onlinedienst auf diesem Rechner"));
    return service;
}

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    kx_logWarning(text);
    return false;
}

// ---- the local tax office

bool ownSpool()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSpool"), QStringLiteral("Printer")).toQString().isEmpty();
}

// Starts the office on the program's own spool; true when it (or another
// office on that spool) is ready.
bool ensureOffice(const ElsterSpool& spool, QString* why)
{
    // With a spool the user set there is nothing to start, and that counts as success so that the
    // transmission goes on.
    if (!ownSpool() || office().running())
        return true;
    const QuonLocalService::Start started = office().start(
        {QStringLiteral("--spool"), spool.root(), QStringLiteral("--ca"), QuonLocalServices::officeCaFile(),
         QStringLiteral("--data"), QuonLocalServices::officeDataDir(), QStringLiteral("--testca")},
        "finanzamt bereit", nullptr, why);
    return started != QuonLocalService::Start::Failed;  // Other: another office serves this spool already
}

bool issueCertificate(const QString& holder, const QString& pin, const QString& outPath, QString* why)
{
    QByteArray line = pin.toUtf8() + '\n';
    // Names the same CA file and data folder as ensureOffice(), so the certificate comes from the
    // authority the running office uses.
    const bool ok = office().runOnce({QStringLiteral("--ca"), QuonLocalServices::officeCaFile(), QStringLiteral("--data"),
                                      QuonLocalServices::officeDataDir(), QStringLiteral("--testzertifikat"), outPath,
                                      QStringLiteral("--inhaber"), holder},
                                     line, QStringLiteral("Das Finanzamt hat kein Testzertifikat ausgestellt."), why);
    line.fill('\0');
    if (ok)
        kx_logInfo(QStringLiteral("Testzertifikat ausgestellt: %1").arg(QFileInfo(outPath).fileName()));
    return ok;
}

// ---- the online service

const QString SecretService = QStringLiteral("quon-dienst");

QUrl& dienstUrl()
{
    static QUrl url;
    return url;
}

// This run's password of the installation's account, in memory only.
QString& keptPassword()
{
    static QString password;
    return password;
}

// The service serves 127.0.0.1 only; anything else in its address file is not its.
QUrl loopbackUrl(const QByteArray& text)
{
    const QUrl url(QString::fromUtf8(text.trimmed()));
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") && url.port() > 0
                   && url.path().isEmpty()
               ? url
               : QUrl();
}

QUrl startDienst(QString* why)
{
    // True only for a service this program started. When another program runs it, a later call
    // tries the start again and reads the address file anew.
    if (dienst().running())
        return dienstUrl();
    const QString data = QuonLocalServices::dienstDataDir();
    if (!QDir().mkpath(data)) {
        fail(why, QStringLiteral("Der Ordner des Onlinedienstes (%1) kann nicht angelegt werden.").arg(data));
        return QUrl();
    }
    QByteArray line;
    // --with-parent: it ends with this program, even when this one cannot stop it.
    const QuonLocalService::Start started =
        dienst().start({QStringLiteral("--data"), data, QStringLiteral("--with-parent")}, "dienst listening on ", &line, why);
    if (started == QuonLocalService::Start::Failed)
        return QUrl();
    if (started == QuonLocalService::Start::Other) {
        // Another program of this user runs it: that one's address.
        QFile file(QDir(data).filePath(QStringLiteral("address")));
        // Reads at most 200 bytes; a file that cannot be opened gives an empty line, which
        // loopbackUrl() turns into the error below.
        line = file.open(QIODevice::ReadOnly) ? file.readLine(200) : QByteArray();
    }
    const QUrl url = loopbackUrl(line);
    if (url.isEmpty()) {
        // A service left running here would make the next call return the stored address, though
        // none was accepted from this start.
        dienst().stop();
        fail(why, QStringLiteral("Der Onlinedienst auf diesem Rechner nennt keine gültige Adresse."));
        return QUrl();
    }
    dienstUrl() = url;
    kx_logInfo(QStringLiteral("Onlinedienst auf diesem Rechner: %1").arg(url.toString()));
    return url;
}

// The installation's account: named after the user (a name the service
// takes as id too), so that the same account is found again.
QString accountName()
{
    QString name = qEnvironmentVariable("USER");
    // "max@pc" becomes "maxpc"; a name with no permitted character left becomes "lokal", and a
    // long one is cut to 64 characters.
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
    return name.isEmpty() ? QStringLiteral("lokal") : name.left(64);
}

bool dienstAccount(bool renew, QString* name, QString* password, QString* why)
{
    *name = accountName();
    QString& kept = keptPassword();
    if (!renew) {
        // The secret store is asked while memory holds no password. If it yields none either, the
        // call still returns true, with an empty password.
        if (kept.isEmpty())
            kxSecretStore::read(SecretService, *name, kept);
        *password = kept;
        return true;
    }
    const QString data = QuonLocalServices::dienstDataDir();
    if (!QDir().mkpath(data))
        return fail(why, QStringLiteral("Der Ordner des Onlinedienstes (%1) kann nicht angelegt werden.").arg(data));
    quint32 random[8];
    QRandomGenerator::system()->fillRange(random);
    // 8 times 32 bits are 32 bytes, or 43 characters in this encoding without its padding. None of
    // them is a line break, so the password fits the one line the tool is given.
    QByteArray fresh = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    std::fill(std::begin(random), std::end(random), 0u);
    QByteArray input = fresh + '\n';
    // Identity checked: the account is the user's own on their own computer.
    const bool ok = dienst().runOnce({QStringLiteral("--data"), data, QStringLiteral("--set-account"), *name,
                                      QStringLiteral("--account-id"), *name, QStringLiteral("--identity-status"),
                                      QStringLiteral("2")},
                                     input, QStringLiteral("Der Onlinedienst hat das Konto nicht angelegt."), why);
    input.fill('\0');
    // kept is unchanged at this point, so the former password stays in use. runOnce() has logged
    // the reason and put it into why; here it only gets its introduction.
    if (!ok) {
        fresh.fill('\0');
        if (why)
            *why = QStringLiteral("Das Konto im Onlinedienst auf diesem Rechner kann nicht eingerichtet werden: ") + *why;
        return false;
    }
    kept.fill(QLatin1Char('\0'));
    kept = QString::fromLatin1(fresh);
    fresh.fill('\0');
    // Stored after the service has accepted it, so a refused password does not replace the one in
    // the secret store.
    kxSecretStore::store(SecretService, *name, kept);
    *password = kept;
    return true;
}

} // namespace

QString QuonLocalServices::officeProgram()
{
    return office().program();
}

QString QuonLocalServices::officeDataDir()
{
    return ElsterSpool::current().root() + QStringLiteral("/finanzamt");
}

QString QuonLocalServices::officeCaFile()
{
    return officeDataDir() + QStringLiteral("/testca.pem");
}

bool QuonLocalServices::officeRunning()
{
    return office().running();
}

QString QuonLocalServices::dienstDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/dienst");
}

bool QuonLocalServices::dienstRunning()
{
    return dienst().running();
}

void QuonLocalServices::install()
{
    ElsterSpool::setOfficeHook(ensureOffice);
    ElsterSpool::setTestCertificateHook(
        [](const QString& holder, const QString& pin, const QString& outPath, QString* why) {
            if (!ownSpool())
                return fail(why, QStringLiteral("Testzertifikate stellt nur das Finanzamt auf diesem Rechner aus; "
                                                "für den eingestellten Übertragungsordner ist es nicht zuständig."));
            return issueCertificate(holder, pin, outPath, why);
        });
    kxCloudAccessManager::getInstance()->setLocalService({startDienst, dienstAccount});
    // aboutToQuit comes while qApp still exists, which the waiting in stop() and the processes'
    // parent rely on. If shutdown() was called before, the second run finds no process to end.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { shutdown(); });
}

void QuonLocalServices::shutdown()
{
    ElsterSpool::setOfficeHook(nullptr);
    ElsterSpool::setTestCertificateHook(nullptr);
    kxCloudAccessManager::getInstance()->setLocalService({});
    office().stop();
    dienst().stop();
    dienstUrl() = QUrl();
    keptPassword().fill(QLatin1Char('\0'));
    keptPassword().clear();
}

#include "localservices.h"

#include <platform/core/optionsglobal.h>
#include <platform/elster/elsterspool.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace {

QPointer<QProcess>& office()
{
    static QPointer<QProcess> process;
    return process;
}

bool ownSpool()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSpool"), QStringLiteral("Printer")).toQString().isEmpty();
}

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    kx_logWarning(text);
    return false;
}

// Starts the office on the program's own spool; true when it (or another
// office on that spool) is ready.
bool ensureOffice(const ElsterSpool& spool, QString* why)
{
    if (!ownSpool() || QuonLocalServices::officeRunning())
        return true;
    const QString program = QuonLocalServices::officeProgram();
    if (program.isEmpty())
        return fail(why, QStringLiteral("Das Finanzamt auf diesem Rechner (finanzamt) wurde nicht gefunden; "
                                        "es gehört neben das Programm."));
    auto* p = new QProcess(qApp);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(program, {QStringLiteral("--spool"), spool.root(), QStringLiteral("--ca"), QuonLocalServices::officeCaFile(),
                       QStringLiteral("--data"), QuonLocalServices::officeDataDir(), QStringLiteral("--testca")});
    // Making the certification authority the first time takes a moment.
    QDeadlineTimer ready(60000);
    bool started = p->waitForStarted(30000);
    while (started && !p->canReadLine() && p->state() == QProcess::Running && !ready.hasExpired())
        p->waitForReadyRead(200);
    if (started && p->canReadLine() && p->readLine().startsWith("finanzamt bereit")) {
        office() = p;
        kx_logInfo(QStringLiteral("Finanzamt auf diesem Rechner gestartet (%1)").arg(spool.root()));
        return true;
    }
    p->waitForFinished(5000);
    const bool other = p->state() == QProcess::NotRunning && p->exitCode() == 3;
    const QString error = QString::fromUtf8(p->readAllStandardError()).trimmed();
    p->kill();
    p->waitForFinished(5000);
    p->deleteLater();
    if (other)
        return true;  // another office serves this spool already
    return fail(why, QStringLiteral("Das Finanzamt auf diesem Rechner konnte nicht gestartet werden%1")
                         .arg(error.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + error));
}

bool issueCertificate(const QString& holder, const QString& pin, const QString& outPath, QString* why)
{
    const QString program = QuonLocalServices::officeProgram();
    if (program.isEmpty())
        return fail(why, QStringLiteral("Das Finanzamt auf diesem Rechner (finanzamt) wurde nicht gefunden."));
    QProcess p;
    p.start(program, {QStringLiteral("--ca"), QuonLocalServices::officeCaFile(), QStringLiteral("--data"),
                      QuonLocalServices::officeDataDir(), QStringLiteral("--testzertifikat"), outPath,
                      QStringLiteral("--inhaber"), holder});
    if (!p.waitForStarted(30000))
        return fail(why, QStringLiteral("Das Finanzamt auf diesem Rechner konnte nicht gestartet werden."));
    // The PIN goes through the pipe only, never onto a command line.
    QByteArray line = pin.toUtf8() + '\n';
    p.write(line);
    line.fill('\0');
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString error = QString::fromUtf8(p.readAllStandardError()).trimmed().remove(QStringLiteral("finanzamt: "));
        p.kill();
        return fail(why, error.isEmpty() ? QStringLiteral("Das Finanzamt hat kein Testzertifikat ausgestellt.") : error);
    }
    kx_logInfo(QStringLiteral("Testzertifikat ausgestellt: %1").arg(QFileInfo(outPath).fileName()));
    return true;
}

} // namespace

QString QuonLocalServices::officeProgram()
{
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList candidates{dir + QStringLiteral("/finanzamt"), dir + QStringLiteral("/../tools/finanzamt/finanzamt")};
#ifdef QUON_TOOLS_BUILD_DIR
    candidates << QStringLiteral(QUON_TOOLS_BUILD_DIR "/finanzamt/finanzamt");
#endif
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable() && QFileInfo(c).isFile())
            return QFileInfo(c).canonicalFilePath();
    return QString();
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
    return office() && office()->state() == QProcess::Running;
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
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { shutdown(); });
}

void QuonLocalServices::shutdown()
{
    ElsterSpool::setOfficeHook(nullptr);
    ElsterSpool::setTestCertificateHook(nullptr);
    if (QProcess* p = office()) {
        p->terminate();
        if (!p->waitForFinished(10000))
            p->kill();
        p->waitForFinished(5000);
        delete p;
    }
}

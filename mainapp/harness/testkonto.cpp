/*
 * Logs into a test account whose name and password come from a text file. kx_loginTestKonto reads
 * the file, points the cloud options at the test service through kxCloudServers, has the access
 * manager reload them and logs in. A scope guard over optionKeys puts the options back, so the
 * choice lasts for this one login.
 */
#include <mainapp/harness/testkonto.h>

#include <platform/core/optionsglobal.h>
#include <platform/system/log.h>

#include <QFile>

namespace {

const QString Cloud = QStringLiteral("Cloud");

QString line(QFile& f, const QByteArray& prefix)
{
    // Reads on from the file's current position, so the calls must follow the order of the lines
    // in the file.
    QByteArray bytes = f.readLine();
    if (bytes.startsWith(prefix))
        bytes.remove(0, prefix.size());
    const QString text = QString::fromUtf8(bytes.trimmed());
    // Overwrites the raw bytes, which hold the password on the second call.
    bytes.fill('\0');
    return text;
}

} // namespace

QString TestKonto::dateiname()
{
    return QStringLiteral("testkonto.txt");
}

bool kx_readTestKonto(const QString& path, TestKonto& konto)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    konto.name = line(f, "konto=");
    konto.passwort = line(f, "password=");
    return true;
}

kxCloudServers& kxCloudServers::instance()
{
    static kxCloudServers servers;
    return servers;
}

void kxCloudServers::setServer(int server)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(server), QStringLiteral("Server"), Cloud);
    const QString test = kxOptionsGlobal::getOptionData(QStringLiteral("TestBaseUrl"), Cloud).toQString();
    // Without a test address BaseUrl stays as it is; server 1 never touches it, so restoring it
    // falls to the guard.
    if (server == 2 && !test.isEmpty())
        kxOptionsGlobal::updateOptionData(DatenTyp(test), QStringLiteral("BaseUrl"), Cloud);
}

void kxCloudServers::setMembershipTestMode(int mode)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(mode), QStringLiteral("MembershipTestMode"), Cloud);
}

QList<QPair<QString, QString>> kxCloudServers::optionKeys()
{
    // Has to name each option the two setters write, since the guard restores just these.
    return {{QStringLiteral("Server"), Cloud}, {QStringLiteral("MembershipTestMode"), Cloud}, {QStringLiteral("BaseUrl"), Cloud}};
}

bool kx_loginTestKonto(const QString& path, kxCloudAccessManager::Error& error)
{
    TestKonto konto;
    if (!kx_readTestKonto(path, konto)) {
        kx_logWarning(QStringLiteral("%1 konnte nicht geöffnet werden").arg(path));
        return false;
    }
    kxCloudAccessManager* service = kxCloudAccessManager::getInstance();
    {
        // The test service for this login only: the user's choice of
        // service is back in the options however the login ends.
        const kxOptionsScopeGuard restore(kxCloudServers::optionKeys());
        kxCloudServers::instance().setServer(2);
        kxCloudServers::instance().setMembershipTestMode(1);
        service->reloadOptions();
        error = service->login(konto.name, konto.passwort);
    }
    konto.passwort.fill(QLatin1Char('\0'));
    if (!error.isOk()) {
        // The guard has already restored the options here, so the client goes back to them; after
        // a successful login this is left out and the session stays on the test service.
        service->reloadOptions();
        kx_logError(QStringLiteral("loginToAst failed"));
        return false;
    }
    return true;
}

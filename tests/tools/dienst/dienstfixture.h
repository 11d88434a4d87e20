#pragma once
// A running stand-in service for a test: a data folder with the accounts a
// test names (salted hashes, never a clear password on disk), a test
// certificate authority and a server certificate made with OpenSSL at run
// time, and the service started on a free port of 127.0.0.1.
#include <platform/casefile/casepassword.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/appcontext.h>
#include <platform/services/literaltext.h>
#include <tests/support/testmain.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <memory>

// The cloud client's error types in data tables, printed as their numbers.
using ErrorType = kxCloudAccessManager::Error::ErrorType;
Q_DECLARE_METATYPE(ErrorType)

namespace QTest {
template <>
inline char* toString(const ErrorType& type)
{
    return qstrdup(QByteArray::number(int(type)).constData());
}
} // namespace QTest

struct DienstAccount {
    QString id;
    QString name;
    QString password;
    int identityStatus = 0;
};

class DienstCertificates
{
public:
    // CA, a server certificate it signed for 127.0.0.1, and a foreign
    // self-signed one for the same address. False when OpenSSL failed.
    bool make(const QString& dir)
    {
        m_dir = dir;
        const QString cnf = path(QStringLiteral("san.cnf"));
        QFile f(cnf);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        f.close();
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), path("ca.pem"),
                                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=quon test CA")})
            && run(QStringList{QStringLiteral("req")} + ec
                   + QStringList{QStringLiteral("-keyout"), path("server.key"), QStringLiteral("-out"),
                                 path("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
            && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"),
                    QStringLiteral("-CA"), path("ca.pem"), QStringLiteral("-CAkey"), path("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), cnf, QStringLiteral("-out"), path("server.pem")})
            && run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-keyout"), path("foreign.key"), QStringLiteral("-out"),
                                 path("foreign.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    }
    QString path(const QString& name) const { return QDir(m_dir).filePath(name); }
    QString path(const char* name) const { return path(QString::fromLatin1(name)); }

private:
    static bool run(const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(2000);
            return false;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("openssl: %s", p.readAll().constData());
            return false;
        }
        return true;
    }
    QString m_dir;
};

class DienstProcess
{
public:
    ~DienstProcess() { stop(); }

    static void writeAccounts(const QString& dataDir, const QList<DienstAccount>& accounts)
    {
        QJsonArray list;
        for (const DienstAccount& a : accounts) {
            list.append(QJsonObject{{QStringLiteral("id"), a.id},
                                    {QStringLiteral("name"), a.name},
                                    {QStringLiteral("passwordHash"), CasePassword::makeVerifier(a.password, 1000)},
                                    {QStringLiteral("identityStatus"), a.identityStatus}});
        }
        QFile f(QDir(dataDir).filePath(QStringLiteral("accounts.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("accounts"), list}}).toJson());
    }

    // Starts the service; the port it printed is port() afterwards (0 on failure).
    bool start(const QString& dataDir, const QString& cert, const QString& key, const QStringList& extra = {})
    {
        m_port = 0;
        QStringList args{QStringLiteral("--data"), dataDir};
        if (!cert.isEmpty())
            args << QStringLiteral("--cert") << cert << QStringLiteral("--key") << key;
        args << extra;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QuonTest::builtFile("tools/dienst/dienst"), args);
        if (!m_process.waitForStarted(30000))
            return false;
        static const QRegularExpression re(QStringLiteral("^dienst listening on https?://127\\.0\\.0\\.1:(\\d+)"));
        // Its first line, once it listens: on a loaded machine that can take long.
        QDeadlineTimer ready(60000);
        while (!m_process.canReadLine() && !ready.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(1000);
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(m_process.readLine()));
        m_port = m.hasMatch() ? m.captured(1).toInt() : 0;
        return m_port > 0;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    int port() const { return m_port; }
    // The CPU time the service has used so far, in ms (user and system,
    // from /proc): unlike the wall clock, it does not grow when other work
    // loads the machine. -1 when it cannot be read.
    qint64 cpuMs() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        // The fields after the command name, which stands in parentheses.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return -1;
        const long ticks = sysconf(_SC_CLK_TCK);
        return ticks > 0 ? (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / ticks : -1;
    }
    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

private:
    QProcess m_process;
    int m_port = 0;
};

// Errors of the service's own a test chooses (DIENST_TEST_ERRORS): made
// before the service starts (it reads the variable once), then fail() makes
// the calls matching a pattern ("<method> <address>") answer an error with
// the text, clear() lets them through again. The text of a service with
// markup and a macro, to be shown exactly as it stands. While it lives,
// messages expand their macros as in the program (its start-up installs the
// same replacement and literal marker), so a text that is not marked
// literal shows expanded.
class DienstTestErrors
{
public:
    static QString oddText() { return QStringLiteral("k$TR(speichern)k<b>x"); }
    // How it stands in a message once escaped for rich text.
    static QString oddShown() { return QStringLiteral("k$TR(speichern)k&lt;b&gt;x"); }

    DienstTestErrors()
        : m_file(QDir(m_dir.path()).filePath(QStringLiteral("testerrors.json"))),
          m_before(qgetenv("DIENST_TEST_ERRORS")), m_had(qEnvironmentVariableIsSet("DIENST_TEST_ERRORS"))
    {
        qputenv("DIENST_TEST_ERRORS", QFile::encodeName(m_file));
        KltServices::setMacroReplacer([](const QString& t) { return kx_replaceMacroText(t, nullptr, nullptr); });
        KltServices::setMacroLiteral([](const QString& t) { return kx_macroLiteral(t); });
    }
    ~DienstTestErrors()
    {
        KltServices::setMacroReplacer(nullptr);
        KltServices::setMacroLiteral(nullptr);
        clear();
        if (m_had)
            qputenv("DIENST_TEST_ERRORS", m_before);
        else
            qunsetenv("DIENST_TEST_ERRORS");
    }
    DienstTestErrors(const DienstTestErrors&) = delete;
    DienstTestErrors& operator=(const DienstTestErrors&) = delete;

    bool fail(const QString& callPattern, const QString& text = oddText(), int status = 500,
              const QString& code = QStringLiteral("test"))
    {
        QFile f(m_file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("call"), callPattern}, {QStringLiteral("status"), status},
                                          {QStringLiteral("error"), code}, {QStringLiteral("text"), text}})
                    .toJson());
        return f.flush();
    }
    void clear() { QFile::remove(m_file); }

private:
    QTemporaryDir m_dir;
    QString m_file;
    QByteArray m_before;
    bool m_had;
};

// Points the cloud options at the service (for this process only).
inline void setCloudOptions(const QString& baseUrl, const QString& caFile, int stallMs, const QString& clientId)
{
    const QString section = QStringLiteral("Cloud");
    kxOptionsGlobal::updateOptionDataNotPersistent(baseUrl, QStringLiteral("BaseUrl"), section);
    kxOptionsGlobal::updateOptionDataNotPersistent(caFile, QStringLiteral("CaFile"), section);
    kxOptionsGlobal::updateOptionDataNotPersistent(stallMs, QStringLiteral("StallTimeoutMs"), section);
    kxOptionsGlobal::updateOptionDataNotPersistent(clientId, QStringLiteral("ClientId"), section);
}

// The shared ground of the service's own tests: a scratch root holding the
// option store and the certificates (made once per test class), a fresh
// data folder per test, files written there and read back.
namespace DienstBench {

// For initTestCase: standard paths in test mode, the option store in the root, the certificates made.
inline bool prepareRoot(const QTemporaryDir& root, DienstCertificates& certs)
{
    QStandardPaths::setTestModeEnabled(true);
    if (!root.isValid())
        return false;
    kxOptionsGlobal::setStorePath(QDir(root.path()).filePath(QStringLiteral("options.ini")));
    return certs.make(root.path());
}

// For init: a data folder of its own below the root ("data1", "data2", …) holding the accounts.
inline QString freshData(const QTemporaryDir& root, const QList<DienstAccount>& accounts,
                         const QString& prefix = QStringLiteral("data"))
{
    static int run = 0;
    const QString data = QDir(root.path()).filePath(prefix + QString::number(++run));
    if (!QDir().mkpath(data))
        return QString();
    DienstProcess::writeAccounts(data, accounts);
    return data;
}

// The service started on the data, the cloud options pointed at it for
// anna's installation "pc-anna".
inline bool start(std::unique_ptr<DienstProcess>& service, const QString& data, const DienstCertificates& certs,
                  const QStringList& extra = {}, int stallMs = 5000)
{
    service = std::make_unique<DienstProcess>();
    if (!service->start(data, certs.path("server.pem"), certs.path("server.key"), extra))
        return false;
    setCloudOptions(service->baseUrl(), certs.path("ca.pem"), stallMs, QStringLiteral("pc-anna"));
    return true;
}

// A file of the root with the bytes; its path, empty when it could not be written.
inline QString writeFile(const QTemporaryDir& root, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(root.path()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace DienstBench

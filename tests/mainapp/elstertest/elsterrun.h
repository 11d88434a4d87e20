#pragma once
// What the ELSTER roads share: the run's folders, the test certificate and
// its CA, the local tax office on its spool, the stand-in service on a free
// port with an account made for the run, the test configuration in the run's
// temporary folder (named by QUON_ELSTER_TESTKONFIG), the user's options and
// quon started as a process of its own in the run's home.
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

struct ElsterRun {
    QTemporaryDir base;
    QString pki = dir("pki"), spool = dir("spool"), amtData = dir("finanzamt"), home = dir("home"),
            config = dir("config"), data = dir("data"), tmp = dir("tmp"), faelle = dir("faelle"),
            dienstData = dir("dienst"), dienstPki = dir("dienstpki");
    QString log = base.filePath(QStringLiteral("quon.log"));
    QString optionsFile = config + QStringLiteral("/quon/quon/options.ini");
    // The service account's password, new in every run.
    QString password = QString::number(QRandomGenerator::global()->generate64(), 36);
    QString logText;  // the log of the last run
    ElsterTestPki::FinanzamtProcess amt;
    DienstCertificates certs;
    DienstProcess dienst;

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString dir(const char* name)
    {
        const QString p = base.filePath(QLatin1String(name));
        QDir().mkpath(p);
        return p;
    }

    // The office on its spool (its data folder prepared before, where a
    // run lays deviations beside), after the certificate and CA were made.
    bool startOffice() { return amt.start(spool, QDir(pki).filePath(QStringLiteral("ca.pem")), amtData); }
    // The stand-in service with the run's account.
    bool startService()
    {
        if (!certs.make(dienstPki))
            return false;
        DienstProcess::writeAccounts(dienstData, {{"k1", "elster-test@example.invalid", password, 2}});
        return dienst.start(dienstData, certs.path("server.pem"), certs.path("server.key"));
    }
    void writeTestConfiguration()
    {
        QSettings conf(QDir(tmp).filePath(QStringLiteral("elstertest.ini")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("Zertifikat/Pfad"), QDir(pki).filePath(QStringLiteral("user.pfx")));
        conf.setValue(QStringLiteral("Zertifikat/PIN"), QStringLiteral("123456"));
    }
    // The user's options every road starts from: the transport's spool, the
    // user's own certificate and manufacturer id, the service's CA.
    void writeUserOptions(QSettings& options)
    {
        options.setValue("Printer/ElsterSpool", spool);
        options.setValue("Printer/ElsterAntwortZeit", 20000);
        options.setValue("Printer/ElsterSigPath", home + "/mein-zertifikat.pfx");
        options.setValue("Printer/HerstellerID", "74931");
        options.setValue("Printer/Abgabeart", 1);
        options.setValue("Cloud/CaFile", certs.path("ca.pem"));
    }

    // quon on the case with the arguments; empty when it ended with 0, else
    // its log and output.
    QString runQuon(const QStringList& args, const QString& casePath, int timeoutMs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_DATA_HOME", data);
        env.insert("TMPDIR", tmp);
        env.insert("QUON_ELSTER_TESTKONFIG", QDir(tmp).filePath(QStringLiteral("elstertest.ini")));
        QProcess quon;
        quon.setProcessEnvironment(env);
        quon.setWorkingDirectory(tmp);
        quon.setProcessChannelMode(QProcess::MergedChannels);
        quon.start(QuonTest::builtFile("mainapp/quon"), args + QStringList{"-LOG=" + log, casePath});
        const bool done = quon.waitForFinished(timeoutMs);
        logText = QString::fromUtf8(readAll(log));
        const QString out = logText + "\n" + QString::fromUtf8(quon.readAll());
        return done && quon.exitStatus() == QProcess::NormalExit && quon.exitCode() == 0 ? QString() : out;
    }
};

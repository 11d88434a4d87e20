#pragma once
// The local tax office of a road: test certificates in "pki" of the road's
// folder, the spool folder "spool" the program hands its transmissions to,
// the office's data in "finanzamt" (an assessment's deviations among them),
// and the office process started on them. Each step answers false when it
// failed, for the test to QVERIFY.
#include <platform/core/optionsglobal.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elster/elsterkrypto.h>
#include <tests/platform/elster/elstertestpki.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class TaxOfficeRun
{
public:
    explicit TaxOfficeRun(const QString& folder) : m_dir(folder) {}

    // The folders and, unless told otherwise, the CA and the user's certificate (user.pfx).
    bool prepare(bool certificates = true)
    {
        return QDir().mkpath(pki()) && QDir().mkpath(data()) && (!certificates || ElsterTestPki::make(pki()));
    }
    // The office assesses the field of a data path by cents more (fewer when negative).
    bool deviate(const QString& dataPath, qint64 cents)
    {
        QString kz;
        for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle())
            if (f.datenpfad == dataPath)
                kz = f.kennzahl;
        return !kz.isEmpty() && writeData(QStringLiteral("abweichungen.json"),
                                          QJsonDocument(QJsonObject{{kz, cents}}).toJson());
    }
    bool writeData(const QString& name, const QByteArray& content)
    {
        QFile f(data(name));
        return QDir().mkpath(QFileInfo(f).absolutePath()) && f.open(QIODevice::WriteOnly)
               && f.write(content) == content.size();
    }
    bool start() { return m_office.start(spool(), pki(QStringLiteral("ca.pem")), data()); }
    // The program hands its transmissions to the office's spool (for this
    // run, not stored), signed with the user's certificate when asked.
    void useInProgram(bool signWithUserCertificate = false) const
    {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool()), QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
        if (signWithUserCertificate)
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(pki(QStringLiteral("user.pfx"))), QStringLiteral("ElsterSigPath"),
                                                           QStringLiteral("Printer"));
    }

    // A certificate of the office's folder with its PIN, as the transport
    // signs with it; the user's (user.pfx) unless named.
    kltElsterCertificate certificate(const QString& file = QStringLiteral("user.pfx"),
                                     const QString& pin = QStringLiteral("123456")) const
    {
        kltElsterCertificate c;
        c.setConfiguration(ElsterAPI::CertificateConfiguration(ElsterAPI::CertificateMedium(pki(file)), pin));
        return c;
    }
    // What the office received, a line of JSON per transmission, and the first one.
    QStringList protocol() const
    {
        QFile f(data(QStringLiteral("protokoll.jsonl")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QJsonObject firstReceived() const { return QJsonDocument::fromJson(protocol().value(0).toUtf8()).object(); }
    // The next test starts without what the office received and deviated before.
    void forget() const
    {
        QFile::remove(data(QStringLiteral("protokoll.jsonl")));
        QFile::remove(data(QStringLiteral("abweichungen.json")));
    }

    QString pki(const QString& name = QString()) const { return path(QStringLiteral("pki"), name); }
    QString spool() const { return m_dir.filePath(QStringLiteral("spool")); }
    QString data(const QString& name = QString()) const { return path(QStringLiteral("finanzamt"), name); }
    ElsterTestPki::FinanzamtProcess& process() { return m_office; }

private:
    QString path(const QString& folder, const QString& name) const
    {
        return name.isEmpty() ? m_dir.filePath(folder) : QDir(m_dir.filePath(folder)).filePath(name);
    }

    QDir m_dir;
    ElsterTestPki::FinanzamtProcess m_office;
};

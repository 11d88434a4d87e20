#pragma once
// Test certificates made at run time: a CA, and PKCS#12 files of users it
// signed (valid or expired) or of a foreign CA, each protected by a PIN.
// Also a running local tax office on a spool folder of the test.
#include <tests/support/testmain.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <initializer_list>

namespace ElsterTestPki {

inline EVP_PKEY* newKey()
{
    return EVP_RSA_gen(2048);
}

inline X509* newCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, long fromSecs, long toSecs,
                     bool ca)
{
    X509* x = X509_new();
    X509_set_version(x, 2);
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), fromSecs);
    X509_gmtime_adj(X509_getm_notAfter(x), toSecs);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints,
                                              ca ? "critical,CA:TRUE" : "CA:FALSE");
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
    if (ca) {
        ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256());
    return x;
}

inline bool writePem(const QString& path, X509* cert)
{
    BIO* b = BIO_new_file(path.toLocal8Bit().constData(), "wb");
    const bool ok = b && PEM_write_bio_X509(b, cert) == 1;
    BIO_free(b);
    return ok;
}

inline bool writeP12(const QString& path, EVP_PKEY* key, X509* cert, X509* ca, const char* pin)
{
    STACK_OF(X509)* chain = sk_X509_new_null();
    sk_X509_push(chain, ca);
    PKCS12* p12 = PKCS12_create(pin, "quon test", key, cert, chain, 0, 0, 0, 0, 0);
    sk_X509_free(chain);
    BIO* b = BIO_new_file(path.toLocal8Bit().constData(), "wb");
    const bool ok = p12 && b && i2d_PKCS12_bio(b, p12) == 1;
    BIO_free(b);
    PKCS12_free(p12);
    return ok;
}

// In dir: ca.pem, and user.pfx (valid), expired.pfx, foreign.pfx (other
// CA), each with PIN "123456".
inline bool make(const QString& dir)
{
    EVP_PKEY* caKey = newKey();
    X509* ca = newCert(caKey, "quon Test-CA", nullptr, nullptr, -3600, 86400, true);
    EVP_PKEY* userKey = newKey();
    X509* user = newCert(userKey, "Erika Musterfrau", ca, caKey, -3600, 86400, false);
    X509* old = newCert(userKey, "Erika Musterfrau", ca, caKey, -7200, -3600, false);
    EVP_PKEY* otherKey = newKey();
    X509* other = newCert(otherKey, "Fremde CA", nullptr, nullptr, -3600, 86400, true);
    X509* foreign = newCert(userKey, "Erika Musterfrau", other, otherKey, -3600, 86400, false);
    const bool ok = writePem(QDir(dir).filePath(QStringLiteral("ca.pem")), ca)
                    && writeP12(QDir(dir).filePath(QStringLiteral("user.pfx")), userKey, user, ca, "123456")
                    && writeP12(QDir(dir).filePath(QStringLiteral("expired.pfx")), userKey, old, ca, "123456")
                    && writeP12(QDir(dir).filePath(QStringLiteral("foreign.pfx")), userKey, foreign, other, "123456");
    for (X509* x : {ca, user, old, other, foreign})
        X509_free(x);
    for (EVP_PKEY* k : {caKey, userKey, otherKey})
        EVP_PKEY_free(k);
    return ok;
}

// In dir: ca.pem and one PKCS#12 file per (file name, holder) of the same
// CA, each with its PIN; an organisation's certificate names it.
struct Holder {
    const char* file;
    const char* name;
    const char* pin;
    const char* organisation = nullptr;
};
inline bool makeHolders(const QString& dir, std::initializer_list<Holder> holders)
{
    EVP_PKEY* caKey = newKey();
    X509* ca = newCert(caKey, "quon Test-CA", nullptr, nullptr, -3600, 86400, true);
    bool ok = writePem(QDir(dir).filePath(QStringLiteral("ca.pem")), ca);
    for (const Holder& h : holders) {
        EVP_PKEY* key = newKey();
        X509* x = X509_new();
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), long(qHash(QByteArray(h.file)) & 0x7fffffff));
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 86400L * 400);
        X509_set_pubkey(x, key);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(h.name), -1, -1, 0);
        if (h.organisation)
            X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(h.organisation),
                                       -1, -1, 0);
        X509_set_issuer_name(x, X509_get_subject_name(ca));
        X509_sign(x, caKey, EVP_sha256());
        ok = ok && writeP12(QDir(dir).filePath(QLatin1String(h.file)), key, x, ca, h.pin);
        X509_free(x);
        EVP_PKEY_free(key);
    }
    X509_free(ca);
    EVP_PKEY_free(caKey);
    return ok;
}

// The tax office as a process of the test.
class FinanzamtProcess
{
public:
    ~FinanzamtProcess() { stop(); }
    bool start(const QString& spool, const QString& ca, const QString& data)
    {
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QuonTest::builtFile("tools/finanzamt/finanzamt"), {QStringLiteral("--spool"), spool, QStringLiteral("--ca"), ca,
                                                   QStringLiteral("--data"), data});
        if (!m_p.waitForStarted(30000))
            return false;
        QDeadlineTimer ready(60000);
        while (!m_p.canReadLine() && !ready.hasExpired() && m_p.state() == QProcess::Running)
            m_p.waitForReadyRead(1000);
        return m_p.readLine().startsWith("finanzamt bereit");
    }
    void stop()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        m_p.terminate();
        if (!m_p.waitForFinished(5000)) {
            m_p.kill();
            m_p.waitForFinished(2000);
        }
    }

private:
    QProcess m_p;
};

// Runs pdftotext on PDF bytes; the text, empty when it failed.
inline QString pdfText(const QByteArray& pdf, const QString& dir)
{
    const QString in = QDir(dir).filePath(QStringLiteral("probe.pdf"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), in, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    // The typesetter joins "fi" and "fl" into ligatures.
    return QString::fromUtf8(p.readAllStandardOutput())
        .replace(QChar(0xFB01), QLatin1String("fi"))
        .replace(QChar(0xFB02), QLatin1String("fl"));
}

} // namespace ElsterTestPki

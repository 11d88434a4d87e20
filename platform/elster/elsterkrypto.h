#pragma once
// Cryptography of the ELSTER transport, through OpenSSL: signing a data
// set with a PKCS#12 certificate (CMS), checking such a signature against a
// CA, and the retrieval key pair with which the tax office encrypts the
// assessment data set of a return (RSA-OAEP wrapping an AES-256-GCM key).
#include "elsterapi.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ElsterKrypto {

// Signs data with the certificate in the PKCS#12 bytes (CMS, DER, content
// included). False with a German error for a wrong PIN, an expired or not
// yet valid certificate, or unreadable bytes.
bool signCms(const QByteArray& p12, const QByteArray& pin, const QByteArray& data, QByteArray& cms,
             QString& subject, QString& error);
// Checks a CMS signature against the CA (PEM) and answers the signed content
// and the signer's common name.
bool verifyCms(const QByteArray& cms, const QByteArray& caPem, QByteArray& content, QString& subject,
               QString& error);

// What a certificate says of itself: its holder's common name, whether it
// names an organisation, and its validity.
struct CertificateFacts {
    QString holder;
    QString organisation;
    QDateTime notBefore;
    QDateTime notAfter;
};
// Reads the holder's certificate from PKCS#12 bytes. With a PIN the file is
// opened with it (a wrong PIN is an error); without one only a certificate
// kept unencrypted in the file can be read. False with a German error.
bool readCertificate(const QByteArray& p12, const QByteArray& pin, CertificateFacts& facts, QString& error);

// A new retrieval key pair (PEM).
bool makeKeyPair(QByteArray& publicPem, QByteArray& privatePem);
// The id of a public key: the first 32 hex digits of its SHA-256.
QString keyId(const QByteArray& publicPem);
bool encryptFor(const QByteArray& publicPem, const QByteArray& plain, QByteArray& sealed);
bool decryptWith(const QByteArray& privatePem, const QByteArray& sealed, QByteArray& plain);

} // namespace ElsterKrypto

// A certificate chosen for a transmission. An empty one sends without a
// signature.
class kltElsterCertificate
{
public:
    kltElsterCertificate() = default;
    void setConfiguration(const ElsterAPI::CertificateConfiguration& configuration) { m_config = configuration; }
    ElsterAPI::CertificateConfiguration& configuration() { return m_config; }
    const ElsterAPI::CertificateConfiguration& configuration() const { return m_config; }
    bool isEmpty() const { return m_config.getMedium().isEmpty(); }
    ElsterAPI::CertificateMedium getMedium() const { return m_config.getMedium(); }
    // Signs with the configured PIN, which is wiped afterwards either way.
    bool sign(const QByteArray& data, QByteArray& cms, QString& subject, QString& error);

private:
    ElsterAPI::CertificateConfiguration m_config;
};

class kltElsterCertificateInfo
{
public:
    // The certificate chosen in the certificate list (registryIndex -1), or
    // the list's item of that number; without a PIN, which is asked when
    // sending. Empty when none is chosen.
    static kltElsterCertificate getCertificate(bool mitPin, int registryIndex, bool frage);
};

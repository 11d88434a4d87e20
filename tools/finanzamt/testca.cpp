/*
 * Creates a self-signed certificate authority and issues PKCS#12 test certificates from it, using
 * OpenSSL for the cryptography and Qt for the files. ensure writes the authority's key and
 * certificate to disk; issue calls it first, loads both back, makes a fresh key for the holder and
 * has makeCert sign it with the authority's key. Nothing is kept in memory between calls. Failures
 * come back as false with a German sentence in why.
 */
#include "testca.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// ensure writes the key and issue reads it through this one name, so the two cannot drift apart.
QString keyPath(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("testca-schluessel.pem"));
}

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
        // X509_add_ext stores a copy at the end (-1), so ext still belongs to this function and
        // has to be freed.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// A certificate for the key, named `cn`, issued by issuer (itself when null).
Cert makeCert(EVP_PKEY* key, const QString& cn, X509* issuer, EVP_PKEY* issuerKey, long days, bool ca)
{
    Cert x(X509_new(), X509_free);
    // The field counts from zero: 2 means X.509 v3, the version that allows the extensions added
    // below.
    X509_set_version(x.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear, DER needs no extra zero byte to keep the number positive: a first
    // byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
    BN_free(bn);
    // Starting an hour back lets a computer whose clock is a little slow accept the certificate at
    // once.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), days * 86400L);
    X509_set_pubkey(x.get(), key);
    const QByteArray name = cn.toUtf8();
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(name.constData()), -1, -1, 0);
    // The subject has to be filled in before this, because a self-signed certificate copies its
    // own subject as issuer.
    X509_set_issuer_name(x.get(), issuer ? X509_get_subject_name(issuer) : X509_get_subject_name(x.get()));
    addExtension(x.get(), issuer ? issuer : x.get(), NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
    if (ca)
        addExtension(x.get(), x.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The signature covers the fields set above, so it comes last; a later change to them would
    // make verification fail.
    X509_sign(x.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return x;
}

bool writeFile(const QString& path, const QByteArray& data, QString* why)
{
    // QSaveFile writes to a temporary file and replaces path only in commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return fail(why, QStringLiteral("%1 kann nicht geschrieben werden.").arg(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    // data points into the BIO's own buffer; the QByteArray copies it and so may outlive the BIO.
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

} // namespace

bool FinanzamtTestCa::ensure(const QString& dataDir, const QString& caPath, QString* why)
{
    // An existing certificate ends the call before the key is looked at; issue finds out whether
    // the key can be loaded.
    if (QFileInfo::exists(caPath))
        return true;
    if (!QDir().mkpath(dataDir))
        return fail(why, QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(dataDir));
    Key key(EVP_RSA_gen(2048), EVP_PKEY_free);
    if (!key)
        return fail(why, QStringLiteral("Der Schlüssel der Test-Zertifizierungsstelle kann nicht erzeugt werden."));
    Cert ca = makeCert(key.get(), QStringLiteral("Test-Zertifizierungsstelle des lokalen Finanzamts"), nullptr, nullptr,
                       3650, true);
    Bio keyOut(BIO_new(BIO_s_mem()), BIO_free);
    Bio certOut(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher is passed, so the key's PEM is unencrypted and issue reads it back without a
    // passphrase.
    if (PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_X509(certOut.get(), ca.get()) != 1)
        return fail(why, QStringLiteral("Die Test-Zertifizierungsstelle kann nicht gespeichert werden."));
    // The key first: a certificate without its key would never issue.
    return writeFile(keyPath(dataDir), bioBytes(keyOut.get()), why) && writeFile(caPath, bioBytes(certOut.get()), why);
}

bool FinanzamtTestCa::issue(const QString& dataDir, const QString& caPath, const QString& holder, const QByteArray& pin,
                            const QString& outPath, QString* why)
{
    if (holder.trimmed().isEmpty())
        return fail(why, QStringLiteral("Für ein Testzertifikat ist der Name des Inhabers nötig."));
    if (pin.size() < 6)
        return fail(why, QStringLiteral("Die PIN muss mindestens sechs Zeichen haben."));
    if (!ensure(dataDir, caPath, why))
        return false;
    Bio caIn(BIO_new_file(QFile::encodeName(caPath).constData(), "rb"), BIO_free);
    Bio keyIn(BIO_new_file(QFile::encodeName(keyPath(dataDir)).constData(), "rb"), BIO_free);
    // A file that cannot be opened gives a null object just like one that cannot be parsed, so the
    // single check below covers both cases for both files.
    Cert ca(caIn ? PEM_read_bio_X509(caIn.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
    Key caKey(keyIn ? PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    if (!ca || !caKey)
        return fail(why, QStringLiteral("Die Test-Zertifizierungsstelle des Finanzamts ist nicht lesbar."));
    Key key(EVP_RSA_gen(2048), EVP_PKEY_free);
    if (!key)
        return fail(why, QStringLiteral("Der Schlüssel des Testzertifikats kann nicht erzeugt werden."));
    Cert user = makeCert(key.get(), holder.trimmed(), ca.get(), caKey.get(), 365, false);
    STACK_OF(X509)* chain = sk_X509_new_null();
    // The stack only borrows ca: the push takes no reference and sk_X509_free releases just the
    // stack, so the certificate stays with its unique_ptr.
    sk_X509_push(chain, ca.get());
    const QByteArray friendly = holder.trimmed().toUtf8();
    PKCS12* p12 = PKCS12_create(pin.constData(), friendly.constData(), key.get(), user.get(), chain, 0, 0, 0, 0, 0);
    sk_X509_free(chain);
    Bio out(BIO_new(BIO_s_mem()), BIO_free);
    const bool made = p12 && i2d_PKCS12_bio(out.get(), p12) == 1;
    PKCS12_free(p12);
    if (!made)
        return fail(why, QStringLiteral("Das Testzertifikat kann nicht erstellt werden."));
    QDir().mkpath(QFileInfo(outPath).absolutePath());
    return writeFile(outPath, bioBytes(out.get()), why);
}

/*
 * Signs data as CMS with the key from a PKCS#12 file, verifies such signatures against given CA
 * certificates, and seals bytes for the holder of an RSA key. For signing,
 * kltElsterCertificateInfo picks the file path, kltElsterCertificate::sign reads the file and
 * wipes the PIN, and signCms does the OpenSSL work. encryptFor and decryptWith share one byte
 * layout, so a change to either must be matched in the other. Results go to reference parameters;
 * the OpenSSL objects without a smart pointer here, such as PKCS12, have to be freed by hand on
 * every path.
 */
#include "elsterkrypto.h"

#include "elstersignaturelist.h"

#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>

#include <QCryptographicHash>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// The free function is a template argument, so the deleter carries no state. unique_ptr skips it
// for null, so a failed OpenSSL constructor needs no cleanup.
template <typename T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;

// Frees the stack together with its certificates. Deleter needs a function with one pointer
// parameter, while sk_X509_pop_free also wants the function that frees an element.
void freeChain(STACK_OF(X509) * chain)
{
    sk_X509_pop_free(chain, X509_free);
}
using ChainPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeChain>>;

// The BIO reads straight from the array's memory without copying it, so data must outlive the BIO
// and stay unchanged meanwhile.
BioPtr memBio(const QByteArray& data)
{
    return BioPtr(BIO_new_mem_buf(data.constData(), data.size()));
}

QByteArray bioBytes(BIO* bio)
{
    char* p = nullptr;
    const long n = BIO_get_mem_data(bio, &p);
    // The pointer leads into the BIO's own buffer; the constructor copies the bytes, so the result
    // survives the BIO.
    return QByteArray(p, int(n));
}

// Empty for a null certificate or one without a common name, since the buffer starts zeroed. A
// name too long for the buffer is cut.
QString commonName(X509* cert)
{
    char buf[256] = {0};
    if (cert)
        X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, buf, sizeof buf - 1);
    return QString::fromUtf8(buf);
}

// Answers an invalid QDateTime for a null or unreadable time.
QDateTime asnTime(const ASN1_TIME* t)
{
    struct tm tm = {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return QDateTime();
    // struct tm counts years from 1900 and months from 0: tm_year 125 with tm_mon 0 is January
    // 2025. The broken-down time is in UTC, hence the explicit time specification.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

// Same reading as commonName, for a subject entry of any NID; an absent entry gives an empty
// string.
QString nameEntry(X509* cert, int nid)
{
    char buf[256] = {0};
    if (cert)
        X509_NAME_get_text_by_NID(X509_get_subject_name(cert), nid, buf, sizeof buf - 1);
    return QString::fromUtf8(buf);
}

// The holder's certificate among those kept unencrypted: the one bound to
// the key (local key id), else the first that is not a CA.
X509* unencryptedHolderCert(PKCS12* p12)
{
    STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(p12);
    if (!safes)
        return nullptr;
    X509* bound = nullptr;
    X509* plain = nullptr;
    for (int i = 0; i < sk_PKCS7_num(safes) && !bound; ++i) {
        PKCS7* p7 = sk_PKCS7_value(safes, i);
        // Only safes of the plain data type can be unpacked without a password; encrypted ones are
        // passed over.
        if (!PKCS7_type_is_data(p7))
            continue;
        STACK_OF(PKCS12_SAFEBAG)* bags = PKCS12_unpack_p7data(p7);
        for (int j = 0; bags && j < sk_PKCS12_SAFEBAG_num(bags) && !bound; ++j) {
            const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, j);
            if (PKCS12_SAFEBAG_get_nid(bag) != NID_certBag || PKCS12_SAFEBAG_get_bag_nid(bag) != NID_x509Certificate)
                continue;
            // get1 hands over a certificate of its own, so each one must end up in bound, in plain
            // or freed.
            X509* x = PKCS12_SAFEBAG_get1_cert(bag);
            if (!x)
                continue;
            // A local key id settles the choice and ends both loops. Otherwise the first non-CA
            // certificate is kept as a fallback while the search goes on, as a bound one may still
            // follow.
            if (PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID)) {
                bound = x;
            } else if (!plain && X509_check_ca(x) == 0) {
                plain = x;
            } else {
                X509_free(x);
            }
        }
        sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
    }
    sk_PKCS7_pop_free(safes, PKCS7_free);
    // The fallback is owned too, so it is freed when the bound certificate wins. The caller owns
    // whatever is returned.
    if (bound) {
        X509_free(plain);
        return bound;
    }
    return plain;
}

// Opens the PKCS#12 file with the PIN, handed over as a NUL-terminated copy
// that is wiped at once. False for a wrong PIN or a damaged file.
bool openP12(PKCS12* p12, const QByteArray& pin, PkeyPtr& key, X509Ptr& cert, ChainPtr& chain)
{
    EVP_PKEY* keyRaw = nullptr;
    X509* certRaw = nullptr;
    STACK_OF(X509)* chainRaw = nullptr;
    QByteArray pass = pin;
    // Without its own buffer the copy would share memory with pin, and fill would then write to a
    // new buffer instead of the one PKCS12_parse had read.
    pass.detach();
    const int parsed = PKCS12_parse(p12, pass.constData(), &keyRaw, &certRaw, &chainRaw);
    pass.fill('\0');
    // The smart pointers take over the raw results before the outcome is tested, so whatever was
    // returned is freed on failure as well.
    key.reset(keyRaw);
    cert.reset(certRaw);
    chain.reset(chainRaw);
    // A file that parses but lacks the key or its matching certificate counts as a failure too.
    return parsed == 1 && key && cert;
}

} // namespace

namespace ElsterKrypto {

// Facts are written only once a certificate has been found; on failure they keep their former
// values and error says why.
bool readCertificate(const QByteArray& p12bytes, const QByteArray& pin, CertificateFacts& facts, QString& error)
{
    ERR_clear_error();
    BioPtr in = memBio(p12bytes);
    PKCS12* p12 = in ? d2i_PKCS12_bio(in.get(), nullptr) : nullptr;
    if (!p12) {
        error = QStringLiteral("Die Datei ist keine lesbare Zertifikatsdatei (PKCS#12).");
        return false;
    }
    X509Ptr cert;
    if (!pin.isEmpty()) {
        PkeyPtr key;
        ChainPtr chain;
        if (!openP12(p12, pin, key, cert, chain)) {
            PKCS12_free(p12);
            error = QStringLiteral("Die PIN des Zertifikats ist falsch, oder die Zertifikatsdatei ist beschädigt.");
            return false;
        }
    } else {
        // Without a PIN nothing is decrypted. A null result here leads to the message below that
        // the PIN is needed.
        cert.reset(unencryptedHolderCert(p12));
    }
    // The certificate is held independently of the PKCS#12 structure, which can therefore go
    // before the facts are read.
    PKCS12_free(p12);
    if (!cert) {
        error = QStringLiteral("Das Zertifikat ist verschlüsselt; es lässt sich nur mit der PIN lesen.");
        return false;
    }
    facts.holder = commonName(cert.get());
    facts.organisation = nameEntry(cert.get(), NID_organizationName);
    facts.notBefore = asnTime(X509_get0_notBefore(cert.get()));
    facts.notAfter = asnTime(X509_get0_notAfter(cert.get()));
    return true;
}

// Sets cms and subject only on success. The validity dates are tested before signing, so a
// certificate outside its period never produces a signature.
bool signCms(const QByteArray& p12bytes, const QByteArray& pin, const QByteArray& data, QByteArray& cms,
             QString& subject, QString& error)
{
    ERR_clear_error();
    BioPtr in = memBio(p12bytes);
    PKCS12* p12 = in ? d2i_PKCS12_bio(in.get(), nullptr) : nullptr;
    if (!p12) {
        error = QStringLiteral("Die Zertifikatsdatei ist nicht lesbar.");
        return false;
    }
    PkeyPtr key;
    X509Ptr cert;
    ChainPtr chain;
    const bool opened = openP12(p12, pin, key, cert, chain);
    PKCS12_free(p12);
    if (!opened) {
        error = QStringLiteral("Die PIN des Zertifikats ist falsch, oder die Zertifikatsdatei ist beschädigt.");
        return false;
    }
    // X509_cmp_current_time answers a negative number for a past time and 0 for an error, so an
    // unreadable expiry date is refused as expired.
    if (X509_cmp_current_time(X509_get0_notAfter(cert.get())) <= 0) {
        error = QStringLiteral("Das Zertifikat ist abgelaufen.");
        return false;
    }
    if (X509_cmp_current_time(X509_get0_notBefore(cert.get())) > 0) {
        error = QStringLiteral("Das Zertifikat ist noch nicht gültig.");
        return false;
    }
    BioPtr content = memBio(data);
    // CMS_BINARY keeps the bytes as they are, without conversion of line ends. As no detached flag
    // is set, the content travels inside the message, where verifyCms finds it. The chain's
    // certificates are included as well.
    CmsPtr info(CMS_sign(cert.get(), key.get(), chain.get(), content.get(), CMS_BINARY));
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!info || !out || i2d_CMS_bio(out.get(), info.get()) != 1) {
        error = QStringLiteral("Die Daten konnten nicht signiert werden.");
        return false;
    }
    cms = bioBytes(out.get());
    subject = commonName(cert.get());
    return true;
}

// Content and subject are filled only after the signature and the signer's chain have been
// verified.
bool verifyCms(const QByteArray& cmsBytes, const QByteArray& caPem, QByteArray& content, QString& subject,
               QString& error)
{
    ERR_clear_error();
    BioPtr in = memBio(cmsBytes);
    CmsPtr info(in ? d2i_CMS_bio(in.get(), nullptr) : nullptr);
    if (!info) {
        error = QStringLiteral("Die Signatur ist nicht lesbar.");
        return false;
    }
    StorePtr store(X509_STORE_new());
    BioPtr caBio = memBio(caPem);
    bool anyCa = false;
    // Reads one PEM block after another, so caPem may hold several CAs. The store keeps its own
    // reference, which is why ca is freed at once.
    while (X509* ca = PEM_read_bio_X509(caBio.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store.get(), ca);
        X509_free(ca);
        anyCa = true;
    }
    // The loop ends by failing to find another PEM block, which leaves an entry in the error
    // queue.
    ERR_clear_error();
    BioPtr out(BIO_new(BIO_s_mem()));
    // The signer's certificate is sought in the message itself, and the embedded content is
    // written to out. With no CA read, verification is refused without being tried.
    if (!anyCa || CMS_verify(info.get(), nullptr, store.get(), nullptr, out.get(), CMS_BINARY) != 1) {
        error = QStringLiteral("Die Signatur der Übermittlung ist ungültig.");
        return false;
    }
    content = bioBytes(out.get());
    STACK_OF(X509)* signers = CMS_get0_signers(info.get());
    subject = signers && sk_X509_num(signers) > 0 ? commonName(sk_X509_value(signers, 0)) : QString();
    // The get0 call lends the certificates but hands over the stack, so only the stack is freed;
    // freeChain would release certificates that info still owns.
    sk_X509_free(signers);
    return true;
}

// Both outputs are assigned only after both PEM writes have succeeded, so a failure never leaves
// half a pair. The private PEM is written without a cipher and so needs no passphrase in
// decryptWith.
bool makeKeyPair(QByteArray& publicPem, QByteArray& privatePem)
{
    PkeyPtr key(EVP_RSA_gen(2048));
    if (!key)
        return false;
    BioPtr pub(BIO_new(BIO_s_mem()));
    BioPtr priv(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1
        || PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    publicPem = bioBytes(pub.get());
    privatePem = bioBytes(priv.get());
    return true;
}

// Hashes the PEM text, not the decoded key: surrounding white space is ignored, but different line
// ends inside would give another id.
QString keyId(const QByteArray& publicPem)
{
    return QString::fromLatin1(QCryptographicHash::hash(publicPem.trimmed(), QCryptographicHash::Sha256).toHex().left(32));
}

namespace {
// Starts every sealed block. After these 4 bytes come the wrapped key's length (2 bytes, high byte
// first), the wrapped key, the IV (12), the tag (16) and the encrypted body. With a 2048-bit key
// the wrapped key has 256 bytes, so the body starts at 4 + 2 + 256 + 12 + 16 = 290.
const QByteArray Magic = QByteArrayLiteral("QEB1");
}

bool encryptFor(const QByteArray& publicPem, const QByteArray& plain, QByteArray& sealed)
{
    BioPtr bio = memBio(publicPem);
    PkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return false;
    unsigned char aes[32];
    unsigned char iv[12];
    // Each call draws a new key and IV, so the same text sealed twice gives different bytes, and
    // no IV is repeated under one key by design.
    if (RAND_bytes(aes, sizeof aes) != 1 || RAND_bytes(iv, sizeof iv) != 1)
        return false;
    CtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t ekLen = 0;
    // The encrypt call without an output buffer only asks for the size; the second call writes the
    // wrapped key and sets its actual length.
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &ekLen, aes, sizeof aes) != 1)
        return false;
    QByteArray ek(int(ekLen), '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(ek.data()), &ekLen, aes, sizeof aes) != 1)
        return false;
    ek.resize(int(ekLen));
    CipherPtr c(EVP_CIPHER_CTX_new());
    QByteArray body(plain.size() + 16, '\0');
    int n = 0, m = 0;
    unsigned char tag[16];
    const bool ok = c && EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, aes, iv) == 1
                    && EVP_EncryptUpdate(c.get(), reinterpret_cast<unsigned char*>(body.data()), &n,
                                         reinterpret_cast<const unsigned char*>(plain.constData()), plain.size()) == 1
                    && EVP_EncryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(body.data()) + n, &m) == 1
                    && EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) == 1;
    // Wiped before ok is tested, so a failed encryption clears the key as well.
    OPENSSL_cleanse(aes, sizeof aes);
    if (!ok)
        return false;
    // GCM adds no padding: n is the length of the plain text and m is 0, so the spare 16 bytes are
    // cut off.
    body.resize(n + m);
    sealed = Magic;
    // A wrapped key of 256 bytes is written with the length bytes 1 and 0.
    sealed.append(char((ek.size() >> 8) & 0xff)).append(char(ek.size() & 0xff)).append(ek);
    sealed.append(reinterpret_cast<const char*>(iv), sizeof iv).append(reinterpret_cast<const char*>(tag), sizeof tag);
    sealed.append(body);
    return true;
}

// Clears plain first and fills it only after the tag has been checked, so every failure leaves it
// empty.
bool decryptWith(const QByteArray& privatePem, const QByteArray& sealed, QByteArray& plain)
{
    plain.clear();
    if (!sealed.startsWith(Magic) || sealed.size() < 6)
        return false;
    // The casts to uchar matter: a char may be signed, and a byte from 0x80 up would turn the
    // length negative.
    const int ekLen = (uchar(sealed.at(4)) << 8) | uchar(sealed.at(5));
    const int ivAt = 6 + ekLen;
    // The length comes from the input, so it is checked before anything is read by it. For 256 the
    // IV starts at 262 and at least 290 bytes are needed.
    if (sealed.size() < ivAt + 12 + 16)
        return false;
    BioPtr bio = memBio(privatePem);
    PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return false;
    CtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    unsigned char aes[512];
    // Goes in as the room available and comes back as the length of the unwrapped key. The buffer
    // exceeds 32 bytes because RSA decryption may want room for the whole modulus; 512 bytes
    // suffice up to 4096 bits.
    size_t aesLen = sizeof aes;
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1
        || EVP_PKEY_decrypt(ctx.get(), aes, &aesLen, reinterpret_cast<const unsigned char*>(sealed.constData()) + 6,
                            size_t(ekLen)) != 1
        || aesLen != 32)
        return false;
    const auto* iv = reinterpret_cast<const unsigned char*>(sealed.constData()) + ivAt;
    QByteArray tag = sealed.mid(ivAt + 12, 16);
    // 28 is the IV's 12 bytes plus the tag's 16.
    const QByteArray body = sealed.mid(ivAt + 28);
    CipherPtr c(EVP_CIPHER_CTX_new());
    QByteArray out(body.size() + 16, '\0');
    int n = 0, m = 0;
    // The tag must be set before the final step, which compares it. Until that succeeds the bytes
    // in out are unverified, so they stay local.
    const bool ok = c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, aes, iv) == 1
                    && EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                                         reinterpret_cast<const unsigned char*>(body.constData()), body.size()) == 1
                    && EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1
                    && EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &m) == 1;
    OPENSSL_cleanse(aes, sizeof aes);
    if (!ok)
        return false;
    out.resize(n + m);
    plain = out;
    return true;
}

} // namespace ElsterKrypto

bool kltElsterCertificate::sign(const QByteArray& data, QByteArray& cms, QString& subject, QString& error)
{
    const QString path = m_config.getMedium().getPath();
    QFile f(path);
    QByteArray bytes;
    // The tests run left to right: the file is read only if it opened and has at most 1 MiB, and
    // an empty file counts as unreadable.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024 || (bytes = f.readAll()).isEmpty()) {
        m_config.wipePin();
        error = QStringLiteral("Die Zertifikatsdatei %1 ist nicht lesbar.").arg(path);
        return false;
    }
    // signCms needs the PIN, so it is wiped only afterwards; signing again needs the PIN to be set
    // anew.
    const bool ok = ElsterKrypto::signCms(bytes, m_config.pin(), data, cms, subject, error);
    m_config.wipePin();
    return ok;
}

kltElsterCertificate kltElsterCertificateInfo::getCertificate(bool, int registryIndex, bool)
{
    // The chosen certificate of the list (or the one asked for by number);
    // before the list, the one file of the options.
    KLT::ElsterSignatureList list;
    list.update();
    // A number from 1 up names an item directly; 0 or a negative number falls back to the chosen
    // one.
    const int index = registryIndex > 0 ? registryIndex : KLT::ElsterSignatureList::chosenIndex();
    QString path;
    if (const kltElsterCertificateInfoItem* item = list.item(index))
        path = item->text;
    else if (kxOptionGroup(KLT::ElsterSignatureList::GroupName, QStringLiteral("Printer")).arraySize() == 0)
        path = kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigPath"), QStringLiteral("Printer")).toQString();
    // Stays empty without a path, for instance when the list has entries but none matches the
    // index. The PIN is left blank for the caller to set before signing.
    kltElsterCertificate cert;
    if (!path.isEmpty())
        cert.setConfiguration(ElsterAPI::CertificateConfiguration(ElsterAPI::CertificateMedium(path), QString()));
    return cert;
}

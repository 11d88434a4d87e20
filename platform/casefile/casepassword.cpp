/*
 * Turns a case password into a storable verifier and a separate data key, and encrypts case data
 * with that key. Both come from one slow PBKDF2 result through HMAC with different labels, so the
 * stored check does not reveal the key. makeVerifier and verify put keys into a store shared by
 * the whole process, and dataKey only looks them up there, so one of the two must have succeeded
 * before a key can be had. seal and open work on the key they are given and do not touch the
 * store.
 */
#include "casepassword.h"

#include <QHash>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;
// Upper limit of the key store, where keep() drops the oldest entry beyond it.
constexpr int KeptKeys = 16;
const QString LegacyPrefix = QStringLiteral("pbkdf2-sha256");
const QString Prefix = QStringLiteral("pbkdf2-sha256-2");

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(KeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), KeyBytes,
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

QByteArray hmac(const QByteArray& key, const char* label)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char*>(label),
              qstrlen(label), out, &len))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(out), int(len));
}

QByteArray checkOf(const QByteArray& master)
{
    return hmac(master, "quon-pruefwert");
}

QByteArray dataKeyOf(const QByteArray& master)
{
    return hmac(master, "quon-datenschluessel");
}

struct Parsed {
    bool legacy = false;
    int iterations = 0;
    QByteArray salt;
    QByteArray value; // check (current form) or master (older form)
};

// Writes to *out only when the whole text is valid. The '$' is a usable separator because it does
// not occur in Base64, so a well-formed text gives exactly four parts.
bool parse(const QString& text, Parsed* out)
{
    const QStringList parts = text.split(QLatin1Char('$'));
    if (parts.size() != 4 || (parts[0] != Prefix && parts[0] != LegacyPrefix))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The count is checked before anyone derives with it, so a damaged file cannot start a
    // derivation of unbounded length.
    if (!ok || iterations < CasePassword::MinIterations || iterations > CasePassword::MaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto value = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The value must be 32 bytes in either form, since both the HMAC-SHA-256 check and the older
    // PBKDF2 master have that length.
    if (!salt || !value || salt.decoded.size() < 8 || value.decoded.size() != KeyBytes)
        return false;
    out->legacy = parts[0] == LegacyPrefix;
    out->iterations = iterations;
    out->salt = salt.decoded;
    out->value = value.decoded;
    return true;
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    // CRYPTO_memcmp needs equal lengths, so the sizes are compared first. Its running time does
    // not depend on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

struct Kept {
    QByteArray key;
    QString current; // the verifier of the current form (itself for one)
};

struct KeyStore {
    QHash<QString, Kept> keys;
    QStringList order;
    // Drops the entry that was added first once there are more than KeptKeys: the 17th different
    // verifier pushes out the 1st. Keeping a known verifier again replaces its key but not its
    // place in the order, so `order` holds each verifier once and matches the keys of the hash.
    void keep(const QString& verifier, const Kept& k)
    {
        if (!keys.contains(verifier))
            order << verifier;
        keys.insert(verifier, k);
        while (order.size() > KeptKeys)
            keys.remove(order.takeFirst());
    }
};

KeyStore& store()
{
    static KeyStore s;
    return s;
}

CasePassword::AskHook& askHook()
{
    static CasePassword::AskHook h;
    return h;
}

// Draws a new salt on each call, so the same password gives a different verifier and a different
// data key every time. On failure the result is empty and *key is left as it was.
QString makeCurrent(const QString& password, int iterations, QByteArray* key)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes) != 1)
        return QString();
    const QByteArray master = pbkdf2(password, salt, iterations);
    if (master.isEmpty())
        return QString();
    *key = dataKeyOf(master);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Prefix)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(checkOf(master).toBase64()));
}

} // namespace

namespace CasePassword {

QString makeVerifier(const QString& password, int iterations)
{
    if (password.isEmpty())
        return QString();
    // Clamped to the range parse() accepts, as a verifier outside it could never be verified
    // again: 500 becomes 1000 and 5000000 becomes 2000000.
    iterations = qBound(MinIterations, iterations, MaxIterations);
    QByteArray key;
    const QString verifier = makeCurrent(password, iterations, &key);
    if (!verifier.isEmpty())
        store().keep(verifier, Kept{key, verifier});
    return verifier;
}

bool isVerifier(const QString& text)
{
    Parsed p;
    return parse(text, &p);
}

bool looksLikeVerifier(const QString& text)
{
    // The '$' belongs to the test: without it the older prefix would also match the current one,
    // which begins with the same characters and goes on with "-2".
    return text.startsWith(LegacyPrefix + QLatin1Char('$')) || text.startsWith(Prefix + QLatin1Char('$'));
}

bool isCurrentForm(const QString& text)
{
    Parsed p;
    return parse(text, &p) && !p.legacy;
}

namespace {

// The PBKDF2 result of the candidate when it is the password behind the
// verifier, else empty; keeps nothing.
QByteArray matchingMaster(const QString& verifier, const QString& candidate, Parsed* p)
{
    if (!parse(verifier, p) || candidate.isEmpty())
        return QByteArray();
    const QByteArray master = pbkdf2(candidate, p->salt, p->iterations);
    // The older form stores the master itself, the current one only a check made from it, so the
    // candidate's result is brought to the same form before comparing.
    if (master.isEmpty() || !equalConstantTime(p->legacy ? master : checkOf(master), p->value))
        return QByteArray();
    return master;
}

} // namespace

bool matches(const QString& verifier, const QString& candidate)
{
    Parsed p;
    return !matchingMaster(verifier, candidate, &p).isEmpty();
}

// Costs one derivation for the current form. A match on the older form costs a second one with
// DefaultIterations, because a new verifier and key are made from the candidate while the password
// is still at hand.
bool verify(const QString& verifier, const QString& candidate)
{
    Parsed p;
    const QByteArray master = matchingMaster(verifier, candidate, &p);
    if (master.isEmpty())
        return false;
    if (!p.legacy) {
        store().keep(verifier, Kept{dataKeyOf(master), verifier});
        return true;
    }
    // The older form has no data key of its own: the next save writes a
    // verifier of the current form for the same password.
    QByteArray key;
    const QString current = makeCurrent(candidate, DefaultIterations, &key);
    if (!current.isEmpty()) {
        // Kept under both texts: the case still carries the old verifier until it is saved, and
        // afterwards the new one must find the same key. If makeCurrent failed, the password still
        // counts as verified but dataKey finds nothing for it.
        store().keep(current, Kept{key, current});
        store().keep(verifier, Kept{key, current});
    }
    return true;
}

QByteArray dataKey(const QString& verifier, QString* current)
{
    const auto it = store().keys.constFind(verifier);
    // An unknown verifier leaves *current untouched, so callers must look at the returned key
    // first.
    if (it == store().keys.constEnd())
        return QByteArray();
    if (current)
        *current = it->current;
    return it->key;
}

void forgetKeys()
{
    for (auto& k : store().keys)
        k.key.fill('\0');
    // Hash and order are cleared together, because keep() evicts by `order` and relies on the two
    // matching.
    store().keys.clear();
    store().order.clear();
}

QByteArray seal(const QByteArray& key, const QByteArray& plain, const QByteArray& aad)
{
    if (key.size() != KeyBytes)
        return QByteArray();
    // For 100 plain bytes the result has 128: the nonce at 0, the cipher text from 12 and the tag
    // from 112. GCM output is as long as its input, so the size is known beforehand.
    QByteArray out(NonceBytes + plain.size() + TagBytes, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A new random nonce for each call: with GCM a nonce must not repeat under the same key.
    if (RAND_bytes(nonce, NonceBytes) != 1)
        return QByteArray();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return QByteArray();
    int len = 0;
    // The order matters: cipher first, then the nonce length, then key and nonce. The update with
    // a null output feeds in aad, which is authenticated but not written, and has to come before
    // the data.
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) == 1
              && EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    nonce)
                     == 1
              && EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()),
                                   aad.size())
                     == 1
              && EVP_EncryptUpdate(ctx, nonce + NonceBytes, &len,
                                   reinterpret_cast<const unsigned char*>(plain.constData()), plain.size())
                     == 1;
    int tail = 0;
    // The tag exists only after the final step. Every call is chained with &&, so one failure
    // skips the rest, while the context is still freed below.
    ok = ok && EVP_EncryptFinal_ex(ctx, nonce + NonceBytes + len, &tail) == 1
         && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagBytes, nonce + NonceBytes + plain.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? out : QByteArray();
}

bool open(const QByteArray& key, const QByteArray& sealed, const QByteArray& aad, QByteArray* plain)
{
    // 28 bytes is the shortest sealed form, nonce and tag around an empty text. Anything shorter
    // would make the size below negative.
    if (key.size() != KeyBytes || sealed.size() < NonceBytes + TagBytes)
        return false;
    const int size = sealed.size() - NonceBytes - TagBytes;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray out(size, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    int len = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) == 1
              && EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    nonce)
                     == 1
              && EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()),
                                   aad.size())
                     == 1
              && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len, nonce + NonceBytes, size)
                     == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagBytes,
                                     const_cast<unsigned char*>(nonce + NonceBytes + size))
                     == 1;
    int tail = 0;
    // Only this step compares the tag. Until it succeeds the decrypted bytes are unverified, so
    // they stay in the local buffer and *plain is not written.
    ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return false;
    *plain = out;
    return true;
}

void setAskHook(AskHook hook)
{
    askHook() = std::move(hook);
}

bool ask(const QString& path, const QString& verifier, const QString& hint)
{
    return askHook() && askHook()(path, verifier, hint);
}

} // namespace CasePassword

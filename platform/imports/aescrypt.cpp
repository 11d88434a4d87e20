#include "aescrypt.h"

#include <QFile>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

const QByteArray Magic("QAESX1\r\n", 8);
constexpr int SaltSize = 16;
constexpr int IvSize = 16;
constexpr int MacSize = 32;
constexpr int HeaderSize = 8 + 4 + SaltSize + IvSize;

// 64 key bytes: the first half for the cipher, the second for the check sum.
bool deriveKeys(const QString& password, const QByteArray& salt, int iterations, QByteArray& keys)
{
    const QByteArray pw = password.toUtf8();
    keys.resize(64);
    return PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                             salt.size(), iterations, EVP_sha256(), keys.size(),
                             reinterpret_cast<unsigned char*>(keys.data()))
        == 1;
}

QByteArray mac(const QByteArray& key, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char*>(data.constData()),
              size_t(data.size()), out, &len))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(out), int(len));
}

bool cipher(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in, QByteArray& out)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    out.resize(in.size() + 32);
    int n1 = 0, n2 = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) == 1
              && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                                  reinterpret_cast<const unsigned char*>(in.constData()), in.size())
                     == 1
              && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(ok ? n1 + n2 : 0);
    return ok;
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

} // namespace

QString AESCrypt::errorText(int code)
{
    switch (code) {
    case Ok:
        return QString();
    case WrongPassword:
        return QStringLiteral("Das Passwort ist falsch.");
    case NotReadable:
        return QStringLiteral("Die Datei kann nicht gelesen werden.");
    case WrongFormat:
        return QStringLiteral("Die Datei ist keine verschlüsselte Exportdatei oder beschädigt.");
    default:
        return QStringLiteral("Die Entschlüsselung ist fehlgeschlagen.");
    }
}

QByteArray AESCrypt::encrypt(const QByteArray& plain, const QString& password, int iterations)
{
    if (iterations < 1 || iterations > MaxIterations)
        return QByteArray();
    QByteArray salt(SaltSize, '\0'), iv(IvSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltSize) != 1
        || RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), IvSize) != 1)
        return QByteArray();
    QByteArray keys;
    if (!deriveKeys(password, salt, iterations, keys))
        return QByteArray();
    QByteArray body;
    const bool ok = cipher(true, keys.left(32), iv, plain, body);
    QByteArray file;
    if (ok) {
        char rounds[4];
        qToBigEndian<quint32>(quint32(iterations), rounds);
        file = Magic + QByteArray(rounds, 4) + salt + iv + body;
        const QByteArray sum = mac(keys.mid(32), file);
        file = sum.size() == MacSize ? file + sum : QByteArray();
    }
    wipe(keys);
    return file;
}

bool AESCrypt::decryptFile(const QString& path, const QString& password, QByteArray& out)
{
    out.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = NotReadable;
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_error = NotReadable;
        return false;
    }
    return decrypt(bytes, password, out);
}

bool AESCrypt::decrypt(const QByteArray& file, const QString& password, QByteArray& out)
{
    out.clear();
    // At least one block of cipher text follows the header.
    if (file.size() < HeaderSize + 16 + MacSize || !file.startsWith(Magic)) {
        m_error = WrongFormat;
        return false;
    }
    const quint32 iterations = qFromBigEndian<quint32>(file.constData() + 8);
    if (iterations < 1 || iterations > quint32(MaxIterations) || (file.size() - HeaderSize - MacSize) % 16 != 0) {
        m_error = WrongFormat;
        return false;
    }
    const QByteArray salt = file.mid(12, SaltSize);
    const QByteArray iv = file.mid(12 + SaltSize, IvSize);
    QByteArray keys;
    if (!deriveKeys(password, salt, int(iterations), keys)) {
        m_error = CryptoFailure;
        return false;
    }
    const QByteArray signedPart = file.left(file.size() - MacSize);
    const QByteArray expected = mac(keys.mid(32), signedPart);
    if (expected.size() != MacSize
        || CRYPTO_memcmp(expected.constData(), file.constData() + signedPart.size(), MacSize) != 0) {
        wipe(keys);
        m_error = WrongPassword;
        return false;
    }
    const bool ok = cipher(false, keys.left(32), iv, signedPart.mid(HeaderSize), out);
    wipe(keys);
    m_error = ok ? Ok : CryptoFailure;
    return ok;
}

/*
 * Turns a password into a self-describing text and checks candidates against it. makeVerifier()
 * derives a key from the password and a random salt and joins both with the iteration count.
 * verify() takes the text apart with parse(), repeats the derivation with the stored salt and
 * count, and compares the keys.
 */
#include "casepassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
constexpr int MinIterations = 1000;
// The upper bound also limits how long a verifier read from a file can keep verify() busy.
constexpr int MaxIterations = 10000000;
const QString Prefix = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, KeyBytes);
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString& text, Parsed* out)
{
    // The separator does not occur in the Base64 alphabet, so a well-formed text splits into
    // exactly four parts.
    const QStringList parts = text.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != Prefix)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < MinIterations || iterations > MaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The salt may be shorter than the 16 bytes written here, down to 8, but the key must have
    // exactly the derived length. Out is filled only after all checks have passed.
    if (!salt || !key || salt.decoded.size() < 8 || key.decoded.size() != KeyBytes)
        return false;
    out->iterations = iterations;
    out->salt = salt.decoded;
    out->key = key.decoded;
    return true;
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all bytes instead of stopping at the first difference, so the
    // running time does not tell how many leading bytes match.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

namespace CasePassword {

QString makeVerifier(const QString& password, int iterations)
{
    if (password.isEmpty())
        return QString();
    // Keeps the count inside the range parse() accepts; 10 becomes 1000, for instance, so the
    // result can always be verified.
    iterations = qBound(MinIterations, iterations, MaxIterations);
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // Fills the salt as 32-bit words, four for 16 bytes, so SaltBytes must stay a multiple of 4.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + SaltBytes));
    const QByteArray key = derive(password, salt, iterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Prefix)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool isVerifier(const QString& text)
{
    Parsed p;
    return parse(text, &p);
}

bool verify(const QString& verifier, const QString& candidate)
{
    Parsed p;
    if (!parse(verifier, &p))
        return false;
    return equalConstantTime(derive(candidate, p.salt, p.iterations), p.key);
}

} // namespace CasePassword

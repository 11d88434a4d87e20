#pragma once
// Password encryption of export files (docs/formats.md, "Encrypted export
// file"): AES-256-CBC with a key drawn from the password by PBKDF2-SHA256
// and an HMAC-SHA256 over the whole file, so that a wrong password is told
// apart from a damaged file and never yields data. Through OpenSSL.
#include <QByteArray>
#include <QString>

class AESCrypt
{
public:
    enum Error {
        Ok = 0,
        WrongPassword = 1,   // the check sum does not fit the password
        NotReadable = 2,     // the file cannot be opened or read
        WrongFormat = 3,     // not a file of this format, or cut short
        CryptoFailure = 4,   // the cipher refused (out of memory and the like)
    };

    // Decrypts the file with the password into out (cleared first); true on
    // success. The error code of the call stays readable afterwards.
    bool decryptFile(const QString& path, const QString& password, QByteArray& out);
    bool decrypt(const QByteArray& file, const QString& password, QByteArray& out);
    int getErrorCode() const { return m_error; }
    // The error code as a German sentence.
    static QString errorText(int code);

    // The encrypted form of plain (fresh salt and IV each call); empty when
    // the cipher refused. Used by the fixture writer, not by the program.
    static QByteArray encrypt(const QByteArray& plain, const QString& password, int iterations = DefaultIterations);

    static constexpr int DefaultIterations = 100000;
    // Files asking for more rounds than the writer uses are refused as
    // damaged before any key is drawn: the check sum needs the key, so a
    // forged count would otherwise keep the reader busy for seconds before
    // the file is found wrong.
    static constexpr int MaxIterations = DefaultIterations;

private:
    int m_error = Ok;
};

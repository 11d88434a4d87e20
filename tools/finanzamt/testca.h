#pragma once
// The office's own test certification authority: the local office on this
// computer issues test certificates to whoever asks, so that returns can be
// signed without a certificate of the real authority. Its key lies in the
// office's folder ("testca-schluessel.pem", 0600); the certificate in the
// file the office checks signatures against (--ca).
#include <QByteArray>
#include <QString>

namespace FinanzamtTestCa {
// Makes the authority when the certificate file is missing; false with why.
bool ensure(const QString& dataDir, const QString& caPath, QString* why);
// A PKCS#12 file for the holder, signed by the authority, valid for one
// year and protected by the PIN (at least six characters); false with why.
bool issue(const QString& dataDir, const QString& caPath, const QString& holder, const QByteArray& pin,
           const QString& outPath, QString* why);
} // namespace FinanzamtTestCa

#pragma once
// The case password is never kept: a case stores a salted PBKDF2 verifier
// ("pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in Base64) in its
// "FallPasswort" property. Verifiers are compared in constant time and are
// never written to the log.
#include <QString>

namespace CasePassword {

constexpr int DefaultIterations = 60000;

// A new verifier with a fresh random salt; empty for an empty password.
QString makeVerifier(const QString& password, int iterations = DefaultIterations);
// Whether the text has the verifier's form.
bool isVerifier(const QString& text);
// True when the candidate is the password behind the verifier. A malformed
// or empty verifier accepts nothing.
bool verify(const QString& verifier, const QString& candidate);

} // namespace CasePassword

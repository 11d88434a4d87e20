#pragma once
// The case password. The password itself is never kept: a case stores a
// salted PBKDF2 verifier in its "FallPasswort" property, and the data of a
// protected case are encrypted (AES-256-GCM) with a key derived from the
// same PBKDF2 result, so the verifier opens nothing by itself.
//
// Current form: "pbkdf2-sha256-2$<iterations>$<salt>$<check>", where
// master = PBKDF2-HMAC-SHA-256(password, salt, iterations, 32 bytes),
// check = HMAC-SHA-256(master, "quon-pruefwert") and the data key
// HMAC-SHA-256(master, "quon-datenschluessel"). Older form (read, verified,
// replaced at the next save): "pbkdf2-sha256$<iterations>$<salt>$<master>".
// Salt and check in Base64. Verifiers are compared in constant time and are
// never written to the log.
//
// A data key is known in this process once its verifier was made here or a
// password was verified against it; it stays in memory only.
#include <QByteArray>
#include <QString>

#include <functional>

namespace CasePassword {

// Iterations of a new verifier.
constexpr int DefaultIterations = 600000;
// Bounds of a stored count. A count above MaxIterations comes from no real
// case (one try of 10,000,000 takes most of a minute): such a file is
// refused as damaged.
constexpr int MinIterations = 1000;
constexpr int MaxIterations = 2000000;

// A new verifier with a fresh random salt; empty for an empty password.
// Its data key is kept in memory for the saves that follow.
QString makeVerifier(const QString& password, int iterations = DefaultIterations);
// Whether the text is a verifier this program takes (either form, count
// within the bounds).
bool isVerifier(const QString& text);
// Whether the text claims to be a verifier (its prefix), well-formed or not.
bool looksLikeVerifier(const QString& text);
// Whether the verifier has the current form.
bool isCurrentForm(const QString& text);
// True when the candidate is the password behind the verifier; then its
// data key is kept in memory. A malformed or empty verifier accepts nothing.
bool verify(const QString& verifier, const QString& candidate);
// The same check without keeping anything: safe from several threads at once.
bool matches(const QString& verifier, const QString& candidate);

// The data key for the verifier when known in this process, else empty.
// For a verifier of the older form, *current receives the verifier of the
// current form for the same password, to be written instead.
QByteArray dataKey(const QString& verifier, QString* current = nullptr);
// Forgets every kept data key.
void forgetKeys();

// AES-256-GCM: the sealed form is nonce (12 bytes) | cipher text | tag
// (16 bytes). aad is bound to it without being stored.
QByteArray seal(const QByteArray& key, const QByteArray& plain, const QByteArray& aad);
// False when key, aad or data do not fit (a wrong key or altered bytes).
bool open(const QByteArray& key, const QByteArray& sealed, const QByteArray& aad, QByteArray* plain);

// Asks the user for the password of a protected case being loaded (the
// program fills it at start-up with its password dialog). The hook answers
// true when a password was verified against the verifier (verify), false
// when the user gave up. Without a hook nothing is asked and the answer
// is false.
using AskHook = std::function<bool(const QString& path, const QString& verifier, const QString& hint)>;
void setAskHook(AskHook hook);
bool ask(const QString& path, const QString& verifier, const QString& hint);

} // namespace CasePassword

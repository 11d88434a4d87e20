#pragma once
// The text of a bank's export file: UTF-8 after a byte order mark; else
// UTF-8 when every byte sequence is well-formed UTF-8; else Windows-1252,
// which reads ISO-8859-1 files alike and adds the "€" they lack.
#include <QByteArray>
#include <QString>

namespace KLT {

// The text of the bytes and the encoding read ("UTF-8" or "Windows-1252").
// A byte Windows-1252 leaves undefined fails, its line named in error.
bool decodeStatementText(const QByteArray& bytes, QString& text, QString& encoding, QString& error);

} // namespace KLT

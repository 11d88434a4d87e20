#pragma once
// Replies and small helpers the service's parts share: JSON arrays, the
// usual refusals, digests and new ids.
#include "dienststate.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace Dienst {

// The transaction id of a call that has none yet.
extern const QString ZeroTransaction;

Reply arrayReply(int status, const QJsonArray& array);
Reply badRequest(const QString& text = QStringLiteral("Ungültige Anfrage."));
Reply storeFailed();
Reply notFound(const QString& text);
QByteArray sha256Hex(const QByteArray& bytes);
QString newId();
// The strings of a JSON array; empty for anything else.
QStringList stringsOf(const QJsonValue& value);

} // namespace Dienst

/*
 * Builds the replies and small values that the service's calls have in common: refusals go through
 * errorReply with one fixed code per kind (bad-request, store, not-found), a list becomes compact
 * JSON, and ids and digests come out as plain text that fits into JSON and file names.
 */
#include "dienstreplies.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUuid>

namespace Dienst {

const QString ZeroTransaction = QStringLiteral("00000000-0000-0000-0000-000000000000");

Reply arrayReply(int status, const QJsonArray& array)
{
    Reply reply;
    reply.status = status;
    reply.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return reply;
}

Reply badRequest(const QString& text)
{
    return errorReply(400, QStringLiteral("bad-request"), text);
}

Reply storeFailed()
{
    return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher kann nicht geschrieben werden."));
}

Reply notFound(const QString& text)
{
    return errorReply(404, QStringLiteral("not-found"), text);
}

// The 64 hex characters are lower case.
QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QStringList stringsOf(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

} // namespace Dienst

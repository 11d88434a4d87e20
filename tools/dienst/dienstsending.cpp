// The sending service: returns and objections handed in, their state and
// the PDFs kept.
#include "dienstreplies.h"
#include "dienstservices.h"

#include <platform/core/jsonreader.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextCodec>
#include <QUuid>

#include <algorithm>

namespace Dienst {

// One file per account holds its returns, objections, assessments and the questions asked about
// objections. The PDFs lie beside it in a folder named after the account.
QString Sending::statePath(const QString& account) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("sending/%1.json").arg(account));
}

// The status is worked out from the clock and not stored: 1 while the entry is younger than
// m_pendingMs, then 0. Received at 1000 with 500 pending, it is 1 up to 1499 and 0 from 1500 on.
int Sending::statusOf(const QJsonObject& entry) const
{
    const qint64 sent = entry.value(QStringLiteral("receivedMs")).toVariant().toLongLong() + m_pendingMs;
    return QDateTime::currentMSecsSinceEpoch() < sent ? 1 : 0;
}

Reply Sending::handle(const Request& request, const QString& call, const Caller& caller)
{
    // The id goes into file paths below, so it is checked first.
    if (!isSafeId(caller.accountId))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Konto hat keine gültige Kennung."));
    const QString& method = request.method;
    // "/sending/" has nine characters, so mid(9) leaves returns or objections. submit uses that
    // word as the key of the list in the state, and the entry pattern below reads the same key
    // back.
    if ((call == QLatin1String("/sending/returns") || call == QLatin1String("/sending/objections"))
        && method == QLatin1String("POST"))
        return submit(request, caller, call.mid(9));
    if (call == QLatin1String("/sending/objections/result") && method == QLatin1String("POST"))
        return objectionResult(request, caller);

    QJsonObject state;
    if (!readObjectFile(statePath(caller.accountId), &state))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));

    if (call == QLatin1String("/sending/assessment") && method == QLatin1String("GET")) {
        // Without a caseAccountId the question is taken as one about the caller's own account.
        const QString caseAccount = request.query.value(QStringLiteral("caseAccountId"));
        if (!caseAccount.isEmpty() && caseAccount != caller.accountId)
            return jsonReply(200, QJsonObject{{QStringLiteral("status"), 4},
                                              {QStringLiteral("text"),
                                               QStringLiteral("Die Erklärung wurde über ein anderes Konto versendet.")}});
        const int person = request.query.value(QStringLiteral("person")).toInt();
        const int year = request.query.value(QStringLiteral("taxYear")).toInt();
        // Returns are looked at before assessments: while a return for this person and year is
        // still pending, the answer is 1, even if an assessment is already on file.
        for (const QJsonValue& v : state.value(QStringLiteral("returns")).toArray()) {
            const QJsonObject r = v.toObject();
            if (r.value(QStringLiteral("person")).toInt() == person && r.value(QStringLiteral("taxYear")).toInt() == year
                && statusOf(r) == 1)
                return jsonReply(200, QJsonObject{{QStringLiteral("status"), 1}});
        }
        // Neither submit nor objectionResult writes this list; it is served as it stands in the
        // state.
        for (const QJsonValue& v : state.value(QStringLiteral("assessments")).toArray()) {
            const QJsonObject a = v.toObject();
            if (a.value(QStringLiteral("person")).toInt() == person && a.value(QStringLiteral("taxYear")).toInt() == year)
                return jsonReply(200, QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("assessment"), a}});
        }
        return jsonReply(200, QJsonObject{{QStringLiteral("status"), 2},
                                          {QStringLiteral("text"), QStringLiteral("Es liegt noch kein Bescheid vor.")}});
    }

    // Group 1 is the list, group 2 the entry's id and group 3 the number of a PDF, which is
    // missing when the entry itself is wanted. The id takes no dot or slash, so it names nothing
    // outside the account's folder.
    static const QRegularExpression entryRe(QStringLiteral("^/sending/(returns|objections)/([A-Za-z0-9-]{1,64})(?:/pdfs/([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = entryRe.match(call);
    if (!m.hasMatch() || method != QLatin1String("GET"))
        return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
    for (const QJsonValue& v : state.value(m.captured(1)).toArray()) {
        QJsonObject entry = v.toObject();
        if (entry.value(QStringLiteral("id")).toString() != m.captured(2))
            continue;
        if (m.captured(3).isEmpty()) {
            // Put into the copy for the reply only. receivedMs is the basis of the status and does
            // not go out.
            entry.insert(QStringLiteral("status"), statusOf(entry));
            entry.remove(QStringLiteral("receivedMs"));
            return jsonReply(200, entry);
        }
        // PDFs count from 0: an entry with two of them has 0 and 1, and 2 ends in not-found.
        const int n = m.captured(3).toInt();
        if (n >= entry.value(QStringLiteral("pdfs")).toArray().size())
            break;
        QFile f(QDir(m_dataDir).filePath(QStringLiteral("sending/%1/%2-%3.pdf").arg(caller.accountId, m.captured(2)).arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Das PDF fehlt im Speicher."));
        Reply reply;
        reply.contentType = "application/pdf";
        reply.body = f.readAll();
        // The digest is taken from the bytes just read, so it describes what is sent and not what
        // submit recorded.
        reply.sha256 = sha256Hex(reply.body);
        return reply;
    }
    return notFound(QStringLiteral("Der Vorgang wurde nicht gefunden."));
}

// Although it answers a question, this call writes: the question is added to the state, and a
// failed write turns the answer into an error.
Reply Sending::objectionResult(const Request& request, const Caller& caller)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return badRequest();
    QJsonObject state;
    if (!readObjectFile(statePath(caller.accountId), &state))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    // The latest objection of the person against that assessment decides.
    int status = 2;
    // submit appends, so the last match is the latest one, and the loop runs on instead of
    // stopping at the first. With no match the status stays 2.
    for (const QJsonValue& v : state.value(QStringLiteral("objections")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("person")).toInt() == body.value(QStringLiteral("person")).toInt()
            && o.value(QStringLiteral("taxNumber")).toString() == body.value(QStringLiteral("taxNumber")).toString()
            && o.value(QStringLiteral("assessmentDate")).toString() == body.value(QStringLiteral("assessmentDate")).toString())
            status = statusOf(o);
    }
    // Each question is kept (the last 20), so whoever runs the service sees
    // what was asked.
    QJsonArray asked = state.value(QStringLiteral("objectionQueries")).toArray();
    QJsonObject entry{{QStringLiteral("person"), body.value(QStringLiteral("person"))},
                      {QStringLiteral("taxNumber"), body.value(QStringLiteral("taxNumber"))},
                      {QStringLiteral("assessmentDate"), body.value(QStringLiteral("assessmentDate"))},
                      {QStringLiteral("reasons"), body.value(QStringLiteral("reasons"))},
                      {QStringLiteral("suspension"), body.value(QStringLiteral("suspension"))},
                      {QStringLiteral("status"), status}};
    asked.append(entry);
    // The oldest question goes first, as new ones are appended.
    while (asked.size() > 20)
        asked.removeFirst();
    state.insert(QStringLiteral("objectionQueries"), asked);
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("sending")));
    if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
        return storeFailed();
    return jsonReply(200, QJsonObject{{QStringLiteral("status"), status}});
}

// Stores the PDFs as files and the rest of the body as an entry of the list named by kind, which
// is returns or objections.
Reply Sending::submit(const Request& request, const Caller& caller, const QString& kind)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return badRequest();
    const QString caseAccount = body.value(QStringLiteral("caseAccountId")).toString();
    // Answered with 200 and status 4 in the body, not as an error; nothing has been stored by
    // then.
    if (!caseAccount.isEmpty() && caseAccount != caller.accountId)
        return jsonReply(200, QJsonObject{{QStringLiteral("status"), 4},
                                          {QStringLiteral("text"),
                                           QStringLiteral("Der Fall gehört zu einem anderen Konto.")}});
    const QJsonArray pdfs = body.value(QStringLiteral("pdfs")).toArray();
    if (pdfs.isEmpty() || pdfs.size() > 20)
        return badRequest(QStringLiteral("Zum Versand gehört mindestens ein PDF."));
    QJsonObject state;
    if (!readObjectFile(statePath(caller.accountId), &state))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("sending/%1").arg(caller.accountId)));
    QJsonArray kept;
    for (int n = 0; n < pdfs.size(); ++n) {
        const QJsonObject pdf = pdfs.at(n).toObject();
        // Text that is not valid Base64 decodes to an empty array, which then fails the %PDF test
        // below, so both cases end in the same refusal.
        const QByteArray bytes = QByteArray::fromBase64(pdf.value(QStringLiteral("data")).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes.startsWith("%PDF"))
            return badRequest(QStringLiteral("Ein beigefügtes Dokument ist kein PDF."));
        // The number in the file name is the place in the list, which is how handle finds the PDF
        // again: the order in kept must match.
        if (!writeFileAtomically(
                QDir(m_dataDir).filePath(QStringLiteral("sending/%1/%2-%3.pdf").arg(caller.accountId, id).arg(n)), bytes))
            return storeFailed();
        kept.append(QJsonObject{{QStringLiteral("title"), pdf.value(QStringLiteral("title")).toString().left(200)},
                                {QStringLiteral("size"), bytes.size()},
                                {QStringLiteral("sha256"), QString::fromLatin1(sha256Hex(bytes))}});
    }
    // The caller's body is the base and the service's own values replace it where keys meet.
    // Replacing pdfs matters most: title, size and digest take the place of the Base64 data, which
    // would otherwise swell the state file.
    QJsonObject entry = body;
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("pdfs"), kept);
    // JSON numbers are doubles; milliseconds since 1970 are far below 2^53, so nothing is rounded.
    entry.insert(QStringLiteral("receivedMs"), double(QDateTime::currentMSecsSinceEpoch()));
    QJsonArray list = state.value(kind).toArray();
    list.append(entry);
    state.insert(kind, list);
    // Written after the PDFs, so a listed entry has its files on disk.
    if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
        return storeFailed();
    return jsonReply(201, QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("status"), statusOf(entry)},
                                      {QStringLiteral("pdfs"), kept}});
}

} // namespace Dienst

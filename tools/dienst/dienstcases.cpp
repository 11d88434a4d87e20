/*
 * Keeps the accounts' files in the data folder: one JSON index with the details, owner and lock of
 * each file, and a separate content file named by its number. handle() routes a request either to
 * the list and creation or to the calls on a single file, which load the index, check owner and
 * lock, and write the whole index back after a change. Calls that change it therefore have to run
 * one after another, or the later write drops the earlier one. A file is first created without
 * content and filled by a later upload. Whether a lock still counts is worked out on each look, by
 * asking if its session is alive.
 */
#include "dienstservices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace Dienst {

namespace {

constexpr int MaxNameLength = 200;

} // namespace

// The function is kept and called for each lock that is looked at, so it must not be empty and
// must stay callable as long as the store exists. The folder is made here because the later writes
// expect it.
CaseStore::CaseStore(const QString& dataDir, std::function<bool(const QString&)> sessionAlive)
    : m_dataDir(dataDir), m_sessionAlive(std::move(sessionAlive))
{
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("store")));
}

Reply CaseStore::handle(const Request& request, const QString& call, const Caller& caller)
{
    if (call == QLatin1String("/files")) {
        if (request.method == QLatin1String("GET"))
            return listFiles(request, caller);
        if (request.method == QLatin1String("POST"))
            return createFile(request, caller);
    }
    // At most nine digits without a leading zero: the largest number, 999999999, still fits an
    // int, so toInt() cannot overflow. The second group is empty for the file itself.
    static const QRegularExpression fileRe(QStringLiteral("^/files/([1-9][0-9]{0,8})(/content|/lock)?$"));
    const QRegularExpressionMatch m = fileRe.match(call);
    if (m.hasMatch())
        return fileCall(request, caller, m.captured(1).toInt(), m.captured(2));
    return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
}

// A missing index is a new store and counts as success, with numbers starting at 1001. One that
// exists but cannot be read or parsed is a failure; treating it as empty would let the next save
// overwrite the entries of all accounts.
bool CaseStore::loadIndex(QJsonObject* index) const
{
    QFile file(QDir(m_dataDir).filePath(QStringLiteral("store/index.json")));
    if (!file.exists()) {
        *index = QJsonObject{{QStringLiteral("nextId"), 1001}, {QStringLiteral("files"), QJsonArray()}};
        return true;
    }
    return file.open(QIODevice::ReadOnly) && parseObject(file.readAll(), index);
}

bool CaseStore::saveIndex(const QJsonObject& index) const
{
    return writeFileAtomically(QDir(m_dataDir).filePath(QStringLiteral("store/index.json")),
                               QJsonDocument(index).toJson(QJsonDocument::Indented));
}

// Only the number goes into the path. The name the user gave is kept as text in the index, so it
// may hold characters that a file name could not.
QString CaseStore::contentPath(int fileId) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("store/%1.bin").arg(fileId));
}

// Answers 1 for a free file, 2 for a lock whose session is alive and 3 for one left behind. The
// state is not stored, so a lock goes from 2 to 3 when its session ends, without a write to the
// index.
int CaseStore::lockStateOf(const QJsonObject& file) const
{
    const QJsonObject lock = file.value(QStringLiteral("lock")).toObject();
    if (lock.isEmpty())
        return 1;
    // A lock whose session has ended was never given back: still marked open.
    return m_sessionAlive(lock.value(QStringLiteral("session")).toString()) ? 2 : 3;
}

// What a client gets to see of an entry. The lock is taken out because it holds the session key of
// whoever has the file open, and the two derived members stand in for it.
QJsonObject CaseStore::describe(const QJsonObject& file, const Caller& caller) const
{
    const QJsonObject lock = file.value(QStringLiteral("lock")).toObject();
    QJsonObject out = file;
    out.remove(QStringLiteral("lock"));
    out.remove(QStringLiteral("owner"));
    out.insert(QStringLiteral("lockState"), lockStateOf(file));
    // The session is left out of the comparison on purpose of the result: a client that logs in
    // again still recognises the lock from its earlier session as its own, even in state 3.
    out.insert(QStringLiteral("lockedFromMe"), !lock.isEmpty()
                   && lock.value(QStringLiteral("client")).toString() == caller.clientId
                   && lock.value(QStringLiteral("account")).toString() == caller.accountId);
    return out;
}

// Appends to what out already holds. On failure nothing has been added.
bool CaseStore::filesOf(const Caller& caller, QJsonArray* out) const
{
    QJsonObject index;
    if (!loadIndex(&index))
        return false;
    for (const QJsonValue& v : index.value(QStringLiteral("files")).toArray())
        if (v.toObject().value(QStringLiteral("owner")).toString() == caller.accountId)
            out->append(describe(v.toObject(), caller));
    return true;
}

Reply CaseStore::listFiles(const Request& request, const Caller& caller)
{
    QJsonObject index;
    if (!loadIndex(&index))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    bool ok = true;
    // Filter 0 takes all files, 1 those locked by this client, 2 those that have content. Text
    // that is not a number clears ok and is refused rather than read as 0.
    const int filter = request.query.value(QStringLiteral("filter"), QStringLiteral("0")).toInt(&ok);
    bool okType = true;
    const int filterType = request.query.value(QStringLiteral("filterType"), QStringLiteral("3")).toInt(&okType);
    if (!ok || !okType || filter < 0 || filter > 2 || filterType < 0 || filterType > 3)
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Ungültiger Filter."));
    const QString taxType = request.query.value(QStringLiteral("taxType"));
    QJsonArray out;
    for (const QJsonValue& v : index.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = v.toObject();
        if (file.value(QStringLiteral("owner")).toString() != caller.accountId)
            continue;
        const int kind = file.value(QStringLiteral("kind")).toInt(1);
        // filterType is a bit mask: 1 stands for kind 0 and 2 for the rest. A file of kind 1 gives
        // 1 & 2 = 0 with filterType 1 and is skipped, but 3 & 2 = 2 with filterType 3 and stays.
        // With filterType 0 the list is empty.
        if (!(filterType & (kind == 0 ? 1 : 2)))
            continue;
        if (!taxType.isEmpty() && file.value(QStringLiteral("taxType")).toString() != taxType)
            continue;
        const QJsonObject described = describe(file, caller);
        if (filter == 1 && !described.value(QStringLiteral("lockedFromMe")).toBool())
            continue;
        // A size of -1 means nothing was uploaded yet. A file with an empty upload has size 0 and
        // stays in the list.
        if (filter == 2 && file.value(QStringLiteral("size")).toInt(-1) < 0)
            continue;
        out.append(described);
    }
    return jsonReply(200, QJsonObject{{QStringLiteral("files"), out}});
}

Reply CaseStore::createFile(const Request& request, const Caller& caller)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Ungültige Anfrage."));
    const QString fileName = body.value(QStringLiteral("fileName")).toString();
    const QString taxType = body.value(QStringLiteral("taxType")).toString();
    const int kind = body.value(QStringLiteral("kind")).toInt(1);
    // An empty taxType passes, a blank file name does not. A missing kind was read as 1 above,
    // while a number other than 0 or 1 is refused here.
    if (fileName.trimmed().isEmpty() || fileName.size() > MaxNameLength || (kind != 0 && kind != 1)
        || !QRegularExpression(QStringLiteral("^[A-Z]{0,8}$")).match(taxType).hasMatch())
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Ungültige Dateiangaben."));
    QJsonObject index;
    if (!loadIndex(&index))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    // The number only counts up: after 1001 comes 1002, even if 1001 has been deleted. A number is
    // thus not given to a second file, which matters because the content file is found by it.
    const int id = index.value(QStringLiteral("nextId")).toInt(1001);
    QJsonObject file{{QStringLiteral("fileId"), id},
                     {QStringLiteral("owner"), caller.accountId},
                     {QStringLiteral("fileName"), fileName},
                     {QStringLiteral("taxType"), taxType},
                     {QStringLiteral("taxYear"), body.value(QStringLiteral("taxYear")).toInt()},
                     {QStringLiteral("kind"), kind},
                     {QStringLiteral("size"), -1},
                     {QStringLiteral("saveUserName"), caller.accountName},
                     {QStringLiteral("saveUserId"), caller.accountId},
                     {QStringLiteral("modified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QJsonArray files = index.value(QStringLiteral("files")).toArray();
    files.append(file);
    index.insert(QStringLiteral("files"), files);
    index.insert(QStringLiteral("nextId"), id + 1);
    if (!saveIndex(index))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher kann nicht geschrieben werden."));
    return jsonReply(201, describe(file, caller));
}

Reply CaseStore::fileCall(const Request& request, const Caller& caller, int fileId, const QString& tail)
{
    QJsonObject index;
    if (!loadIndex(&index))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QJsonArray files = index.value(QStringLiteral("files")).toArray();
    int at = -1;
    for (int i = 0; i < files.size(); ++i) {
        if (files.at(i).toObject().value(QStringLiteral("fileId")).toInt() == fileId)
            at = i;
    }
    // Another account's file is answered like a missing one.
    if (at < 0 || files.at(at).toObject().value(QStringLiteral("owner")).toString() != caller.accountId)
        return errorReply(404, QStringLiteral("not-found"), QStringLiteral("Die Datei wurde nicht gefunden."));
    QJsonObject file = files.at(at).toObject();
    const QJsonObject lock = file.value(QStringLiteral("lock")).toObject();
    // The account needs no comparison here, since the owner was checked above. The session is not
    // compared either, so a client keeps its lock across a new login.
    const bool mine = !lock.isEmpty() && lock.value(QStringLiteral("client")).toString() == caller.clientId;
    const int lockState = lockStateOf(file);
    // Another client's live lock blocks deleting, locking and writing. One whose session has ended
    // is state 3 and not covered here: deleting ignores it, locking asks for force, and writing
    // content is refused until the lock was taken over.
    const bool heldByOther = !lock.isEmpty() && !mine && lockState == 2;
    const QString& method = request.method;
    const Reply lockedReply = errorReply(409, QStringLiteral("locked"),
                                         QStringLiteral("Die Datei ist auf einem anderen Computer geöffnet."));

    // Works by reference: it saves whatever file holds at the moment of the call, so changes have
    // to be made before. It needs at to point to the entry still, which is why deleting does not
    // use it.
    auto store = [&]() -> bool {
        files.replace(at, file);
        index.insert(QStringLiteral("files"), files);
        return saveIndex(index);
    };
    const Reply storeFailed = errorReply(500, QStringLiteral("store"),
                                         QStringLiteral("Der Speicher kann nicht geschrieben werden."));

    if (tail.isEmpty() && method == QLatin1String("GET"))
        return jsonReply(200, describe(file, caller));
    if (tail.isEmpty() && method == QLatin1String("DELETE")) {
        if (heldByOther)
            return lockedReply;
        files.removeAt(at);
        index.insert(QStringLiteral("files"), files);
        // The index goes first. If saving fails, the file is still listed and its content still
        // there.
        if (!saveIndex(index))
            return storeFailed;
        QFile::remove(contentPath(fileId));
        return jsonReply(200, QJsonObject());
    }
    if (tail == QLatin1String("/lock") && method == QLatin1String("POST")) {
        QJsonObject body;
        // The body is optional, so the result of parsing is not looked at; without a force member
        // the value is false.
        parseObject(request.body, &body);
        const bool force = body.value(QStringLiteral("force")).toBool();
        // A free file or the client's own lock is granted. Another client's live lock is refused
        // even with force; force only takes over a lock whose session has ended.
        if (heldByOther || (lockState == 3 && !mine && !force))
            return lockedReply;
        const QString key = caller.sessionKey;
        // Replaces any earlier lock. For a client that logged in again this puts in the new
        // session, and the state goes from 3 back to 2.
        file.insert(QStringLiteral("lock"), QJsonObject{{QStringLiteral("account"), caller.accountId},
                                                        {QStringLiteral("client"), caller.clientId},
                                                        {QStringLiteral("session"), key}});
        if (!store())
            return storeFailed;
        return jsonReply(200, describe(file, caller));
    }
    if (tail == QLatin1String("/lock") && method == QLatin1String("DELETE")) {
        // Giving back a lock that is not there succeeds, so a client may repeat the call.
        if (lock.isEmpty())
            return jsonReply(200, describe(file, caller));
        // A lock left behind by another client cannot be removed this way either; it has to be
        // taken over with force first.
        if (!mine)
            return lockedReply;
        file.remove(QStringLiteral("lock"));
        if (!store())
            return storeFailed;
        return jsonReply(200, describe(file, caller));
    }
    if (tail == QLatin1String("/content") && method == QLatin1String("GET")) {
        // Reading asks for no lock, so a file open elsewhere can still be fetched. No upload yet
        // is a 404, whereas a recorded size without a readable content file is an error of the
        // store.
        if (file.value(QStringLiteral("size")).toInt(-1) < 0)
            return errorReply(404, QStringLiteral("empty"), QStringLiteral("Die Datei hat noch keinen Inhalt."));
        QFile content(contentPath(fileId));
        if (!content.open(QIODevice::ReadOnly))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Inhalt fehlt im Speicher."));
        Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = content.readAll();
        reply.sha256 = QCryptographicHash::hash(reply.body, QCryptographicHash::Sha256).toHex();
        return reply;
    }
    if (tail == QLatin1String("/content") && method == QLatin1String("PUT")) {
        if (heldByOther || (lockState == 3 && !mine))
            return lockedReply;
        const QByteArray sha = QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex();
        const QString expected = request.query.value(QStringLiteral("sha256"));
        // Checked before anything is written, so an upload that was cut short leaves the previous
        // content in place.
        if (!expected.isEmpty() && expected.toLatin1() != sha)
            return errorReply(400, QStringLiteral("incomplete"), QStringLiteral("Die Datei kam unvollständig an."));
        // The content is written before the index, so a first upload is listed with a size only
        // once its bytes are on disk.
        if (!writeFileAtomically(contentPath(fileId), request.body))
            return storeFailed;
        file.insert(QStringLiteral("size"), request.body.size());
        file.insert(QStringLiteral("sha256"), QString::fromLatin1(sha));
        file.insert(QStringLiteral("modified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        if (!store())
            return storeFailed;
        return jsonReply(200, describe(file, caller));
    }
    return errorReply(405, QStringLiteral("method"), QStringLiteral("Aufruf nicht erlaubt."));
}

} // namespace Dienst

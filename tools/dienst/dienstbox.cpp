// The document box: receipts with their documents and thumbnails, the
// bookings as box items, the switch that activates a box, and a receipt
// handed in on the command line.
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

// The account id goes into the file name as it is, so callers check it with isSafeId first.
// Whether this file exists is also what tells an active box from an inactive one. For an account
// "a1" the list is box/a1.json, while its documents lie beside it in the folder box/a1.
QString DocumentBox::itemsPath(const QString& account) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("box/%1.json").arg(account));
}

// The document id becomes part of the path unescaped. It comes from the pattern in handle(), from
// a stored item after isSafeId, or from a fresh UUID in store(). A new caller has to keep to one
// of these.
QString DocumentBox::documentPath(const QString& account, const QString& documentId) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("box/%1/%2.bin").arg(account, documentId));
}

// Shares the document's id and differs only in the ending, so deleting a receipt can find both
// files from one id. store() writes no thumbnail, so a receipt may well have none.
QString DocumentBox::thumbnailPath(const QString& account, const QString& documentId) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("box/%1/%2.thumb").arg(account, documentId));
}

// Any failure to open the file is answered as not found, with the text the caller chose. The hash
// is taken over the very bytes in the reply, so the receiver can tell whether they arrived whole.
Reply DocumentBox::file(const QString& path, const QString& missingText) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return notFound(missingText);
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = f.readAll();
    reply.sha256 = sha256Hex(reply.body);
    return reply;
}

Reply DocumentBox::handle(const Request& request, const QString& call, const Caller& caller)
{
    // All paths below are built from this id, so it is checked before the first of them is used.
    if (!isSafeId(caller.accountId))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Konto hat keine gültige Kennung."));
    const QString& method = request.method;
    // Only the presence of the list file counts here. Its content is not read, so a damaged list
    // still reports an active box and shows up as an error in the calls that read it.
    if (call == QLatin1String("/box/status") && method == QLatin1String("GET"))
        return jsonReply(200, QJsonObject{{QStringLiteral("active"), QFile::exists(itemsPath(caller.accountId))}});
    if (call == QLatin1String("/box/items") && method == QLatin1String("GET"))
        return items(request, caller);
    if (call == QLatin1String("/box/documents") && method == QLatin1String("POST"))
        return upload(request, caller);
    if (call == QLatin1String("/box/activate") && method == QLatin1String("POST")) {
        // The set-up switches the account's box on: an empty box, receipts kept.
        QDir().mkpath(QFileInfo(itemsPath(caller.accountId)).absolutePath());
        // Activating twice must not empty the box: an existing list is left untouched, and the
        // answer is the same as the first time.
        if (!QFile::exists(itemsPath(caller.accountId))
            && !writeFileAtomically(itemsPath(caller.accountId), QJsonDocument(QJsonObject{{QStringLiteral("items"), QJsonArray()}}).toJson()))
            return storeFailed();
        return jsonReply(200, QJsonObject{{QStringLiteral("active"), true}});
    }

    // The id may hold neither a dot nor a slash, so it cannot lead out of the account's folder.
    // The folder comes from the caller and not from the address, so another account's document id
    // simply finds nothing.
    static const QRegularExpression docRe(QStringLiteral("^/box/(documents|thumbnails)/([A-Za-z0-9_-]{1,64})$"));
    const QRegularExpressionMatch doc = docRe.match(call);
    if (doc.hasMatch() && method == QLatin1String("GET")) {
        if (doc.captured(1) == QLatin1String("documents"))
            return file(documentPath(caller.accountId, doc.captured(2)), QStringLiteral("Das Dokument wurde nicht gefunden."));
        return file(thumbnailPath(caller.accountId, doc.captured(2)), QStringLiteral("Keine Vorschau vorhanden."));
    }

    // The second group is empty for the bare item, otherwise it holds the tail with its slash:
    // "/box/items/ab12/category" gives "ab12" and "/category". The branches below tell the calls
    // apart by it.
    static const QRegularExpression itemRe(QStringLiteral("^/box/items/([A-Za-z0-9_-]{1,64})(/category|/checked)?$"));
    const QRegularExpressionMatch item = itemRe.match(call);
    if (!item.hasMatch())
        return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
    QJsonObject box;
    if (!readObjectFile(itemsPath(caller.accountId), &box))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QJsonArray list = box.value(QStringLiteral("items")).toArray();
    // Stays -1 when the box has no such item. The branches below rely on this to choose between a
    // receipt and a booking.
    int at = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QStringLiteral("id")).toString() == item.captured(1))
            at = i;
    }
    if (at < 0 && item.captured(2) == QLatin1String("/category") && method == QLatin1String("PUT")) {
        // Not a receipt: one of the account's bookings, or none of this account's.
        QJsonObject body;
        if (!parseObject(request.body, &body))
            return badRequest();
        const QString category = body.value(QStringLiteral("category")).toString();
        // Only the length is checked, not whether the text consists of digits: "0" and "1234567"
        // pass, "12" does not. A body without a category yields an empty text and is refused too.
        if (category.size() != 7 && category != QLatin1String("0") && category != QLatin1String("9000000"))
            return badRequest(QStringLiteral("Die Kategorie ist ungültig."));
        QJsonObject stored;
        // The result is a code: 0 means changed, with the booking in stored, 2 means the change
        // could not be saved, and anything else is answered as a booking that is not this
        // account's. The name is cut to 200 characters before it is passed on.
        switch (m_banking->changeBookingCategory(caller.accountId, item.captured(1), category,
                                                 body.value(QStringLiteral("categoryName")).toString().left(200), &stored)) {
        case 0: return jsonReply(200, stored);
        case 2: return storeFailed();
        default: return notFound(QStringLiteral("Die Buchung gehört nicht zu Ihrem Konto."));
        }
    }
    if (at < 0)
        return notFound(QStringLiteral("Der Beleg wurde nicht gefunden."));
    // A copy, as Qt's JSON values are. A change takes effect only once the entry is put back into
    // list, list into box, and box is written to disk; each branch below that changes something
    // has to do all three.
    QJsonObject entry = list.at(at).toObject();
    if (item.captured(2).isEmpty() && method == QLatin1String("DELETE")) {
        list.removeAt(at);
        box.insert(QStringLiteral("items"), list);
        // The list is written before the files go. If writing fails, the receipt and its documents
        // are still complete; if the program stops in between, files without an item remain rather
        // than an item whose document is gone.
        if (!writeFileAtomically(itemsPath(caller.accountId), QJsonDocument(box).toJson()))
            return storeFailed();
        for (const QJsonValue& d : entry.value(QStringLiteral("documents")).toArray()) {
            const QString id = d.toObject().value(QStringLiteral("documentId")).toString();
            // This id comes from the stored list and not from the checked address, so it is tested
            // again before it names files to delete. A thumbnail that does not exist is no error,
            // hence the ignored results.
            if (isSafeId(id)) {
                QFile::remove(documentPath(caller.accountId, id));
                QFile::remove(thumbnailPath(caller.accountId, id));
            }
        }
        return jsonReply(200, QJsonObject());
    }
    if (item.captured(2) == QLatin1String("/checked") && method == QLatin1String("PUT")) {
        QJsonObject body;
        // The value must be a real JSON boolean. The text "true", the number 1 or a missing member
        // would otherwise quietly be read as false and take the mark away.
        if (!parseObject(request.body, &body) || !body.value(QStringLiteral("documentChecked")).isBool())
            return badRequest();
        // Type 2 is what store() gives to receipts. An item without a type reads as 0 and is
        // refused as well.
        if (entry.value(QStringLiteral("type")).toInt() != 2)
            return badRequest(QStringLiteral("Nur Belege werden geprüft."));
        entry.insert(QStringLiteral("documentChecked"), body.value(QStringLiteral("documentChecked")).toBool());
        list.replace(at, entry);
        box.insert(QStringLiteral("items"), list);
        if (!writeFileAtomically(itemsPath(caller.accountId), QJsonDocument(box).toJson()))
            return storeFailed();
        return jsonReply(200, entry);
    }
    // Only the category can arrive here, because a PUT to "/checked" has returned above. A PUT to
    // the bare item has an empty tail and goes on to the 405 below.
    if (!item.captured(2).isEmpty() && method == QLatin1String("PUT")) {
        QJsonObject body;
        if (!parseObject(request.body, &body))
            return badRequest();
        const QString category = body.value(QStringLiteral("category")).toString();
        if (category.size() != 7 && category != QLatin1String("0") && category != QLatin1String("9000000"))
            return badRequest(QStringLiteral("Die Kategorie ist ungültig."));
        entry.insert(QStringLiteral("category"), category);
        entry.insert(QStringLiteral("categoryName"), body.value(QStringLiteral("categoryName")).toString().left(200));
        list.replace(at, entry);
        box.insert(QStringLiteral("items"), list);
        if (!writeFileAtomically(itemsPath(caller.accountId), QJsonDocument(box).toJson()))
            return storeFailed();
        return jsonReply(200, entry);
    }
    // The item exists, but not with this method, for example a GET of a single item.
    return errorReply(405, QStringLiteral("method"), QStringLiteral("Aufruf nicht erlaubt."));
}

// Kind 0 lists receipts and bookings, 1 only bookings, 2 only receipts; without the parameter it
// is 0. Receipts come first and bookings follow, with no sorting across the two.
Reply DocumentBox::items(const Request& request, const Caller& caller)
{
    bool ok = false;
    const int kind = request.query.value(QStringLiteral("kind"), QStringLiteral("0")).toInt(&ok);
    if (!ok || kind < 0 || kind > 2)
        return badRequest(QStringLiteral("Ungültige Art."));
    QJsonArray out;
    // With kind 1 the box file is not opened, so the bookings can still be listed when that file
    // is damaged.
    if (kind != 1) {
        QJsonObject box;
        if (!readObjectFile(itemsPath(caller.accountId), &box))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
        for (const QJsonValue& v : box.value(QStringLiteral("items")).toArray())
            out.append(v);
    }
    if (kind != 2) {
        // Bookings are the banking part's; the caller passes them in below.
        for (const QJsonValue& v : m_banking->bookingsOf(caller.accountId))
            out.append(v);
    }
    return arrayReply(200, out);
}

// The document is the raw request body and its details come in the query. Everything is checked
// before store() writes the first byte, so a refused upload leaves no trace in the box.
Reply DocumentBox::upload(const Request& request, const Caller& caller)
{
    const QString title = request.query.value(QStringLiteral("fileTitle")).trimmed();
    // The length and the ".." test apply to the trimmed title. The title is kept only as text in
    // the item; the file on disk is named by its document id.
    if (title.isEmpty() || title.size() > 200 || title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\'))
        || title == QLatin1String("..") || request.body.isEmpty())
        return badRequest(QStringLiteral("Ungültiges Dokument."));
    const QString expected = request.query.value(QStringLiteral("sha256"));
    // The hash is optional. When it is given and differs, part of the document was lost on the
    // way, and the sender learns that it should not count it as stored.
    if (!expected.isEmpty() && expected.toLatin1() != sha256Hex(request.body))
        return errorReply(400, QStringLiteral("incomplete"), QStringLiteral("Das Dokument kam unvollständig an."));
    QString category = request.query.value(QStringLiteral("category"), QStringLiteral("0"));
    if (category.size() != 7 && category != QLatin1String("0") && category != QLatin1String("9000000"))
        return badRequest(QStringLiteral("Die Kategorie ist ungültig."));
    QJsonObject item;
    QString error;
    if (!store(caller.accountId, title, request.body, category, QDate::currentDate(), &item, &error))
        return errorReply(500, QStringLiteral("store"), error);
    return jsonReply(201, item);
}

// Used by upload() and by addReceipt(). The document is written first and the list that names it
// second, so a saved list refers to a document already on disk. created is filled only on success,
// error only on failure.
bool DocumentBox::store(const QString& account, const QString& title, const QByteArray& document,
                        const QString& category, const QDate& date, QJsonObject* created, QString* error) const
{
    QJsonObject box;
    if (!readObjectFile(itemsPath(account), &box)) {
        *error = QStringLiteral("Der Speicher ist beschädigt.");
        return false;
    }
    // The document and the item get separate ids. Id128 gives 32 hex digits without braces or
    // dashes, which fits the 1 to 64 characters that the patterns in handle() accept.
    const QString documentId = QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("box/%1").arg(account)));
    if (!writeFileAtomically(documentPath(account, documentId), document)) {
        *error = QStringLiteral("Der Speicher konnte nicht geschrieben werden.");
        return false;
    }
    const QJsonObject item{
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::Id128)},
        {QStringLiteral("type"), 2},
        {QStringLiteral("source"), QStringLiteral("COOPERATION")},
        {QStringLiteral("date"), date.toString(Qt::ISODate)},
        {QStringLiteral("bookingText"), title},
        {QStringLiteral("category"), category},
        {QStringLiteral("documents"), QJsonArray{QJsonObject{{QStringLiteral("documentId"), documentId},
                                                             {QStringLiteral("fileTitle"), title},
                                                             {QStringLiteral("thumbnailPath"), QString()}}}}};
    QJsonArray list = box.value(QStringLiteral("items")).toArray();
    list.append(item);
    box.insert(QStringLiteral("items"), list);
    // Without its list entry nobody could reach or delete the new document, so it is taken away
    // again.
    if (!writeFileAtomically(itemsPath(account), QJsonDocument(box).toJson())) {
        QFile::remove(documentPath(account, documentId));
        *error = QStringLiteral("Der Speicher konnte nicht geschrieben werden.");
        return false;
    }
    *created = item;
    return true;
}

// Works directly on the data folder, without a request or a login. All the checks come before
// store(), so a wrong account, file, title or date changes nothing.
bool addReceipt(const QString& dataDir, const QString& accountName, const QString& file, const QString& title,
                const QDate& date, QString* error)
{
    QJsonObject root;
    if (!readObjectFile(QDir(dataDir).filePath(QStringLiteral("accounts.json")), &root)) {
        *error = QStringLiteral("Die Kontendatei ist beschädigt.");
        return false;
    }
    // Without a name the folder's one account (the installation's own) takes it.
    const QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();
    QString account;
    // Without a name an account is taken only if there is exactly one; with two, account stays
    // empty for the check below. Names are compared without regard to case, and if several match,
    // the last one wins.
    for (const QJsonValue& v : accounts)
        if (accountName.isEmpty() ? accounts.size() == 1
                                  : v.toObject().value(QStringLiteral("name")).toString().compare(accountName, Qt::CaseInsensitive) == 0)
            account = v.toObject().value(QStringLiteral("id")).toString();
    if (!isSafeId(account)) {
        *error = accountName.isEmpty()
                     ? QStringLiteral("Der Datenordner hat %1 Konten; bitte nennen Sie eines mit --account.").arg(accounts.size())
                     : QStringLiteral("Ein Konto %1 gibt es in diesem Datenordner nicht.").arg(accountName);
        return false;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei %1 lässt sich nicht lesen.").arg(file);
        return false;
    }
    // Reads one byte more than allowed, 67108865 instead of 67108864. A file that is too large
    // shows itself by that extra byte without being read to its end, and one of exactly 64 MB
    // still passes.
    const QByteArray bytes = in.read(64 * 1024 * 1024 + 1);
    if (bytes.isEmpty() || bytes.size() > 64 * 1024 * 1024) {
        *error = QStringLiteral("Die Datei %1 ist leer oder größer als 64 MB.").arg(file);
        return false;
    }
    // The file name without its folder stands in for a blank title. It then has to meet the same
    // rules as a title in upload(), so a file name longer than 200 characters needs a title of its
    // own.
    const QString name = title.trimmed().isEmpty() ? QFileInfo(file).fileName() : title.trimmed();
    if (name.size() > 200 || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..")) {
        *error = QStringLiteral("Der Titel des Belegs ist ungültig.");
        return false;
    }
    // An invalid date would turn into an empty text in the stored item.
    if (!date.isValid()) {
        *error = QStringLiteral("Das Datum des Belegs ist ungültig.");
        return false;
    }
    // store() uses only the data folder, so this box does without the banking part. items() and
    // the booking branch of handle() use that pointer and must not be called on it.
    const DocumentBox box(dataDir, nullptr);
    QJsonObject created;
    return box.store(account, name, bytes, QStringLiteral("0"), date, &created, error);
}

} // namespace Dienst

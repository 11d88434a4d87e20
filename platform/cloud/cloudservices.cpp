// The cloud client's calls of the document box, the online banking product
// and the sending service (docs/formats.md, "Online services").
#include "cloudaccessmanager.h"

#include <platform/core/globalinst.h>
#include <platform/core/jsonreader.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

using ErrorType = kxCloudAccessManager::Error::ErrorType;

// Used when a call went through but its content breaks the agreed form: a missing field, a wrong
// JSON type or a value that does not match what was sent.
kxCloudAccessManager::Error invalidAnswer()
{
    return kxCloudAccessManager::Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds the array element by element, keeping order and duplicates: the sources 0 and 2 become
// [0,2], and an empty list becomes [].
QJsonArray intArray(const QList<int>& values)
{
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

// An id the service gave, used in an address: letters, digits and a few marks.
bool isPlainId(const QString& id)
{
    // Slashes, question marks, percent signs and spaces are left out because the id is pasted
    // unescaped into a path, where they would change which address is called. Static, so the
    // pattern is compiled only once.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]{1,80}$"));
    // The character class lets dots through, so "." and ".." would match; as path segments they
    // mean the current and the parent level and are therefore excluded by name.
    return re.match(id).hasMatch() && id != QLatin1String(".") && id != QLatin1String("..");
}

// The transaction a banking call started: the id the service answered
// with, taken only when it is a plain id.
kxCloudAccessManager::Error transactionOf(const kxCloudAccessManager::Error& error, const QJsonObject& json,
                                          QString& transactionId)
{
    // The call's own error goes first: without a good answer the JSON has nothing to say, and
    // reporting an invalid answer would hide the real cause.
    if (!error.isOk())
        return error;
    // A missing or non-string transactionId reads as an empty string, which isPlainId refuses
    // because it asks for at least one character.
    const QString id = json.value(QStringLiteral("transactionId")).toString();
    if (!isPlainId(id))
        return invalidAnswer();
    // Written only on success; on every failure path the caller's variable keeps the value it had
    // before.
    transactionId = id;
    return kxCloudAccessManager::Error();
}

// Answers an id that fails isPlainId. The callers check before they call send, so no request goes
// out for such an id.
kxCloudAccessManager::Error badId()
{
    return kxCloudAccessManager::Error(ErrorType::InvalidAnswer, QStringLiteral("Die Kennung ist ungültig."));
}

} // namespace

// Shared by the calls whose answer is a bare JSON array. It sends with the login but without
// banking credentials, checks the body itself and gives the caller either a full array or an empty
// byte array with an error.
kxCloudAccessManager::Error kxCloudAccessManager::sendForArray(const QByteArray& verb, const QString& call,
                                                                const QUrlQuery& query, const QByteArray& body,
                                                                QByteArray& json)
{
    json.clear();
    // The last argument, expectJson, is false because Answer::json can hold only an object; the
    // array is parsed from the raw body below instead.
    const Answer a = send(verb, call, query, body, true, false);
    if (!a.error.isOk())
        return a.error;
    // Only a complete array is handed on: a half answer never reads as an empty list.
    const KLT::JsonReader::Result read = KLT::JsonReader::read(a.body);
    if (!read || !read.document.isArray())
        return invalidAnswer();
    // The bytes go out as received, not written anew from the parsed document, which served only
    // as the check.
    json = a.body;
    return Error();
}

// ---------------------------------------------------------------- document box

kxCloudAccessManager::Error kxCloudAccessManager::getDokaloItems(int kind, int bookingSource, QByteArray& json)
{
    // Refused before any request is made; 0, 1 and 2 are the only kinds the call knows.
    if (kind < 0 || kind > 2)
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Unbekannte Art von Belegen."));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("kind"), QString::number(kind));
    query.addQueryItem(QStringLiteral("source"), QString::number(bookingSource));
    return sendForArray("GET", QStringLiteral("/box/items"), query, {}, json);
}

// Turns the path from the box into the service's address: "thumbnails/ab_1" gives the captured id
// "ab_1" and the call "/box/thumbnails/ab_1". A path of any other form counts as having no
// preview, and nothing is sent.
kxCloudAccessManager::Error kxCloudAccessManager::getDokaloThumbnail(const QString& path, int size, QByteArray& picture)
{
    picture.clear();
    // Stricter than isPlainId: no dots and at most 64 characters, so "." and ".." need no check of
    // their own here.
    static const QRegularExpression re(QStringLiteral("^thumbnails/([A-Za-z0-9_-]{1,64})$"));
    const QRegularExpressionMatch m = re.match(path);
    if (!m.hasMatch())
        return Error(ErrorType::NotFound, QStringLiteral("Keine Vorschau vorhanden."));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("size"), QString::number(size));
    // The answer is picture data, so no JSON is expected; the bytes are handed on as they came,
    // and decoding them is up to the caller.
    const Answer a = send("GET", QStringLiteral("/box/thumbnails/") + m.captured(1), query, {}, true, false);
    if (a.error.isOk())
        picture = a.body;
    return a.error;
}

kxCloudAccessManager::Error kxCloudAccessManager::downloadDocument(const KLT::BoxDocument& document,
                                                                    const QString& folder, QString& path)
{
    path.clear();
    // The title comes from the service: only its last part names the file,
    // and a title that is no plain name is refused.
    QString title = document.getFileTitle();
    // Backslashes become slashes first, so that one split handles both styles:
    // "scans\2023\bill.pdf" turns into "scans/2023/bill.pdf" and leaves "bill.pdf". Without this
    // step a Windows path would stay whole on other systems.
    title.replace(QLatin1Char('\\'), QLatin1Char('/'));
    title = title.section(QLatin1Char('/'), -1).trimmed();
    // A title ending in a slash, such as "scans/", leaves an empty last part and is refused here,
    // as are the two directory names and a title with a null character. This happens before the
    // download, so nothing is fetched in vain.
    if (title.isEmpty() || title == QLatin1String(".") || title == QLatin1String("..") || title.contains(QChar(0)))
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Der Dateiname des Dokuments ist ungültig."));
    if (!isPlainId(document.getDocumentId()))
        return badId();
    const Answer a = send("GET", QStringLiteral("/box/documents/") + document.getDocumentId(), {}, {}, true, false);
    if (!a.error.isOk())
        return a.error;
    const QString target = QDir(folder).filePath(title);
    // QSaveFile writes to a temporary file and puts it in place only in commit, so a failed write
    // leaves an existing file of that name as it was. A successful one replaces it.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(a.body) != a.body.size() || !out.commit())
        return Error(ErrorType::LocalFile, QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(target));
    // Set only after the commit, so a non-empty path means the file is complete on disk.
    path = target;
    return Error();
}

// Reads the whole file into memory, sends it as the raw request body with its title, category and
// checksum in the query, and builds the new receipt from the answer. On failure, created is a
// default-constructed item.
kxCloudAccessManager::Error kxCloudAccessManager::uploadDokaloDocument(const QString& path, const QString& categoryId,
                                                                        KLT::BoxItem& created)
{
    created = KLT::BoxItem();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error(ErrorType::LocalFile, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
    const QByteArray bytes = file.readAll();
    // readAll gives no separate failure result, so the file's error state has to be asked. An
    // empty file is turned down as well and gets the same message.
    if (file.error() != QFileDevice::NoError || bytes.isEmpty())
        return Error(ErrorType::LocalFile, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
    QUrlQuery query;
    // Only the name goes to the service, not the folder the file lies in.
    query.addQueryItem(QStringLiteral("fileTitle"), QFileInfo(path).fileName());
    query.addQueryItem(QStringLiteral("category"), categoryId.isEmpty() ? KLT::BoxItem::TaxCategory_Unkategorisiert : categoryId);
    // Taken over the same bytes that are sent as the body, as 64 hex digits, so that the content
    // can be compared with what arrived.
    query.addQueryItem(QStringLiteral("sha256"),
                       QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    const Answer a = send("POST", QStringLiteral("/box/documents"), query, bytes, true, true);
    if (!a.error.isOk())
        return a.error;
    // BoxItem::fromJSON reads an array, while the service answers with a single object. The object
    // is wrapped into a one-element array and written out again; anything other than exactly one
    // item is an invalid answer.
    QList<KLT::BoxItem> items;
    KLT::ImportBoxItemError code = KLT::ImportBoxItemNoError;
    if (!KLT::BoxItem::fromJSON(QString::fromUtf8(QJsonDocument(QJsonArray{a.json}).toJson(QJsonDocument::Compact)),
                                items, code)
        || items.size() != 1)
        return invalidAnswer();
    created = items.first();
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::changeDokaloCategory(const QString& itemId, const QString& categoryId,
                                                                        const QString& categoryName)
{
    if (!isPlainId(itemId))
        return badId();
    const QByteArray body = compact(QJsonObject{{QStringLiteral("category"), categoryId},
                                                {QStringLiteral("categoryName"), categoryName}});
    const Answer a = send("PUT", QStringLiteral("/box/items/%1/category").arg(itemId), {}, body, true, true);
    // The answer has to repeat the category id just sent. A different or missing one is reported
    // as an error even though the request itself succeeded, so callers should take over the new
    // category only when the result is Ok.
    if (a.error.isOk() && a.json.value(QStringLiteral("category")).toString() != categoryId)
        return invalidAnswer();
    return a.error;
}

kxCloudAccessManager::Error kxCloudAccessManager::deleteDokaloItem(const QString& itemId)
{
    if (!isPlainId(itemId))
        return badId();
    // Only the error part of the answer is used; its JSON content is not looked at.
    return send("DELETE", QStringLiteral("/box/items/") + itemId, {}, {}, true, true).error;
}

// Sends the checked mark and nothing else of the item; other changes made to it locally do not
// reach the box through this call.
kxCloudAccessManager::Error kxCloudAccessManager::updateDokaloItem(const KLT::BoxItem& item)
{
    if (!isPlainId(item.getID()))
        return badId();
    const QByteArray body = compact(QJsonObject{{QStringLiteral("documentChecked"), item.isDocumentChecked()}});
    const Answer a = send("PUT", QStringLiteral("/box/items/%1/checked").arg(item.getID()), {}, body, true, true);
    // Compares the mark the box stored with the one sent; if they differ, the caller gets an
    // invalid answer instead of believing the change was kept.
    if (a.error.isOk() && a.json.value(QStringLiteral("documentChecked")).toBool() != item.isDocumentChecked())
        return invalidAnswer();
    return a.error;
}

kxCloudAccessManager::Error kxCloudAccessManager::loadDokaloStatus(bool& active)
{
    active = false;
    const Answer a = send("GET", QStringLiteral("/box/status"), {}, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    // The type is checked before the value because toBool answers false for a missing field, and a
    // malformed answer would then read as "not set up".
    if (!a.json.value(QStringLiteral("active")).isBool())
        return invalidAnswer();
    active = a.json.value(QStringLiteral("active")).toBool();
    // Remembered only after a valid answer, so a failed call leaves the last known status in place
    // while active is already false.
    m_lastDokaloStatus = active ? 2 : 1;
    return Error();
}

// Succeeds only if the answer says active is true; here false and a missing field both mean the
// box was not switched on. The remembered status then becomes 2 without a further
// loadDokaloStatus.
kxCloudAccessManager::Error kxCloudAccessManager::activateDokalo()
{
    const Answer a = send("POST", QStringLiteral("/box/activate"), {}, "{}", true, true);
    if (!a.error.isOk())
        return a.error;
    if (!a.json.value(QStringLiteral("active")).toBool())
        return invalidAnswer();
    m_lastDokaloStatus = 2;
    return Error();
}

// ---------------------------------------------------------------- banking

kxCloudAccessManager::Error kxCloudAccessManager::getAccounts(int source, QByteArray& json)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("source"), QString::number(source));
    const Error error = sendForArray("GET", QStringLiteral("/banking/accounts"), query, {}, json);
    // The array is known to be valid here, so comparing its text is enough to spot an empty one:
    // "[]" with a line break after it is trimmed and gives 1, an array with an account in it gives
    // 2. A failed call leaves the source's earlier state alone.
    if (error.isOk())
        m_lastFinanzenStatus.insert(source, json.trimmed() == "[]" ? 1 : 2);
    return error;
}

kxCloudAccessManager::Error kxCloudAccessManager::searchBanks(const QString& text, QByteArray& json)
{
    json.clear();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("search"), text);
    const Answer a = send("GET", QStringLiteral("/banking/banks"), query, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    // The banks come inside an object, which is why sendForArray is not used. Only the presence of
    // the "Items" array is checked; its entries are left to the caller.
    if (!a.json.value(QStringLiteral("Items")).isArray())
        return invalidAnswer();
    // The whole object is handed on, so the caller has to look up "Items" in it.
    json = a.body;
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::loginZelvanto(const QList<int>& sources, QString& credentials)
{
    // Cleared first, so that a failed login cannot leave the credentials of an earlier session in
    // the caller's variable.
    credentials.clear();
    const Answer a = send("POST", QStringLiteral("/banking/login"), {},
                          compact(QJsonObject{{QStringLiteral("sources"), intArray(sources)}}), true, true);
    if (!a.error.isOk())
        return a.error;
    const QString answered = a.json.value(QStringLiteral("credentials")).toString();
    // A missing field reads as an empty string and fails here too; text of fewer than 16
    // characters is not accepted as credentials.
    if (answered.size() < 16)
        return invalidAnswer();
    credentials = answered;
    return Error();
}

// The credentials travel as send's separate last argument, not in the JSON body, which names only
// the sources. The caller's copy is not cleared here.
kxCloudAccessManager::Error kxCloudAccessManager::logoutZelvanto(const QList<int>& sources, const QString& credentials)
{
    return send("POST", QStringLiteral("/banking/logout"), {},
                compact(QJsonObject{{QStringLiteral("sources"), intArray(sources)}}), true, true, credentials)
        .error;
}

namespace {

// The tax year the program files: a bank setting up or retrieving an account
// may offer the bookings of that year.
QUrlQuery taxYearQuery()
{
    QUrlQuery query;
    // With no year set (0 or below) the query stays empty, and the call goes out without a year
    // instead of with a meaningless one.
    if (GlobalInst::instance().getSteuerjahr() > 0)
        query.addQueryItem(QStringLiteral("year"), QString::number(GlobalInst::instance().getSteuerjahr()));
    return query;
}

} // namespace

kxCloudAccessManager::Error kxCloudAccessManager::bankingPageAddress(QUrl& address)
{
    address.clear();
    const Answer a = send("POST", QStringLiteral("/banking/portal"), taxYearQuery(), "{}", true, true);
    if (!a.error.isOk())
        return a.error;
    // A path of the service itself, never an address elsewhere.
    const QString path = a.json.value(QStringLiteral("path")).toString();
    const QUrl relative(path, QUrl::StrictMode);
    // The fixed prefix also rules out a path starting with two slashes, which a URL parser would
    // read as another host. The remaining checks refuse text that is no valid URL or that carries
    // a scheme or host.
    if (!path.startsWith(QLatin1String("/zelvanto/")) || !relative.isValid() || !relative.isRelative()
        || !relative.host().isEmpty())
        return invalidAnswer();
    // Scheme, host and port come from the base address, while its own path and query are dropped.
    // The answered path "/zelvanto/abc" thus lands directly under the host, whatever path the base
    // has.
    QUrl base = baseUrl();
    base.setPath(QString());
    base.setQuery(QString());
    address = base.resolved(relative);
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::webAppAddress(QUrl& address)
{
    QUrl base = baseUrl();
    base.setPath(QStringLiteral("/"));
    base.setQuery(QString());
    // Without a login this front page is already the result, and no request is made.
    address = base;
    if (!isLoggedIn())
        return Error();
    // Emptied again before the ticket is asked for: if that fails, the caller must not find the
    // front page in address alongside an error.
    address.clear();
    const Answer a = send("POST", QStringLiteral("/webapp/ticket"), QUrlQuery(), "{}", true, true);
    if (!a.error.isOk())
        return a.error;
    // A path of the service itself, never an address elsewhere.
    const QString path = a.json.value(QStringLiteral("path")).toString();
    const QUrl relative(path, QUrl::StrictMode);
    // The prefix reaches into the query, so an answer that names the start page without a ticket
    // parameter is refused.
    if (!path.startsWith(QLatin1String("/app/start?ticket=")) || !relative.isValid() || !relative.isRelative()
        || !relative.host().isEmpty())
        return invalidAnswer();
    address = base.resolved(relative);
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::webPageAddress(const QString& page, QUrl& address)
{
    address.clear();
    // The name has to start with a letter or digit, so "." and ".." cannot match, and it is at
    // most 64 characters long. Capitals and slashes are refused before anything is sent.
    static const QRegularExpression name(QStringLiteral("^[a-z0-9][a-z0-9.-]{0,63}$"));
    if (!name.match(page).hasMatch())
        return invalidAnswer();
    // The only call in these services made without authorisation: the pages are public and need no
    // login.
    const Answer a = send("GET", QStringLiteral("/pages/") + page, QUrlQuery(), QByteArray(), false, true);
    if (!a.error.isOk())
        return a.error;
    const QString path = a.json.value(QStringLiteral("path")).toString();
    const QUrl relative(path, QUrl::StrictMode);
    // The path is compared in full, not just by its start: for the page "pelmora" only
    // "/seiten/pelmora" is accepted.
    if (path != QStringLiteral("/seiten/") + page || !relative.isValid() || !relative.isRelative())
        return invalidAnswer();
    // Read after the call on purpose: when no address is set, baseUrl is empty until the service
    // on this computer has been started, which the first call does.
    QUrl base = baseUrl();
    base.setPath(QString());
    base.setQuery(QString());
    address = base.resolved(relative);
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::setupAccount(const QByteArray& request, const QString& source,
                                                                const QString& credentials, QString& transactionId)
{
    // The request text travels unchanged, byte for byte, inside the call's body.
    const QByteArray body = compact(QJsonObject{{QStringLiteral("source"), source},
                                                {QStringLiteral("request"), QString::fromUtf8(request)}});
    // The tax year goes into the query, apart from the body, which holds only the source and the
    // request text.
    const Answer a = send("POST", QStringLiteral("/banking/setup"), taxYearQuery(), body, true, true, credentials);
    return transactionOf(a.error, a.json, transactionId);
}

// Asks for the state once and, despite its name, returns only when the answer is there. Waiting
// for a transaction to finish means calling it again with the id that setupAccount or
// updateAccountMovement gave.
kxCloudAccessManager::Error kxCloudAccessManager::getTransactionStatusAsync(const QString& transactionId,
                                                                             const QString& source,
                                                                             const QString& credentials, QByteArray& json)
{
    json.clear();
    if (!isPlainId(transactionId))
        return badId();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("source"), source);
    const Answer a = send("GET", QStringLiteral("/banking/transactions/") + transactionId, query, {}, true, true,
                          credentials);
    // The body is handed on as received; which state it describes is for the caller to read.
    if (a.error.isOk())
        json = a.body;
    return a.error;
}

// Starts a retrieval for one account and returns at once with the transaction's id, not with
// bookings. The account id is part of the path, hence the check before the call.
kxCloudAccessManager::Error kxCloudAccessManager::updateAccountMovement(const QString& accountId, const QString& source,
                                                                         const QString& credentials,
                                                                         QString& transactionId)
{
    if (!isPlainId(accountId))
        return badId();
    const Answer a = send("POST", QStringLiteral("/banking/accounts/%1/retrieval").arg(accountId), taxYearQuery(),
                          compact(QJsonObject{{QStringLiteral("source"), source}}), true, true, credentials);
    return transactionOf(a.error, a.json, transactionId);
}

kxCloudAccessManager::Error kxCloudAccessManager::setTransactionPin(const QString& transactionId, const QString& source,
                                                                     const QByteArray& request,
                                                                     const QString& credentials)
{
    if (!isPlainId(transactionId))
        return badId();
    QByteArray body = compact(QJsonObject{{QStringLiteral("source"), source},
                                          {QStringLiteral("request"), QString::fromUtf8(request)}});
    // The error is kept in a variable instead of being returned directly, because the body has to
    // outlive the synchronous send and is overwritten after it.
    const Error error = send("POST", QStringLiteral("/banking/transactions/%1/pin").arg(transactionId), {}, body, true,
                             true, credentials)
                            .error;
    // Replaces each byte of this buffer with zero at unchanged length, so the request text does
    // not linger in it once the memory is released.
    body.fill('\0');
    return error;
}

// The account ids stand in the JSON body and not in the address, so they are sent as given,
// without the plain-id check of the calls that put an id in the path.
kxCloudAccessManager::Error kxCloudAccessManager::updateAutobankingAccounts(const QStringList& accountIds,
                                                                             const QString& source,
                                                                             const QString& credentials)
{
    return send("POST", QStringLiteral("/banking/autobanking"), {},
                compact(QJsonObject{{QStringLiteral("source"), source},
                                    {QStringLiteral("accounts"), QJsonArray::fromStringList(accountIds)}}),
                true, true, credentials)
        .error;
}

kxCloudAccessManager::Error kxCloudAccessManager::syncZvShadow(const QList<int>& sources, const QString& credentials)
{
    return send("POST", QStringLiteral("/banking/sync"), {},
                compact(QJsonObject{{QStringLiteral("sources"), intArray(sources)}}), true, true, credentials)
        .error;
}

// A POST although it only reads, since the list of accounts travels in the body. The answer must
// be an array; otherwise json stays empty.
kxCloudAccessManager::Error kxCloudAccessManager::getBookingInformationForAccounts(const QStringList& accountIds,
                                                                                    const QString& source,
                                                                                    QByteArray& json)
{
    return sendForArray("POST", QStringLiteral("/banking/bookinginfo"), {},
                        compact(QJsonObject{{QStringLiteral("source"), source},
                                            {QStringLiteral("accounts"), QJsonArray::fromStringList(accountIds)}}),
                        json);
}

kxCloudAccessManager::Error kxCloudAccessManager::deleteKonto(const QString& accountId, const QString& source)
{
    if (!isPlainId(accountId))
        return badId();
    // The source goes into the query, as the DELETE is sent without a body.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("source"), source);
    return send("DELETE", QStringLiteral("/banking/accounts/") + accountId, query, {}, true, true).error;
}

// ---------------------------------------------------------------- sending service

kxCloudAccessManager::Error kxCloudAccessManager::abaSubmit(const QString& kind, const QJsonObject& data,
                                                             const QList<SendingPdf>& pdfs, QString& id, int& status)
{
    id.clear();
    status = -1;
    if (kind != QLatin1String("returns") && kind != QLatin1String("objections"))
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Unbekannte Art des Versands."));
    QJsonArray documents;
    for (const SendingPdf& pdf : pdfs) {
        QFile file(pdf.path);
        if (!file.open(QIODevice::ReadOnly))
            return Error(ErrorType::LocalFile, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(pdf.path));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Error(ErrorType::LocalFile, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(pdf.path));
        documents.append(QJsonObject{{QStringLiteral("title"), pdf.title},
                                     {QStringLiteral("data"), QString::fromLatin1(bytes.toBase64())}});
    }
    QJsonObject body = data;
    // Replaces an entry named "pdfs" if data already has one; all other values go out as the
    // caller set them.
    body.insert(QStringLiteral("pdfs"), documents);
    const Answer a = send("POST", QStringLiteral("/sending/") + kind, {}, compact(body), true, true);
    if (!a.error.isOk())
        return a.error;
    const QJsonValue answered = a.json.value(QStringLiteral("status"));
    // toInt would turn a missing status into 0, which means "sent". The type check keeps a
    // malformed answer from passing as a successful submission.
    if (!answered.isDouble())
        return invalidAnswer();
    status = answered.toInt();
    // The case belongs to another account, so there is neither an id nor a list of kept files to
    // check. The call counts as Ok with an empty id; callers must look at status before using id.
    if (status == 4)
        return Error();
    // Every PDF sent must be confirmed as kept, with its size.
    const QJsonArray kept = a.json.value(QStringLiteral("pdfs")).toArray();
    const QString answeredId = a.json.value(QStringLiteral("id")).toString();
    // Two PDFs sent need two entries in the answer. A submission without PDFs passes with the list
    // missing, as that reads as an empty array.
    if (!isPlainId(answeredId) || kept.size() != documents.size()) {
        // The status was already taken over above; it goes back to -1 so that it does not look
        // valid next to the error.
        status = -1;
        return invalidAnswer();
    }
    id = answeredId;
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::abaSubmissionStatus(const QString& kind, const QString& id, int& status)
{
    status = -1;
    // Both values become path segments. An unknown kind is reported with the same error as a bad
    // id.
    if ((kind != QLatin1String("returns") && kind != QLatin1String("objections")) || !isPlainId(id))
        return badId();
    const Answer a = send("GET", QStringLiteral("/sending/%1/%2").arg(kind, id), {}, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    // Here too, 0 would mean "sent", so a missing or non-numeric status must not reach toInt.
    if (!a.json.value(QStringLiteral("status")).isDouble())
        return invalidAnswer();
    status = a.json.value(QStringLiteral("status")).toInt();
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::abaObjectionResult(const QJsonObject& data, int& status)
{
    status = -1;
    const Answer a = send("POST", QStringLiteral("/sending/objections/result"), {}, compact(data), true, true);
    if (!a.error.isOk())
        return a.error;
    if (!a.json.value(QStringLiteral("status")).isDouble())
        return invalidAnswer();
    status = a.json.value(QStringLiteral("status")).toInt();
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::abaGetAssessment(int person, int taxYear, const QString& caseAccountId,
                                                                    int& status, QJsonObject& assessment)
{
    status = -1;
    assessment = QJsonObject();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("person"), QString::number(person));
    query.addQueryItem(QStringLiteral("taxYear"), QString::number(taxYear));
    // Left out when empty, so that the service sees no account id rather than a blank one.
    if (!caseAccountId.isEmpty())
        query.addQueryItem(QStringLiteral("caseAccountId"), caseAccountId);
    const Answer a = send("GET", QStringLiteral("/sending/assessment"), query, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    if (!a.json.value(QStringLiteral("status")).isDouble())
        return invalidAnswer();
    status = a.json.value(QStringLiteral("status")).toInt();
    // Only status 0 promises an assessment. If the object is missing then, the status is reset to
    // -1 and the answer refused; with any other status assessment stays empty and the call is
    // still Ok.
    if (status == 0) {
        if (!a.json.value(QStringLiteral("assessment")).isObject()) {
            status = -1;
            return invalidAnswer();
        }
        assessment = a.json.value(QStringLiteral("assessment")).toObject();
    }
    return Error();
}

namespace {

// Shared end of the three retrieval calls below. It writes status only when the field is a number,
// so the -1 the callers set beforehand survives a malformed answer instead of becoming 0, "not set
// up".
kxCloudAccessManager::Error statusOf(const QJsonObject& json, int& status)
{
    if (!json.value(QStringLiteral("status")).isDouble())
        return invalidAnswer();
    status = json.value(QStringLiteral("status")).toInt();
    return kxCloudAccessManager::Error();
}

} // namespace

kxCloudAccessManager::Error kxCloudAccessManager::abrufStatus(int& status, QList<int>* persons)
{
    status = -1;
    const Answer a = send("GET", QStringLiteral("/retrieval/status"), {}, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    // Cleared only after a successful call; when send fails, the caller's list keeps its old
    // content.
    if (persons) {
        persons->clear();
        for (const QJsonValue& v : a.json.value(QStringLiteral("persons")).toArray()) {
            const int person = v.toObject().value(QStringLiteral("person")).toInt();
            // An entry without a person number reads as 0 and is skipped, as is any number other
            // than 1 and 2. Duplicates in the answer are kept.
            if (person == 1 || person == 2)
                persons->append(person);
        }
    }
    return statusOf(a.json, status);
}

kxCloudAccessManager::Error kxCloudAccessManager::abrufEinrichten(const QJsonArray& persons, int& status)
{
    status = -1;
    const Answer a = send("POST", QStringLiteral("/retrieval/setup"), {},
                          compact(QJsonObject{{QStringLiteral("persons"), persons}}), true, true);
    // The status in the answer is passed on whatever its number; whether the codes were ordered is
    // for the caller to read from it.
    return a.error.isOk() ? statusOf(a.json, status) : a.error;
}

kxCloudAccessManager::Error kxCloudAccessManager::abrufFreischalten(const QJsonArray& codes, int& status)
{
    status = -1;
    const Answer a = send("POST", QStringLiteral("/retrieval/activate"), {},
                          compact(QJsonObject{{QStringLiteral("codes"), codes}}), true, true);
    // Ok means only that the service answered with a status. Wrong codes may still leave it at
    // something other than 2, so callers have to compare it themselves.
    return a.error.isOk() ? statusOf(a.json, status) : a.error;
}

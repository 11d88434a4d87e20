/*
 * Answers the service's calls on receipts, bank accounts, returns with their objections, and
 * retrieval codes, with JSON files below a data folder as the store. A handle method checks the
 * account id before it goes into a path, matches address and method and hands over to a step that
 * reads the state, changes its copy and writes it back whole. The document box asks the banking
 * part for bookings, so one call can list both. Bank sessions, running set-ups and failed tries
 * live in members instead, so the steps of one set-up must reach the same Banking object.
 */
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

#include <ktoblzcheck.h>

#include <algorithm>

namespace Dienst {

namespace {

// A set-up call with this id asks Banking::setup for a new transaction.
const QString ZeroTransaction = QStringLiteral("00000000-0000-0000-0000-000000000000");

// For replies whose body is a bare JSON list; objects go through jsonReply.
Reply arrayReply(int status, const QJsonArray& array)
{
    Reply reply;
    reply.status = status;
    reply.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return reply;
}

// The code bad-request is the same for each of these refusals; only the text for the user differs.
Reply badRequest(const QString& text = QStringLiteral("Ungültige Anfrage."))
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

// Gives 64 lower-case hex characters. The digests are compared as text, so one written in capitals
// does not match.
QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// 36 characters with dashes and without braces; the address pattern for transactions in
// Banking::handle counts on this form.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// An element that is no string becomes an empty one, so the result is as long as the array.
QStringList stringsOf(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

} // namespace

// ---------------------------------------------------------------- document box

QString DocumentBox::itemsPath(const QString& account) const
{
    // This file is also the switch of the box: it counts as active when the file exists.
    return QDir(m_dataDir).filePath(QStringLiteral("box/%1.json").arg(account));
}

QString DocumentBox::documentPath(const QString& account, const QString& documentId) const
{
    // A document and its preview share the id and the account's folder and differ in the ending,
    // .bin or .thumb.
    return QDir(m_dataDir).filePath(QStringLiteral("box/%1/%2.bin").arg(account, documentId));
}

QString DocumentBox::thumbnailPath(const QString& account, const QString& documentId) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("box/%1/%2.thumb").arg(account, documentId));
}

// Reads the whole file into the reply and adds the digest of those bytes. A file that cannot be
// opened, for whatever cause, is answered as not found with the caller's text.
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

// Fixed addresses are matched first, then documents and previews, then single items. Past the item
// pattern the box is loaded once, and each branch changes that copy and saves it whole.
Reply DocumentBox::handle(const Request& request, const QString& call, const Caller& caller)
{
    if (!isSafeId(caller.accountId))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Konto hat keine gültige Kennung."));
    const QString& method = request.method;
    if (call == QLatin1String("/box/status") && method == QLatin1String("GET"))
        return jsonReply(200, QJsonObject{{QStringLiteral("active"), QFile::exists(itemsPath(caller.accountId))}});
    if (call == QLatin1String("/box/items") && method == QLatin1String("GET"))
        return items(request, caller);
    if (call == QLatin1String("/box/documents") && method == QLatin1String("POST"))
        return upload(request, caller);
    if (call == QLatin1String("/box/activate") && method == QLatin1String("POST")) {
        // The set-up switches the account's box on: an empty box, receipts kept.
        QDir().mkpath(QFileInfo(itemsPath(caller.accountId)).absolutePath());
        // An existing list is left alone, so a second activation keeps the receipts and still
        // answers active.
        if (!QFile::exists(itemsPath(caller.accountId))
            && !writeFileAtomically(itemsPath(caller.accountId), QJsonDocument(QJsonObject{{QStringLiteral("items"), QJsonArray()}}).toJson()))
            return storeFailed();
        return jsonReply(200, QJsonObject{{QStringLiteral("active"), true}});
    }

    // The id takes letters, digits, underscore and dash, so no dot or slash from the address gets
    // into a file path.
    static const QRegularExpression docRe(QStringLiteral("^/box/(documents|thumbnails)/([A-Za-z0-9_-]{1,64})$"));
    const QRegularExpressionMatch doc = docRe.match(call);
    if (doc.hasMatch() && method == QLatin1String("GET")) {
        if (doc.captured(1) == QLatin1String("documents"))
            return file(documentPath(caller.accountId, doc.captured(2)), QStringLiteral("Das Dokument wurde nicht gefunden."));
        return file(thumbnailPath(caller.accountId, doc.captured(2)), QStringLiteral("Keine Vorschau vorhanden."));
    }

    // Group 2 is empty for the bare item and otherwise /category or /checked; the branches below
    // tell the calls apart by it.
    static const QRegularExpression itemRe(QStringLiteral("^/box/items/([A-Za-z0-9_-]{1,64})(/category|/checked)?$"));
    const QRegularExpressionMatch item = itemRe.match(call);
    if (!item.hasMatch())
        return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
    QJsonObject box;
    if (!readObjectFile(itemsPath(caller.accountId), &box))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QJsonArray list = box.value(QStringLiteral("items")).toArray();
    // Stays -1 when no receipt has this id, which for a category still leaves the bookings to be
    // searched.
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
        // Tested by length: seven characters pass, and so does the single 0.
        if (category.size() != 7 && category != QLatin1String("0") && category != QLatin1String("9000000"))
            return badRequest(QStringLiteral("Die Kategorie ist ungültig."));
        QJsonObject stored;
        // The answers are 0 for stored, 2 for a failed write and 1 for not found, which falls to
        // default. m_banking is used without a test, so a box that serves calls needs one.
        switch (m_banking->changeBookingCategory(caller.accountId, item.captured(1), category,
                                                 body.value(QStringLiteral("categoryName")).toString().left(200), &stored)) {
        case 0: return jsonReply(200, stored);
        case 2: return storeFailed();
        default: return notFound(QStringLiteral("Die Buchung gehört nicht zu Ihrem Konto."));
        }
    }
    if (at < 0)
        return notFound(QStringLiteral("Der Beleg wurde nicht gefunden."));
    // at is a valid index from here on. entry is a copy, so changes to it count only after
    // list.replace.
    QJsonObject entry = list.at(at).toObject();
    if (item.captured(2).isEmpty() && method == QLatin1String("DELETE")) {
        // The shortened list is saved before the files go. If the save fails, the receipt is still
        // listed and still has its document.
        list.removeAt(at);
        box.insert(QStringLiteral("items"), list);
        if (!writeFileAtomically(itemsPath(caller.accountId), QJsonDocument(box).toJson()))
            return storeFailed();
        for (const QJsonValue& d : entry.value(QStringLiteral("documents")).toArray()) {
            const QString id = d.toObject().value(QStringLiteral("documentId")).toString();
            // These ids come from the stored list and not from the address pattern, so they are
            // checked before they form the path of a file to delete.
            if (isSafeId(id)) {
                QFile::remove(documentPath(caller.accountId, id));
                QFile::remove(thumbnailPath(caller.accountId, id));
            }
        }
        return jsonReply(200, QJsonObject());
    }
    if (item.captured(2) == QLatin1String("/checked") && method == QLatin1String("PUT")) {
        QJsonObject body;
        // isBool refuses a missing value as well as a number or a text, which toBool would
        // otherwise read as false without a word.
        if (!parseObject(request.body, &body) || !body.value(QStringLiteral("documentChecked")).isBool())
            return badRequest();
        // store gives receipts type 2, while fetchBookings gives bookings type 1.
        if (entry.value(QStringLiteral("type")).toInt() != 2)
            return badRequest(QStringLiteral("Nur Belege werden geprüft."));
        entry.insert(QStringLiteral("documentChecked"), body.value(QStringLiteral("documentChecked")).toBool());
        // The way back for a change: entry into list, list into box, box into the file. Without
        // one of these steps the old value would be saved.
        list.replace(at, entry);
        box.insert(QStringLiteral("items"), list);
        if (!writeFileAtomically(itemsPath(caller.accountId), QJsonDocument(box).toJson()))
            return storeFailed();
        return jsonReply(200, entry);
    }
    // A PUT on /checked has returned above, so group 2 can only be /category here.
    if (!item.captured(2).isEmpty() && method == QLatin1String("PUT")) {
        QJsonObject body;
        if (!parseObject(request.body, &body))
            return badRequest();
        const QString category = body.value(QStringLiteral("category")).toString();
        if (category.size() != 7 && category != QLatin1String("0") && category != QLatin1String("9000000"))
            return badRequest(QStringLiteral("Die Kategorie ist ungültig."));
        entry.insert(QStringLiteral("category"), category);
        // The name is kept as the caller sent it, cut at 200 characters; it is not compared with
        // the category.
        entry.insert(QStringLiteral("categoryName"), body.value(QStringLiteral("categoryName")).toString().left(200));
        list.replace(at, entry);
        box.insert(QStringLiteral("items"), list);
        if (!writeFileAtomically(itemsPath(caller.accountId), QJsonDocument(box).toJson()))
            return storeFailed();
        return jsonReply(200, entry);
    }
    // The item exists, but the method does not fit: a GET on a single item ends here, for example.
    return errorReply(405, QStringLiteral("method"), QStringLiteral("Aufruf nicht erlaubt."));
}

// Kind 0 lists receipts and bookings, 1 the bookings alone and 2 the receipts alone. A call
// without a kind counts as 0; a kind that is no number is refused.
Reply DocumentBox::items(const Request& request, const Caller& caller)
{
    bool ok = false;
    const int kind = request.query.value(QStringLiteral("kind"), QStringLiteral("0")).toInt(&ok);
    if (!ok || kind < 0 || kind > 2)
        return badRequest(QStringLiteral("Ungültige Art."));
    QJsonArray out;
    // A damaged box is an error only where receipts are wanted; kind 1 does not read the file.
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

// The request's body is the document itself, byte for byte; title, digest and category come in the
// query.
Reply DocumentBox::upload(const Request& request, const Caller& caller)
{
    const QString title = request.query.value(QStringLiteral("fileTitle")).trimmed();
    // The title has to do as a bare file name: not blank, at most 200 characters, no separators.
    // The path on disk does not use it, as store names the file by a fresh id.
    if (title.isEmpty() || title.size() > 200 || title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\'))
        || title == QLatin1String("..") || request.body.isEmpty())
        return badRequest(QStringLiteral("Ungültiges Dokument."));
    // The digest is optional. When it is given, it must be in lower-case hex, because it is
    // compared as text with what sha256Hex returns.
    const QString expected = request.query.value(QStringLiteral("sha256"));
    if (!expected.isEmpty() && expected.toLatin1() != sha256Hex(request.body))
        return errorReply(400, QStringLiteral("incomplete"), QStringLiteral("Das Dokument kam unvollständig an."));
    QString category = request.query.value(QStringLiteral("category"), QStringLiteral("0"));
    if (category.size() != 7 && category != QLatin1String("0") && category != QLatin1String("9000000"))
        return badRequest(QStringLiteral("Die Kategorie ist ungültig."));
    QJsonObject item;
    QString error;
    // A receipt that is uploaded carries the day of the upload; addReceipt can give another date.
    if (!store(caller.accountId, title, request.body, category, QDate::currentDate(), &item, &error))
        return errorReply(500, QStringLiteral("store"), error);
    return jsonReply(201, item);
}

// Writes a document and its list entry for both upload and addReceipt. Title, category and date
// are taken as they come, so the callers check them first. *created is set only on success and
// *error only on failure, and both pointers must be valid.
bool DocumentBox::store(const QString& account, const QString& title, const QByteArray& document,
                        const QString& category, const QDate& date, QJsonObject* created, QString* error) const
{
    QJsonObject box;
    if (!readObjectFile(itemsPath(account), &box)) {
        *error = QStringLiteral("Der Speicher ist beschädigt.");
        return false;
    }
    // Id128 means 32 hex digits without dashes, which the address patterns of handle accept. The
    // item gets a second id of its own below, so receipt and document are addressed separately.
    const QString documentId = QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("box/%1").arg(account)));
    // The document goes first. If the list cannot be saved afterwards, the file is removed again,
    // so the list names no document that was not written.
    if (!writeFileAtomically(documentPath(account, documentId), document)) {
        *error = QStringLiteral("Der Speicher konnte nicht geschrieben werden.");
        return false;
    }
    // The entry starts without documentChecked, which appears with the first /checked call. The
    // thumbnailPath stays empty, as no preview is made here.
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
    // A successful save creates the list file if it was missing, so the box then counts as active.
    if (!writeFileAtomically(itemsPath(account), QJsonDocument(box).toJson())) {
        QFile::remove(documentPath(account, documentId));
        *error = QStringLiteral("Der Speicher konnte nicht geschrieben werden.");
        return false;
    }
    *created = item;
    return true;
}

// Adds a receipt without a request: finds the account in accounts.json, checks file, title and
// date and hands over to store. Each failure returns false with the reason in *error, before
// anything is written by this function.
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
    // With a name, upper and lower case do not matter. Without one the condition holds only in a
    // folder with a single account; with two, account stays empty and the text below asks for a
    // name.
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
    // Asks for one byte more than 64 MB (67108864). A larger file yields 67108865 bytes and is
    // refused without being read to its end.
    const QByteArray bytes = in.read(64 * 1024 * 1024 + 1);
    if (bytes.isEmpty() || bytes.size() > 64 * 1024 * 1024) {
        *error = QStringLiteral("Die Datei %1 ist leer oder größer als 64 MB.").arg(file);
        return false;
    }
    // A blank title gives way to the file's name without its folder. The limits below are those of
    // upload and hold for either.
    const QString name = title.trimmed().isEmpty() ? QFileInfo(file).fileName() : title.trimmed();
    if (name.size() > 200 || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..")) {
        *error = QStringLiteral("Der Titel des Belegs ist ungültig.");
        return false;
    }
    if (!date.isValid()) {
        *error = QStringLiteral("Das Datum des Belegs ist ungültig.");
        return false;
    }
    // store touches only the box's files, so no banking part is needed. Calls that reach the
    // bookings would use the null pointer, so this object must not serve them.
    const DocumentBox box(dataDir, nullptr);
    QJsonObject created;
    return box.store(account, name, bytes, QStringLiteral("0"), date, &created, error);
}

// ---------------------------------------------------------------- banking

QString Banking::statePath(const QString& account) const
{
    // Holds the account's bank accounts with their bookings and marks. A set-up in progress is not
    // in here; only its last step writes the chosen accounts.
    return QDir(m_dataDir).filePath(QStringLiteral("banking/%1.json").arg(account));
}

namespace {

// The German banks of ktoblzcheck's bank data (bank code, name, place), read
// once; empty when the data cannot be read.
const QJsonArray& germanBanks()
{
    // Filled on the first call and kept as long as the process runs. That holds for an empty
    // result too: bank data that could not be read is not tried again.
    static const QJsonArray banks = [] {
        QJsonArray list;
        try {
            AccountNumberCheck check;
            QFile file(QString::fromStdString(check.getFilenameClosestDateToday()));
            if (!file.open(QIODevice::ReadOnly))
                return list;
            // The library names the encoding of its data, with UTF-8 as the fallback when Qt has
            // no codec for it. Only one of the two readAll calls runs, so the file is read from
            // its start.
            QTextCodec* codec = QTextCodec::codecForName(AccountNumberCheck::stringEncoding());
            const QString text = codec ? codec->toUnicode(file.readAll()) : QString::fromUtf8(file.readAll());
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                const QStringList f = line.split(QLatin1Char('\t'));
                // Columns are split at tabs: 0 is the bank code, 2 the name and 3 the place. Lines
                // that are too short or do not start with an eight-character code are passed over.
                if (f.size() < 3 || f.at(0).size() != 8)
                    continue;
                // value(3) gives an empty string when the column is missing, where at(3) would be
                // out of range. Beispielbank with the place Berlin becomes "Beispielbank
                // (Berlin)"; without a place the name stands alone.
                const QString place = f.value(3).trimmed();
                list.append(QJsonObject{
                    {QStringLiteral("BankCode"), f.at(0)},
                    {QStringLiteral("BankName"), place.isEmpty() ? f.at(2).trimmed()
                                                                 : QStringLiteral("%1 (%2)").arg(f.at(2).trimmed(), place)},
                    {QStringLiteral("Bic"), QString()}});
            }
        } catch (...) {
            // Drops what was read before the exception, so that no partial list stays for the rest
            // of the run.
            list = QJsonArray();
        }
        return list;
    }();
    return banks;
}

// The German IBAN of a bank code and account number (ISO 13616).
QString ibanOf(const QString& bankCode, const QString& number)
{
    // Expects eight digits for the bank code and at most ten for the number: 1234 becomes
    // 0000001234, which makes 18 digits together. Only digits may come in, because digitValue
    // gives -1 for other characters and would spoil the sum.
    const QString bban = bankCode + number.rightJustified(10, QLatin1Char('0'));
    // 131400 is DE in digits (D is 13, E is 14) followed by 00 in place of the check digits. The
    // 24 digits are too many for a 64-bit integer, so the remainder is carried along digit by
    // digit and stays below 97.
    int rest = 0;
    for (const QChar c : bban + QStringLiteral("131400"))
        rest = (rest * 10 + c.digitValue()) % 97;
    // Bank code 99912345 and number 1234567890 leave the rest 6, so the check digits are 98 - 6 =
    // 92 and the result is DE92999123451234567890. The width of 2 puts a 0 before a single digit.
    return QStringLiteral("DE%1%2").arg(98 - rest, 2, 10, QLatin1Char('0')).arg(bban);
}

// Cents are passed as a number and stored as text: 250000 stands for 2500.00, and money going out
// is negative. The purpose is a list, here with one line.
QJsonObject testBooking(const QString& id, const QDate& day, qint64 cents, const QString& person,
                        const QString& purpose, const QString& iban = QString())
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("date"), day.toString(Qt::ISODate)},
                       {QStringLiteral("amountCents"), QString::number(cents)},
                       {QStringLiteral("person"), person},
                       {QStringLiteral("iban"), iban},
                       {QStringLiteral("purpose"), QJsonArray{purpose}}};
}

} // namespace

// Has eight digits, as ibanOf expects. The messages of setupStep name it, so a user can type it
// in.
QString Banking::testBankCode()
{
    return QStringLiteral("99912345");
}

// The test bank of a data folder without a catalogue of its own: its access
// data in testbank.json (made on first use with a random PIN, never a
// built-in one), one giro account whose retrieval brings bookings of the
// last year a household files in its return.
QJsonObject Banking::testBank() const
{
    const QString path = QDir(m_dataDir).filePath(QStringLiteral("testbank.json"));
    QJsonObject access;
    // An empty object means that there is no test bank; loadBanks then adds nothing.
    if (!readObjectFile(path, &access))
        return QJsonObject();
    // Only a missing PIN leads here, so an existing one stays the same from call to call. Other
    // entries in the file, such as year, iban or bookings, are written back with it.
    if (access.value(QStringLiteral("pin")).toString().isEmpty()) {
        access.insert(QStringLiteral("user"), QStringLiteral("test"));
        // The upper bound is exclusive, so the PIN lies between 100000 and 999999 and has six
        // digits without padding.
        access.insert(QStringLiteral("pin"),
                      QString::number(QRandomGenerator::system()->bounded(100000, 1000000)));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(access).toJson()) < 0)
            return QJsonObject();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Bookings of the year testbank.json names, else of the tax year the program asks for, else of last year.
    const int year = access.contains(QStringLiteral("year")) ? access.value(QStringLiteral("year")).toInt()
                     : m_askedYear > 0                       ? m_askedYear
                                                             : QDate::currentDate().year() - 1;
    // An iban in testbank.json goes before the computed one. Its first twelve characters are DE,
    // two check digits and the bank code, so mid(12) below leaves the account number, from which
    // leading zeros are cut.
    const QString code = testBankCode();
    const QString giro = access.value(QStringLiteral("iban")).toString().isEmpty()
                             ? ibanOf(code, QStringLiteral("1234567890"))
                             : access.value(QStringLiteral("iban")).toString();
    // Bookings in testbank.json replace the six samples as a whole; they are not mixed.
    QJsonArray bookings = access.value(QStringLiteral("bookings")).toArray();
    if (bookings.isEmpty()) {
        // The samples are built anew on each call with the year worked out above, so tb1 can carry
        // another year at a later retrieval when the program has asked for one in between.
        const auto day = [year](int month, int d) { return QDate(year, month, d); };
        bookings = QJsonArray{
            testBooking(QStringLiteral("tb1"), day(3, 28), 250000, QStringLiteral("Arbeitgeber GmbH"),
                        QStringLiteral("LOHN / GEHALT 03/%1").arg(year)),
            testBooking(QStringLiteral("tb2"), day(3, 15), -4000, QStringLiteral("Tierheim e.V."),
                        QStringLiteral("Spende Tierheim")),
            testBooking(QStringLiteral("tb3"), day(1, 10), -5832, QStringLiteral("HUK24 AG"),
                        QStringLiteral("PRIVAT-HAFTPFLICHT %1 VS-NR 123/456789").arg(year)),
            testBooking(QStringLiteral("tb4"), day(4, 1), -2650, QStringLiteral("ver.di"),
                        QStringLiteral("MITGLIEDSBEITRAG VER.DI 04/%1").arg(year)),
            testBooking(QStringLiteral("tb5"), day(5, 20), -41000, QStringLiteral("Glaserei Fenster-Meyer"),
                        QStringLiteral("RECHNUNG %1-331 FENSTERREPARATUR ARBEITSKOSTEN 240,00").arg(year)),
            testBooking(QStringLiteral("tb6"), day(6, 5), -1250, QStringLiteral("Buchhandlung Meier"),
                        QStringLiteral("Fachbuch Steuerrecht")),
        };
    }
    // The keys under credentials must equal the Ids under fields: the page shows the fields, the
    // caller answers by Id, and setupStep compares by key. IsSecurityField makes setup mask the
    // value in the log. With an empty retrievalPin a retrieval runs without asking for one.
    const QString pin = access.value(QStringLiteral("pin")).toString();
    const QString user = access.value(QStringLiteral("user")).toString();
    // A made-up bank of this computer: its access is shown where it is asked
    // for, so a user tries it without reading the service's files.
    return QJsonObject{
        {QStringLiteral("BankCode"), code},
        {QStringLiteral("BankName"), QStringLiteral("Testbank des Dienstes")},
        {QStringLiteral("Bic"), QStringLiteral("TESTDEX1XXX")},
        {QStringLiteral("fields"),
         QJsonArray{QJsonObject{{QStringLiteral("Id"), QStringLiteral("USERNAME")},
                                {QStringLiteral("Label"), QStringLiteral("Anmeldename (Testbank: %1)").arg(user)},
                                {QStringLiteral("HelpTextShort"), QStringLiteral("Der Anmeldename der Testbank lautet %1.").arg(user)},
                                {QStringLiteral("IsSecurityField"), false},
                                {QStringLiteral("IsOptional"), false}},
                    QJsonObject{{QStringLiteral("Id"), QStringLiteral("PIN")},
                                {QStringLiteral("Label"), QStringLiteral("PIN (Testbank: %1)").arg(pin)},
                                {QStringLiteral("HelpTextShort"), QStringLiteral("Die PIN der Testbank lautet %1.").arg(pin)},
                                {QStringLiteral("IsSecurityField"), true},
                                {QStringLiteral("SecurityKey"), QStringLiteral("PIN")},
                                {QStringLiteral("IsOptional"), false}}}},
        {QStringLiteral("credentials"),
         QJsonObject{{QStringLiteral("USERNAME"), user},
                     {QStringLiteral("PIN"), pin}}},
        {QStringLiteral("retrievalPin"), QString()},
        {QStringLiteral("accounts"),
         QJsonArray{QJsonObject{{QStringLiteral("Id"), QStringLiteral("giro")},
                                {QStringLiteral("AccountName"), QStringLiteral("Girokonto")},
                                {QStringLiteral("Iban"), giro},
                                {QStringLiteral("Number"), giro.mid(12).remove(QRegularExpression(QStringLiteral("^0+")))},
                                {QStringLiteral("Type"), QStringLiteral("Giro")},
                                {QStringLiteral("holder"), QStringLiteral("Kontoinhaber")},
                                {QStringLiteral("bookings"), bookings}}}}};
}

// False means that banks.json could not be read. True with an empty list is possible as well,
// namely when the test bank could not be made either.
bool Banking::loadBanks(QJsonArray* banks) const
{
    QJsonObject root;
    if (!readObjectFile(QDir(m_dataDir).filePath(QStringLiteral("banks.json")), &root))
        return false;
    *banks = root.value(QStringLiteral("banks")).toArray();
    // Without a catalogue of its own the service serves its test bank.
    if (banks->isEmpty()) {
        // Built on each load and not written to banks.json, so ownCatalogue goes on answering
        // false.
        const QJsonObject test = testBank();
        if (!test.isEmpty())
            banks->append(test);
    }
    return true;
}

// Decides whether the test bank and the German bank data come into play. A catalogue with an empty
// list counts as none, in step with loadBanks.
bool Banking::ownCatalogue() const
{
    QJsonObject root;
    return readObjectFile(QDir(m_dataDir).filePath(QStringLiteral("banks.json")), &root)
           && !root.value(QStringLiteral("banks")).toArray().isEmpty();
}

// The first match wins. An unknown code gives an empty object, whose values then read as empty
// strings and lists.
QJsonObject Banking::bankOf(const QJsonArray& banks, const QString& code) const
{
    for (const QJsonValue& v : banks) {
        if (v.toObject().value(QStringLiteral("BankCode")).toString() == code)
            return v.toObject();
    }
    return QJsonObject();
}

bool Banking::loadState(const QString& account, QJsonObject* state) const
{
    return readObjectFile(statePath(account), state);
}

// The folder is made on each save, so the first save in a new data folder needs no preparation.
bool Banking::saveState(const QString& account, const QJsonObject& state) const
{
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("banking")));
    return writeFileAtomically(statePath(account), QJsonDocument(state).toJson());
}

// Joins the bookings of all the bank accounts in stored order. A refused id or a state that cannot
// be read gives an empty list, so the document box shows no bookings then instead of an error.
QJsonArray Banking::bookingsOf(const QString& account) const
{
    QJsonObject state;
    QJsonArray out;
    if (!isSafeId(account) || !loadState(account, &state))
        return out;
    for (const QJsonValue& a : state.value(QStringLiteral("accounts")).toArray()) {
        for (const QJsonValue& b : a.toObject().value(QStringLiteral("bookings")).toArray())
            out.append(b);
    }
    return out;
}

// Returns 0 when the category is stored, 1 when the booking is not found or the state cannot be
// read, and 2 when the write fails. *stored is set only with 0. The category itself is checked by
// the caller.
int Banking::changeBookingCategory(const QString& account, const QString& id, const QString& category,
                                   const QString& categoryName, QJsonObject* stored) const
{
    QJsonObject state;
    if (!isSafeId(account) || !loadState(account, &state))
        return 1;
    QJsonArray accounts = state.value(QStringLiteral("accounts")).toArray();
    for (int a = 0; a < accounts.size(); ++a) {
        QJsonObject acc = accounts.at(a).toObject();
        QJsonArray bookings = acc.value(QStringLiteral("bookings")).toArray();
        for (int b = 0; b < bookings.size(); ++b) {
            QJsonObject booking = bookings.at(b).toObject();
            if (booking.value(QStringLiteral("id")).toString() != id)
                continue;
            // The JSON classes hand out copies, so the change goes back level by level: booking,
            // bookings, account, accounts, state.
            booking.insert(QStringLiteral("category"), category);
            booking.insert(QStringLiteral("categoryName"), categoryName);
            bookings.replace(b, booking);
            acc.insert(QStringLiteral("bookings"), bookings);
            accounts.replace(a, acc);
            state.insert(QStringLiteral("accounts"), accounts);
            if (!saveState(account, state))
                return 2;
            *stored = booking;
            // Ends both loops; the first booking with this id is the one that changes.
            return 0;
        }
    }
    return 1;
}

// Looks the session up by the digest of the secret sent, because login stores nothing but that
// digest.
bool Banking::credentialsValid(const Request& request, const Caller& caller)
{
    const QByteArray key = sha256Hex(request.bankingCredentials);
    auto it = m_bankSessions.find(key);
    if (request.bankingCredentials.isEmpty() || it == m_bankSessions.end())
        return false;
    // Expiry is noticed on use: the session is dropped here and counts as absent from then on.
    if (it->expires <= QDateTime::currentDateTimeUtc()) {
        m_bankSessions.erase(it);
        return false;
    }
    // A session belongs to the account that opened it; the same secret is refused under another
    // login.
    return it->account == caller.accountId;
}

// The order of the branches carries the rules. Login and bank search need neither state nor
// session; account list, removal and bookinginfo need the state; the rest needs a session as well.
// Moving a branch across the credentialsValid test changes who may call it.
Reply Banking::handle(const Request& request, const QString& call, const Caller& caller)
{
    if (!isSafeId(caller.accountId))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Konto hat keine gültige Kennung."));
    const QString& method = request.method;
    // Any call may name a year; one from 1990 to 2100 is remembered and stays for later calls
    // without one. testBank dates its sample bookings by it.
    bool yearGiven = false;
    const int year = request.query.value(QStringLiteral("year")).toInt(&yearGiven);
    if (yearGiven && year >= 1990 && year <= 2100)
        m_askedYear = year;
    // Built ahead of the branches and returned only by the session test further down.
    const Reply noSession = errorReply(403, QStringLiteral("banking-session"),
                                       QStringLiteral("Die Anmeldung beim Banking ist abgelaufen."));

    if (call == QLatin1String("/banking/login") && method == QLatin1String("POST")) {
        // The secret goes to the caller once, and the map keeps its digest as the key. The hour
        // counts from the login; use does not extend it.
        const QByteArray credentials = newSecretHex();
        m_bankSessions.insert(sha256Hex(credentials),
                              BankSession{caller.accountId, QDateTime::currentDateTimeUtc().addSecs(3600)});
        return jsonReply(200, QJsonObject{{QStringLiteral("credentials"), QString::fromLatin1(credentials)}});
    }
    if (call == QLatin1String("/banking/banks") && method == QLatin1String("GET")) {
        const QString text = request.query.value(QStringLiteral("search")).trimmed();
        QJsonArray banks;
        if (!loadBanks(&banks))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Bankenverzeichnis ist beschädigt."));
        // Stays empty for an empty search, so the catalogue is not listed as a whole.
        QJsonArray items;
        if (!text.isEmpty()) {
            // Without a catalogue of its own the service knows the German
            // banks (ktoblzcheck's bank data) beside its test bank.
            const QJsonArray& german = ownCatalogue() ? QJsonArray() : germanBanks();
            // The conditional yields a copy, and the const reference keeps that copy alive while
            // the pointers are in use. The catalogue goes first, so its banks take up the places
            // before the longer German list does.
            const QJsonArray* lists[] = {&banks, &german};
            for (const QJsonArray* list : lists)
                for (const QJsonValue& v : *list) {
                    const QJsonObject b = v.toObject();
                    // At most 50 hits in all. break leaves only the inner loop; the second list
                    // then stops at its first entry.
                    if (items.size() >= 50)
                        break;
                    // The code matches from its start, the name anywhere and in either case: 999
                    // finds 99912345, and testbank finds the test bank by its name.
                    if (b.value(QStringLiteral("BankCode")).toString().startsWith(text)
                        || b.value(QStringLiteral("BankName")).toString().contains(text, Qt::CaseInsensitive))
                        items.append(QJsonObject{{QStringLiteral("BankCode"), b.value(QStringLiteral("BankCode"))},
                                                 {QStringLiteral("BankName"), b.value(QStringLiteral("BankName"))},
                                                 {QStringLiteral("Bic"), b.value(QStringLiteral("Bic"))}});
                }
        }
        return jsonReply(200, QJsonObject{{QStringLiteral("Items"), items}});
    }
    // One copy of the state serves the branches that follow. accounts is a copy again, so a branch
    // that changes it must insert it back before saving.
    QJsonObject state;
    if (!loadState(caller.accountId, &state))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QJsonArray accounts = state.value(QStringLiteral("accounts")).toArray();
    if (call == QLatin1String("/banking/accounts") && method == QLatin1String("GET")) {
        QJsonArray out;
        for (const QJsonValue& v : accounts) {
            QJsonObject a = v.toObject();
            // Taken from the copy for the reply. Bookings have calls of their own, and pinSaved is
            // a mark for the service's own use.
            a.remove(QStringLiteral("bookings"));
            a.remove(QStringLiteral("pinSaved"));
            out.append(a);
        }
        return arrayReply(200, out);
    }
    // Group 1 is a global id such as 99912345-giro; group 2 tells a retrieval from a call on the
    // account itself.
    static const QRegularExpression accountRe(QStringLiteral("^/banking/accounts/([A-Za-z0-9_.-]{1,80})(/retrieval)?$"));
    const QRegularExpressionMatch accountCall = accountRe.match(call);
    if (accountCall.hasMatch() && accountCall.captured(2).isEmpty() && method == QLatin1String("DELETE")) {
        for (int i = 0; i < accounts.size(); ++i) {
            if (accounts.at(i).toObject().value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString()
                == accountCall.captured(1)) {
                // The method returns right after this, so the shifted indexes do no harm. Bookings
                // and the pinSaved mark lie inside the account and go with it.
                accounts.removeAt(i);
                state.insert(QStringLiteral("accounts"), accounts);
                return saveState(caller.accountId, state) ? jsonReply(200, QJsonObject()) : storeFailed();
            }
        }
        return notFound(QStringLiteral("Das Konto wurde nicht gefunden."));
    }
    if (call == QLatin1String("/banking/bookinginfo") && method == QLatin1String("POST")) {
        QJsonObject body;
        if (!parseObject(request.body, &body))
            return badRequest();
        // An id the account does not have is passed over without an error, and an empty list gives
        // an empty answer. The bookings come as last stored; nothing is fetched from the bank
        // here.
        const QStringList wanted = stringsOf(body.value(QStringLiteral("accounts")));
        QJsonArray out;
        for (const QJsonValue& v : accounts) {
            const QJsonObject a = v.toObject();
            if (!wanted.contains(a.value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString()))
                continue;
            for (const QJsonValue& b : a.value(QStringLiteral("bookings")).toArray())
                out.append(b);
        }
        return arrayReply(200, out);
    }

    // Everything below needs the banking session of loginZelvanto.
    if (!credentialsValid(request, caller))
        return noSession;
    if (call == QLatin1String("/banking/logout") && method == QLatin1String("POST")) {
        // The session ends at once; the caller needs a new login for the calls in this part.
        m_bankSessions.remove(sha256Hex(request.bankingCredentials));
        return jsonReply(200, QJsonObject());
    }
    if (call == QLatin1String("/banking/setup") && method == QLatin1String("POST"))
        return setup(request, caller);
    if (call == QLatin1String("/banking/sync") && method == QLatin1String("POST")) {
        // Fetches no bookings: it records the time and answers with the number of accounts.
        // Bookings come with the retrieval of each account.
        state.insert(QStringLiteral("synced"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        return saveState(caller.accountId, state)
            ? jsonReply(200, QJsonObject{{QStringLiteral("accounts"), accounts.size()}})
            : storeFailed();
    }
    if (call == QLatin1String("/banking/autobanking") && method == QLatin1String("POST")) {
        QJsonObject body;
        if (!parseObject(request.body, &body))
            return badRequest();
        // The list is the full selection, not a change to it: an account that is not named is
        // switched off.
        const QStringList on = stringsOf(body.value(QStringLiteral("accounts")));
        for (int i = 0; i < accounts.size(); ++i) {
            QJsonObject a = accounts.at(i).toObject();
            a.insert(QStringLiteral("isAutobanking"),
                     on.contains(a.value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString()));
            accounts.replace(i, a);
        }
        state.insert(QStringLiteral("accounts"), accounts);
        // Noted before the save, so the log has the request even when the state cannot be written.
        note(caller.accountId, QStringLiteral("autobanking accounts=%1").arg(on.join(QLatin1Char(','))));
        return saveState(caller.accountId, state) ? jsonReply(200, QJsonObject()) : storeFailed();
    }
    if (accountCall.hasMatch() && !accountCall.captured(2).isEmpty() && method == QLatin1String("POST"))
        return retrieval(request, caller, accountCall.captured(1));

    // An id has the 36 characters newId gives; group 2 is there only for the call that brings the
    // PIN.
    static const QRegularExpression transactionRe(
        QStringLiteral("^/banking/transactions/([0-9a-f-]{36})(/pin)?$"));
    const QRegularExpressionMatch tr = transactionRe.match(call);
    if (tr.hasMatch()) {
        auto it = m_transactions.find(tr.captured(1));
        // A transaction of another account gets the same answer as an unknown one.
        if (it == m_transactions.end() || it->account != caller.accountId)
            return notFound(QStringLiteral("Der Vorgang wurde nicht gefunden."));
        if (tr.captured(2).isEmpty() && method == QLatin1String("GET")) {
            // A retrieval has no pages, so its state is the whole answer: WaitingForPinCallback
            // asks for the /pin call, and Finished says that the bookings are stored. A set-up
            // answers with the page of its current step.
            if (it->kind == QLatin1String("retrieval"))
                return jsonReply(200, QJsonObject{{QStringLiteral("TransactionState"), it->state}});
            return jsonReply(200, page(*it));
        }
        // pin takes the transaction from the map by its id and relies on the check of existence
        // and owner made here.
        if (!tr.captured(2).isEmpty() && method == QLatin1String("POST"))
            return pin(request, caller, tr.captured(1));
    }
    return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
}

// Each call carries one step. The answer holds no more than the transaction's id; the caller then
// gets the next page, or the same one with the reason for a refusal, by a GET on that transaction.
Reply Banking::setup(const Request& request, const Caller& caller)
{
    QJsonObject wrapper;
    if (!parseObject(request.body, &wrapper))
        return badRequest();
    QJsonObject body;
    // The step travels as JSON text inside the field request of the outer JSON, so there are two
    // parses with separate refusals.
    if (!parseObject(wrapper.value(QStringLiteral("request")).toString().toUtf8(), &body))
        return badRequest(QStringLiteral("Die Einrichtungsanfrage ist kein JSON."));
    const QString id = body.value(QStringLiteral("TransactionId")).toString();
    // The first call only opens the transaction. Other values in it are not looked at, and the
    // first page to fetch is the one for the bank code.
    if (id == ZeroTransaction) {
        Transaction t;
        t.account = caller.accountId;
        t.kind = QStringLiteral("setup");
        t.step = QStringLiteral("bankcode");
        const QString fresh = newId();
        m_transactions.insert(fresh, t);
        note(caller.accountId, QStringLiteral("setup transaction=%1 start").arg(fresh));
        return jsonReply(200, QJsonObject{{QStringLiteral("transactionId"), fresh}});
    }
    auto it = m_transactions.find(id);
    // The kind is tested too, so the id of a retrieval cannot be driven through the set-up steps.
    if (it == m_transactions.end() || it->account != caller.accountId || it->kind != QLatin1String("setup"))
        return notFound(QStringLiteral("Der Vorgang wurde nicht gefunden."));
    // Copied before setupStep moves it->step on, because the log is to name the step that was
    // answered. setupStep adds nothing to m_transactions, so the iterator stays valid across the
    // call.
    const QString step = it->step;
    const Reply stepReply = setupStep(*it, body);
    // What the step carried: field values of plain fields only, the ids of security fields masked.
    QStringList carried;
    QJsonArray banks;
    loadBanks(&banks);
    // The catalogue tells which fields of the chosen bank are secret; their values appear as ***
    // in the log, so PIN=123456 is noted as PIN=***.
    QStringList secret;
    for (const QJsonValue& f : bankOf(banks, it->bankCode).value(QStringLiteral("fields")).toArray())
        if (f.toObject().value(QStringLiteral("IsSecurityField")).toBool())
            secret << f.toObject().value(QStringLiteral("Id")).toString();
    const QJsonObject values = body.value(QStringLiteral("FieldValues")).toObject();
    for (auto v = values.begin(); v != values.end(); ++v)
        carried << v.key() + QLatin1Char('=') + (secret.contains(v.key()) ? QStringLiteral("***") : v.value().toString());
    if (body.contains(QStringLiteral("Accounts")))
        carried << QStringLiteral("Accounts=") + stringsOf(body.value(QStringLiteral("Accounts"))).join(QLatin1Char(','));
    if (body.value(QStringLiteral("SavePin")).toBool())
        carried << QStringLiteral("SavePin");
    // A refused step has status 200 as well and is recognised by its message. Any other status
    // means that the request or the store failed.
    note(caller.accountId, QStringLiteral("setup transaction=%1 step=%2 %3 result=%4")
                               .arg(id, step, carried.join(QLatin1Char(' ')),
                                    stepReply.status != 200 ? QStringLiteral("error")
                                    : it->message.isEmpty() ? QStringLiteral("accepted")
                                                            : QStringLiteral("refused")));
    if (stepReply.status != 200)
        return stepReply;
    return jsonReply(200, QJsonObject{{QStringLiteral("transactionId"), id}});
}

// Moves a set-up on by one step, from bankcode over credentials and accounts to done. A refusal
// answers 200, fills message and leaves the step, so the same page comes again with the reason.
// The step moves only when the input was accepted.
Reply Banking::setupStep(Transaction& t, const QJsonObject& body)
{
    QJsonArray banks;
    if (!loadBanks(&banks))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Bankenverzeichnis ist beschädigt."));
    const QJsonObject values = body.value(QStringLiteral("FieldValues")).toObject();
    // Cleared at the start of each step, so an old refusal does not show on the next page.
    t.message.clear();
    if (t.step == QLatin1String("bankcode")) {
        const QString code = values.value(QStringLiteral("BANK_CODE")).toString().trimmed();
        if (bankOf(banks, code).isEmpty()) {
            // A bank found only in the German data is refused as well, since the service has no
            // access data for it; the text then names the bank instead of calling the code
            // unknown.
            const QJsonObject german = ownCatalogue() ? QJsonObject() : bankOf(germanBanks(), code);
            // The test bank is served only without a catalogue of the folder's own.
            t.message = german.isEmpty()
                            ? ownCatalogue() ? QStringLiteral("Zu dieser Bankleitzahl ist keine Bank bekannt.")
                                             : QStringLiteral("Zu dieser Bankleitzahl ist keine Bank bekannt. Zum "
                                                              "Ausprobieren steht die Testbank (Bankleitzahl %1) bereit.")
                                                   .arg(testBankCode())
                            : QStringLiteral("Die Bank %1 ist bekannt, über den Dienst dieser Installation aber nicht "
                                             "erreichbar. Zum Ausprobieren steht die Testbank (Bankleitzahl %2) "
                                             "bereit; ihre Zugangsdaten zeigt die Anmeldeseite.")
                                  .arg(german.value(QStringLiteral("BankName")).toString(), testBankCode());
            return jsonReply(200, QJsonObject());
        }
        t.bankCode = code;
        t.step = QStringLiteral("credentials");
        return jsonReply(200, QJsonObject());
    }
    // Looked up again on each step, because the transaction keeps only the code. Changes to the
    // catalogue during a set-up therefore take effect.
    const QJsonObject bank = bankOf(banks, t.bankCode);
    if (t.step == QLatin1String("credentials")) {
        // Failed tries count per account and bank. pin builds the same key, so wrong access data
        // and wrong retrieval PINs are booked in one place; the two must keep the same form.
        const QString triesKey = t.account + QLatin1Char('|') + t.bankCode;
        // Tested before the comparison: during a lock even the right data is refused, and the try
        // is not counted.
        if (m_tries.locked(triesKey)) {
            t.message = QStringLiteral("Der Zugang ist nach mehreren falschen Eingaben vorübergehend gesperrt. Bitte "
                                       "versuchen Sie es später erneut.");
            return jsonReply(200, QJsonObject());
        }
        const QJsonObject expected = bank.value(QStringLiteral("credentials")).toObject();
        // A bank without stored credentials cannot be signed in to, as right starts out false.
        // Otherwise each expected field must match exactly, and a missing one counts as empty.
        // Further values from the caller are ignored.
        bool right = !expected.isEmpty();
        for (auto e = expected.begin(); e != expected.end(); ++e) {
            if (values.value(e.key()).toString() != e.value().toString())
                right = false;
        }
        if (!right) {
            m_tries.failed(triesKey);
            t.message = QStringLiteral("Die Zugangsdaten sind nicht korrekt. Bitte prüfen Sie Ihre Eingabe.");
            return jsonReply(200, QJsonObject());
        }
        // Called before the step moves on, so a later set-up with this bank does not start with
        // the failures of this one.
        m_tries.succeeded(triesKey);
        t.step = QStringLiteral("accounts");
        return jsonReply(200, QJsonObject());
    }
    if (t.step == QLatin1String("accounts")) {
        // Ids the bank does not have are passed over, because the loop runs over the bank's
        // accounts and not over the choice.
        const QStringList chosen = stringsOf(body.value(QStringLiteral("Accounts")));
        QJsonObject state;
        if (!loadState(t.account, &state))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
        QJsonArray accounts = state.value(QStringLiteral("accounts")).toArray();
        for (const QJsonValue& v : bank.value(QStringLiteral("accounts")).toArray()) {
            const QJsonObject a = v.toObject();
            const QString id = a.value(QStringLiteral("Id")).toString();
            // For the test bank, 99912345 and giro make 99912345-giro. page and fetchBookings
            // build the same form to recognise the account, so a change here must be made there
            // too.
            const QString globalId = t.bankCode + QLatin1Char('-') + id;
            // The page names an account by its product id; the bank's own id is taken too.
            if (!chosen.contains(globalId) && !chosen.contains(id))
                continue;
            bool present = false;
            for (const QJsonValue& p : accounts)
                present = present
                    || p.toObject().value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString()
                        == globalId;
            // An account that is already set up stays as it is, with its bookings and marks, and
            // is not added twice.
            if (present)
                continue;
            accounts.append(QJsonObject{
                {QStringLiteral("pk"), QJsonObject{{QStringLiteral("bookingSource"), QStringLiteral("ZELVANTO")},
                                                   {QStringLiteral("globalId"), globalId}}},
                {QStringLiteral("name"), a.value(QStringLiteral("AccountName"))},
                {QStringLiteral("bankName"), bank.value(QStringLiteral("BankName"))},
                {QStringLiteral("bankCode"), t.bankCode},
                {QStringLiteral("bic"), bank.value(QStringLiteral("Bic"))},
                {QStringLiteral("updateAtStart"), false},
                {QStringLiteral("iban"), a.value(QStringLiteral("Iban"))},
                {QStringLiteral("holder1"), a.value(QStringLiteral("holder"))},
                {QStringLiteral("holder2"), QString()},
                {QStringLiteral("accountInfo"), a.value(QStringLiteral("Type"))},
                {QStringLiteral("isAutobanking"), false},
                {QStringLiteral("accountNumber"), a.value(QStringLiteral("Number"))},
                {QStringLiteral("bankContactGlobalId"), QStringLiteral("contact-") + t.bankCode},
                {QStringLiteral("bookings"), QJsonArray()}});
        }
        // An empty choice adds no account and still ends the set-up. The new accounts start
        // without bookings; a retrieval has to bring them.
        state.insert(QStringLiteral("accounts"), accounts);
        if (!saveState(t.account, state))
            return storeFailed();
        // Set after the save: when writing fails, the step is still accounts and can be sent
        // again.
        t.step = QStringLiteral("done");
        return jsonReply(200, QJsonObject());
    }
    return badRequest(QStringLiteral("Die Einrichtung ist bereits abgeschlossen."));
}

// Describes the current step without changing the transaction, so the page may be fetched as often
// as needed. The text of a refusal goes out as SecurityDescription.
QJsonObject Banking::page(const Transaction& t) const
{
    QJsonArray banks;
    loadBanks(&banks);
    const QJsonObject bank = bankOf(banks, t.bankCode);
    QJsonArray fields, buttons, accounts;
    QString description, help;
    if (t.step == QLatin1String("bankcode")) {
        description = QStringLiteral("Bankleitzahl");
        help = QStringLiteral("Geben Sie die Bankleitzahl Ihrer Bank ein.");
        // BANK_CODE is the key setupStep reads from FieldValues; the two must agree.
        fields.append(QJsonObject{{QStringLiteral("Id"), QStringLiteral("BANK_CODE")},
                                  {QStringLiteral("Label"), QStringLiteral("Bankleitzahl")},
                                  {QStringLiteral("IsOptional"), false},
                                  {QStringLiteral("IsSecurityField"), false},
                                  {QStringLiteral("IsStorable"), false},
                                  {QStringLiteral("IsEditable"), true}});
    } else if (t.step == QLatin1String("credentials")) {
        description = QStringLiteral("Anmeldung bei %1").arg(bank.value(QStringLiteral("BankName")).toString());
        help = QStringLiteral("Geben Sie Ihre Zugangsdaten zum Online-Banking ein.");
        // Passed on as the catalogue has them; the Ids in there are the keys the caller must
        // answer with.
        fields = bank.value(QStringLiteral("fields")).toArray();
        buttons.append(QJsonObject{{QStringLiteral("Id"), QStringLiteral("LOGIN")},
                                   {QStringLiteral("Label"), QStringLiteral("Anmelden")},
                                   {QStringLiteral("Description"), QString()},
                                   {QStringLiteral("HelpText"), QString()},
                                   {QStringLiteral("IsDefaultButton"), true}});
    } else if (t.step == QLatin1String("accounts")) {
        description = QStringLiteral("Kontenauswahl");
        help = QStringLiteral("Wählen Sie die Konten, deren Buchungen abgerufen werden.");
        QJsonObject state;
        loadState(t.account, &state);
        // Global ids the user already has. They are still listed, marked by IsInZelvanto, and
        // setupStep passes over them if they are chosen.
        QStringList present;
        for (const QJsonValue& p : state.value(QStringLiteral("accounts")).toArray())
            present << p.toObject().value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString();
        for (const QJsonValue& v : bank.value(QStringLiteral("accounts")).toArray()) {
            const QJsonObject a = v.toObject();
            accounts.append(QJsonObject{
                {QStringLiteral("Number"), a.value(QStringLiteral("Number"))},
                {QStringLiteral("Bic"), bank.value(QStringLiteral("Bic"))},
                {QStringLiteral("BankName"), bank.value(QStringLiteral("BankName"))},
                {QStringLiteral("BankCode"), t.bankCode},
                {QStringLiteral("Iban"), a.value(QStringLiteral("Iban"))},
                {QStringLiteral("Currency"), a.value(QStringLiteral("Currency")).toString(QStringLiteral("EUR"))},
                {QStringLiteral("ContactId"), QStringLiteral("contact-") + t.bankCode},
                {QStringLiteral("IsPinSaved"), false},
                {QStringLiteral("IsInZelvanto"),
                 present.contains(t.bankCode + QLatin1Char('-') + a.value(QStringLiteral("Id")).toString())},
                {QStringLiteral("Id"), t.bankCode + QLatin1Char('-') + a.value(QStringLiteral("Id")).toString()},
                {QStringLiteral("AccountName"), a.value(QStringLiteral("AccountName"))},
                {QStringLiteral("Type"), a.value(QStringLiteral("Type"))}});
        }
    } else {
        // Also reached by any step that is none of the three above; there are no fields, buttons
        // or accounts to show.
        description = QStringLiteral("Einrichtung abgeschlossen");
    }
    return QJsonObject{
        {QStringLiteral("ProvidePinRequest"), QJsonObject{{QStringLiteral("SecurityDescription"), t.message}}},
        {QStringLiteral("ContactSetupResult"),
         QJsonObject{{QStringLiteral("Buttons"), buttons},
                     {QStringLiteral("Fields"), fields},
                     {QStringLiteral("FAQs"), QJsonArray()},
                     {QStringLiteral("Accounts"), accounts},
                     {QStringLiteral("HelpText"), help},
                     {QStringLiteral("PageDescription"), description},
                     // The contact's set-up is complete once the bank answered: with its
                     // accounts, or refused with its security text and no account.
                     {QStringLiteral("IsSetupCompleted"),
                      t.step == QLatin1String("done") || t.step == QLatin1String("accounts")
                          || (t.step == QLatin1String("credentials") && !t.message.isEmpty())}}}};
}

// Fetches the bookings at once or waits for the bank's PIN. Both ways end in a transaction id, and
// the caller learns from the transaction's state which it was.
Reply Banking::retrieval(const Request&, const Caller& caller, const QString& productAccount)
{
    QJsonObject state;
    QJsonArray banks;
    if (!loadState(caller.accountId, &state) || !loadBanks(&banks))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    // Remains empty when the caller has no such account, and that refuses the call before a
    // transaction is made.
    QJsonObject account;
    for (const QJsonValue& v : state.value(QStringLiteral("accounts")).toArray()) {
        if (v.toObject().value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString()
            == productAccount)
            account = v.toObject();
    }
    if (account.isEmpty())
        return notFound(QStringLiteral("Das Konto wurde nicht gefunden."));
    const QJsonObject bank = bankOf(banks, account.value(QStringLiteral("bankCode")).toString());
    Transaction t;
    t.account = caller.accountId;
    t.kind = QStringLiteral("retrieval");
    t.productAccount = productAccount;
    // Kept with the transaction, so that pin can find the bank without reading the state again.
    t.bankCode = account.value(QStringLiteral("bankCode")).toString();
    // A bank that asks for a PIN per retrieval waits for it unless it was stored.
    const bool needsPin = !bank.value(QStringLiteral("retrievalPin")).toString().isEmpty()
        && !account.value(QStringLiteral("pinSaved")).toBool();
    if (needsPin) {
        t.state = QStringLiteral("WaitingForPinCallback");
    } else {
        // Runs before the transaction is entered in the map, so a failed write leaves none behind.
        // The last argument is false because no PIN was given that could be marked as stored.
        if (!fetchBookings(caller.accountId, productAccount, false))
            return storeFailed();
        t.state = QStringLiteral("Finished");
    }
    const QString id = newId();
    m_transactions.insert(id, t);
    note(caller.accountId, QStringLiteral("retrieval transaction=%1 productAccount=%2 state=%3").arg(id, productAccount, t.state));
    return jsonReply(200, QJsonObject{{QStringLiteral("transactionId"), id}});
}

// Takes the PIN for a waiting retrieval and then fetches the bookings in the same call.
Reply Banking::pin(const Request& request, const Caller& caller, const QString& transactionId)
{
    // operator[] would add an empty transaction for an unknown id; handle has made sure that this
    // one exists and is the caller's. It is a reference, so setting the state below changes the
    // one in the map.
    Transaction& t = m_transactions[transactionId];
    // A finished retrieval takes no second PIN, and a set-up takes none at all.
    if (t.kind != QLatin1String("retrieval") || t.state != QLatin1String("WaitingForPinCallback"))
        return badRequest(QStringLiteral("Der Vorgang wartet auf keine PIN."));
    QJsonObject wrapper, body;
    if (!parseObject(request.body, &wrapper)
        || !parseObject(wrapper.value(QStringLiteral("request")).toString().toUtf8(), &body))
        return badRequest();
    QJsonArray banks;
    if (!loadBanks(&banks))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Bankenverzeichnis ist beschädigt."));
    const bool storePin = body.value(QStringLiteral("StorePin")).toBool();
    const QString triesKey = caller.accountId + QLatin1Char('|') + t.bankCode;
    // The lock is tested before the PIN, so a right one is refused too until the lock ends.
    if (m_tries.locked(triesKey)) {
        note(caller.accountId, QStringLiteral("pin transaction=%1 productAccount=%2 result=locked").arg(transactionId, t.productAccount));
        return errorReply(403, QStringLiteral("too-many-tries"),
                          QStringLiteral("Die PIN ist nach mehreren falschen Eingaben vorübergehend gesperrt. Bitte "
                                         "versuchen Sie es später erneut."));
    }
    // The state is left alone on a wrong PIN: the transaction goes on waiting, and the caller may
    // try again with the same id.
    if (body.value(QStringLiteral("PIN")).toString() != bankOf(banks, t.bankCode).value(QStringLiteral("retrievalPin")).toString()) {
        m_tries.failed(triesKey);
        note(caller.accountId, QStringLiteral("pin transaction=%1 productAccount=%2 result=wrong").arg(transactionId, t.productAccount));
        return errorReply(403, QStringLiteral("wrong-credentials"), QStringLiteral("Die PIN ist nicht korrekt."));
    }
    m_tries.succeeded(triesKey);
    note(caller.accountId, QStringLiteral("pin transaction=%1 productAccount=%2 result=ok%3")
                               .arg(transactionId, t.productAccount, storePin ? QStringLiteral(" StorePin") : QString()));
    // StorePin keeps no PIN. It sets the mark pinSaved on the account, by which retrieval stops
    // asking from then on.
    if (!fetchBookings(caller.accountId, t.productAccount, body.value(QStringLiteral("StorePin")).toBool()))
        return storeFailed();
    // Set only after the bookings are stored; if that fails, the transaction still waits and the
    // PIN can be sent again.
    t.state = QStringLiteral("Finished");
    return jsonReply(200, QJsonObject());
}

// Copies the bookings of one account from the catalogue into the user's state. The new list takes
// the place of the old one and is not merged with it, so repeated retrievals bring no doubles.
bool Banking::fetchBookings(const QString& account, const QString& productAccount, bool storePin)
{
    QJsonObject state;
    QJsonArray banks;
    if (!loadState(account, &state) || !loadBanks(&banks))
        return false;
    QJsonArray accounts = state.value(QStringLiteral("accounts")).toArray();
    for (int i = 0; i < accounts.size(); ++i) {
        QJsonObject a = accounts.at(i).toObject();
        if (a.value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString() != productAccount)
            continue;
        const QString code = a.value(QStringLiteral("bankCode")).toString();
        QJsonArray bookings;
        for (const QJsonValue& v : bankOf(banks, code).value(QStringLiteral("accounts")).toArray()) {
            const QJsonObject bankAccount = v.toObject();
            // The product id is put together as in setupStep and compared, instead of being cut
            // apart at the dash.
            if (code + QLatin1Char('-') + bankAccount.value(QStringLiteral("Id")).toString() != productAccount)
                continue;
            for (const QJsonValue& b : bankAccount.value(QStringLiteral("bookings")).toArray()) {
                QJsonObject booking = b.toObject();
                // Type 1 sets a booking apart from a receipt, which has type 2, when the document
                // box lists both. accountId names the account it came from.
                booking.insert(QStringLiteral("type"), 1);
                booking.insert(QStringLiteral("source"), QStringLiteral("ZELVANTO"));
                booking.insert(QStringLiteral("accountId"), productAccount);
                bookings.append(booking);
            }
        }
        a.insert(QStringLiteral("bookings"), bookings);
        // Only ever sets the mark. A retrieval that needed no PIN passes false, and clearing the
        // mark then would make the bank ask again next time.
        if (storePin)
            a.insert(QStringLiteral("pinSaved"), true);
        accounts.replace(i, a);
    }
    state.insert(QStringLiteral("accounts"), accounts);
    return saveState(account, state);
}

// Adds one line to banking.log, headed by the time in UTC and the account. A log that cannot be
// opened is passed over, so a call does not fail because of it.
void Banking::note(const QString& account, const QString& line) const
{
    QFile log(QDir(m_dataDir).filePath(QStringLiteral("banking.log")));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    QString text = line.left(2000);
    // Control characters become question marks, line breaks among them, so values from a caller
    // cannot start a line of their own. The text is cut at 2000 characters first.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            c = QLatin1Char('?');
    // The three values are put in by a single arg call. Chained calls would take a %3 inside an
    // earlier value for a placeholder.
    log.write(QStringLiteral("%1 account=%2 %3\n")
                  .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), account, text)
                  .toUtf8());
}

// ---------------------------------------------------------------- sending service

QString Sending::statePath(const QString& account) const
{
    // Returns, objections, assessments and the questions about objections of an account share this
    // one file, so each save writes them all.
    return QDir(m_dataDir).filePath(QStringLiteral("sending/%1.json").arg(account));
}

// Compares the clock with the time of receipt plus m_pendingMs: 1 means still pending, 0 done. An
// entry received at 20000 with 5000 pending turns to 0 at 25000. Nothing is written for that, so a
// changed m_pendingMs also affects old entries.
int Sending::statusOf(const QJsonObject& entry) const
{
    const qint64 sent = entry.value(QStringLiteral("receivedMs")).toVariant().toLongLong() + m_pendingMs;
    return QDateTime::currentMSecsSinceEpoch() < sent ? 1 : 0;
}

// The POST calls come first and read the state for themselves. Only the GET calls below use the
// copy loaded here.
Reply Sending::handle(const Request& request, const QString& call, const Caller& caller)
{
    if (!isSafeId(caller.accountId))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Konto hat keine gültige Kennung."));
    const QString& method = request.method;
    // mid(9) cuts off "/sending/", so submit gets returns or objections, the very keys under which
    // the state keeps its lists.
    if ((call == QLatin1String("/sending/returns") || call == QLatin1String("/sending/objections"))
        && method == QLatin1String("POST"))
        return submit(request, caller, call.mid(9));
    if (call == QLatin1String("/sending/objections/result") && method == QLatin1String("POST"))
        return objectionResult(request, caller);

    QJsonObject state;
    if (!readObjectFile(statePath(caller.accountId), &state))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));

    if (call == QLatin1String("/sending/assessment") && method == QLatin1String("GET")) {
        const QString caseAccount = request.query.value(QStringLiteral("caseAccountId"));
        // A case sent with another account is answered with status 4 before person and year are
        // looked at; an empty caseAccountId skips the test.
        if (!caseAccount.isEmpty() && caseAccount != caller.accountId)
            return jsonReply(200, QJsonObject{{QStringLiteral("status"), 4},
                                              {QStringLiteral("text"),
                                               QStringLiteral("Die Erklärung wurde über ein anderes Konto versendet.")}});
        const int person = request.query.value(QStringLiteral("person")).toInt();
        const int year = request.query.value(QStringLiteral("taxYear")).toInt();
        // A pending return goes before a stored assessment, so the answer is 1 until its time is
        // over. The order of the two loops matters.
        for (const QJsonValue& v : state.value(QStringLiteral("returns")).toArray()) {
            const QJsonObject r = v.toObject();
            if (r.value(QStringLiteral("person")).toInt() == person && r.value(QStringLiteral("taxYear")).toInt() == year
                && statusOf(r) == 1)
                return jsonReply(200, QJsonObject{{QStringLiteral("status"), 1}});
        }
        // The first assessment for person and year is handed out as it is stored. The calls in
        // this class add none to the list.
        for (const QJsonValue& v : state.value(QStringLiteral("assessments")).toArray()) {
            const QJsonObject a = v.toObject();
            if (a.value(QStringLiteral("person")).toInt() == person && a.value(QStringLiteral("taxYear")).toInt() == year)
                return jsonReply(200, QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("assessment"), a}});
        }
        return jsonReply(200, QJsonObject{{QStringLiteral("status"), 2},
                                          {QStringLiteral("text"), QStringLiteral("Es liegt noch kein Bescheid vor.")}});
    }

    // Fits /sending/returns/<id> and the same with /pdfs/0 and so on. Group 1 serves directly as
    // the key into the state, so only the two lists named in the pattern can be reached.
    static const QRegularExpression entryRe(QStringLiteral("^/sending/(returns|objections)/([A-Za-z0-9-]{1,64})(?:/pdfs/([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = entryRe.match(call);
    if (!m.hasMatch() || method != QLatin1String("GET"))
        return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
    for (const QJsonValue& v : state.value(m.captured(1)).toArray()) {
        QJsonObject entry = v.toObject();
        if (entry.value(QStringLiteral("id")).toString() != m.captured(2))
            continue;
        if (m.captured(3).isEmpty()) {
            // Worked out for the reply, with receivedMs taken from the copy; the stored entry
            // keeps its time and gets no status.
            entry.insert(QStringLiteral("status"), statusOf(entry));
            entry.remove(QStringLiteral("receivedMs"));
            return jsonReply(200, entry);
        }
        const int n = m.captured(3).toInt();
        // With three PDFs the numbers 0 to 2 exist. A higher one leaves the loop and ends in the
        // not-found below, while a listed PDF missing on disk is a store error.
        if (n >= entry.value(QStringLiteral("pdfs")).toArray().size())
            break;
        QFile f(QDir(m_dataDir).filePath(QStringLiteral("sending/%1/%2-%3.pdf").arg(caller.accountId, m.captured(2)).arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Das PDF fehlt im Speicher."));
        Reply reply;
        reply.contentType = "application/pdf";
        reply.body = f.readAll();
        reply.sha256 = sha256Hex(reply.body);
        return reply;
    }
    return notFound(QStringLiteral("Der Vorgang wurde nicht gefunden."));
}

// Tells how the caller's objection stands: 2 when none is on file, else the result of statusOf.
// The question is recorded either way, before the answer goes out.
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
    // Person, tax number and assessment date must all agree. Later entries overwrite the status of
    // earlier ones, and submit appends, so the newest decides.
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
    // The values are copied as the caller sent them, with the status that was answered.
    QJsonObject entry{{QStringLiteral("person"), body.value(QStringLiteral("person"))},
                      {QStringLiteral("taxNumber"), body.value(QStringLiteral("taxNumber"))},
                      {QStringLiteral("assessmentDate"), body.value(QStringLiteral("assessmentDate"))},
                      {QStringLiteral("reasons"), body.value(QStringLiteral("reasons"))},
                      {QStringLiteral("suspension"), body.value(QStringLiteral("suspension"))},
                      {QStringLiteral("status"), status}};
    asked.append(entry);
    // A loop, so a longer list from an older state is cut to 20 as well; the oldest go first.
    while (asked.size() > 20)
        asked.removeFirst();
    state.insert(QStringLiteral("objectionQueries"), asked);
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("sending")));
    if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
        return storeFailed();
    return jsonReply(200, QJsonObject{{QStringLiteral("status"), status}});
}

// Files first, then the entry. The files are named by a fresh id and the PDF's place in the list,
// and the entry in the state keeps their title, size and digest.
Reply Sending::submit(const Request& request, const Caller& caller, const QString& kind)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return badRequest();
    const QString caseAccount = body.value(QStringLiteral("caseAccountId")).toString();
    // Nothing is stored in this case; the caller learns it from status 4 in a reply with 200.
    if (!caseAccount.isEmpty() && caseAccount != caller.accountId)
        return jsonReply(200, QJsonObject{{QStringLiteral("status"), 4},
                                          {QStringLiteral("text"),
                                           QStringLiteral("Der Fall gehört zu einem anderen Konto.")}});
    const QJsonArray pdfs = body.value(QStringLiteral("pdfs")).toArray();
    // From one to 20 PDFs; outside this range nothing is written.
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
        // Decoding stops at the first invalid character and gives an empty array, so broken Base64
        // is refused by the same test as a document of another kind.
        const QByteArray bytes = QByteArray::fromBase64(pdf.value(QStringLiteral("data")).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes.startsWith("%PDF"))
            return badRequest(QStringLiteral("Ein beigefügtes Dokument ist kein PDF."));
        if (!writeFileAtomically(
                QDir(m_dataDir).filePath(QStringLiteral("sending/%1/%2-%3.pdf").arg(caller.accountId, id).arg(n)), bytes))
            return storeFailed();
        // The order of kept follows n, which handle later uses as the number in the PDF's address
        // and file name.
        kept.append(QJsonObject{{QStringLiteral("title"), pdf.value(QStringLiteral("title")).toString().left(200)},
                                {QStringLiteral("size"), bytes.size()},
                                {QStringLiteral("sha256"), QString::fromLatin1(sha256Hex(bytes))}});
    }
    // Starts from the caller's body and then sets the service's own values, so an id or a
    // receivedMs sent along does not count. The new pdfs list pushes out the Base64 data, which is
    // already on disk.
    QJsonObject entry = body;
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("pdfs"), kept);
    // A JSON number is a double and holds today's milliseconds exactly; statusOf reads the value
    // back as a whole number.
    entry.insert(QStringLiteral("receivedMs"), double(QDateTime::currentMSecsSinceEpoch()));
    QJsonArray list = state.value(kind).toArray();
    list.append(entry);
    state.insert(kind, list);
    // Written last, so an entry that can be asked for has its PDFs. The reply's status comes from
    // statusOf, as in later questions.
    if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
        return storeFailed();
    return jsonReply(201, QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("status"), statusOf(entry)},
                                      {QStringLiteral("pdfs"), kept}});
}

// ---------------------------------------------------------------- retrieval

QString Retrieval::statePath(const QString& account) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("retrieval/%1.json").arg(account));
}

// The letter holds the code in plain text, the state its digest. Person 1 of account a1 has
// retrieval/a1-brief-1.txt.
QString Retrieval::letterPath(const QString& account, int person) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("retrieval/%1-brief-%2.txt").arg(account).arg(person));
}

// Three calls lead through the retrieval: setup issues the codes, activate takes them, and status
// can be asked at any time.
Reply Retrieval::handle(const Request& request, const QString& call, const Caller& caller)
{
    if (!isSafeId(caller.accountId))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Konto hat keine gültige Kennung."));
    if (call == QLatin1String("/retrieval/status") && request.method == QLatin1String("GET")) {
        QJsonObject state;
        if (!readObjectFile(statePath(caller.accountId), &state))
            return storeFailed();
        // Rebuilt with the person number alone, so that no digest from the state gets into the
        // reply.
        QJsonArray persons;
        for (const QJsonValue& v : state.value(QStringLiteral("persons")).toArray())
            persons.append(QJsonObject{{QStringLiteral("person"), v.toObject().value(QStringLiteral("person")).toInt()}});
        // A state without a status reads as 0, the same value activate leaves after too many wrong
        // codes.
        return jsonReply(200, QJsonObject{{QStringLiteral("status"), state.value(QStringLiteral("status")).toInt(0)},
                                          {QStringLiteral("persons"), persons}});
    }
    if (call == QLatin1String("/retrieval/setup") && request.method == QLatin1String("POST"))
        return setup(request, caller);
    if (call == QLatin1String("/retrieval/activate") && request.method == QLatin1String("POST"))
        return activate(request, caller);
    return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
}

// Checks all the persons, then writes the letters, then the state. Status 1 is what activate asks
// for.
Reply Retrieval::setup(const Request& request, const Caller& caller)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return badRequest();
    const QJsonArray persons = body.value(QStringLiteral("persons")).toArray();
    if (persons.isEmpty() || persons.size() > 2)
        return badRequest(QStringLiteral("Bitte wählen Sie mindestens eine Person aus."));
    // Eleven digits of which the first is not 0; the check digit is not worked out.
    static const QRegularExpression idRe(QStringLiteral("^[1-9][0-9]{10}$"));
    QJsonArray kept;
    QList<QPair<int, QString>> letters;
    // Nothing is written inside the loop, so an error in the second entry drops the first one's
    // code as well.
    for (const QJsonValue& v : persons) {
        const QJsonObject p = v.toObject();
        const int person = p.value(QStringLiteral("person")).toInt();
        const QString idNr = p.value(QStringLiteral("idNr")).toString();
        const QString name = p.value(QStringLiteral("name")).toString().left(100);
        if ((person != 1 && person != 2) || !idRe.match(idNr).hasMatch())
            return badRequest(QStringLiteral("Die Identifikationsnummer muss aus elf Ziffern bestehen."));
        const QString code = newActivationCode();
        // Digests let activate compare a code without the state file holding it.
        kept.append(QJsonObject{{QStringLiteral("person"), person},
                                {QStringLiteral("idNrSha256"), QString::fromLatin1(sha256Hex(idNr.toUtf8()))},
                                {QStringLiteral("codeSha256"), QString::fromLatin1(sha256Hex(code.toUtf8()))}});
        letters.append(qMakePair(person, QStringLiteral("Freischaltcode für den Datenabruf von %1: %2\n").arg(name, code)));
    }
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("retrieval")));
    // If a letter cannot be written, the state is not touched and keeps its former status.
    for (const auto& l : letters)
        if (!writeFileAtomically(letterPath(caller.accountId, l.first), l.second.toUtf8()))
            return storeFailed();
    // A new set-up replaces even an activated one: the status falls back to 1, and the new codes
    // have to be entered.
    const QJsonObject state{{QStringLiteral("status"), 1}, {QStringLiteral("persons"), kept}, {QStringLiteral("wrong"), 0}};
    if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
        return storeFailed();
    return jsonReply(200, QJsonObject{{QStringLiteral("status"), 1}});
}

Reply Retrieval::activate(const Request& request, const Caller& caller)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return badRequest();
    QJsonObject state;
    if (!readObjectFile(statePath(caller.accountId), &state))
        return storeFailed();
    // Status 0 and status 2 are both refused, so neither a cancelled nor a finished set-up takes
    // codes.
    if (state.value(QStringLiteral("status")).toInt() != 1)
        return errorReply(409, QStringLiteral("no-setup"), QStringLiteral("Für dieses Konto wurden keine Freischaltcodes angefordert."));
    // Collected by person, so the order in the call does not matter; if a person is named twice,
    // the later code counts. Spaces around a code and lower-case letters are evened out before
    // hashing.
    QHash<int, QString> given;
    for (const QJsonValue& v : body.value(QStringLiteral("codes")).toArray())
        given.insert(v.toObject().value(QStringLiteral("person")).toInt(),
                     v.toObject().value(QStringLiteral("code")).toString().trimmed().toUpper());
    bool right = true;
    // Runs over the stored persons, not over those in the call: with two persons set up, the code
    // of one alone is not enough.
    for (const QJsonValue& v : state.value(QStringLiteral("persons")).toArray())
        right = right && QString::fromLatin1(sha256Hex(given.value(v.toObject().value(QStringLiteral("person")).toInt()).toUtf8()))
                             == v.toObject().value(QStringLiteral("codeSha256")).toString();
    if (!right) {
        // Four wrong calls leave the set-up open with wrong at 4. The fifth replaces the state by
        // status 0, so the digests are gone and only a new set-up helps.
        const int wrong = state.value(QStringLiteral("wrong")).toInt() + 1;
        const bool cancelled = wrong >= 5;
        state.insert(QStringLiteral("wrong"), wrong);
        if (cancelled)
            state = QJsonObject{{QStringLiteral("status"), 0}};
        // Saved before the answer goes out, so the count holds across calls; if the save fails,
        // the caller gets the store error instead of wrong-code.
        if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
            return storeFailed();
        return errorReply(400, QStringLiteral("wrong-code"),
                          cancelled ? QStringLiteral("Der Freischaltcode war zu oft falsch. Bitte richten Sie den Datenabruf neu ein.")
                                    : QStringLiteral("Der Freischaltcode ist nicht richtig. Bitte prüfen Sie Ihre Eingabe."));
    }
    // Wrong tries are forgotten with the success; persons and digests stay in the file, and status
    // goes on listing the persons.
    state.insert(QStringLiteral("status"), 2);
    state.insert(QStringLiteral("wrong"), 0);
    if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
        return storeFailed();
    return jsonReply(200, QJsonObject{{QStringLiteral("status"), 2}});
}

} // namespace Dienst

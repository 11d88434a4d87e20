// Banking: the German banks and the test bank, the set-up of an access in
// steps, the retrieval of bookings and their categories.
#include "dienstproductpage.h"
#include "dienstreplies.h"
#include "dienstservices.h"

#include <platform/core/ibancheck.h>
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

// The account id becomes part of a file name. handle(), bookingsOf(), productAccounts(),
// removeAccount() and changeBookingCategory() check it with isSafeId() before they get here.
QString Banking::statePath(const QString& account) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("banking/%1.json").arg(account));
}

namespace {

// The German banks of ktoblzcheck's bank data (bank code, name, place), read
// once; empty when the data cannot be read.
const QJsonArray& germanBanks()
{
    // The lambda runs on the first call only and its result stays until the program ends; that
    // includes an empty list after a failed read, which is not tried again.
    static const QJsonArray banks = [] {
        QJsonArray list;
        try {
            AccountNumberCheck check;
            QFile file(QString::fromStdString(check.getFilenameClosestDateToday()));
            if (!file.open(QIODevice::ReadOnly))
                return list;
            // The bank data has the encoding the library names; UTF-8 is the fallback when Qt
            // knows no codec of that name.
            QTextCodec* codec = QTextCodec::codecForName(AccountNumberCheck::stringEncoding());
            const QString text = codec ? codec->toUnicode(file.readAll()) : QString::fromUtf8(file.readAll());
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                const QStringList f = line.split(QLatin1Char('\t'));
                // A line needs a bank code of eight characters and at least three columns. This
                // also drops the empty piece after the last line break.
                if (f.size() < 3 || f.at(0).size() != 8)
                    continue;
                // The place is the fourth column and may be missing; value() then gives an empty
                // string where at() would not be allowed. With a place the name reads "Name
                // (Place)".
                const QString place = f.value(3).trimmed();
                list.append(QJsonObject{
                    {QStringLiteral("BankCode"), f.at(0)},
                    {QStringLiteral("BankName"), place.isEmpty() ? f.at(2).trimmed()
                                                                 : QStringLiteral("%1 (%2)").arg(f.at(2).trimmed(), place)},
                    {QStringLiteral("Bic"), QString()}});
            }
        } catch (...) {
            // Whatever was collected before the exception is dropped, so callers get either the
            // whole list or none of it.
            list = QJsonArray();
        }
        return list;
    }();
    return banks;
}

// Amounts are whole cents with a minus for money going out: -4000 is 40,00 spent. They go into the
// JSON as text because its numbers are doubles, which do not hold every 64-bit integer.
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

// testBank(), its IBAN and the refusal texts in setupStep() all take the code from here, so the
// bank offered to the user is the one that is served.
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
    // The file is read again on each call, so edits to it take effect without a restart. First use
    // relies on readObjectFile() reporting success with an empty object while there is no file
    // yet.
    const QString path = QDir(m_dataDir).filePath(QStringLiteral("testbank.json"));
    QJsonObject access;
    if (!readObjectFile(path, &access))
        return QJsonObject();
    // Only a missing PIN triggers this. A file that names just a year or its own bookings keeps
    // them, since the two values are inserted into the object that was read.
    if (access.value(QStringLiteral("pin")).toString().isEmpty()) {
        access.insert(QStringLiteral("user"), QStringLiteral("test"));
        // The upper bound is exclusive, so the PIN lies between 100000 and 999999 and has six
        // digits without a leading zero.
        access.insert(QStringLiteral("pin"),
                      QString::number(QRandomGenerator::system()->bounded(100000, 1000000)));
        // The PIN has to be stored before it is used: page() shows it and setupStep() checks it in
        // separate calls, each building the bank anew. If it cannot be stored, there is no test
        // bank.
        if (!writeFileAtomically(path, QJsonDocument(access).toJson()))
            return QJsonObject();
    }
    // Bookings of the year testbank.json names, else of the tax year the program asks for, else of last year.
    const int year = access.contains(QStringLiteral("year")) ? access.value(QStringLiteral("year")).toInt()
                     : m_askedYear > 0                       ? m_askedYear
                                                             : QDate::currentDate().year() - 1;
    const QString code = testBankCode();
    // A German IBAN is DE, two check digits, eight digits of bank code and ten of account number.
    // The account's Number below is therefore mid(12) without leading zeros, here 1234567890.
    const QString giro = access.value(QStringLiteral("iban")).toString().isEmpty()
                             ? KLT_Validate::germanIban(code, QStringLiteral("1234567890"))
                             : access.value(QStringLiteral("iban")).toString();
    QJsonArray bookings = access.value(QStringLiteral("bookings")).toArray();
    // Bookings named in the file replace the built-in ones altogether; the two lists are not
    // mixed.
    if (bookings.isEmpty()) {
        // The built-in bookings have fixed days and months and move with the year: day(3, 28) is
        // 2023-03-28 when year is 2023.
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
    // Read back from the object, so a PIN created above and one from the file take the same way.
    const QString pin = access.value(QStringLiteral("pin")).toString();
    // The keys under credentials must equal the Ids under fields, because setupStep() looks up the
    // entered values by these keys. The empty retrievalPin makes startRetrieval() fetch at once
    // without asking.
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

// False means that banks.json could not be read. A test bank that cannot be provided is no error:
// the list then stays empty and the result is still true.
bool Banking::loadBanks(QJsonArray* banks) const
{
    QJsonObject root;
    if (!readObjectFile(QDir(m_dataDir).filePath(QStringLiteral("banks.json")), &root))
        return false;
    *banks = root.value(QStringLiteral("banks")).toArray();
    // Without a catalogue of its own the service serves its test bank.
    if (banks->isEmpty()) {
        const QJsonObject test = testBank();
        if (!test.isEmpty())
            banks->append(test);
    }
    return true;
}

// Reads the file itself, because loadBanks() fills an empty list with the test bank and so hides
// the difference asked for here.
bool Banking::ownCatalogue() const
{
    QJsonObject root;
    return readObjectFile(QDir(m_dataDir).filePath(QStringLiteral("banks.json")), &root)
           && !root.value(QStringLiteral("banks")).toArray().isEmpty();
}

// The first bank with the code wins. An unknown code gives an empty object, which callers either
// test with isEmpty() or read on from, getting empty values.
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

bool Banking::saveState(const QString& account, const QJsonObject& state) const
{
    // The folder does not exist before the first save; mkpath() also succeeds when it is already
    // there.
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("banking")));
    return writeFileAtomically(statePath(account), QJsonDocument(state).toJson());
}

// Joins the bookings of all the account's bank accounts in stored order. An unusable id, an
// unreadable store and an account without bookings all give the same empty list.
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

// The value 3 and the lock time set up the counter of wrong entries. The credentials step and the
// retrieval PIN share it under the same key, account and bank code, so wrong entries in either
// place add up.
Banking::Banking(const QString& dataDir, int lockSeconds)
    : m_dataDir(dataDir), m_tries(3, lockSeconds), m_page(std::make_unique<ProductPage>(*this))
{
}

// Defined here because destroying m_page needs the full type of ProductPage, which this file
// includes.
Banking::~Banking() = default;

Reply Banking::pageCall(const Request& request)
{
    return m_page->handle(request);
}

// The result tells only whether the catalogue could be read; finding nothing is also true, with no
// items added.
bool Banking::searchBanks(const QString& search, QJsonArray* items) const
{
    const QString text = search.trimmed();
    QJsonArray banks;
    if (!loadBanks(&banks))
        return false;
    // An empty search lists nothing rather than the first fifty banks, but it comes after loading
    // so that a damaged catalogue is still reported.
    if (text.isEmpty())
        return true;
    // Without a catalogue of its own the service knows the German banks
    // (ktoblzcheck's bank data) beside its test bank.
    const QJsonArray& german = ownCatalogue() ? QJsonArray() : germanBanks();
    // The folder's own banks or the test bank come first, so the limit of fifty cannot push them
    // out behind the German banks.
    const QJsonArray* lists[] = {&banks, &german};
    for (const QJsonArray* list : lists)
        for (const QJsonValue& v : *list) {
            const QJsonObject b = v.toObject();
            // The limit counts both lists together. The break leaves only the inner loop, but the
            // second list then stops at its first bank.
            if (items->size() >= 50)
                break;
            // The code is matched from its start and the name anywhere without regard to case:
            // "100" finds codes beginning with 100, "spar" finds every name containing it.
            if (b.value(QStringLiteral("BankCode")).toString().startsWith(text)
                || b.value(QStringLiteral("BankName")).toString().contains(text, Qt::CaseInsensitive))
                items->append(QJsonObject{{QStringLiteral("BankCode"), b.value(QStringLiteral("BankCode"))},
                                          {QStringLiteral("BankName"), b.value(QStringLiteral("BankName"))},
                                          {QStringLiteral("Bic"), b.value(QStringLiteral("Bic"))}});
        }
    return true;
}

// Returns the accounts as stored, with their bookings and the pinSaved mark, which the reply to
// GET /banking/accounts leaves out.
QJsonArray Banking::productAccounts(const QString& account) const
{
    QJsonObject state;
    if (!isSafeId(account) || !loadState(account, &state))
        return QJsonArray();
    return state.value(QStringLiteral("accounts")).toArray();
}

// The bookings lie inside the account's entry, so removing the entry removes them too.
Reply Banking::removeAccount(const QString& account, const QString& globalId)
{
    QJsonObject state;
    if (!isSafeId(account) || !loadState(account, &state))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QJsonArray accounts = state.value(QStringLiteral("accounts")).toArray();
    for (int i = 0; i < accounts.size(); ++i) {
        if (accounts.at(i).toObject().value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString()
            == globalId) {
            // The function returns right after the removal, so the shifted positions do not
            // disturb the loop.
            accounts.removeAt(i);
            state.insert(QStringLiteral("accounts"), accounts);
            return saveState(account, state) ? jsonReply(200, QJsonObject()) : storeFailed();
        }
    }
    return notFound(QStringLiteral("Das Konto wurde nicht gefunden."));
}

// Returns 0 when stored, 1 when the store cannot be read or no booking has the id, and 2 when
// saving failed. The output parameter is set only together with 0.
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
            // Qt's JSON values are copies. The changed booking therefore has to be put back level
            // by level, into the bookings, the account, the accounts and the state, or the change
            // would be lost.
            booking.insert(QStringLiteral("category"), category);
            booking.insert(QStringLiteral("categoryName"), categoryName);
            bookings.replace(b, booking);
            acc.insert(QStringLiteral("bookings"), bookings);
            accounts.replace(a, acc);
            state.insert(QStringLiteral("accounts"), accounts);
            if (!saveState(account, state))
                return 2;
            *stored = booking;
            return 0;
        }
    }
    return 1;
}

bool Banking::credentialsValid(const Request& request, const Caller& caller)
{
    // The sessions are kept under the SHA-256 of the credentials, so the same hash has to be
    // formed here to find one.
    const QByteArray key = sha256Hex(request.bankingCredentials);
    auto it = m_bankSessions.find(key);
    if (request.bankingCredentials.isEmpty() || it == m_bankSessions.end())
        return false;
    // An expired session is removed when someone tries to use it. Its end is fixed at login; use
    // does not extend it.
    if (it->expires <= QDateTime::currentDateTimeUtc()) {
        m_bankSessions.erase(it);
        return false;
    }
    // A running session counts only for the account that logged in, so another account's
    // credentials are refused like unknown ones.
    return it->account == caller.accountId;
}

// The order of the branches matters: login, bank search and portal come before the account's state
// is loaded, and the calls that need a banking session stand below the check of it.
Reply Banking::handle(const Request& request, const QString& call, const Caller& caller)
{
    if (!isSafeId(caller.accountId))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Konto hat keine gültige Kennung."));
    const QString& method = request.method;
    bool yearGiven = false;
    const int year = request.query.value(QStringLiteral("year")).toInt(&yearGiven);
    // The year decides the dates of the test bank's built-in bookings. It stays in force for later
    // calls without one; a value outside 1990 to 2100 leaves the earlier year as it was.
    if (yearGiven && year >= 1990 && year <= 2100)
        m_askedYear = year;
    const Reply noSession = errorReply(403, QStringLiteral("banking-session"),
                                       QStringLiteral("Die Anmeldung beim Banking ist abgelaufen."));

    if (call == QLatin1String("/banking/login") && method == QLatin1String("POST")) {
        const QByteArray credentials = newSecretHex();
        // Only the hash is kept; the credentials themselves go to the caller once, in this reply.
        // The session ends after 3600 seconds, one hour.
        m_bankSessions.insert(sha256Hex(credentials),
                              BankSession{caller.accountId, QDateTime::currentDateTimeUtc().addSecs(3600)});
        return jsonReply(200, QJsonObject{{QStringLiteral("credentials"), QString::fromLatin1(credentials)}});
    }
    if (call == QLatin1String("/banking/banks") && method == QLatin1String("GET")) {
        QJsonArray items;
        if (!searchBanks(request.query.value(QStringLiteral("search")), &items))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Bankenverzeichnis ist beschädigt."));
        return jsonReply(200, QJsonObject{{QStringLiteral("Items"), items}});
    }
    if (call == QLatin1String("/banking/portal") && method == QLatin1String("POST"))
        return m_page->ticket(caller);
    QJsonObject state;
    // Loaded once for the branches below that work on state or accounts. From here on an
    // unreadable store ends the request with 500.
    if (!loadState(caller.accountId, &state))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QJsonArray accounts = state.value(QStringLiteral("accounts")).toArray();
    if (call == QLatin1String("/banking/accounts") && method == QLatin1String("GET")) {
        QJsonArray out;
        for (const QJsonValue& v : accounts) {
            QJsonObject a = v.toObject();
            // The list stays small without the bookings, which have their own call, and pinSaved
            // is a mark for the service's own use.
            a.remove(QStringLiteral("bookings"));
            a.remove(QStringLiteral("pinSaved"));
            out.append(a);
        }
        return arrayReply(200, out);
    }
    // The first group is the product account's id, the optional second one tells "/retrieval"
    // apart from the account itself. For "/banking/accounts/99912345-giro" the second group is
    // empty.
    static const QRegularExpression accountRe(QStringLiteral("^/banking/accounts/([A-Za-z0-9_.-]{1,80})(/retrieval)?$"));
    const QRegularExpressionMatch accountCall = accountRe.match(call);
    if (accountCall.hasMatch() && accountCall.captured(2).isEmpty() && method == QLatin1String("DELETE"))
        return removeAccount(caller.accountId, accountCall.captured(1));
    if (call == QLatin1String("/banking/bookinginfo") && method == QLatin1String("POST")) {
        QJsonObject body;
        if (!parseObject(request.body, &body))
            return badRequest();
        // The reply follows the order of the stored accounts, not that of the request; ids that
        // match no account are passed over silently.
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
        m_bankSessions.remove(sha256Hex(request.bankingCredentials));
        return jsonReply(200, QJsonObject());
    }
    if (call == QLatin1String("/banking/setup") && method == QLatin1String("POST"))
        return setup(request, caller);
    if (call == QLatin1String("/banking/sync") && method == QLatin1String("POST")) {
        // Only the time is recorded and the accounts are counted; bookings come through a
        // retrieval.
        state.insert(QStringLiteral("synced"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        return saveState(caller.accountId, state)
            ? jsonReply(200, QJsonObject{{QStringLiteral("accounts"), accounts.size()}})
            : storeFailed();
    }
    if (call == QLatin1String("/banking/autobanking") && method == QLatin1String("POST")) {
        QJsonObject body;
        if (!parseObject(request.body, &body))
            return badRequest();
        // The list is the complete new setting: an account it does not name is switched off, and
        // an empty list switches off all of them.
        const QStringList on = stringsOf(body.value(QStringLiteral("accounts")));
        for (int i = 0; i < accounts.size(); ++i) {
            QJsonObject a = accounts.at(i).toObject();
            a.insert(QStringLiteral("isAutobanking"),
                     on.contains(a.value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString()));
            accounts.replace(i, a);
        }
        state.insert(QStringLiteral("accounts"), accounts);
        note(caller.accountId, QStringLiteral("autobanking accounts=%1").arg(on.join(QLatin1Char(','))));
        return saveState(caller.accountId, state) ? jsonReply(200, QJsonObject()) : storeFailed();
    }
    if (accountCall.hasMatch() && !accountCall.captured(2).isEmpty() && method == QLatin1String("POST"))
        return startRetrieval(caller.accountId, accountCall.captured(1));

    // The id has the 36 characters of a UUID without braces, in lower case; anything else does not
    // match and ends as an unknown address.
    static const QRegularExpression transactionRe(
        QStringLiteral("^/banking/transactions/([0-9a-f-]{36})(/pin)?$"));
    const QRegularExpressionMatch tr = transactionRe.match(call);
    if (tr.hasMatch()) {
        auto it = m_transactions.find(tr.captured(1));
        // A transaction of another account gets the same answer as one that does not exist.
        if (it == m_transactions.end() || it->account != caller.accountId)
            return notFound(QStringLiteral("Der Vorgang wurde nicht gefunden."));
        if (tr.captured(2).isEmpty() && method == QLatin1String("GET")) {
            // A retrieval reports only its state, which the caller asks for until it is finished;
            // a set-up returns the whole page of its present step.
            if (it->kind == QLatin1String("retrieval"))
                return jsonReply(200, QJsonObject{{QStringLiteral("TransactionState"), it->state}});
            return jsonReply(200, page(*it));
        }
        if (!tr.captured(2).isEmpty() && method == QLatin1String("POST"))
            return pin(request, caller, tr.captured(1));
    }
    // A known address called with the wrong method also ends here.
    return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
}

Reply Banking::setup(const Request& request, const Caller& caller)
{
    // The set-up request is JSON within JSON: the outer object carries it as text under "request",
    // so it is parsed twice.
    QJsonObject wrapper;
    if (!parseObject(request.body, &wrapper))
        return badRequest();
    QJsonObject body;
    if (!parseObject(wrapper.value(QStringLiteral("request")).toString().toUtf8(), &body))
        return badRequest(QStringLiteral("Die Einrichtungsanfrage ist kein JSON."));
    const QString id = body.value(QStringLiteral("TransactionId")).toString();
    // The zero id asks for a new set-up; any other id must name one already begun. Both ways
    // return just the transaction id, and the page is fetched separately.
    if (id == ZeroTransaction)
        return jsonReply(200, QJsonObject{{QStringLiteral("transactionId"), beginSetup(caller.accountId)}});
    return continueSetup(caller.accountId, id, body);
}

// The new transaction is held in m_transactions and starts at the bank code step, for which no
// bank is needed yet.
QString Banking::beginSetup(const QString& account)
{
    Transaction t;
    t.account = account;
    t.kind = QStringLiteral("setup");
    t.step = QStringLiteral("bankcode");
    const QString fresh = newId();
    m_transactions.insert(fresh, t);
    note(account, QStringLiteral("setup transaction=%1 start").arg(fresh));
    return fresh;
}

QJsonObject Banking::setupPage(const QString& account, const QString& id) const
{
    const auto it = m_transactions.constFind(id);
    // Unknown ids, other accounts' transactions and retrievals all give an empty object.
    if (it == m_transactions.constEnd() || it->account != account || it->kind != QLatin1String("setup"))
        return QJsonObject();
    return page(*it);
}

Reply Banking::continueSetup(const QString& account, const QString& id, const QJsonObject& body)
{
    auto it = m_transactions.find(id);
    if (it == m_transactions.end() || it->account != account || it->kind != QLatin1String("setup"))
        return notFound(QStringLiteral("Der Vorgang wurde nicht gefunden."));
    // Copied before setupStep() moves the transaction on, so the log names the step that was
    // answered and not the one that follows.
    const QString step = it->step;
    const Reply stepReply = setupStep(*it, body);
    // What the step carried: field values of plain fields only, the ids of security fields masked.
    QStringList carried;
    QJsonArray banks;
    loadBanks(&banks);
    // What is masked depends on the bank's own field list: with the test bank the log shows
    // USERNAME with its value and PIN=***.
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
    // A refusal by the bank is a reply with status 200 and a message in the transaction, so the
    // log has to look at both to tell error, accepted and refused apart.
    note(account, QStringLiteral("setup transaction=%1 step=%2 %3 result=%4")
                               .arg(id, step, carried.join(QLatin1Char(' ')),
                                    stepReply.status != 200 ? QStringLiteral("error")
                                    : it->message.isEmpty() ? QStringLiteral("accepted")
                                                            : QStringLiteral("refused")));
    if (stepReply.status != 200)
        return stepReply;
    // A refused step returns the same reply as an accepted one; the reason stands in the page the
    // caller fetches next.
    return jsonReply(200, QJsonObject{{QStringLiteral("transactionId"), id}});
}

// Takes one answer and moves the transaction along bankcode, credentials, accounts, done. A
// refusal sets the message and keeps the step, so the user can try again; other statuses are for a
// failing store or a finished set-up.
Reply Banking::setupStep(Transaction& t, const QJsonObject& body)
{
    QJsonArray banks;
    if (!loadBanks(&banks))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Bankenverzeichnis ist beschädigt."));
    const QJsonObject values = body.value(QStringLiteral("FieldValues")).toObject();
    // Cleared first, so an earlier refusal no longer stands on the page after a successful try.
    t.message.clear();
    if (t.step == QLatin1String("bankcode")) {
        const QString code = values.value(QStringLiteral("BANK_CODE")).toString().trimmed();
        if (bankOf(banks, code).isEmpty()) {
            // Three cases follow: a German bank that is known but not reachable here, an unknown
            // code with the test bank as a hint, and an unknown code where the folder has its own
            // catalogue and no test bank exists.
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
    const QJsonObject bank = bankOf(banks, t.bankCode);
    if (t.step == QLatin1String("credentials")) {
        const QString triesKey = t.account + QLatin1Char('|') + t.bankCode;
        // Checked before the comparison, so while the lock lasts even the right data is refused
        // and does not reset the counter.
        if (m_tries.locked(triesKey)) {
            t.message = QStringLiteral("Der Zugang ist nach mehreren falschen Eingaben vorübergehend gesperrt. Bitte "
                                       "versuchen Sie es später erneut.");
            return jsonReply(200, QJsonObject());
        }
        const QJsonObject expected = bank.value(QStringLiteral("credentials")).toObject();
        // A bank without credentials in the catalogue refuses everybody; starting from true, the
        // loop would find nothing to compare and let any input through.
        bool right = !expected.isEmpty();
        // Every expected key has to match, and a missing field counts as an empty text. Additional
        // values in the request are ignored.
        for (auto e = expected.begin(); e != expected.end(); ++e) {
            if (values.value(e.key()).toString() != e.value().toString())
                right = false;
        }
        if (!right) {
            m_tries.failed(triesKey);
            t.message = QStringLiteral("Die Zugangsdaten sind nicht korrekt. Bitte prüfen Sie Ihre Eingabe.");
            return jsonReply(200, QJsonObject());
        }
        m_tries.succeeded(triesKey);
        t.step = QStringLiteral("accounts");
        return jsonReply(200, QJsonObject());
    }
    if (t.step == QLatin1String("accounts")) {
        const QStringList chosen = stringsOf(body.value(QStringLiteral("Accounts")));
        QJsonObject state;
        if (!loadState(t.account, &state))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
        QJsonArray accounts = state.value(QStringLiteral("accounts")).toArray();
        for (const QJsonValue& v : bank.value(QStringLiteral("accounts")).toArray()) {
            const QJsonObject a = v.toObject();
            const QString id = a.value(QStringLiteral("Id")).toString();
            // The product id joins bank code and the bank's own id, such as 99912345-giro. page()
            // and fetchBookings() build it in the same way, so the form must stay equal in all
            // three.
            const QString globalId = t.bankCode + QLatin1Char('-') + id;
            // The page names an account by its product id; the bank's own id is taken too.
            if (!chosen.contains(globalId) && !chosen.contains(id))
                continue;
            // An account set up before is left as it is, so its bookings and its autobanking
            // setting survive a second set-up.
            bool present = false;
            for (const QJsonValue& p : accounts)
                present = present
                    || p.toObject().value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString()
                        == globalId;
            if (present)
                continue;
            // The new account starts without bookings; startRetrieval() or answerPin() brings them
            // later through fetchBookings().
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
        state.insert(QStringLiteral("accounts"), accounts);
        // The step moves on only after saving. If that fails, the same answer can be sent again,
        // and the check for present accounts prevents duplicates.
        if (!saveState(t.account, state))
            return storeFailed();
        t.step = QStringLiteral("done");
        return jsonReply(200, QJsonObject());
    }
    return badRequest(QStringLiteral("Die Einrichtung ist bereits abgeschlossen."));
}

// Builds the page afresh from the transaction's step on each call and changes nothing, so it can
// be fetched any number of times.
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
        fields.append(QJsonObject{{QStringLiteral("Id"), QStringLiteral("BANK_CODE")},
                                  {QStringLiteral("Label"), QStringLiteral("Bankleitzahl")},
                                  {QStringLiteral("IsOptional"), false},
                                  {QStringLiteral("IsSecurityField"), false},
                                  {QStringLiteral("IsStorable"), false},
                                  {QStringLiteral("IsEditable"), true}});
    } else if (t.step == QLatin1String("credentials")) {
        description = QStringLiteral("Anmeldung bei %1").arg(bank.value(QStringLiteral("BankName")).toString());
        help = QStringLiteral("Geben Sie Ihre Zugangsdaten zum Online-Banking ein.");
        // The fields come from the catalogue as they are, so a bank decides itself what its login
        // asks for.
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
        // The product ids already stored, used below to mark the accounts the user has set up
        // before.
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
        // Only "done" is left here; the page then has no fields, buttons or accounts.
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

Reply Banking::startRetrieval(const QString& accountId, const QString& productAccount)
{
    const Caller caller{accountId, QString()};
    QJsonObject state;
    QJsonArray banks;
    if (!loadState(caller.accountId, &state) || !loadBanks(&banks))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QJsonObject account;
    // Searched among the stored accounts, so only one that was set up before can be retrieved.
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
    t.bankCode = account.value(QStringLiteral("bankCode")).toString();
    // A bank that asks for a PIN per retrieval waits for it unless it was stored.
    const bool needsPin = !bank.value(QStringLiteral("retrievalPin")).toString().isEmpty()
        && !account.value(QStringLiteral("pinSaved")).toBool();
    if (needsPin) {
        // Nothing is fetched yet; answerPin() does it once the right PIN arrives.
        t.state = QStringLiteral("WaitingForPinCallback");
    } else {
        // Without a PIN the bookings are fetched within this call, so the first question for the
        // state already gets "Finished".
        if (!fetchBookings(caller.accountId, productAccount, false))
            return storeFailed();
        t.state = QStringLiteral("Finished");
    }
    const QString id = newId();
    // Entered only now, so a retrieval whose bookings could not be stored leaves no transaction
    // behind.
    m_transactions.insert(id, t);
    note(caller.accountId, QStringLiteral("retrieval transaction=%1 productAccount=%2 state=%3").arg(id, productAccount, t.state));
    return jsonReply(200, QJsonObject{{QStringLiteral("transactionId"), id}});
}

Reply Banking::pin(const Request& request, const Caller& caller, const QString& transactionId)
{
    QJsonObject wrapper, body;
    // Wrapped like the set-up request: the text under "request" is itself JSON and holds PIN and
    // StorePin.
    if (!parseObject(request.body, &wrapper)
        || !parseObject(wrapper.value(QStringLiteral("request")).toString().toUtf8(), &body))
        return badRequest();
    return answerPin(caller.accountId, transactionId, body.value(QStringLiteral("PIN")).toString(),
                     body.value(QStringLiteral("StorePin")).toBool());
}

QString Banking::retrievalState(const QString& account, const QString& transactionId) const
{
    const auto it = m_transactions.constFind(transactionId);
    // An empty string means there is no such retrieval for this account, which no real state looks
    // like.
    if (it == m_transactions.constEnd() || it->account != account || it->kind != QLatin1String("retrieval"))
        return QString();
    return it->state;
}

Reply Banking::answerPin(const QString& account, const QString& transactionId, const QString& pinText, bool storePin)
{
    const Caller caller{account, QString()};
    const auto found = m_transactions.find(transactionId);
    // Only a waiting retrieval takes a PIN, so a second answer after the right one is refused and
    // does not fetch again.
    if (found == m_transactions.end() || found->account != account || found->kind != QLatin1String("retrieval")
        || found->state != QLatin1String("WaitingForPinCallback"))
        return badRequest(QStringLiteral("Der Vorgang wartet auf keine PIN."));
    // A reference into m_transactions, so the new state set at the end is stored there; nothing in
    // between adds or removes a transaction.
    Transaction& t = *found;
    QJsonArray banks;
    if (!loadBanks(&banks))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Bankenverzeichnis ist beschädigt."));
    // The same key as in the credentials step of setupStep(), so a lock caused there also holds
    // here.
    const QString triesKey = caller.accountId + QLatin1Char('|') + t.bankCode;
    if (m_tries.locked(triesKey)) {
        note(caller.accountId, QStringLiteral("pin transaction=%1 productAccount=%2 result=locked").arg(transactionId, t.productAccount));
        return errorReply(403, QStringLiteral("too-many-tries"),
                          QStringLiteral("Die PIN ist nach mehreren falschen Eingaben vorübergehend gesperrt. Bitte "
                                         "versuchen Sie es später erneut."));
    }
    // After a wrong PIN the state stays as it was, and the same transaction can be answered again
    // until the lock sets in.
    if (pinText != bankOf(banks, t.bankCode).value(QStringLiteral("retrievalPin")).toString()) {
        m_tries.failed(triesKey);
        note(caller.accountId, QStringLiteral("pin transaction=%1 productAccount=%2 result=wrong").arg(transactionId, t.productAccount));
        return errorReply(403, QStringLiteral("wrong-credentials"), QStringLiteral("Die PIN ist nicht korrekt."));
    }
    m_tries.succeeded(triesKey);
    // The log notes that the PIN was right and whether it is to be remembered, but not the PIN.
    note(caller.accountId, QStringLiteral("pin transaction=%1 productAccount=%2 result=ok%3")
                               .arg(transactionId, t.productAccount, storePin ? QStringLiteral(" StorePin") : QString()));
    if (!fetchBookings(caller.accountId, t.productAccount, storePin))
        return storeFailed();
    // Set only after the bookings are stored; if that failed, the transaction keeps waiting and
    // the PIN can be sent again.
    t.state = QStringLiteral("Finished");
    return jsonReply(200, QJsonObject());
}

// Copies the bank's bookings of one product account into the store. The former list is replaced as
// a whole and not added to, so repeated retrievals do not double the bookings.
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
            // The bank lists its accounts under its own ids, so the product id is put together
            // again for the comparison: "99912345" + "-" + "giro".
            if (code + QLatin1Char('-') + bankAccount.value(QStringLiteral("Id")).toString() != productAccount)
                continue;
            for (const QJsonValue& b : bankAccount.value(QStringLiteral("bookings")).toArray()) {
                QJsonObject booking = b.toObject();
                // These three are not in the bank's data; they tell readers of the joined lists
                // where a booking comes from and to which account it belongs.
                booking.insert(QStringLiteral("type"), 1);
                booking.insert(QStringLiteral("source"), QStringLiteral("ZELVANTO"));
                booking.insert(QStringLiteral("accountId"), productAccount);
                bookings.append(booking);
            }
        }
        a.insert(QStringLiteral("bookings"), bookings);
        // Only the mark is stored, not the PIN; it is enough for startRetrieval() to stop asking.
        // A later retrieval without the wish leaves an existing mark in place.
        if (storePin)
            a.insert(QStringLiteral("pinSaved"), true);
        accounts.replace(i, a);
    }
    state.insert(QStringLiteral("accounts"), accounts);
    return saveState(account, state);
}

void Banking::note(const QString& account, const QString& line) const
{
    QFile log(QDir(m_dataDir).filePath(QStringLiteral("banking.log")));
    // A log that cannot be opened is passed over, so it does not make the banking call fail.
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    // Cut to 2000 characters, since the line can contain values from the request.
    QString text = line.left(2000);
    // Control characters become question marks, so a line break in an entered value cannot begin a
    // second log entry.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            c = QLatin1Char('?');
    // The three values are filled in by one arg() call, which replaces all places at once; a "%1"
    // inside the text is therefore left alone.
    log.write(QStringLiteral("%1 account=%2 %3\n")
                  .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), account, text)
                  .toUtf8());
}

} // namespace Dienst

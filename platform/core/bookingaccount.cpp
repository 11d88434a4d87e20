/*
 * Converts a list of bank accounts between its JSON text and objects in memory, and looks accounts
 * up by id or source. Reading accepts two spellings of an entry, the plain one and the service's
 * nested one, and reduces both to the same fields; writing uses the plain one only, so written
 * text can be read back. The lookups return copies, so changing a result leaves the list as it
 * was.
 */
#include "bookingaccount.h"

#include <platform/core/jsonreader.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace KLT {

// Entries are appended one by one as they pass. An entry without an id ends the reading with false
// while the accounts before it stay in the list, so callers must go by the return value and not by
// the list's size.
bool BookingAccounts::fromJSON(const QString& json, BookingAccounts& accounts, const QString& source)
{
    accounts.clear();
    if (json.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument doc = KLT::JsonReader::document(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QJsonObject pk = o.value(QStringLiteral("pk")).toObject();
        // Takes the first key that gives a non-empty text. For the account number the order is
        // "konto", "iban", "accountNumber": an entry with an empty "konto" and a filled "iban"
        // yields the IBAN.
        const auto text = [&o](const char* key, const char* fallback, const char* last = nullptr) {
            QString t = o.value(QLatin1String(key)).toString();
            if (t.isEmpty())
                t = o.value(QLatin1String(fallback)).toString();
            if (t.isEmpty() && last)
                t = o.value(QLatin1String(last)).toString();
            return t;
        };
        QString accountSource = o.value(QStringLiteral("source")).toString();
        if (accountSource.isEmpty())
            accountSource = pk.value(QStringLiteral("bookingSource")).toString();
        // The filter comes before the validity check, so a foreign source's entry without an id is
        // skipped and does not fail the list. The comparison is exact, including case.
        if (!source.isEmpty() && accountSource != source)
            continue;
        QString id = o.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            id = pk.value(QStringLiteral("globalId")).toString();
        BookingAccount account(id, o.value(QStringLiteral("name")).toString());
        account.setBank(text("bank", "bankName"));
        account.setKonto(text("konto", "iban", "accountNumber"));
        account.setSource(accountSource);
        if (!account.isValid())
            return false;
        accounts << account;
    }
    return true;
}

QString BookingAccounts::toJSON() const
{
    QJsonArray list;
    for (const BookingAccount& a : *this) {
        QJsonObject o{{QStringLiteral("id"), a.getID()}, {QStringLiteral("name"), a.getName()}};
        // The online form's details travel only when there are any.
        if (!a.getBank().isEmpty())
            o.insert(QStringLiteral("bank"), a.getBank());
        if (!a.getKonto().isEmpty())
            o.insert(QStringLiteral("konto"), a.getKonto());
        if (!a.getSource().isEmpty())
            o.insert(QStringLiteral("source"), a.getSource());
        list.append(o);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Compares the id exactly, without trimming blanks or ignoring case. With duplicate ids the first
// in list order wins.
BookingAccount BookingAccounts::accountByAccountId(const QString& id) const
{
    for (const BookingAccount& a : *this)
        if (a.getID() == id)
            return a;
    return BookingAccount();
}

BookingAccounts BookingAccounts::getAccountsForSource(const QString& source) const
{
    BookingAccounts out;
    for (const BookingAccount& a : *this)
        if (source.isEmpty() || a.getSource() == source)
            out << a;
    return out;
}

} // namespace KLT

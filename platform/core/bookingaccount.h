#pragma once
// The bank account a list of bookings belongs to, and the list of accounts a
// case shows, with its JSON form (docs/formats.md, "Booking table").
#include <QList>
#include <QMetaType>
#include <QString>

namespace KLT {

class BookingAccount
{
public:
    BookingAccount() = default;
    explicit BookingAccount(const QString& id, const QString& name = QString()) : m_id(id), m_name(name) {}

    // The account's IBAN or number as the bank file names it, blanks removed;
    // empty when the file does not say.
    QString getID() const { return m_id; }
    QString getName() const { return m_name; }
    void setID(const QString& id) { m_id = id; }
    void setName(const QString& name) { m_name = name; }
    // The online banking's account form: bank, number (IBAN or account
    // number) and the source text ("ZELVANTO", "COOPERATION"); empty for CSV.
    QString getAccountID() const { return m_id; }
    QString getAccountName() const { return m_name; }
    QString getBank() const { return m_bank; }
    QString getKonto() const { return m_konto; }
    QString getSource() const { return m_source; }
    void setBank(const QString& bank) { m_bank = bank; }
    void setKonto(const QString& konto) { m_konto = konto; }
    void setSource(const QString& source) { m_source = source; }
    // An account has an id.
    bool isValid() const { return !m_id.trimmed().isEmpty(); }

    bool operator==(const BookingAccount& o) const { return m_id == o.m_id; }
    bool operator<(const BookingAccount& o) const { return m_id < o.m_id; }

private:
    QString m_id;
    QString m_name;
    QString m_bank;
    QString m_konto;
    QString m_source;
};

class BookingAccounts : public QList<BookingAccount>
{
public:
    // [{"id", "name"}] (also the service's form: "pk" with "globalId" and
    // "bookingSource", "bankName", "iban" or "accountNumber"); an empty text gives an empty list and true. source
    // (when not empty) keeps only accounts of that source ("source" member).
    static bool fromJSON(const QString& json, BookingAccounts& accounts, const QString& source);
    QString toJSON() const;
    // The account with the id; an invalid one when there is none.
    BookingAccount accountByAccountId(const QString& id) const;
    // The accounts of the source text (all for an empty one).
    BookingAccounts getAccountsForSource(const QString& source) const;
};

} // namespace KLT

Q_DECLARE_METATYPE(KLT::BookingAccount)

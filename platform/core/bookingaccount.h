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
    // An account has an id.
    bool isValid() const { return !m_id.trimmed().isEmpty(); }

    bool operator==(const BookingAccount& o) const { return m_id == o.m_id; }
    bool operator<(const BookingAccount& o) const { return m_id < o.m_id; }

private:
    QString m_id;
    QString m_name;
};

class BookingAccounts : public QList<BookingAccount>
{
public:
    // [{"id", "name"}]; an empty text gives an empty list and true. source
    // (when not empty) keeps only accounts of that source ("source" member).
    static bool fromJSON(const QString& json, BookingAccounts& accounts, const QString& source);
    QString toJSON() const;
};

} // namespace KLT

Q_DECLARE_METATYPE(KLT::BookingAccount)

#pragma once
// Knowing one bank booking again, whichever way it came in: a CSV export,
// MT940, camt.052/053, QIF or the online service (docs/formats.md, "One
// booking once"). Each way names the account differently (an IBAN, "bank
// code/account number", nothing at all), writes the purpose in other pieces
// (MT940's subfields of 27 characters, camt's lines of 140, SEPA tags) and
// often leaves out the counterpart; the comparison here sees through that.
#include <platform/core/boxitem.h>

#include <QHash>
#include <QString>
#include <QVector>

namespace KLT {

// The German IBAN of a bank code (8 digits) and an account number (up to
// 10 digits), as KLT_Validate::germanIban makes it; empty when code or
// number is not one. The bank readers call it by this name.
QString germanIban(const QString& bankCode, const QString& accountNumber);

// One text for an account however a source names it: an IBAN without
// blanks in capitals; a German "bank code/account number" (or the two
// separated by blanks) as its IBAN; anything else trimmed, as it is.
QString normalizedAccountId(const QString& account);

// A purpose or a name as two sources are compared: of a SEPA purpose
// ("EREF+... SVWZ+...") the text after SVWZ+, then letters and digits only,
// case folded, so that line and subfield breaks (also inside words) and
// blanks make no difference.
QString bookingMatchText(const QString& text);

// What of a booking is compared.
struct BookingMatchKey {
    QString account;   // normalizedAccountId; empty when the source named none
    qint32 day = 0;    // Julian day of the booking day
    qint64 cents = 0;
    QString person;    // bookingMatchText of the counterpart
    QString purpose;   // bookingMatchText of the purpose
    QString iban;      // the counterpart's IBAN, capitals without blanks

    static BookingMatchKey of(const BoxItem& booking, const QString& accountId = QString());
    static BookingMatchKey of(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                              const QString& iban, const QString& purpose);
};

// Whether two bookings are the same booking: same day and amount; the
// accounts the same where both name one; the purposes the same, or the
// shorter one of at least 8 characters inside the longer (a source that
// cuts the text); the counterparts and their IBANs the same where both
// sides have one (the counterpart is optional: many files leave it out).
bool sameBooking(const BookingMatchKey& a, const BookingMatchKey& b);

// Pairs bookings coming in with the bookings there already. Each booking
// there pairs with one coming in at most, so two equal card payments of a
// day stay two, and a third equal one coming in is new.
class BookingMatcher
{
public:
    // Whether a booking of that day and amount is among those coming in
    // (only such bookings there need to be added as candidates).
    void expect(const BookingMatchKey& incoming) { m_wanted.insert(bucket(incoming.day, incoming.cents), true); }
    bool wants(qint32 day, qint64 cents) const { return m_wanted.contains(bucket(day, cents)); }
    // A booking there, known by the caller's number `id`.
    void addCandidate(int id, const BookingMatchKey& key);
    // The candidate the booking coming in is (its id, taken now), else -1.
    int take(const BookingMatchKey& incoming);

private:
    static quint64 bucket(qint32 day, qint64 cents) { return (quint64(quint32(day)) << 40) ^ quint64(cents); }
    struct Candidate {
        int id;
        BookingMatchKey key;
        bool taken;
    };
    QHash<quint64, bool> m_wanted;
    QHash<quint64, QVector<Candidate>> m_candidates;
};

} // namespace KLT

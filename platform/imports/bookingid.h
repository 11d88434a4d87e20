#pragma once
// The key by which a booking of a bank CSV file is known again, and the id
// made of it. Cases store the ids: the key's form and the id's making must
// not change, or bookings already stored come in again as new ones.
#include <platform/core/boxitem.h>

#include <QDate>
#include <QString>

namespace KLT {

// A key in short, for tables of many keys: the hash of the key's UTF-8
// bytes with the day, amount and length it was made of, compared whole.
struct BookingKeyDigest {
    quint64 hash = 0;
    qint64 cents = 0;
    qint32 day = 0; // Julian day, 0 without a date
    quint32 length = 0;
    bool operator==(const BookingKeyDigest& o) const
    {
        return hash == o.hash && cents == o.cents && day == o.day && length == o.length;
    }
};
inline uint qHash(const BookingKeyDigest& d, uint seed = 0)
{
    return uint(d.hash ^ (d.hash >> 32)) ^ seed;
}

// The key: account, ISO date, amount in cents, counterpart and text (the
// last two with their blanks simplified), 0x1F between them. The text's
// lines may be joined by "\n" or " ".
QString bookingKey(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                   const QString& text);
// The same of a booking, its purpose's lines joined by " ".
QString bookingKey(const QString& accountId, const BoxItem& booking);

BookingKeyDigest bookingKeyDigest(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                                  const QString& text);
BookingKeyDigest bookingKeyDigest(const QString& accountId, const BoxItem& booking);

// The id of the occurrence-th (from 1) booking of a file with this key:
// "csv-" and the first 20 hex digits of the SHA-1 of the key's UTF-8 and "#n".
QString csvBookingId(const QString& key, int occurrence);

} // namespace KLT

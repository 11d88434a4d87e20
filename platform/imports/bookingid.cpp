/*
 * Turns a booking into a text key, a compact digest of that key and a stored id. The BoxItem
 * overloads only extract the fields and pass them to the field versions, so both ways give the
 * same result for the same booking.
 */
#include "bookingid.h"

#include <QCryptographicHash>
#include <QStringBuilder>

#include <functional>
#include <string_view>

namespace KLT {

QString bookingKey(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                   const QString& text)
{
    // The separator survives simplified() and keeps neighbouring fields apart: "ab" with "c" and
    // "a" with "bc" give different keys.
    const QChar separator(0x1f);
    const QString day = date.isValid() ? date.toString(Qt::ISODate) : QString();
    return accountId % separator % day % separator % QString::number(cents) % separator % person.simplified()
           % separator % text.simplified();
}

QString bookingKey(const QString& accountId, const BoxItem& booking)
{
    return bookingKey(accountId, booking.getDate(), booking.getAmount().cents(), booking.getPerson(),
                      booking.getPurpose().join(QLatin1Char(' ')));
}

BookingKeyDigest bookingKeyDigest(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                                  const QString& text)
{
    const QByteArray utf8 = bookingKey(accountId, date, cents, person, text).toUtf8();
    BookingKeyDigest d;
    // std::hash may differ between library implementations, so the digest is for comparing within
    // a run; stored ids use SHA-1 instead.
    d.hash = std::hash<std::string_view>()(std::string_view(utf8.constData(), size_t(utf8.size())));
    d.cents = cents;
    d.day = date.isValid() ? qint32(date.toJulianDay()) : 0;
    d.length = quint32(utf8.size());
    return d;
}

BookingKeyDigest bookingKeyDigest(const QString& accountId, const BoxItem& booking)
{
    return bookingKeyDigest(accountId, booking.getDate(), booking.getAmount().cents(), booking.getPerson(),
                            booking.getPurpose().join(QLatin1Char(' ')));
}

QString csvBookingId(const QString& key, int occurrence)
{
    // The number separates equal bookings of one file: the first hashes key#1, the second key#2.
    const QByteArray bytes = key.toUtf8() + '#' + QByteArray::number(occurrence);
    const QByteArray hex = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(20);
    return QStringLiteral("csv-") + QString::fromLatin1(hex);
}

} // namespace KLT

#pragma once
// The booking table of a case: "Ad_[M]\Sks0001_", booking n in the record
// "Buchung{n}" below it (from 1), with the variables Id, Quelle, Konto,
// Datum, Betrag, Gegenpartei, IBAN, Verwendungszweck and Kategorie
// (docs/formats.md, "Booking table").
#include <platform/core/boxitem.h>
#include <platform/imports/bookingaccount.h>

#include <QList>

class DatenBase;

class Sks0001_
{
public:
    static const QString Path;  // "Ad_[M]\Sks0001_"

    // The table of the case whose root is given.
    explicit Sks0001_(DatenBase* caseRoot) : m_root(caseRoot) {}

    // The bookings of the table, in their order.
    QList<KLT::BoxItem> bookings() const;
    int count() const;

    // Stores the bookings of one account. A booking is known by its key
    // (account, date, amount, counterpart, text): per key the table keeps the
    // largest number of equal bookings one import brought, so a file read
    // again or an overlapping export adds none, while two equal bookings of
    // one file both stay.
    //   first:  bookings handed in;
    //   second: bookings added;
    //   third:  bookings already there whose missing category ("0") the
    //           import filled in.
    // An invalid booking stores nothing and answers ImportBoxItemInvalidItem;
    // nothing new answers ImportBoxItemNothingChanged. New bookings mark the
    // case as needing a save.
    KLT::ImportBoxItemError setBookingsFromCSV(const KLT::BookingAccount& account,
                                               const QList<KLT::BoxItem>& bookings, int& first, int& second,
                                               int& third);

private:
    DatenBase* m_root;
};

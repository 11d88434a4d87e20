#pragma once
// The booking plug-in of the banking service as the booking factory holds it
// (type 0). It stores imported bank bookings into the active case's booking
// table; until the banking subsystem is built it has no online accounts, no
// category list and fetches nothing.
#include <platform/core/boxitem.h>
#include <platform/gui/bookingfactory.h>
#include <platform/imports/bookingaccount.h>

#include <QVector>

namespace KLT {

struct BookingTaxCategory {
    QString id;
    QString name;
};

class ZorvanePlugin : public BookingPlugin
{
public:
    ZorvanePlugin() = default;
    ~ZorvanePlugin() override;

    // The factory's plug-in of type 0; made and handed to the factory again
    // when the case clean-up released it (it keeps no state of its own).
    static ZorvanePlugin* instance();

    // Fetches the case's box items from the cloud account; false while no
    // cloud account is logged in (the counters are set to 0).
    bool updateBoxItemsFromCloud(int type, int& received, int& added, int& changed);
    // Why the last refresh failed (German), empty after a success.
    QString lastError() const { return m_lastError; }
    int countAccounts() const;
    QVector<BookingTaxCategory> getCategories(bool) const;
    bool hasOnlyCSVAccounts() const;

    // Stores the bookings of one account into the booking table of the
    // active case (Sks0001_::setBookingsFromCSV, whose counters it hands
    // back); without an open case nothing is stored (InvalidItem).
    ImportBoxItemError setBookingsFromCSV(const BookingAccount& account, const QList<BoxItem>& bookings, int& first,
                                          int& second, int& third);

private:
    QString m_lastError;
};

} // namespace KLT

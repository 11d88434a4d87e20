#pragma once
// The booking plug-in of the banking service as the booking factory holds it
// (type 0). Until the banking subsystem supplies the booking table it
// answers from an empty table: no accounts, no categories, nothing fetched.
#include <platform/gui/bookingfactory.h>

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

    // Fetches the case's box items from the cloud account; false while no
    // cloud account is logged in (the counters are set to 0).
    bool updateBoxItemsFromCloud(int type, int& received, int& added, int& changed);
    int countAccounts() const;
    QVector<BookingTaxCategory> getCategories(bool) const;
    bool hasOnlyCSVAccounts() const;
};

} // namespace KLT

#include "zorvaneplugin.h"

namespace KLT {

ZorvanePlugin::~ZorvanePlugin() = default;

bool ZorvanePlugin::updateBoxItemsFromCloud(int, int& received, int& added, int& changed)
{
    received = added = changed = 0;
    return false;
}

int ZorvanePlugin::countAccounts() const { return 0; }

QVector<BookingTaxCategory> ZorvanePlugin::getCategories(bool) const { return {}; }

bool ZorvanePlugin::hasOnlyCSVAccounts() const { return false; }

} // namespace KLT

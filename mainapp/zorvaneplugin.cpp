/*
 * Gives the booking factory its plug-in for slot 0 and passes CSV bookings on to the active case.
 * The online queries answer with fixed empty results, so callers get a defined reply without a
 * banking connection.
 */
#include "zorvaneplugin.h"

#include <platform/core/projektindex.h>
#include <platform/imports/sks0001.h>

namespace KLT {

ZorvanePlugin::~ZorvanePlugin() = default;

ZorvanePlugin* ZorvanePlugin::instance()
{
    BookingFactory* factory = BookingFactory::getInstance();
    // The cast gives null for an empty slot and for a plug-in of another class; in both cases a
    // new one is registered.
    if (auto* plugin = dynamic_cast<ZorvanePlugin*>(factory->getPlugin(0)))
        return plugin;
    auto* plugin = new ZorvanePlugin;
    factory->addPlugin(plugin, 0);
    return plugin;
}

bool ZorvanePlugin::updateBoxItemsFromCloud(int, int& received, int& added, int& changed)
{
    // Cleared before the failure return, so the caller never reads stale counters.
    received = added = changed = 0;
    // Fetching box items into the case comes with the booking table of the
    // banking service; until then nothing is fetched and the caller says so.
    m_lastError = QStringLiteral("Das Abholen von Buchungen und Belegen aus dem Cloud-Konto ist in dieser Version "
                                 "noch nicht verfügbar.");
    return false;
}

int ZorvanePlugin::countAccounts() const { return 0; }

QVector<BookingTaxCategory> ZorvanePlugin::getCategories(bool) const { return {}; }

bool ZorvanePlugin::hasOnlyCSVAccounts() const { return false; }

ImportBoxItemError ZorvanePlugin::setBookingsFromCSV(const BookingAccount& account, const QList<BoxItem>& bookings,
                                                     int& first, int& second, int& third)
{
    // Zeroed first because the return without a case skips the call that fills them.
    first = second = third = 0;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return ImportBoxItemInvalidItem;
    return Sks0001_(steuer).setBookingsFromCSV(account, bookings, first, second, third);
}

} // namespace KLT

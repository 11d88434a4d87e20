#include "starterproxybanking.h"

#include <platform/gui/bookingfactory.h>
#include <services/finance/core/zorvaneplugin.h>

// Asks the booking factory's plug-in 0 for its tax categories; a null or differently typed plug-in
// gives an empty list.
QVector<KLT::BookingTaxCategory> StarterProxyBanking::getCategories()
{
    auto* plugin = dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(0));
    return plugin ? plugin->getCategories(false) : QVector<KLT::BookingTaxCategory>();
}

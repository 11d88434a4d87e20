/*
 * Forwards the category request to the plug-in instance; without an instance the caller gets an
 * empty list.
 */
#include <mainapp/imports/starterproxybanking.h>

#include <platform/gui/bookingfactory.h>
#include <services/finance/core/zorvaneplugin.h>

QVector<KLT::BookingTaxCategory> StarterProxyBanking::getCategories()
{
    auto* plugin = KLT::ZorvanePlugin::instance();
    return plugin ? plugin->getCategories(false) : QVector<KLT::BookingTaxCategory>();
}

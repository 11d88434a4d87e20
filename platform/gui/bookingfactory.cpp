/*
 * Keeps one booking plug-in per type in a map that owns them; the account queries go to plug-in 0
 * and give an empty list while it is missing. Replacing or clearing deletes plug-ins, so a pointer
 * from getPlugin must not be kept beyond that.
 */
#include "bookingfactory.h"

#include <platform/cloud/nimbrautils.h>
#include <platform/core/translation.h>

namespace KLT {

BookingFactory* BookingFactory::getInstance()
{
    static BookingFactory factory;
    return &factory;
}

BookingFactory::~BookingFactory() { clear(); }

void BookingFactory::addPlugin(BookingPlugin* plugin, int type)
{
    BookingPlugin* old = m_plugins.value(type, nullptr);
    // Handing in the registered plug-in again must end here, or the delete below would destroy the
    // very object that is then stored.
    if (old == plugin)
        return;
    delete old;
    if (plugin)
        m_plugins.insert(type, plugin);
    else
        m_plugins.remove(type);
}

void BookingFactory::clear()
{
    // The member map is emptied before the deletes, so a plug-in's destructor that calls getPlugin
    // gets null, not a deleted object.
    const auto plugins = m_plugins;
    m_plugins.clear();
    qDeleteAll(plugins);
}

BookingAccounts BookingFactory::getActiveAccounts() const
{
    BookingPlugin* plugin = getPlugin(0);
    return plugin ? plugin->getVisibleBookingAccounts() : BookingAccounts();
}

int BookingFactory::countActiveAccounts() const { return getActiveAccounts().size(); }

} // namespace KLT

QString KLT::BookingFactory::getDokaloTitle()
{
    return kx_translate(QStringLiteral("DOKALO"), nullptr);
}

QString KLT::BookingFactory::getDokaloText()
{
    const QString box = getDokaloTitle();
    if (kxNimbraUtils::isDokaloEingerichtetUndAktiv())
        return QStringLiteral("Die Belege Ihrer %1 werden in dieser Steuererklärung verwendet.").arg(box);
    if (kxNimbraUtils::isDokaloEingerichtet())
        return QStringLiteral("Ihre %1 ist für diese Steuererklärung nicht aktiv.").arg(box);
    return QStringLiteral("Richten Sie Ihre %1 ein, um Ihre Belege in diese Steuererklärung zu übernehmen.").arg(box);
}

QString KLT::BookingFactory::getDokaloIcon(bool prefix)
{
    const bool active = kxNimbraUtils::isDokaloEingerichtetUndAktiv();
    const QString key = active ? QStringLiteral("ICON_DOKALO") : QStringLiteral("ICON_DOKALO_INAKTIV");
    return prefix ? QStringLiteral("kxfile:///") + key + QStringLiteral(".png") : key;
}

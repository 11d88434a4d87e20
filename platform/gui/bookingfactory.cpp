#include "bookingfactory.h"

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
    const auto plugins = m_plugins;
    m_plugins.clear();
    qDeleteAll(plugins);
}

} // namespace KLT

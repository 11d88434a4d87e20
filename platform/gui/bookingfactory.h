#pragma once
// The booking factory: holds the booking plug-ins by type. A plug-in handed
// to it belongs to it; clear() releases them all.
#include <QMap>

namespace KLT {

class BookingPlugin
{
public:
    virtual ~BookingPlugin() = default;
};

class BookingFactory
{
public:
    static BookingFactory* getInstance();

    // Takes the plug-in for the type; one of the same type before is released.
    void addPlugin(BookingPlugin* plugin, int type);
    BookingPlugin* getPlugin(int type) const { return m_plugins.value(type, nullptr); }
    int count() const { return m_plugins.size(); }
    void clear();

private:
    BookingFactory() = default;
    ~BookingFactory();
    QMap<int, BookingPlugin*> m_plugins;
};

} // namespace KLT

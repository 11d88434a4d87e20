#pragma once
// The booking overview over a case with its services: the in-memory
// plug-in answering which services are active, its category tree and its
// visible accounts; models registered as the shared overview state as the
// main page does. The registry is destroyed with the fixture.
#include "overviewfixture.h"

#include <platform/core/bookingaccount.h>

#include <memory>

namespace ServicesFixture {

using namespace KLT;

class ServicesPlugin : public OverviewFixture::MemoryPlugin
{
public:
    // -1 neither service, 0 both, 1 banking only, 2 document box only.
    int services = -1;
    QVector<BookingTaxCategory> tree = OverviewFixture::categories();
    bool getActiveServices(int& s) override
    {
        s = services < 0 ? 0 : services;
        return services >= 0;
    }
    QVector<BookingTaxCategory> getCategories(bool) override { return tree; }
};

inline BookingAccount account(const QString& id, const QString& name, const QString& konto = QString())
{
    BookingAccount a(id, name);
    a.setKonto(konto);
    return a;
}

// The standard items without the receipt: a dialog shown with them
// downloads no receipt preview.
inline QList<BoxItem> bookingItems()
{
    QList<BoxItem> out;
    for (const BoxItem& i : OverviewFixture::standardItems())
        if (i.getType() == BoxItem::TypeBooking)
            out << i;
    return out;
}

inline BookingAccounts accounts(std::initializer_list<BookingAccount> list)
{
    BookingAccounts out;
    for (const BookingAccount& a : list)
        out << a;
    return out;
}

class Services
{
public:
    explicit Services(int services, const QList<BoxItem>& items = OverviewFixture::standardItems(),
                      const BookingAccounts& accounts = BookingAccounts())
    {
        plugin = new ServicesPlugin;
        plugin->services = services;
        plugin->items = items;
        plugin->accounts = accounts;
        BookingFactory::getInstance()->addPlugin(plugin, 0);
    }
    ~Services()
    {
        BookingOverviewShared::destroy();
        BookingFactory::getInstance()->clear();
    }
    // Models as the main page registers them (for views built alone).
    void registerModels()
    {
        QList<ItemData> data;
        for (const BoxItem& i : plugin->items)
            data << ItemData(ItemData::BookingData, i, {});
        model = std::make_unique<BookingOverviewModel>(data, plugin->tree);
        proxy = std::make_unique<BookingOverviewFilterModel>();
        proxy->setSourceModel(model.get());
        BookingOverviewShared* shared = BookingOverviewShared::instance();
        shared->setInitialModel(model.get());
        shared->setProxyModel(proxy.get());
        shared->setCurrentProxyModel(proxy.get());
    }

    ServicesPlugin* plugin;
    std::unique_ptr<BookingOverviewModel> model;
    std::unique_ptr<BookingOverviewFilterModel> proxy;
};

} // namespace ServicesFixture

/*
 * Holds one small booking case in memory and connects it to the program's singletons for as long
 * as an Overview object lives. The free functions build plain values: a category tree, and items
 * whose category ids occur in that tree. Overview gives them to a MemoryPlugin registered with
 * BookingFactory; rebuild() then wraps the plug-in's items in a source model, puts the filter
 * model on top and registers both with BookingOverviewShared. Items added to or removed from
 * plugin->items later reach the models only through another rebuild(). As the factory and the
 * shared state are singletons, two Overview objects must not live at the same time.
 */
#pragma once
// The booking overview's views over a small case: tax categories, bookings
// and receipts in a model and filter model registered as the overview's
// shared models, and an in-memory booking plug-in that stands for the case
// (its items, visible accounts and category forms).
#include <platform/gui/bookingfactory.h>
#include <platform/gui/bookingoverviewshared.h>
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewmodel.h>

#include <QtTest>

#include <memory>

namespace OverviewFixture {

using namespace KLT;

// The case's bookings and receipts, kept in memory.
class MemoryPlugin : public BookingPlugin
{
public:
    QList<BoxItem> items;
    BookingAccounts accounts;
    // Counts calls, not items: a call that matches nothing still raises it, so a test can tell
    // "not called" from "called without effect".
    int updates = 0;
    int deletes = 0;

    QList<BoxItem> getBoxItems(bool) override { return items; }
    BookingAccounts getVisibleBookingAccounts() override { return accounts; }
    int countAccounts() override { return accounts.size(); }
    // Replaces each stored item whose id equals that of a changed one; unknown ids are ignored,
    // not added. With only unknown ids, count stays 0 and the result is false.
    bool updateBoxItems(const QList<BoxItem>& changed, int& count) override
    {
        count = 0;
        for (const BoxItem& c : changed)
            for (BoxItem& i : items)
                if (i.getID() == c.getID()) {
                    i = c;
                    ++count;
                }
        ++updates;
        return count > 0;
    }
    bool deleteBoxItems(const QList<BoxItem>& gone, int& count) override
    {
        count = 0;
        for (const BoxItem& g : gone)
            for (int i = items.size() - 1; i >= 0; --i)
                if (items.at(i).getID() == g.getID()) {
                    items.removeAt(i);
                    ++count;
                }
        ++deletes;
        return count > 0;
    }
    QVector<BookingPathFragments> getDatapathFragmentListForTaxCategory(const QString& id) override
    {
        // Only the id of "Kontoführung" below "Bank" has a path, so tests can compare a category
        // with a path to those without one.
        if (id == QLatin1String("2060256"))
            return {{QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Kontofuehrung"), QStringLiteral("Kontoführung")}};
        return {};
    }
};

inline QVector<BookingTaxCategory> categories()
{
    BookingTaxCategory wohnen{QStringLiteral("2010000"), QStringLiteral("Wohnen"),
                              {{QStringLiteral("2010256"), QStringLiteral("Miete"), {}}}};
    BookingTaxCategory bank{QStringLiteral("2060000"), QStringLiteral("Bank"),
                            {{QStringLiteral("2060256"), QStringLiteral("Kontoführung"), {}}}};
    BookingTaxCategory kinder{QStringLiteral("2050000"), QStringLiteral("Kinderbetreuung"), {}};
    // The subcategories are passed by value, so wohnen, bank and kinder must be complete before
    // this line.
    BookingTaxCategory ausgaben{QStringLiteral("2000000"), QStringLiteral("Ausgaben"), {wohnen, bank, kinder}};
    BookingTaxCategory sonst{QString(), QStringLiteral("Sonstiges"),
                             {{BoxItem::TaxCategory_Unkategorisiert, QStringLiteral("Nicht kategorisiert"), {}}}};
    return {ausgaben, sonst};
}

// Derives the texts from the id, so that rows can be told apart: "b2" gives "Person b2". The
// amount is in cents with its sign, so -2500 means -25.00 euros.
inline BoxItem item(BoxItem::Type type, const QString& id, const QString& category, const QString& categoryName,
                    qint64 cents, const QDate& date = QDate(2018, 3, 1))
{
    BoxItem i(type, id);
    i.setCategory(category);
    i.setCategoryName(categoryName);
    i.setAmount(EuroType::fromCents(cents));
    i.setDate(date);
    i.setPerson(QStringLiteral("Person %1").arg(id));
    i.setPurpose({QStringLiteral("Zweck "), id});
    i.setAccountID(QStringLiteral("DE01"));
    return i;
}

// A receipt with one document.
inline BoxItem receipt(const QString& id, const QString& category, const QString& categoryName, qint64 cents,
                       const QString& documentId, const QString& fileTitle, bool checked = false)
{
    // Passes no date, so receipts are dated 1 March 2018, between the bookings b1 and b2 of the
    // standard items.
    BoxItem r = item(BoxItem::TypeReceipt, id, category, categoryName, cents);
    r.setDocuments({BoxDocument(documentId, fileTitle, QString())});
    r.setDocumentChecked(checked);
    return r;
}

// The standard items: two bookings of "Wohnen", one uncategorised, one receipt of "Miete".
inline QList<BoxItem> standardItems()
{
    BoxItem miete = item(BoxItem::TypeBooking, "b1", "2010000", "Wohnen", -75000, QDate(2018, 2, 1));
    miete.setIBAN(QStringLiteral("DE02100100100006820101"));
    miete.setBIC(QStringLiteral("PBNKDEFF"));
    return {miete, item(BoxItem::TypeBooking, "b2", "2010000", "Wohnen", -2500, QDate(2018, 4, 1)),
            item(BoxItem::TypeBooking, "b3", BoxItem::TaxCategory_Unkategorisiert, "Nicht kategorisiert", 1200),
            receipt("r1", "2010256", "Miete", -1299, "d1", "beleg.pdf")};
}

class Overview
{
public:
    explicit Overview(const QList<BoxItem>& items = standardItems(), const QVector<BookingTaxCategory>& tree = categories())
    {
        plugin = new MemoryPlugin;
        plugin->items = items;
        BookingFactory::getInstance()->addPlugin(plugin, 0);
        rebuild(tree);
    }
    ~Overview()
    {
        BookingOverviewShared* shared = BookingOverviewShared::instance();
        // The destructor body runs before the members are destroyed, so the shared object lets go
        // of the models while they still exist.
        shared->setInitialModel(nullptr);
        shared->setProxyModel(nullptr);
        shared->setCurrentProxyModel(nullptr);
        BookingFactory::getInstance()->clear();
    }
    // Builds the models from the plug-in's items again, as the main page does.
    void rebuild(const QVector<BookingTaxCategory>& tree = categories())
    {
        QList<ItemData> data;
        for (const BoxItem& i : plugin->items)
            data << ItemData(ItemData::BookingData, i, {});
        // Replaced before the model: the old proxy goes while its source still exists.
        proxy = std::make_unique<BookingOverviewFilterModel>();
        model = std::make_unique<BookingOverviewModel>(data, tree);
        proxy->setSourceModel(model.get());
        BookingOverviewShared* shared = BookingOverviewShared::instance();
        shared->setInitialModel(model.get());
        shared->setProxyModel(proxy.get());
    }
    // The proxy entry of a category id below the group (first found).
    QModelIndex category(const QString& id, const QString& group = GROUP_FUER_MEINE_STEUER) const
    {
        // Groups are searched from the root, other ids below their group, because the same
        // category can occur under more than one group.
        if (isGroupId(id))
            return BookingOverviewShared::findCategoryId(proxy.get(), QModelIndex(), id);
        const QModelIndex g = BookingOverviewShared::findCategoryId(proxy.get(), QModelIndex(), group);
        return BookingOverviewShared::findCategoryId(proxy.get(), g, id);
    }
    // The proxy index of a booking row below a category.
    QModelIndex booking(const QModelIndex& category, const QString& id) const
    {
        for (const QModelIndex& i : proxy->bookingIndexes(category))
            if (i.data(BookingOverviewModel::IdRole).toString() == id)
                return i;
        // An invalid index means that no row has this id; check it before use.
        return QModelIndex();
    }

    MemoryPlugin* plugin;
    std::unique_ptr<BookingOverviewModel> model;
    // Declared after model, hence destroyed before it, so the proxy does not outlive its source.
    std::unique_ptr<BookingOverviewFilterModel> proxy;
};

} // namespace OverviewFixture

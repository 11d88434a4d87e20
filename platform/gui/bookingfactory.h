#pragma once
// The booking factory: holds the booking plug-ins by type. A plug-in handed
// to it belongs to it; clear() releases them all.
//
// A booking plug-in gives the platform's booking layer the bookings and
// receipts of the case that is open. The base answers like a plug-in without
// a case: empty lists, counts 0, writers false.
#include <platform/core/bookingaccount.h>
#include <platform/core/bookingtypes.h>
#include <platform/core/boxitem.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QVector>

namespace KLT {

class BookingPlugin : public QObject
{
public:
    explicit BookingPlugin(int type = 0) : m_pluginType(type) {}
    ~BookingPlugin() override = default;
    int getPluginType() const { return m_pluginType; }

    virtual bool setBookings(const QList<Booking>& bookings, const QString& source, int& c1, int& c2, int& c3);
    virtual bool setBookingsFromCSV(const BookingAccount& account, const QList<BoxItem>& items, int& c1, int& c2,
                                    int& c3);
    virtual bool updateBookings(const QList<Booking>& bookings, int& count);
    virtual QList<Booking> getBookings(bool all);
    virtual QList<Booking> getBookingsForDialog(const QString& dialog, bool all);
    virtual bool assignBookings(const QList<Booking>& bookings, const QString& dialog, const QString& datapath);
    virtual bool reassignBookingsForDialog(const QString& dialog, const QString& datapath);
    virtual int countBookings(BoxItemSearchType search, BoxItemAssignType assign);
    virtual int countAccounts();
    virtual int countUnassignedBookings();
    virtual bool isBookingsModified();
    virtual BookingAccounts getVisibleBookingAccounts();
    virtual void getBankingTamrikKonto(UserGlobalId& id, QString& name);
    virtual bool setBoxItems(const UserGlobalId& account, const QString& accountName, BoxItem::Type type,
                             const QList<BoxItem>& items, int& c1, int& c2, int& c3);
    virtual bool updateBoxItems(const QList<BoxItem>& items, int& count);
    virtual bool deleteBoxItems(const QList<BoxItem>& items, int& count);
    virtual QList<BoxItem> getBoxItems(bool all);
    virtual QList<BoxItem> getBoxItemsForDialog(const QString& dialog, bool all);
    virtual bool assignBoxItems(const QList<BoxItem>& items, const QString& dialog, const QString& datapath);
    virtual bool reassignBoxItemsForDialog(const QString& dialog, const QString& datapath);
    virtual int countBoxItems(BoxItem::Type type, BoxItemSearchType search, BoxItemAssignType assign);
    virtual bool isBoxItemsModified();
    virtual void getBoxItemsTamrikKonto(UserGlobalId& id, QString& name);
    virtual bool deleteAllDokaloDocuments(BoxItem::Type type, int& count);
    virtual bool getActiveServices(int& services);
    virtual QVector<BookingTaxCategory> getCategories(bool all);
    virtual QVector<BookingPathFragments> getDatapathFragmentListForTaxCategory(const QString& categoryId);
    // The fields the booking feeds on the pages it may go to; by default those of its category.
    virtual QVector<BookingPathFragments> getDatapathFragmentsForBooking(const BoxItem& booking);

    // The main window's progress bar for long runs of the plug-in.
    void progressStart(const QString& text, int minimum, int maximum, bool showCancel, bool modal);
    void progressStep();
    void progressEnd();

private:
    int m_pluginType;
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
    // The bank accounts the case shows (plug-in 0's visible accounts).
    int countActiveAccounts() const;
    BookingAccounts getActiveAccounts() const;

    // The document box as the start and navigation texts show it: its name,
    // a sentence on its state for the case, and its icon key ("ICON_DOKALO"
    // while set up and active, else "ICON_DOKALO_INAKTIV"; with prefix as
    // the engine's image reference "kxfile:///<key>.png").
    static QString getDokaloTitle();
    static QString getDokaloText();
    static QString getDokaloIcon(bool prefix);

private:
    BookingFactory() = default;
    ~BookingFactory();
    QMap<int, BookingPlugin*> m_plugins;
};

} // namespace KLT

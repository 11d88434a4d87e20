#pragma once
#include <functional>
#include <vector>
// The program's booking plug-in (the booking factory's type 0): every
// request goes to the booking table of the case open at the moment of the
// call ("Ad_[M]\Sks0001_"); without a case the answers are empty. The one
// state of its own is the change flag, true at start, set by every
// successful write and cleared by a full read.
#include <platform/core/bookingaccount.h>
#include <platform/core/bookingtypes.h>
#include <platform/gui/bookingfactory.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>

#include <QVector>

class Sks0001_;

namespace KLT {

class ZorvanePlugin : public BookingPlugin
{
public:
    ZorvanePlugin();
    ~ZorvanePlugin() override;

    // The factory's plug-in of type 0; made and handed to the factory again
    // when the case clean-up released it.
    static ZorvanePlugin* instance();

    bool setBookings(const QList<Booking>& bookings, const QString& source, int& c1, int& c2, int& c3) override;
    bool setBookingsFromCSV(const BookingAccount& account, const QList<BoxItem>& items, int& c1, int& c2,
                            int& c3) override;
    bool updateBookings(const QList<Booking>& bookings, int& count) override;
    QList<Booking> getBookings(bool all) override;
    QList<Booking> getBookingsForDialog(const QString& dialog, bool all) override;
    bool assignBookings(const QList<Booking>& bookings, const QString& dialog, const QString& datapath) override;
    bool reassignBookingsForDialog(const QString& dialog, const QString& datapath) override;
    int countBookings(BoxItemSearchType search, BoxItemAssignType assign) override;
    int countAccounts() override;
    int countUnassignedBookings() override;
    bool isBookingsModified() override { return m_modified; }
    BookingAccounts getVisibleBookingAccounts() override;
    void getBankingTamrikKonto(UserGlobalId& id, QString& name) override;
    bool setBoxItems(const UserGlobalId& account, const QString& accountName, BoxItem::Type type,
                     const QList<BoxItem>& items, int& c1, int& c2, int& c3) override;
    bool updateBoxItems(const QList<BoxItem>& items, int& count) override;
    bool deleteBoxItems(const QList<BoxItem>& items, int& count) override;
    QList<BoxItem> getBoxItems(bool all) override;
    // The same list, leaving the change flag as it is (for views that only show it).
    QList<BoxItem> peekBoxItems();
    QList<BoxItem> getBoxItemsForDialog(const QString& dialog, bool all) override;
    bool assignBoxItems(const QList<BoxItem>& items, const QString& dialog, const QString& datapath) override;
    bool reassignBoxItemsForDialog(const QString& dialog, const QString& datapath) override;
    int countBoxItems(BoxItem::Type type, BoxItemSearchType search, BoxItemAssignType assign) override;
    bool isBoxItemsModified() override { return m_modified; }
    void getBoxItemsTamrikKonto(UserGlobalId& id, QString& name) override;
    bool deleteAllDokaloDocuments(BoxItem::Type type, int& count) override;
    // services: 0 banking and document box, 1 banking only, 2 box only;
    // false (0) when neither is set up.
    bool getActiveServices(int& services) override;
    // The tax categories of the catalogue, with a last top node holding the
    // two special categories (not categorised, not relevant for the tax).
    QVector<BookingTaxCategory> getCategories(bool all) override;
    QVector<BookingPathFragments> getDatapathFragmentListForTaxCategory(const QString& categoryId) override;
    // The fields on the pages the booking may go to (a child's costs on
    // that child's page, see Sks0001_::fragmentsForBooking).
    QVector<BookingPathFragments> getDatapathFragmentsForBooking(const BoxItem& booking) override;

    // Downloads the cloud account's items of a kind (0 both, 1 bookings,
    // 2 receipts), stores them and the receipts' thumbnails. False when no
    // one is signed in, the download failed or storing failed; true when
    // the service had no item at all.
    bool updateBoxItemsFromCloud(BoxItem::Type type, int& c1, int& c2, int& c3);
    // Why the last refresh failed (German), empty after a success.
    QString lastError() const { return m_lastError; }

    // The bank-file import: stores the bookings of one account (which may
    // lack an id when the file names none) and answers the table's code.
    // added, when given, gets per item whether it was added.
    ImportBoxItemError storeBookingsFromCSV(const BookingAccount& account, const QList<BoxItem>& items, int& c1,
                                            int& c2, int& c3, std::vector<bool>* added = nullptr);
    // The same for a bank file's reading, which it takes (its bookings are
    // gone afterwards), without holding them as items: each one of the
    // case's year is made into an item only when the table takes it,
    // `prepare` (the categorisation) applied to it then, `taken` told of it
    // and whether it was added, and the booking given back. The others are
    // kept out and counted (CaseYear::lastKeptOut). c1 counts the bookings
    // of the year.
    ImportBoxItemError storeBankFile(BankCsvResult&& read, int& c1, int& c2, int& c3,
                                     const std::function<void(BoxItem&)>& prepare,
                                     const std::function<void(const BoxItem&, bool added)>& taken);

    // The bookings in no form line yet whose category feeds a line of the
    // form (its record path), and their filing into those lines (the
    // number filed; the lines' values follow, see Sks0001_::assignBoxItems).
    QList<BoxItem> getFittingBookings(const QString& dialog);
    int assignFittingBookings(const QString& dialog);
    // The fitting invoices of craftsmen and household services whose labour
    // share is not known, and the share the user gives for one (cents).
    QList<BoxItem> getLabourShareMissing(const QString& dialog);
    bool setLabourShare(const QString& bookingId, qint64 cents);
    // The fitting bookings of the page whose person (child, spouse) is not
    // known, those who may have one, and the user's choice of the page,
    // which goes for every booking like it whose person is not known either.
    QList<BoxItem> getOwnerMissing(const QString& dialog);
    QList<Sks0001_::Owner> getOwnerChoices(const BoxItem& booking, const QString& dialog);
    bool setOwner(const BoxItem& booking, const QString& ownerDialog);
    // The items of the case of the booking's type with the same
    // counterparty and text as it (it included; case, spacing and digits
    // of the text do not count), for a change that applies to all like it.
    QList<BoxItem> getBookingsLike(const BoxItem& booking);
    // The same out of a list of items.
    static QList<BoxItem> bookingsLike(const BoxItem& booking, const QList<BoxItem>& all);

    // The case's bookings of another year than its tax year (from imports
    // made before the year was checked), and their removal from every form
    // line they are in (nothing is deleted): the number taken out of a line.
    QList<BoxItem> getOtherYearBookings();
    int keepOtherYearsOut();

    BookingAccounts getVisibleCSVAccounts();
    int countCSVAccounts();
    int countOnlineBookingsForActiveAccounts();
    int countImportBookingsForActiveAccounts();
    bool hasOnlyCSVAccounts();
    bool setVisibleBookingAccounts(const UserGlobalId& account, const QString& accountName,
                                   BookingAccounts& accounts);
    bool setVisibleCSVAccounts(BookingAccounts& accounts);

private:
    bool m_modified = true;
    QString m_lastError;
};

} // namespace KLT

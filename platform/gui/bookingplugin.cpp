// The booking plug-in base: the answers of a plug-in without a case, and the
// progress display.
#include "bookingfactory.h"
#include "kxmainprogressbar.h"

namespace KLT {

namespace {
// Sets all three counters in one go. The chained assignment runs from right to left, so each ends
// at 0 whatever the caller left in it.
void zero(int& a, int& b, int& c) { a = b = c = 0; }
} // namespace

// The counters are references the caller owns, so they are cleared before the refusal. A caller
// that adds up or shows them without looking at the result then reads 0, 0, 0 and no leftovers.
bool BookingPlugin::setBookings(const QList<Booking>&, const QString&, int& c1, int& c2, int& c3)
{
    zero(c1, c2, c3);
    return false;
}
bool BookingPlugin::setBookingsFromCSV(const BookingAccount&, const QList<BoxItem>&, int& c1, int& c2, int& c3)
{
    zero(c1, c2, c3);
    return false;
}
bool BookingPlugin::updateBookings(const QList<Booking>&, int& count)
{
    count = 0;
    return false;
}
// A query has no separate sign for "no case": its empty list or 0 reads the same as a case that
// holds no entries.
QList<Booking> BookingPlugin::getBookings(bool) { return {}; }
QList<Booking> BookingPlugin::getBookingsForDialog(const QString&, bool) { return {}; }
bool BookingPlugin::assignBookings(const QList<Booking>&, const QString&, const QString&) { return false; }
bool BookingPlugin::reassignBookingsForDialog(const QString&, const QString&) { return false; }
int BookingPlugin::countBookings(BoxItemSearchType, BoxItemAssignType) { return 0; }
int BookingPlugin::countAccounts() { return 0; }
int BookingPlugin::countUnassignedBookings() { return 0; }
bool BookingPlugin::isBookingsModified() { return false; }
BookingAccounts BookingPlugin::getVisibleBookingAccounts() { return {}; }
// There is no return value here, so a cleared id and name are the only sign that no account is
// set.
void BookingPlugin::getBankingTamrikKonto(UserGlobalId& id, QString& name)
{
    id.clear();
    name.clear();
}
bool BookingPlugin::setBoxItems(const UserGlobalId&, const QString&, BoxItem::Type, const QList<BoxItem>&, int& c1,
                                int& c2, int& c3)
{
    zero(c1, c2, c3);
    return false;
}
bool BookingPlugin::updateBoxItems(const QList<BoxItem>&, int& count)
{
    count = 0;
    return false;
}
bool BookingPlugin::deleteBoxItems(const QList<BoxItem>&, int& count)
{
    count = 0;
    return false;
}
QList<BoxItem> BookingPlugin::getBoxItems(bool) { return {}; }
QList<BoxItem> BookingPlugin::getBoxItemsForDialog(const QString&, bool) { return {}; }
bool BookingPlugin::assignBoxItems(const QList<BoxItem>&, const QString&, const QString&) { return false; }
bool BookingPlugin::reassignBoxItemsForDialog(const QString&, const QString&) { return false; }
int BookingPlugin::countBoxItems(BoxItem::Type, BoxItemSearchType, BoxItemAssignType) { return 0; }
bool BookingPlugin::isBoxItemsModified() { return false; }
void BookingPlugin::getBoxItemsTamrikKonto(UserGlobalId& id, QString& name)
{
    id.clear();
    name.clear();
}
bool BookingPlugin::deleteAllDokaloDocuments(BoxItem::Type, int& count)
{
    count = 0;
    return false;
}
bool BookingPlugin::getActiveServices(int& services)
{
    services = 0;
    return false;
}
QVector<BookingTaxCategory> BookingPlugin::getCategories(bool) { return {}; }
QVector<BookingPathFragments> BookingPlugin::getDatapathFragmentListForTaxCategory(const QString&) { return {}; }
// Uses nothing of the receipt but its category and passes that on, so two receipts with the same
// category get the same fragments. In this base the answer is an empty list for each category.
QVector<BookingPathFragments> BookingPlugin::getDatapathFragmentsForBooking(const BoxItem& booking)
{
    return getDatapathFragmentListForTaxCategory(booking.getCategory());
}

// The plug-in keeps no handle or counter for the bar. Start, step and end all reach the same
// kxMainProgressBar, so the caller has to keep the calls in order and balanced.
void BookingPlugin::progressStart(const QString& text, int minimum, int maximum, bool showCancel, bool modal)
{
    kxMainProgressBar::start(text, minimum, maximum, showCancel, modal);
}

// Moves on by one unit, so the range given to progressStart should count the steps: 0 to 5 takes
// five calls.
void BookingPlugin::progressStep() { kxMainProgressBar::step(1); }

void BookingPlugin::progressEnd() { kxMainProgressBar::close(); }

} // namespace KLT

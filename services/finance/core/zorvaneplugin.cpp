#include "zorvaneplugin.h"

#include "caseyear.h"
#include "zorvaneautokategorization.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/imports/bookingmatch.h>
#include <platform/imports/sks0001.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <deque>
#include <optional>

namespace KLT {

namespace {

// The booking table of the active case. Writers may make it; readers need it there.
std::optional<Sks0001_> table(bool forWriting)
{
    DatenBase* root = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!root || (!forWriting && !root->findDB(Sks0001_::Path)))
        return std::nullopt;
    return Sks0001_(root);
}

// The items of the open case's year; the others are counted for the caller to tell.
QList<BoxItem> keepToCaseYear(const QList<BoxItem>& items)
{
    const int year = CaseYear::ofOpenCase();
    int keptOut = 0;
    const QList<BoxItem> kept = CaseYear::filter(items, year, keptOut);
    CaseYear::noteLastStore(keptOut, year);
    return kept;
}

bool stored(ImportBoxItemError code) { return code == ImportBoxItemNoError || code == ImportBoxItemNothingChanged; }

QList<BoxItem> ofType(const QList<BoxItem>& items, BoxItem::Type type)
{
    QList<BoxItem> list;
    for (const BoxItem& item : items)
        if (item.getType() == type)
            list << item;
    return list;
}

// The bookings of `items` that the table holds already from the other way
// in (online for a file's, the file's for online ones) are left out; each
// stored booking pairs with one item at most (bookingmatch.h).
// An online account is named by the service's id; `products` gives its IBAN.
QList<BoxItem> withoutKnownFromOtherSource(const QList<BoxItem>& items, const QList<BoxItem>& stored, bool local,
                                          const QHash<QString, QString>& products, const QString& accountId = QString())
{
    const auto keyOf = [&products](const BoxItem& b, const QString& fallback) {
        BookingMatchKey key = BookingMatchKey::of(b, fallback);
        const QString raw = b.getAccountID().isEmpty() ? fallback : b.getAccountID();
        if (products.contains(raw))
            key.account = normalizedAccountId(products.value(raw));
        return key;
    };
    BookingMatcher matcher;
    QVector<BookingMatchKey> keys;
    for (const BoxItem& b : items) {
        keys << keyOf(b, accountId);
        matcher.expect(keys.last());
    }
    int candidates = 0;
    for (const BoxItem& b : stored)
        if (b.getType() == BoxItem::TypeBooking && (b.getBookingSource() == BookingSource::Local) != local
            && matcher.wants(b.getDate().isValid() ? qint32(b.getDate().toJulianDay()) : 0, b.getAmount().cents()))
            matcher.addCandidate(candidates++, keyOf(b, QString()));
    if (candidates == 0)
        return items;
    QList<BoxItem> left;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).getType() != BoxItem::TypeBooking || matcher.take(keys.at(i)) < 0)
            left << items.at(i);
    return left;
}

BookingTaxCategory categoryOf(const QJsonObject& o)
{
    BookingTaxCategory c;
    const QJsonValue id = o.value(QStringLiteral("id"));
    c.id = id.isString() ? id.toString() : QString::number(qint64(id.toDouble()));
    c.name = o.value(QStringLiteral("name")).toString();
    for (const QJsonValue& child : o.value(QStringLiteral("children")).toArray())
        c.subCategories.append(categoryOf(child.toObject()));
    return c;
}

} // namespace

ZorvanePlugin::ZorvanePlugin() : BookingPlugin(0) {}


ZorvanePlugin::~ZorvanePlugin() = default;

ZorvanePlugin* ZorvanePlugin::instance()
{
    BookingFactory* factory = BookingFactory::getInstance();
    if (auto* plugin = dynamic_cast<ZorvanePlugin*>(factory->getPlugin(0)))
        return plugin;
    auto* plugin = new ZorvanePlugin;
    factory->addPlugin(plugin, 0);
    return plugin;
}

bool ZorvanePlugin::setBookings(const QList<Booking>& bookings, const QString& source, int& c1, int& c2, int& c3)
{
    c1 = c2 = c3 = 0;
    if (bookings.isEmpty() || source.isEmpty())
        return false;
    const QList<Booking> ofCase = keepToCaseYear(bookings);
    if (ofCase.isEmpty())
        return true;
    auto t = table(true);
    if (!t || !stored(t->setBookings(ofCase, source, c1, c2, c3)))
        return false;
    m_modified = true;
    return true;
}

bool ZorvanePlugin::setBookingsFromCSV(const BookingAccount& account, const QList<BoxItem>& items, int& c1, int& c2,
                                       int& c3)
{
    c1 = c2 = c3 = 0;
    if (items.isEmpty() || !account.isValid())
        return false;
    const QList<BoxItem> ofCase = keepToCaseYear(items);
    if (ofCase.isEmpty())
        return true;
    auto t = table(true);
    if (!t)
        return false;
    // The table knows again the bookings of every way in (online ones too).
    if (!stored(t->setBookingsFromCSV(account, ofCase, c1, c2, c3)))
        return false;
    m_modified = true;
    return true;
}

ImportBoxItemError ZorvanePlugin::storeBookingsFromCSV(const BookingAccount& account, const QList<BoxItem>& items,
                                                      int& c1, int& c2, int& c3, std::vector<bool>* added)
{
    c1 = c2 = c3 = 0;
    if (added)
        added->assign(size_t(items.size()), false);
    auto t = table(true);
    if (!t)
        return ImportBoxItemInvalidItem;
    const QList<BoxItem> ofCase = keepToCaseYear(items);
    if (ofCase.isEmpty())
        return ImportBoxItemNothingChanged;
    // A booking the online service or another file brought already is
    // known again by the table and not counted twice.
    std::vector<bool> addedOfCase;
    const ImportBoxItemError code = t->setBookingsFromCSV(account, ofCase, c1, c2, c3, added ? &addedOfCase : nullptr);
    // added answers per item given, the ones kept out never added
    if (added) {
        const int year = CaseYear::ofOpenCase();
        for (int i = 0, k = 0; i < items.size() && size_t(k) < addedOfCase.size(); ++i)
            if (CaseYear::fits(items.at(i), year))
                (*added)[size_t(i)] = addedOfCase[size_t(k++)];
    }
    if (stored(code)) {
        t->fileReturnedDebits();
        m_modified = true;
    }
    return code;
}

namespace {

// The bookings of a file's reading that fit the case's year, taken from
// it; each made into an item as the table takes it, and given back then.
class FileBookings : public Sks0001_::Incoming
{
public:
    FileBookings(BankCsvResult& read, int year, const std::function<void(BoxItem&)>& prepare,
                 const std::function<void(const BoxItem&, bool)>& taken)
        : m_account(read.account), m_prepare(prepare), m_taken(taken)
    {
        // Moved out of the reading's one block into pieces the table gives
        // back as it goes: the rows the bookings become take their room.
        const bool own = read.bookings.isDetached();
        // the year's days, as CaseYear::fits takes a booking's date (none: any year)
        const qint64 from = year > 0 ? QDate(year, 1, 1).toJulianDay() : 0;
        const qint64 to = year > 0 ? QDate(year + 1, 1, 1).toJulianDay() : 0;
        for (int i = 0; i < read.bookings.size(); ++i) {
            const qint32 day = read.bookings.at(i).key.day;
            if (year > 0 && day != 0 && (day < from || day >= to))
                continue;
            if (own)
                m_left.emplace_back(std::move(read.bookings[i]));
            else
                m_left.emplace_back(read.bookings.at(i));
        }
        read.bookings = QVector<CsvBooking>();
        m_count = int(m_left.size());
    }
    int count() const override { return m_count; }
    // the reader hands out bookings with a date only
    bool valid(int i) const override { return booking(i).getDate().isValid(); }
    QDate date(int i) const override { return booking(i).getDate(); }
    qint64 cents(int i) const override { return booking(i).key.cents; }
    BoxItem item(int i) override
    {
        BoxItem item = booking(i).boxItem(m_account);
        m_left.pop_front();
        ++m_done;
        if (m_prepare)
            m_prepare(item);
        return item;
    }
    void taken(int, const BoxItem& item, bool added) override
    {
        if (m_taken)
            m_taken(item, added);
    }

private:
    // asked in order: the ones before i are given back
    const CsvBooking& booking(int i) const
    {
        Q_ASSERT(i >= m_done && i - m_done < int(m_left.size()));
        return m_left[size_t(i - m_done)];
    }
    const BookingAccount m_account;
    std::deque<CsvBooking> m_left;
    int m_count = 0;
    int m_done = 0;
    const std::function<void(BoxItem&)>& m_prepare;
    const std::function<void(const BoxItem&, bool)>& m_taken;
};

} // namespace

ImportBoxItemError ZorvanePlugin::storeBankFile(BankCsvResult&& read, int& c1, int& c2, int& c3,
                                               const std::function<void(BoxItem&)>& prepare,
                                               const std::function<void(const BoxItem&, bool)>& taken)
{
    c1 = c2 = c3 = 0;
    auto t = table(true);
    if (!t)
        return ImportBoxItemInvalidItem;
    const int year = CaseYear::ofOpenCase();
    const int all = read.bookings.size();
    FileBookings bookings(read, year, prepare, taken);
    CaseYear::noteLastStore(all - bookings.count(), year);
    if (bookings.count() == 0)
        return ImportBoxItemNothingChanged;
    const ImportBoxItemError code = t->setBookingsFromCSV(read.account, bookings, c1, c2, c3);
    if (stored(code)) {
        // A returned debit of the file (or of one before) takes its debit's kind.
        t->fileReturnedDebits();
        m_modified = true;
    }
    return code;
}

bool ZorvanePlugin::updateBookings(const QList<Booking>& bookings, int& count)
{
    count = 0;
    if (bookings.isEmpty())
        return false;
    auto t = table(false);
    if (!t || !t->updateBoxItems(ofType(bookings, BoxItem::TypeBooking), count))
        return false;
    m_modified = true;
    return true;
}

QList<Booking> ZorvanePlugin::getBookings(bool)
{
    auto t = table(false);
    if (!t)
        return {};
    const QList<Booking> list = t->boxItems(BoxItem::TypeBooking);
    m_modified = false;
    return list;
}

QList<Booking> ZorvanePlugin::getBookingsForDialog(const QString& dialog, bool)
{
    auto t = table(false);
    return t ? t->boxItemsForDialog(dialog, BoxItem::TypeBooking) : QList<Booking>();
}

bool ZorvanePlugin::assignBookings(const QList<Booking>& bookings, const QString& dialog, const QString& datapath)
{
    if (bookings.isEmpty() || dialog.isEmpty() || datapath.isEmpty())
        return false;
    auto t = table(false);
    if (!t || !t->assignBoxItems(ofType(bookings, BoxItem::TypeBooking), dialog, datapath))
        return false;
    m_modified = true;
    return true;
}

bool ZorvanePlugin::reassignBookingsForDialog(const QString& dialog, const QString& datapath)
{
    auto t = table(false);
    if (!t || !t->reassignBoxItemsForDialog(dialog, datapath))
        return false;
    m_modified = true;
    return true;
}

int ZorvanePlugin::countBookings(BoxItemSearchType search, BoxItemAssignType assign)
{
    auto t = table(false);
    return t ? t->countBoxItems(BoxItem::TypeBooking, search, assign) : 0;
}

int ZorvanePlugin::countAccounts() { return getVisibleBookingAccounts().size(); }

int ZorvanePlugin::countUnassignedBookings()
{
    auto t = table(false);
    return t ? t->countUnassignedBookings(QStringLiteral("COOPERATION")) + t->countUnassignedBookings(QStringLiteral("ZELVANTO"))
             : 0;
}

BookingAccounts ZorvanePlugin::getVisibleBookingAccounts()
{
    BookingAccounts accounts;
    if (auto t = table(false))
        BookingAccounts::fromJSON(t->getVisibleBookingAccounts(), accounts, QString());
    return accounts;
}

void ZorvanePlugin::getBankingTamrikKonto(UserGlobalId& id, QString& name)
{
    id.clear();
    name.clear();
    if (auto t = table(false))
        t->cloudAccount(BoxItem::TypeBooking, id, name);
}

bool ZorvanePlugin::setBoxItems(const UserGlobalId& account, const QString& accountName, BoxItem::Type type,
                                const QList<BoxItem>& items, int& c1, int& c2, int& c3)
{
    c1 = c2 = c3 = 0;
    if (items.isEmpty())
        return false;
    const QList<BoxItem> ofCase = keepToCaseYear(items);
    if (ofCase.isEmpty())
        return true;
    auto t = table(true);
    if (!t || !stored(t->setBoxItems(account, accountName, type, ofCase, c1, c2, c3, true)))
        return false;
    m_modified = true;
    return true;
}

bool ZorvanePlugin::updateBoxItems(const QList<BoxItem>& items, int& count)
{
    count = 0;
    if (items.isEmpty())
        return false;
    auto t = table(false);
    if (!t || !t->updateBoxItems(items, count))
        return false;
    m_modified = true;
    return true;
}

bool ZorvanePlugin::deleteBoxItems(const QList<BoxItem>& items, int& count)
{
    count = 0;
    if (items.isEmpty())
        return false;
    auto t = table(false);
    if (!t || !t->deleteBoxItems(items, count))
        return false;
    m_modified = true;
    return true;
}

QList<BoxItem> ZorvanePlugin::getBoxItems(bool)
{
    auto t = table(false);
    if (!t)
        return {};
    const QList<BoxItem> list = t->boxItems();
    m_modified = false;
    return list;
}

QList<BoxItem> ZorvanePlugin::peekBoxItems()
{
    auto t = table(false);
    return t ? t->boxItems() : QList<BoxItem>();
}

QList<BoxItem> ZorvanePlugin::getBoxItemsForDialog(const QString& dialog, bool)
{
    auto t = table(false);
    return t ? t->boxItemsForDialog(dialog, BoxItem::TypeAll) : QList<BoxItem>();
}

bool ZorvanePlugin::assignBoxItems(const QList<BoxItem>& items, const QString& dialog, const QString& datapath)
{
    if (items.isEmpty() || dialog.isEmpty())
        return false;
    auto t = table(false);
    if (!t || !t->assignBoxItems(items, dialog, datapath))
        return false;
    m_modified = true;
    return true;
}

bool ZorvanePlugin::reassignBoxItemsForDialog(const QString& dialog, const QString& datapath)
{
    auto t = table(false);
    if (!t || !t->reassignBoxItemsForDialog(dialog, datapath))
        return false;
    m_modified = true;
    return true;
}

int ZorvanePlugin::countBoxItems(BoxItem::Type type, BoxItemSearchType search, BoxItemAssignType assign)
{
    auto t = table(false);
    return t ? t->countBoxItems(type, search, assign) : 0;
}

void ZorvanePlugin::getBoxItemsTamrikKonto(UserGlobalId& id, QString& name)
{
    id.clear();
    name.clear();
    if (auto t = table(false))
        t->cloudAccount(BoxItem::TypeReceipt, id, name);
}

bool ZorvanePlugin::deleteAllDokaloDocuments(BoxItem::Type type, int& count)
{
    count = 0;
    auto t = table(false);
    return t && t->deleteAllDokaloDocuments(type, count);
}

bool ZorvanePlugin::getActiveServices(int& services)
{
    services = 0;
    const auto banking = [this] { return countAccounts() > 0 || countCSVAccounts() > 0; };
    const bool bankingFirst = banking();
    // The receipts the case holds are shown whether or not the box's state is known yet.
    auto t = table(false);
    const bool box = kxNimbraUtils::isDokaloEingerichtetUndAktiv()
                     || (t && !t->cloudItems(BoxItem::TypeReceipt).isEmpty());
    if (bankingFirst && box)
        return true;
    if (banking()) {
        services = 1;
        return true;
    }
    if (box) {
        services = 2;
        return true;
    }
    return false;
}

QVector<BookingTaxCategory> ZorvanePlugin::getCategories(bool)
{
    if (!table(true))
        return {};
    QByteArray data;
    if (!global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("TAMRIK_AUTOKATEGORISIERUNG_CATEGORIES"),
                                   QStringLiteral("XMLRES"), data)) {
        KLT_LOG_ASSERT(QStringLiteral("Kategorienkatalog fehlt"));
        return {};
    }
    QVector<BookingTaxCategory> tree;
    for (const QJsonValue& v : QJsonDocument::fromJson(data).object().value(QStringLiteral("categories")).toArray()) {
        BookingTaxCategory c = categoryOf(v.toObject());
        // The catalogue's node for "not relevant" has no children: it joins
        // the special node below.
        if (c.id != BoxItem::TaxCategory_SteuerlicheNichtRelevant)
            tree.append(c);
    }
    BookingTaxCategory special;
    special.name = QStringLiteral("Sonstiges");
    special.subCategories.append({BoxItem::TaxCategory_Unkategorisiert, QStringLiteral("Nicht kategorisiert"), {}});
    special.subCategories.append(
        {BoxItem::TaxCategory_SteuerlicheNichtRelevant, QStringLiteral("Steuerlich nicht relevant"), {}});
    tree.append(special);
    return tree;
}

QVector<BookingPathFragments> ZorvanePlugin::getDatapathFragmentListForTaxCategory(const QString& categoryId)
{
    if (!table(true))
        return {};
    return Sks0001_::getDatapathFragmentListForTaxCategory(categoryId);
}

QVector<BookingPathFragments> ZorvanePlugin::getDatapathFragmentsForBooking(const BoxItem& booking)
{
    auto t = table(false);
    return t ? t->fragmentsForBooking(booking) : Sks0001_::getDatapathFragmentListForTaxCategory(booking.getCategory());
}

QList<BoxItem> ZorvanePlugin::getOwnerMissing(const QString& dialog)
{
    auto t = table(false);
    return t ? t->ownerMissing(dialog) : QList<BoxItem>();
}

QList<Sks0001_::Owner> ZorvanePlugin::getOwnerChoices(const BoxItem& booking, const QString& dialog)
{
    auto t = table(false);
    return t ? t->ownerChoices(booking, dialog) : QList<Sks0001_::Owner>();
}

bool ZorvanePlugin::setOwner(const BoxItem& booking, const QString& ownerDialog)
{
    auto t = table(false);
    if (!t || !t->setOwner(booking.getID(), ownerDialog))
        return false;
    // The monthly fee of the same day-care centre is the same child's.
    for (const BoxItem& like : bookingsLike(booking, t->boxItems(BoxItem::TypeBooking)))
        if (like.getID() != booking.getID() && like.getCategory() == booking.getCategory()
            && !t->ownerChoices(like, ownerDialog).isEmpty())
            t->setOwner(like.getID(), ownerDialog);
    m_modified = true;
    return true;
}

QList<BoxItem> ZorvanePlugin::getOtherYearBookings()
{
    auto t = table(false);
    return t ? t->otherYearBookings() : QList<BoxItem>();
}

int ZorvanePlugin::keepOtherYearsOut()
{
    auto t = table(false);
    if (!t)
        return 0;
    const int moved = t->keepOtherYearsOut();
    if (moved > 0)
        m_modified = true;
    return moved;
}

bool ZorvanePlugin::updateBoxItemsFromCloud(BoxItem::Type type, int& c1, int& c2, int& c3)
{
    m_lastError.clear();
    CaseYear::noteLastStore(0, 0);
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !cloud->isLoggedIn()) {
        m_lastError = QStringLiteral("Sie sind nicht angemeldet.");
        return false;
    }
    QByteArray json;
    const kxCloudAccessManager::Error error = cloud->getDokaloItems(int(type), 0, json);
    if (!error.isOk()) {
        m_lastError = error.text();
        return false;
    }
    const UserGlobalId account = cloud->accountId();
    const QString accountName = cloud->accountName();

    QList<BoxItem> items;
    ImportBoxItemError code = ImportBoxItemNoError;
    if (!BoxItem::fromJSON(QString::fromUtf8(json), items, code)) {
        if (code == ImportBoxItemNoItems)
            return true;
        m_lastError = QStringLiteral("Die Liste der Belege und Buchungen des Dienstes ist ungültig.");
        return false;
    }
    // Only items of the kind asked for are taken.
    for (const BoxItem& item : items)
        if (type != BoxItem::TypeAll && item.getType() != type) {
            m_lastError = QStringLiteral("Die Liste der Belege und Buchungen des Dienstes ist ungültig.");
            return false;
        }
    // Online bookings the service has not filed go through the categorisation
    // engine as the bank file's do; a category the user chose stays.
    {
        QList<BoxItem> open;
        QList<int> at;
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).getType() == BoxItem::TypeBooking
                && (!items.at(i).hasValidCategory() || items.at(i).getCategory() == BoxItem::TaxCategory_Unkategorisiert)) {
                open << items.at(i);
                at << i;
            }
        if (!open.isEmpty()) {
            const QList<BoxItem> filed = ZorvaneAutokategorization::doAutokategorization(open);
            for (int k = 0; k < filed.size() && k < at.size(); ++k)
                items[at.at(k)] = filed.at(k);
        }
    }
    // A booking the bank's file brought already is not counted twice.
    if (auto known = table(false)) {
        QHash<QString, QString> products;
        for (const BookingAccount& a : getVisibleBookingAccounts())
            if (!a.getKonto().isEmpty())
                products.insert(a.getID(), a.getKonto());
        items = withoutKnownFromOtherSource(items, known->boxItems(BoxItem::TypeBooking), false, products);
    }
    if (items.isEmpty())
        return true;
    if (!setBoxItems(account, accountName, type, items, c1, c2, c3)) {
        if (code == ImportBoxItemNoItems)
            return true;
        m_lastError = QStringLiteral("Die Belege und Buchungen konnten nicht in den Steuerfall übernommen werden.");
        return false;
    }
    auto t = table(false);
    if (!t) {
        if (code == ImportBoxItemNoItems)
            return true;
        m_lastError = QStringLiteral("Die Belege und Buchungen konnten nicht in den Steuerfall übernommen werden.");
        return false;
    }

    progressStart(QStringLiteral("Belege und Buchungen aktualisieren"), 0, items.size(), true, true);
    for (const BoxItem& item : items) {
        if (item.getType() == BoxItem::TypeReceipt) {
            const QVector<BoxDocument> documents = item.getDocuments();
            if (!documents.isEmpty() && !documents.first().getThumbnailPath().isEmpty()) {
                QByteArray picture;
                if (cloud->getDokaloThumbnail(documents.first().getThumbnailPath(), 120, picture).isOk()
                    && !t->setBoxItemThumbnail(item, picture))
                    KLT_LOG_ASSERT(QStringLiteral("Thumbnail speichern fehlgeschlagen"));
            }
        }
        progressStep();
    }
    progressEnd();
    return true;
}

QList<BoxItem> ZorvanePlugin::getFittingBookings(const QString& dialog)
{
    auto t = table(false);
    return t ? t->fittingBookings(dialog) : QList<BoxItem>();
}

int ZorvanePlugin::assignFittingBookings(const QString& dialog)
{
    auto t = table(false);
    const int n = t ? t->assignFittingBookings(dialog) : 0;
    if (n > 0)
        m_modified = true;
    return n;
}

QList<BoxItem> ZorvanePlugin::getLabourShareMissing(const QString& dialog)
{
    auto t = table(false);
    return t ? t->labourShareMissing(dialog) : QList<BoxItem>();
}

bool ZorvanePlugin::setLabourShare(const QString& bookingId, qint64 cents)
{
    auto t = table(false);
    const bool done = t && t->setLabourShare(bookingId, cents);
    if (done)
        m_modified = true;
    return done;
}

QList<BoxItem> ZorvanePlugin::getBookingsLike(const BoxItem& booking)
{
    auto t = table(false);
    return t ? bookingsLike(booking, t->boxItems(booking.getType())) : QList<BoxItem>();
}

QList<BoxItem> ZorvanePlugin::bookingsLike(const BoxItem& booking, const QList<BoxItem>& all)
{
    // Numbers in the text (months, invoice numbers) do not make a booking another kind.
    const auto fold = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("[0-9]")));
        return text.simplified().toCaseFolded();
    };
    const QString person = fold(booking.getPerson());
    const QString text = fold(booking.getPurpose().join(QLatin1Char(' ')));
    QList<BoxItem> like;
    for (const BoxItem& item : all)
        if (item.getType() == booking.getType()
            && (item.getID() == booking.getID()
                || (!person.isEmpty() && fold(item.getPerson()) == person
                    && fold(item.getPurpose().join(QLatin1Char(' '))) == text)))
            like << item;
    return like;
}

BookingAccounts ZorvanePlugin::getVisibleCSVAccounts()
{
    BookingAccounts accounts;
    if (auto t = table(false))
        BookingAccounts::fromJSON(t->getVisibleCSVAccounts(), accounts, QString());
    return accounts;
}

int ZorvanePlugin::countCSVAccounts() { return getVisibleCSVAccounts().size(); }

int ZorvanePlugin::countOnlineBookingsForActiveAccounts()
{
    auto t = table(false);
    return t ? t->countBookingsForActiveAccounts(QStringLiteral("COOPERATION"))
                   + t->countBookingsForActiveAccounts(QStringLiteral("ZELVANTO"))
             : 0;
}

int ZorvanePlugin::countImportBookingsForActiveAccounts()
{
    auto t = table(false);
    return t ? t->countBookingsForActiveAccounts(QStringLiteral("LOCAL")) : 0;
}

bool ZorvanePlugin::hasOnlyCSVAccounts()
{
    auto t = table(false);
    if (!t)
        return false;
    BookingAccounts online, csv;
    BookingAccounts::fromJSON(t->getVisibleBookingAccounts(), online, QString());
    BookingAccounts::fromJSON(t->getVisibleCSVAccounts(), csv, QString());
    return online.isEmpty() && !csv.isEmpty();
}

bool ZorvanePlugin::setVisibleBookingAccounts(const UserGlobalId& account, const QString& accountName,
                                              BookingAccounts& accounts)
{
    auto t = table(true);
    if (!t || t->setVisibleBookingAccounts(account, accountName, accounts.toJSON(), false) != ImportBoxItemNoError)
        return false;
    m_modified = true;
    return true;
}

bool ZorvanePlugin::setVisibleCSVAccounts(BookingAccounts& accounts)
{
    auto t = table(true);
    if (!t || t->setVisibleCSVAccounts(accounts.toJSON(), false) != ImportBoxItemNoError)
        return false;
    m_modified = true;
    return true;
}

} // namespace KLT

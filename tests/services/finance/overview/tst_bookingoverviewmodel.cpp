// The booking overview's model and its filter proxy over a small fixture:
// the tree as a golden dump, roles and setData, booking indexes, and the
// filters, sort orders and counts of the proxy.
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewmodel.h>
#include <services/finance/overview/textranks.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QMetaEnum>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <functional>
#include <memory>

using namespace KLT;

namespace {

// Checks the booking tree and the filter proxy above it with small hand-made bookings. The helpers
// build categories and items and find rows by id, so a test names the entry it wants instead of a
// row number. Rows are read by role number: 257 gives the row type, 258 the category id, 259 the
// shown name and 279 the booking id. Proxy tests set a model as source, change a sort or filter,
// then look rows up again. Whole orders are compared with a plain proxy, and text ranks with
// QString's own order.
QVector<BookingTaxCategory> categories()
{
    BookingTaxCategory wohnen{QStringLiteral("2010000"), QStringLiteral("Wohnen"),
                              {{QStringLiteral("2010256"), QStringLiteral("Miete"), {}}}};
    BookingTaxCategory bank{QStringLiteral("2060000"), QStringLiteral("Bank"), {}};
    // The two top categories get no rows of their own: in the golden dump their sub-categories
    // stand directly under the groups.
    BookingTaxCategory ausgaben{QStringLiteral("2000000"), QStringLiteral("Ausgaben"), {wohnen, bank}};
    // This top category has an empty id and serves to hold the uncategorised entry, whose id shows
    // as 0 in the dump.
    BookingTaxCategory sonst{QString(), QStringLiteral("Sonstiges"),
                             {{BoxItem::TaxCategory_Unkategorisiert, QStringLiteral("Nicht kategorisiert"), {}}}};
    return {ausgaben, sonst};
}

BoxItem item(BoxItem::Type type, const QString& id, const QString& category, const QString& categoryName, int cents,
             const QDate& date)
{
    BoxItem i(type, id);
    i.setCategory(category);
    i.setCategoryName(categoryName);
    // Amounts are given in whole cents, so -1299 stands for -12,99 € without any rounding.
    i.setAmount(EuroType::fromCents(cents));
    i.setDate(date);
    // A common account for the bookings; tests of the account filter overwrite it afterwards.
    i.setAccountID(QStringLiteral("DE01"));
    return i;
}

// The two-item fixture: a booking and an unchecked receipt of "Wohnen".
QList<ItemData> twoItems()
{
    // The order matters to the tests: b1 comes before r1 in the rows, and lists in reverse row
    // order are expected as r1, b1.
    return {ItemData(ItemData::BookingData, item(BoxItem::TypeBooking, "b1", "2010000", "Wohnen", -75000, QDate(2018, 2, 1)), {}),
            ItemData(ItemData::BookingData, item(BoxItem::TypeReceipt, "r1", "2010000", "Wohnen", -1299, QDate(2018, 3, 4)), {})};
}

// Looks at the top-level rows only and works on the model and the proxy alike. An unknown id gives
// an invalid index; passed on to child(), that would search the groups themselves.
QModelIndex group(const QAbstractItemModel& m, const QString& id)
{
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.index(r, 0).data(258).toString() == id)
            return m.index(r, 0);
    return QModelIndex();
}

// Searches direct children only. The type is needed because a booking answers role 258 with its
// category's id: under all bookings both the Wohnen entry and b1 give 2010000. With BookingData
// the first matching booking in row order is returned.
QModelIndex child(const QAbstractItemModel& m, const QModelIndex& parent, const QString& categoryId, int type = ItemData::CategoryEntry)
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        if (i.data(258).toString() == categoryId && i.data(257).toInt() == type)
            return i;
    }
    return QModelIndex();
}

// The ids of the booking rows under parent, in row order.
QStringList bookingIdsUnder(const QAbstractItemModel& m, const QModelIndex& parent)
{
    // Category entries are skipped and not descended into, so a booking that stands both under its
    // category and under the group is listed once.
    QStringList out;
    for (int r = 0; r < m.rowCount(parent); ++r)
        if (m.index(r, 0, parent).data(257).toInt() == ItemData::BookingData)
            out << m.index(r, 0, parent).data(279).toString();
    return out;
}

// Keeps the order of the list it is given. Lists from bookingIndexes() run from the last row to
// the first, so expected values are written backwards unless the list was reversed.
QStringList ids(const QList<QModelIndex>& list)
{
    QStringList out;
    for (const QModelIndex& i : list)
        out << i.data(279).toString();
    return out;
}

// The bookings found by a search under the "Bank" entry of all bookings,
// with one booking of that category beside the two-item fixture.
int bankBookingsFound(const BoxItem& bank, const QString& text)
{
    QList<ItemData> data = twoItems();
    data << ItemData(ItemData::BookingData, bank, {});
    BookingOverviewModel m(data, categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    f.updateTextFilter(text);
    // The entry is looked up after the filter was set, and counting below Bank leaves out the two
    // Wohnen bookings, so the result is 1 or 0 for the booking passed in.
    return f.bookingCount(child(f, group(f, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2060000")));
}

// The overview's proxy with its row test and comparison open to the
// reference below.
class OpenFilterModel : public BookingOverviewFilterModel
{
public:
    using BookingOverviewFilterModel::filterAcceptsRow;
    using BookingOverviewFilterModel::lessThan;
};

// A plain QSortFilterProxyModel that accepts and compares rows as a fresh
// overview proxy with the same settings does (one that has kept nothing
// from before), and sorts them itself after every change.
class ReferenceProxy : public QSortFilterProxyModel
{
public:
    // A judge made anew with the settings of the proxy, then the rows sorted again.
    void follow(const BookingOverviewFilterModel& proxy)
    {
        // The judge has to exist before this proxy gets a source or sorts, since
        // filterAcceptsRow() and lessThan() dereference it.
        m_judge = std::make_unique<OpenFilterModel>();
        // Straight over the model: the judge keeps no order, ranks or answers of its own.
        m_judge->QSortFilterProxyModel::setSourceModel(proxy.bookingModel());
        // The settings are copied one by one. A setting added to the overview proxy that affects
        // rows or their order has to be copied here too, or the reference judges with its default.
        m_judge->updateSorting(proxy.sortKey(), proxy.storedSortOrder());
        m_judge->setAccountFilter(proxy.accountFilter());
        m_judge->setUsageFilter(proxy.usageFilter());
        m_judge->setTypeFilter(proxy.typeFilter());
        m_judge->updateTextFilter(proxy.searchText());
        if (sourceModel() != proxy.bookingModel())
            setSourceModel(proxy.bookingModel());
        sort(0, proxy.storedSortOrder());
        // sort() returns early when column and order are the same as last time, and the base class
        // cannot know that the judge was replaced. invalidate() makes it filter and sort all rows
        // again.
        invalidate();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // Row and parent are in terms of the source model, which the judge shares, so they can be
        // passed on unchanged.
        return m_judge->filterAcceptsRow(row, parent);
    }
    bool lessThan(const QModelIndex& l, const QModelIndex& r) const override { return m_judge->lessThan(l, r); }

private:
    // Null until the first follow(); replaced by each later one.
    std::unique_ptr<OpenFilterModel> m_judge;
};

// Every shown row, depth-first, as the source node it stands for.
void shownNodes(const QAbstractProxyModel& m, const QModelIndex& parent, QVector<const void*>& out)
{
    // The internal pointer of the source index names the tree node whatever row a proxy gives it,
    // so the lists of two proxies over the same model can be compared directly. A row is added
    // before its children, which makes a different nesting show up as a different order as well.
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        out << m.mapToSource(i).internalPointer();
        shownNodes(m, i, out);
    }
}

// Bookings with many equal keys among them, spread over the categories.
QList<ItemData> mixedBookings(int n, int seed)
{
    static const char* const cats[][2] = {{"2010000", "Wohnen"}, {"2010256", "Miete"}, {"2060000", "Bank"}, {"0", "Nicht kategorisiert"}};
    static const char* const people[] = {"Stadtwerke", "", "apotheke", "Apotheke", "Bäcker"};
    static const char* const purposes[][2] = {{"Miete", " Mai"}, {"Miete Mai", ""}, {"", ""}, {"Strom", ""}, {"Rezept", "Nr. 4"}};
    QList<ItemData> data;
    for (int i = 0; i < n; ++i) {
        // All fields derive from k, so the data is the same on every run. 97 is prime, so up to 97
        // bookings get different values of k. For i = 1 and seed 0, k is 7: a booking,
        // uncategorised, 0 cents, 4 January, person "apotheke", empty purpose, account DE02.
        const int k = (i * 7 + seed) % 97;
        const auto& c = cats[k % 4];
        BoxItem b = item(k % 3 == 0 ? BoxItem::TypeReceipt : BoxItem::TypeBooking, QStringLiteral("x%1").arg(i),
                         QString::fromLatin1(c[0]), QString::fromUtf8(c[1]), (k % 5 - 2) * 1000, QDate(2018, 1, 1 + k % 4));
        b.setPerson(QString::fromUtf8(people[k % 5]));
        // The first two purposes differ in where the line ends but join to the same "Miete Mai",
        // so they have to count as equal when sorting.
        b.setPurpose({QString::fromUtf8(purposes[(k / 3) % 5][0]), QString::fromUtf8(purposes[(k / 3) % 5][1])});
        b.setAccountID(k % 2 ? QStringLiteral("DE02") : QStringLiteral("DE01"));
        // A remainder of 1 also means the category Miete and, as k is odd, account DE02. The
        // assigned bookings thus pass the text, usage and account filters of the comparison test
        // together.
        b.setAssigned(k % 4 == 1);
        data << ItemData(ItemData::BookingData, b, {});
    }
    return data;
}

} // namespace

// Each test makes its own model and proxy and leaves nothing behind for the next, so the tests can
// run in any order or alone. Those with a _data slot run once per row of their table.
class TestBookingOverviewModel : public QObject
{
    Q_OBJECT
private slots:
    void goldenDump();
    void emptyInputGivesNoRows_data();
    void emptyInputGivesNoRows();
    void uncategorisedNeverForMyTax();
    void rolesAndSetData();
    void bookingIndexes();
    void textFilter();
    void bracketsAreLiteral();
    void plainTextIgnoresCase_data();
    void plainTextIgnoresCase();
    void plainTextFolding_data();
    void plainTextFolding();
    void foldedTextOfEveryCharacter();
    void changedBookingIsFilteredOnItsOwn();
    void usageAndAccount();
    void groupsAndCategoriesOrder_data();
    void groupsAndCategoriesOrder();
    void helpNamesTheGroupsShown();
    void equalAmountsStable();
    void purposeSortsAsJoined();
    void personSortsByCodeUnit();
    void sortedRowsAsPlainProxy_data();
    void sortedRowsAsPlainProxy();
    void rowsKeptAcrossSorts();
    void categoryOrderFollowsAChange();
    void textRanksAsQStringOrders_data();
    void textRanksAsQStringOrders();
    void allEntryTitle();
    void openBookingsApartFromNotRelevant();
    void searchTextOfEachBooking_data();
    void searchTextOfEachBooking();
};

void TestBookingOverviewModel::goldenDump()
{
    const BookingOverviewModel m(twoItems(), categories());
    // Two more dashes mean one level deeper. A booking stands twice in a group, under its category
    // entry and directly under the group. The group without bookings keeps its heading, the
    // uncategorised entry is missing under "Für meine Steuer", and the sub-category Miete is
    // listed in that group alone.
    const QString expected = QStringLiteral(
        "> Root\n"
        "--> CategoryEntry: 799996: Ungeprüfte Belege\n"
        "----> CategoryEntry: 2010000: Wohnen\n"
        "------> Booking: r1: -12,99 €: Wohnen: 04.03.2018\n"
        "----> Booking: r1: -12,99 €: Wohnen: 04.03.2018\n"
        "----> CategoryEntry: 2060000: Bank\n"
        "----> CategoryEntry: 0: Nicht kategorisiert\n"
        "--> CategoryEntry: 799997: Alle Buchungen\n"
        "----> CategoryEntry: 2010000: Wohnen\n"
        "------> Booking: b1: -750,00 €: Wohnen: 01.02.2018\n"
        "------> Booking: r1: -12,99 €: Wohnen: 04.03.2018\n"
        "----> Booking: b1: -750,00 €: Wohnen: 01.02.2018\n"
        "----> Booking: r1: -12,99 €: Wohnen: 04.03.2018\n"
        "----> CategoryEntry: 2060000: Bank\n"
        "----> CategoryEntry: 0: Nicht kategorisiert\n"
        "--> CategoryEntry: 799998: Nicht für meine Steuer\n"
        "--> CategoryEntry: 799995: Noch zu prüfen\n"
        "----> CategoryEntry: 0: Nicht kategorisiert\n"
        "--> CategoryEntry: 799999: Für meine Steuer\n"
        "----> CategoryEntry: 2010000: Wohnen\n"
        "------> Booking: b1: -750,00 €: Wohnen: 01.02.2018\n"
        "------> Booking: r1: -12,99 €: Wohnen: 04.03.2018\n"
        "------> CategoryEntry: 2010256: Miete\n"
        "----> Booking: b1: -750,00 €: Wohnen: 01.02.2018\n"
        "----> Booking: r1: -12,99 €: Wohnen: 04.03.2018\n"
        "----> CategoryEntry: 2060000: Bank\n");
    QCOMPARE(m.dump(), expected);
    QCOMPARE(m.rowCount(), 5);
    // The root printed by the dump is not an index: the parent of a group is the invalid index.
    QVERIFY(!m.parent(m.index(0, 0)).isValid());
    // The size hint is answered even for an invalid index; a width of -1 leaves the width open and
    // fixes only the height.
    QCOMPARE(m.data(QModelIndex(), Qt::SizeHintRole).toSize(), QSize(-1, 30));
    // A category without items has its entry, with count 0.
    const QModelIndex bank = child(m, group(m, GROUP_FUER_MEINE_STEUER), QStringLiteral("2060000"));
    QVERIFY(bank.isValid());
    QCOMPARE(m.bookingCount(bank), 0);
    // Role 269 gives the same count as bookingCount(), as a view reads it.
    QCOMPARE(bank.data(269).toInt(), 0);
}

void TestBookingOverviewModel::emptyInputGivesNoRows_data()
{
    QTest::addColumn<bool>("items");
    QTest::addColumn<bool>("tree");
    QTest::newRow("no items") << false << true;
    QTest::newRow("no categories") << true << false;
}

void TestBookingOverviewModel::emptyInputGivesNoRows()
{
    QFETCH(bool, items);
    QFETCH(bool, tree);
    const BookingOverviewModel m(items ? twoItems() : QList<ItemData>(), tree ? categories() : QVector<BookingTaxCategory>());
    // With either input empty the tree is wholly empty; not even the five group headings are made.
    QCOMPARE(m.rowCount(), 0);
}

void TestBookingOverviewModel::uncategorisedNeverForMyTax()
{
    QList<ItemData> data = twoItems();
    data << ItemData(ItemData::BookingData,
                     item(BoxItem::TypeBooking, "u1", BoxItem::TaxCategory_Unkategorisiert, "Nicht kategorisiert", -500, QDate(2018, 1, 2)), {});
    const BookingOverviewModel m(data, categories());
    // dump() with an index prints that part of the tree only, so a booking id found in the text
    // would have to stand in this group.
    const QString forMe = m.dump(group(m, GROUP_FUER_MEINE_STEUER));
    QVERIFY(!forMe.contains(QStringLiteral("u1")));
    // Nor is it judged not relevant: it waits under "Noch zu prüfen".
    QVERIFY(ids(m.bookingIndexes(group(m, GROUP_NICHT_FUER_MEINE_STEUER))).isEmpty());
    // The booking stands twice in this group but is listed once, since the direct rows are read.
    QCOMPARE(ids(m.bookingIndexes(group(m, GROUP_NOCH_ZU_PRUEFEN))), QStringList{QStringLiteral("u1")});
}

void TestBookingOverviewModel::rolesAndSetData()
{
    BookingOverviewModel m(twoItems(), categories());
    QSignalSpy spy(&m, &BookingOverviewModel::dataChangedBooking);
    // Two rows answer to 2010000 under this group; asking for the booking type skips the entry and
    // gives b1, the first of the bookings.
    const QModelIndex b1 = child(m, group(m, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2010000"), ItemData::BookingData);
    QVERIFY(b1.isValid());
    QCOMPARE(b1.data(279).toString(), QStringLiteral("b1"));
    QCOMPARE(b1.data(261).toString(), QStringLiteral("-750,00 €"));
    // Role 273 carries the amount as a value, here exact to the cent, while role 261 gives the
    // formatted text.
    QCOMPARE(itemDataToEuro(b1.data(273)).cents(), qint64(-75000));
    QCOMPARE(b1.data(268).toInt(), 1);
    // Role 278 is for writing a category; reading it gives nothing.
    QVERIFY(!b1.data(278).isValid());
    QVERIFY(!b1.data(0).isValid());
    // Set to true beforehand, so the false checked below must come from the conversion.
    bool ok = true;
    itemDataToEuro(QVariant(), &ok);
    QVERIFY(!ok);

    // 276 keeps the flag but answers false and emits nothing.
    QVERIFY(!m.setData(b1, true, 276));
    // The value was stored although setData() returned false, so a caller must not take that
    // result to mean that nothing changed.
    QVERIFY(b1.data(276).toBool());
    QCOMPARE(spy.count(), 0);
    // 278 needs id and name.
    QVERIFY(!m.setData(b1, QStringList{QStringLiteral("2060000")}, 278));
    // A list with the id alone is turned down as a whole, without a signal.
    QCOMPARE(spy.count(), 0);
    QVERIFY(m.setData(b1, QStringList{QStringLiteral("2060000"), QStringLiteral("Bank")}, 278));
    QCOMPARE(spy.count(), 1);
    // The signal carries the booking after the change, so a receiver needs no second look into the
    // model.
    QCOMPARE(spy.last().first().value<BoxItem>().getCategory(), QStringLiteral("2060000"));
    // 270 emits with the changed item.
    QVERIFY(m.setData(b1, true, 270));
    // The spy counts on from the category change, so 2 means one further signal.
    QCOMPARE(spy.count(), 2);
    QVERIFY(spy.last().first().value<BoxItem>().isAssigned());
}

void TestBookingOverviewModel::bookingIndexes()
{
    const BookingOverviewModel m(twoItems(), categories());
    const QModelIndex wohnen = child(m, group(m, GROUP_FUER_MEINE_STEUER), QStringLiteral("2010000"));
    // Reverse row order; back into row order with the reversing reader.
    QCOMPARE(ids(m.bookingIndexes(wohnen)), (QStringList{"r1", "b1"}));
    // reversedIndexes() turns the list round, which gives the order seen on screen.
    QCOMPARE(ids(reversedIndexes(m.bookingIndexes(wohnen))), (QStringList{"b1", "r1"}));
    // A group lists only its direct bookings, not those of its categories again.
    QCOMPARE(ids(m.bookingIndexes(group(m, GROUP_ALLE_BUCHUNGEN))), (QStringList{"r1", "b1"}));
    // r1 has two rows in this group, under Wohnen and directly below the heading, and is counted
    // once.
    QCOMPARE(m.bookingCount(group(m, GROUP_UNGEPRUEFTE_BELEGE)), 1);
    // An invalid index does not stand for the whole tree here; it gives an empty list.
    QVERIFY(m.bookingIndexes(QModelIndex()).isEmpty());
}

void TestBookingOverviewModel::textFilter()
{
    BookingOverviewModel m(twoItems(), categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    QSignalSpy changed(&f, &BookingOverviewFilterModel::filterChanged);
    QSignalSpy reset(&f, &BookingOverviewFilterModel::filterReseted);
    f.updateTextFilter(QStringLiteral("Miete"));
    // The typed text is used as a wildcard pattern with a star added at the end.
    QCOMPARE(f.filterRegExp().pattern(), QStringLiteral("Miete*"));
    QCOMPARE(changed.count(), 1);
    const QModelIndex alle = group(f, GROUP_ALLE_BUCHUNGEN);
    // A category Miete exists, but no booking is filed under it and neither booking contains the
    // word, so nothing is found.
    QCOMPARE(f.bookingCount(alle), 0);
    // The parent's name counts: "wohnen" finds both under the Wohnen entry.
    f.updateTextFilter(QStringLiteral("wohn"));
    QCOMPARE(f.bookingCount(child(f, group(f, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2010000"))), 2);
    f.updateTextFilter(QStringLiteral("750"));
    // The amount is searched as it is shown: "750" is found in "-750,00 €".
    QCOMPARE(f.bookingCount(group(f, GROUP_ALLE_BUCHUNGEN)), 1);
    f.updateTextFilter(QString());
    // Clearing the text is reported by filterReseted, where setting one is reported by
    // filterChanged.
    QCOMPARE(reset.count(), 1);
    QVERIFY(f.filterRegExp().pattern().isEmpty());
    QCOMPARE(f.bookingCount(group(f, GROUP_ALLE_BUCHUNGEN)), 2);
    // Wildcards typed by the user keep their meaning.
    f.updateTextFilter(QStringLiteral("01.0?.2018"));
    // In a wildcard pattern the dot is an ordinary character and the question mark one arbitrary
    // character: 01.02.2018 of b1 fits, 04.03.2018 of r1 does not.
    QCOMPARE(f.bookingCount(group(f, GROUP_ALLE_BUCHUNGEN)), 1);
}

void TestBookingOverviewModel::bracketsAreLiteral()
{
    QList<ItemData> data = twoItems();
    BoxItem k = item(BoxItem::TypeBooking, "k1", "2060000", "Bank", -300, QDate(2018, 6, 1));
    k.setPurpose({QStringLiteral("Gebühr [Juni]")});
    data << ItemData(ItemData::BookingData, k, {});
    BookingOverviewModel m(data, categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    // An opening bracket would start a character set in a wildcard pattern, and "[Juni" would be
    // invalid. Taken as a set, "[Juni]" would match a single n and so find the two Wohnen bookings
    // as well, giving 3 instead of 1.
    for (const QString& text : {QStringLiteral("[Juni"), QStringLiteral("Juni]"), QStringLiteral("[Juni]")}) {
        f.updateTextFilter(text);
        QVERIFY2(f.filterRegExp().isValid(), qPrintable(text));
        QCOMPARE(f.bookingCount(group(f, GROUP_ALLE_BUCHUNGEN)), 1);
    }
}

void TestBookingOverviewModel::plainTextIgnoresCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("as typed") << QStringLiteral("Gebühr") << 1;
    QTest::newRow("upper case with umlaut") << QStringLiteral("GEBÜHR") << 1;
    QTest::newRow("lower case") << QStringLiteral("gebühr juni") << 1;
    // The booking below carries the category name "Konto", so this text can be found only through
    // the name of the Bank entry above it.
    QTest::newRow("category name of the parent") << QStringLiteral("BANK") << 1;
    // The text goes on beyond the stored word, so a search that accepted a matching beginning
    // would wrongly count 1.
    QTest::newRow("no match") << QStringLiteral("gebühren") << 0;
}

void TestBookingOverviewModel::plainTextIgnoresCase()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    // The id files the booking under Bank while its own category name says otherwise, which keeps
    // the two sources of a match apart.
    BoxItem k = item(BoxItem::TypeBooking, "k1", "2060000", "Konto", -300, QDate(2018, 6, 1));
    k.setPurpose({QStringLiteral("Gebühr Juni")});
    QCOMPARE(bankBookingsFound(k, text), count);
}

// Letter case is folded one character at a time as QString::toCaseFolded
// does: umlauts and the capital sharp s fold, nothing is transliterated.
void TestBookingOverviewModel::plainTextFolding_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("umlaut, upper case typed") << QStringLiteral("Müller") << QStringLiteral("MÜLLER") << 1;
    QTest::newRow("umlaut, upper case stored") << QStringLiteral("MÜLLER GMBH") << QStringLiteral("müller") << 1;
    // The match begins inside the first word and runs across the space into the second; word
    // limits play no part.
    QTest::newRow("mixed case inside") << QStringLiteral("Bäckerei Özdemir") << QStringLiteral("REI öZ") << 1;
    QTest::newRow("umlaut not transliterated") << QStringLiteral("Müller") << QStringLiteral("mueller") << 0;
    QTest::newRow("umlaut is not its base letter") << QStringLiteral("Müller") << QStringLiteral("muller") << 0;
    QTest::newRow("sharp s") << QStringLiteral("Straße") << QStringLiteral("STRAßE") << 1;
    QTest::newRow("capital sharp s") << QStringLiteral("Straße") << QStringLiteral("STRAẞE") << 1;
    QTest::newRow("capital sharp s stored") << QStringLiteral("GROẞHANDEL") << QStringLiteral("großhandel") << 1;
    QTest::newRow("sharp s is not ss") << QStringLiteral("Straße") << QStringLiteral("strasse") << 0;
    // Found in the amount, not in the person: -300 cents are shown as "-3,00 €".
    QTest::newRow("euro sign of the amount") << QStringLiteral("Kiosk") << QStringLiteral("3,00 €") << 1;
    // Case folding brings the capital, the small and the final sigma to the same letter, so the
    // form at the end of a word does not matter.
    QTest::newRow("greek final sigma") << QStringLiteral("ΟΔΟΣ") << QStringLiteral("οδος") << 1;
    // These characters take two UTF-16 units each. Folding has to read the pair as one character,
    // since a unit by itself has no lower case.
    QTest::newRow("beyond the basic plane") << QStringLiteral("Firma \U00010400") << QStringLiteral("\U00010428") << 1;
    // The search compares code units, so the first half of a pair is found inside the whole
    // character.
    QTest::newRow("half of a surrogate pair") << QStringLiteral("Firma \U00010400") << QString(QChar(0xD801)) << 1;
}

void TestBookingOverviewModel::plainTextFolding()
{
    QFETCH(QString, person);
    QFETCH(QString, text);
    QFETCH(int, count);
    BoxItem k = item(BoxItem::TypeBooking, "k1", "2060000", "Konto", -300, QDate(2018, 6, 1));
    k.setPerson(person);
    QCOMPARE(bankBookingsFound(k, text), count);
}

// The folded search text is the search text folded by QString::toCaseFolded,
// for every character there is.
void TestBookingOverviewModel::foldedTextOfEveryCharacter()
{
    // One long text with the characters from 0x20 up to the last code point, so a single booking
    // covers the whole folding table.
    QString all;
    for (uint c = 0x20; c <= 0x10FFFF; ++c) {
        // Surrogate code points are no characters by themselves. The semicolon is left out too;
        // the search text ends its fields with three of them.
        if (QChar::isSurrogate(c) || c == ';')
            continue;
        // Above 0xFFFF a character is stored as two units, the high one first: 0x10400 becomes
        // 0xD801 and 0xDC00.
        if (QChar::requiresSurrogates(c)) {
            all += QChar(QChar::highSurrogate(c));
            all += QChar(QChar::lowSurrogate(c));
        } else {
            all += QChar(c);
        }
    }
    BoxItem b = item(BoxItem::TypeBooking, "x", "2060000", "Bank", 100, QDate(2018, 1, 2));
    b.setPurpose({all});
    const BookingOverviewModel m({ItemData(ItemData::BookingData, b, {})}, categories());
    const QModelIndex i = child(m, group(m, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2060000"), ItemData::BookingData);
    const BookingOverviewItem* node = m.itemOf(i);
    QVERIFY(node);
    // The whole text is compared, so a character folded to a different length would show up as
    // well as a wrong letter.
    QVERIFY(node->foldedSearchText() == node->searchText().toCaseFolded());
}

// A booking changed through one of its rows is searched with its own
// category and use; its other rows keep the booking as it came.
void TestBookingOverviewModel::changedBookingIsFilteredOnItsOwn()
{
    BookingOverviewModel m(twoItems(), categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    const QModelIndex alle = group(m, GROUP_ALLE_BUCHUNGEN);
    // This is the row of b1 directly under the group. b1 has another row under the Wohnen entry,
    // and that one is not touched by the changes below.
    const QModelIndex direct = child(m, alle, QStringLiteral("2010000"), ItemData::BookingData);
    QCOMPARE(direct.data(279).toString(), QStringLiteral("b1"));
    f.updateTextFilter(QStringLiteral("bank"));
    // Neither booking carries the name Bank yet, which makes the hit further down the result of
    // the change.
    QCOMPARE(f.bookingCount(group(f, GROUP_ALLE_BUCHUNGEN)), 0);
    QVERIFY(m.setData(direct, QStringList{QStringLiteral("2060000"), QStringLiteral("Bank")}, 278));
    // Setting the text again has the rows judged with the changed category; the other letter case
    // makes no difference to the match.
    f.updateTextFilter(QStringLiteral("BANK"));
    QCOMPARE(ids(f.bookingIndexes(group(f, GROUP_ALLE_BUCHUNGEN))), QStringList{QStringLiteral("b1")});
    const QModelIndex wohnen = child(f, group(f, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2010000"));
    // The row of b1 under Wohnen still holds the old category and its parent is Wohnen, so the
    // search for Bank does not find it.
    QCOMPARE(f.bookingCount(wohnen), 0);
    // Used only through the changed row: only that row passes "used".
    f.updateTextFilter(QString());
    QVERIFY(m.setData(direct, true, 270));
    // Usage 0 lets assigned bookings through.
    f.setUsageFilter(0);
    QCOMPARE(ids(f.bookingIndexes(group(f, GROUP_ALLE_BUCHUNGEN))), QStringList{QStringLiteral("b1")});
    QCOMPARE(f.bookingCount(child(f, group(f, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2010000"))), 0);
}

void TestBookingOverviewModel::usageAndAccount()
{
    QList<ItemData> data = twoItems();
    // b1 is assigned, r1 is not, and i1 is an info booking on another account, so each usage
    // setting below lets a different booking or set of bookings pass.
    data[0].item.setAssigned(true);
    BoxItem info = item(BoxItem::TypeBooking, "i1", "2010000", "Wohnen", -100, QDate(2018, 7, 1));
    info.setInfoBookingType(2);
    info.setAccountID(QStringLiteral("DE02"));
    data << ItemData(ItemData::BookingData, info, {});
    BookingOverviewModel m(data, categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    QSignalSpy reset(&f, &BookingOverviewFilterModel::filterReseted);
    // The group is looked up on every call, since an index kept from before a filter change might
    // no longer be valid.
    const auto count = [&] { return f.bookingCount(group(f, GROUP_ALLE_BUCHUNGEN)); };
    QCOMPARE(count(), 3);
    f.setUsageFilter(1);
    QCOMPARE(count(), 1);  // the assigned one and the info booking hidden
    QCOMPARE(ids(f.bookingIndexes(group(f, GROUP_ALLE_BUCHUNGEN))), QStringList{QStringLiteral("r1")});
    f.setUsageFilter(1);
    QCOMPARE(reset.count(), 1);  // the same usage again refilters nothing
    f.setUsageFilter(0);
    // b1 is the only assigned booking.
    QCOMPARE(count(), 1);
    // Usage 2 sets no limit on the use, so the count that follows depends on the account alone and
    // finds i1.
    f.setUsageFilter(2);
    f.setAccountFilter(QStringLiteral("DE02"));
    QCOMPARE(f.accountFilter(), QStringLiteral("DE02"));
    QCOMPARE(count(), 1);
    // The category rows stay, with count 0.
    f.setUsageFilter(0);
    const QModelIndex wohnen = child(f, group(f, GROUP_FUER_MEINE_STEUER), QStringLiteral("2010000"));
    QVERIFY(wohnen.isValid());
    // Both filters hold together: the DE02 booking is not assigned, and the assigned one is on
    // DE01. The entry stays so that the tree keeps its shape while filtering.
    QCOMPARE(f.bookingCount(wohnen), 0);
}

// The overview's help page names the groups by the names the overview
// shows, each one it shows and none it does not have.
void TestBookingOverviewModel::helpNamesTheGroupsShown()
{
    // The page is read from the source directory, which need not be there where the tests run.
    QuonTest::skipWithoutSourceTree();
    QFile page(QuonTest::sourceDir() + QStringLiteral("/resources/help/quonhilfe/tech/miravel_zorvane.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QStringList named;
    // Captures the text of bold elements with this class, up to the next tag. Inside this test the
    // name hides the helper group().
    static const QRegularExpression group(QStringLiteral("<b class=\"gruppe\">([^<]+)</b>"));
    for (auto m = group.globalMatch(html); m.hasNext();)
        named << m.next().captured(1);
    BookingOverviewModel m(twoItems(), categories());
    QStringList shown;
    for (int r = 0; r < m.rowCount(); ++r)
        shown << m.index(r, 0).data(259).toString();
    // With no name found the loop below would have nothing to check and the test would pass
    // without saying anything.
    QVERIFY(!named.isEmpty());
    for (const QString& n : qAsConst(named))
        QVERIFY2(shown.contains(n), qPrintable(n));
    // The way back is looser: a group shown may also be named in plain bold without the class, but
    // the name has to match to the letter.
    for (const QString& g : qAsConst(shown))
        QVERIFY2(named.contains(g) || html.contains(QStringLiteral("<b>") + g + QStringLiteral("</b>")), qPrintable(g));
}

void TestBookingOverviewModel::groupsAndCategoriesOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("descending") << int(Qt::DescendingOrder);
    QTest::newRow("ascending") << int(Qt::AscendingOrder);
}

// Both directions are expected to give the same lists: the sort order applies to the bookings,
// while groups and category entries keep a fixed order of their own.
void TestBookingOverviewModel::groupsAndCategoriesOrder()
{
    QFETCH(int, order);
    BookingOverviewModel m(twoItems(), categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    QSignalSpy sorted(&f, &BookingOverviewFilterModel::sortChanged);
    f.updateSorting(BookingOverviewFilterModel::SortAmount, Qt::SortOrder(order));
    QCOMPARE(sorted.count(), 1);
    QStringList groups;
    for (int r = 0; r < f.rowCount(); ++r)
        groups << f.index(r, 0).data(259).toString();
    // This is not the order of the model, which begins with the unchecked receipts; the proxy puts
    // the groups in the order they are shown.
    QCOMPARE(groups, (QStringList{"Für meine Steuer", "Noch zu prüfen", "Nicht für meine Steuer", "Alle Buchungen",
                                  "Ungeprüfte Belege"}));
    QStringList names;
    const QModelIndex alle = group(f, GROUP_ALLE_BUCHUNGEN);
    for (int r = 0; r < f.rowCount(alle); ++r)
        if (f.index(r, 0, alle).data(257).toInt() == ItemData::CategoryEntry)
            names << f.index(r, 0, alle).data(259).toString();
    // Entries go by name, although Wohnen comes first in the category tree. A comparison that
    // ignored the direction would turn this list round when descending.
    QCOMPARE(names, (QStringList{"Bank", "Nicht kategorisiert", "Wohnen"}));
}

void TestBookingOverviewModel::equalAmountsStable()
{
    QList<ItemData> data;
    // Three equal amounts, so their order among themselves depends on the tie rule alone.
    for (const char* id : {"e1", "e2", "e3"})
        data << ItemData(ItemData::BookingData, item(BoxItem::TypeBooking, id, "2060000", "Bank", -500, QDate(2018, 1, 1)), {});
    data << ItemData(ItemData::BookingData, item(BoxItem::TypeBooking, "big", "2060000", "Bank", 900, QDate(2018, 1, 1)), {});
    BookingOverviewModel m(data, categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    const auto bookings = [&] { return bookingIdsUnder(f, child(f, group(f, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2060000"))); };
    f.updateSorting(BookingOverviewFilterModel::SortAmount, Qt::AscendingOrder);
    // Ties follow the order of the model when ascending.
    QCOMPARE(bookings(), (QStringList{"e1", "e2", "e3", "big"}));
    f.updateSorting(BookingOverviewFilterModel::SortAmount, Qt::DescendingOrder);
    // Descending is the exact mirror, ties included. A stable sort by amount alone would leave e1,
    // e2, e3 in their old order, so the row has to be part of the comparison.
    QCOMPARE(bookings(), (QStringList{"big", "e3", "e2", "e1"}));
}

// Sorted by purpose, the purpose lines count as one text: where one line
// ends does not matter, equal texts keep the model order, and a text sorts
// before its longer continuations.
void TestBookingOverviewModel::purposeSortsAsJoined()
{
    // The ids show where the lines end: "ab-c" has the lines ab and c, "a-b-c-" has a last, empty
    // line. Three of the others join to the same "abc" as the plain one.
    const QList<QPair<const char*, QStringList>> purposes{
        {"abd", {"a", "bd"}}, {"ab-c", {"ab", "c"}}, {"a-bc", {"a", "bc"}}, {"abc", {"abc"}},
        {"ab", {"ab"}},       {"none", {}},          {"Abc", {"Abc"}},      {"a-b-c-", {"a", "b", "c", ""}},
        {"umlaut", {"ä"}},
    };
    QList<ItemData> data;
    for (const auto& p : purposes) {
        BoxItem b = item(BoxItem::TypeBooking, QString::fromLatin1(p.first), "2060000", "Bank", -500, QDate(2018, 1, 1));
        b.setPurpose(p.second);
        data << ItemData(ItemData::BookingData, b, {});
    }
    BookingOverviewModel m(data, categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    const auto bookings = [&] { return bookingIdsUnder(f, child(f, group(f, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2060000"))); };
    f.updateSorting(BookingOverviewFilterModel::SortPurpose, Qt::AscendingOrder);
    // No purpose counts as the empty text and comes first, and upper case comes before lower case.
    // The four forms of "abc" keep the order of the list above, after their prefix "ab" and before
    // "abd"; the umlaut has a higher code unit than the plain letters.
    QCOMPARE(bookings(), (QStringList{"none", "Abc", "ab", "ab-c", "a-bc", "abc", "a-b-c-", "abd", "umlaut"}));
    f.updateSorting(BookingOverviewFilterModel::SortPurpose, Qt::DescendingOrder);
    // Again the full mirror, with the four equal texts in reverse as well.
    QCOMPARE(bookings(), (QStringList{"umlaut", "abd", "a-b-c-", "abc", "a-bc", "ab-c", "ab", "Abc", "none"}));
}

// Sorted by person: by UTF-16 code unit (upper case first), equal names in
// row order, a booking without a person first; the sub-category's row
// before the bookings in either order.
void TestBookingOverviewModel::personSortsByCodeUnit()
{
    QList<ItemData> data;
    // p2 and p5 have the same name to test ties, and p3 has none at all.
    const QList<QPair<const char*, QString>> people{{"p1", QStringLiteral("Bäcker")}, {"p2", QStringLiteral("Apotheke")},
                                                    {"p3", QString()},                {"p4", QStringLiteral("apotheke")},
                                                    {"p5", QStringLiteral("Apotheke")}};
    for (const auto& p : people) {
        BoxItem b = item(BoxItem::TypeBooking, QString::fromLatin1(p.first), "2010000", "Wohnen", -500, QDate(2018, 1, 1));
        b.setPerson(p.second);
        data << ItemData(ItemData::BookingData, b, {});
    }
    // First in the model, but filed under a category that comes later.
    BoxItem bank = item(BoxItem::TypeBooking, QStringLiteral("b0"), "2060000", "Bank", -500, QDate(2018, 1, 1));
    bank.setPerson(QStringLiteral("Apotheke"));
    // Put in front so that b0 is the first booking given. If ties followed the input, it would
    // come before p2 and p5 under the group.
    data.prepend(ItemData(ItemData::BookingData, bank, {}));
    BookingOverviewModel m(data, categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    // Bookings are written by id and entries by name, so one list shows where the sub-category
    // stands among the bookings.
    const auto rows = [&] {
        QStringList out;
        const QModelIndex wohnen = child(f, group(f, GROUP_FUER_MEINE_STEUER), QStringLiteral("2010000"));
        for (int r = 0; r < f.rowCount(wohnen); ++r) {
            const QModelIndex i = f.index(r, 0, wohnen);
            out << (i.data(257).toInt() == ItemData::BookingData ? i.data(279).toString() : i.data(259).toString());
        }
        return out;
    };
    f.updateSorting(BookingOverviewFilterModel::SortPerson, Qt::AscendingOrder);
    // B is 0x42 and a is 0x61, so "Bäcker" comes before "apotheke"; a comparison that followed the
    // language would put it last.
    QCOMPARE(rows(), (QStringList{"Miete", "p3", "p2", "p5", "p1", "p4"}));
    // Directly under the group the rows come category by category.
    QCOMPARE(ids(reversedIndexes(f.bookingIndexes(group(f, GROUP_ALLE_BUCHUNGEN)))),
             (QStringList{"p3", "p2", "p5", "b0", "p1", "p4"}));
    // The bookings turn round, but Miete stays on top: an entry goes before bookings in both
    // directions.
    f.updateSorting(BookingOverviewFilterModel::SortPerson, Qt::DescendingOrder);
    QCOMPARE(rows(), (QStringList{"Miete", "p4", "p1", "p5", "p2", "p3"}));
}

void TestBookingOverviewModel::sortedRowsAsPlainProxy_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("order");
    // Runs over the values of the enumeration from SortDate to SortCategory, so a key added
    // between them is tested without a change here, provided the values stay consecutive.
    for (int key = BookingOverviewFilterModel::SortDate; key <= BookingOverviewFilterModel::SortCategory; ++key)
        for (int order : {int(Qt::AscendingOrder), int(Qt::DescendingOrder)})
            QTest::addRow("%s %s", QMetaEnum::fromType<BookingOverviewFilterModel::Sort>().valueToKey(key),
                          order == Qt::AscendingOrder ? "auf" : "ab")
                << key << order;
}

// Under every sort and through a row of filter changes the rows shown, and
// their order, are those of a plain proxy that sorts again each time; also
// after the bookings below are replaced by others.
void TestBookingOverviewModel::sortedRowsAsPlainProxy()
{
    QFETCH(int, key);
    QFETCH(int, order);
    auto model = std::make_unique<BookingOverviewModel>(mixedBookings(60, 0), categories());
    BookingOverviewFilterModel f;
    ReferenceProxy reference;
    f.setSourceModel(model.get());
    f.updateSorting(BookingOverviewFilterModel::Sort(key), Qt::SortOrder(order));
    // Brings the reference up to the present settings first, then lists both trees. The step name
    // is logged because the check itself would only report a false value.
    const auto same = [&](const char* step) {
        reference.follow(f);
        QVector<const void*> ours, theirs;
        shownNodes(f, QModelIndex(), ours);
        shownNodes(reference, QModelIndex(), theirs);
        if (ours != theirs)
            qWarning("different rows after: %s", step);
        // Two empty trees would be equal without proving anything, so an empty result fails too.
        return ours == theirs && !ours.isEmpty();
    };
    QVERIFY(same("sort"));
    f.updateTextFilter(QStringLiteral("miete"));
    QVERIFY(same("text filter"));
    f.setUsageFilter(0);
    QVERIFY(same("usage filter"));
    // The filters add up: at this point text, usage and account all apply at once.
    f.setAccountFilter(QStringLiteral("DE02"));
    QVERIFY(same("account filter"));
    f.updateTextFilter(QString());
    // The text was cleared before this; usage 2 and an empty account lift the other two limits, so
    // the full tree is compared again, now after the proxy has been through several filters.
    f.setUsageFilter(2);
    f.setAccountFilter(QString());
    QVERIFY(same("filters cleared"));
    // Other bookings in the same categories, given in another order.
    model = std::make_unique<BookingOverviewModel>(mixedBookings(60, 41), categories());
    // The new model was made before the assignment freed the old one, which was the source of both
    // proxies. The overview proxy gets the new source here, the reference in its next follow(),
    // which compares the two.
    f.setSourceModel(model.get());
    QVERIFY(same("new bookings"));
    f.updateTextFilter(QStringLiteral("apo"));
    QVERIFY(same("text filter on new bookings"));
}

// A row held by a view (its selection, its hidden rows) stays on its
// booking or category through changes of the sort, and an index of the
// model itself finds the same row.
void TestBookingOverviewModel::rowsKeptAcrossSorts()
{
    BookingOverviewModel m(mixedBookings(40, 3), categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    f.updateSorting(BookingOverviewFilterModel::SortAmount, Qt::AscendingOrder);
    const QModelIndex alle = group(f, GROUP_ALLE_BUCHUNGEN);
    // Persistent indexes are kept up to date by the model when rows move; a plain QModelIndex
    // would go on naming the old row number.
    QVector<QPersistentModelIndex> held;
    QVector<const void*> nodes;
    for (int r = 0; r < f.rowCount(alle); r += 7) {
        held << QPersistentModelIndex(f.index(r, 0, alle));
        // The node behind the row is kept as well, because a persistent index could stay valid and
        // yet end up on another booking.
        nodes << f.mapToSource(f.index(r, 0, alle)).internalPointer();
    }
    // Guards the loop below: with hardly any rows held, it would pass almost without checking.
    QVERIFY(held.size() > 4);
    // Key and direction change in every step but one that keeps neither, so the rows are moved
    // about thoroughly before the last check.
    for (const auto& [key, order] : {std::pair{BookingOverviewFilterModel::SortPurpose, Qt::DescendingOrder},
                                     std::pair{BookingOverviewFilterModel::SortPerson, Qt::AscendingOrder},
                                     std::pair{BookingOverviewFilterModel::SortDate, Qt::DescendingOrder}}) {
        f.updateSorting(key, order);
        for (int k = 0; k < held.size(); ++k) {
            QVERIFY(held.at(k).isValid());
            // The row number may differ after the sort; the node behind it may not.
            QCOMPARE(f.mapToSource(held.at(k)).internalPointer(), nodes.at(k));
        }
    }
    // The model's own index of a booking maps to the row that shows it.
    const QModelIndex modelRow = child(m, group(m, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2060000"), ItemData::BookingData);
    QVERIFY(modelRow.isValid());
    // The index comes from the model and has not passed through the proxy before, so the proxy has
    // to find its row by itself, under the sort set last.
    const QModelIndex shown = f.mapFromSource(modelRow);
    QVERIFY(shown.isValid());
    QCOMPARE(f.mapToSource(shown).internalPointer(), modelRow.internalPointer());
    QCOMPARE(shown.data(279).toString(), modelRow.data(279).toString());
}

// Sorted by category name, a booking that is given another category takes
// its new place with the next change of a filter.
void TestBookingOverviewModel::categoryOrderFollowsAChange()
{
    QList<ItemData> data;
    data << ItemData(ItemData::BookingData, item(BoxItem::TypeBooking, "w1", "2010000", "Wohnen", -100, QDate(2018, 1, 1)), {})
         << ItemData(ItemData::BookingData, item(BoxItem::TypeBooking, "w2", "2010000", "Wohnen", -200, QDate(2018, 1, 2)), {})
         << ItemData(ItemData::BookingData, item(BoxItem::TypeBooking, "b1", "2060000", "Bank", -300, QDate(2018, 1, 3)), {});
    BookingOverviewModel m(data, categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    f.updateSorting(BookingOverviewFilterModel::SortCategory, Qt::AscendingOrder);
    const auto direct = [&] { return bookingIdsUnder(f, group(f, GROUP_ALLE_BUCHUNGEN)); };
    // Bank comes before Wohnen by name although b1 was given last; w1 and w2 tie and keep the
    // order of the model.
    QCOMPARE(direct(), (QStringList{"b1", "w1", "w2"}));
    const QModelIndex w1 = child(m, group(m, GROUP_ALLE_BUCHUNGEN), QStringLiteral("2010000"), ItemData::BookingData);
    // The bookings of a category lie next to each other under the group, so w2 is the row after
    // w1; the check that follows makes sure of it.
    const QModelIndex w2 = m.index(w1.row() + 1, 0, w1.parent());
    QCOMPARE(w2.data(279).toString(), QStringLiteral("w2"));
    // The name differs from the one the tree has for id 0. Sorted by "Nicht kategorisiert" the
    // booking would come after Bank, so first place shows that the name in the booking counts.
    QVERIFY(m.setData(w2, QStringList{QStringLiteral("0"), QStringLiteral("Abgaben")}, 278));
    // The text was empty already, but setting it still has to make the proxy take up the new
    // order.
    f.updateTextFilter(QString());
    QCOMPARE(direct(), (QStringList{"w2", "b1", "w1"}));
}

// The ranks of texts against QString's own order: the same rank for equal
// texts, 0 for the empty one, and rank order as QString orders the texts.
void TestBookingOverviewModel::textRanksAsQStringOrders_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("alphabet");
    QTest::addColumn<int>("longest");
    QTest::newRow("few, short") << 9 << 3 << 3;
    QTest::newRow("many equal prefixes") << 3000 << 2 << 12;
    // The alphabet is larger than the list of units in the test, so these texts are drawn from a
    // run of code units instead.
    QTest::newRow("wide code units") << 2000 << 40 << 6;
    QTest::newRow("long texts") << 500 << 4 << 200;
}

void TestBookingOverviewModel::textRanksAsQStringOrders()
{
    QFETCH(int, count);
    QFETCH(int, alphabet);
    QFETCH(int, longest);
    // Letters, an umlaut, half of a surrogate pair and the highest unit.
    const QVector<char16_t> units{u'a', u'B', u'b', u'\u00E4', u'\xD83D', u'\xDE00', u'\xFFFF', u' '};
    // The seed depends on the data row alone, so a failure comes back with the same texts: 9 texts
    // of 3 letters give the seed 282.
    QRandomGenerator rng(uint(count * 31 + alphabet));
    QStringList texts;
    std::u16string buffer;
    std::vector<std::pair<size_t, size_t>> spans;
    for (int i = 0; i < count; ++i) {
        QString t;
        // The upper limit of bounded() is excluded, hence the plus one; a length of 0 is possible
        // and gives empty texts.
        const int len = int(rng.bounded(longest + 1));
        // An alphabet of up to 8 takes the units from the start of the list, so 2 gives a and B. A
        // larger one counts up from 0x20, so 40 gives 0x20 to 0x47.
        for (int k = 0; k < len; ++k)
            t += QChar(alphabet <= units.size() ? units.at(int(rng.bounded(alphabet))) : char16_t(0x20 + rng.bounded(alphabet)));
        texts << t;
        // A span is start and length within the common buffer. It is noted before the text is
        // appended, while the size of the buffer is still the start.
        spans.emplace_back(buffer.size(), size_t(t.size()));
        buffer.append(reinterpret_cast<const char16_t*>(t.utf16()), size_t(t.size()));
    }
    const std::vector<int> ranks = rankTexts(buffer, spans);
    QCOMPARE(int(ranks.size()), count);
    QStringList sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i) {
        const QString& t = texts.at(i);
        // The rank is the place of the first equal text in the sorted list, plus one, and 0 for
        // the empty text. For "", B, a, a, b the ranks are 0, 2, 3, 3, 5: equal texts share a rank
        // and the numbers after them leave a gap.
        const int expected = t.isEmpty() ? 0 : int(std::lower_bound(sorted.begin(), sorted.end(), t) - sorted.begin()) + 1;
        // Compared by hand so that a failure names the text, its rank and the one expected.
        if (ranks[size_t(i)] != expected)
            QFAIL(qPrintable(QStringLiteral("Rang von Text %1: %2 statt %3").arg(i).arg(ranks[size_t(i)]).arg(expected)));
    }
}

void TestBookingOverviewModel::allEntryTitle()
{
    BookingOverviewModel m(twoItems(), categories());
    BookingOverviewFilterModel f;
    f.setSourceModel(&m);
    // The title is a setting of the proxy, so proxies over the same model can show the same entry
    // under different names.
    f.setAllEntryTitle(QStringLiteral("Alle Belege"));
    const QModelIndex alle = group(f, GROUP_ALLE_BUCHUNGEN);
    QCOMPARE(alle.data(Qt::DisplayRole).toString(), QStringLiteral("Alle Belege"));
    QCOMPARE(alle.data(259).toString(), QStringLiteral("Alle Belege"));
    QCOMPARE(group(f, GROUP_FUER_MEINE_STEUER).data(259).toString(), QStringLiteral("Für meine Steuer"));
    // The model keeps its own title. The row number of the proxy fits the model here because the
    // proxy has not been sorted; after a sort the groups stand in another order.
    QCOMPARE(m.index(alle.row(), 0).data(259).toString(), QStringLiteral("Alle Buchungen"));
}

// The search text of a booking: date, amount as the amount role shows it,
// purpose lines, person and category name, each ended by ";;;", and the
// same text for every node of the booking.
void TestBookingOverviewModel::searchTextOfEachBooking_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<bool>("noAmount");
    QTest::addColumn<QDate>("date");
    QTest::newRow("zero") << qint64(0) << false << QDate(2018, 1, 2);
    QTest::newRow("one cent") << qint64(-1) << false << QDate(2018, 12, 31);
    QTest::newRow("thousands") << qint64(-123456) << false << QDate(2018, 3, 4);
    // Over a hundred million euros, to get more than one thousands separator, and a year that
    // needs padding to four digits.
    QTest::newRow("millions") << qint64(12345678901) << false << QDate(999, 3, 4);
    // Neither value is set here; the fields stay in the search text with their separators, so the
    // later ones keep their place.
    QTest::newRow("no amount, no date") << qint64(0) << true << QDate();
}

void TestBookingOverviewModel::searchTextOfEachBooking()
{
    QFETCH(qint64, cents);
    QFETCH(bool, noAmount);
    QFETCH(QDate, date);
    // An unchecked receipt stands in one group more than a booking would, which gives more nodes
    // to compare.
    BoxItem b = item(BoxItem::TypeReceipt, "x", "2010000", "Wohnen", 0, date);
    b.setAmount(noAmount ? EuroType() : EuroType::fromCents(cents));
    b.setPurpose({QStringLiteral("Miete März"), QStringLiteral("Ref 7")});
    b.setPerson(QStringLiteral("Hausverwaltung Süd"));
    const BookingOverviewModel m({ItemData(ItemData::BookingData, b, {})}, categories());
    // The purpose lines are joined with a space here, while the sort by purpose joins them without
    // one. The amount comes from the same getText() call the text is expected to match, separators
    // and sign included.
    const QString expected = (date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString())
                             + QStringLiteral(";;;") + b.getAmount().getText(2, 12)
                             + QStringLiteral(";;;Miete März Ref 7;;;Hausverwaltung Süd;;;Wohnen;;;");
    int nodes = 0;
    // A std::function, because the lambda has to call itself for the children.
    const std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
        for (int r = 0; r < m.rowCount(parent); ++r) {
            const QModelIndex i = m.index(r, 0, parent);
            const BookingOverviewItem* node = m.itemOf(i);
            if (node->type() == ItemData::BookingData) {
                ++nodes;
                // Asked before searchText() is called on this node, so the folded text has to come
                // out right without it.
                QCOMPARE(node->foldedSearchText(), expected.toCaseFolded());
                QCOMPARE(node->searchText(), expected);
            }
            visit(i);
        }
    };
    visit(QModelIndex());
    // Without this count a tree with no bookings would pass, since the comparisons above would not
    // run.
    QCOMPARE(nodes, 6); // unchecked receipt: twice in each of three groups
}

// A booking no category was found for is open: it stands under "Noch zu
// prüfen", never under "Nicht für meine Steuer" with those judged not
// relevant, and each group counts only its own.
void TestBookingOverviewModel::openBookingsApartFromNotRelevant()
{
    // A copy of the shared tree; its last top category, which holds the uncategorised entry, gets
    // a second entry for what is not relevant to tax.
    QVector<BookingTaxCategory> tree = categories();
    tree.last().subCategories.append(
        {BoxItem::TaxCategory_SteuerlicheNichtRelevant, QStringLiteral("Steuerlich nicht relevant"), {}});
    const QList<ItemData> data = {
        ItemData(ItemData::BookingData, item(BoxItem::TypeBooking, "b1", "2010000", "Wohnen", -75000, QDate(2018, 2, 1)), {}),
        ItemData(ItemData::BookingData,
                 item(BoxItem::TypeBooking, "o1", BoxItem::TaxCategory_Unkategorisiert, "Nicht kategorisiert", -2000,
                      QDate(2018, 2, 2)),
                 {}),
        ItemData(ItemData::BookingData,
                 item(BoxItem::TypeBooking, "o2", BoxItem::TaxCategory_Unkategorisiert, "Nicht kategorisiert", -3000,
                      QDate(2018, 2, 3)),
                 {}),
        ItemData(ItemData::BookingData,
                 item(BoxItem::TypeBooking, "n1", BoxItem::TaxCategory_SteuerlicheNichtRelevant,
                      "Steuerlich nicht relevant", -4000, QDate(2018, 2, 4)),
                 {})};
    const BookingOverviewModel m(data, tree);
    const QModelIndex open = group(m, GROUP_NOCH_ZU_PRUEFEN);
    const QModelIndex notRelevant = group(m, GROUP_NICHT_FUER_MEINE_STEUER);
    const QModelIndex mine = group(m, GROUP_FUER_MEINE_STEUER);
    QVERIFY(open.isValid() && notRelevant.isValid() && mine.isValid());
    QCOMPARE(open.data(259).toString(), QStringLiteral("Noch zu prüfen"));
    // Both uncategorised bookings stand directly under the group in the order given, besides their
    // rows under the entry.
    QCOMPARE(bookingIdsUnder(m, open), (QStringList{"o1", "o2"}));
    QCOMPARE(bookingIdsUnder(m, notRelevant), QStringList{"n1"});
    QCOMPARE(bookingIdsUnder(m, mine), QStringList{"b1"});
    // Two bookings with two rows each still count as 2.
    QCOMPARE(m.bookingCount(open), 2);
    QCOMPARE(m.bookingCount(notRelevant), 1);
    // The entry itself must be missing here, not just empty, or the overview would offer the same
    // category in two groups.
    QVERIFY(!child(m, notRelevant, BoxItem::TaxCategory_Unkategorisiert).isValid());
    QVERIFY(child(m, open, BoxItem::TaxCategory_Unkategorisiert).isValid());
    // All bookings still hold all four.
    QCOMPARE(m.bookingCount(group(m, GROUP_ALLE_BUCHUNGEN)), 4);
}

QUON_TEST(TestBookingOverviewModel)
#include "tst_bookingoverviewmodel.moc"

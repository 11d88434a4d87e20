// The overview's main page: the page shown first by the services, the
// action-bar widgets by tab, the search text left behind on a tab switch,
// the category lookup, items of an unknown category, and the settings.
#include "servicesfixture.h"

#include <platform/system/log.h>
#include <platform/widgets/segmentedcontrol.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewpages.h>
#include <services/finance/overview/bookingoverviewtoolbar.h>
#include <services/finance/overview/documentspage.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace KLT;
using namespace ServicesFixture;

// Builds a real main page over the Services fixture and checks which page, model and widgets it
// brings up, and what state it leaves behind. The fixture is made before the page in the tests
// that build one, so it is destroyed after it. Much is checked through BookingOverviewShared, a
// single instance that hands out the filter model in use, so a switch of tab has to move that
// model along with the page. The category lookup and the mapping of items are static and are
// called without a page.
class TestBookingOverviewMainpage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls cleanup() after each test function and data row, so a category remembered by
    // one page does not decide what the next one selects.
    void cleanup() { lastSelectedCategoryId.clear(); }
    void pageByServices_data();
    void pageByServices();
    void actionBarWidgetsByTab_data();
    void actionBarWidgetsByTab();
    void tabSwitchClearsTheSearchOfThePageLeft();
    void categoryLookup_data();
    void categoryLookup();
    void unknownCategoryListedAsUncategorised();
    void modelChangeReachesTheDialogAsOneItem();
};

void TestBookingOverviewMainpage::pageByServices_data()
{
    QTest::addColumn<int>("services");
    QTest::addColumn<int>("page");
    // The page is an index into the page stack: 0 shows receipts and bookings together, 1 the
    // receipts, 2 the bookings.
    QTest::newRow("document box only") << 2 << 1;
    QTest::newRow("banking only") << 1 << 2;
    QTest::newRow("both") << 0 << 0;
    // With no service at all the bookings page comes up, as with banking only.
    QTest::newRow("neither") << -1 << 2;
}

void TestBookingOverviewMainpage::pageByServices()
{
    QFETCH(int, services);
    QFETCH(int, page);
    Services s(services);
    BookingOverviewMainpage main;
    QCOMPARE(main.pageStack()->currentIndex(), page);
    // The cast gives null for a widget that is no overview page; the check below stops the test
    // before the pointer is used.
    auto* shown = qobject_cast<BookingOverviewPageBase*>(main.pageStack()->currentWidget());
    QVERIFY(shown && shown->navigation());
    // The page's filter model is the one the toolbar and the text filter work on.
    QCOMPARE(BookingOverviewShared::instance()->currentProxyModel(), shown->navigation()->model());
    QCOMPARE(BookingOverviewShared::instance()->initialModel(), main.model());
    // The angle brackets tie the match to the whole text of a markup element, so a longer title
    // containing the word would not pass.
    QVERIFY(main.bookingsPage()->navigation()->headerText().contains(QStringLiteral(">Buchungen<")));
    QVERIFY(main.documentsPage()->navigation()->headerText().contains(QStringLiteral(">Belege<")));
}

void TestBookingOverviewMainpage::actionBarWidgetsByTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("receipts and bookings") << 0;
    QTest::newRow("receipts") << 1;
    QTest::newRow("bookings") << 2;
}

void TestBookingOverviewMainpage::actionBarWidgetsByTab()
{
    QFETCH(int, tab);
    Services s(0);
    BookingOverviewMainpage main;
    QWidget bar;
    auto* zoom = new QWidget(&bar);
    auto* forms = new QWidget(&bar);
    auto* add = new QWidget(&bar);
    main.setZoomSlider(zoom);
    main.setEingabemaskeButton(forms);
    main.setBelegHinzufuegenButton(add);
    // Away and back, so that every tab is a real change.
    main.toolbar()->tabs()->setCurrentIndex(tab == 1 ? 2 : 1);
    // The switch before goes to tab 2 when tab 1 is tested and to tab 1 otherwise, so tab 0 is
    // reached as 1, then 0.
    main.toolbar()->tabs()->setCurrentIndex(tab);
    QCOMPARE(main.pageStack()->currentIndex(), tab);
    // isHidden() asks for the widget's own hide flag. isVisible() would be false throughout, since
    // the bar is not shown.
    QCOMPARE(!zoom->isHidden(), tab == 1);
    QCOMPARE(!forms->isHidden(), tab == 1);
    QVERIFY(add->isHidden());  // hidden after any switch
}

void TestBookingOverviewMainpage::tabSwitchClearsTheSearchOfThePageLeft()
{
    Services s(0);
    BookingOverviewMainpage main;
    BookingOverviewFilterModel* left = main.bookingsAndDocumentsPage()->navigation()->model();
    // This index belongs to the unfiltered state. The entry is looked up anew after typing and
    // after the switch, because a filter change can invalidate earlier proxy indexes.
    const QModelIndex all = BookingOverviewShared::findCategoryId(left, QModelIndex(), GROUP_ALLE_BUCHUNGEN);
    const int before = left->bookingCount(all);
    QVERIFY(before > 0);
    // Real key events take the same way as a user's typing; the text matches no booking of the
    // fixture, so the count drops to 0.
    QTest::keyClicks(main.toolbar()->searchField(), QStringLiteral("zzqq"));
    QCOMPARE(left->bookingCount(BookingOverviewShared::findCategoryId(left, QModelIndex(), GROUP_ALLE_BUCHUNGEN)), 0);
    main.toolbar()->tabs()->setCurrentIndex(2);
    QCOMPARE(main.toolbar()->searchField()->text(), QString());
    // The model of the page left is asked, not the current one: if it kept its filter, coming back
    // would show an empty list under an empty search field.
    QCOMPARE(left->bookingCount(BookingOverviewShared::findCategoryId(left, QModelIndex(), GROUP_ALLE_BUCHUNGEN)), before);
    QCOMPARE(BookingOverviewShared::instance()->currentProxyModel(), main.bookingsPage()->navigation()->model());
}

void TestBookingOverviewMainpage::categoryLookup_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("top level") << "1000000" << "Einnahmen";
    QTest::newRow("sub-category of a sub-category") << "1010101" << "Tief";
    // 2010256 stands below Wohnen and also directly below Ausgaben. The one nearer the root wins
    // although the deeper one comes first in the list.
    QTest::newRow("higher level wins") << "2010256" << "Miete oben";
    // 3000001 stands at the same depth under both top categories, so the order of the list
    // decides.
    QTest::newRow("earlier subtree wins") << "3000001" << "Erster";
    // A failed lookup gives back a category with an empty name.
    QTest::newRow("not in the tree") << "7777777" << QString();
}

void TestBookingOverviewMainpage::categoryLookup()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    const BookingTaxCategory deep{"1010101", "Tief", {}};
    const BookingTaxCategory einnahmen{"1000000", "Einnahmen",
                                       {{"1010000", "Lohn", {{"1010100", "Mitte", {deep}}}},
                                        {"3000000", "A", {{"3000001", "Erster", {}}}}}};
    const BookingTaxCategory ausgaben{"2000000", "Ausgaben",
                                      {{"2010000", "Wohnen", {{"2010256", "Miete unten", {}}}},
                                       {"2010256", "Miete oben", {}},
                                       {"3000002", "B", {{"3000001", "Zweiter", {}}}}}};
    const BookingTaxCategory found = BookingOverviewMainpage::findCategory(id, {einnahmen, ausgaben});
    QCOMPARE(found.name, name);
}

void TestBookingOverviewMainpage::unknownCategoryListedAsUncategorised()
{
    QList<BoxItem> items = OverviewFixture::standardItems();
    items << OverviewFixture::item(BoxItem::TypeBooking, "b8", "7654321", "Auch nicht", -100)
          << OverviewFixture::item(BoxItem::TypeBooking, "b9", "1234567", "Gibt es nicht", -100);
    // Lines logged by earlier tests would otherwise count towards the single line expected below.
    KltPlatformApi::LogCapture::clear();
    const QList<ItemData> data = BookingOverviewMainpage::itemsFor(items, OverviewFixture::categories());
    QCOMPARE(data.size(), items.size());
    // One line for both, no assertion per item.
    const QStringList logged = KltPlatformApi::LogCapture::texts().filter(QStringLiteral("Kategorie nicht gefunden"));
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().contains(QStringLiteral("Gibt es nicht (id: 1234567)")));
    QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
    // One entry comes back per item and b9, given last, is still last, so its changed category can
    // be read from the end of the list.
    QCOMPARE(data.last().item.getID(), QStringLiteral("b9"));
    QCOMPARE(data.last().item.getCategory(), BoxItem::TaxCategory_Unkategorisiert);
    QCOMPARE(data.last().category.name, QStringLiteral("Nicht kategorisiert"));
    // On screen: the booking stands in the uncategorised entry.
    Services s(1, items);
    // The page gets the raw items with their unknown ids and has to map them itself; the list
    // mapped above is not handed to it.
    BookingOverviewMainpage main;
    BookingOverviewFilterModel* model = main.bookingsPage()->navigation()->model();
    const QModelIndex group = BookingOverviewShared::findCategoryId(model, QModelIndex(), GROUP_FUER_MEINE_STEUER);
    const QModelIndex none = BookingOverviewShared::findCategoryId(model, QModelIndex(), BoxItem::TaxCategory_Unkategorisiert);
    Q_UNUSED(group);
    QVERIFY(none.isValid());
    QStringList ids;
    for (const QModelIndex& i : model->bookingIndexes(none))
        ids << i.data(BookingOverviewModel::IdRole).toString();
    QVERIFY2(ids.contains(QStringLiteral("b9")), qPrintable(ids.join(',')));
}

void TestBookingOverviewMainpage::modelChangeReachesTheDialogAsOneItem()
{
    Services s(1);
    BookingOverviewMainpage main;
    // The spy stores signal arguments as QVariant, so the list type has to be registered before
    // the spy is made.
    qRegisterMetaType<QList<BoxItem>>("QList<KLT::BoxItem>");
    QSignalSpy changed(&main, &BookingOverviewMainpage::onBookingChanged);
    const QModelIndex entry = BookingOverviewShared::findCategoryId(main.model(), QModelIndex(), GROUP_ALLE_BUCHUNGEN);
    QList<QModelIndex> rows = main.model()->bookingIndexes(entry);
    QVERIFY(!rows.isEmpty());
    // The opposite of the present value is written, so the call is a real change whatever the
    // fixture holds.
    const bool assigned = rows.first().data(BookingOverviewModel::AssignedRole).toBool();
    QVERIFY(main.model()->setData(rows.first(), !assigned, BookingOverviewModel::AssignedRole));
    // One change gives one signal, and the list in it holds just the changed booking.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<QList<BoxItem>>().size(), 1);
}

QUON_TEST(TestBookingOverviewMainpage)
#include "tst_bookingoverviewmainpage.moc"

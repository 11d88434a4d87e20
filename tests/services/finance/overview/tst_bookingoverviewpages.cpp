// The overview pages: the navigation beside the bookings pane, the
// all-entry title of each page, the splitter sizes a page takes, and a
// category chosen in a page's navigation reaching its booking list.
#include "overviewfixture.h"

#include <platform/widgets/label.h>
#include <services/finance/overview/bookingoverviewbookings.h>
#include <services/finance/overview/bookingoverviewlistview.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewnavigationmodel.h>
#include <services/finance/overview/bookingoverviewpages.h>
#include <services/finance/overview/bookingoverviewtreeview.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>
#include <QSplitter>

using namespace KLT;
using namespace OverviewFixture;

// Each test body creates its Overview fixture before its pages. The pages get their data from it
// without being handed it, and as locals are destroyed in reverse order, they also go before it.
class TestBookingOverviewPages : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and data row. The id is shared state written by
    // a category choice, so a choice left in place would reach the next test.
    void cleanup() { lastSelectedCategoryId.clear(); }
    void splitterSizes_data();
    void splitterSizes();
    void allEntryTitle();
    void bookingsPageListsChosenCategory();
    void signalsReachThePage();
};

void TestBookingOverviewPages::splitterSizes_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<bool>("applied");
    QTest::newRow("two sizes") << QList<int>{300, 700} << true;
    // Like the accepted row, both refused rows add up to 1000, so only the number of entries
    // decides.
    QTest::newRow("three sizes") << QList<int>{300, 400, 300} << false;
    QTest::newRow("one size") << QList<int>{1000} << false;
}

void TestBookingOverviewPages::splitterSizes()
{
    QFETCH(QList<int>, sizes);
    QFETCH(bool, applied);
    Overview o;
    BookingsPage bookings;
    BookingsAndDocumentsPage both;
    // The casts give the braced list one element type; two different page classes would not be
    // deduced as one.
    for (QWidget* page : {static_cast<QWidget*>(&bookings), static_cast<QWidget*>(&both)}) {
        page->resize(1300, 600);
        page->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&bookings));
    QCoreApplication::processEvents();
    // Minimum widths 275 and 725 leave room for 300 and 700 (plus the handle).
    const QList<int> before = bookings.splitterSizes();
    QCOMPARE(before.size(), 2);
    bookings.setSplitterSizes(sizes);
    both.setSplitterSizes(sizes);
    if (applied) {
        // The sizes add up to 1000 on a page 1300 wide, so only the first pane is held to its
        // value.
        QCOMPARE(bookings.splitterSizes().first(), sizes.first());
        QCOMPARE(both.splitterSizes().first(), sizes.first());
    } else {
        // A list of the wrong length must leave both panes as they were, not apply its first
        // entry.
        QCOMPARE(bookings.splitterSizes(), before);
    }
    for (QSplitter* s : {bookings.splitter(), both.splitter()}) {
        QVERIFY(!s->isCollapsible(0));
        QVERIFY(!s->isCollapsible(1));
    }
}

void TestBookingOverviewPages::allEntryTitle()
{
    Overview o;
    BookingsPage bookings;
    const QModelIndex ownAll = BookingOverviewShared::findCategoryId(bookings.filterModel(), QModelIndex(), GROUP_ALLE_BUCHUNGEN);
    QCOMPARE(ownAll.data(259).toString(), QStringLiteral("Alle Buchungen"));
    // This page is created only after the title above was read, because its creation is what could
    // have changed that title.
    BookingsAndDocumentsPage both;
    QCOMPARE(both.navigation()->model(), o.proxy.get());
    QCOMPARE(o.category(GROUP_ALLE_BUCHUNGEN).data(259).toString(), QStringLiteral("Alle Belege und Buchungen"));
    // The bookings page's own model is unchanged and passes bookings only.
    QCOMPARE(ownAll.data(259).toString(), QStringLiteral("Alle Buchungen"));
    // The two counts differ by the fixture's one receipt: 3 bookings on this page's own model, 4
    // entries on the shared one.
    QCOMPARE(bookings.filterModel()->bookingCount(ownAll), 3);
    QCOMPARE(o.proxy->bookingCount(o.category(GROUP_ALLE_BUCHUNGEN)), 4);
}

void TestBookingOverviewPages::bookingsPageListsChosenCategory()
{
    Overview o;
    // This has to be set before the page exists, since the page picks its start category from it.
    lastSelectedCategoryId = QStringLiteral("2010000");
    BookingsPage page;
    page.resize(1200, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    BookingOverviewListview* list = page.bookingsPane()->listView();
    // The page selected its start category itself: "Wohnen" with its two bookings (the receipt is not on this page).
    QCOMPARE(list->adapter()->currentCategory().data(258).toString(), QStringLiteral("2010000"));
    QCOMPARE(list->adapter()->itemCount(), 2);
    QCOMPARE(list->categoryTitleLabel()->text(), QStringLiteral("Wohnen"));
    // The picture is written only if the variable names a directory. The wait before it makes sure
    // that rows are laid out when the page is grabbed.
    if (qEnvironmentVariableIsSet("QUON_GRAB_DIR")) {
        QTRY_VERIFY(!list->recyclingList()->visiblePositions().isEmpty());
        page.grab().save(QDir(qEnvironmentVariable("QUON_GRAB_DIR")).filePath(QStringLiteral("buchungsseite.png")));
    }
    // The adapter knows its rows at once, but visible positions follow with the layout, hence the
    // retry.
    QTRY_COMPARE(list->recyclingList()->visiblePositions().size(), 2);
    // Choosing the group of all bookings in the navigation lists all three bookings.
    const QModelIndex all = BookingOverviewShared::findCategoryId(page.filterModel(), QModelIndex(), GROUP_ALLE_BUCHUNGEN);
    // The tree view works on the navigation's row model, so the filter model's index must be
    // translated first.
    page.navigation()->treeView()->setCurrentIndex(page.navigation()->rows()->fromFilter(all));
    QCOMPARE(list->adapter()->itemCount(), 3);
    QTRY_COMPARE(list->recyclingList()->visiblePositions().size(), 3);
    QCOMPARE(lastSelectedCategoryId, GROUP_ALLE_BUCHUNGEN);
}

void TestBookingOverviewPages::signalsReachThePage()
{
    Overview o;
    BookingsAndDocumentsPage both;
    BookingsPage bookings;
    QSignalSpy rebuild(&both, &BookingsAndDocumentsPage::onRebuild);
    QSignalSpy close(&both, &BookingsAndDocumentsPage::onClose);
    QSignalSpy changed(&bookings, &BookingsPage::categoryChanged);
    // The signals are emitted on the inner list views themselves, so a count on the page proves
    // the forwarding alone.
    emit both.bookingsPane()->listView()->onRebuild();
    emit both.bookingsPane()->listView()->onClose(QStringLiteral("b1"));
    emit bookings.bookingsPane()->listView()->onCategoryChange(QStringLiteral("2060256"), {o.plugin->items.first()});
    QCOMPARE(rebuild.count(), 1);
    QCOMPARE(close.first().first().toString(), QStringLiteral("b1"));
    QCOMPARE(changed.first().first().toString(), QStringLiteral("2060256"));
    // The bookings page has no rebuild signal.
    QCOMPARE(bookings.metaObject()->indexOfSignal("onRebuild()"), -1);
}

QUON_TEST(TestBookingOverviewPages)
#include "tst_bookingoverviewpages.moc"

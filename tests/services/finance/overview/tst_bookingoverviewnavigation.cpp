// The overview's category navigation and tree: what is open and hidden after
// construction, the selection restored from the category chosen last, and a
// row painted by the delegate.
#include "overviewfixture.h"

#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewtreeview.h>

#include <platform/widgets/kltresources.h>

#include <tests/support/testmain.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

using namespace KLT;
using namespace OverviewFixture;

class TestBookingOverviewNavigation : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { lastSelectedCategoryId.clear(); }
    void openAndHiddenAfterConstruction();
    void searchKeepsCategoryAndHidesBookings();
    void restoreSelection_data();
    void restoreSelection();
    void emptyModelSelectsNothing();
    void delegatePaintsRow();
    void delegateLeavesBookingRowsBlank();
};

void TestBookingOverviewNavigation::openAndHiddenAfterConstruction()
{
    Overview o;
    BookingOverviewNavigation nav(nullptr);
    BookingOverviewTreeView* tree = nav.treeView();
    QCOMPARE(nav.model(), o.proxy.get());
    QVERIFY(nav.headerText().contains(QStringLiteral("Meine Buchungen")));
    for (int r = 0; r < o.proxy->rowCount(); ++r) {
        const QModelIndex top = o.proxy->index(r, 0);
        const bool mine = top.data(258).toString() == GROUP_FUER_MEINE_STEUER;
        QCOMPARE(tree->isExpanded(top), mine);
        // No booking row under a group is shown.
        for (int c = 0; c < o.proxy->rowCount(top); ++c)
            if (o.proxy->index(c, 0, top).data(257).toInt() == ItemData::BookingData)
                QVERIFY2(tree->isRowHidden(c, top), qPrintable(top.data(259).toString()));
    }
    // Under "Für meine Steuer" the empty "Bank" and "Kinderbetreuung" are hidden, "Wohnen" is not.
    const QModelIndex mine = o.category(GROUP_FUER_MEINE_STEUER);
    QCOMPARE(mine.row(), 0);
    const QModelIndex wohnen = o.category(QStringLiteral("2010000"));
    const QModelIndex bank = o.category(QStringLiteral("2060000"));
    const QModelIndex kinder = o.category(QStringLiteral("2050000"));
    QVERIFY(!tree->isRowHidden(wohnen.row(), mine));
    QVERIFY(tree->isRowHidden(bank.row(), mine));
    QVERIFY(tree->isRowHidden(kinder.row(), mine));
    // Categories of the other groups stay even when empty.
    const QModelIndex all = o.category(GROUP_ALLE_BUCHUNGEN);
    const QModelIndex bankAll = BookingOverviewShared::findCategoryId(o.proxy.get(), all, QStringLiteral("2060000"));
    QVERIFY(bankAll.isValid());
    QVERIFY(!tree->isRowHidden(bankAll.row(), all));
}

void TestBookingOverviewNavigation::searchKeepsCategoryAndHidesBookings()
{
    Overview o;
    BookingOverviewNavigation nav(nullptr);
    o.proxy->updateTextFilter(QStringLiteral("nichts passt hierzu"));
    const QModelIndex mine = o.category(GROUP_FUER_MEINE_STEUER);
    const QModelIndex wohnen = o.category(QStringLiteral("2010000"));
    QVERIFY(wohnen.isValid());
    QCOMPARE(o.proxy->bookingCount(wohnen), 0);
    QVERIFY(!nav.treeView()->isRowHidden(wohnen.row(), mine));
    o.proxy->updateTextFilter(QStringLiteral("Person b1"));
    for (int r = 0; r < o.proxy->rowCount(); ++r) {
        const QModelIndex top = o.proxy->index(r, 0);
        for (int c = 0; c < o.proxy->rowCount(top); ++c)
            if (o.proxy->index(c, 0, top).data(257).toInt() == ItemData::BookingData)
                QVERIFY(nav.treeView()->isRowHidden(c, top));
    }
}

void TestBookingOverviewNavigation::restoreSelection_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("selectedId");
    QTest::addColumn<QString>("selectedParentId");
    QTest::newRow("remembered category") << "2010000" << "2010000" << "799999";
    QTest::newRow("remembered group") << "799997" << "799997" << "";
    QTest::newRow("hidden category gives its group") << "2060000" << "799999" << "";
    QTest::newRow("unknown id gives the first entry") << "2990000" << "799999" << "";
    QTest::newRow("nothing remembered") << "" << "799999" << "";
}

void TestBookingOverviewNavigation::restoreSelection()
{
    QFETCH(QString, remembered);
    QFETCH(QString, selectedId);
    QFETCH(QString, selectedParentId);
    Overview o;
    BookingOverviewNavigation nav(nullptr);
    QSignalSpy selections(&nav, &BookingOverviewNavigation::newSelection);
    lastSelectedCategoryId = remembered;
    nav.restoreSelection();
    const QModelIndex current = nav.currentIndex();
    QCOMPARE(current.data(258).toString(), selectedId);
    QCOMPARE(current.parent().data(258).toString(), selectedParentId);
    QCOMPARE(selections.count(), 1);
    QCOMPARE(selections.first().first().value<QModelIndex>(), current);
    // The choice is remembered for the next navigation.
    QCOMPARE(lastSelectedCategoryId, selectedId);
}

void TestBookingOverviewNavigation::emptyModelSelectsNothing()
{
    Overview o({}, {});
    BookingOverviewNavigation nav(nullptr);
    QSignalSpy selections(&nav, &BookingOverviewNavigation::newSelection);
    lastSelectedCategoryId = QStringLiteral("2010000");
    nav.restoreSelection();
    QCOMPARE(o.proxy->rowCount(), 0);
    QVERIFY(!nav.currentIndex().isValid());
    QCOMPARE(selections.count(), 0);
    QCOMPARE(lastSelectedCategoryId, QStringLiteral("2010000"));
}

void TestBookingOverviewNavigation::delegatePaintsRow()
{
    // A category of level 1 with twelve bookings.
    QList<BoxItem> items;
    for (int i = 0; i < 12; ++i)
        items << item(BoxItem::TypeBooking, QStringLiteral("b%1").arg(i), "2010000", "Wohnen", -100 * (i + 1));
    Overview o(items);
    const QModelIndex wohnen = o.category(QStringLiteral("2010000"));
    QCOMPARE(wohnen.data(268).toInt(), 1);
    QCOMPARE(o.proxy->bookingCount(wohnen), 12);

    BookingOverviewTreeView view;
    BookingOverviewTreeViewDelegate* d = view.delegate();
    QCOMPARE(d->indentation(), 31);
    QCOMPARE(d->margins(), QMargins(10, 0, 10, 0));
    QCOMPARE(d->sizeHint(QStyleOptionViewItem(), wohnen), QSize(100, 30));

    QImage image(300, 30, QImage::Format_ARGB32);
    const QColor window(0x20, 0x40, 0x60);
    image.fill(Qt::magenta);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 30);
    option.palette.setColor(QPalette::Window, window);
    option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    option.fontMetrics = QFontMetrics(option.font);
    option.state = QStyle::State_Enabled;
    {
        QPainter p(&image);
        p.setPen(Qt::white);
        d->paint(&p, option, wohnen);
    }
    // Background over the whole row.
    QCOMPARE(image.pixelColor(0, 0), window);
    QCOMPARE(image.pixelColor(299, 29), window);
    // The icon fills 16 pixels from x 41, 7 pixels in from top and bottom.
    const auto iconColumn = [&](int x) {
        for (int y = 7; y < 23; ++y)
            if (image.pixelColor(x, y) != window)
                return true;
        return false;
    };
    QVERIFY(!iconColumn(40));
    QVERIFY(iconColumn(41));
    QVERIFY(iconColumn(56));
    QVERIFY(!iconColumn(57));
    for (int x = 41; x < 57; ++x) {
        QCOMPARE(image.pixelColor(x, 6), window);
        QCOMPARE(image.pixelColor(x, 23), window);
    }
    // The name begins at x 62: nothing drawn between icon and name.
    for (int x = 57; x < 62; ++x)
        QVERIFY(!iconColumn(x));
    bool nameDrawn = false;
    for (int x = 62; x < 80 && !nameDrawn; ++x)
        nameDrawn = iconColumn(x);
    QVERIFY(nameDrawn);
    // The badge ends 10 pixels from the right edge (its middle row is filled up to x 289).
    const QColor badge = Palette::color(QStringLiteral("COLOR_BOOKINGS_COUNT_BACKGROUND"));
    QCOMPARE(image.pixelColor(288, 15), badge);
    for (int x = 290; x < 300; ++x)
        QCOMPARE(image.pixelColor(x, 15), window);
    const BookingOverviewTreeViewDelegate::RowGeometry g =
        d->rowGeometry(option.rect, 1, option.fontMetrics.horizontalAdvance(QStringLiteral("12")));
    QCOMPARE(g.icon, QRect(41, 7, 16, 16));
    QCOMPARE(g.name.left(), 62);
    QCOMPARE(g.badge.right(), 289);
}

void TestBookingOverviewNavigation::delegateLeavesBookingRowsBlank()
{
    Overview o;
    const QModelIndex row = o.booking(o.category(QStringLiteral("2010000")), QStringLiteral("b1"));
    QVERIFY(row.isValid());
    BookingOverviewTreeView view;
    QImage image(300, 30, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 30);
    {
        QPainter p(&image);
        view.delegate()->paint(&p, option, row);
    }
    for (int x = 0; x < 300; x += 7)
        QCOMPARE(image.pixelColor(x, 15), QColor(Qt::magenta));
}

QUON_TEST(TestBookingOverviewNavigation)
#include "tst_bookingoverviewnavigation.moc"

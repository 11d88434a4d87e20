// The overview's category navigation and tree: what is open and hidden after
// construction, the selection restored from the category chosen last, and a
// row painted by the delegate.
#include "overviewfixture.h"

#include <platform/widgets/kltresources.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewnavigationmodel.h>
#include <services/finance/overview/bookingoverviewtreeview.h>
#include <tests/support/testmain.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

using namespace KLT;
using namespace OverviewFixture;

// Qt Test runs each private slot as a test, pairs restoreSelection_data() with restoreSelection()
// by name, and calls cleanup() after each test and data row. The tests build their own fixture and
// navigation; what they share is the global lastSelectedCategoryId.
class TestBookingOverviewNavigation : public QObject
{
    Q_OBJECT
private slots:
    // restoreSelection() writes this global, so a category chosen in one test or data row would
    // otherwise still be remembered in the next.
    void cleanup() { lastSelectedCategoryId.clear(); }
    void openAndHiddenAfterConstruction();
    void searchKeepsCategoryAndHidesBookings();
    void restoreSelection_data();
    void restoreSelection();
    void emptyModelSelectsNothing();
    void changesFilterNoRowForTheTree();
    void delegatePaintsRow();
    void delegateLeavesBookingRowsBlank();
};

// Every group and category of the model, in its order, and no booking.
void expectEntriesOnly(const BookingOverviewFilterModel& model, const QAbstractItemModel& rows,
                       const QModelIndex& parent = QModelIndex(), const QModelIndex& rowsParent = QModelIndex())
{
    // Next row expected in the tree at this level. It moves on for groups and categories only:
    // with booking, category, booking, category in the filter model, the categories at 1 and 3
    // must be rows 0 and 1 of the tree.
    int shown = 0;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex i = model.index(r, 0, parent);
        if (i.data(257).toInt() != ItemData::CategoryEntry)
            continue;
        const QModelIndex row = rows.index(shown++, 0, rowsParent);
        QCOMPARE(row.data(258).toString(), i.data(258).toString());
        // A failed QCOMPARE returns from the current level only. The levels above go on, and the
        // test is still marked as failed.
        expectEntriesOnly(model, rows, i, row);
    }
    // Catches surplus rows in the tree, such as a booking after the last category, which the loop
    // never looks at.
    QCOMPARE(rows.rowCount(rowsParent), shown);
}

void TestBookingOverviewNavigation::openAndHiddenAfterConstruction()
{
    // The navigation below is given no model, yet must end up on this fixture's proxy, so the
    // fixture is built first. Being declared first, it also outlives the navigation.
    Overview o;
    BookingOverviewNavigation nav(nullptr);
    BookingOverviewTreeView* tree = nav.treeView();
    QCOMPARE(nav.model(), o.proxy.get());
    QCOMPARE(tree->model(), nav.rows());
    QVERIFY(nav.headerText().contains(QStringLiteral("Meine Buchungen")));
    // No booking row is in the tree at all: none to hide.
    expectEntriesOnly(*o.proxy, *nav.rows());
    for (int r = 0; r < o.proxy->rowCount(); ++r) {
        const QModelIndex top = o.proxy->index(r, 0);
        const bool mine = top.data(258).toString() == GROUP_FUER_MEINE_STEUER;
        // The view knows only indexes of rows(), so an index of the filter model has to go through
        // fromFilter() before it is asked about. Exactly one top group may be open.
        QCOMPARE(tree->isExpanded(nav.rows()->fromFilter(top)), mine);
    }
    // Under "Für meine Steuer" the empty "Bank" and "Kinderbetreuung" are hidden, "Wohnen" is not.
    const auto rowOf = [&](const QModelIndex& i) { return nav.rows()->fromFilter(i); };
    const QModelIndex mine = rowOf(o.category(GROUP_FUER_MEINE_STEUER));
    QCOMPARE(mine.row(), 0);
    QVERIFY(!tree->isRowHidden(rowOf(o.category(QStringLiteral("2010000"))).row(), mine));
    QVERIFY(tree->isRowHidden(rowOf(o.category(QStringLiteral("2060000"))).row(), mine));
    QVERIFY(tree->isRowHidden(rowOf(o.category(QStringLiteral("2050000"))).row(), mine));
    // Categories of the other groups stay even when empty.
    const QModelIndex all = o.category(GROUP_ALLE_BUCHUNGEN);
    // The same category id exists under several groups, so the search starts at this group instead
    // of using o.category(), whose hit for this id lies under the first group.
    const QModelIndex bankAll = rowOf(BookingOverviewShared::findCategoryId(o.proxy.get(), all, QStringLiteral("2060000")));
    // An invalid index has row -1, which the view would not report as hidden, so the check below
    // would pass without testing anything.
    QVERIFY(bankAll.isValid());
    QVERIFY(!tree->isRowHidden(bankAll.row(), rowOf(all)));
}

void TestBookingOverviewNavigation::searchKeepsCategoryAndHidesBookings()
{
    Overview o;
    BookingOverviewNavigation nav(nullptr);
    o.proxy->updateTextFilter(QStringLiteral("nichts passt hierzu"));
    const QModelIndex wohnen = o.category(QStringLiteral("2010000"));
    QVERIFY(wohnen.isValid());
    // The search leaves Wohnen with no booking, yet its row stays visible below: a count of 0
    // caused by a filter does not hide a category.
    QCOMPARE(o.proxy->bookingCount(wohnen), 0);
    const QModelIndex wohnenRow = nav.rows()->fromFilter(wohnen);
    QVERIFY(!nav.treeView()->isRowHidden(wohnenRow.row(), wohnenRow.parent()));
    o.proxy->updateTextFilter(QStringLiteral("Person b1"));
    expectEntriesOnly(*o.proxy, *nav.rows());
    // The tree's rows follow a sort of the model, and sorting the tree sorts the model.
    o.proxy->updateSorting(BookingOverviewFilterModel::SortAmount, Qt::AscendingOrder);
    expectEntriesOnly(*o.proxy, *nav.rows());
    // Amounts in cents of the bookings directly under this group, in the filter model's current
    // order. The model is read afresh on each call, so the result shows the sorting in force at
    // that moment.
    const auto amounts = [&] {
        QVector<qint64> out;
        const QModelIndex all = o.category(GROUP_ALLE_BUCHUNGEN);
        for (int r = 0; r < o.proxy->rowCount(all); ++r)
            if (o.proxy->index(r, 0, all).data(257).toInt() == ItemData::BookingData)
                out << o.proxy->index(r, 0, all).data(273).value<EuroType>().cents();
        return out;
    };
    // The sorting was set while the search was active, so the ascending order must also survive
    // clearing the text.
    o.proxy->updateTextFilter(QString());
    const QVector<qint64> ascending = amounts();
    // A list of one or no amount counts as sorted and would prove nothing.
    QVERIFY(ascending.size() > 1);
    QVERIFY(std::is_sorted(ascending.begin(), ascending.end()));
    // Only the direction is given here. The amounts must come out descending, so the sort key set
    // earlier on the model stays in use.
    nav.treeView()->sortByColumn(0, Qt::DescendingOrder);
    const QVector<qint64> descending = amounts();
    // Read backwards, a descending list is ascending: 300, 200, 100 becomes 100, 200, 300. Equal
    // amounts are allowed.
    QVERIFY(std::is_sorted(descending.rbegin(), descending.rend()));
    expectEntriesOnly(*o.proxy, *nav.rows());
}

// Columns are the id remembered beforehand, the id expected to be selected and the id of its
// parent. The parent matters because one category id can occur under several groups.
void TestBookingOverviewNavigation::restoreSelection_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("selectedId");
    QTest::addColumn<QString>("selectedParentId");
    QTest::newRow("remembered category") << "2010000" << "2010000" << "799999";
    QTest::newRow("remembered group") << "799997" << "799997" << "";
    // This id also has a visible row under another group, as openAndHiddenAfterConstruction()
    // checks. Restoring must still go to the group of the hidden row and not jump to the visible
    // one.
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
    // Set after construction, so the navigation has to read the remembered id when
    // restoreSelection() runs, not when it is built.
    lastSelectedCategoryId = remembered;
    nav.restoreSelection();
    const QModelIndex current = nav.currentIndex();
    QCOMPARE(current.data(258).toString(), selectedId);
    QCOMPARE(current.parent().data(258).toString(), selectedParentId);
    // One restore announces one selection, even when it falls back to another entry.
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
    // With nothing to select, the remembered id is left alone, so it is not lost to a navigation
    // that happened to have no data.
    QCOMPARE(lastSelectedCategoryId, QStringLiteral("2010000"));
}

namespace {

// A filter model that counts the rows it is asked to judge.
class CountingFilterModel : public BookingOverviewFilterModel
{
public:
    // Mutable because filterAcceptsRow() is const.
    mutable int judged = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        // Counts every call, for groups and categories as well as bookings, and whether or not the
        // row is accepted.
        ++judged;
        return BookingOverviewFilterModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

} // namespace

// A filter or sort change costs the tree its groups and categories only:
// the filter model judges no booking for it until a row is painted, and the
// tree keeps its open group, its hidden rows and its selection.
void TestBookingOverviewNavigation::changesFilterNoRowForTheTree()
{
    // 300 bookings in one category, far above the limit of 50 judged rows used below, so a single
    // pass over them fails the test.
    QList<BoxItem> items;
    for (int i = 0; i < 300; ++i)
        items << item(BoxItem::TypeBooking, QStringLiteral("b%1").arg(i), "2010000", "Wohnen", -100 * (i + 1));
    Overview o(items);
    CountingFilterModel proxy;
    proxy.setSourceModel(o.model.get());
    // This navigation gets the counting model explicitly. The fixture supplies just the source
    // model; its own proxy is not the one counted.
    BookingOverviewNavigation nav(&proxy);
    BookingOverviewTreeView* tree = nav.treeView();
    BookingOverviewNavigationModel* rows = nav.rows();
    // Finds a tree row by id within a group. Passing the group's id twice gives the group itself.
    const auto rowOf = [&](const QString& id, const QString& group) {
        const QModelIndex g = BookingOverviewShared::findCategoryId(&proxy, QModelIndex(), group);
        return rows->fromFilter(id == group ? g : BookingOverviewShared::findCategoryId(&proxy, g, id));
    };
    const QModelIndex mine = rowOf(GROUP_FUER_MEINE_STEUER, GROUP_FUER_MEINE_STEUER);
    // Persistent, because these rows must be followed through every change. They would turn
    // invalid if the tree's model were reset or the rows removed and inserted again, which the
    // loop checks.
    const QPersistentModelIndex wohnen = rowOf(QStringLiteral("2010000"), GROUP_FUER_MEINE_STEUER);
    const QPersistentModelIndex bank = rowOf(QStringLiteral("2060000"), GROUP_FUER_MEINE_STEUER);
    QVERIFY(wohnen.isValid() && bank.isValid());
    QVERIFY(tree->isExpanded(mine));
    QVERIFY(tree->isRowHidden(bank.row(), bank.parent()));

    // The order matters for the end of the test: the last usage filter and the cleared text must
    // let every booking through again, or the final count would not be 300.
    const QList<std::function<void()>> changes{
        [&] { proxy.updateTextFilter(QStringLiteral("Person")); },
        [&] { proxy.setUsageFilter(1); },
        [&] { proxy.updateSorting(BookingOverviewFilterModel::SortAmount, Qt::AscendingOrder); },
        [&] { proxy.setUsageFilter(2); },
        [&] { proxy.updateTextFilter(QString()); },
        [&] { tree->sortByColumn(0, Qt::AscendingOrder); },
    };
    // Nothing chosen and nothing painted: no booking is judged for the tree
    // (the groups and categories at most). Then with a category chosen,
    // which its page follows.
    for (int k = 0; k < 2 * changes.size(); ++k) {
        if (k == changes.size()) {
            tree->setCurrentIndex(wohnen);
            QCOMPARE(nav.currentIndex().data(258).toString(), QStringLiteral("2010000"));
        }
        // Reset right before the change, because the checks at the end of the previous round walk
        // through the filter model and can make it judge bookings themselves.
        proxy.judged = 0;
        changes.at(k % changes.size())();
        // Lets queued signals and posted layout work run now, so that rows judged by them count
        // towards this change.
        QCoreApplication::processEvents();
        if (k < changes.size())
            QVERIFY2(proxy.judged < 50, qPrintable(QStringLiteral("change %1: %2 rows judged").arg(k).arg(proxy.judged)));
        else
            QCOMPARE(nav.currentIndex().data(258).toString(), QStringLiteral("2010000"));
        expectEntriesOnly(proxy, *rows);
        // The group is looked up anew, since the plain index taken before the loop may be stale
        // after a sort or filter change.
        QVERIFY(tree->isExpanded(rows->fromFilter(BookingOverviewShared::findCategoryId(&proxy, QModelIndex(), GROUP_FUER_MEINE_STEUER))));
        QVERIFY(wohnen.isValid() && bank.isValid());
        QVERIFY(!tree->isRowHidden(wohnen.row(), wohnen.parent()));
        QVERIFY(tree->isRowHidden(bank.row(), bank.parent()));
        QCOMPARE(rows->toFilter(wohnen).data(258).toString(), QStringLiteral("2010000"));
    }
    QCOMPARE(proxy.bookingCount(rows->toFilter(wohnen)), 300);
}

void TestBookingOverviewNavigation::delegatePaintsRow()
{
    // A category of level 1 with twelve bookings.
    QList<BoxItem> items;
    // Twelve bookings give the badge the two-digit text "12", whose width is measured again for
    // rowGeometry() at the end.
    for (int i = 0; i < 12; ++i)
        items << item(BoxItem::TypeBooking, QStringLiteral("b%1").arg(i), "2010000", "Wohnen", -100 * (i + 1));
    Overview o(items);
    const QModelIndex wohnen = o.category(QStringLiteral("2010000"));
    QCOMPARE(wohnen.data(268).toInt(), 1);
    QCOMPARE(o.proxy->bookingCount(wohnen), 12);

    BookingOverviewTreeView view;
    BookingOverviewTreeViewDelegate* d = view.delegate();
    // These sizes explain the pixel positions below: left margin 10 plus one level of 31 puts the
    // icon at x 41, and in a row 30 high a 16 pixel icon leaves (30 - 16) / 2 = 7 above and below.
    QCOMPARE(d->indentation(), 31);
    QCOMPARE(d->margins(), QMargins(10, 0, 10, 0));
    QCOMPARE(d->sizeHint(QStyleOptionViewItem(), wohnen), QSize(100, 30));

    QImage image(300, 30, QImage::Format_ARGB32);
    const QColor window(0x20, 0x40, 0x60);
    // A colour unlike the window colour, so any part of the row the delegate does not paint shows
    // up.
    image.fill(Qt::magenta);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 30);
    option.palette.setColor(QPalette::Window, window);
    option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    // The option does not derive its metrics from its font, so both are set. The same metrics
    // measure the badge text below.
    option.fontMetrics = QFontMetrics(option.font);
    option.state = QStyle::State_Enabled;
    {
        // The painter lives in its own block so that it has ended before the image is read.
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
    // Several columns are searched because a glyph may leave its first column or more blank.
    for (int x = 62; x < 80 && !nameDrawn; ++x)
        nameDrawn = iconColumn(x);
    QVERIFY(nameDrawn);
    // The badge ends 10 pixels from the right edge (its middle row is filled up to x 289).
    const QColor badge = Palette::color(QStringLiteral("COLOR_BOOKINGS_COUNT_BACKGROUND"));
    QCOMPARE(image.pixelColor(288, 15), badge);
    for (int x = 290; x < 300; ++x)
        QCOMPARE(image.pixelColor(x, 15), window);
    // Ties the painted pixels to the computed layout. QRect::right() is the last column inside, so
    // a 10 pixel margin in a row 300 wide gives 300 - 10 - 1 = 289.
    const BookingOverviewTreeViewDelegate::RowGeometry g =
        d->rowGeometry(option.rect, 1, option.fontMetrics.horizontalAdvance(QStringLiteral("12")));
    QCOMPARE(g.icon, QRect(41, 7, 16, 16));
    QCOMPARE(g.name.left(), 62);
    QCOMPARE(g.badge.right(), 289);
}

void TestBookingOverviewNavigation::delegateLeavesBookingRowsBlank()
{
    Overview o;
    // Taken from the filter model, as the tree's own model holds no bookings. The delegate is
    // handed the index directly.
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
    // Samples every seventh pixel along the middle of the row. The fill colour must be untouched,
    // so not even a background is painted for a booking.
    for (int x = 0; x < 300; x += 7)
        QCOMPARE(image.pixelColor(x, 15), QColor(Qt::magenta));
}

QUON_TEST(TestBookingOverviewNavigation)
#include "tst_bookingoverviewnavigation.moc"

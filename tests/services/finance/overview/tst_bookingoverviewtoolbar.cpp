// The overview's toolbar: what it shows by the services and accounts, the
// search text's signals and summary, the filter menu's entries, the summary
// line by search and filters, and its close button.
#include "servicesfixture.h"

#include <platform/widgets/button.h>
#include <platform/widgets/label.h>
#include <platform/widgets/segmentedcontrol.h>
#include <services/finance/overview/bookingoverviewtoolbar.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

using namespace KLT;
using namespace ServicesFixture;

namespace {

// Separators become "-", so the grouping of a menu is compared along with its texts, and list
// positions equal the indexes used with menu->actions().
QStringList entryTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

// Each test builds the Services fixture, calls registerModels() and only then creates the toolbar,
// so the toolbar finds its models when it is constructed. The usage filter, the account filter and
// the sorting live in s.proxy, while the search text lives in the toolbar's own field. The tests
// therefore go both ways: menu entries are triggered and the result read from the proxy, or the
// proxy is set and the result read from the summary line. Signal spies count what the toolbar
// reports on the way.
class TestBookingOverviewToolbar : public QObject
{
    Q_OBJECT
private slots:
    void visibleByServices_data();
    void visibleByServices();
    void everyKeystrokeReported();
    void clearingAnEmptyFieldOnlyClears();
    void filterMenuEntries_data();
    void filterMenuEntries();
    void tickedUsageEntryDoesNothing();
    void summary_data();
    void summary();
    void summaryCloseResetsAll();
    void sortButtonAtStart();
};

// The first column is the fixture's service code: 0 for both, 1 for banking, 2 for the document
// box and -1 for neither. The tabs are expected with code 0 alone.
void TestBookingOverviewToolbar::visibleByServices_data()
{
    QTest::addColumn<int>("services");
    QTest::addColumn<int>("accounts");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<bool>("refresh");
    QTest::newRow("both services") << 0 << 1 << true << true;
    QTest::newRow("banking only") << 1 << 1 << false << true;
    QTest::newRow("document box only") << 2 << 0 << false << true;
    // Banking without an account hides the refresh button, although the document box keeps it with
    // no account either (services 2, accounts 0). The account count therefore matters to banking,
    // not to the document box.
    QTest::newRow("csv accounts only, no visible account") << 1 << 0 << false << false;
    QTest::newRow("neither") << -1 << 0 << false << false;
}

void TestBookingOverviewToolbar::visibleByServices()
{
    QFETCH(int, services);
    QFETCH(int, accounts);
    QFETCH(bool, tabs);
    QFETCH(bool, refresh);
    BookingAccounts list;
    for (int i = 0; i < accounts; ++i)
        list << account(QStringLiteral("DE0%1").arg(i + 1), QStringLiteral("Giro"));
    Services s(services, OverviewFixture::standardItems(), list);
    s.registerModels();
    BookingOverviewToolbar bar;
    // The toolbar is never shown here, so isVisible() would be false for all its children.
    // isHidden() tells whether the child itself was hidden.
    QCOMPARE(!bar.tabs()->isHidden(), tabs);
    QCOMPARE(!bar.refreshButton()->isHidden(), refresh);
    QCOMPARE(bar.tabs()->count(), 3);
    QCOMPARE(bar.tabs()->segmentText(0), QStringLiteral("Belege und Buchungen"));
}

void TestBookingOverviewToolbar::everyKeystrokeReported()
{
    Services s(0);
    s.registerModels();
    BookingOverviewToolbar bar;
    QSignalSpy text(&bar, &BookingOverviewToolbar::textFilterChanged);
    QSignalSpy changed(&bar, &BookingOverviewToolbar::filterChanged);
    QSignalSpy cleared(&bar, &BookingOverviewToolbar::filterCleared);
    QVERIFY(bar.filterSummary()->isHidden());
    // keyClicks() sends one key at a time, so the three characters report "m", "mi" and "mie" in
    // turn.
    QTest::keyClicks(bar.searchField(), QStringLiteral("mie"));
    QCOMPARE(text.size(), 3);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(text.at(0).at(0).toString(), QStringLiteral("m"));
    QCOMPARE(text.at(2).at(0).toString(), QStringLiteral("mie"));
    QCOMPARE(cleared.size(), 0);
    QCOMPARE(bar.filterSummaryLabel()->fullText(), QStringLiteral("Suchergebnisse für \"mie\""));
    QVERIFY(!bar.filterSummary()->isHidden());
    // For an action isVisible() is its own property, so it can be asked even though the toolbar is
    // not on screen.
    QVERIFY(bar.clearAction()->isVisible());
    // The clear action empties the field: one more change, then the clearing.
    bar.clearAction()->trigger();
    // The spies keep counting from the start of the test: three changes from typing and one from
    // emptying the field make four.
    QCOMPARE(text.size(), 4);
    QCOMPARE(text.last().at(0).toString(), QString());
    QCOMPARE(cleared.size(), 1);
    QVERIFY(!bar.clearAction()->isVisible());
    QVERIFY(bar.filterSummary()->isHidden());
}

void TestBookingOverviewToolbar::clearingAnEmptyFieldOnlyClears()
{
    Services s(0);
    s.registerModels();
    BookingOverviewToolbar bar;
    QSignalSpy text(&bar, &BookingOverviewToolbar::textFilterChanged);
    QSignalSpy changed(&bar, &BookingOverviewToolbar::filterChanged);
    QSignalSpy cleared(&bar, &BookingOverviewToolbar::filterCleared);
    // The field is already empty, so no text change can be reported, yet the clearing itself is
    // still announced once.
    bar.clearFilter();
    QCOMPARE(text.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(cleared.size(), 1);
}

// The usage entries come first in every row. The account part, led by a separator, is added only
// from two accounts on, as a choice between one account and all would change nothing.
void TestBookingOverviewToolbar::filterMenuEntries_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("entries");
    const QStringList usage{QStringLiteral("Nur verwendete Buchungen zeigen"),
                            QStringLiteral("Nur nicht verwendete Buchungen zeigen"),
                            QStringLiteral("Verwendete und nicht verwendete Buchungen zeigen")};
    QTest::newRow("no account") << QStringList() << usage;
    QTest::newRow("one account") << QStringList{"Giro"} << usage;
    QTest::newRow("two names") << QStringList{"Giro", "Tagesgeld"}
                               << usage + QStringList{"-", "Alle Konten", "Nur Giro", "Nur Tagesgeld"};
    // The number is added only where a name occurs more than once: both Giro accounts get theirs,
    // while Tagesgeld stays without one.
    QTest::newRow("one name twice") << QStringList{"Giro", "Giro", "Tagesgeld"}
                                    << usage + QStringList{"-", "Alle Konten", "Nur Giro (1111)", "Nur Giro (2222)",
                                                           "Nur Tagesgeld"};
}

void TestBookingOverviewToolbar::filterMenuEntries()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, entries);
    BookingAccounts accounts;
    // The index gives both values: i = 0 makes id DE01 with number 1111, i = 1 makes DE02 with
    // 2222. The numbers are the ones expected in brackets for equal names.
    for (int i = 0; i < names.size(); ++i)
        accounts << account(QStringLiteral("DE0%1").arg(i + 1), names.at(i), QString(4, QChar('1' + i)));
    Services s(0, OverviewFixture::standardItems(), accounts);
    s.registerModels();
    BookingOverviewToolbar bar;
    // The pointer is declared after the toolbar, so the menu is deleted first. A QObject deleted
    // before its parent leaves the parent's list of children and is not deleted twice.
    std::unique_ptr<QMenu> menu(bar.buildFilterMenu(&bar));
    QCOMPARE(menu->objectName(), QStringLiteral("BookingOverviewMenu"));
    QCOMPARE(entryTexts(menu.get()), entries);
    // The usage in force (2 at start) and all accounts are ticked.
    QVERIFY(menu->actions().at(2)->isChecked());
    QVERIFY(!menu->actions().at(0)->isChecked());
    // With accounts in the menu, index 3 is the separator, 4 is "Alle Konten", 5 the first account
    // and 6 the second.
    if (names.size() > 1) {
        QVERIFY(menu->actions().at(4)->isChecked());
        // Choosing an account filters by its id.
        menu->actions().at(6)->trigger();
        // In the row with two Giro accounts, entry 6 is "Nur Giro (2222)". Its name also belongs
        // to DE01, so only the id can tell the two apart.
        QCOMPARE(s.proxy->accountFilter(), QStringLiteral("DE02"));
    }
}

void TestBookingOverviewToolbar::tickedUsageEntryDoesNothing()
{
    Services s(0);
    s.registerModels();
    BookingOverviewToolbar bar;
    QSignalSpy changed(&bar, &BookingOverviewToolbar::filterChanged);
    std::unique_ptr<QMenu> menu(bar.buildFilterMenu(&bar));
    // The positions of the three usage entries equal the filter values: 0 used, 1 not used, 2
    // both. Triggering the value already in force must leave the proxy alone and send no signal.
    menu->actions().at(2)->trigger(); // ticked: both
    QCOMPARE(changed.size(), 0);
    QCOMPARE(s.proxy->usageFilter(), 2);
    menu->actions().at(1)->trigger();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(s.proxy->usageFilter(), 1);
    // The tooltip uses a shorter wording than the menu entry and puts it in a paragraph of its
    // own.
    QVERIFY(bar.filterButton()->toolTip().contains(QStringLiteral("<p>Nur nicht verwendete</p>")));
}

// An empty expected text also means that the summary is hidden. With several filters the usage
// comes before the account, and the search text stands in front of both.
void TestBookingOverviewToolbar::summary_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("usage");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing filtered") << QString() << 2 << QString() << QString();
    QTest::newRow("search only") << "miete" << 2 << QString() << "Suchergebnisse für \"miete\"";
    QTest::newRow("search and usage") << "miete" << 1 << QString()
                                      << "Suchergebnisse für \"miete\" (Filter aktiv: Nur nicht verwendete Buchungen zeigen)";
    QTest::newRow("search, usage and account")
        << "miete" << 1 << "DE02"
        << "Suchergebnisse für \"miete\" (Filter aktiv: Nur nicht verwendete Buchungen zeigen, nur Tagesgeld zeigen)";
    QTest::newRow("used only") << QString() << 0 << QString() << "Filter aktiv: Nur verwendete Buchungen zeigen";
    QTest::newRow("account only") << QString() << 2 << "DE02" << "Filter aktiv: nur Tagesgeld zeigen";
    // DE09 is not among the two accounts of the fixture, so no name can be given. The filter still
    // counts as active, and the summary stays visible with its prefix alone.
    QTest::newRow("account no longer active") << QString() << 2 << "DE09" << "Filter aktiv: ";
}

void TestBookingOverviewToolbar::summary()
{
    QFETCH(QString, search);
    QFETCH(int, usage);
    QFETCH(QString, account);
    QFETCH(QString, expected);
    // The fetched variable account hides the fixture's function of the same name in this scope, so
    // the function has to be called with its namespace.
    Services s(0, OverviewFixture::standardItems(),
               accounts({ServicesFixture::account("DE01", "Giro"), ServicesFixture::account("DE02", "Tagesgeld")}));
    s.registerModels();
    // The filters are set before the toolbar exists, so it has to take them from the proxy rather
    // than from its own menu.
    s.proxy->setUsageFilter(usage);
    s.proxy->setAccountFilter(account);
    BookingOverviewToolbar bar;
    bar.searchField()->setText(search);
    // Setting an empty search text on an empty field changes nothing and so sends no signal; the
    // direct call brings the summary up to date in those rows too. The method is found by its name
    // at run time, and QVERIFY fails if it is renamed.
    QVERIFY(QMetaObject::invokeMethod(&bar, "onUpdateFilterInfoWidget"));
    QCOMPARE(bar.filterSummaryLabel()->fullText(), expected);
    QCOMPARE(!bar.filterSummary()->isHidden(), !expected.isEmpty());
}

void TestBookingOverviewToolbar::summaryCloseResetsAll()
{
    Services s(0, OverviewFixture::standardItems(),
               accounts({ServicesFixture::account("DE01", "Giro"), ServicesFixture::account("DE02", "Tagesgeld")}));
    s.registerModels();
    BookingOverviewToolbar bar;
    s.proxy->setUsageFilter(0);
    s.proxy->setAccountFilter(QStringLiteral("DE02"));
    bar.searchField()->setText(QStringLiteral("miete"));
    QVERIFY(!bar.filterSummary()->isHidden());
    // The spy starts after the filters and the search are set, so it counts only what the close
    // button causes.
    QSignalSpy changed(&bar, &BookingOverviewToolbar::filterChanged);
    bar.filterSummaryCloseButton()->click();
    QCOMPARE(s.proxy->usageFilter(), 2);
    QCOMPARE(s.proxy->accountFilter(), QString());
    QCOMPARE(bar.searchField()->text(), QString());
    QVERIFY(bar.filterSummary()->isHidden());
    // Closing resets three things at once, and the number of signals this takes is left open; at
    // least one must arrive.
    QVERIFY(changed.size() >= 1);
    QVERIFY(bar.filterButton()->toolTip().contains(QStringLiteral("Verwendete und nicht verwendete")));
}

void TestBookingOverviewToolbar::sortButtonAtStart()
{
    Services s(1);
    s.registerModels();
    BookingOverviewToolbar bar;
    QCOMPARE(bar.sortButton()->toolTip(), QStringLiteral("<b>Aktuelle Sortierung</b><p>Datum Dez - Jan</p>"));
    std::unique_ptr<QMenu> menu(bar.buildSortMenu(&bar));
    // Each sort key has an ascending and a descending entry, with a separator between the keys.
    QCOMPARE(entryTexts(menu.get()),
             (QStringList{"Datum Jan - Dez", "Datum Dez - Jan", "-", "Empfänger / Auftraggeber A - Z",
                          "Empfänger / Auftraggeber Z - A", "-", "Betrag aufsteigend", "Betrag absteigend", "-",
                          "Kategorie A - Z", "Kategorie Z - A"}));
    QSignalSpy sorting(&bar, &BookingOverviewToolbar::sortingChanged);
    // Separators count as actions: dates are at 0 and 1, names at 3 and 4, amounts at 6 and 7. A
    // new entry further up would shift this index.
    menu->actions().at(7)->trigger(); // amount descending
    QCOMPARE(sorting.size(), 1);
    QCOMPARE(s.proxy->sortKey(), BookingOverviewFilterModel::SortAmount);
    QCOMPARE(s.proxy->storedSortOrder(), Qt::DescendingOrder);
    QCOMPARE(bar.sortButton()->toolTip(), QStringLiteral("<b>Aktuelle Sortierung</b><p>Betrag absteigend</p>"));
}

QUON_TEST(TestBookingOverviewToolbar)
#include "tst_bookingoverviewtoolbar.moc"

// The overview dialog: titles and action-bar widgets by the services, keys
// that must not close it, the help link, closing towards a booking, the
// splitter positions one opening leaves for the next, and a refresh request
// that rebuilds the content after the main window's refresh.
#include "servicesfixture.h"

#include <platform/core/optionsglobal.h>
#include <platform/gui/kxprofilechangeaction.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/widgets/button.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <services/finance/overview/bookingoverviewpages.h>
#include <tests/support/testmain.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>

using namespace KLT;
using namespace ServicesFixture;

// Stands for the main window: records the slots the overview invokes by name.
class FakeMainWindow : public QWidget
{
    Q_OBJECT
public:
    // Kept in call order, so a comparison with a whole list also proves that nothing else was
    // called.
    QStringList calls;
public slots:
    // Slots found by name are matched at run time: renaming one here or changing its parameters
    // still compiles, but the call no longer arrives.
    void getBookingsFromZelvanto() { calls << QStringLiteral("refresh"); }
    // The flag is formatted as a number, so true is recorded as "banking 1", the text
    // setupRequests_data() expects.
    void startBankingEinrichtung(bool edit) { calls << QStringLiteral("banking %1").arg(edit); }
    void startBoxEinrichtung() { calls << QStringLiteral("box"); }
    void updateNumberOfUnassigendBookings() { calls << QStringLiteral("count"); }
    void updateToolbar() { calls << QStringLiteral("toolbar"); }
};

class TestBankingOverview : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. storedSettings() returns a
    // reference to state that outlives a dialog, so splitter positions from one test would
    // otherwise reach the next.
    void init() { BankingOverview::storedSettings() = BookingOverviewSettings(); }
    void opensOnTheScreen_data();
    void opensOnTheScreen();
    void titleByServices_data();
    void titleByServices();
    void enterDoesNotClose_data();
    void enterDoesNotClose();
    void helpOpensTheBankingHelp_data();
    void helpOpensTheBankingHelp();
    void closeTowardsABooking_data();
    void closeTowardsABooking();
    void splitterComesBackInTheNextOpening();
    void refreshRebuildsQueued();
    void setupRequests_data();
    void setupRequests();
    void commandBarUpdate_data();
    void commandBarUpdate();
};

// On a screen of 1024 x 768 the overview opens wholly on it: at first
// (centred), and also where an earlier opening on a larger screen was
// stored 1,300 pixels wide at x = -139.
void TestBankingOverview::opensOnTheScreen_data()
{
    QTest::addColumn<QRect>("stored");
    // A default QRect is invalid, which makes the test skip the saving step.
    QTest::newRow("first opening") << QRect();
    // Spans x = -139 to 1160. Moving it is not enough, as 1300 pixels exceed the screen's 1024;
    // the width has to shrink too.
    QTest::newRow("stored off the screen") << QRect(-139, 40, 1300, 700);
}

void TestBankingOverview::opensOnTheScreen()
{
    QFETCH(QRect, stored);
    const kxOptionsScopeGuard keep({{QStringLiteral("banking_overview"), QStringLiteral("WindowGeometry")}});
    // Overwrites the option with a default value first, so that "first opening" does not pick up a
    // geometry saved earlier.
    kxOptionsGlobal::updateOptionData(DatenTyp(), QStringLiteral("banking_overview"), QStringLiteral("WindowGeometry"));
    if (stored.isValid()) {
        QWidget earlier;
        earlier.setGeometry(stored);
        // Saves through the widget routine under the key cleared above, instead of writing the
        // option's format by hand.
        kxProfileChangeAction::saveWidgetGeometry(&earlier, QStringLiteral("banking_overview"));
    }
    KltServices::Desktop::Recorder desktop;
    const QRect screen(0, 0, 1024, 768);
    // Has to precede the dialog: it is never shown here, so the geometry checked below is the one
    // its constructor chose.
    desktop.setScreenGeometry(screen);
    Services s(1, bookingItems());
    BankingOverview dialog(nullptr, nullptr);
    QVERIFY2(screen.contains(dialog.geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dialog.x()).arg(dialog.y()).arg(dialog.width()).arg(dialog.height())));
    // Together with the check above this bounds the width to 900 to 1024 pixels, so fitting the
    // screen may not squeeze the dialog.
    QVERIFY(dialog.width() >= 900);
}

void TestBankingOverview::titleByServices_data()
{
    QTest::addColumn<int>("services");
    QTest::addColumn<bool>("sibling");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("receiptWidgets");
    QTest::newRow("both") << 0 << false << "Übersicht der Belege und Buchungen" << false;
    QTest::newRow("document box only") << 2 << false << "Belegübersicht (Dokalo)" << true;
    QTest::newRow("banking only") << 1 << false << "Buchungsübersicht (Zorvane)" << false;
    // The sibling row differs from the one before only in the flag, and so shows that the flag
    // alone drops the addition in brackets.
    QTest::newRow("banking only, sibling product") << 1 << true << "Buchungsübersicht" << false;
}

void TestBankingOverview::titleByServices()
{
    QFETCH(int, services);
    QFETCH(bool, sibling);
    QFETCH(QString, title);
    QFETCH(bool, receiptWidgets);
    Services s(services, bookingItems());
    KltServices::AppContext::instance().setFenkoVersion(sibling);
    BankingOverview dialog(nullptr, nullptr);
    // Reset before the first check, since a failing QCOMPARE leaves the function at once and would
    // pass the flag on to later tests. The checks therefore see what the constructor settled while
    // the flag was set.
    KltServices::AppContext::instance().setFenkoVersion(false);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.objectName(), QStringLiteral("KLTBankingOverviewDialog"));
    // Asks isHidden() because the dialog is not shown: isVisible() would be false for every child,
    // whereas isHidden() is true only for those hidden explicitly.
    QCOMPARE(!dialog.eingabemaskeButton()->isHidden(), receiptWidgets);
    QWidget* zoom = dialog.mainPage()->zoomSlider();
    QVERIFY(zoom);
    QCOMPARE(!zoom->isHidden(), receiptWidgets);
    // The add-receipt button stays hidden whatever is set up.
    QVERIFY(dialog.belegHinzufuegenButton()->isHidden());
    // The window's file path carries the help link; it follows the product flag, not the services.
    QCOMPARE(dialog.windowFilePath(), sibling ? QStringLiteral("help:///tech/import.html")
                                              : QStringLiteral("help:///tech/miravel_zorvane.html"));
}

void TestBankingOverview::enterDoesNotClose_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestBankingOverview::enterDoesNotClose()
{
    QFETCH(int, key);
    Services s(1, bookingItems());
    BankingOverview dialog(nullptr, nullptr);
    dialog.show();
    // The dialog must really be on screen, or the isVisible() check at the end would say nothing
    // about the key.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::keyClick(&dialog, Qt::Key(key));
    QCOMPARE(finished.size(), 0);
    // Needed beside the spy, because a dialog that is merely hidden does not emit finished().
    QVERIFY(dialog.isVisible());
}

void TestBankingOverview::helpOpensTheBankingHelp_data()
{
    QTest::addColumn<bool>("sibling");
    QTest::newRow("main product") << false;
    // Here the window link and the help button differ: the window carries the import help, yet the
    // button is expected to open the banking help as in the other row.
    QTest::newRow("sibling product, import help as window link") << true;
}

void TestBankingOverview::helpOpensTheBankingHelp()
{
    QFETCH(bool, sibling);
    Services s(1, bookingItems());
    KltServices::AppContext::instance().setFenkoVersion(sibling);
    BankingOverview dialog(nullptr, nullptr);
    KltServices::AppContext::instance().setFenkoVersion(false);
    QStringList opened;
    // The lambda holds a reference to the local list, so the opener is removed before the
    // comparison, which may return early.
    KltServices::SelectionMessageDetails::setLinkOpener([&](const QString& link) {
        opened << link;
        return true;
    });
    dialog.helpButton()->click();
    KltServices::SelectionMessageDetails::setLinkOpener(nullptr);
    QCOMPARE(opened, QStringList{QStringLiteral("help:///tech/miravel_zorvane.html")});
}

void TestBankingOverview::closeTowardsABooking_data()
{
    QTest::addColumn<QString>("bookingId");
    QTest::addColumn<int>("raised");
    // Without an id the dialog still closes, but closeFromBooking must not be raised.
    QTest::newRow("no booking") << QString() << 0;
    QTest::newRow("a booking") << "b1" << 1;
}

void TestBankingOverview::closeTowardsABooking()
{
    QFETCH(QString, bookingId);
    QFETCH(int, raised);
    Services s(1, bookingItems());
    BankingOverview dialog(nullptr, nullptr);
    dialog.show();
    QSignalSpy towards(&dialog, &BankingOverview::closeFromBooking);
    // The pages' close request, as a chosen input form raises it.
    emit dialog.mainPage()->onClose(bookingId);
    QCOMPARE(towards.size(), raised);
    // The spy is empty in the "no booking" row, so its first entry may be read only when a signal
    // is expected.
    if (raised)
        QCOMPARE(towards.first().first().toString(), bookingId);
    QVERIFY(!dialog.isVisible());
}

void TestBankingOverview::splitterComesBackInTheNextOpening()
{
    Services s(1, bookingItems());
    FakeMainWindow main;
    // The dialog deletes itself after closing; the QPointer then turns null, which the test uses
    // to see that it is gone.
    QPointer<BankingOverview> first = BankingOverview::showBankingOverview(&main, nullptr);
    QVERIFY(KltServices::DarkenWidget::isOn(&main));
    // Wide enough for the panes set below: 420 + 960 = 1380 of 1400 pixels. QSplitter would scale
    // the sizes if the room did not fit them.
    first->resize(1400, 700);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QSplitter* splitter = first->mainPage()->bookingsPage()->splitter();
    splitter->setSizes({420, 960});
    QCoreApplication::processEvents();
    const QList<int> moved = splitter->sizes();
    // Makes sure the move took effect; otherwise the comparison with the next opening could pass
    // or fail for the wrong reason.
    QCOMPARE(moved.first(), 420);
    first->close();
    // Deletion needs the event loop, hence the waiting check. The lines after it rely on the
    // dialog being gone.
    QTRY_VERIFY(first.isNull());
    QVERIFY(!KltServices::DarkenWidget::isOn(&main));
    QVERIFY(main.calls.contains(QStringLiteral("count")));
    QCOMPARE(BankingOverview::storedSettings().bookings, moved);

    QPointer<BankingOverview> second = BankingOverview::showBankingOverview(&main, nullptr);
    // Same size as the first opening, so that the stored 420 pixels can be compared directly.
    second->resize(1400, 700);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QCOMPARE(second->mainPage()->bookingsPage()->splitterSizes().first(), 420);
    second->close();
    // Waits again, so that the dialog is gone before main and the services leave scope.
    QTRY_VERIFY(second.isNull());
}

void TestBankingOverview::refreshRebuildsQueued()
{
    Services s(1, bookingItems());
    FakeMainWindow main;
    BankingOverview dialog(&main, nullptr);
    QPointer<BookingOverviewMainpage> before = dialog.mainPage();
    emit before->synchronizeRequest();
    // The main window's refresh has run by the time the signal returns; only the replacement of
    // the page is put off.
    QCOMPARE(main.calls, QStringList{QStringLiteral("refresh")});
    // Not inside the signal of the page about to go.
    QCOMPARE(dialog.mainPage(), before.data());
    QTRY_VERIFY(before.isNull());
    QVERIFY(dialog.mainPage());
    // The new page must have registered its own model, or views would go on reading that of the
    // deleted page.
    QCOMPARE(BookingOverviewShared::instance()->initialModel(), dialog.mainPage()->model());
}

void TestBankingOverview::setupRequests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("bookings") << 1 << QStringList{"banking 1"};
    QTest::newRow("receipts") << 2 << QStringList{"box"};
    // A type that is neither bookings nor receipts calls nothing in the main window, but the test
    // still expects the page to be replaced.
    QTest::newRow("other") << 0 << QStringList();
}

void TestBankingOverview::setupRequests()
{
    QFETCH(int, type);
    QFETCH(QStringList, calls);
    Services s(0, bookingItems());
    FakeMainWindow main;
    BankingOverview dialog(&main, nullptr);
    QPointer<BookingOverviewMainpage> before = dialog.mainPage();
    dialog.onShowBankingSetupRequest(BoxItem::Type(type));
    QCOMPARE(main.calls, calls);
    // Waits for the old page to go, so the queued rebuild runs while dialog and main still exist.
    QTRY_VERIFY(before.isNull());
}

void TestBankingOverview::commandBarUpdate_data()
{
    QTest::addColumn<bool>("toolbar");
    QTest::addColumn<bool>("ribbon");
    QTest::addColumn<int>("update");
    // The ribbon decides whether there is an update at all; the toolbar then chooses between 1 and
    // 2. Without a ribbon the result is 0 either way.
    QTest::newRow("toolbar and ribbon") << true << true << 1;
    QTest::newRow("toolbar only") << true << false << 0;
    QTest::newRow("ribbon only") << false << true << 2;
    QTest::newRow("neither") << false << false << 0;
}

void TestBankingOverview::commandBarUpdate()
{
    QFETCH(bool, toolbar);
    QFETCH(bool, ribbon);
    QFETCH(int, update);
    QCOMPARE(BankingOverview::commandBarUpdateFor(toolbar, ribbon), update);
}

// The classes with Q_OBJECT are defined in this source file, not in a header, so the moc output
// has to be included after them.
QUON_TEST(TestBankingOverview)
#include "tst_bankingoverview.moc"

/*
 * Calls the main window's state hooks directly on a window fixture and compares the state before
 * and after. The hooks for a closed dialog, a closed invoice form and saved data are table-driven:
 * each data function sets the ids or paths, and the matching test turns them into dialog
 * properties such as childId and dlgPath. The remaining tests cover the popup result and the
 * help-center option. Some hooks work on state outside the window, namely the window stack and the
 * global options, so the tests remove what they pushed or set a known start value.
 */
#include <platform/gui/kxfensterstack.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

// The window's answers to the framework's state hooks: after a dialog
// closed or saved, closing popups, the help-center toggle.
class StateHooksTest : public QObject
{
    Q_OBJECT
private slots:
    // The default viewer is asked for when no dialog or dialog 1075 was closed. An open viewer 0
    // makes the request needless, and ids 1092 and 4711 do not lead to one.
    void afterCloseCheckPerChildId_data()
    {
        QTest::addColumn<int>("childId");
        QTest::addColumn<bool>("withViewerZero");
        QTest::addColumn<int>("defaultViewerRequests");
        QTest::newRow("no dialog") << 0 << false << 1;
        QTest::newRow("no dialog, viewer 0 open") << 0 << true << 0;
        QTest::newRow("1075") << 1075 << false << 1;
        QTest::newRow("1092 toolbar only") << 1092 << false << 0;
        QTest::newRow("other") << 4711 << false << 0;
    }

    void afterCloseCheckPerChildId()
    {
        QFETCH(int, childId);
        QFETCH(bool, withViewerZero);
        QFETCH(int, defaultViewerRequests);
        WindowFixture f;
        if (withViewerZero)
            f.openViewer(0);
        QWidget dialog;
        dialog.setProperty("childId", childId);
        // The counter may already have moved while the window was set up, so only the difference
        // from this value is judged.
        const int before = f.window->viewController()->defaultViewerRequests();
        // Child id 0 stands for "no dialog" in the table and is passed as null.
        f.window->checkGuiAfterClose(childId == 0 ? nullptr : &dialog);
        QCOMPARE(f.window->viewController()->defaultViewerRequests(), before); // deferred
        // Delivers the events posted to this window without running a whole event loop. The check
        // before it shows that nothing was requested until then.
        QCoreApplication::sendPostedEvents(f.window.get());
        QCOMPARE(f.window->viewController()->defaultViewerRequests() - before, defaultViewerRequests);
    }

    // The owner letter in the open dialog's path decides which empty list stays: [F] keeps the
    // spouse's and [M] the taxpayer's. A list that holds a value stays in any case.
    void closedInvoiceFormReleasesEmptyLists_data()
    {
        QTest::addColumn<QString>("openDialog"); // empty: no dialog open
        QTest::addColumn<bool>("taxpayerFilled");
        QTest::addColumn<bool>("taxpayerKept");
        QTest::addColumn<bool>("spouseKept");
        QTest::newRow("spouse's invoice open") << "RE[F]\\RE0002" << false << false << true;
        QTest::newRow("taxpayer's invoice open") << "RE[M]\\RE0002" << false << true << false;
        QTest::newRow("other dialog open") << "AA[M]\\AA0001" << false << false << false;
        QTest::newRow("no dialog") << "" << false << false << false;
        QTest::newRow("taxpayer's list not empty") << "" << true << true << false;
    }

    void closedInvoiceFormReleasesEmptyLists()
    {
        QFETCH(QString, openDialog);
        QFETCH(bool, taxpayerFilled);
        QFETCH(bool, taxpayerKept);
        QFETCH(bool, spouseKept);
        WindowFixture f;
        DatenBase* taxpayer = f.steuer()->GetDB(QStringLiteral("Re_[M]\\Re0001_"), true);
        // Both lists must exist at the start, or a later "released" would prove nothing.
        QVERIFY(taxpayer && f.steuer()->GetDB(QStringLiteral("Re_[F]\\Re0001_"), true));
        // One amount is enough to make the taxpayer's list count as not empty.
        if (taxpayerFilled)
            taxpayer->getVar(QStringLiteral("Betrag"), QString(), true)->setValue(DatenTyp(12));
        QWidget dialog;
        dialog.setProperty("dlgPath", openDialog);
        if (!openDialog.isEmpty())
            GetFensterStack(1)->push(&dialog);
        f.window->checkFormularerfassungChild(7534, 0, false);
        // The stack holds a pointer to a local widget, so the entry has to go before the dialog is
        // destroyed. It is called for the rows without a dialog too.
        GetFensterStack(1)->remove(&dialog);
        // Without the `true` argument GetDB is used as a plain lookup here, so null means the list
        // was released. Passing `true` would create it anew and hide the result.
        QCOMPARE(f.steuer()->GetDB(QStringLiteral("Re_[M]\\Re0001_")) != nullptr, taxpayerKept);
        QCOMPARE(f.steuer()->GetDB(QStringLiteral("Re_[F]\\Re0001_")) != nullptr, spouseKept);
    }

    void closePopupsAddsWhatItClosed()
    {
        WindowFixture f;
        // The result holds only what was closed: asking for 4 gives 0 as there was nothing to
        // close, and asking for 2 gives 2 back.
        QCOMPARE(f.window->closePopups(4), 0ul); // no import tree dialog open
        QCOMPARE(f.window->closePopups(2), 2ul);
    }

    // All rows with id 100 end with the contents cleared, whatever the property says. Only the
    // skipped id 17445 keeps them.
    void afterSaveRecalculation_data()
    {
        QTest::addColumn<int>("childId");
        QTest::addColumn<QVariant>("suppress");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("suppressed: contents cleared") << 100 << QVariant(true) << true;
        QTest::newRow("not suppressed: recalculated") << 100 << QVariant(false) << true;
        QTest::newRow("no property: recalculated") << 100 << QVariant() << true;
        QTest::newRow("skipped child id") << 17445 << QVariant(true) << false;
    }

    void afterSaveRecalculation()
    {
        QFETCH(int, childId);
        QFETCH(QVariant, suppress);
        QFETCH(bool, cleared);
        WindowFixture f;
        // Creates the contents first, so that a null pointer at the end is the work of the hook.
        QVERIFY(f.window->viewController()->getFInhalt(true));
        QWidget dialog;
        dialog.setProperty("childId", childId);
        // Setting an invalid QVariant leaves the widget without this dynamic property, which is
        // how the "no property" row is made.
        dialog.setProperty("STEUERBERECHNUNG_NICHTDURCHFUEHREN", suppress);
        f.window->checkAfterDataSaved(&dialog);
        // A null dialog must be accepted as well. In the row with the skipped id the contents also
        // have to survive this call.
        f.window->checkAfterDataSaved(nullptr);
        QCOMPARE(f.window->viewController()->currentFInhalt() == nullptr, cleared);
    }

    void helpCenterToggleTwiceRestores()
    {
        WindowFixture f;
        // Sets a known start value, as the option is global. From 1 the first toggle must give
        // false and the second true again.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ShowInfoCenter"), QString());
        f.window->UpdateHelpCenterFromMenu();
        QVERIFY(!kxOptionsGlobal::getBoolOption(QStringLiteral("ShowInfoCenter"), QString()));
        f.window->UpdateHelpCenterFromMenu();
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("ShowInfoCenter"), QString()));
    }
};

QUON_TEST(StateHooksTest)
#include "tst_statehooks.moc"

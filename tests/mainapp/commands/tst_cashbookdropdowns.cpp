// The cash book's drop-downs (kind, VAT key, interval, member state) as a
// user clicks them: the list opens below the box, so a second click at the
// spot where it opened does not fall on the previous choice, and a click on
// another entry of the list takes that entry.
#include <mainapp/cashbook/cashbookview.h>
#include <tests/support/testmain.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

class TestCashBookDropDowns : public QObject
{
    Q_OBJECT
private slots:
    void listOpensBelowAndTakesTheEntryClicked_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("Art") << "buchungArt";
        QTest::newRow("Steuerschlüssel") << "buchungSteuerschluessel";
        QTest::newRow("Intervall") << "buchungIntervall";
        QTest::newRow("Mitgliedstaat") << "buchungEuLand";
    }
    void listOpensBelowAndTakesTheEntryClicked()
    {
        QFETCH(QString, box);
        CashBookView view(nullptr);
        view.resize(900, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* combo = view.findChild<QComboBox*>(box);
        QVERIFY(combo);
        QVERIFY(combo->count() >= 2);
        combo->setCurrentIndex(1);

        const QPoint spot = combo->rect().center();
        QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, spot);
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        // The list lies below the box (above it where the screen ends): the
        // spot clicked is not on an entry.
        const QRect popup = list->window()->geometry();
        const QPoint globalSpot = combo->mapToGlobal(spot);
        QVERIFY2(!popup.contains(globalSpot),
                 qPrintable(QStringLiteral("Liste %1,%2 %3x%4 über dem Klickpunkt %5,%6")
                                .arg(popup.x()).arg(popup.y()).arg(popup.width()).arg(popup.height())
                                .arg(globalSpot.x()).arg(globalSpot.y())));

        // Another entry clicked in the list is taken.
        const QModelIndex other = list->model()->index(0, combo->modelColumn(), list->rootIndex());
        const QRect r = list->visualRect(other);
        QVERIFY(r.isValid());
        // The box lets a click on its list pass once the opening click is
        // over (a double-click's time): click until the list takes it.
        const auto clickTaken = [&] {
            if (list->isVisible())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            return !list->isVisible();
        };
        QTRY_VERIFY_WITH_TIMEOUT(clickTaken(), 10000);
        QCOMPARE(combo->currentIndex(), 0);
    }
};

QUON_TEST(TestCashBookDropDowns)
#include "tst_cashbookdropdowns.moc"

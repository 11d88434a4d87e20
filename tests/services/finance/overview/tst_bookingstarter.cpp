// The info column's booking starter: lists the case's items through the
// booking plug-in without clearing its change flag, selects a booking by id
// and asks for the overview.
#include <platform/core/projektindex.h>
#include <platform/gui/bookingfactory.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class Categories : public KLT::IProxyBanking
{
public:
    QVector<KLT::BookingTaxCategory> getCategories() override
    {
        return {{QString(), QStringLiteral("Ausgaben"), {{QStringLiteral("2060000"), QStringLiteral("Bank"), {}}}}};
    }
};

} // namespace

class TestBookingStarter : public QObject
{
    Q_OBJECT
private slots:
    void listsSelectsAndAsksForOverview()
    {
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        kx_neuesProjekt(ProjektIndex(0))->setSteuerjahr(2018);  // the case takes bookings of its year
        auto* plugin = KLT::ZorvanePlugin::instance();
        KLT::BoxItem a(KLT::BoxItem::TypeBooking, QStringLiteral("a"));
        a.setDate(QDate(2018, 1, 5));
        a.setCategory(QStringLiteral("2060000"));
        KLT::BoxItem b(KLT::BoxItem::TypeReceipt, QStringLiteral("b"));
        b.setDate(QDate(2018, 2, 6));
        int c1, c2, c3;
        QVERIFY(plugin->setBoxItems(QStringLiteral("1"), QStringLiteral("jana"), KLT::BoxItem::TypeAll, {a, b}, c1, c2, c3));

        KLT::BookingStarter starter(QSharedPointer<KLT::IProxyBanking>(new Categories));
        QCOMPARE(starter.list()->count(), 2);
        QVERIFY(starter.list()->item(0)->text().contains(QStringLiteral("Bank")));  // the category's name from the proxy
        QVERIFY(starter.list()->item(1)->text().startsWith(QStringLiteral("Beleg 06.02.2018")));
        QVERIFY(plugin->isBoxItemsModified());  // the overview still reads the changes
        starter.slotSelectBooking(QStringLiteral("b"));
        QCOMPARE(starter.selectedBookingId(), QStringLiteral("b"));
        starter.slotSelectBooking(QStringLiteral("nope"));
        QVERIFY(starter.selectedBookingId().isEmpty());
        QSignalSpy asked(&starter, &KLT::BookingStarter::overviewRequested);
        starter.overviewButton()->click();
        QCOMPARE(asked.count(), 1);

        // Items of a form: the provider names the form's record.
        QVERIFY(plugin->assignBoxItems({a}, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Kontofuehrung")));
        starter.setDialogPathProvider([] { return QStringLiteral("Wk_[M]\\Wk0001_"); });
        starter.slotCheckVisibility();
        QCOMPARE(starter.list()->count(), 1);
        QCOMPARE(starter.titleLabel()->text(), QStringLiteral("Belege und Buchungen zu diesem Formular (1)"));
        kx_deleteAllSteuerPtr();
        starter.slotCheckVisibility();
        QCOMPARE(starter.list()->count(), 0);
        KLT::BookingFactory::getInstance()->clear();
    }

    // The rows of the list are made when it is drawn: a case that opens
    // onto a form replaces the whole case's list before anyone sees it, and
    // nothing of it was made. Drawn, the list shows every item of the case.
    void rowsAreMadeWhenTheListIsDrawn()
    {
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        kx_neuesProjekt(ProjektIndex(0))->setSteuerjahr(2018);  // the case takes bookings of its year
        auto* plugin = KLT::ZorvanePlugin::instance();
        QList<KLT::BoxItem> items;
        for (int i = 0; i < 3; ++i) {
            KLT::BoxItem b(i == 2 ? KLT::BoxItem::TypeReceipt : KLT::BoxItem::TypeBooking, QStringLiteral("id%1").arg(i));
            b.setDate(QDate(2018, 3, 1 + i));
            b.setAmount(EuroType::fromCents(-1234 * (i + 1)));
            b.setCategory(QStringLiteral("2060000"));
            if (i == 1)
                b.setPerson(QStringLiteral("Stadtwerke"));
            items << b;
        }
        int c1, c2, c3;
        QVERIFY(plugin->setBoxItems(QStringLiteral("1"), QStringLiteral("jana"), KLT::BoxItem::TypeAll, items, c1, c2, c3));

        QString form;
        KLT::BookingStarter starter(QSharedPointer<KLT::IProxyBanking>(new Categories));
        starter.setDialogPathProvider([&form] { return form; });
        auto* rows = starter.findChild<QListWidget*>(QStringLiteral("BookingStarterList"));
        QVERIFY(rows);
        QCOMPARE(starter.titleLabel()->text(), QStringLiteral("Ihre Belege und Buchungen (3)"));
        QCOMPARE(rows->count(), 0);
        form = QStringLiteral("Wk_[M]\\Wk0001_");
        starter.slotCheckVisibility();
        QCOMPARE(starter.titleLabel()->text(), QStringLiteral("Keine Belege und Buchungen für dieses Formular"));
        QCOMPARE(rows->count(), 0);

        form.clear();
        starter.slotCheckVisibility();
        QCOMPARE(rows->count(), 0);
        // Asking for the selection (as the main window does after a case is
        // read) makes no row: none of the waiting rows can be selected.
        QVERIFY(starter.selectedBookingId().isEmpty());
        QCOMPARE(rows->count(), 0);
        starter.show();
        QTRY_COMPARE_WITH_TIMEOUT(rows->count(), 3, 10000);
        QVERIFY(starter.selectedBookingId().isEmpty()); // the same answer once they are made
        const QStringList expected{QStringLiteral("01.03.2018  %1  Bank").arg(EuroType::fromCents(-1234).getText(2, 12)),
                                   QStringLiteral("02.03.2018  %1  Stadtwerke").arg(EuroType::fromCents(-2468).getText(2, 12)),
                                   QStringLiteral("Beleg 03.03.2018  %1  Bank").arg(EuroType::fromCents(-3702).getText(2, 12))};
        QStringList shown, ids, tips;
        for (int i = 0; i < rows->count(); ++i) {
            shown << rows->item(i)->text();
            ids << rows->item(i)->data(Qt::UserRole).toString();
            tips << rows->item(i)->toolTip();
        }
        QCOMPARE(shown, expected);
        QCOMPARE(ids, (QStringList{QStringLiteral("id0"), QStringLiteral("id1"), QStringLiteral("id2")}));
        QCOMPARE(tips, (QStringList{QStringLiteral("Bank"), QStringLiteral("Bank"), QStringLiteral("Bank")}));
        // A refresh while shown: the rows follow before the next drawing.
        starter.slotCheckVisibility();
        QTRY_COMPARE_WITH_TIMEOUT(rows->count(), 3, 10000);
        kx_deleteAllSteuerPtr();
        KLT::BookingFactory::getInstance()->clear();
    }

    // The heading agrees with the button below it: bookings waiting to be
    // taken are counted, never "none" above "Passende Buchungen übernehmen (n)".
    void headingAgreesWithTheButton_data()
    {
        QTest::addColumn<bool>("form");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("fitting");
        QTest::addColumn<QString>("title");
        QTest::newRow("form, nothing") << true << 0 << 0 << "Keine Belege und Buchungen für dieses Formular";
        QTest::newRow("no form, nothing") << false << 0 << 0 << "Keine Belege und Buchungen";
        QTest::newRow("form, only waiting") << true << 0 << 69 << "69 passende Buchungen noch nicht übernommen";
        QTest::newRow("form, one waiting") << true << 0 << 1 << "1 passende Buchung noch nicht übernommen";
        QTest::newRow("form, taken and waiting")
            << true << 2 << 3 << "Belege und Buchungen zu diesem Formular (2); 3 passende Buchungen noch nicht übernommen";
        QTest::newRow("form, all taken") << true << 4 << 0 << "Belege und Buchungen zu diesem Formular (4)";
        QTest::newRow("no form, some") << false << 5 << 0 << "Ihre Belege und Buchungen (5)";
    }
    void headingAgreesWithTheButton()
    {
        QFETCH(bool, form);
        QFETCH(int, shown);
        QFETCH(int, fitting);
        QTEST(KLT::BookingStarter::titleText(form, shown, fitting), "title");
    }
};

QUON_TEST(TestBookingStarter)
#include "tst_bookingstarter.moc"

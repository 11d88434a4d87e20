// The tacho flyout: the page by program mode, the what-if buttons and the
// anchor; and the overview page that lays the page XML out.
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kltoverviewpage.h>
#include <platform/widgets/kltpopupflyout.h>
#include <services/tacho/core/tachoeurdata.h>
#include <services/tacho/core/tachogstdata.h>
#include <services/tacho/core/tachosteuerdata.h>
#include <services/tacho/core/tachoustdata.h>
#include <services/tacho/tachoflyout.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

namespace {

// Writes an option of the whole process, so the value outlives the test that sets it until
// cleanup() switches it off.
void setPlanspiel(bool on)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(on ? 1 : 0), QStringLiteral("PlanspielModus"), QString());
}

} // namespace

// Sets the program mode and the what-if option first and then builds the flyout content, because
// the widgets take their page and buttons from that global state. Some tests look at the content
// widget directly, others open the flyout in a main window and check where it is anchored. The
// last one needs neither and gives page XML straight to the overview page.
class TestTachoFlyout : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every data row, failed ones included, so no row inherits a mode or
    // option from the one before.
    void cleanup()
    {
        KLT::Project::reset();
        setPlanspiel(false);
    }

    void pageByMode_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("builder");
        // The mode is a set of bits, tested in the order 512, 128, 256; without any of them the
        // income-tax page is chosen. Here 640 holds two bits and 512 decides.
        QTest::newRow("512 wins over 128") << quint32(512 | 128) << 450 << "Gewinnermittlung" << 3;
        QTest::newRow("128 wins over 256") << quint32(128 | 256) << 600 << "Umsatzsteuer-Berechnung" << 1;
        QTest::newRow("256") << quint32(256) << 600 << "Gewerbesteuer-Berechnung" << 2;
        QTest::newRow("income tax") << quint32(1) << 600 << "Steuertacho" << 0;
    }
    void pageByMode()
    {
        QFETCH(quint32, mode);
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(int, builder);
        KLT::Project::setCurrentModi(mode);
        const KLT::tachoContentWidget::PageChoice choice = KLT::tachoContentWidget::choosePage();
        QCOMPARE(choice.width, width);
        QVERIFY(choice.title.contains(title));
        // The order must match the numbers in the builder column: 0 income tax, 1 VAT, 2 trade
        // tax, 3 income surplus.
        KLT::TachoData* builders[] = {KLT::TachoSteuerData::instance(), KLT::TachoUstData::instance(),
                                      KLT::TachoGstData::instance(), KLT::TachoEurData::instance()};
        QCOMPARE(choice.builder, builders[builder]);
        // The frame is declared before its child so that the child is destroyed first; the other
        // way round the parent would delete an object on the stack.
        QFrame flyout;
        KLT::tachoContentWidget content(&flyout);
        QCOMPARE(content.width(), width);
        // Declaration modes have no what-if buttons.
        if (mode & 896) {
            for (const char* name : {"planspielAnButton", "planspielAusButton", "hilfeButton"})
                QVERIFY(content.findChild<QPushButton*>(QLatin1String(name))->isHidden());
        }
    }

    void buttonsFollowTheWhatIfOption_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off: start only") << false;
        QTest::newRow("on: end and help") << true;
    }
    void buttonsFollowTheWhatIfOption()
    {
        QFETCH(bool, on);
        KLT::Project::setCurrentModi(1);
        // Has to precede the constructor below, after which the buttons are checked without any
        // further update.
        setPlanspiel(on);
        QFrame flyout;
        KLT::tachoContentWidget content(&flyout);
        // The flyout is not shown, so isVisible() would be false for every button; isHidden()
        // tells which ones were hidden explicitly.
        QCOMPARE(content.findChild<QPushButton*>(QStringLiteral("planspielAnButton"))->isHidden(), on);
        QCOMPARE(content.findChild<QPushButton*>(QStringLiteral("planspielAusButton"))->isHidden(), !on);
        QCOMPARE(content.findChild<QPushButton*>(QStringLiteral("hilfeButton"))->isHidden(), !on);
    }

    void missingAnchorOpensWithoutPointer()
    {
        // This window has no tacho button, so the central widget becomes the anchor and the flyout
        // gets no pointer position.
        KLT::Project::setCurrentModi(128);
        QMainWindow window;
        auto* central = new QWidget(&window);
        window.setCentralWidget(central);
        window.show();
        KLT::showTachoFlyout(&window);
        auto* flyout = window.findChild<KLT::Flyout*>(QStringLiteral("TachoFlyout"));
        QVERIFY(flyout);
        QCOMPARE(flyout->anchor(), central);
        QCOMPARE(flyout->pointerPosition(), 0);
        QVERIFY(!flyout->hasPosition());
        QVERIFY(flyout->testAttribute(Qt::WA_DeleteOnClose));
        // No VAT record: the page says so.
        auto* page = flyout->findChild<KltServices::KltOverviewPage*>();
        QVERIFY(page);
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("label_fehler")));
        // The flyout deletes itself on close, so neither it nor the page inside may be used after
        // this.
        flyout->close();
    }

    void anchorAtTheTachoButton()
    {
        KLT::Project::setCurrentModi(1);
        QMainWindow window;
        window.setCentralWidget(new QWidget(&window));
        auto* tool = new KLT::SteuerTachoTool(&window);
        // Puts the tool into the window's layout, so that its button becomes visible with the
        // window.
        window.setMenuWidget(tool);
        window.resize(800, 600);
        window.show();
        auto* button = tool->findChild<QPushButton*>(QStringLiteral("SteuerTachoButton"));
        // An invisible button would turn the test into the case without an anchor, so visibility
        // is checked before the flyout opens.
        QVERIFY(button && button->isVisible());
        KLT::showTachoFlyout(&window);
        auto* flyout = window.findChild<KLT::Flyout*>(QStringLiteral("TachoFlyout"));
        QVERIFY(flyout);
        QCOMPARE(flyout->anchor(), button);
        QVERIFY(flyout->hasPosition());
        flyout->close();
    }

    void overviewPageLaysOutTheGrid()
    {
        KltServices::KltOverviewPage page;
        // Malformed XML is refused with false, and the same page object still accepts the valid
        // text that follows.
        QVERIFY(!page.setPageXml(QStringLiteral("<kaputt")));
        // A CDATA section cannot contain its own end mark, so the text is split: the first section
        // ends in "a]]", the second starts with ">b", and the label must show "a]]>b".
        QVERIFY(page.setPageXml(QStringLiteral(
            "<?xml version=\"1.0\"?><page><title><![CDATA[Titel]]></title><elements>"
            "<label name=\"a\" row=\"0\" column=\"0\"><text><![CDATA[$SEMIBOLD_ON()Fett$SEMIBOLD_OFF() a]]]]><![CDATA[>b]]></text></label>"
            "<hairline name=\"hairline1\" row=\"1\" orientation=\"horizontal\" weight=\"1\" column=\"0\" columnspan=\"3\"/>"
            "</elements></page>")));
        QCOMPARE(page.pageTitle(), QStringLiteral("Titel"));
        auto* label = page.findChild<QLabel*>(QStringLiteral("a"));
        QVERIFY(label);
        // The $SEMIBOLD_ON() macro has to reach the label as rich-text styling, not as literal
        // text.
        QVERIFY(label->text().contains(QStringLiteral("font-weight:600")));
        QVERIFY(label->text().endsWith(QStringLiteral(" a]]>b")));
        QVERIFY(page.findChild<QFrame*>(QStringLiteral("hairline1")));
    }
};

QUON_TEST(TestTachoFlyout)
#include "tst_tachoflyout.moc"

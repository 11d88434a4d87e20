// The tax slider control: the three scales, amount to position, the range
// for a width, the grip after init without a signal, and the zones as they
// are painted.
#include <services/taxslider/core/taxslider.h>
#include <tests/support/testmain.h>

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

SteuerSchieberKategorie record(quint32 flags, double range, double current = 0, double t1 = 0, double t2 = 0)
{
    SteuerSchieberKategorie k(QStringLiteral("X"), 2, QStringLiteral("X"), QStringLiteral("delta_X"), 0);
    k.flags = SteuerSchieberFlags(flags);
    k.bereich = range;
    k.aktuell = k.neu = current;
    k.schwelle1 = t1;
    k.schwelle2 = t2;
    return k;
}

// The colour in the middle of the zone band at pixel x.
QColor zoneAt(KLT::TaxSlider& s, int x)
{
    QImage image(s.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    s.render(&image);
    return image.pixelColor(x, 30);
}

const QColor Green(0x8b, 0xc3, 0x4a), Yellow(0xff, 0xd5, 0x4f), Red(0xe5, 0x73, 0x73);

} // namespace

class TestTaxSlider : public QObject
{
    Q_OBJECT
private slots:
    void gripAfterInit_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("position");
        QTest::newRow("towards d") << 0u << 300;
        QTest::newRow("towards -d") << 5u << 0;
        QTest::newRow("two-sided") << 4u << 150;
    }
    void gripAfterInit()
    {
        QFETCH(quint32, flags);
        QFETCH(int, position);
        KLT::TaxSlider s(Qt::Horizontal, nullptr, "TaxCategorySlider");
        s.resize(300, 80);
        QSignalSpy spy(&s, &KLT::TaxSlider::scaledValueChanged);
        SteuerSchieberKategorie k = record(flags, 10000, 10000);
        s.init(&k);
        QCOMPARE(s.value(), position);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!s.isHidden());
    }

    void scales()
    {
        KLT::TaxSlider s(Qt::Horizontal, nullptr, "s");
        SteuerSchieberKategorie k = record(0, 10000);
        s.init(&k);
        QCOMPARE(s.valueAt(0), 10000.0);
        QCOMPARE(s.valueAt(1), 9910.0);
        QCOMPARE(s.valueAt(100), 1000.0);
        QCOMPARE(s.valueAt(200), 100.0);
        QCOMPARE(s.valueAt(300), 0.0);
        QCOMPARE(s.valueAt(-20), 10000.0);
        QCOMPARE(s.valueAt(400), 0.0);
        QCOMPARE(s.positionForValue(9950), 0);  // 9910 lies below and does not count
        QCOMPARE(s.positionForValue(1000), 100);
        QCOMPARE(s.positionForValue(20000), 0);

        SteuerSchieberKategorie down = record(5, 10000, 10000);
        s.init(&down);
        QCOMPARE(s.valueAt(0), 0.0);
        QCOMPARE(s.valueAt(300), -10000.0);
        QCOMPARE(s.positionForValue(-9950), 300);
        QCOMPARE(s.positionForValue(-20000), 300);

        SteuerSchieberKategorie both = record(4, 0);
        s.init(&both);
        QCOMPARE(s.valueAt(0), 100000.0);
        QCOMPARE(s.valueAt(50), 10000.0);
        QCOMPARE(s.valueAt(100), 1000.0);
        QCOMPARE(s.valueAt(150), 0.0);
        QCOMPARE(s.valueAt(200), -1000.0);
        QCOMPARE(s.valueAt(300), -100000.0);
    }

    void rangeForWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("200") << 200 << -80 << 380;
        QTest::newRow("70, no room") << 70 << 0 << 300;
        QTest::newRow("40, narrower than the margins") << 40 << 0 << 300;
    }
    void rangeForWidth()
    {
        QFETCH(int, width);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        KLT::TaxSlider s(Qt::Horizontal, nullptr, "s");
        s.updateRange(width);
        QCOMPARE(s.minimum(), minimum);
        QCOMPARE(s.maximum(), maximum);
    }

    void wheelStaysInside()
    {
        KLT::TaxSlider s(Qt::Horizontal, nullptr, "s");
        s.resize(200, 80);
        SteuerSchieberKategorie k = record(0, 10000);
        s.init(&k);
        QSignalSpy spy(&s, &KLT::TaxSlider::scaledValueChanged);
        for (int i = 0; i < 40; ++i) {
            QWheelEvent wheel(QPointF(50, 40), QPointF(50, 40), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&s, &wheel);
        }
        QVERIFY(s.value() >= 0 && s.value() <= 300);
        QVERIFY(!spy.isEmpty());
    }

    // The grip is taken where it is drawn and follows the mouse; each step
    // emits its amount, and the release leaves it where it was dropped.
    // Position 0 is at the right edge: a drag to the right lowers the
    // position. At 400 pixels the range is -31 to 331 (31 extra positions
    // in each margin of 35: 300 / 330 × 35 = 31.8), 362 positions on 400
    // pixels; position 300 stands at pixel 31 × 400 / 362 = 34. Dragged 60
    // pixels to the right its centre is at 94: 331 − 94 × 362 / 400 (85.07)
    // = 246; dragged 100, at 134: 331 − 121.27 = 210. A slider running the
    // other way under the mouse would end near 90.
    void gripIsDraggedWithTheMouse()
    {
        KLT::TaxSlider s(Qt::Horizontal, nullptr, "TaxCategorySlider");
        s.resize(400, 80);
        SteuerSchieberKategorie k = record(0, 10000);
        s.init(&k);
        QCOMPARE(s.value(), 300);
        QCOMPARE(s.minimum(), -31);
        QCOMPARE(s.maximum(), 331);
        QSignalSpy spy(&s, &KLT::TaxSlider::scaledValueChanged);
        const QRect grip = s.gripRect();
        QVERIFY(grip.width() > 0);
        QVERIFY2(grip.contains(QPoint(34, 24)), qPrintable(QStringLiteral("Griff bei %1 bis %2").arg(grip.left()).arg(grip.right())));
        const QPoint start(grip.center().x(), 24);
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, s.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&s, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        QVERIFY(s.isSliderDown());
        send(QEvent::MouseMove, start + QPoint(60, 0), Qt::LeftButton);
        QCOMPARE(s.value(), 246);
        send(QEvent::MouseMove, start + QPoint(100, 3), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(100, 3), Qt::NoButton);
        QVERIFY(!s.isSliderDown());
        QCOMPARE(s.value(), 210);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.first().first().toDouble(), s.valueAt(246));
        QCOMPARE(spy.last().first().toDouble(), s.valueAt(210));
        QVERIFY(s.valueAt(210) != s.valueAt(300));
        // The grip is drawn where it was dropped: under the mouse.
        QVERIFY(s.gripRect().contains(QPoint(134, 24)));
    }

    void emitsTheAmountOfThePosition()
    {
        KLT::TaxSlider s(Qt::Horizontal, nullptr, "s");
        SteuerSchieberKategorie k = record(0, 10000);
        s.init(&k);
        QSignalSpy spy(&s, &KLT::TaxSlider::scaledValueChanged);
        s.setValue(100);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toDouble(), 1000.0);
    }

    void zones_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("t2");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::newRow("0 all green") << 0u << 0.0 << 0.0 << Green << Green;
        QTest::newRow("2, threshold far above: all green") << 2u << 480.0 << 20000.0 << Green << Green;
        QTest::newRow("2, threshold near: green then red") << 2u << 480.0 << 6000.0 << Green << Red;
        QTest::newRow("2, above the threshold: red") << 2u << 7000.0 << 6000.0 << Red << Red;
        QTest::newRow("16 all red") << 16u << 0.0 << 0.0 << Red << Red;
        QTest::newRow("20 all red") << 20u << 0.0 << 0.0 << Red << Red;
    }
    void zones()
    {
        QFETCH(quint32, flags);
        QFETCH(double, current);
        QFETCH(double, t2);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        KLT::TaxSlider s(Qt::Horizontal, nullptr, "s");
        s.resize(300, 80);
        SteuerSchieberKategorie k = record(flags, 10000, current, t2, t2);
        s.init(&k);
        // Away from the grip (at the left end, or in the middle of the two-sided scale).
        QCOMPARE(zoneAt(s, 90), left);
        QCOMPARE(zoneAt(s, 240), right);
    }

    void twoSidedLabels()
    {
        KLT::TaxSlider s(Qt::Horizontal, nullptr, "s");
        s.resize(300, 80);
        SteuerSchieberKategorie k = record(4, 0, 2500);
        s.init(&k);
        const KLT::TaxSlider::Zones z = s.zones(300);
        QVERIFY(z.middleLabel);
        QVERIFY(z.rightLabel);
        QCOMPARE(z.greenStart, 0);
    }
};

QUON_TEST(TestTaxSlider)
#include "tst_taxslider.moc"

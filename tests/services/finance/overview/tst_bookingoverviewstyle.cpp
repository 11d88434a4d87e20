// The overview's images are drawn from their files once and then kept:
// what a row shows is the image drawn from its file, at its size.
#include <platform/gui/bookingoverviewshared.h>
#include <platform/widgets/kltresources.h>
#include <services/finance/overview/bookingoverviewstyle.h>
#include <tests/support/testmain.h>

#include <QImage>

// Each kept image is compared with one made directly from its source: category pixmaps with
// BookingOverviewShared::categoryIcon(), icons with kx_getIcon(). Content is compared through
// toImage(), while cacheKey() tells whether two requests share the same image data. Both tests
// call initResources() before they ask for an image.
class TestBookingOverviewStyle : public QObject
{
    Q_OBJECT
private slots:
    void keptImagesAreTheDrawnOnes_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("edge");
        QTest::newRow("income, small") << QStringLiteral("1010000") << 16;
        QTest::newRow("income, large") << QStringLiteral("1010000") << 24;
        QTest::newRow("expenses, small") << QStringLiteral("2030000") << 16;
        // The check is that both ways agree on having no image; two null pixmaps also have equal
        // images and equal cache keys, so the later comparisons hold for this row too.
        QTest::newRow("none: no image") << QStringLiteral("9990000") << 16;
    }
    void keptImagesAreTheDrawnOnes()
    {
        QFETCH(QString, category);
        QFETCH(int, edge);
        KLT::BookingOverviewStyle::initResources();
        const QPixmap first = KLT::BookingOverviewStyle::categoryPixmap(category, edge);
        const QPixmap again = KLT::BookingOverviewStyle::categoryPixmap(category, edge);
        // Only 24 selects PixmapLarge. A data row with a third edge length would be compared with
        // the small image.
        const QPixmap drawn = KLT::BookingOverviewShared::categoryIcon(
            category, edge == 24 ? KLT::BookingOverviewShared::PixmapLarge : KLT::BookingOverviewShared::PixmapSmall);
        QCOMPARE(first.isNull(), drawn.isNull());
        QCOMPARE(first.toImage(), drawn.toImage());
        QCOMPARE(again.cacheKey(), first.cacheKey()); // kept, not drawn again
    }

    void keptIconsAreTheFilesOnes()
    {
        KLT::BookingOverviewStyle::initResources();
        const QIcon icon = KLT::BookingOverviewStyle::icon(QStringLiteral("ICON_KONTEXT"));
        QCOMPARE(icon.isNull(), kx_getIcon(QStringLiteral("ICON_KONTEXT")).isNull());
        QCOMPARE(icon.pixmap(16, 16).toImage(), kx_getIcon(QStringLiteral("ICON_KONTEXT")).pixmap(16, 16).toImage());
        // An icon built anew from the same file would look the same but carry another key.
        QCOMPARE(KLT::BookingOverviewStyle::icon(QStringLiteral("ICON_KONTEXT")).cacheKey(), icon.cacheKey());
        QCOMPARE(KLT::BookingOverviewStyle::pixmap(QStringLiteral("ICON_KONTEXT"), 24).toImage(),
                 kx_getIcon(QStringLiteral("ICON_KONTEXT")).pixmap(24, 24).toImage());
    }
};

QUON_TEST(TestBookingOverviewStyle)
#include "tst_bookingoverviewstyle.moc"

// The marks of the assessment check (a deviation in the user's favour or
// against it in each row, its legend, the ticks of a checked value and the
// markers of the reminder of unchecked deviations) are drawn: each key the
// check asks for resolves to an image of the program's resources, and a
// rich-text label of the program showing the check's image markup draws
// that image, pixel for pixel as the image itself, not a placeholder.
#include <platform/widgets/label.h>
#include <services/bescheidpruefung/steps/bescheidpruefungviewerhook.h>
#include <tests/support/testmain.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The image a src names, read as a file of the resources at the size given.
QImage plainImage(const QString& src, const QSize& size)
{
    QImageReader reader(src.startsWith(QLatin1String("qrc:")) ? src.mid(3) : src);
    reader.setScaledSize(size);
    return reader.read();
}

// The label as the user sees it, drawn on white.
QImage rendered(QWidget& label)
{
    label.setAutoFillBackground(true);
    QPalette p = label.palette();
    p.setColor(QPalette::Window, Qt::white);
    label.setPalette(p);
    label.adjustSize();
    label.show();
    QCoreApplication::processEvents();
    return label.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of a colour channel between the image over white
// and the label's pixels from the top-left corner of what was drawn.
int largestDifference(const QImage& shown, const QImage& image)
{
    QRect drawn;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != qRgb(255, 255, 255))
                drawn |= QRect(x, y, 1, 1);
    if (drawn.isEmpty())
        return 256;
    QImage over(image.size(), QImage::Format_ARGB32);
    over.fill(Qt::white);
    {
        QPainter painter(&over);
        painter.drawImage(0, 0, image);
    }
    // The image's own white border is not drawn on white: align by its
    // first coloured pixel as well.
    QRect own;
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x)
            if (over.pixel(x, y) != qRgb(255, 255, 255))
                own |= QRect(x, y, 1, 1);
    if (own.size() != drawn.size())
        return 255;
    int worst = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QColor a = QColor(shown.pixel(drawn.x() + x, drawn.y() + y));
            const QColor b = QColor(over.pixel(own.x() + x, own.y() + y));
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        }
    return worst;
}

} // namespace

class TestDeviationMarks : public QObject
{
    Q_OBJECT
private slots:
    void everyMarkIsDrawn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("size");
        QTest::newRow("in the user's favour") << QStringLiteral("ICON_BESCHEIDPRUEFEN_GUT") << QSize(16, 16);
        QTest::newRow("against the user") << QStringLiteral("ICON_BESCHEIDPRUEFEN_SCHLECHT") << QSize(16, 16);
        QTest::newRow("value agrees") << QStringLiteral("ICON_OK") << QSize(16, 16);
        QTest::newRow("reminder: not checked") << QStringLiteral("DLG_GELESEN_AUS") << QSize(7, 16);
        QTest::newRow("reminder: checked") << QStringLiteral("DLG_GELESEN_AN") << QSize(7, 16);
    }

    void everyMarkIsDrawn()
    {
        QFETCH(QString, key);
        QFETCH(QSize, size);
        const QString url = KLT::bescheidpruefungImageUrl(key);
        QVERIFY2(url.contains(QLatin1String("/icons/")), qPrintable(url));
        const QImage image = plainImage(url, QSize());
        QVERIFY2(!image.isNull(), qPrintable(url));
        QCOMPARE(image.size(), size);
    }

    // The rows and the legend of the check show the image markup in a
    // rich-text label: the label draws the image, as the image looks.
    void labelDrawsTheMark_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("in the user's favour") << QStringLiteral("ICON_BESCHEIDPRUEFEN_GUT");
        QTest::newRow("against the user") << QStringLiteral("ICON_BESCHEIDPRUEFEN_SCHLECHT");
        QTest::newRow("value agrees") << QStringLiteral("ICON_OK");
    }
    void labelDrawsTheMark()
    {
        QFETCH(QString, key);
        const QString html = KLT::bescheidpruefungImageHtml(key);
        const QRegularExpressionMatch src = QRegularExpression(QStringLiteral("src=\"([^\"]+)\"")).match(html);
        QVERIFY2(src.hasMatch(), qPrintable(html));
        KLT::Label label;
        label.setTextFormat(Qt::RichText);
        label.setText(html);
        const QImage shown = rendered(label);
        const int difference = largestDifference(shown, plainImage(src.captured(1), QSize(16, 16)));
        QVERIFY2(difference <= 24, qPrintable(QStringLiteral("%1: %2").arg(html).arg(difference)));
    }

    // The two deviations are told apart at a glance: their colours differ.
    void favourAndAgainstDiffer()
    {
        const QImage good = plainImage(KLT::bescheidpruefungImageUrl(QStringLiteral("ICON_BESCHEIDPRUEFEN_GUT")), QSize());
        const QImage bad = plainImage(KLT::bescheidpruefungImageUrl(QStringLiteral("ICON_BESCHEIDPRUEFEN_SCHLECHT")), QSize());
        QVERIFY(!good.isNull() && !bad.isNull());
        const QColor g = good.pixelColor(4, 4);
        const QColor b = bad.pixelColor(4, 4);
        QVERIFY2(g.green() > g.red() && b.red() > b.green(), qPrintable(g.name() + QLatin1Char(' ') + b.name()));
    }
};

QUON_TEST(TestDeviationMarks)
#include "tst_deviationmarks.moc"

// Every image the program's sources and resources name by key has its picture,
// and a "$IMAGE(...)" of a text shows that picture where rich text is shown:
// the label's pixels are the plain image's, not an empty space or the
// missing-image placeholder.
#include <mainapp/window/startup.h>
#include <platform/expressions/parserreplace.h>
#include <platform/widgets/kltresources.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The keys the program's own texts and code name, with where each stands.
// A key ending in "_" is a prefix completed at run time and not a key.
QMap<QString, QString> namedKeys(const QRegularExpression& pattern)
{
    QMap<QString, QString> found;
    const QString root = qEnvironmentVariable("QUON_SOURCE_DIR");
    const QStringList folders{"mainapp", "services", "platform", "resources", "datenuebernahme", "mandverw",
                              "steuer", "inc", "ztools", "autocategorization"};
    const QStringList names{"*.cpp", "*.h", "*.json", "*.xml", "*.html", "*.tsv"};
    for (const QString& folder : folders) {
        QDirIterator files(root + QLatin1Char('/') + folder, names, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = pattern.globalMatch(text); it.hasNext();) {
                const QString key = it.next().captured(1);
                if (!key.endsWith(QLatin1Char('_')) && key != QLatin1String("KEY"))
                    found.insert(key, path.mid(root.size() + 1));
            }
        }
    }
    return found;
}

// The share of the plain image's pixels that the shot shows at the best
// place near its top left corner (the label's margins).
double shownShare(const QImage& shot, const QImage& plain, const QColor& background)
{
    QImage flat(plain.size(), QImage::Format_ARGB32);
    flat.fill(background);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, plain);
    }
    double best = 0;
    for (int dy = 0; dy <= 12; ++dy) {
        for (int dx = 0; dx <= 12; ++dx) {
            if (dx + flat.width() > shot.width() || dy + flat.height() > shot.height())
                continue;
            int same = 0, drawn = 0;
            for (int y = 0; y < flat.height(); ++y) {
                for (int x = 0; x < flat.width(); ++x) {
                    const QRgb want = flat.pixel(x, y);
                    if (want == background.rgb())
                        continue;
                    ++drawn;
                    const QRgb got = shot.pixel(dx + x, dy + y);
                    if (qAbs(qRed(got) - qRed(want)) < 24 && qAbs(qGreen(got) - qGreen(want)) < 24
                        && qAbs(qBlue(got) - qBlue(want)) < 24)
                        ++same;
                }
            }
            if (drawn > 0)
                best = qMax(best, double(same) / drawn);
        }
    }
    return best;
}

} // namespace

class TestImageCensus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!qEnvironmentVariable("QUON_SOURCE_DIR").isEmpty(), "QUON_SOURCE_DIR fehlt"); }

    // Every key of an icon or picture has an image with something drawn in it
    // (but the one empty icon, which stands for "nothing").
    void everyNamedImageHasAPicture()
    {
        static const QRegularExpression keys(
            QStringLiteral("\\b((?:ICON|DLG|VD|TABLEICON|STEUERSCH|ARROW)_[A-Za-z0-9_]+)\\b"));
        const QMap<QString, QString> named = namedKeys(keys);
        QVERIFY(named.contains(QStringLiteral("ICON_ABASEND")));
        QVERIFY(named.contains(QStringLiteral("ICON_ELSTERFORMULAR")));
        QStringList missing;
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            const QPixmap pixmap = kx_getPixmap(it.key());
            if (pixmap.isNull()) {
                missing << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
                continue;
            }
            if (it.key() == QLatin1String("ICON_LEER"))
                continue;
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            if (!drawn)
                missing << it.key() + QStringLiteral(" (leer)");
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("ohne Bild: ") + missing.join(QStringLiteral(", "))));
    }

    // Each "$IMAGE(...)" of the texts, made by the program's macro and shown
    // in a rich-text label, shows the plain image.
    void imagesOfTheTextsShowInRichText()
    {
        QuonFixture fixture;
        QuonStartup::registerProgramHooks();
        static const QRegularExpression images(QStringLiteral("\\$IMAGE\\(([A-Za-z0-9_]+)"));
        const QMap<QString, QString> named = namedKeys(images);
        QVERIFY(named.contains(QStringLiteral("ICON_ELSTERFORMULAR")));
        QStringList wrong;
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            const QString html = kx_replaceMacroText(QStringLiteral("<p>$IMAGE(%1)</p>").arg(it.key()), nullptr, nullptr);
            QLabel label;
            label.setTextFormat(Qt::RichText);
            label.setText(html);
            label.adjustSize();
            const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage plain(kx_imageFile(it.key()));
            const double share =
                plain.isNull() ? 0 : shownShare(shot, plain, label.palette().color(label.backgroundRole()));
            if (share < 0.9)
                wrong << QStringLiteral("%1 (%2): %3 %").arg(it.key(), it.value()).arg(int(share * 100));
        }
        QuonStartup::releaseProgramHooks();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("nicht gezeigt: ") + wrong.join(QStringLiteral(", "))));
    }
};

QUON_TEST(TestImageCensus)
#include "tst_imagecensus.moc"

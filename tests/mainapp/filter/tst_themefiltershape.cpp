// The theme filter's help texts and window: each topic's tooltip is the
// tooltip store's text under the topic's bit; the dialog keeps its place
// ("ThemeFilterGeometry") when it comes back at the same size, and both
// columns stay whole on small screens.
#include "filterfixture.h"

#include <mainapp/filter/themefilter.h>
#include <platform/core/kxtooltips.h>
#include <platform/gui/kxprofilechangeaction.h>
#include <platform/services/desktop.h>
#include <tests/support/testmain.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

namespace {

const QPair<QString, QString> GeometryOption{QStringLiteral("ThemeFilterGeometry"), QStringLiteral("WindowGeometry")};

const ThemeFilterEntry* entryOf(const QList<ThemeFilterEntry>& list, const QString& code)
{
    for (const ThemeFilterEntry& e : list)
        if (e.code() == code)
            return &e;
    return nullptr;
}

} // namespace

class TestThemeFilterShape : public QObject
{
    Q_OBJECT
private slots:
    // The key is the bit as an unsigned decimal number.
    void tooltipFromTheStore_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("EA") << "EA" << "1";
        QTest::newRow("FB0001") << "FB0001" << "32";
        QTest::newRow("AUS0000") << "AUS0000" << "4194304";
        QTest::newRow("EA0008") << "EA0008" << "16777216";
    }
    void tooltipFromTheStore()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        FilterFixture f;
        kxTooltips* store = kxTooltips::getInstance();
        const QString shipped = store->getTooltip(QStringLiteral("themefilter"), key);
        QVERIFY2(!shipped.isEmpty(), qPrintable(key));
        store->setTooltip(QStringLiteral("themefilter"), key, QStringLiteral("Hilfe zu %1").arg(code));
        const QList<ThemeFilterEntry> list = createThemeFilterEntries(ProjektIndex::activeIndex(), QStringLiteral("vk"));
        store->setTooltip(QStringLiteral("themefilter"), key, shipped);
        const ThemeFilterEntry* e = entryOf(list, code);
        QVERIFY(e);
        QCOMPARE(e->tooltip(), QStringLiteral("Hilfe zu %1").arg(code));
    }

    // Every topic of the shipped form set has a text of its own.
    void everyTopicHasItsText()
    {
        FilterFixture f;
        QSet<QString> texts;
        const QList<ThemeFilterEntry> list = createThemeFilterEntries(ProjektIndex::activeIndex(), QStringLiteral("vk"));
        QCOMPARE(list.size(), 24);
        for (const ThemeFilterEntry& e : list) {
            QVERIFY2(!e.tooltip().isEmpty(), qPrintable(e.code()));
            texts.insert(e.tooltip());
        }
        QCOMPARE(texts.size(), list.size());
    }

    // Closed at one place, it opens there again at the same size; when the
    // size it asks for changes, it is placed anew.
    void geometryKeptAtTheSameSize()
    {
        FilterFixture f;
        const kxOptionsScopeGuard keep({GeometryOption});
        KltServices::Desktop::Recorder desktop;
        desktop.setScreenGeometry(QRect(0, 0, 1600, 1000));
        QSize size;
        {
            KLT::ThemeFilter dialog(nullptr, false);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.move(37, 41);
            size = dialog.size();
        }
        const QRect stored = kxProfileChangeAction::getStoredWidgetGeometry(GeometryOption.first);
        QCOMPARE(stored.size(), size);
        {
            KLT::ThemeFilter again(nullptr, false);
            QCOMPARE(again.size(), size);
            QCOMPARE(again.geometry().topLeft(), stored.topLeft());
        }
        // A lower screen: another size, so not the old place.
        desktop.setScreenGeometry(QRect(0, 0, 1600, 700));
        KLT::ThemeFilter smaller(nullptr, false);
        QVERIFY(smaller.height() < size.height());
        QVERIFY(smaller.geometry().topLeft() != stored.topLeft());
    }

    // Both columns stay whole: beside the vertical bar on a low screen, and
    // reachable by scrolling sideways on a narrow one.
    void columnsWholeOnSmallScreens_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void columnsWholeOnSmallScreens()
    {
        QFETCH(QSize, screen);
        FilterFixture f;
        const kxOptionsScopeGuard keep({GeometryOption});
        KltServices::Desktop::Recorder desktop;
        desktop.setScreenGeometry(QRect(QPoint(0, 0), screen));
        KLT::ThemeFilter dialog(nullptr, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(dialog.width() <= screen.width() && dialog.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
        auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("themeScrollArea"));
        auto* right = dialog.findChild<QWidget*>(QStringLiteral("columnRight"));
        QVERIFY(scroll && right);
        const QPoint rightEdge = right->mapTo(scroll->widget(), QPoint(right->width() - 1, 0));
        // What the user can see, scrolling sideways where the bar is offered.
        const bool sideways = scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        const int visible = scroll->viewport()->width() + (sideways ? scroll->horizontalScrollBar()->maximum() : 0);
        QVERIFY2(rightEdge.x() < visible, qPrintable(QStringLiteral("%1 >= %2").arg(rightEdge.x()).arg(visible)));
        if (const QByteArray shots = qgetenv("QUON_SCREENSHOT_DIR"); !shots.isEmpty())
            dialog.grab().save(QDir(QString::fromLocal8Bit(shots))
                                   .filePath(QStringLiteral("themenfilter-%1x%2.png").arg(screen.width()).arg(screen.height())));
    }
};

QUON_TEST(TestThemeFilterShape)
#include "tst_themefiltershape.moc"

#include "bookingoverviewstyle.h"

#include <platform/expressions/parserreplace.h>
#include <platform/widgets/kltresources.h>

#include <QGuiApplication>
#include <QHash>

static void initOverviewImages()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(bookingoverview);
        return true;
    }();
    (void)loaded;
}

namespace KLT {
namespace BookingOverviewStyle {

void initResources()
{
    initOverviewImages();
}

QColor color(const QString& name, const QColor& fallback)
{
    const QColor c = Palette::color(name);
    return c.isValid() ? c : fallback;
}

QFont semibold(int size)
{
    QFont f = Font::normal(size);
    f.setWeight(QFont::DemiBold);
    return f;
}

QString semiboldCss()
{
    return QStringLiteral("font-weight:600;");
}

QString expand(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

QIcon icon(const QString& key)
{
    // A QIcon of an SVG file renders each size once and keeps it: one icon
    // per key, so a row after the first draws nothing.
    static QHash<QString, QIcon> icons;
    auto it = icons.find(key);
    if (it == icons.end()) {
        initOverviewImages();
        it = icons.insert(key, kx_getIcon(key));
    }
    return *it;
}

QPixmap pixmap(const QString& key, int edge)
{
    // By key, edge and the screen's pixel ratio (a pixmap is drawn for it).
    static QHash<QString, QPixmap> pixmaps;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString slot = key + QLatin1Char('/') + QString::number(edge) + QLatin1Char('/') + QString::number(ratio);
    auto it = pixmaps.find(slot);
    if (it == pixmaps.end()) {
        const QIcon i = icon(key);
        it = pixmaps.insert(slot, i.isNull() ? QPixmap() : i.pixmap(edge, edge));
    }
    return *it;
}

QPixmap categoryPixmap(const QString& categoryId, int edge)
{
    return categoryId.isEmpty() ? QPixmap() : pixmap(QStringLiteral("ICON_KATEGORIE_") + categoryId, edge);
}

} // namespace BookingOverviewStyle
} // namespace KLT

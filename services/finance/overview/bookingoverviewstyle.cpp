#include "bookingoverviewstyle.h"

#include <platform/expressions/parserreplace.h>
#include <platform/widgets/kltresources.h>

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
    initOverviewImages();
    return kx_getIcon(key);
}

QPixmap pixmap(const QString& key, int edge)
{
    const QIcon i = icon(key);
    return i.isNull() ? QPixmap() : i.pixmap(edge, edge);
}

} // namespace BookingOverviewStyle
} // namespace KLT

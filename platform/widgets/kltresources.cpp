#include "kltresources.h"

#include <QApplication>
#include <QFile>
#include <QHash>

namespace {
QString imageFile(const QString& key)
{
    for (const char* ext : {".png", ".svg"}) {
        const QString candidate = QStringLiteral(":/icons/") + key + QLatin1String(ext);
        if (QFile::exists(candidate))
            return candidate;
    }
    return QString();
}
} // namespace

QIcon kx_getIcon(const QString& key)
{
    const QString file = imageFile(key);
    return file.isEmpty() ? QIcon() : QIcon(file);
}

QPixmap kx_getPixmap(const QString& key)
{
    const QString file = imageFile(key);
    return file.isEmpty() ? QPixmap() : QPixmap(file);
}

bool kx_existPixmap(const QString& key, const QString& prefix)
{
    return !imageFile(prefix + QLatin1Char('_') + key).isEmpty();
}

namespace KLT {

QFont Font::normal(int size)
{
    static const double factors[] = {0.8, 0.9, 1.0, 1.15, 1.3, 1.6};
    const int index = qBound(1, size, 6) - 1;
    QFont font = QApplication::font();
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    font.setPointSizeF(base * factors[index]);
    return font;
}

QColor Palette::color(const QString& name)
{
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("COLOR_MAINMENU_BACKGROUND"), QColor(0x1f, 0x4e, 0x79)},
        {QStringLiteral("COLOR_BACKGROUND"), QColor(0xf4, 0xf4, 0xf4)},
        {QStringLiteral("COLOR_TEXT"), QColor(0x33, 0x33, 0x33)},
    };
    return colours.value(name);
}

} // namespace KLT

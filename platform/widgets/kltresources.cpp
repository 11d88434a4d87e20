/*
 * Turns short keys into images, fonts and colours. Image lookups share one helper that registers
 * the linked-in resources and probes file endings, so the public image functions differ only in
 * what they make of the path it finds. The font part keeps one process-wide delta: loading reads
 * it from the options by screen width, clamps it and rewrites the application font, from which the
 * sized fonts are then derived. Colours come from a fixed table.
 */
#include "kltresources.h"

#include <platform/core/datentyp.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/desktop.h>

#include <QApplication>
#include <QFile>
#include <QHash>

// The kit's images live in this static library: register them once.
static void initImages()
{
    // The initialiser of a local static runs on the first call only, which makes repeated calls
    // cheap. The function stands outside any namespace because Q_INIT_RESOURCE declares an
    // external function and cannot be used inside one.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(platform_widgets);
        return true;
    }();
    (void)loaded;
}

namespace {
QString imageFile(const QString& key)
{
    // Must come before the first exists() check, since resource paths are not found until the
    // images are registered.
    initImages();
    if (key.isEmpty())
        return QString();
    // The order decides which image wins: a key with both files gets the PNG.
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
    // Prefix "menu" and key "open" look for "menu_open". The underscore is added even when a part
    // is empty.
    return !imageFile(prefix + QLatin1Char('_') + key).isEmpty();
}

QString kx_imageFile(const QString& key)
{
    return imageFile(key);
}

namespace KLT {

QFont Font::normal(int size)
{
    static const double factors[] = {0.8, 0.9, 1.0, 1.15, 1.3, 1.6};
    // Sizes outside 1 to 6 are held at the nearest end so the table index stays valid: 9 becomes
    // 6, index 5, factor 1.6. With a 10 point application font, size 4 gives 11.5 points.
    const int index = qBound(1, size, 6) - 1;
    QFont font = QApplication::font();
    // A font set in pixels reports -1 as its point size, so 9 points stand in for it.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    font.setPointSizeF(base * factors[index]);
    return font;
}

Font& Font::instance()
{
    // The one instance is built on first use and lives until the program ends; delta and standard
    // size are shared through it.
    static Font font;
    return font;
}

void Font::setFontDelta(int delta)
{
    // Only stores the number. The application font changes when initAppFonts runs afterwards.
    m_delta = qBound(MinimalDelta, delta, MaximalDelta);
}

void Font::initAppFonts()
{
    QFont font = QApplication::font();
    // The standard size is the one the application had before the first change.
    if (m_standardPointSize <= 0)
        m_standardPointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    // Counts from the remembered standard size, not from the current font, so repeated calls do
    // not add up: standard 9 with delta 2 gives 11, then delta 3 gives 12. The result never falls
    // below 4 points.
    font.setPointSizeF(qMax(4.0, m_standardPointSize + m_delta));
    QApplication::setFont(font);
}

QString Font::deltaOptionKey(int screenWidth)
{
    return QStringLiteral("KLT::Font::Delta-%1").arg(screenWidth);
}

int Font::currentScreenWidth()
{
    return KltServices::Desktop::screenGeometry().width();
}

void Font::loadStoredDelta()
{
    // The key carries the width, so screens of different widths keep separate deltas. The stored
    // number passes through the clamp, so a stored 9 acts as 5.
    const DatenTyp stored = kxOptionsGlobal::getOptionData(deltaOptionKey(currentScreenWidth()), QStringLiteral("Private"));
    setFontDelta(stored.isNull() ? 0 : stored.toInt());
    initAppFonts();
}

bool Font::storeDelta() const
{
    return kxOptionsGlobal::updateOptionData(DatenTyp(m_delta), deltaOptionKey(currentScreenWidth()),
                                             QStringLiteral("Private"));
}

QColor Palette::color(const QString& name)
{
    // Built on the first call and reused after that. Names are matched exactly, including case.
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("COLOR_MAINMENU_BACKGROUND"), QColor(0x1f, 0x4e, 0x79)},
        {QStringLiteral("COLOR_BACKGROUND"), QColor(0xf4, 0xf4, 0xf4)},
        {QStringLiteral("COLOR_TEXT"), QColor(0x33, 0x33, 0x33)},
        {QStringLiteral("COLOR_TEXT_GRAY"), QColor(0x80, 0x80, 0x80)},
        {QStringLiteral("COLOR_TEXT_BLUE"), QColor(0x1f, 0x4e, 0x79)},
        {QStringLiteral("COLOR_TEXT_GREEN"), QColor(0x2e, 0x7d, 0x32)},
        {QStringLiteral("COLOR_TEXT_HIGHLIGHT"), QColor(0x00, 0x6f, 0xb3)},
        {QStringLiteral("COLOR_IMPORTANT_TEXT"), QColor(0xc6, 0x28, 0x28)},
        {QStringLiteral("COLOR_CTRL_NECESSARY"), QColor(0xff, 0xf3, 0xc4)},
        {QStringLiteral("COLOR_FOCUS"), QColor(0x00, 0x78, 0xd4)},
        {QStringLiteral("COLOR_HEADER_BACKGROUND"), QColor(0xe3, 0xe9, 0xf0)},
        {QStringLiteral("COLOR_TACHO_HAIRLINE"), QColor(0xb0, 0xb0, 0xb0)},
        {QStringLiteral("COLOR_BOOKINGS_COMMON_BLUE"), QColor(0x1f, 0x4e, 0x79)},
        {QStringLiteral("COLOR_BOOKINGS_TREEVIEW_BACKGROUND"), QColor(0xff, 0xff, 0xff)},
        {QStringLiteral("COLOR_BOOKINGS_TREEVIEW_HEADER_FONTCOLOR"), QColor(0x33, 0x33, 0x33)},
        {QStringLiteral("COLOR_VIDEOBUTTON_BORDER_NORMAL"), QColor(0xc8, 0xc8, 0xc8)},
        {QStringLiteral("COLOR_VIDEOBUTTON_BORDER_HOVER"), QColor(0x00, 0x6f, 0xb3)},
        {QStringLiteral("COLOR_VIDEOBUTTON_BORDER_PRESSED"), QColor(0x1f, 0x4e, 0x79)},
        {QStringLiteral("COLOR_VIDEOBUTTON_BORDER_FOCUS"), QColor(0x00, 0x78, 0xd4)},
        // booking overview: navigation tree, counts, preview
        {QStringLiteral("COLOR_BOOKINGS_TREEVIEW_HEADER_BACKGROUND"), QColor(0xe3, 0xe9, 0xf0)},
        {QStringLiteral("COLOR_BOOKINGS_TREEVIEW_NODE_BACKGROUND_SELECTED"), QColor(0xd6, 0xe6, 0xf5)},
        {QStringLiteral("COLOR_BOOKINGS_TREEVIEW_NODE_BACKGROUND_HOVER"), QColor(0xee, 0xf3, 0xf9)},
        {QStringLiteral("COLOR_NAVITREE_SEPERATOR"), QColor(0xd0, 0xd0, 0xd0)},
        {QStringLiteral("COLOR_BOOKINGS_COUNT_BACKGROUND"), QColor(0xe6, 0xe6, 0xe6)},
        {QStringLiteral("COLOR_BOOKINGS_COUNT_BACKGROUND_SELECTED"), QColor(0xb8, 0xd0, 0xe8)},
        {QStringLiteral("COLOR_FORMVIEW_SCROLLPLACEHOLDER"), QColor(0xe6, 0xe6, 0xe6)},
    };
    return colours.value(name);
}

} // namespace KLT

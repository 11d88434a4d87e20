#pragma once
// Icons, pixmaps, fonts and named colours of the widget kit, looked up by key.
// Images are Qt resources ":/icons/<key>.png" (or ".svg").
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The icon of a key; a null icon when the key has no image.
QIcon kx_getIcon(const QString& key);
// The pixmap of a key; a null pixmap when the key has no image.
QPixmap kx_getPixmap(const QString& key);
// Whether "<prefix>_<key>" has an image.
bool kx_existPixmap(const QString& key, const QString& prefix);
// The resource path of the key's image (":/icons/<key>.png" or ".svg"),
// empty when the key has none.
QString kx_imageFile(const QString& key);

namespace KLT {

// The font kit. Every font of the program derives from the application
// font, which follows a signed delta of whole steps (one point each) from
// the standard size; 0 is the standard size.
class Font
{
public:
    enum FontSize { Smallest = 1, Small = 2, Body = 3, Large = 4, Larger = 5, Largest = 6 };
    static constexpr int MinimalDelta = -3;
    static constexpr int MaximalDelta = 5;

    static Font& instance();

    // The kit's normal font in one of its sizes (1 smallest .. 6 largest; 3 is the body text).
    static QFont normal(int size);

    int fontDelta() const { return m_delta; }
    // Takes the delta within the kit's limits; a value beyond them is held at the limit.
    void setFontDelta(int delta);
    bool isMaximal() const { return m_delta >= MaximalDelta; }
    bool isMinimal() const { return m_delta <= MinimalDelta; }
    // Sets the application font to the standard size plus the delta.
    void initAppFonts();

    // The option key of the stored delta for a screen width ("KLT::Font::Delta-<width>").
    static QString deltaOptionKey(int screenWidth);
    // The width of the default screen's available area (screen seam).
    static int currentScreenWidth();
    // Reads the delta stored for the current screen width (0 when none) and
    // applies it to the application font.
    void loadStoredDelta();
    // Stores the delta for the current screen width; false when it could not be written.
    bool storeDelta() const;

private:
    Font() = default;
    int m_delta = 0;
    double m_standardPointSize = 0;
};

class Palette
{
public:
    // A named colour ("COLOR_MAINMENU_BACKGROUND", ...); invalid for an unknown name.
    static QColor color(const QString& name);
};

} // namespace KLT

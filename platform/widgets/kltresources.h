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

class Font
{
public:
    // The kit's normal font in one of its sizes (1 smallest .. 6 largest; 3 is the body text).
    static QFont normal(int size);
};

class Palette
{
public:
    // A named colour ("COLOR_MAINMENU_BACKGROUND", ...); invalid for an unknown name.
    static QColor color(const QString& name);
};

} // namespace KLT

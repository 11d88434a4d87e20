#pragma once
// Look of the booking overview's views: its images, named colours and fonts.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace KLT {
namespace BookingOverviewStyle {

// Registers the overview's images and style sheets (once).
void initResources();
// The kit's named colour; fallback when the name is unknown.
QColor color(const QString& name, const QColor& fallback = QColor());
// The kit's font of the size, semibold.
QFont semibold(int size);
QString semiboldCss();
// A text with the program's macros ($COLOR, $TR, ...) expanded.
QString expand(const QString& text);
// The image of a key, drawn from its file once and then kept: the
// overview's lists show the same few images on every row.
QIcon icon(const QString& key);
QPixmap pixmap(const QString& key, int edge);
// The image of a tax category (small 16, large 24 pixels), kept the same
// way; null when the category has none.
QPixmap categoryPixmap(const QString& categoryId, int edge);

} // namespace BookingOverviewStyle
} // namespace KLT

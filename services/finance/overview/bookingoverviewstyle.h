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
QIcon icon(const QString& key);
QPixmap pixmap(const QString& key, int edge);

} // namespace BookingOverviewStyle
} // namespace KLT

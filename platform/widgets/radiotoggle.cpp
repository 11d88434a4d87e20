/*
 * Draws a switch on top of QAbstractButton, which handles clicks, toggling and repaint requests;
 * the code here adds a fixed size and a picture computed from the checked, enabled and focus state
 * at each paint.
 */
#include "radiotoggle.h"

#include "kltresources.h"

#include <QPainter>

namespace KLT {

RadioToggle::RadioToggle(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("RadioToggle"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RadioToggle::sizeHint() const
{
    // paintEvent has the same 44 by 24 written out, so both places must change together.
    return {44, 24};
}

QSize RadioToggle::minimumSizeHint() const
{
    return sizeHint();
}

void RadioToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel margin leaves room for the focus outline, whose pen straddles the track's
    // edge.
    const QRectF track = QRectF(0, 0, 44, 24).adjusted(1, 1, -1, -1);
    QColor on = Palette::color(QStringLiteral("COLOR_TEXT_HIGHLIGHT"));
    QColor off = Palette::color(QStringLiteral("COLOR_TACHO_HAIRLINE"));
    if (!isEnabled()) {
        on = on.lighter(150);
        off = off.lighter(120);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? on : off);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 4;
    // The track spans x 1 to 43 and is 22 high, so the knob is 18 wide and starts at 3 when off,
    // at 43 - 18 - 2 = 23 when on.
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(Palette::color(QStringLiteral("COLOR_FOCUS")), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    }
}

} // namespace KLT

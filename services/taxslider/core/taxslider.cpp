/*
 * Turns a slider position into an amount of euros and paints the whole control itself. init()
 * loads a category, fills m_scale with one amount per position and sets the start position; after
 * that, each valueChanged of the base class passes through sliderValueChanged() and leaves as
 * scaledValueChanged(). The mapping between positions and pixels rests on the range that
 * updateRange() derives from the width, so it has to run again on each resize. Painting and mouse
 * handling both place the grip by that mapping.
 */
#include "taxslider.h"

#include <platform/expressions/parserstringhelper.h>
#include <platform/widgets/kltresources.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace KLT {

namespace {

QColor colour(const char* key, QColor fallback)
{
    const QColor c = Palette::color(QString::fromLatin1(key));
    return c.isValid() ? c : fallback;
}

// The grip, drawn when the kit has no image: four frames side by side
// (pressed, hover, normal, spare).
QPixmap drawnGrip()
{
    // The pixmap is sized in device pixels and then told its ratio, so the drawing below can stay
    // in logical units. At a ratio of 2 it holds 560 by 46 device pixels.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap grip(int(4 * 70 * ratio), int(23 * ratio));
    grip.setDevicePixelRatio(ratio);
    grip.fill(Qt::transparent);
    QPainter p(&grip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fills[4] = {QColor(0x1f, 0x4e, 0x79), QColor(0x00, 0x6f, 0xb3), QColor(0x3a, 0x6e, 0x9e),
                             QColor(0x3a, 0x6e, 0x9e)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(fills[i]);
        p.drawRoundedRect(QRectF(i * 70 + 1, 1, 68, 21), 6, 6);
    }
    return grip;
}

} // namespace

QString taxSliderAmount(double amount)
{
    return StringHelper::getNumWithFlags(std::round(amount), StringHelper::NumGrouping);
}

TaxSlider::TaxSlider(Qt::Orientation orientation, QWidget* parent, const char* name) : QSlider(orientation, parent)
{
    setObjectName(QString::fromLatin1(name));
    // The amounts fall as the position rises. Inverting the appearance puts the larger amounts on
    // the right, and inverting the controls lets the up and right keys raise the amount.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setFixedHeight(80);
    connect(this, &QAbstractSlider::valueChanged, this, &TaxSlider::sliderValueChanged);
}

void TaxSlider::init(SteuerSchieberKategorie* item)
{
    if (!item)
        return;
    hide();
    m_flags = item->flags;
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    const double d = item->bereich;
    m_range = d;
    m_threshold1 = item->schwelle1;
    m_threshold2 = item->schwelle2;

    // Amounts from d at position 0 down to 0 at position 300, in three straight pieces of 100
    // positions. With d = 10000 the steps are 90 euros down to 1000, then 9 down to 100, then 1
    // down to 0, so small changes can be set more finely.
    std::array<double, 301> towards{};
    {
        const double e = (d - d / 10) / 100;
        const double f = (d / 10 - d / 100) / 100;
        for (int p = 0; p < 100; ++p)
            towards[p] = (100 - p) * e + d / 10;
        for (int p = 100; p < 200; ++p)
            towards[p] = (200 - p) * f + d / 100;
        for (int p = 200; p < 300; ++p)
            towards[p] = (300 - p) * d / 10000;
        towards[300] = 0;
    }
    if (!m_flags.isFlag(4)) {
        m_scale = towards;
    } else if (m_flags.isAnyFlag(1 | 2)) {
        // The same steps mirrored and negated: 0 at position 0 and -d at position 300, with the
        // fine steps next to zero.
        for (int p = 0; p <= 300; ++p)
            m_scale[p] = -towards[300 - p];
    } else {
        // A fixed scale on both sides of zero, independent of d: 100000 at position 0, 10000 at
        // 50, 1000 at 100 and 0 at 150. The upper half must be filled first, because the lower one
        // copies it negated.
        for (int p = 0; p < 50; ++p)
            m_scale[p] = 100000 - 1800.0 * p;
        for (int p = 50; p < 100; ++p)
            m_scale[p] = 10000 - 180.0 * (p - 50);
        for (int p = 100; p < 150; ++p)
            m_scale[p] = 1000 - 20.0 * (p - 100);
        m_scale[150] = 0;
        for (int p = 151; p <= 300; ++p)
            m_scale[p] = -m_scale[300 - p];
    }
    // The range comes before the start value, because setValue() clamps to the range in force.
    updateRange(width());
    setSingleStep(1);
    setPageStep(5);
    m_grip = kx_getPixmap(QStringLiteral("schiebergrip"));
    if (m_grip.isNull())
        m_grip = drawnGrip();
    else if (qApp)
        m_grip.setDevicePixelRatio(qApp->devicePixelRatio());
    m_current = item->aktuell;
    setFixedHeight(80);
    {
        // Without the blocker, restoring the stored change would go out as scaledValueChanged(),
        // as if the user had moved the grip.
        const QSignalBlocker block(this);
        setValue(positionForValue(item->aenderung));
    }
    show();
}

void TaxSlider::sliderValueChanged(int position)
{
    emit scaledValueChanged(valueAt(position));
}

double TaxSlider::valueAt(int position) const
{
    return m_scale[size_t(qBound(0, position, 300))];
}

// An exact entry wins; otherwise the nearest entry farther from zero than v is taken, so the
// position's amount reaches v. With d = 10000 and v = 950, position 105 holds 955 and 106 holds
// 946, so the result is 105. An amount beyond an end, or of a sign the scale does not have, gives
// that end.
int TaxSlider::positionForValue(double v) const
{
    int best = 0;
    // One more than the widest step of the fixed scale, which is 1800.
    int bestDistance = 1801;
    for (int p = 0; p <= 300; ++p) {
        if (m_scale[p] == v)
            return p;
        double distance;
        if (v > 0) {
            if (v > m_scale[0])
                return 0;
            distance = m_scale[p] - v;
        } else {
            if (v < m_scale[300])
                return 300;
            distance = v - m_scale[p];
        }
        // Cutting to whole euros also admits an entry less than one euro short of v; among equal
        // distances the first position stays.
        const int whole = int(distance);
        if (whole >= 0 && whole < bestDistance) {
            best = p;
            bestDistance = whole;
        }
    }
    return best;
}

void TaxSlider::updateRange(int w)
{
    // No room beside the margins: no extra positions (the formula would divide by zero or less).
    const int inner = w - 2 * m_margin;
    // The margins get as many pixels per position as the scale between them. At width 370 the
    // inner 300 pixels hold 300 positions and each margin of 35 pixels adds 35, so the range is
    // -35 to 335.
    const int extra = inner > 0 ? int(300.0 / inner * m_margin) : 0;
    setRange(-extra, 300 + extra);
}

int TaxSlider::pixelOf(int position, int w) const
{
    const int span = maximum() - minimum();
    return span == 0 ? 0 : (maximum() - position) * w / span;
}

int TaxSlider::boundary(double amount) const
{
    // Both ends of the scale give position 0, so a limit that does not fall inside the scale is
    // drawn at its right end.
    const int p = positionForValue(amount);
    return p == 0 || p == 300 ? 0 : p;
}

TaxSlider::Zones TaxSlider::zones(int W) const
{
    // Thresholds are totals while the scale holds changes, so each is placed at the threshold
    // minus the current amount. Coordinates run from 0 to W here; paintSlider() trims the margins.
    // A flag value without a case gets no zone.
    Zones z;
    z.greenEnd = z.yellowEnd = z.redEnd = W;
    const double c = m_current, t1 = m_threshold1, t2 = m_threshold2, d = m_range;
    switch (m_flags.getFlags()) {
    case 0:
        z.greenStart = 0;
        break;
    case 1:
        if (c > t1 || t1 == 0) {
            z.greenStart = 0;
        } else if (t1 != c) {
            // With d = 10000, a current amount of 800 and a threshold of 1000, 200 euros are
            // missing. Position 188 holds 208, the nearest entry that reaches them, and is pixel
            // 147 at width 370: yellow covers 0 to 146 and green starts at 147.
            const int x = pixelOf(boundary(t1 - c), W);
            z.yellowStart = 0;
            z.yellowEnd = x - 1;
            z.greenStart = x;
        }
        break;
    case 2:
        if (c > t2 || t2 == 0) {
            z.redStart = 0;
        } else if (t2 - c > d) {
            z.greenStart = 0;
        } else {
            const int x = pixelOf(boundary(t2 - c), W);
            z.greenStart = 0;
            if (t2 - c < 10000) {
                z.greenEnd = x;
                z.redStart = x + 1;
            }
        }
        break;
    case 3:
        if (c > t2) {
            z.redStart = 0;
        } else {
            const int xr = pixelOf(positionForValue(t2 - c), W);
            const int xy = pixelOf(positionForValue(t1 - c), W);
            z.greenStart = 0;
            z.greenEnd = xy - 1;
            z.yellowStart = xy;
            z.yellowEnd = xr - 1;
            z.redStart = xr;
            if (t1 == 0 || c > t1) {
                z.greenStart = -1;
                z.yellowStart = 0;
            }
            if (t2 - c > valueAt(minimum())) {
                // The upper threshold lies beyond the largest amount on the scale, so yellow runs
                // to the right edge.
                z.yellowEnd = W;
                z.redStart = -1;
            }
        }
        break;
    case 4:
        z.greenStart = 0;
        z.middleLabel = z.rightLabel = true;
        break;
    case 5:
        if (t2 > d || d == 0) {
            z.redStart = 0;
        } else if (t2 == 0) {
            z.greenStart = 0;
        } else {
            const int x = pixelOf(boundary(t2 - c), W);
            z.greenStart = 0;
            z.greenEnd = x - 1;
            z.redStart = x;
        }
        break;
    case 6:
        z.rightLabel = true;
        if (t2 > c) {
            z.redStart = 0;
        } else {
            const int x = pixelOf(boundary(t2 - c), W);
            z.yellowStart = 0;
            z.yellowEnd = x - 1;
            z.greenStart = x;
        }
        break;
    case 16:
    case 20:
        z.redStart = 0;
        break;
    default:
        break;
    }
    return z;
}

QRect TaxSlider::gripRect() const
{
    const int W = width();
    const int span = maximum() - minimum();
    const int centre = span == 0 ? 0 : (maximum() - sliderPosition()) * W / span;
    const qreal ratio = m_grip.devicePixelRatio() > 0 ? m_grip.devicePixelRatio() : 1.0;
    const int frame = int(m_grip.width() / 4 / ratio);
    // Keeps the whole frame inside the widget near the edges. The inner qMax stops the upper bound
    // from falling below the lower one in a very narrow widget.
    const int left = qBound(1, centre - frame / 2, qMax(1, W - frame));
    return QRect(left, 13, frame, 23);
}

int TaxSlider::positionAtPixel(int x) const
{
    const int span = maximum() - minimum();
    if (span == 0 || width() <= 0)
        return sliderPosition();
    // The inverse of the pixel of a position: (maximum − p) × W / span.
    const int p = maximum() - int(qRound(double(x) * span / width()));
    return qBound(minimum(), p, maximum());
}

void TaxSlider::mousePressEvent(QMouseEvent* event)
{
    // The grip is drawn above the style's handle: a press on the drawn grip
    // takes hold of it, as a press on the handle does.
    if (event->button() == Qt::LeftButton && isEnabled() && gripRect().contains(event->pos())) {
        const int span = maximum() - minimum();
        const int centre = span == 0 ? 0 : (maximum() - sliderPosition()) * width() / span;
        // A press 10 pixels right of the grip's centre gives 10, which each move subtracts, so the
        // grip does not jump under the pointer.
        m_dragOffset = event->pos().x() - centre;
        m_dragging = true;
        setSliderDown(true);
        event->accept();
        update();
        return;
    }
    QSlider::mousePressEvent(event);
    update();
}

void TaxSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        // Each step emits its amount while tracking is on (the default).
        setSliderPosition(positionAtPixel(event->pos().x() - m_dragOffset));
        event->accept();
        update();
        return;
    }
    QSlider::mouseMoveEvent(event);
}

void TaxSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        setSliderDown(false);
        event->accept();
        update();
        return;
    }
    QSlider::mouseReleaseEvent(event);
    update();
}

void TaxSlider::wheelEvent(QWheelEvent* event)
{
    QAbstractSlider::wheelEvent(event);
    // The base class can step into the margin positions. Coming back to the scale lets the next
    // turn the other way change the amount at once.
    setValue(qBound(0, value(), 300));
}

void TaxSlider::keyPressEvent(QKeyEvent* event)
{
    QAbstractSlider::keyPressEvent(event);
}

void TaxSlider::enterEvent(QEvent* event)
{
    QSlider::enterEvent(event);
    m_hover = true;
    update();
}

void TaxSlider::leaveEvent(QEvent* event)
{
    QSlider::leaveEvent(event);
    m_hover = false;
    update();
}

void TaxSlider::resizeEvent(QResizeEvent* event)
{
    QSlider::resizeEvent(event);
    updateRange(width());
}

void TaxSlider::paintEvent(QPaintEvent* event)
{
    if (event->rect().isNull())
        return;
    QPainter painter(this);
    // QSlider::paintEvent() is not called, so the style's own groove and handle do not appear.
    painter.fillRect(rect(), colour("COLOR_TAXSLIDER_BACKGROUND", palette().window().color()));
    paintSlider(&painter);
}

void TaxSlider::paintSlider(QPainter* p)
{
    const int W = width();
    const int m = m_margin;
    const QColor text = colour("COLOR_TEXT", QColor(0x33, 0x33, 0x33));
    const QColor line = colour("COLOR_TEXT_GRAY", QColor(0x80, 0x80, 0x80));
    const QColor green = colour("COLOR_TAXSLIDER_GREEN", QColor(0x8b, 0xc3, 0x4a));
    const QColor yellow = colour("COLOR_TAXSLIDER_YELLOW", QColor(0xff, 0xd5, 0x4f));
    const QColor red = colour("COLOR_TAXSLIDER_RED", QColor(0xe5, 0x73, 0x73));

    const Zones z = zones(W);
    auto fill = [&](int s, int e, const QColor& c) {
        if (s < 0)
            return;
        int x = s;
        int w = e - s + 1;
        // Trims the margin from a zone that touches an edge. At width 370 a zone from 0 to 370 is
        // painted from pixel 35 to 335.
        if (s == 0) {
            x = m;
            w -= m;
        }
        if (e == W)
            w -= m;
        if (w > 0)
            p->fillRect(QRect(x, 20, w, 22), c);
    };
    fill(z.greenStart, z.greenEnd, green);
    fill(z.yellowStart, z.yellowEnd, yellow);
    fill(z.redStart, z.redEnd, red);

    // End marks and labels.
    const QFontMetrics fm(font());
    // Mark 10 has its own formula because a tenth is cut to whole pixels: at width 375 it is 30,
    // and ten of them would end at 335 instead of 339.
    auto xAt = [&](int i) { return i == 10 ? W - m - 1 : m + i * ((W - 2 * m) / 10); };
    int leftLimit = m + 2;
    int rightLimit = W - 2 - m;
    const int baseline = fm.height() / 2 + 54;
    auto label = [&](int i, const QString& s) {
        const int x = xAt(i);
        p->setPen(line);
        p->drawLine(x, 44, x, 49);
        const int w = fm.horizontalAdvance(s);
        const int left = x - w / 2;
        p->setPen(text);
        p->drawText(left, baseline, s);
        if (i == 0)
            leftLimit = left + w + 5;
        if (i == 10)
            rightLimit = left - 5;
    };
    const QString euro = QStringLiteral(" €");
    label(0, z.middleLabel ? QStringLiteral("-") : taxSliderAmount(valueAt(maximum()) + m_current) + euro);
    if (z.middleLabel)
        label(5, taxSliderAmount(m_current) + euro);
    if (z.rightLabel)
        label(10, z.middleLabel ? QStringLiteral("+") : taxSliderAmount(valueAt(minimum()) + m_current) + euro);

    // Threshold marks.
    auto mark = [&](int start, double amount) {
        const QString s = taxSliderAmount(amount) + euro;
        const int w = fm.horizontalAdvance(s);
        int end = 50;
        // The text appears only if it fits between the limits left by the end labels, shifted
        // sideways if needed. Its line then reaches down to the text; otherwise it stays a short
        // one.
        if (w < rightLimit - leftLimit) {
            int left = qMax(leftLimit, start - w / 2 + 4);
            left = qMin(left, rightLimit - w);
            p->setPen(text);
            p->drawText(left, baseline, s);
            leftLimit = left + w + 5;
            end = baseline - fm.height() / 2 - 4;
        }
        p->setPen(line);
        p->drawLine(start - 1, 44, start - 1, end);
    };
    if (z.greenStart > 0)
        mark(z.greenStart, m_flags.getFlags() == 6 ? m_threshold2 : m_threshold1);
    if (z.redStart > 0)
        mark(z.redStart, m_threshold2);

    // The grip with the change amount.
    const QRect grip = gripRect();
    const int left = grip.left();
    const int index = isSliderDown() ? 0 : (m_hover || underMouse()) ? 1 : 2;
    // The source rectangle counts in the pixmap's own pixels, so the pixel ratio is not divided
    // out as it is in gripRect().
    const int source = int(index * (m_grip.width() / 4));
    p->drawPixmap(QPoint(left, 11), m_grip, QRect(source, 0, int(m_grip.width() / 4), m_grip.height()));
    const double amount = valueAt(sliderPosition());
    const QString gripText = (amount >= 0 ? QStringLiteral("+") : QString()) + taxSliderAmount(amount) + euro;
    const QFont saved = p->font();
    QFont small = saved;
    if (small.pixelSize() > 13)
        small.setPixelSize(13);
    else if (small.pointSizeF() > 10)
        small.setPointSizeF(10);
    p->setFont(small);
    p->setPen(Qt::white);
    // The image is drawn at y = 11, two pixels above gripRect(), so the text moves up by as much.
    p->drawText(grip.translated(0, -2), Qt::AlignCenter, gripText);
    p->setFont(saved);
}

} // namespace KLT

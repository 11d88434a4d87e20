/*
 * Draws a part's header and sorts its clicks. The arrow stores no state: it asks its part while
 * painting, repaints on stateChanged and toggles the part when clicked. The coloured bar only
 * reports a click, which the header passes on as its own signal. Clicks elsewhere on the header
 * are not handled here; AccordionPart catches them with an event filter on the header widget. Both
 * indicators therefore accept their mouse events, or one click would reach the filter as well.
 */
#include "accordionheader.h"

#include "accordionpart.h"
#include "kltresources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVariant>

namespace KLT {

AccordionIndicator::AccordionIndicator(AccordionPart* part, QWidget* parent) : QWidget(parent), m_part(part)
{
    setObjectName(QStringLiteral("AccordionIndicator"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without a part there is nothing to follow, and the arrow stays in its closed form. update is
    // overloaded, so the variant without arguments is picked explicitly.
    if (part)
        connect(part, &AccordionPart::stateChanged, this, QOverload<>::of(&QWidget::update));
}

QSize AccordionIndicator::sizeHint() const
{
    return {16, 16};
}

void AccordionIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The guarded pointer turns null when the part is destroyed, so a late repaint draws the
    // closed arrow.
    const bool open = m_part && m_part->isOpen();
    // At the hinted 16 by 16 this leaves an 8 by 8 square from 4 to 12. The open arrow has its
    // flat side at y 6 and its tip at (8, 10.8); the closed one has its flat side at x 6 and its
    // tip at (10.8, 8).
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPainterPath arrow;
    if (open) {
        arrow.moveTo(r.left(), r.top() + r.height() * 0.25);
        arrow.lineTo(r.right(), r.top() + r.height() * 0.25);
        arrow.lineTo(r.center().x(), r.bottom() - r.height() * 0.15);
    } else {
        arrow.moveTo(r.left() + r.width() * 0.25, r.top());
        arrow.lineTo(r.right() - r.width() * 0.15, r.center().y());
        arrow.lineTo(r.left() + r.width() * 0.25, r.bottom());
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, palette().color(QPalette::WindowText));
}

void AccordionIndicator::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this widget receive the release too and keeps the press from the
    // header.
    event->accept();
}

void AccordionIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the arrow cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && m_part)
        m_part->toggle();
    event->accept();
}

AccordionColoredIndicator::AccordionColoredIndicator(QWidget* parent)
    : QWidget(parent),
      m_normal(Palette::color(QStringLiteral("COLOR_TACHO_HAIRLINE"))),
      m_highlighted(Palette::color(QStringLiteral("COLOR_TEXT_HIGHLIGHT")))
{
    setObjectName(QStringLiteral("AccordionColoredIndicator"));
    setCursor(Qt::PointingHandCursor);
    // The width is fixed while the height may grow, so the bar runs along the whole header row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void AccordionColoredIndicator::setHighlighted(bool on)
{
    // Leaving early spares the restyling and repainting when nothing changes.
    if (on == m_highlight)
        return;
    m_highlight = on;
    // highlight is a property, so style sheet rules that select on it are matched again here.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void AccordionColoredIndicator::setColors(const QColor& normal, const QColor& highlighted)
{
    m_normal = normal;
    m_highlighted = highlighted;
    update();
}

QSize AccordionColoredIndicator::sizeHint() const
{
    return {14, 20};
}

void AccordionColoredIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bar is 6 wide and follows the widget's height: a height of 20 gives a bar of 16, with 2
    // free above and below.
    const QRectF bar(2, 2, 6, height() - 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentColor());
    painter.drawRoundedRect(bar, 2, 2);
}

void AccordionColoredIndicator::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void AccordionColoredIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    // Despite its name the signal comes on the release, and only when that is still inside the
    // bar.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit pressed();
    event->accept();
}

AccordionSimpleHeader::AccordionSimpleHeader(AccordionPart* part, QWidget* parent) : QWidget(parent), m_part(part)
{
    setObjectName(QStringLiteral("AccordionSimpleHeader"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 10, 5);
    row->setSpacing(5);
    m_colored = new AccordionColoredIndicator(this);
    // The bar and the right text start hidden and take no room in the row until they are switched
    // on.
    m_colored->hide();
    m_indicator = new AccordionIndicator(part, this);
    m_left = new QLabel(this);
    m_left->setObjectName(QStringLiteral("AccordionHeaderLeftText"));
    // Texts are read as HTML, so a literal "<" or "&" has to be escaped by the caller.
    m_left->setTextFormat(Qt::RichText);
    // The texts take no clicks, so a click on them opens or closes the part.
    m_left->setTextInteractionFlags(Qt::NoTextInteraction);
    m_right = new QLabel(this);
    m_right->setObjectName(QStringLiteral("AccordionHeaderRightText"));
    m_right->setTextFormat(Qt::RichText);
    m_right->setTextInteractionFlags(Qt::NoTextInteraction);
    m_right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_right->hide();
    row->addWidget(m_colored);
    row->addWidget(m_indicator, 0, Qt::AlignVCenter);
    // The left text alone stretches, which pushes the right text to the edge.
    row->addWidget(m_left, 1);
    row->addWidget(m_right, 0);
    connect(m_colored, &AccordionColoredIndicator::pressed, this, &AccordionSimpleHeader::coloredIndicatorPressed);
}

AccordionSimpleHeader::~AccordionSimpleHeader() = default;

void AccordionSimpleHeader::setLeftText(const QString& text)
{
    m_left->setText(text);
}

QString AccordionSimpleHeader::leftText() const
{
    return m_left->text();
}

void AccordionSimpleHeader::setRightText(const QString& text)
{
    m_right->setText(text);
    // An empty text hides the label, so the left text gets its room.
    m_right->setVisible(!text.isEmpty());
}

QString AccordionSimpleHeader::rightText() const
{
    return m_right->text();
}

void AccordionSimpleHeader::setColoredIndicatorVisible(bool visible)
{
    m_colored->setVisible(visible);
}

bool AccordionSimpleHeader::isColoredIndicatorVisible() const
{
    // isHidden tells whether the bar itself was hidden; isVisible would also answer false while
    // the header's window is not shown yet.
    return !m_colored->isHidden();
}

void AccordionSimpleHeader::setColoredIndicatorHighlight(bool on)
{
    m_colored->setHighlighted(on);
}

bool AccordionSimpleHeader::coloredIndicatorHighlight() const
{
    return m_colored->isHighlighted();
}

void AccordionSimpleHeader::setColoredIndicatorColors(const QColor& normal, const QColor& highlighted)
{
    m_colored->setColors(normal, highlighted);
}

void AccordionSimpleHeader::setIndicatorVisible(bool visible)
{
    m_indicator->setVisible(visible);
}

bool AccordionSimpleHeader::isIndicatorVisible() const
{
    return !m_indicator->isHidden();
}

void AccordionSimpleHeader::setLeftTextHighlight(bool on)
{
    m_leftHighlight = on;
    // Changing a copy of the label's present font keeps its family and size.
    QFont font = m_left->font();
    font.setBold(on);
    m_left->setFont(font);
    m_left->setProperty("highlight", on);
}

} // namespace KLT

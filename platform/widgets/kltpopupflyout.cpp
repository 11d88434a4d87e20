#include "kltpopupflyout.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace KLT {

Flyout::Flyout(QWidget* anchor, const QPoint& position, int flags, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor), m_position(position),
      m_hasPosition(true), m_flags(flags)
{
    init();
}

Flyout::Flyout(QWidget* anchor, int flags, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor), m_flags(flags)
{
    init();
}

void Flyout::init()
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
}

void Flyout::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(this);
        m_layout->addWidget(content);
    }
}

void Flyout::setDeleteOnClose(bool on) { setAttribute(Qt::WA_DeleteOnClose, on); }

void Flyout::show()
{
    adjustSize();
    QPoint topLeft;
    if (m_hasPosition) {
        topLeft = QPoint(m_position.x() - width() + m_pointer, m_position.y());
    } else if (m_anchor) {
        const QPoint centre = m_anchor->mapToGlobal(m_anchor->rect().center());
        topLeft = QPoint(centre.x() - width() / 2, m_anchor->mapToGlobal(QPoint(0, 0)).y() + 10);
    }
    // Keep the flyout on the screen it opens on.
    if (QScreen* screen = QApplication::screenAt(topLeft) ? QApplication::screenAt(topLeft) : QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - width())));
        topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() - height())));
    }
    move(topLeft);
    QFrame::show();
}

} // namespace KLT

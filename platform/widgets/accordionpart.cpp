/*
 * Holds the header and content of one part and moves between open and closed. Clicks seen by the
 * event filter, toggle and the two setters all end in applyState, which shows or hides the content
 * at once or animates its maximum height. The new state is stored before anything is applied or
 * emitted, so receivers already read it from the part.
 */
#include "accordionpart.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariant>

namespace KLT {

namespace {
// One value shared by all parts; a run already under way keeps the duration it started with.
int g_animationDuration = 150;
}

AccordionPart::AccordionPart(QWidget* parent) : QFrame(parent)
{
    static const int registered = qRegisterMetaType<KLT::AccordionState>("AccordionState");
    Q_UNUSED(registered);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setProperty("state", QStringLiteral("closed"));
}

AccordionPart::~AccordionPart() = default;

void AccordionPart::setAnimationDuration(int ms)
{
    g_animationDuration = qMax(0, ms);
}

int AccordionPart::animationDuration()
{
    return g_animationDuration;
}

void AccordionPart::setHeader(QWidget* header)
{
    // Setting the same header again must stop here, or the delete below would destroy it.
    if (header == m_header)
        return;
    delete m_header;
    m_header = header;
    if (!header)
        return;
    header->setParent(this);
    // The filter sees the clicks the header gets itself and those its child widgets leave
    // unaccepted.
    header->installEventFilter(this);
    // Index 0 keeps the header on top even when the content was set first.
    m_layout->insertWidget(0, header);
    header->show();
}

void AccordionPart::setContent(QWidget* content)
{
    if (content == m_content)
        return;
    // The animation must not go on driving a widget that is about to be deleted.
    if (m_animation)
        m_animation->stop();
    delete m_content;
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    m_layout->addWidget(content);
    // The part uses the maximum height for its animation, so a limit the content brings along is
    // lost.
    content->setMaximumHeight(QWIDGETSIZE_MAX);
    content->setVisible(isOpen());
}

void AccordionPart::setState(KLT::AccordionState state)
{
    if (state == m_state)
        return;
    m_state = state;
    applyState(false);
    emit stateChanged(m_state);
}

void AccordionPart::setStateAnimated(KLT::AccordionState state)
{
    if (state == m_state)
        return;
    m_state = state;
    // A hidden part switches at once.
    applyState(g_animationDuration > 0 && isVisible());
    emit stateChanged(m_state);
    // No run was started, as with duration 0 or no content, so the end is reported here instead of
    // by finishAnimation.
    if (!m_animation || m_animation->state() != QAbstractAnimation::Running)
        emit animationFinished(m_state);
}

void AccordionPart::toggle()
{
    setStateAnimated(isOpen() ? AccordionClosed : AccordionOpen);
}

void AccordionPart::applyState(bool animated)
{
    setProperty("state", isOpen() ? QStringLiteral("open") : QStringLiteral("closed"));
    // Stopping a run early does not emit finished, so a reversal halfway reports only the end of
    // the second run.
    if (m_animation)
        m_animation->stop();
    if (!m_content)
        return;
    if (!animated) {
        // Lifts the limit an interrupted run may have left.
        m_content->setMaximumHeight(QWIDGETSIZE_MAX);
        m_content->setVisible(isOpen());
        return;
    }
    if (!m_animation) {
        m_animation = new QPropertyAnimation(this);
        m_animation->setPropertyName("maximumHeight");
        connect(m_animation, &QPropertyAnimation::finished, this, &AccordionPart::finishAnimation);
    }
    // Set for each run, since the content may have been replaced since the last.
    m_animation->setTargetObject(m_content);
    m_animation->setDuration(g_animationDuration);
    const int full = qMax(1, m_content->sizeHint().height());
    if (isOpen()) {
        // The height is limited before showing, or the content would flash at full size.
        m_content->setMaximumHeight(0);
        m_content->show();
        m_animation->setStartValue(0);
        m_animation->setEndValue(full);
    } else {
        // Closing starts from the height reached: with a full height of 120 and an opening stopped
        // at 50, it runs from 50 to 0.
        m_animation->setStartValue(qMin(full, m_content->height()));
        m_animation->setEndValue(0);
    }
    m_animation->start();
}

void AccordionPart::finishAnimation()
{
    if (m_content) {
        // The limit goes after the run, so open content can grow later.
        m_content->setMaximumHeight(QWIDGETSIZE_MAX);
        m_content->setVisible(isOpen());
    }
    emit animationFinished(m_state);
}

bool AccordionPart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_pressedOnHeader = mouse->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool inside = m_header->rect().contains(mouse->pos());
            if (m_pressedOnHeader && mouse->button() == Qt::LeftButton && inside)
                toggle();
            m_pressedOnHeader = false;
        }
    }
    // The event is only watched, so the header still receives it.
    return QFrame::eventFilter(watched, event);
}

void AccordionPart::enterEvent(QEvent* event)
{
    QFrame::enterEvent(event);
    emit entered();
}

void AccordionPart::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    emit left();
}

} // namespace KLT

/*
 * Builds a row of checkable buttons in an exclusive group, where a segment's index is its id in
 * the group. A click comes in through the group, is turned back into an index and takes the same
 * way as a call of setCurrentIndex, so both update m_current and report the change in one place.
 * Adding a segment also refreshes the position property of the whole row.
 */
#include "segmentedcontrol.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVariant>

namespace KLT {

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SegmentedControl"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &SegmentedControl::onButtonClicked);
}

SegmentedControl::~SegmentedControl() = default;

int SegmentedControl::addSegment(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QStringLiteral("SegmentedControlButton"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // The count before adding becomes the id, so ids run 0, 1, 2 in the order of adding.
    const int index = m_group->buttons().size();
    m_group->addButton(button, index);
    m_layout->addWidget(button);
    if (m_current < 0) {
        m_current = index;
        button->setChecked(true);
    }
    updatePositions();
    return index;
}

void SegmentedControl::setSegmentText(int index, const QString& text)
{
    if (QPushButton* button = segmentButton(index))
        button->setText(text);
}

QString SegmentedControl::segmentText(int index) const
{
    QPushButton* button = segmentButton(index);
    return button ? button->text() : QString();
}

void SegmentedControl::setSegmentEnabled(int index, bool enabled)
{
    if (QPushButton* button = segmentButton(index))
        button->setEnabled(enabled);
}

int SegmentedControl::count() const
{
    return m_group->buttons().size();
}

QPushButton* SegmentedControl::segmentButton(int index) const
{
    // An unknown index gives null, which the cast passes on; callers test for it.
    return qobject_cast<QPushButton*>(m_group->button(index));
}

void SegmentedControl::setCurrentIndex(int index)
{
    QPushButton* button = segmentButton(index);
    // The test uses m_current, not the checked state, because the group has already checked a
    // clicked button by now. A second click on the current segment ends here.
    if (!button || index == m_current)
        return;
    button->setChecked(true);
    // Set before the signal, so a slot that asks currentIndex() gets the new value.
    m_current = index;
    emit currentChanged(index);
}

void SegmentedControl::onButtonClicked(QAbstractButton* button)
{
    setCurrentIndex(m_group->id(button));
}

// The row gets "only" for one segment, "first" and "last" for two, and "middle" in between from
// three on. The old buttons are redone too, since a former "last" changes its role.
void SegmentedControl::updatePositions()
{
    const QList<QAbstractButton*> buttons = m_group->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        QString position = QStringLiteral("middle");
        if (buttons.size() == 1)
            position = QStringLiteral("only");
        else if (i == 0)
            position = QStringLiteral("first");
        else if (i == buttons.size() - 1)
            position = QStringLiteral("last");
        buttons[i]->setProperty("position", position);
        // Style sheet rules that select on a property are not evaluated again when it changes;
        // polishing anew applies them.
        buttons[i]->style()->unpolish(buttons[i]);
        buttons[i]->style()->polish(buttons[i]);
    }
}

} // namespace KLT

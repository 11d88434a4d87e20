/*
 * Keeps a list of parts and a vertical layout in the same order and passes on each part's state
 * change with the part attached. In exclusive mode that same path closes the other open parts.
 */
#include "accordion.h"

#include "accordionpart.h"

#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

namespace KLT {

Accordion::Accordion(QWidget* parent) : QFrame(parent)
{
    static const int registered = qRegisterMetaType<KLT::AccordionState>("AccordionState");
    static const int registeredPart = qRegisterMetaType<KLT::AccordionPart*>("KLT::AccordionPart*");
    Q_UNUSED(registered);
    Q_UNUSED(registeredPart);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAccordionStyle(0);
}

Accordion::~Accordion() = default;

QString Accordion::accordionStyleName(int style)
{
    switch (style) {
    case 0: return QStringLiteral("Normal");
    case 1: return QStringLiteral("Flat");
    case 2: return QStringLiteral("Card");
    case 3: return QStringLiteral("List");
    default: return QStringLiteral("Style%1").arg(style);
    }
}

void Accordion::setAccordionStyle(int style)
{
    m_style = style;
    // A changed property does not restyle a widget by itself; unpolish and polish make the style
    // sheet's property selectors match again.
    setProperty("style", accordionStyleName(style));
    QWidget::style()->unpolish(this);
    QWidget::style()->polish(this);
}

void Accordion::addAccordionPart(AccordionPart* part)
{
    insertAccordionPart(m_parts.size(), part);
}

void Accordion::insertAccordionPart(int index, AccordionPart* part)
{
    // A part taken twice would be connected twice and report each change twice.
    if (!part || m_parts.contains(part))
        return;
    // With two parts, index 9 becomes 2 and -1 becomes 0.
    index = qBound(0, index, m_parts.size());
    part->setParent(this);
    m_parts.insert(index, part);
    m_layout->insertWidget(index, part);
    // Changing the parent hides a widget, so it has to be shown again.
    part->show();
    connect(part, &AccordionPart::stateChanged, this, &Accordion::onPartStateChanged);
}

void Accordion::removeAccordionPart(AccordionPart* part)
{
    if (!m_parts.removeOne(part))
        return;
    disconnect(part, nullptr, this, nullptr);
    m_layout->removeWidget(part);
    // Without a parent the part belongs to the caller.
    part->setParent(nullptr);
}

void Accordion::onPartStateChanged(KLT::AccordionState state)
{
    auto* part = qobject_cast<AccordionPart*>(sender());
    if (!part)
        return;
    // The nested closings report first, so receivers hear of the closed parts before the opened
    // one. A closing part fails this test, which ends the recursion.
    if (m_exclusive && state == AccordionOpen) {
        for (AccordionPart* other : m_parts) {
            if (other != part && other->isOpen())
                other->setStateAnimated(AccordionClosed);
        }
    }
    emit partStateChanged(part, state);
}

} // namespace KLT

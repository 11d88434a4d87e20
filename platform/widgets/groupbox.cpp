/*
 * Gives a titled frame its look by storing the style number as a property and polishing again, so
 * that the style sheet's selectors take effect.
 */
#include "groupbox.h"

#include <QStyle>
#include <QVariant>

namespace KLT {

GroupBox::GroupBox(int style, QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("GroupBox"));
    setGroupBoxStyle(style);
}

GroupBox::GroupBox(const QString& title, QWidget* parent) : GroupBox(0, parent)
{
    setTitle(title);
}

void GroupBox::setGroupBoxStyle(int style)
{
    m_style = style;
    setProperty("style", style);
    QWidget::style()->unpolish(this);
    QWidget::style()->polish(this);
}

} // namespace KLT

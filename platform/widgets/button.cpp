/*
 * Stores a button's look as a number in a property and restyles the button so that the style
 * sheet's selectors apply at once.
 */
#include "button.h"

#include "kltresources.h"

#include <QStyle>
#include <QVariant>

namespace KLT {

Button::Button(QWidget* parent) : QPushButton(parent)
{
    setButtonStyle(0);
}

Button::Button(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setButtonStyle(0);
}

void Button::setButtonStyle(int style)
{
    m_style = style;
    setProperty("style", style);
    QWidget::style()->unpolish(this);
    QWidget::style()->polish(this);
}

IconButton::IconButton(int style, QWidget* parent) : Button(parent)
{
    // The base constructor has already set style 0; this replaces it.
    setButtonStyle(style);
    // Style 2 drops the raised frame.
    setFlat(style == 2);
    setCursor(Qt::PointingHandCursor);
}

void IconButton::setIconKey(const QString& key)
{
    m_iconKey = key;
    setIcon(kx_getIcon(key));
}

} // namespace KLT

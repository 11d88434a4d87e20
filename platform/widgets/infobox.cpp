/*
 * Lays out a box with an icon on the left and a column with wrapped rich text on the right, which
 * can hold one further widget below the text. Clicked links are passed on as the box's own signal
 * for the receiver to act on.
 */
#include "infobox.h"

#include "kltresources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

namespace KLT {

InfoBox::InfoBox(int style, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("InfoBox"));
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(15, 10, 15, 10);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("InfoBoxIcon"));
    const QPixmap info = kx_getPixmap(QStringLiteral("ICON_INFO"));
    if (!info.isNull())
        m_icon->setPixmap(info.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Without the default picture the icon gives up its room to the text.
    m_icon->setVisible(!info.isNull());
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_column = new QVBoxLayout;
    m_column->setSpacing(10);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("InfoBoxText"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_column->addWidget(m_text);
    row->addLayout(m_column, 1);
    connect(m_text, &QLabel::linkActivated, this, &InfoBox::linkActivated);
    setInfoBoxStyle(style);
}

InfoBox::~InfoBox() = default;

void InfoBox::setIcon(const QString& iconKey, const QSize& size)
{
    m_iconKey = iconKey;
    m_iconSize = size;
    const QPixmap pixmap = kx_getPixmap(iconKey);
    // The label takes the full size while the picture keeps its proportions: a 48 by 24 pixmap set
    // at 24 by 24 is drawn 24 by 12.
    m_icon->setFixedSize(size);
    if (!pixmap.isNull())
        m_icon->setPixmap(pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_icon->clear();
    // Visibility follows the key, not the pixmap, so an empty key hides the icon.
    m_icon->setVisible(!iconKey.isEmpty());
}

void InfoBox::setInfoBoxStyle(int style)
{
    m_style = style;
    setProperty("style", style);
    QWidget::style()->unpolish(this);
    QWidget::style()->polish(this);
}

void InfoBox::setText(const QString& html)
{
    m_text->setText(html);
}

QString InfoBox::text() const
{
    return m_text->text();
}

void InfoBox::setAdditionalWidget(QWidget* widget)
{
    // The same widget must stop here, or it would be deleted before being added again. Null just
    // removes the former widget.
    if (widget == m_additional)
        return;
    delete m_additional;
    m_additional = widget;
    if (widget) {
        widget->setParent(this);
        m_column->addWidget(widget);
        widget->show();
    }
}

} // namespace KLT

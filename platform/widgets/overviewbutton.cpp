/*
 * Builds a large push button out of labels: an icon on the left, title, description and note
 * stacked in the middle, and an accessory on the right. The button's own text stays unused;
 * setters write into the labels, getters read the texts back from them, and a label without
 * content is hidden so that the layout gives it no room. Size hints come from the layout for the
 * same reason.
 */
#include "overviewbutton.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace KLT {

namespace {
// Labels start hidden and appear once a setter gives them content. The object name lets a style
// sheet or a search address each part.
QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Without this the labels would take the mouse events over their area, and clicks there might
    // not press the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}
} // namespace

OverviewButton::OverviewButton(QWidget* parent) : QPushButton(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    m_icon = makeLabel(this, "icon");
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = makeLabel(this, "title");
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_description = makeLabel(this, "description");
    m_note = makeLabel(this, "note");
    column->addWidget(m_title);
    column->addWidget(m_description);
    column->addWidget(m_note);
    // The text column takes all spare width, which pushes the accessory to the right edge.
    row->addLayout(column, 1);
    m_accessory = makeLabel(this, "accessory");
    row->addWidget(m_accessory, 0, Qt::AlignVCenter);
}

OverviewButton::~OverviewButton() = default;

void OverviewButton::setIcon(const QString& iconKey, const QSize& size)
{
    m_iconKey = iconKey;
    m_iconSize = size;
    QString file;
    for (const char* ext : {".png", ".svg"}) {
        const QString candidate = QStringLiteral(":/icons/") + iconKey + QLatin1String(ext);
        if (QFile::exists(candidate)) {
            file = candidate;
            break;
        }
    }
    // With a key but no image, an empty label of the icon's size holds the place so the texts keep
    // their distance from the edge. With an empty key the label is hidden.
    if (file.isEmpty()) {
        m_icon->clear();
        m_icon->setFixedSize(size);
        m_icon->setVisible(!iconKey.isEmpty());
        return;
    }
    m_icon->setPixmap(QIcon(file).pixmap(size));
    m_icon->setVisible(true);
}

void OverviewButton::setAccessory(const QString& iconKey, const QSize& size)
{
    m_accessoryKey = iconKey;
    // Drops the former image or character first, so none is left over when the new key is empty or
    // has no image.
    m_accessory->clear();
    m_accessory->setVisible(!iconKey.isEmpty());
    if (iconKey.isEmpty())
        return;
    m_accessory->setFixedSize(size);
    for (const char* ext : {".png", ".svg"}) {
        const QString candidate = QStringLiteral(":/icons/") + iconKey + QLatin1String(ext);
        if (QFile::exists(candidate)) {
            m_accessory->setPixmap(QIcon(candidate).pixmap(size));
            return;
        }
    }
    // Without the image the arrow is drawn as a character.
    m_accessory->setText(QStringLiteral("›"));
    m_accessory->setAlignment(Qt::AlignCenter);
}

void OverviewButton::setTitle(const QString& title)
{
    setLabelText(m_title, title);
    // Screen readers would otherwise find no name, because the button has no text of its own.
    setAccessibleName(title);
}

void OverviewButton::setDescription(const QString& description)
{
    setLabelText(m_description, description);
}

void OverviewButton::setNote(const QString& note)
{
    setLabelText(m_note, note);
}

QString OverviewButton::title() const { return m_title->text(); }
QString OverviewButton::description() const { return m_description->text(); }
QString OverviewButton::note() const { return m_note->text(); }

QSize OverviewButton::sizeHint() const
{
    // The base class would measure only its own empty text and icon. The layout's size is raised
    // to at least 320 by 48 in each direction separately: 280 by 60 becomes 320 by 60.
    return layout()->sizeHint().expandedTo(QSize(320, 48));
}

QSize OverviewButton::minimumSizeHint() const
{
    // No lower bound here, so a narrow parent can shrink the button to what its visible labels
    // need.
    return layout()->minimumSize();
}

} // namespace KLT

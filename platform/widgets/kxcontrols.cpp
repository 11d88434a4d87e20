/*
 * Implements the dialog controls on top of Qt widgets so that a page can fill and read them
 * through one interface. Values set by the program go in through setControlValue and raise no
 * edited signal; that signal is tied to Qt signals that only user action triggers. This separation
 * lets a page write values back without setting off a loop.
 */
#include "kxcontrols.h"

#include <QHBoxLayout>
#include <QStyle>

#include <algorithm>

kxEdit::kxEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // textEdited fires for typing but not for setText, so filling the field from the record is not
    // reported as an edit.
    connect(this, &QLineEdit::textEdited, this, [this] { emit edited(); });
}

// An equal text returns early, which leaves cursor and selection where they are. A differing one
// is dropped while the user has unsaved typing in the focused field; setText clears the modified
// flag, so a later fill goes through.
void kxEdit::setControlValue(const QVariant& value)
{
    const QString t = value.toString();
    if (t == text())
        return;
    // What the user is typing stays until it is stored.
    if (hasFocus() && isModified())
        return;
    setText(t);
    // Filled in while the user is in the field (the town from the postcode):
    // what is typed next replaces it instead of being added to it.
    if (hasFocus())
        selectAll();
}

kxStaticText::kxStaticText(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
}

kxPlausiBox::kxPlausiBox(QWidget* parent)
    : kxStaticText(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setImportance(QStringLiteral("hint"));
}

void kxPlausiBox::setImportance(const QString& importance)
{
    m_importance = importance;
    setProperty("importance", importance);
}

kxActionButton::kxActionButton(QWidget* parent)
    : QPushButton(parent)
{
    // The link is read at the moment of the click, so one set after construction counts.
    connect(this, &QPushButton::clicked, this, [this] { emit linkActivated(m_link); });
}

kxCheckBox::kxCheckBox(QWidget* parent)
    : QCheckBox(parent)
    , m_label(new QLabel(this))
{
    // The text sits in a label of its own so that it can be rich text with links.
    m_label->setTextFormat(Qt::RichText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    auto* row = new QHBoxLayout(this);
    // Leaves the indicator's width plus 6 pixels free on the left, so the label does not cover the
    // box.
    row->setContentsMargins(style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6, 0, 0, 0);
    row->addWidget(m_label);
    // clicked is not emitted by setChecked, unlike toggled, so values set by the program stay
    // silent.
    connect(this, &QCheckBox::clicked, this, [this] { emit edited(); });
    connect(m_label, &QLabel::linkActivated, this, &kxCheckBox::linkActivated);
}

void kxCheckBox::setControlValue(const QVariant& value)
{
    // Accepts any non-zero number or the exact text "true", which as a number would read as 0.
    setChecked(value.toInt() != 0 || value.toString() == QLatin1String("true"));
}

void kxCheckBox::setControlText(const QString& text)
{
    m_label->setText(text);
    // The check box's own text stays empty, so its height has to be taken from the label.
    setMinimumHeight(m_label->sizeHint().height());
}

kxOnOffToggle::kxOnOffToggle(QWidget* parent)
    : kxCheckBox(parent)
{
    setProperty("toggle", true);
}

kxCheckLabel::kxCheckLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    // toggle itself emits nothing; only the click on the link reports an edit, after the value has
    // flipped.
    connect(this, &QLabel::linkActivated, this, [this] {
        toggle();
        emit edited();
    });
}

void kxCheckLabel::setTexts(const QString& onText, const QString& offText)
{
    m_onText = onText;
    m_offText = offText;
    show_();
}

void kxCheckLabel::setControlValue(const QVariant& value)
{
    m_on = value.toInt() != 0;
    show_();
}

void kxCheckLabel::toggle()
{
    m_on = !m_on;
    show_();
}

void kxCheckLabel::show_()
{
    setText(m_on ? m_onText : m_offText);
}

kxChoiceBox::kxChoiceBox(QWidget* parent)
    : QComboBox(parent)
{
    addItem(QString());
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] { emit edited(); });
}

void kxChoiceBox::setChoices(const QStringList& texts)
{
    // Removes the empty entry too, so it is added again first to keep index 0 meaning no choice.
    clear();
    addItem(QString());
    addItems(texts);
}

void kxChoiceBox::setControlValue(const QVariant& value)
{
    // findText gives -1 for a text not in the list; the maximum turns that into 0, the empty
    // entry.
    setCurrentIndex(std::max(0, findText(value.toString())));
}

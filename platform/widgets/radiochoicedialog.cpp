/*
 * Builds the content once in the constructor and leaves the selection to the button group, whose
 * ids are the indexes into choices. A pressed button arrives in standardButtonClicked, which notes
 * it and then either accepts or hands it to the base dialog.
 */
#include "radiochoicedialog.h"

#include <platform/services/dialogbutton.h>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace KLT {

RadioChoiceDialog::RadioChoiceDialog(const QString& title, const QString& text, const QString& question,
                                      const QStringList& choices, const QString& note, int preselected, bool cancelable,
                                      QWidget* parent)
    : Dialog(parent, 0, DialogButton::Next | (cancelable ? DialogButton::Cancel : DialogButton::NoButton),
             DialogButton::Next, 0),
      m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("RadioChoiceDialog"));
    setWindowTitle(title);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 10, 20, 10);
    auto* textLabel = new QLabel(text, content);
    textLabel->setObjectName(QStringLiteral("text"));
    textLabel->setWordWrap(true);
    textLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(textLabel);
    auto* row = new QHBoxLayout;
    auto* questionLabel = new QLabel(question, content);
    questionLabel->setTextFormat(Qt::PlainText);
    row->addWidget(questionLabel, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices.at(i), content);
        button->setObjectName(QStringLiteral("choice%1").arg(i));
        // Without an explicit id QButtonGroup assigns negative ones from -2 on, and getSelection
        // would no longer return an index.
        m_group->addButton(button, i);
        column->addWidget(button);
    }
    row->addLayout(column, 1);
    layout->addLayout(row);
    // Only a null string leaves the label out; an empty but non-null note still adds one.
    if (!note.isNull()) {
        auto* noteLabel = new QLabel(note, content);
        noteLabel->setObjectName(QStringLiteral("note"));
        noteLabel->setWordWrap(true);
        noteLabel->setTextFormat(Qt::PlainText);
        layout->addWidget(noteLabel);
    }
    setContent(content);
    // Needs the filled group. An index without a button, such as -1, leaves all choices unchecked;
    // Next accepts even then, so callers must expect -1 from getSelection.
    setSelection(preselected);
}

int RadioChoiceDialog::getSelection() const
{
    return m_group->checkedId();
}

void RadioChoiceDialog::setSelection(int index)
{
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
}

void RadioChoiceDialog::standardButtonClicked(unsigned int which)
{
    // Stored before accept, so code that reacts to the dialog's end already reads the right
    // button.
    m_pressed = which;
    // "Weiter" confirms the choice; the base takes the other buttons.
    if (which == DialogButton::Next)
        accept();
    else
        Dialog::standardButtonClicked(which);
}

} // namespace KLT

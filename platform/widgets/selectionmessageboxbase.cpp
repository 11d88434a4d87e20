/*
 * Builds the fixed frame of a choice dialog from top to bottom: heading, two text labels, an empty
 * container, a check box and a bar with help and standard button. The constructor does nearly all
 * the work, and the other methods read or set the widgets it made. The choice buttons are left to
 * the code that fills buttonsContainer(). Clicked links and help requests leave the dialog as
 * signals, while the standard button ends it with reject.
 */
#include "selectionmessageboxbase.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KLT {

SelectionMessageBoxBase::SelectionMessageBoxBase(QWidget* parent, const QString& title, const QString& text,
                                                 const QString& details, KLT::DialogButton::ButtonType buttonType,
                                                 const QString& help)
    : Dialog(parent), m_help(help)
{
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("selectionTitle"));
    QFont heading = m_title->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    m_title->setFont(heading);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    // Makes both text labels alike and appends them to the column, so the order of the calls is
    // the order on screen.
    auto makeText = [this, column](const QString& value, const char* name) {
        auto* label = new QLabel(value, this);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        label->setTextFormat(Qt::AutoText);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // The label does not open links itself but reports them, and the dialog passes the report
        // on through its own linkActivated.
        label->setOpenExternalLinks(false);
        // A hidden label takes no room in the layout, so an empty text leaves no gap.
        label->setVisible(!value.isEmpty());
        connect(label, &QLabel::linkActivated, this, &SelectionMessageBoxBase::linkActivated);
        column->addWidget(label);
        return label;
    };
    m_text = makeText(text, "selectionText");
    m_details = makeText(details, "selectionDetails");

    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("buttonsContainer"));
    // The container has its own layout, so buttons added to it later stay between the details and
    // the check box.
    auto* buttonColumn = new QVBoxLayout(m_buttons);
    buttonColumn->setContentsMargins(0, 6, 0, 6);
    buttonColumn->setSpacing(6);
    column->addWidget(m_buttons);

    m_checkBox = new QCheckBox(this);
    // Stays out of the layout until setCheckBoxVisible(true) is called.
    m_checkBox->hide();
    column->addWidget(m_checkBox);

    auto* actionBar = new QHBoxLayout;
    if (!help.isEmpty()) {
        m_helpButton = new QPushButton(KLT::DialogButton::text(KLT::DialogButton::Help), this);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press this one.
        m_helpButton->setAutoDefault(false);
        connect(m_helpButton, &QPushButton::clicked, this, [this] { emit helpClicked(m_help); });
        actionBar->addWidget(m_helpButton);
    }
    actionBar->addStretch(1);
    // Without a standard button m_standard stays null, and standardButton() returns that.
    if (buttonType != KLT::DialogButton::NoButton) {
        m_standard = new QPushButton(KLT::DialogButton::text(buttonType), this);
        m_standard->setAutoDefault(false);
        connect(m_standard, &QPushButton::clicked, this, &QDialog::reject);
        actionBar->addWidget(m_standard);
    }
    column->addLayout(actionBar);
}

SelectionMessageBoxBase::~SelectionMessageBoxBase() = default;

QString SelectionMessageBoxBase::titleText() const { return m_title->text(); }
QString SelectionMessageBoxBase::text() const { return m_text->text(); }
QString SelectionMessageBoxBase::detailsText() const { return m_details->text(); }

void SelectionMessageBoxBase::setCheckBoxVisible(bool visible) { m_checkBox->setVisible(visible); }
void SelectionMessageBoxBase::setCheckBoxText(const QString& text) { m_checkBox->setText(text); }
void SelectionMessageBoxBase::setCheckBoxChecked(bool checked) { m_checkBox->setChecked(checked); }
bool SelectionMessageBoxBase::checkBoxIsChecked() const { return m_checkBox->isChecked(); }

QSize SelectionMessageBoxBase::sizeHint() const
{
    // The larger value counts per direction: a hint of 300 by 250 becomes 420 by 250. The minimum
    // size is not raised, so 420 by 200 is a starting size and no lower limit.
    return Dialog::sizeHint().expandedTo(QSize(420, 200));
}

QSize SelectionMessageBoxBase::minimumSizeHint() const
{
    return Dialog::minimumSizeHint();
}

} // namespace KLT

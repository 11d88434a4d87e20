/*
 * Translates between the platform's button types and the kit's standard button flags, and builds
 * the dialog base on that. The constructor turns a list of types into a flag set and a default
 * button; after closing, the clicked flag is translated back into a type. Running a dialog passes
 * through exec twice, once to enter the interaction seam and once from within it for the real
 * modal loop.
 */
#include "kltframedialog.h"

#include "kxquonhelp.h"

#include <platform/services/dialogbutton.h>
#include <platform/services/interaction.h>

#include <QPushButton>
#include <QWidget>

namespace KltServices {

namespace KltDialogButton {

namespace {
struct Pair {
    KltButtonType type;
    unsigned int standard;
};
// Both directions of the translation search this one table, so a new button type needs just one
// entry here. A type without an entry yields 0 and adds no button.
const Pair pairs[] = {
    {Yes, KLT::DialogButton::Yes},       {No, KLT::DialogButton::No},         {Close, KLT::DialogButton::Close},
    {Ok, KLT::DialogButton::Ok},         {Cancel, KLT::DialogButton::Cancel}, {Help, KLT::DialogButton::Help},
    {Apply, KLT::DialogButton::Apply},   {Save, KLT::DialogButton::Save},     {Discard, KLT::DialogButton::Discard},
    {Back, KLT::DialogButton::Back},     {Next, KLT::DialogButton::Next},     {Finish, KLT::DialogButton::Finish},
};
} // namespace

unsigned int standardButton(KltButtonType type)
{
    for (const Pair& p : pairs)
        if (p.type == type)
            return p.standard;
    return 0;
}

KltButtonType buttonType(unsigned int standard)
{
    for (const Pair& p : pairs)
        if (p.standard == standard)
            return p.type;
    return NoButton;
}

} // namespace KltDialogButton

namespace {

// Combines the flags with OR, so a type listed twice gives one button and the list's order is
// lost.
unsigned int buttonSet(const QList<KltDialogButton::KltButtonType>& buttons)
{
    unsigned int set = 0;
    for (KltDialogButton::KltButtonType t : buttons)
        set |= KltDialogButton::standardButton(t);
    return set;
}

// The caller's order decides: {Cancel, Save, Ok} makes Save the default. A list such as {Close,
// Help} has no affirmative type and gives 0.
unsigned int defaultOf(const QList<KltDialogButton::KltButtonType>& buttons)
{
    using namespace KltDialogButton;
    for (KltButtonType t : buttons)
        if (t == Ok || t == Yes || t == Save || t == Finish || t == Next || t == Apply)
            return standardButton(t);
    return 0;
}

} // namespace

KltDialog::KltDialog(const QList<KltDialogButton::KltButtonType>& buttons, QWidget* parent)
    : KLT::Dialog(parent, 0, buttonSet(buttons), defaultOf(buttons), 0)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The title bar's help button only where there is a page to open and
    // the bar has no help button of its own.
    helpButton()->hide();
    connect(this, &KLT::Dialog::helpClicked, this, &KltDialog::callHelp);
}

void KltDialog::setHelpPath(const QString& page, const QString& helpFile)
{
    m_helpPage = page;
    m_helpFile = helpFile;
    // An empty page hides the title bar's button again, so the path can be changed or cleared at
    // any time.
    helpButton()->setVisible(!page.isEmpty() && !button(KLT::DialogButton::Help));
}

void KltDialog::callHelp()
{
    if (!m_helpPage.isEmpty())
        KLT::QuonHelp::call(m_helpFile, 2, m_helpPage);
}

int KltDialog::exec()
{
    // The seam runs the real dialog through exec again: that is the loop.
    if (m_inSeam)
        return QDialog::exec();
    if (isVisible() && windowModality() == Qt::NonModal) {
        Interaction::showWindow(this);
        return QDialog::Rejected;
    }
    m_inSeam = true;
    // Clears the flag on every way out of exec, exceptions included. If it stayed set, the next
    // exec would skip the seam.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inSeam};
    return Interaction::execDialog(this);
}

KltDialogButton::KltButtonType KltDialog::getPressedButton() const
{
    return KltDialogButton::buttonType(clickedButton());
}

QPushButton* KltDialog::buttonOfType(KltDialogButton::KltButtonType type) const
{
    const unsigned int standard = KltDialogButton::standardButton(type);
    // A type without a standard button answers null without asking the kit for flag 0.
    return standard ? button(standard) : nullptr;
}

KltFrameDialog::KltFrameDialog(const QString& title, const QList<KltDialogButton::KltButtonType>& buttons,
                               bool closeButton, QWidget* parent)
    : KltDialog(buttons, parent)
{
    setObjectName(QStringLiteral("KltFrameDialog"));
    KLT::Dialog::setWindowTitle(title);
    enableCloseButton(closeButton);
    // The room between the bars is the content's, also while it is empty.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("frameContent"));
    setContent(content);
    setMinimumSize(420, 240);
}

} // namespace KltServices

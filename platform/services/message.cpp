/*
 * Puts short messages to the user and hands back the pressed button as a DialogButton value. The
 * static helpers, the step-by-step Message and the classes that ask from their constructor all end
 * in showMessage, which expands macros, describes the question to the interaction seam and
 * supplies a lambda that builds the real QMessageBox. Inside it, buttons travel as positions in
 * one list, and are turned back into flag values only at the end. The Windows-style flags of
 * kxError are translated into button, icon and default values before that call.
 */
#include "message.h"

#include "appcontext.h"
#include "interaction.h"

#include <platform/system/log.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

#include <cerrno>
#include <cstring>

using KLT::DialogButton::ButtonType;
namespace DB = KLT::DialogButton;

namespace KltServices {

namespace {

// The answer of a box closed without a button.
unsigned int wayOut(const QList<unsigned int>& buttons)
{
    // The order is a priority: for Yes, No and Cancel together, closing the box means Cancel, not
    // No.
    for (unsigned int b : {unsigned(DB::Cancel), unsigned(DB::Abort), unsigned(DB::No), unsigned(DB::Close)})
        if (buttons.contains(b))
            return b;
    // A lone Ok also stands for closing the box. Several buttons with no declining one among them,
    // such as Retry and Ok, give 0, which is no button at all, so callers must be ready for it.
    return buttons.size() == 1 ? buttons.first() : 0;
}

// The role lets Qt place the button in the platform's usual order; the answer is not derived from
// it. Ok, Save, Replace and Retry take the default, AcceptRole.
QMessageBox::ButtonRole roleOf(unsigned int button)
{
    switch (button) {
    case DB::Yes: return QMessageBox::YesRole;
    case DB::No: return QMessageBox::NoRole;
    case DB::Cancel:
    case DB::Abort:
    case DB::Close: return QMessageBox::RejectRole;
    case DB::Discard: return QMessageBox::DestructiveRole;
    case DB::Help: return QMessageBox::HelpRole;
    case DB::Apply: return QMessageBox::ApplyRole;
    default: return QMessageBox::AcceptRole;
    }
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// One of these entities is enough. Shown as plain text, they would appear literally, as "&amp;"
// instead of "&".
bool holdsEscapedMarkup(const QString& text)
{
    for (const char* e : {"&lt;", "&gt;", "&amp;", "&quot;"})
        if (text.contains(QLatin1String(e)))
            return true;
    return false;
}

} // namespace

unsigned int showMessage(QWidget* parent, const QString& rawTitle, const QString& rawText, MessageIcon icon,
                         unsigned int buttonSet, unsigned int defaultButton, const QString& kind,
                         const QString& checkBoxText, bool* checked, const QHash<unsigned int, QString>* labels)
{
    // Macros are expanded before the question is built, so a script matches against the text the
    // user would read.
    const QString title = replaceMacro(rawTitle);
    const QString text = replaceMacro(rawText);
    QList<unsigned int> buttons = DB::split(buttonSet);
    if (buttons.isEmpty())
        buttons << DB::Ok;
    // names runs parallel to buttons: position i in one belongs to position i in the other, and
    // the answer's index relies on that. An own label replaces the standard one only for a button
    // that is in the set.
    QStringList names;
    for (unsigned int b : buttons)
        names << (labels && labels->contains(b) ? labels->value(b) : DB::text(b));

    Interaction::Question q;
    q.kind = kind.isEmpty() ? Interaction::Kind::Message : kind;
    q.title = title;
    q.text = text;
    q.buttons = names;
    q.proposal = checkBoxText;
    q.widget = parent;

    const Interaction::Answer a = Interaction::ask(q, [&] {
        AppContext& ctx = AppContext::instance();
        if (ctx.isTestMode() || ctx.isTerminalApplication()) {
            // Nobody can press a button here, so the message goes to the log and the way out
            // answers, for example No for a Yes/No question. Without a way out the index is -1 and
            // the result becomes 0.
            kx_logInfo(QStringLiteral("Meldung ohne Anzeige: %1: %2").arg(title, text));
            return Interaction::Answer::button(int(buttons.indexOf(wayOut(buttons))));
        }
        // The box starts without text and standard buttons, because the text format is chosen
        // first and the buttons are added with their own labels below.
        QMessageBox box(qtIcon(icon), title, QString(), QMessageBox::NoButton, DialogHelper::parentOr(parent));
        // Outside text stands escaped in a message (literalText): such a
        // text is shown as rich text even when it has no tags of its own.
        if (Qt::mightBeRichText(text)) {
            box.setTextFormat(Qt::RichText);
            box.setText(text);
        } else if (holdsEscapedMarkup(text)) {
            box.setTextFormat(Qt::RichText);
            // Rich text collapses line breaks, so they become tags: "A &amp; B\nC" reads as "A &
            // B" with "C" beneath it. Text that Qt already takes for rich text keeps its own
            // layout.
            box.setText(QString(text).replace(QLatin1Char('\n'), QLatin1String("<br/>")));
        } else {
            box.setTextFormat(Qt::PlainText);
            box.setText(text);
        }
        QList<QAbstractButton*> widgets;
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton* pb = box.addButton(names[i], roleOf(buttons[i]));
            widgets << pb;
            if (buttons[i] == defaultButton)
                box.setDefaultButton(pb);
        }
        // Escape and the window's close button then give the same answer as wayOut. With no way
        // out the index is -1 and no escape button is set, which also avoids reading outside the
        // list.
        const int out = buttons.indexOf(wayOut(buttons));
        if (out >= 0)
            box.setEscapeButton(widgets[out]);
        QCheckBox* check = nullptr;
        if (!checkBoxText.isEmpty()) {
            // The box owns the check box and lives on the stack, so its state has to be read
            // before the lambda ends.
            check = new QCheckBox(checkBoxText, &box);
            check->setChecked(checked && *checked);
            box.setCheckBox(check);
        }
        box.exec();
        // The state is written back however the box was left, even after a cancel.
        if (check && checked)
            *checked = check->isChecked();
        // For buttons added with own labels, the return value of exec() does not identify the
        // button, so the clicked one is looked up by pointer. No clicked button gives -1.
        return Interaction::Answer::button(int(widgets.indexOf(box.clickedButton())));
    });
    // A script's answer may tick or clear the check box as the user leaves it.
    if (checked && !checkBoxText.isEmpty() && a.checkBox >= 0)
        *checked = a.checkBox == 1;
    // An index outside the list, as a script could give, counts as closing the box.
    if (a.accepted && a.index >= 0 && a.index < buttons.size())
        return buttons[a.index];
    return wayOut(buttons);
}

int Message::message(QWidget* parent, const QString& title, const QString& text, unsigned int buttons,
                     unsigned int defaultButton)
{
    return int(showMessage(parent, title, text, MessageIcon::Information, buttons, defaultButton));
}

// Closing the box answers No even when Yes is the default button, since the default only decides
// what Enter presses.
int Message::yesNoQuestion(QWidget* parent, const QString& title, const QString& text, unsigned int defaultButton)
{
    return int(showMessage(parent, title, text, MessageIcon::Question, DB::Yes | DB::No, defaultButton));
}

// Closing the box answers Cancel, so it is never taken for a decision to discard.
int Message::saveQuestion(QWidget* parent, const QString& title, const QString& text, unsigned int defaultButton)
{
    return int(showMessage(parent, title, text, MessageIcon::Question, DB::Save | DB::Discard | DB::Cancel,
                           defaultButton));
}

int Message::replaceQuestion(QWidget* parent, const QString& title, const QString& text, unsigned int defaultButton)
{
    return int(showMessage(parent, title, text, MessageIcon::Question, DB::Replace | DB::Cancel, defaultButton));
}

Message::Message(QWidget* parent, const QString& title, const QString& text, unsigned int buttons,
                 unsigned int defaultButton)
    : m_parent(parent)
    , m_title(title)
    , m_text(text)
    , m_buttons(buttons)
    , m_default(defaultButton)
{
}

// With an empty text no check box is shown, and isChecked() keeps returning the value given here.
void Message::setCheckbox(const QString& text, bool checked)
{
    m_checkText = text;
    m_checked = checked;
}

void Message::setButtonText(unsigned int button, const QString& text) { m_labels.insert(button, text); }

int Message::exec()
{
    // The check state goes in and comes back through m_checked, so a second exec() starts with
    // what the user left the first time. The empty kind stands for an ordinary message.
    m_pressed = showMessage(m_parent, m_title, m_text, m_icon, m_buttons, m_default, QString(), m_checkText,
                            &m_checked, &m_labels);
    return int(m_pressed);
}

} // namespace KltServices

using KltServices::MessageIcon;

namespace {

unsigned int buttonsOf(unsigned int flags)
{
    // Only the low four bits count: 0x24 gives 4, hence Yes and No, while the 0x20 is left to
    // iconOf. Unlisted values fall back to a single Ok.
    switch (flags & 0xf) {
    case kxMessageFlags::OkCancel: return DB::Ok | DB::Cancel;
    // The third choice is represented by Ok, so isOk() reports it.
    case kxMessageFlags::AbortRetryIgnore: return DB::Abort | DB::Retry | DB::Ok;
    case kxMessageFlags::YesNoCancel: return DB::Yes | DB::No | DB::Cancel;
    case kxMessageFlags::YesNo: return DB::Yes | DB::No;
    case kxMessageFlags::RetryCancel: return DB::Retry | DB::Cancel;
    default: return DB::Ok;
    }
}

MessageIcon iconOf(unsigned int flags, MessageIcon fallback)
{
    // Without a known icon value the caller's fallback applies: flags 0x1 show the critical symbol
    // for kxError and the warning symbol for kxWarning.
    switch (flags & 0xf0) {
    case kxMessageFlags::IconError: return MessageIcon::Critical;
    case kxMessageFlags::IconQuestion: return MessageIcon::Question;
    case kxMessageFlags::IconWarning: return MessageIcon::Warning;
    case kxMessageFlags::IconInformation: return MessageIcon::Information;
    default: return fallback;
    }
}

// The default button: the first one, or the second or third with the
// Windows default-button bits 0x100 and 0x200.
unsigned int defaultOf(unsigned int flags)
{
    const QList<unsigned int> order = DB::split(buttonsOf(flags));
    // 0x200 wins when both bits are set. The position is capped to the last button: 0x201 asks for
    // the third of Ok and Cancel, so 2 becomes 1 and the second is taken. First and second refer
    // to the order that split returns.
    const int pos = (flags & 0x200) ? 2 : (flags & 0x100) ? 1 : 0;
    return order.value(qMin(pos, order.size() - 1));
}

// Writes title and text as the caller passed them, before macro replacement.
void logIfAsked(bool log, const QString& title, const QString& text)
{
    if (log)
        kx_logInfo(QStringLiteral("Meldung: %1: %2").arg(title, text));
}

} // namespace

kxError::kxError(QWidget* parent, const QString& text, bool log, const QString& title, unsigned int flags)
    : kxError(parent, text, log, title, flags, MessageIcon::Critical)
{
}

kxError::kxError(QWidget* parent, const QString& text, bool log, const QString& title, unsigned int flags,
                 MessageIcon defaultIcon)
{
    // Logging comes first because the next call can block until the user answers; the log line is
    // then already written while the box is open.
    logIfAsked(log, title, text);
    m_answer = KltServices::showMessage(parent, title, text, iconOf(flags, defaultIcon), buttonsOf(flags),
                                        defaultOf(flags));
}

kxError::~kxError() = default;

// Differs from kxError only in the fallback symbol; icon bits in flags still override it.
kxWarning::kxWarning(QWidget* parent, const QString& text, bool log, const QString& title, unsigned int flags)
    : kxError(parent, text, log, title, flags, MessageIcon::Warning)
{
}

// The question is asked during construction, so the object already holds its answer when the
// constructor returns.
kltMessageBase::kltMessageBase(QWidget* parent, const QString& text, bool log, const QString& title,
                               MessageIcon icon, unsigned int buttons, unsigned int defaultButton)
{
    logIfAsked(log, title, text);
    m_answer = KltServices::showMessage(parent, title, text, icon, buttons, defaultButton);
}

kltMessageBase::~kltMessageBase() = default;

kltMessageHinweis::kltMessageHinweis(QWidget* parent, const QString& text, bool log, const QString& title)
    : kltMessageBase(parent, text, log, title, MessageIcon::Information, DB::Ok, DB::Ok)
{
}

kltMessageError::kltMessageError(QWidget* parent, const QString& text, bool log, const QString& title)
    : kltMessageBase(parent, text, log, title, MessageIcon::Critical, DB::Ok, DB::Ok)
{
}

kltMessageWarnung::kltMessageWarnung(QWidget* parent, const QString& text, bool log, const QString& title)
    : kltMessageBase(parent, text, log, title, MessageIcon::Warning, DB::Ok, DB::Ok)
{
}

// Closing the box answers as wayOut decides for the given buttons, which is No for the standard
// Yes and No.
kltMessageQuestion::kltMessageQuestion(QWidget* parent, const QString& text, bool log, const QString& title,
                                       unsigned int buttons, unsigned int defaultButton)
    : kltMessageBase(parent, text, log, title, MessageIcon::Question, buttons, defaultButton)
{
}

// Takes no log argument and passes false, so it requests no log line of its own.
Hinweis::Hinweis(QWidget* parent, const QString& text, const QString& title)
    : kltMessageBase(parent, text, false, title, MessageIcon::Information, DB::Ok, DB::Ok)
{
}

namespace KLT {
namespace global {

void ShowLastError(QWidget* parent)
{
    // Copied at once, since later library calls may overwrite errno. It is not reset here, so an
    // old value stays in place for the next call.
    const int error = errno;
    if (error == 0) {
        kx_logWarning(QStringLiteral("ShowLastError: kein Systemfehler gemeldet"));
        return;
    }
    const QString text = QStringLiteral("Systemfehler %1: %2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    kx_logError(text);
    // The temporary object is enough, as its constructor shows the box and the answer is not
    // needed. The log flag is false because the error was logged just above.
    kltMessageError(parent, text, false, QStringLiteral("Fehler"));
}

} // namespace global
} // namespace KLT

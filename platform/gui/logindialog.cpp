/*
 * Builds the login and change-password dialogs on a shared base that owns the layout, the optional
 * texts, the save box and the error line. The subclasses add their rows to form(), refuse
 * incomplete input in checkAccept() through showError(), and empty their fields in
 * clearPasswords(). After an accepted dialog the caller fetches each password once with a take
 * method; any other result empties the fields in done(). Optional parts start hidden and are shown
 * by setting a text, so their hidden state also serves as the record of whether they are in use.
 */
#include "logindialog.h"

#include <platform/services/desktop.h>
#include <platform/services/dialogbutton.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace KltServices {

namespace {

// Texts are the program's own; their web links open on the desktop, other
// links are ignored.
QLabel* richLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With this on, QLabel would open links itself and not emit linkActivated, and the scheme test
    // below would never run.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) {
        const QUrl url(link);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
            Desktop::openUrl(url);
    });
    label->hide();
    return label;
}

} // namespace

PasswordDialogBase::PasswordDialogBase(QWidget* parent)
    : KLT::Dialog(parent, 0, KLT::DialogButton::Ok | KLT::DialogButton::Cancel, KLT::DialogButton::Ok, 0)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    helpButton()->hide();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(12);
    m_intro = richLabel(QStringLiteral("intro"), content);
    layout->addWidget(m_intro);
    // The form is filled by the subclass constructors, which run after this one; until then it is
    // an empty slot between introduction and save box.
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(m_form);
    m_save = new QCheckBox(content);
    m_save->setObjectName(QStringLiteral("savePassword"));
    m_save->hide();
    layout->addWidget(m_save);
    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_error->hide();
    layout->addWidget(m_error);
    m_follow = richLabel(QStringLiteral("follow"), content);
    layout->addWidget(m_follow);
    layout->addStretch(1);
    setContent(content);
    setMinimumWidth(420);
}

void PasswordDialogBase::setCaption(const QString& caption)
{
    KLT::Dialog::setWindowTitle(caption);
}

void PasswordDialogBase::setIntroText(const QString& text)
{
    m_intro->setText(text);
    m_intro->setVisible(!text.isEmpty());
}

void PasswordDialogBase::setFollowText(const QString& text)
{
    m_follow->setText(text);
    m_follow->setVisible(!text.isEmpty());
}

void PasswordDialogBase::setSavePasswordText(const QString& text)
{
    m_save->setText(text);
    m_save->setVisible(!text.isEmpty());
}

void PasswordDialogBase::setOKText(const QString& text)
{
    button(KLT::DialogButton::Ok)->setText(text);
}

void PasswordDialogBase::setCancelText(const QString& text)
{
    button(KLT::DialogButton::Cancel)->setText(text);
}

bool PasswordDialogBase::savePassword() const
{
    // isHidden() tells whether the box itself was hidden, while isVisible() would also be false
    // once the dialog has closed. The caller can therefore ask after the dialog is done, and a box
    // that was not offered counts as no.
    return !m_save->isHidden() && m_save->isChecked();
}

QString PasswordDialogBase::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// Accepted fields stay filled, because the caller takes the passwords after the dialog has ended.
// clearPasswords() is virtual, so each subclass empties its own fields.
void PasswordDialogBase::done(int result)
{
    // A cancelled dialog keeps no password.
    if (result != QDialog::Accepted)
        clearPasswords();
    KLT::Dialog::done(result);
}

// The field has no parent yet; adding it to the form hands it to the dialog, so a caller must not
// leave it out of the layout.
QLineEdit* PasswordDialogBase::addPasswordField(const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    // Keeps input methods from suggesting words for a password or turning its first letter into a
    // capital.
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return field;
}

void PasswordDialogBase::showError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString PasswordDialogBase::take(QLineEdit* field)
{
    const QString text = field->text();
    field->clear();
    return text;
}

LoginDialog::LoginDialog(QWidget* parent) : PasswordDialogBase(parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    m_userLabel = new QLabel(QStringLiteral("Benutzername:"));
    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("username"));
    form()->addRow(m_userLabel, m_user);
    m_passwordLabel = new QLabel(QStringLiteral("Passwort:"));
    m_password = addPasswordField(QStringLiteral("password"));
    form()->addRow(m_passwordLabel, m_password);
    m_hint = new QLabel;
    m_hint->setObjectName(QStringLiteral("passwordHint"));
    m_hint->setWordWrap(true);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setStyleSheet(QStringLiteral("color: #606060;"));
    form()->addRow(QString(), m_hint);
    m_hint->hide();
    // textEdited fires for typing but not for setText() or clear(). The error thus goes away when
    // the user corrects the entry, not when the program empties the field.
    connect(m_password, &QLineEdit::textEdited, this, [this] { showError(QString()); });
}

void LoginDialog::setUsernameLabel(const QString& label)
{
    m_userLabel->setText(label);
}

void LoginDialog::showUsernameEdit(bool on)
{
    m_user->setVisible(on);
    m_userLabel->setVisible(on);
}

void LoginDialog::setPasswordLabel(const QString& label)
{
    m_passwordLabel->setText(label);
    // The label shows only while it has a text and the password field is shown. showPasswordEdit()
    // keeps the same rule, so the two can be called in either order.
    m_passwordLabel->setVisible(!label.isEmpty() && !m_password->isHidden());
}

void LoginDialog::showPasswordEdit(bool on)
{
    m_password->setVisible(on);
    m_passwordLabel->setVisible(on && !m_passwordLabel->text().isEmpty());
    // With the user name field shown, the focus is left alone, since that field comes first.
    if (on && m_user->isHidden())
        m_password->setFocus();
}

void LoginDialog::setPasswordHint(const QString& hint)
{
    m_hint->setText(hint.isEmpty() ? QString() : QStringLiteral("Hinweis: ") + hint);
    m_hint->setVisible(!hint.isEmpty());
}

void LoginDialog::setUsername(const QString& name)
{
    m_user->setText(name);
}

// Blanks around the name are dropped, as in checkAccept(); takePassword() leaves them in, since
// they can belong to a password.
QString LoginDialog::username() const
{
    return m_user->text().trimmed();
}

QString LoginDialog::takePassword()
{
    return take(m_password);
}

// A user name is required only while its field is shown, and blanks alone do not count as one. An
// empty password passes.
bool LoginDialog::checkAccept()
{
    if (!m_user->isHidden() && m_user->text().trimmed().isEmpty()) {
        showError(QStringLiteral("Bitte geben Sie den Benutzernamen ein."));
        m_user->setFocus();
        return false;
    }
    return true;
}

void LoginDialog::clearPasswords()
{
    m_password->clear();
}

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent) : PasswordDialogBase(parent)
{
    setObjectName(QStringLiteral("ChangePasswordDialog"));
    m_old = addPasswordField(QStringLiteral("oldPassword"));
    form()->addRow(QStringLiteral("Bisheriges Passwort:"), m_old);
    m_new = addPasswordField(QStringLiteral("newPassword"));
    form()->addRow(QStringLiteral("Neues Passwort:"), m_new);
    m_repeat = addPasswordField(QStringLiteral("repeatPassword"));
    form()->addRow(QStringLiteral("Neues Passwort wiederholen:"), m_repeat);
    // Relies on textEdited like the login dialog: checkAccept() clears the repeat field right
    // after showing its error, and textChanged would wipe that message at once.
    for (QLineEdit* f : {m_old, m_new, m_repeat})
        connect(f, &QLineEdit::textEdited, this, [this] { showError(QString()); });
}

QString ChangePasswordDialog::takeOldPassword()
{
    return take(m_old);
}

// Empties the repetition as well, since it holds the same password. The new password can be read
// only once; a second call gives an empty text.
QString ChangePasswordDialog::takeNewPassword()
{
    m_repeat->clear();
    return take(m_new);
}

// Only the new password is checked; an empty old one passes. Two empty entries would match each
// other, so emptiness is tested first. On a mismatch the first entry stays and only the repetition
// has to be typed again.
bool ChangePasswordDialog::checkAccept()
{
    if (m_new->text().isEmpty()) {
        showError(QStringLiteral("Bitte geben Sie ein neues Passwort ein."));
        m_new->setFocus();
        return false;
    }
    if (m_new->text() != m_repeat->text()) {
        showError(QStringLiteral("Die beiden Eingaben des neuen Passworts stimmen nicht überein."));
        m_repeat->clear();
        m_repeat->setFocus();
        return false;
    }
    return true;
}

void ChangePasswordDialog::clearPasswords()
{
    m_old->clear();
    m_new->clear();
    m_repeat->clear();
}

} // namespace KltServices

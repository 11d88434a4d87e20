/*
 * Asks for a login name and a password and returns them through the caller's variables. getLogin
 * does the whole run: it asks the secret store whether saving can be offered, builds and fills the
 * dialog, executes it and reads the fields back. The constructor only lays out the widgets; m_save
 * stays null when saving is not offered, so getLogin tests it before use.
 */
#include "simplelogindialog.h"

#include <platform/cloud/secretstore.h>
#include <platform/services/interaction.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KLT {

SimpleLoginDialog::SimpleLoginDialog(QWidget* parent, const QString& title, const QString& loginLabel,
                                     const QString& text, bool saveOffered)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    if (!text.isEmpty()) {
        auto* intro = new QLabel(text, this);
        intro->setWordWrap(true);
        layout->addWidget(intro);
    }
    auto* form = new QFormLayout;
    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("login"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    // The colon is added only where the label lacks one: "Benutzer" and "Benutzer:" both show as
    // "Benutzer:".
    form->addRow(loginLabel.endsWith(QLatin1Char(':')) ? loginLabel : loginLabel + QLatin1Char(':'), m_login);
    form->addRow(QStringLiteral("Passwort:"), m_password);
    layout->addLayout(form);
    if (saveOffered) {
        m_save = new QCheckBox(QStringLiteral("Anmeldedaten im Schlüsselbund des Systems speichern"), this);
        m_save->setObjectName(QStringLiteral("saveLogin"));
        layout->addWidget(m_save);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Anmelden"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int SimpleLoginDialog::getLogin(QWidget* parent, QString& login, QString& password, bool& save, bool loginEditable,
                                const QString& title, const QString& loginLabel, const QString& text)
{
    const bool storeThere = kxSecretStore::isAvailable();
    SimpleLoginDialog dialog(parent, title, loginLabel, text, storeThere);
    dialog.m_login->setText(login);
    dialog.m_login->setReadOnly(!loginEditable);
    dialog.m_password->setText(password);
    if (dialog.m_save)
        dialog.m_save->setChecked(save);
    (login.isEmpty() ? dialog.m_login : dialog.m_password)->setFocus();
    const int result = KltServices::Interaction::execDialog(&dialog, KltServices::Interaction::Kind::Login);
    // The password is copied out before the field is cleared, and the field is cleared whether or
    // not the user confirmed.
    const QString entered = dialog.m_password->text();
    dialog.m_password->clear();
    // Up to here the caller's variables have only been read, which is what keeps them unchanged on
    // cancel.
    if (result != QDialog::Accepted)
        return 1;
    // Blanks around the login are dropped, while the password is returned exactly as typed.
    login = dialog.m_login->text().trimmed();
    password = entered;
    // Without the box this is false, even if the caller passed true.
    save = dialog.m_save && dialog.m_save->isChecked();
    return 0;
}

} // namespace KLT

/*
 * Signs the user in to the online service, either with a name and password or, for a local
 * service, with the account of the installation. The form checks the input, calls the access
 * manager, shows a failure in its own label and emits loggedIn on success; it can stand alone or
 * sit in the dialog, which closes on that signal. Whether someone is logged in is known to the
 * shared access manager, not to these widgets. ensureLoggedIn is the way in for callers and opens
 * the dialog only when nobody is logged in and the service is not local.
 */
#include "cloudlogindialog.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/cloudsecretstore.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The constructor reads the last name under this section and key and a successful login writes it
// there, so both must use the same pair or the name is forgotten.
const QString Section = QStringLiteral("Cloud");
const QString LastName = QStringLiteral("LastAccountName");
} // namespace

// Style 1 is for embedding in a dialog: no outer margins, and the form's own login button is
// hidden. With other values the form has margins of 9 and shows its button.
kxCloudLoginWidget::kxCloudLoginWidget(int style, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style == 1 ? 0 : 9, style == 1 ? 0 : 9, style == 1 ? 0 : 9, style == 1 ? 0 : 9);
    const bool local = kxCloudAccessManager::getInstance()->usesLocalService();
    auto* intro = new QLabel(local ? QStringLiteral("Ihre Steuerfälle und Belege liegen im Onlinedienst auf diesem Rechner. "
                                                    "Sie werden mit dem Konto dieser Installation angemeldet.")
                                   : QStringLiteral("Melden Sie sich mit Ihrem Benutzerkonto an, um Ihre Steuerfälle in der Cloud zu speichern und zu öffnen."),
                             this);
    intro->setObjectName(QStringLiteral("cloudIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("cloudName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("cloudPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Benutzername:"), m_name);
    form->addRow(QStringLiteral("Passwort:"), m_password);
    layout->addWidget(fields);

    m_store = new QCheckBox(QStringLiteral("Passwort im Schlüsselbund des Systems speichern"), this);
    m_store->setObjectName(QStringLiteral("cloudStorePassword"));
    layout->addWidget(m_store);
    // For a local service the fields are hidden rather than left out, so the pointers to them stay
    // valid.
    fields->setVisible(!local);
    m_store->setVisible(!local);

    // Plain text: a service's message is never read as markup.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("cloudMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_message->hide();
    layout->addWidget(m_message);

    m_login = new QPushButton(QStringLiteral("Anmelden"), this);
    m_login->setObjectName(QStringLiteral("cloudLogin"));
    connect(m_login, &QPushButton::clicked, this, &kxCloudLoginWidget::anmelden);
    if (style == 1) {
        m_login->hide();  // the dialog's button box carries it
    } else {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(m_login);
        layout->addLayout(row);
    }

    // Stops before the remembered name and the stored password are read, as a local login uses
    // neither.
    if (local) {
        m_login->setFocus();
        return;
    }
    const QString last = kxOptionsGlobal::getOptionData(LastName, Section).toQString();
    m_name->setText(last);
    QString stored;
    // The key store is asked only when a name is known. Ticking the box along with a found
    // password matters: a successful login with the box clear would remove that password again.
    if (!last.isEmpty() && kxCloudSecretStore::readPassword(last, stored)) {
        m_password->setText(stored);
        m_store->setChecked(true);
    }
    (last.isEmpty() ? m_name : m_password)->setFocus();
}

// A label does not count as visible while its window is hidden, so the text is tested as well.
QString kxCloudLoginWidget::messageText() const
{
    return m_message->isVisible() || !m_message->text().isEmpty() ? m_message->text() : QString();
}

void kxCloudLoginWidget::anmelden()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (cloud->usesLocalService()) {
        // The form's button is off while the call runs, so it cannot start a second login.
        m_login->setEnabled(false);
        const kxCloudAccessManager::Error error = cloud->loginLocal();
        m_login->setEnabled(true);
        // Success also wipes the message of an earlier failed try.
        m_message->setText(error.isOk() ? QString() : error.text());
        m_message->setVisible(!error.isOk());
        if (error.isOk())
            emit loggedIn();
        return;
    }
    // Spaces around the name are dropped, so " user1 " logs in as "user1". The password is taken
    // exactly as typed, since spaces may belong to it.
    const QString name = m_name->text().trimmed();
    const QString password = m_password->text();
    if (name.isEmpty() || password.isEmpty()) {
        m_message->setText(QStringLiteral("Bitte geben Sie Benutzername und Passwort ein."));
        m_message->show();
        return;
    }
    // Checked after the input but before the login call, so a service that is not set up gets its
    // own message.
    if (!cloud->isConfigured()) {
        m_message->setText(QStringLiteral("Der Onlinedienst ist nicht eingerichtet."));
        m_message->show();
        return;
    }
    m_login->setEnabled(false);
    const kxCloudAccessManager::Error error = cloud->login(name, password);
    m_login->setEnabled(true);
    if (!error.isOk()) {
        m_message->setText(error.text());
        m_message->show();
        // The rejected password is kept but selected, so typing replaces it at once.
        m_password->selectAll();
        m_password->setFocus();
        return;
    }
    // Reached only after a successful login, so a mistyped name is never remembered.
    kxOptionsGlobal::updateOptionData(name, LastName, Section);
    // Leaving the box clear actively deletes a password stored earlier for this name; this is how
    // a user makes the system forget it.
    if (m_store->isChecked())
        kxCloudSecretStore::storePassword(name, password);
    else
        kxCloudSecretStore::removePassword(name);
    // The password leaves the field before the signal goes out, because the form may stay on
    // screen after the login. The signal comes last, when the form is in its final state.
    m_password->clear();
    m_message->clear();
    m_message->hide();
    emit loggedIn();
}

kxCloudLoginDialog::kxCloudLoginDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Anmeldung in der Cloud"));
    auto* layout = new QVBoxLayout(this);
    m_form = new kxCloudLoginWidget(1, this);
    layout->addWidget(m_form);
    auto* buttons = new QDialogButtonBox(this);
    // The accept role alone does not close the dialog, since the box's accepted signal is not
    // connected. The click starts a login, and a failed one leaves the dialog open with its
    // message.
    QPushButton* login = buttons->addButton(QStringLiteral("Anmelden"), QDialogButtonBox::AcceptRole);
    login->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(login, &QPushButton::clicked, this, &kxCloudLoginDialog::anmelden);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Listeners hear of the login before the dialog closes with Accepted.
    connect(m_form, &kxCloudLoginWidget::loggedIn, this, [this] {
        emit loggedIn();
        accept();
    });
}

QLineEdit* kxCloudLoginDialog::nameField() const { return m_form->nameField(); }
QLineEdit* kxCloudLoginDialog::passwordField() const { return m_form->passwordField(); }
QCheckBox* kxCloudLoginDialog::storeBox() const { return m_form->storeBox(); }
QString kxCloudLoginDialog::messageText() const { return m_form->messageText(); }

void kxCloudLoginDialog::anmelden()
{
    m_form->anmelden();
}

// Tries the cheapest way first: an existing login, then the local service without any dialog, and
// last the dialog. The result tells whether the caller may go on.
bool kxCloudLoginDialog::ensureLoggedIn(QWidget* parent)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (cloud->isLoggedIn())
        return true;
    if (cloud->usesLocalService()) {
        const kxCloudAccessManager::Error error = cloud->loginLocal();
        // The service's text is shown as it came, never read as markup or macros.
        if (!error.isOk())
            KltServices::Message::message(parent, kx_replaceMacroText(QStringLiteral("$TR(TAVIREL)"), nullptr, nullptr),
                                          KltServices::literalText(error.text()));
        return error.isOk();
    }
    kxCloudLoginDialog dialog(parent);
    // Accepted is not enough by itself; the access manager must also confirm the login.
    return KltServices::Interaction::execDialog(&dialog) == QDialog::Accepted && cloud->isLoggedIn();
}

// Drops the result, for callers that offer the login but carry on either way.
void kxCloudLoginDialog::showIfNeed(QWidget* parent)
{
    ensureLoggedIn(parent);
}

bool kxCloudLoginDialog::checkCloudApi(QWidget* parent)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // The server is asked only when the service is configured; otherwise the check fails at once
    // with the same message.
    if (cloud->isConfigured() && cloud->isServerAvailable().isOk())
        return true;
    // Title and text are the program's own and hold a $TR macro, so both are expanded here, unlike
    // the service's error text in ensureLoggedIn.
    KltServices::Message::message(parent, kx_replaceMacroText(QStringLiteral("$TR(TAVIREL)"), nullptr, nullptr),
                                  kx_replaceMacroText(QStringLiteral("Zurzeit kann keine Verbindung zu $TR(TAVIREL) "
                                                                     "hergestellt werden."),
                                                      nullptr, nullptr));
    return false;
}

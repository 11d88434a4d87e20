#pragma once
// The login to the cloud account: name, password and the consent to keep the
// password in the desktop's secret store. The login itself is the cloud
// client's; a failure is shown as plain text in the form, which stays open.
// The form (kxCloudLoginWidget) stands alone on the open dialog's cloud page
// and inside the login dialog. With the service on this computer (no
// address set) there is nothing to enter: the installation's own account
// there is logged in, without a dialog where one would be asked for.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class kxCloudLoginWidget : public QWidget
{
    Q_OBJECT
public:
    // style 1: the dialog's form; 2: a page's form with its own button.
    kxCloudLoginWidget(int style, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* storeBox() const { return m_store; }
    QPushButton* loginButton() const { return m_login; }
    QString messageText() const;

public slots:
    // Logs in with the fields' values; loggedIn() on success.
    void anmelden();

signals:
    void loggedIn();

private:
    QLineEdit* m_name;
    QLineEdit* m_password;
    QCheckBox* m_store;
    QLabel* m_message;
    QPushButton* m_login;
};

class kxCloudLoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit kxCloudLoginDialog(QWidget* parent = nullptr);

    // True when the user is logged in, after this dialog if need be
    // (run through the interaction seam).
    static bool ensureLoggedIn(QWidget* parent);
    // The dialog when the user is not logged in; the caller asks isLoggedIn after.
    static void showIfNeed(QWidget* parent);
    // Whether the cloud service is set up and answers; when it does not,
    // the user is told so.
    static bool checkCloudApi(QWidget* parent);

    kxCloudLoginWidget* form() const { return m_form; }
    QLineEdit* nameField() const;
    QLineEdit* passwordField() const;
    QCheckBox* storeBox() const;
    QString messageText() const;

public slots:
    // Logs in with the fields' values; accepts on success.
    void anmelden();

signals:
    void loggedIn();

private:
    kxCloudLoginWidget* m_form;
};

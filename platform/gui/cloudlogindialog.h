#pragma once
// The login to the cloud account: name, password and the consent to keep the
// password in the desktop's secret store. The login itself is the cloud
// client's; a failure is shown as plain text in the dialog, which stays open.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class kxCloudLoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit kxCloudLoginDialog(QWidget* parent = nullptr);

    // True when the user is logged in, after this dialog if need be
    // (run through the interaction seam).
    static bool ensureLoggedIn(QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* storeBox() const { return m_store; }
    QString messageText() const;

public slots:
    // Logs in with the fields' values; accepts on success.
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

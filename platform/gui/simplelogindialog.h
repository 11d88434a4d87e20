#pragma once
// The login dialog of a service: login (under the service's own label),
// password in a masked field and, only where the desktop's secret store
// answers, the choice to save the login.
#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace KLT {

class SimpleLoginDialog : public QDialog
{
    Q_OBJECT
public:
    SimpleLoginDialog(QWidget* parent, const QString& title, const QString& loginLabel, const QString& text,
                      bool saveOffered);
    QLineEdit* loginField() const { return m_login; }
    QLineEdit* passwordField() const { return m_password; }
    // Null when no secret store answers.
    QCheckBox* saveBox() const { return m_save; }

    // Shows the dialog with the in-out values; 0 when the user confirmed it
    // (the values then hold what was entered), 1 otherwise (values kept).
    // Without a secret store the save choice is not offered and comes back
    // false. The flag keeps the login field editable.
    static int getLogin(QWidget* parent, QString& login, QString& password, bool& save, bool loginEditable,
                        const QString& title, const QString& loginLabel, const QString& text);

private:
    QLineEdit* m_login = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_save = nullptr;
};

} // namespace KLT

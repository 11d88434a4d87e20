#pragma once
// Login and change-password dialogs of the platform, on the kit's framed
// dialog: a caption, an introduction and a closing text (rich text; web
// links open on the desktop), the fields, the choice to save the password
// where the caller offers it, and OK and cancel buttons with the caller's
// texts. Passwords are read once with take...() (which empties the field),
// are emptied when the dialog is cancelled and are never logged.
#include <platform/widgets/kltdialog.h>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace KltServices {

class PasswordDialogBase : public KLT::Dialog
{
    Q_OBJECT
public:
    explicit PasswordDialogBase(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    void setIntroText(const QString& text);
    void setFollowText(const QString& text);
    // The save check box shows only with a text.
    void setSavePasswordText(const QString& text);
    void setOKText(const QString& text);
    void setCancelText(const QString& text);

    bool savePassword() const;
    QLabel* introLabel() const { return m_intro; }
    QLabel* followLabel() const { return m_follow; }
    QCheckBox* saveBox() const { return m_save; }
    QString errorText() const;

    void done(int result) override;

protected:
    QFormLayout* form() const { return m_form; }
    // A masked password field of the form.
    QLineEdit* addPasswordField(const QString& objectName);
    void showError(const QString& text);
    // Empties every password field.
    virtual void clearPasswords() = 0;
    static QString take(QLineEdit* field);

private:
    QLabel* m_intro = nullptr;
    QFormLayout* m_form = nullptr;
    QLabel* m_follow = nullptr;
    QCheckBox* m_save = nullptr;
    QLabel* m_error = nullptr;
};

class LoginDialog : public PasswordDialogBase
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);

    void setUsernameLabel(const QString& label);
    void showUsernameEdit(bool on);
    void setPasswordLabel(const QString& label);
    void showPasswordEdit(bool on);
    // A hint to the password, shown under its field.
    void setPasswordHint(const QString& hint);
    void setUsername(const QString& name);

    QString username() const;
    // The password entered; the field is empty afterwards.
    QString takePassword();

    QLabel* usernameLabel() const { return m_userLabel; }
    QLabel* passwordLabel() const { return m_passwordLabel; }
    QLineEdit* usernameEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLabel* hintLabel() const { return m_hint; }

protected:
    bool checkAccept() override;
    void clearPasswords() override;

private:
    QLabel* m_userLabel = nullptr;
    QLineEdit* m_user = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_hint = nullptr;
};

class ChangePasswordDialog : public PasswordDialogBase
{
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget* parent = nullptr);

    // The passwords entered; each field is empty afterwards.
    QString takeOldPassword();
    QString takeNewPassword();

    QLineEdit* oldPasswordEdit() const { return m_old; }
    QLineEdit* newPasswordEdit() const { return m_new; }
    QLineEdit* repeatPasswordEdit() const { return m_repeat; }

protected:
    // The new password must be given and typed twice alike.
    bool checkAccept() override;
    void clearPasswords() override;

private:
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_repeat = nullptr;
};

} // namespace KltServices

#pragma once
// The document-box wizard's pages: page 1 (21536) logs in to the cloud
// account and checks that it is the case's account with a document box,
// page 2 (21537) binds the choice "active for this case" to boxAktivieren.
#include <platform/gui/overlaywizard.h>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class BoxEinrichtungWizard_;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;

// Puts the widget in the place of the page's control (a placeholder of its
// layout); without one the widget goes below the page's controls.
void kxReplacePageControl(zWinDialog* page, const QString& varname, QWidget* widget);

// The video button of a login page (230 x 152, the image of its product,
// the play sign and the video-button border colours) in the place of the
// page's control "video". None in the sibling edition; the page connects
// its clicked() to its showVideo().
QPushButton* kxAddLoginVideoButton(zWinDialog* page, int video, const QString& image);
// Opens the program's video popup of the video over the page (second value
// -1); the program sets the popup at start-up.
using kxVideoPopupHook = std::function<void(QWidget* parent, int video, int needCD)>;
void kxSetVideoPopupHook(kxVideoPopupHook hook);
void kxShowLoginVideo(QWidget* page, int video);

// An automatic-retrieval entry of the case's online banking.
struct BoxAutomaticAccount {
    bool valid = false;
    int function = 0;   // 2: the case's online banking, 3: its e-mail pre-fills the login
    QString tamrikkontoId;
    QString tamrikkontoEmail;
};

namespace BoxAccountCheck {
// The first valid function-2 entry bound to another account than the one
// logged in; null when there is none.
const BoxAutomaticAccount* foreignBanking(const QList<BoxAutomaticAccount>& entries, const QString& accountId);
// The login name to pre-set: the record's account name, else the e-mail of
// the first valid function-3 entry with an e-mail.
QString presetLogin(const QString& tamrikkonto, const QList<BoxAutomaticAccount>& entries);
// The case's entries; none until the banking set-up fills the hook.
void setEntriesQuery(std::function<QList<BoxAutomaticAccount>()> query);
QList<BoxAutomaticAccount> entries();
} // namespace BoxAccountCheck

// Name and password of the cloud account; the password stays in the field
// and is emptied after each try. For an account signed in already it says
// so and asks for nothing.
class kxBoxCloudLoginWidget : public QWidget
{
    Q_OBJECT
public:
    explicit kxBoxCloudLoginWidget(QWidget* parent);
    void preSetUsername(const QString& name);
    // The account signed in (its name), or empty: the fields are asked for.
    void showSignedIn(const QString& accountName);
    QLabel* signedInLabel() const { return m_signedIn; }
    // Logs in with the fields; false (the reason shown as text) on failure.
    bool anmelden();
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* passwordField() const { return m_password; }
    QString messageText() const;
signals:
    void canLogin();
private:
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLabel* m_message;
    QLabel* m_signedIn;
    QWidget* m_fields;
};

// The login page both set-up wizards start with: the cloud account's login
// (or the note that it is signed in), the product's video, Ctrl+Enter for
// the next step, the next button reading "Anmelden" or "Weiter". The
// wizards add their own checks in eingabeOk after signIn.
class kxCloudLoginPage : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    kxCloudLoginPage(kltOverlayWizzardDialog* wizard, const zResId& resId, int video, const QString& videoImage);
    kxBoxCloudLoginWidget* loginWidget() const { return m_login; }

    bool tryToReadXml() override;
    void doBeforeShow() override;
    void doAfterShow() override;

public slots:
    void runCloudLogin();
    void showVideo();

protected:
    // The login name the page starts with.
    virtual QString presetName() const = 0;
    // Signs in with the fields, or renews the login of the account signed
    // in; true when an account is signed in afterwards.
    bool signIn();

private:
    kxBoxCloudLoginWidget* m_login = nullptr;
    int m_video;
    QString m_videoImage;
};

class BoxEinrichtungPage1 : public kxCloudLoginPage
{
    Q_OBJECT
public:
    BoxEinrichtungPage1(kltOverlayWizzardDialog* wizard, const zResId& resId);
    bool eingabeOk() override;

protected:
    QString presetName() const override;

private:
    BoxEinrichtungWizard_* record() const;
};

class BoxEinrichtungPage2 : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    BoxEinrichtungPage2(kltOverlayWizzardDialog* wizard, const zResId& resId);
    void doBeforeShow() override {}
    bool eingabeOk() override { return true; }
};

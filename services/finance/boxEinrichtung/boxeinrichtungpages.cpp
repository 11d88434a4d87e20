#include "boxeinrichtungpages.h"

#include "boxeinrichtungwizard.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QString macros(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

std::function<QList<BoxAutomaticAccount>()>& entriesQuery()
{
    static std::function<QList<BoxAutomaticAccount>()> query;
    return query;
}

} // namespace

// Puts the widget in the place of the page's control (its label too).
void kxReplacePageControl(zWinDialog* page, const QString& varname, QWidget* widget)
{
    QWidget* old = page->getControl(varname);
    QWidget* holder = old ? old->parentWidget() : nullptr;
    QLayout* layout = holder ? holder->layout() : nullptr;
    if (layout) {
        // The control may sit in a nested grid of the page's column.
        for (QLayout* l : holder->findChildren<QLayout*>()) {
            if (l->indexOf(old) >= 0) {
                layout = l;
                break;
            }
        }
        if (QLayoutItem* item = layout->replaceWidget(old, widget)) {
            delete item;
            old->hide();
            return;
        }
    }
    page->layout()->addWidget(widget);
}

static void initVideoImages()
{
    Q_INIT_RESOURCE(boxeinrichtung);
}

namespace {
kxVideoPopupHook& videoPopup()
{
    static kxVideoPopupHook hook;
    return hook;
}
} // namespace

void kxSetVideoPopupHook(kxVideoPopupHook hook)
{
    videoPopup() = std::move(hook);
}

QPushButton* kxAddLoginVideoButton(zWinDialog* page, int video, const QString& image)
{
    if (!page || KltServices::AppContext::instance().isFenkoVersion())
        return nullptr;
    auto* holder = new QWidget(page);
    holder->setObjectName(QStringLiteral("videoHolder"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* button = new QPushButton(holder);
    button->setObjectName(QStringLiteral("videoButton"));
    button->setProperty("videoId", video);
    button->setFixedSize(230, 152);
    button->setToolTip(QStringLiteral("Video ansehen"));
    // The product's picture with the play sign; the border shows the state.
    initVideoImages();
    QPixmap picture(QStringLiteral(":/finance/%1.svg").arg(image));
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(222, 144));
    const auto colour = [](const char* key) {
        return kx_replaceMacroText(QStringLiteral("$COLOR(%1)").arg(QLatin1String(key)), nullptr, nullptr);
    };
    button->setStyleSheet(QStringLiteral("QPushButton#videoButton { border: 2px solid %1; background: white; }"
                                         "QPushButton#videoButton:hover { border-color: %2; }"
                                         "QPushButton#videoButton:pressed { border-color: %3; }"
                                         "QPushButton#videoButton:focus { border-color: %4; }")
                              .arg(colour("COLOR_VIDEOBUTTON_BORDER_NORMAL"), colour("COLOR_VIDEOBUTTON_BORDER_HOVER"),
                                   colour("COLOR_VIDEOBUTTON_BORDER_PRESSED"), colour("COLOR_VIDEOBUTTON_BORDER_FOCUS")));
    row->addWidget(button);
    kxReplacePageControl(page, QStringLiteral("video"), holder);
    return button;
}

void kxShowLoginVideo(QWidget* page, int video)
{
    if (!videoPopup()) {
        kx_logWarning(QStringLiteral("Video %1: kein Videofenster").arg(video));
        return;
    }
    videoPopup()(page, video, -1);
}

// ---------------------------------------------------------------- account check

namespace BoxAccountCheck {

const BoxAutomaticAccount* foreignBanking(const QList<BoxAutomaticAccount>& entries, const QString& accountId)
{
    for (const BoxAutomaticAccount& e : entries)
        if (e.valid && e.function == 2 && e.tamrikkontoId != accountId)
            return &e;
    return nullptr;
}

QString presetLogin(const QString& tamrikkonto, const QList<BoxAutomaticAccount>& entries)
{
    if (!tamrikkonto.isEmpty())
        return tamrikkonto;
    for (const BoxAutomaticAccount& e : entries)
        if (e.valid && e.function == 3 && !e.tamrikkontoEmail.isEmpty())
            return e.tamrikkontoEmail;
    return QString();
}

void setEntriesQuery(std::function<QList<BoxAutomaticAccount>()> query)
{
    entriesQuery() = std::move(query);
}

QList<BoxAutomaticAccount> entries()
{
    return entriesQuery() ? entriesQuery()() : QList<BoxAutomaticAccount>();
}

} // namespace BoxAccountCheck

// ---------------------------------------------------------------- login widget

kxBoxCloudLoginWidget::kxBoxCloudLoginWidget(QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("cloudName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("cloudPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color:#b00020"));
    m_signedIn = new QLabel(this);
    m_signedIn->setObjectName(QStringLiteral("cloudSignedIn"));
    m_signedIn->setWordWrap(true);
    m_signedIn->hide();
    m_fields = new QWidget(this);
    auto* fields = new QFormLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addRow(QStringLiteral("E-Mail oder Benutzername:"), m_name);
    fields->addRow(QStringLiteral("Passwort:"), m_password);
    form->addRow(m_signedIn);
    form->addRow(m_fields);
    form->addRow(m_message);
    connect(m_password, &QLineEdit::returnPressed, this, &kxBoxCloudLoginWidget::canLogin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void kxBoxCloudLoginWidget::preSetUsername(const QString& name)
{
    m_name->setText(name);
}

void kxBoxCloudLoginWidget::showSignedIn(const QString& accountName)
{
    m_signedIn->setText(QStringLiteral("Sie sind mit dem tamrik:Konto <b>%1</b> angemeldet. Klicken Sie auf "
                                       "„Weiter“.")
                            .arg(accountName.toHtmlEscaped()));
    m_signedIn->setVisible(!accountName.isEmpty());
    m_fields->setVisible(accountName.isEmpty());
}

QString kxBoxCloudLoginWidget::messageText() const
{
    return m_message->text();
}

bool kxBoxCloudLoginWidget::useLocalAccount()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !cloud->usesLocalService())
        return false;
    if (!cloud->isLoggedIn()) {
        const kxCloudAccessManager::Error error = cloud->loginLocal();
        m_message->setText(error.isOk() ? QString() : error.text());
    }
    if (cloud->isLoggedIn())
        showSignedIn(cloud->accountName());
    return cloud->isLoggedIn();
}

bool kxBoxCloudLoginWidget::anmelden()
{
    m_message->clear();
    // The program's own service: the installation's account, nothing to type.
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (cloud && cloud->usesLocalService()) {
        m_password->clear();
        return useLocalAccount();
    }
    const QString name = m_name->text().trimmed();
    const QString password = m_password->text();
    // The password is wanted once: the field does not keep it.
    m_password->clear();
    if (name.isEmpty() || password.isEmpty()) {
        m_message->setText(QStringLiteral("Bitte geben Sie Benutzername und Passwort ein."));
        return false;
    }
    const kxCloudAccessManager::Error error = kxCloudAccessManager::getInstance()->login(name, password);
    if (!error.isOk()) {
        m_message->setText(error.text());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- login page

kxCloudLoginPage::kxCloudLoginPage(kltOverlayWizzardDialog* wizard, const zResId& resId, int video,
                                   const QString& videoImage)
    : kltOverlayWizzardPage(wizard, resId, 0), m_video(video), m_videoImage(videoImage)
{
    setWindowTitle(QStringLiteral("Anmelden"));
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return)}) {
        auto* shortcut = new QShortcut(key, wizard ? static_cast<QWidget*>(wizard) : this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &kxCloudLoginPage::runCloudLogin);
    }
}

bool kxCloudLoginPage::tryToReadXml()
{
    const bool ok = kltOverlayWizzardPage::tryToReadXml();
    m_login = new kxBoxCloudLoginWidget(this);
    connect(m_login, &kxBoxCloudLoginWidget::canLogin, this, &kxCloudLoginPage::runCloudLogin);
    kxReplacePageControl(this, QStringLiteral("test"), m_login);
    setFirstFocusWidget(m_login->nameField());
    if (QPushButton* video = kxAddLoginVideoButton(this, m_video, m_videoImage))
        connect(video, &QPushButton::clicked, this, &kxCloudLoginPage::showVideo);
    return ok;
}

void kxCloudLoginPage::showVideo()
{
    kxShowLoginVideo(this, m_video);
}

void kxCloudLoginPage::runCloudLogin()
{
    // The login button of the wizard: forward.
    if (wizzard() && wizzard()->currentPage() == this)
        wizzard()->next();
}

void kxCloudLoginPage::doBeforeShow()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // On the program's own service the installation's account signs in unasked.
    if (m_login)
        m_login->useLocalAccount();
    const bool signedIn = cloud && cloud->isLoggedIn();
    if (wizzard() && wizzard()->nextButton()) {
        wizzard()->nextButton()->setText(kltOverlayWizzardDialog::buttonLabel(signedIn ? QStringLiteral("doweiter")
                                                                                       : QStringLiteral("doanmelden")));
        wizzard()->nextButton()->setFixedWidth(102);
    }
    // A signed-in user is not asked for the password again.
    if (m_login)
        m_login->showSignedIn(signedIn ? cloud->accountName() : QString());
    kltOverlayWizzardPage::doBeforeShow();
}

void kxCloudLoginPage::doAfterShow()
{
    kltOverlayWizzardPage::doAfterShow();
    if (m_login)
        m_login->preSetUsername(presetName());
}

bool kxCloudLoginPage::signIn()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud)
        return false;
    if (cloud->isLoggedIn())
        cloud->renewLogin();
    else if (m_login)
        m_login->anmelden();
    return cloud->isLoggedIn();
}

// ---------------------------------------------------------------- page 1

BoxEinrichtungPage1::BoxEinrichtungPage1(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : kxCloudLoginPage(wizard, resId, 504, QStringLiteral("VD_DOKALO"))
{
}

BoxEinrichtungWizard_* BoxEinrichtungPage1::record() const
{
    return dynamic_cast<BoxEinrichtungWizard_*>(GetEditDaten());
}

QString BoxEinrichtungPage1::presetName() const
{
    return record() ? BoxAccountCheck::presetLogin(record()->tamrikkonto(), BoxAccountCheck::entries()) : QString();
}

bool BoxEinrichtungPage1::eingabeOk()
{
    if (!kltOverlayWizzardPage::eingabeOk())
        return false;
    BoxEinrichtungWizard_* data = record();
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!signIn() || !data)
        return false;
    // The box's state as the service answers it now.
    bool active = false;
    const kxCloudAccessManager::Error error = cloud->loadDokaloStatus(active);
    if (!error.isOk()) {
        kltMessageError(this, KltServices::literalText(error.text()));
        return false;
    }
    data->setDokaloStatus(DokaloStatus::fromManager(cloud->lastDokaloStatus()));
    data->setTamrikkonto(cloud->accountName());
    if (const BoxAutomaticAccount* other = BoxAccountCheck::foreignBanking(BoxAccountCheck::entries(), cloud->accountId())) {
        kltMessageError(this, macros(QStringLiteral("<p>Sie haben das $TR(ZORVANE) mit dem tamrik:Konto %1 für diese "
                                                    "Steuererklärung eingerichtet.</p><p>Bitte verwenden Sie für die "
                                                    "$TR(DOKALO) das gleiche Konto.</p>"))
                                    .arg(KltServices::literalText(other->tamrikkontoEmail)));
        return false;
    }
    if (!data->userGlobalId().isEmpty() && cloud->accountId() != data->userGlobalId())
        return false;
    // The program's own service has no phone app before it: its box is
    // switched on at the end of this set-up.
    if (!active && cloud->usesLocalService())
        return true;
    // The service's answer counts, also for an account signed in before:
    // a box it reports inactive is not set up here.
    if (!active || data->dokaloStatus().status() != 0) {
        KltServices::Message::message(
            this, QStringLiteral("Einrichtung fehlgeschlagen"),
            macros(QStringLiteral("Die $TR(DOKALO) ist für Ihr tamrik:Konto noch nicht aktiv. Sie müssen erst "
                                  "$TR(TERVILO) auf Ihrem Smartphone installieren und sich dort anmelden; danach "
                                  "können Sie die Einrichtung hier fortsetzen.")));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- page 2

BoxEinrichtungPage2::BoxEinrichtungPage2(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : kltOverlayWizzardPage(wizard, resId, 0)
{
    setWindowTitle(macros(QStringLiteral("$TR(DOKALO) einrichten")));
}

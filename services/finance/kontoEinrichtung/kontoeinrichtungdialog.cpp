/*
 * Runs the wizard that signs the user in to the cloud service, walks a bank contact through the
 * banking service's set-up and starts the booking retrieval for the chosen accounts. The dialog
 * and its pages share one KontoEinrichtungDialog_ record: a page sends a request built from it,
 * has the answer page read back into it, and appendNextPage then picks the following page from
 * what the record holds. The page sequence is therefore not fixed; only the sign-in and the tax
 * return's accounts exist from the start. Calls to the banking service need the session that
 * startTransaction stores and logoutBanking ends, and each step carries the transaction id on.
 * Page 3 has no fixed layout: its XML is generated from the fields, buttons and questions the
 * service sent.
 */
#include "kontoeinrichtungdialog.h"

#include "kontoeinrichtungpage5.h"

#include <platform/core/jsonreader.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/zwindialog.h>
#include <platform/services/guards.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>

#include <QCheckBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Names the banking service in the cloud calls and is compared with an account's bookingSource, so
// both uses have to keep the same spelling.
const QString Zelvanto = QStringLiteral("ZELVANTO");

QString heading(const QString& title)
{
    return QStringLiteral("<table border=0 cellspacing=0 cellpadding=0 width=95%><tr><td><h3>%1</h3></td></tr></table>")
        .arg(title);
}

// Service text where the page shows rich text: escaped, so that it shows as
// it came, and marked literal, so that no macro in it is expanded.
QString serviceHtml(const QString& text)
{
    return kx_macroLiteral(QStringLiteral("<span>") + text.toHtmlEscaped() + QStringLiteral("</span>"));
}


// Qt tells the keypad's Enter from the main Return key, so both get a shortcut. They belong to the
// widget given in "on" and stay active as long as its window is, whichever page is showing; the
// callback has to check for itself whether it applies.
void addLoginShortcuts(QWidget* on, QObject* receiver, const std::function<void()>& run)
{
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return)}) {
        auto* shortcut = new QShortcut(key, on);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, receiver, run);
    }
}

} // namespace

// Returns true when the call failed, after showing the user the reason, so a caller can wrap a
// cloud call in it and simply leave. Callers must not show a second message for the same error.
bool kontoCloudFailed(QWidget* parent, const kxCloudAccessManager::Error& error)
{
    if (error.isOk())
        return false;
    // The manager's text comes from outside: it goes in literally, escaped.
    KltServices::Message::message(parent, QStringLiteral("Fehler"), kx_macroLiteral(error.text().toHtmlEscaped()));
    return true;
}

QString pinMissingText()
{
    return QStringLiteral("Ihre Bank verlangt für den Abruf der Buchungen die PIN Ihres Onlinebankings. Ohne PIN "
                          "wurden keine Buchungen abgerufen.<br/><br/>Bitte geben Sie die PIN ein und versuchen Sie es "
                          "erneut.");
}

// ---------------------------------------------------------------- dialog

KontoEinrichtungDialog::KontoEinrichtungDialog(QWidget* parent)
    : kltOverlayWizzardDialog(parent, QStringLiteral("zorvane einrichten"), {}, 0, QStringLiteral("dofertig"))
{
    showProgress(false);
    setMinimumHeight(600);
    setMinimumWidth(900);
    noReturnFromLastPage(true);
    showCancelOnLastPage(false);
}

KontoEinrichtungDialog::~KontoEinrichtungDialog()
{
    // After start has logged out successfully the stored session is empty and this does nothing.
    // It sends a request only when a session is still in the record, for instance after a logout
    // that failed.
    logoutBanking();
}

void KontoEinrichtungDialog::registerAtStartup()
{
    // Resources linked in from a static library are not registered by themselves. The macro takes
    // the base name of the resource collection and may not stand inside a namespace.
    Q_INIT_RESOURCE(kontoeinrichtung);
}

// Builds the record and the two fixed pages, shows the wizard and clears up after it. The lines
// behind showWizzard rely on it returning only when the wizard has ended; they run after a
// cancelled set-up as well as after a completed one.
void KontoEinrichtungDialog::start(QWidget* parent)
{
    auto dialog = std::make_unique<KontoEinrichtungDialog>(parent);
    auto* data = dynamic_cast<KontoEinrichtungDialog_*>(
        kxDialogFactory::buildDatenBasePtr(dialog.get(), QStringLiteral("KontoEinrichtungDialog_")));
    if (!data) {
        KLT_LOG_ASSERT(QStringLiteral("KontoEinrichtungDialog_ nicht erzeugt"));
        return;
    }
    dialog->setData(data);
    data->initAfterOpen();
    // The accounts page is appended straight after the sign-in, giving the order 1, 5. That suits
    // a user who already has accounts. For everyone else page 1 has page 5 skipped, and the pages
    // for bank, credentials and account choice are appended behind it as the service asks for
    // them.
    dialog->appendPage(new KontoEinrichtungPage1(dialog.get(), zResId(Page1, QString()), data));
    dialog->appendPage(new KontoEinrichtungPage5(dialog.get(), zResId(Page5, QString()), data));
    QWidget* behind = parent ? parent->window() : nullptr;
    if (behind)
        KltServices::DarkenWidget::turnOn(behind);
    dialog->showWizzard(StateRunning);
    if (behind)
        KltServices::DarkenWidget::turnOff(behind);
    // The dialog closes: the banking login ends with it.
    dialog->logoutBanking();
    // False empties all typed values, not only those of security fields. A cancelled page never
    // reached its own wiping, so it is done here for every way out of the wizard.
    data->wipeFieldValues(false);
    data->wipeCallbackPin();
}

// Returns true when no session is left, including when there was none to begin with, so it can be
// called repeatedly. When the service does not confirm the logout, the credentials stay in the
// record and a later call can try again; they are wiped only after success.
bool KontoEinrichtungDialog::logoutBanking()
{
    if (!m_data || m_data->text(QStringLiteral("sessionCredentials")).isEmpty())
        return true;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !cloud->logoutZelvanto({0}, m_data->text(QStringLiteral("sessionCredentials"))).isOk())
        return false;
    m_data->wipeSession();
    return true;
}

// Opens a banking session, starts a set-up transaction in it and reads the first page of the
// service into the record. With relogin the old session is ended first, which drops a
// half-finished set-up. Failures of logout and login return false silently; failures of the two
// later calls are shown to the user. The caller decides which page follows.
bool KontoEinrichtungDialog::startTransaction(bool relogin)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !m_data)
        return false;
    const QList<int> sources{0};
    if (relogin) {
        if (!cloud->logoutZelvanto(sources, m_data->text(QStringLiteral("sessionCredentials"))).isOk())
            return false;
        m_data->wipeSession();
    }
    QString credentials;
    if (!cloud->loginZelvanto(sources, credentials).isOk())
        return false;
    // Stored before the transaction is started: if one of the next calls fails, the record still
    // knows the open session. Page 1 then sees it is not empty on the next attempt and asks for a
    // relogin, and the dialog can still log out.
    m_data->setText(QStringLiteral("sessionCredentials"), credentials);
    kx_wipeText(credentials);
    const QString session = m_data->text(QStringLiteral("sessionCredentials"));
    QString transaction;
    if (kontoCloudFailed(this, cloud->setupAccount(KontoEinrichtungDialog_::startRequest(), Zelvanto, session, transaction)))
        return false;
    m_data->setText(QStringLiteral("transactionId"), transaction);
    QByteArray page;
    if (kontoCloudFailed(this, cloud->getTransactionStatusAsync(transaction, Zelvanto, session, page)))
        return false;
    m_data->readContactSetupPage(page);
    return true;
}

// Chooses the next page from the answer last read into the record, so a readContactSetupPage has
// to come first. A completed set-up leads to the account choice, a single BANK_CODE field to the
// bank page, anything else to a page of credentials. It only appends; moving there is left to the
// caller's forward step.
void KontoEinrichtungDialog::appendNextPage()
{
    if (!m_data)
        return;
    if (m_data->flag(QStringLiteral("issetupcompleted"))) {
        if (m_data->kontentable.rowCount() > 0) {
            appendPage(new KontoEinrichtungPage4(this, zResId(Page4, QString()), m_data));
            // The accounts of the tax return follow the account choice.
            for (kltOverlayWizzardPage* p : pages()) {
                // With pages 1, 5, 2, 3 open, appending page 4 gives 1, 5, 2, 3, 4. Moving page 5
                // to the end makes it 1, 2, 3, 4, 5, and the skip that page 1 had set is lifted,
                // so the account choice is followed by the tax return's accounts.
                if (p->resId().number() == Page5) {
                    overjumpPage(false, Page5);
                    movePageToEnd(p);
                }
            }
        } else if (!m_data->text(QStringLiteral("errormessage")).isEmpty()) {
            // The service's text goes in escaped and literal. A completed set-up with neither
            // accounts nor a message appends nothing and says nothing.
            kxError(this, kx_macroLiteral(m_data->text(QStringLiteral("errormessage")).toHtmlEscaped()), false,
                    QStringLiteral("Fehler"), 8192);
        }
        return;
    }
    // Exactly one field with this id is the question for the sort code, which has its own page
    // with the bank search. That page exists at most once: if it is already among the pages,
    // nothing is appended.
    if (m_data->fields.size() == 1 && m_data->fields.first().id == QLatin1String("BANK_CODE")) {
        for (kltOverlayWizzardPage* p : pages())
            if (p->resId().number() == Page2)
                return;
        appendPage(new KontoEinrichtungPage2(this, zResId(Page2, QString()), m_data));
        return;
    }
    // A new page is made for each round of questions, since a bank may ask for user name and PIN
    // first and for something more afterwards. Earlier rounds stay among the pages, which is what
    // lets back return to them.
    auto* page = new KontoEinrichtungPage3(this, zResId(Page3, QString()), m_data);
    connect(page, &KontoEinrichtungPage3::sendWeiter, this, &KontoEinrichtungDialog::weiter);
    appendPage(page);
}

void KontoEinrichtungDialog::weiter()
{
    goForward();
}

// On the accounts page going on means finishing the wizard; on all others it is a normal step
// forward. The test is for the page's number and not for its position, because pages are appended
// and moved while the wizard runs.
bool KontoEinrichtungDialog::next()
{
    kltOverlayWizzardPage* page = currentPage();
    if (page && page->resId().number() == Page5)
        return finish();
    return goForward();
}

void KontoEinrichtungDialog::setNextButtonText(const QString& key)
{
    if (nextButton())
        nextButton()->setText(buttonLabel(key));
}

void KontoEinrichtungDialog::setNextButtonWidth(int width)
{
    if (nextButton())
        nextButton()->setFixedWidth(width);
}

// Sets visibility and state of all four buttons anew from the current page and the record. The
// order matters for Next: it is first shown for every page but the accounts page, and hidden again
// afterwards where the service's own buttons take its place.
void KontoEinrichtungDialog::buttonsUpdated()
{
    // While the service offers its own buttons they replace Next.
    kltOverlayWizzardPage* page = currentPage();
    if (!page || !nextButton())
        return;
    // Until the accounts page the set-up goes on, whatever page is last now.
    const bool last = page->resId().number() == Page5;
    nextButton()->setVisible(!last);
    if (finishButton())
        finishButton()->setVisible(last);
    if (cancelButton())
        cancelButton()->setVisible(!last);
    // Back is open on every page but the first and the accounts page.
    if (backButton()) {
        backButton()->setEnabled(!last && pages().indexOf(page) > 0);
    }
    if (m_data && !m_data->buttons.isEmpty() && qobject_cast<KontoEinrichtungPage3*>(page))
        nextButton()->setVisible(false);
    // Only the bank page and the account choice can disable Next; the others check their input
    // when the user goes on. Bit 4 has to be set and bit 2 clear: 4 & 6 gives 4 and enables the
    // button, 2 & 6 gives 2 and disables it, and a value of 6 would disable it too.
    if (qobject_cast<KontoEinrichtungPage2*>(page) || qobject_cast<KontoEinrichtungPage4*>(page))
        nextButton()->setEnabled((page->progressAllowed(getState()) & 6) == 4);
    else
        nextButton()->setEnabled(true);
}

// Going back also has to bring the record and the banking transaction back to the state of the
// page shown. From a credentials page the previous round is restored or the transaction is started
// over; from the account choice the set-up returns to the bank page. Other pages use the normal
// step.
bool KontoEinrichtungDialog::back()
{
    kltOverlayWizzardPage* page = currentPage();
    if (auto* credentials = qobject_cast<KontoEinrichtungPage3*>(page)) {
        if (!kltOverlayWizzardDialog::back())
            return false;
        // The page is removed after it has been left. Its fields came from an answer that no
        // longer counts, and the next forward step appends a fresh one for the new answer.
        removePage(credentials);
        // If an earlier round of questions is now current, its saved fields, buttons and
        // transaction id are put back. Otherwise the wizard is before the first round, and a new
        // session with a new transaction is begun, because the old one has already been given a
        // bank.
        if (auto* previous = qobject_cast<KontoEinrichtungPage3*>(currentPage()))
            previous->restorePage();
        else
            startTransaction(true);
        refreshButtons();
        return true;
    }
    if (qobject_cast<KontoEinrichtungPage4*>(page)) {
        setState(StateRunning);
        kltOverlayWizzardPage* bankPage = nullptr;
        for (kltOverlayWizzardPage* p : pages())
            if (p->resId().number() == Page2)
                bankPage = p;
        if (!bankPage)
            return kltOverlayWizzardDialog::back();
        // The bank page goes to the end so that pages appended later follow it, and it is made
        // current before the others are removed, as the account choice is still showing until
        // then. With 1, 2, 3, 4, 5 the order becomes 1, 3, 4, 5, 2 and after the removal 1, 5, 2.
        movePageToEnd(bankPage);
        goToPage(bankPage);
        for (kltOverlayWizzardPage* p : pages())
            if (p == page || qobject_cast<KontoEinrichtungPage3*>(p))
                removePage(p);
        // The accounts of the tax return are not reached from here again.
        for (kltOverlayWizzardPage* p : pages())
            if (p->resId().number() == Page5 && p != pages().value(1))
                overjumpPage(true, Page5);
        startTransaction(true);
        refreshButtons();
        return true;
    }
    return kltOverlayWizzardDialog::back();
}

// ---------------------------------------------------------------- page 1

KontoEinrichtungPage::KontoEinrichtungPage(KontoEinrichtungDialog* dialog, const zResId& resId,
                                           KontoEinrichtungDialog_* data, const QString& title)
    : kltOverlayWizzardPage(dialog, resId, 0), m_dialog(dialog), m_data(data)
{
    setWindowTitle(title);
    // Binds the page's controls to the shared record, so that a value entered on one page is there
    // for the others under its variable name.
    SetEditDaten(data);
}

KontoEinrichtungPage1::KontoEinrichtungPage1(KontoEinrichtungDialog* dialog, const zResId& resId,
                                             KontoEinrichtungDialog_* data)
    : KontoEinrichtungPage(dialog, resId, data, QStringLiteral("Anmelden"))
{
    // The shortcuts are attached to the dialog where there is one, so they outlast this page's
    // turn. That is why runCloudLogin checks that this page is the current one before it does
    // anything.
    addLoginShortcuts(dialog ? static_cast<QWidget*>(dialog) : this, this, [this] { runCloudLogin(); });
}

// The page's XML is read first because the login widget takes the place of the control named
// "test", which has to exist by then. The widget's canLogin signal and the shortcuts both end in
// runCloudLogin.
bool KontoEinrichtungPage1::tryToReadXml()
{
    const bool ok = kltOverlayWizzardPage::tryToReadXml();
    m_login = new kxBoxCloudLoginWidget(this);
    m_login->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_login, &kxBoxCloudLoginWidget::canLogin, this, &KontoEinrichtungPage1::runCloudLogin);
    kxReplacePageControl(this, QStringLiteral("test"), m_login);
    setFirstFocusWidget(m_login->nameField());
    if (m_data)
        m_login->preSetUsername(m_data->text(QStringLiteral("tamrikkonto")));
    if (QPushButton* video = kxAddLoginVideoButton(this, 502, QStringLiteral("VD_ZORVANE")))
        connect(video, &QPushButton::clicked, this, &KontoEinrichtungPage1::showVideo);
    return ok;
}

void KontoEinrichtungPage1::showVideo()
{
    kxShowLoginVideo(this, 502);
}

// Without the test for the current page, Ctrl+Enter on a later page would move the wizard on from
// there.
void KontoEinrichtungPage1::runCloudLogin()
{
    if (m_dialog && m_dialog->currentPage() == this)
        m_dialog->next();
}

void KontoEinrichtungPage1::doBeforeShow()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // On the program's own service the installation's account signs in unasked.
    if (m_login)
        m_login->useLocalAccount();
    if (m_dialog) {
        m_dialog->setNextButtonText(cloud && cloud->isLoggedIn() ? QStringLiteral("doweiter") : QStringLiteral("doanmelden"));
        m_dialog->setNextButtonWidth(102);
    }
    kltOverlayWizzardPage::doBeforeShow();
}

// Signs in if needed, then decides between two ways. Existing accounts lead straight to the
// accounts page without any banking session; otherwise a transaction is started and the service's
// first page is appended. False keeps the user on the page.
bool KontoEinrichtungPage1::eingabeOk()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !m_data || !m_dialog)
        return false;
    if (!cloud->isLoggedIn()) {
        if (m_login)
            m_login->anmelden();
    } else {
        cloud->renewLogin();
    }
    // Decides for both branches above: neither the sign-in nor the renewal is judged by a return
    // value, only by whether the user is logged in now.
    if (!cloud->isLoggedIn())
        return false;
    QByteArray list;
    if (kontoCloudFailed(this, cloud->getAccounts(0, list)))
        return false;
    m_data->importZelvantoAccounts(list);
    if (!m_data->zelvantoAccountList.isEmpty()) {
        KltServices::Message::message(this, QStringLiteral("$TR(ZORVANE) mit zelvanto"),
                                      QStringLiteral("Sie nutzen bereits zelvanto. Verwenden Sie jetzt einfach die Konten "
                                                     "für Ihr $TR(ZORVANE), die Sie in zelvanto schon eingerichtet haben."));
        m_dialog->overjumpPage(false, KontoEinrichtungDialog::Page5);
        return true;
    }
    // A session left from an earlier attempt, for example when the user came back to this page,
    // has to be ended before a new one is opened. An empty value means the first attempt, where
    // there is nothing to log out of.
    if (!m_dialog->startTransaction(!m_data->text(QStringLiteral("sessionCredentials")).isEmpty()))
        return false;
    // Page 5 stands directly behind this one. Skipping it makes the page that appendNextPage adds
    // the next one the user sees.
    m_dialog->overjumpPage(true, KontoEinrichtungDialog::Page5);
    m_data->setText(QStringLiteral("tamrikkonto"), cloud->accountName());
    m_dialog->appendNextPage();
    return true;
}

// ---------------------------------------------------------------- page 2

KontoEinrichtungPage2::KontoEinrichtungPage2(KontoEinrichtungDialog* dialog, const zResId& resId,
                                             KontoEinrichtungDialog_* data)
    : KontoEinrichtungPage(dialog, resId, data, QStringLiteral("Bank auswählen"))
{
}

// Null when the page has no such control or it is not a line edit; callers have to test for it.
QLineEdit* KontoEinrichtungPage2::field() const
{
    return qobject_cast<QLineEdit*>(getControl(QStringLiteral("bankleitzahl")));
}

void KontoEinrichtungPage2::doBeforeShow()
{
    if (m_dialog)
        m_dialog->setNextButtonText(QStringLiteral("doweiter"));
    kltOverlayWizzardPage::doBeforeShow();
    QLineEdit* edit = field();
    if (!edit) {
        klt_logAssert(__FILE__, __LINE__, QStringLiteral("con: Kein connect"));
        return;
    }
    // This method runs each time the page is shown, so completer and connection are made only
    // once. A second connection would handle every keystroke twice.
    if (!m_completer) {
        m_completions = new QStandardItemModel(this);
        m_completer = new QCompleter(m_completions, this);
        // Unfiltered, because the record's search has already picked the rows. The completer's own
        // prefix match would work on the displayed text, which begins with the first column, and
        // would drop hits found by their sort code.
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_completer->setWidget(edit);
        connect(m_completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
                [this](const QModelIndex& index) { completionActivated(index.data(Qt::UserRole).toString()); });
    }
    if (!m_connected) {
        // textEdited is emitted only for the user's typing, not when the program sets the text, so
        // refreshControls in the handler cannot call it again. Queued, the handler runs after the
        // edit has finished with the keystroke.
        m_connected = bool(connect(edit, &QLineEdit::textEdited, this, &KontoEinrichtungPage2::blzChanged,
                                   Qt::QueuedConnection));
        if (!m_connected)
            klt_logAssert(__FILE__, __LINE__, QStringLiteral("con: Kein connect"));
    }
}

void KontoEinrichtungPage2::doAfterShow()
{
    // A sort code already in the record, preset or from an earlier visit, is treated as if typed.
    // This fills bankSearchText, which progressAllowed reads; otherwise Next would stay disabled
    // although the field shows a full code.
    if (m_data && !m_data->text(QStringLiteral("bankleitzahl")).isEmpty())
        blzChanged(m_data->text(QStringLiteral("bankleitzahl")));
    kltOverlayWizzardPage::doAfterShow();
    if (QLineEdit* edit = field())
        edit->setFocus(Qt::OtherFocusReason);
}

// Takes over the typed text, drops the service's earlier refusal shown under the field and
// rebuilds the suggestions. bankSearchText and the variable bankleitzahl must be set together: the
// first decides whether Next is enabled, the second is what eingabeOk searches for.
void KontoEinrichtungPage2::blzChanged(const QString& text)
{
    if (!m_data || !m_completer)
        return;
    m_data->bankSearchText = text;
    m_data->setText(QStringLiteral("bankleitzahl"), text);
    m_data->setText(QStringLiteral("bankleitzahlPlausi"), QString());
    const kxWhisperList list = m_data->getWhisperList(QStringLiteral("bankleitzahl"));
    m_completer->popup()->hide();
    m_completions->clear();
    // No list is offered once the first hit's code, its last column, equals the typed text, as
    // there is nothing left to complete. The row "Musterbank, tab, 12345678" is shown as
    // "Musterbank (12345678)", and not at all when 12345678 is already in the field.
    if (!list.isEmpty() && list.rows.first().section(QLatin1Char('\t'), -1) != text) {
        for (const QString& row : list.rows) {
            auto* item = new QStandardItem(row.section(QLatin1Char('\t'), 0, 0) + QStringLiteral(" (")
                                           + row.section(QLatin1Char('\t'), -1) + QLatin1Char(')'));
            // The whole row is kept beside the shown text, so that completionActivated can take
            // the code from its last column instead of parsing the brackets.
            item->setData(row, Qt::UserRole);
            m_completions->appendRow(item);
        }
        // The popup opens a little later, and the list is tested again then, since another
        // keystroke may have emptied it in the meantime. With the page as context the timer does
        // nothing once the page is gone.
        if (list.autoOpen)
            QTimer::singleShot(100, this, [this] {
                if (m_completer && m_completions->rowCount() > 0)
                    m_completer->complete();
            });
    }
    refreshControls();
    if (m_dialog)
        m_dialog->refreshButtonsFor(this);
}

void KontoEinrichtungPage2::completionActivated(const QString& row, const QString&)
{
    if (!m_data)
        return;
    // Setting the field from the program does not emit textEdited, so blzChanged is not run for a
    // chosen row. The two variables and the buttons are therefore updated here.
    const QString code = row.section(QLatin1Char('\t'), -1);
    m_data->bankSearchText = code;
    m_data->setText(QStringLiteral("bankleitzahl"), code);
    if (m_completer)
        m_completer->popup()->hide();
    refreshControls();
    if (m_dialog)
        m_dialog->refreshButtonsFor(this);
}

int KontoEinrichtungPage2::progressAllowed(int)
{
    // Answers 4 for exactly eight characters from 0 to 9 and 2 for anything else: "12345678" gives
    // 4, "1234567" and "1234 678" give 2. The comparison with '0' and '9' also keeps out digits of
    // other scripts, which QChar::isDigit would accept.
    const QString text = m_data ? m_data->bankSearchText : QString();
    const bool digits = text.size() == 8
                        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    return digits ? 4 : 2;
}

// Sends the chosen bank to the service and reads its answer. True moves the wizard on to the page
// appended for that answer; with false the user stays here, with a message or a note under the
// field.
bool KontoEinrichtungPage2::eingabeOk()
{
    if (!m_data || !m_dialog || !kltOverlayWizzardPage::eingabeOk())
        return false;
    if (progressAllowed(0) != 4) {
        KltServices::Message::message(this, QStringLiteral("Bank auswählen"),
                                      QStringLiteral("Bitte geben Sie die achtstellige Bankleitzahl Ihrer Bank ein."));
        return false;
    }
    const QList<BankSearchItem> banks = m_data->searchBanks(m_data->text(QStringLiteral("bankleitzahl")));
    // An unknown code is not refused here: with no hit the typed digits stay and the service
    // decides. With a hit, name and BIC are taken over too, and page 3 shows them in its heading.
    if (!banks.isEmpty()) {
        m_data->setText(QStringLiteral("bankleitzahl"), banks.first().bankCode);
        m_data->setText(QStringLiteral("bankname"), banks.first().bankName);
        m_data->setText(QStringLiteral("bic"), banks.first().bic);
    }
    if (!kltOverlayWizzardPage::eingabeOk())
        return false;
    // A PIN kept from an earlier pass belongs to the bank chosen then and must not be offered for
    // this one.
    m_data->wipeCallbackPin();
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    const QString session = m_data->text(QStringLiteral("sessionCredentials"));
    QString transaction = m_data->text(QStringLiteral("transactionId"));
    if (kontoCloudFailed(this, cloud->setupAccount(m_data->bankCodeRequest(), Zelvanto, session, transaction)))
        return false;
    m_data->setText(QStringLiteral("transactionId"), transaction);
    QByteArray page;
    if (kontoCloudFailed(this, cloud->getTransactionStatusAsync(transaction, Zelvanto, session, page)))
        return false;
    m_data->readContactSetupPage(page);
    // The service refused the bank and asks for a sort code again: its reason
    // stands under the field, the page stays.
    const QString refusal = m_data->text(QStringLiteral("errormessage"));
    // All three parts are needed. A completed set-up or a different question means the bank was
    // accepted, and without a text there would be no reason to show.
    if (!m_data->flag(QStringLiteral("issetupcompleted")) && m_data->fields.size() == 1
        && m_data->fields.first().id == QLatin1String("BANK_CODE") && !refusal.isEmpty()) {
        m_data->setText(QStringLiteral("bankleitzahlPlausi"), KltServices::literalText(refusal));
        refreshControls();
        m_dialog->refreshButtonsFor(this);
        return false;
    }
    m_dialog->appendNextPage();
    return true;
}

// ---------------------------------------------------------------- page 3

KontoEinrichtungPage3::KontoEinrichtungPage3(KontoEinrichtungDialog* dialog, const zResId& resId,
                                             KontoEinrichtungDialog_* data)
    : KontoEinrichtungPage(dialog, resId, data, QStringLiteral("Bank auswählen"))
{
}

// Writes the page's XML in the order controls, layout, hints, tooltips; the later parts refer to
// the controls by their varname. Every start needs its end, and the helpers differ there:
// staticControl and row leave their element open for the caller, while ctrl and ttip close theirs.
// All service text passes through serviceHtml or plainText, whereas the program's own texts may
// contain macros.
QString KontoEinrichtungPage3::buildXml(const KontoEinrichtungDialog_& data, bool* offersSavePin)
{
    kxDialogXmlWriter w;
    w.start(QStringLiteral("main"));
    w.start(QStringLiteral("dialog"));
    w.attribute(QStringLiteral("zwinname"), QStringLiteral("KontoEinrichtungPage3"));
    w.attribute(QStringLiteral("dbname"), QStringLiteral("KontoEinrichtungDialog_"));
    w.attribute(QStringLiteral("name"), QStringLiteral("KontoEinrichtungPage3"));
    w.attribute(QStringLiteral("helppath"), QString());
    w.attribute(QStringLiteral("fertig"), QStringLiteral("true"));
    w.plainText(QStringLiteral("title"), QStringLiteral("Online-Parameter eingeben"));

    w.start(QStringLiteral("paragraph"));
    w.attribute(QStringLiteral("name"), QStringLiteral("parabank"));
    w.attribute(QStringLiteral("paratype"), QStringLiteral("info"));
    w.macroText(QStringLiteral("titel"), QStringLiteral("Ihre Bank:"));
    w.end();
    const auto staticControl = [&w](const QString& varname, const QString& text, bool outside) {
        w.start(QStringLiteral("control"));
        w.attribute(QStringLiteral("varname"), varname);
        w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxStaticText"));
        w.attribute(QStringLiteral("ctrlid"), QStringLiteral("-1"));
        if (outside)
            w.outsideText(QStringLiteral("text"), text);
        else
            w.macroText(QStringLiteral("text"), text);
    };
    // These macros are meant to be expanded: bank name, sort code and BIC come from the record's
    // variables that page 2 has filled.
    staticControl(QStringLiteral("static"),
                  QStringLiteral("$SEMIBOLD_ON()$GET(bankname)$SEMIBOLD_OFF()<br/>")
                      + QStringLiteral("Bankleitzahl: $GET(bankleitzahl) BIC: $GET(bic)"),
                  false);
    w.end();

    w.start(QStringLiteral("paragraph"));
    w.attribute(QStringLiteral("name"), QStringLiteral("para"));
    w.macroText(QStringLiteral("titel"), serviceHtml(data.text(QStringLiteral("pagedescription"))));
    w.end();

    // The security message as the service wrote it, in the important-text colour.
    staticControl(QStringLiteral("errorstatic"),
                  QStringLiteral("<font color=\"$COLOR(COLOR_IMPORTANT_TEXT)\">")
                      + serviceHtml(data.text(QStringLiteral("errormessage"))) + QStringLiteral("</font>"),
                  false);
    // Added inside the still open control, which is why staticControl does not close it. The text
    // is hidden while errormessage is empty; the first of the two following ends closes the
    // condition, the second the control.
    w.start(QStringLiteral("condition"));
    w.attribute(QStringLiteral("action"), QStringLiteral("hide"));
    w.cdata(QStringLiteral("get(errormessage)==str()"));
    w.end();
    w.end();

    // Names and original positions are collected side by side, as skipped entries leave gaps. If
    // the second of three fields has an unusable id, the names are Param00 and Param02 and the
    // positions 0 and 2, so the tooltip loop finds the third field for its second name.
    QStringList buttonNames, fieldNames;
    QList<int> buttonIndex, fieldIndex;
    for (int i = 0; i < data.buttons.size(); ++i) {
        const ContactSetupButton& b = data.buttons.at(i);
        // An Id that is no plain name is not offered.
        if (!kxDialogXmlWriter::isValidId(b.id))
            continue;
        w.start(QStringLiteral("control"));
        w.attribute(QStringLiteral("controlid"), QStringLiteral("-1"));
        w.attribute(QStringLiteral("varname"), QStringLiteral("button_%1").arg(i));
        w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxActionButton"));
        // The link carries the service's id behind the prefix "button_", which slot_doLink cuts
        // off again. The varname uses the position instead and serves only to address the control
        // within the page.
        w.attribute(QStringLiteral("onclick"), QStringLiteral("button_") + b.id);
        w.plainText(QStringLiteral("text"), b.label);
        w.end();
        buttonNames << QStringLiteral("button_%1").arg(i);
        buttonIndex << i;
    }
    bool savePin = false;
    // Stops at the number of ParamNN variables the record has. The name follows the field's
    // position in the list, not the count of fields shown, because credentialsRequest pairs values
    // and fields by that position.
    for (int i = 0; i < data.fields.size() && i < KontoEinrichtungDialog_::MaxFields; ++i) {
        const ContactSetupField& f = data.fields.at(i);
        if (!kxDialogXmlWriter::isValidId(f.id))
            continue;
        const QString name = KontoEinrichtungDialog_::paramName(i);
        w.start(QStringLiteral("control"));
        w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxEdit"));
        w.attribute(QStringLiteral("datatype"), QStringLiteral("ZSTRING_TYPE"));
        w.attribute(QStringLiteral("varname"), name);
        // With at most 20 fields the ids run from 120 to 139 and stay clear of 150 and 151, which
        // the question label and the check box use below.
        w.attribute(QStringLiteral("ctrlid"), QString::number(120 + i));
        if (f.isSecurityField)
            w.attribute(QStringLiteral("echomode"), QStringLiteral("Password"));
        w.macroText(QStringLiteral("text"), serviceHtml(f.label));
        if (!f.isOptional) {
            w.start(QStringLiteral("necessary"));
            w.macroText(QStringLiteral("headline"), QStringLiteral("Bitte tragen Sie einen Wert ein."));
            w.end();
        }
        w.end();
        // Consent to saving is offered only if a PIN field is really on the page; one that was
        // skipped above does not count. The result also reaches the caller, which needs it when it
        // builds the request.
        if (f.isPin())
            savePin = true;
        fieldNames << name;
        fieldIndex << i;
    }
    const bool withFaqs = !data.faqs.isEmpty();
    if (withFaqs) {
        w.start(QStringLiteral("control"));
        w.attribute(QStringLiteral("varname"), QStringLiteral("showFaqs"));
        w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxCheckLabel"));
        w.attribute(QStringLiteral("ctrlid"), QStringLiteral("150"));
        w.attribute(QStringLiteral("datatype"), QStringLiteral("INT_TYPE"));
        w.attribute(QStringLiteral("clearChild"), QStringLiteral("false"));
        w.macroText(QStringLiteral("antext"), QStringLiteral("<a href=hide>H&auml;ufig gestellte Fragen &#9650;</a>"));
        w.macroText(QStringLiteral("austext"), QStringLiteral("<a href=show>H&auml;ufig gestellte Fragen &#9660;</a>"));
        w.end();
    }
    if (savePin) {
        w.start(QStringLiteral("paragraph"));
        w.attribute(QStringLiteral("name"), QStringLiteral("parasavepin"));
        w.macroText(QStringLiteral("titel"), QStringLiteral("Speicherung Ihrer Zugangsdaten"));
        w.end();
        staticControl(QStringLiteral("staticpin1"),
                      QStringLiteral("Wir verwenden Ihre Kontodaten nur für die Nutzung in $TR(ZORVANE). Die Daten werden "
                                     "dafür im Onlinedienst des Programms auf diesem Computer gespeichert."),
                      false);
        w.end();
        w.start(QStringLiteral("control"));
        w.attribute(QStringLiteral("varname"), QStringLiteral("savePin"));
        w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxCheckBox"));
        w.attribute(QStringLiteral("ctrlid"), QStringLiteral("151"));
        w.attribute(QStringLiteral("datatype"), QStringLiteral("INT_TYPE"));
        w.macroText(QStringLiteral("text"), QStringLiteral("Ich möchte diese $SEMIBOLD_ON()Zugangsdaten speichern$SEMIBOLD_OFF(). "
                                                           "So stehen alle Buchungen lückenlos in meiner Steuererklärung zur "
                                                           "Verfügung."));
        w.end();
        staticControl(QStringLiteral("staticpin2"), QStringLiteral("$IMAGE(ICON_INFO,16,16)"), false);
        w.end();
        staticControl(QStringLiteral("staticpin3"),
                      QStringLiteral("$SEMIBOLD_ON()Wichtig:$SEMIBOLD_OFF() Wenn Sie die automatische Aktualisierung Ihrer "
                                     "Buchungen ausschalten, sollten Sie regelmäßig Ihre Buchungen ")
                          + QStringLiteral("vom Konto abrufen. Sonst stehen nicht alle Buchungen für Ihre Steuererklärung "
                                           "zur Verfügung."),
                      false);
        w.end();
    }

    const auto ctrl = [&w](const QString& varname, const QList<QPair<QString, QString>>& attributes) {
        w.start(QStringLiteral("ctrl"));
        w.attribute(QStringLiteral("varname"), varname);
        for (const auto& a : attributes)
            w.attribute(a.first, a.second);
        w.end();
    };
    const auto row = [&w](bool noindent) {
        w.start(QStringLiteral("row"));
        if (noindent)
            w.attribute(QStringLiteral("noindent"), QStringLiteral("true"));
    };
    using Attrs = QList<QPair<QString, QString>>;
    w.start(QStringLiteral("layout"));
    w.attribute(QStringLiteral("col"), QStringLiteral("default"));
    w.start(QStringLiteral("para"));
    w.attribute(QStringLiteral("name"), QStringLiteral("parabank"));
    row(false);
    ctrl(QStringLiteral("static"), Attrs{{"fromcol", "infocol"}, {"col", "btncol"}, {"multicell", "true"}});
    w.end();
    w.end();
    w.start(QStringLiteral("para"));
    w.attribute(QStringLiteral("name"), QStringLiteral("para"));
    row(false);
    ctrl(QStringLiteral("errorstatic"), Attrs{{"col", "max"}, {"fromcol", "txt"}, {"multicell", "true"}});
    w.end();
    // The service's buttons act on the values typed: they stand below the fields.
    for (const QString& name : qAsConst(fieldNames)) {
        row(false);
        ctrl(name, Attrs{{"col", "max"}, {"fromcol", "ctrlstart"}, {"multicell", "true"}});
        w.end();
    }
    for (const QString& name : qAsConst(buttonNames)) {
        row(false);
        ctrl(name, Attrs{{"col", "txt"}});
        w.end();
    }
    if (withFaqs) {
        row(false);
        ctrl(QStringLiteral("showFaqs"), Attrs{{"col", "txt"}});
        w.end();
        row(true);
        ctrl(QStringLiteral("faqHinweis"), Attrs{{"col", "max"}, {"multicell", "true"}});
        w.end();
    }
    w.end();
    if (savePin) {
        w.start(QStringLiteral("para"));
        w.attribute(QStringLiteral("name"), QStringLiteral("parasavepin"));
        row(false);
        ctrl(QStringLiteral("staticpin1"), Attrs{{"multicell", "true"}, {"col", "max"}});
        w.end();
        row(false);
        ctrl(QStringLiteral("savePin"), Attrs{{"multicell", "true"}, {"col", "max"}});
        w.end();
        row(false);
        ctrl(QStringLiteral("staticpin2"), Attrs{{"col", "infocol"}, {"align", "right"}});
        ctrl(QStringLiteral("staticpin3"), Attrs{{"multicell", "true"}, {"col", "max"}});
        w.end();
        w.end();
    }
    w.end(); // layout

    if (withFaqs) {
        w.start(QStringLiteral("plausis"));
        w.start(QStringLiteral("control"));
        w.attribute(QStringLiteral("varname"), QStringLiteral("faqHinweis"));
        w.attribute(QStringLiteral("ctrlid"), QStringLiteral("- 1"));
        w.attribute(QStringLiteral("plausifor"), QString());
        w.attribute(QStringLiteral("important"), QStringLiteral("hint"));
        w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxPlausiBox"));
        w.start(QStringLiteral("condition"));
    w.attribute(QStringLiteral("action"), QStringLiteral("hide"));
    w.cdata(QStringLiteral("get(showFaqs)"));
    w.end();
        // The two-argument form of arg replaces both places in one pass, so a "%2" inside the
        // service's question is not taken for a placeholder. The first question becomes the hint's
        // title and the rest follow below in semibold; withFaqs guarantees that there is a first
        // one.
        QString text = QStringLiteral("$PLAUSITITEL(%1) %2")
                           .arg(serviceHtml(data.faqs.first().question), serviceHtml(data.faqs.first().answer));
        for (int i = 1; i < data.faqs.size(); ++i)
            text += QStringLiteral("<br/><br/>$SEMIBOLD_ON()%1$SEMIBOLD_OFF()<br/><br/>%2")
                        .arg(serviceHtml(data.faqs.at(i).question), serviceHtml(data.faqs.at(i).answer));
        w.macroText(QStringLiteral("text"), text);
        w.end();
        w.end();
    }

    w.start(QStringLiteral("tooltips"));
    const auto ttip = [&w](const QString& varname, const QString& text) {
        w.start(QStringLiteral("ttip"));
        w.attribute(QStringLiteral("varname"), varname);
        w.macroText(QStringLiteral("text"), text);
        w.end();
    };
    for (int k = 0; k < buttonNames.size(); ++k) {
        const ContactSetupButton& b = data.buttons.at(buttonIndex.at(k));
        if (!b.helpText.isEmpty())
            ttip(buttonNames.at(k), QStringLiteral("$TITEL(%1)").arg(serviceHtml(b.helpText)));
    }
    for (int k = 0; k < fieldNames.size(); ++k) {
        const ContactSetupField& f = data.fields.at(fieldIndex.at(k));
        // With both texts the short one is the title and the long one the teaser. If only one is
        // there, joining them yields just that one, and with neither the field gets no tooltip.
        if (!f.helpTextShort.isEmpty() && !f.helpTextLong.isEmpty())
            ttip(fieldNames.at(k),
                 QStringLiteral("$TITEL(%1) $TEASER(%2)").arg(serviceHtml(f.helpTextShort), serviceHtml(f.helpTextLong)));
        else if (!f.helpTextShort.isEmpty() || !f.helpTextLong.isEmpty())
            ttip(fieldNames.at(k), QStringLiteral("$TITEL(%1)").arg(serviceHtml(f.helpTextShort + f.helpTextLong)));
    }
    if (savePin)
        ttip(QStringLiteral("savePin"),
             QStringLiteral("$TITEL(Sicherheit für Ihre Daten) "
                            "<p>Ihre Kontodaten werden im Onlinedienst des Programms auf diesem Computer gespeichert, "
                            "in Dateien, die nur Ihr Benutzerkonto lesen kann.</p><p>Das Programm und der Dienst "
                            "tauschen die Daten verschlüsselt aus.</p><p>Die Speicherung erfolgt nur mit Ihrer "
                            "Zustimmung. Ihre Bankkonten verwalten Sie in $TR(zelvanto); ein Konto, das Sie dort "
                            "entfernen, ist mit seinen Daten gelöscht.</p>"));
    w.end(); // tooltips
    w.end(); // dialog
    w.end(); // main
    // The pointer may be null for a caller that wants only the XML.
    if (offersSavePin)
        *offersSavePin = savePin;
    return w.finish();
}

// Generates the definition from the record as it is now, so the service's answer has to be read
// before the page is set up. m_offersSavePin is filled along the way and has to match the page
// shown, because eingabeOk passes it to the request.
bool KontoEinrichtungPage3::tryToReadXml()
{
    if (!m_data)
        return false;
    const QString xml = buildXml(*m_data, &m_offersSavePin);
    return readXml(xml, true);
}

void KontoEinrichtungPage3::doBeforeShow()
{
    if (m_dialog)
        m_dialog->setNextButtonText(QStringLiteral("doweiter"));
    kltOverlayWizzardPage::doBeforeShow();
}

// The seven characters of "button_" are cut off, so "button_NEXT" leaves "NEXT" in buttonId. It
// has to be set before the signal, since the forward step builds the request from it. Other links
// are ignored.
void KontoEinrichtungPage3::slot_doLink(const QString& link)
{
    if (!m_data || !link.startsWith(QLatin1String("button_")))
        return;
    m_data->setText(QStringLiteral("buttonId"), link.mid(7));
    emit sendWeiter();
}

// Puts back what eingabeOk saved before sending, so that going on again repeats this round in its
// own transaction. Only the questions return; the typed values were wiped after sending and have
// to be entered again.
void KontoEinrichtungPage3::restorePage()
{
    if (!m_data)
        return;
    m_data->fields = m_savedFields;
    m_data->buttons = m_savedButtons;
    m_data->setText(QStringLiteral("transactionId"), m_savedTransactionId);
    m_data->setText(QStringLiteral("buttonId"), QString());
}

bool KontoEinrichtungPage3::eingabeOk()
{
    if (!m_data || !m_dialog || !kltOverlayWizzardPage::eingabeOk())
        return false;
    // Saved before sending, because the answer is read into the same record and the next round's
    // questions take the place of these. restorePage relies on this copy.
    m_savedTransactionId = m_data->text(QStringLiteral("transactionId"));
    m_savedFields = m_data->fields;
    m_savedButtons = m_data->buttons;
    QString pin;
    const QByteArray request = m_data->credentialsRequest(m_offersSavePin, &pin);
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    const QString session = m_data->text(QStringLiteral("sessionCredentials"));
    const QString kept = m_data->text(QStringLiteral("transactionId"));
    QString transaction = kept;
    const kxCloudAccessManager::Error sent = cloud->setupAccount(request, Zelvanto, session, transaction);
    QByteArray wiped = request;
    wiped.fill('\0');
    // Nothing was accepted, so the typed values stay for another attempt. The pressed button is
    // forgotten, or a later press of Next would send it again.
    if (kontoCloudFailed(this, sent)) {
        kx_wipeText(pin);
        m_data->setText(QStringLiteral("buttonId"), QString());
        return false;
    }
    // Sent: the typed secrets are not kept (the PIN only for a later PIN request).
    m_data->wipeFieldValues(true);
    m_data->wipeCallbackPin();
    m_data->callbackPin = pin;
    kx_wipeText(pin);
    m_data->setText(QStringLiteral("buttonId"), QString());
    QByteArray page;
    if (kontoCloudFailed(this, cloud->getTransactionStatusAsync(transaction, Zelvanto, session, page)))
        return false;
    // True means refused. The new transaction id is then not taken over and the PIN kept a moment
    // ago is dropped, since the bank did not accept it.
    if (m_data->readContactSetupResult(page)) {
        // Wrong credentials: the same transaction, the bank's text on the page.
        m_data->setText(QStringLiteral("transactionId"), kept);
        m_data->wipeCallbackPin();
        // Built anew once the pressed button has returned: it is one of the page's controls.
        QTimer::singleShot(0, this, [this] {
            if (!m_data)
                return;
            readXml(buildXml(*m_data, &m_offersSavePin), true);
            refreshControls();
            if (m_dialog)
                m_dialog->refreshButtonsFor(this);
        });
        return false;
    }
    m_data->setText(QStringLiteral("transactionId"), transaction);
    // The next round's fields use the same variables from Param00 on, so the remaining values have
    // to go before that page is read; a user name could otherwise turn up in a different field.
    m_data->wipeFieldValues(false);
    m_data->readContactSetupPage(page);
    m_dialog->appendNextPage();
    return true;
}

// ---------------------------------------------------------------- page 4

KontoEinrichtungPage4::KontoEinrichtungPage4(KontoEinrichtungDialog* dialog, const zResId& resId,
                                             KontoEinrichtungDialog_* data)
    : KontoEinrichtungPage(dialog, resId, data, QStringLiteral("Konto auswählen"))
{
}

// Creates the table in place of the control of the same name but leaves it empty; fill does the
// rest when the page is shown. A click on a check mark is written to the record's state column at
// once: 1 for chosen, 0 for not.
bool KontoEinrichtungPage4::tryToReadXml()
{
    const bool ok = kltOverlayWizzardPage::tryToReadXml();
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("kontentable"));
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Konto"), QStringLiteral("IBAN / Kontonummer"), QString()});
    m_table->verticalHeader()->hide();
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    kxReplacePageControl(this, QStringLiteral("kontentable"), m_table);
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Rows in state 2 are already set up and must keep that state. Overwriting it with 0 or 1
        // would turn them into rows that can be chosen, and chosenAccountIds could return them.
        if (!m_data || item->column() != 2 || m_data->kontentable.number(item->row(), 2) == 2)
            return;
        m_data->kontentable.set(item->row(), 2, item->checkState() == Qt::Checked ? 1 : 0);
        if (m_dialog)
            m_dialog->refreshButtonsFor(this);
    });
    return ok;
}

void KontoEinrichtungPage4::fill()
{
    if (!m_table || !m_data)
        return;
    // Inserting items would emit itemChanged and have the handler write states back to the record
    // and refresh the buttons while the rows are still being built.
    const QSignalBlocker block(m_table);
    m_table->clearContents();
    m_table->setRowCount(m_data->kontentable.rowCount());
    QWidget* status = nullptr;
    for (int row = 0; row < m_data->kontentable.rowCount(); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(m_data->kontentable.text(row, 0)));
        m_table->setItem(row, 1, new QTableWidgetItem(m_data->kontentable.text(row, 1)));
        auto* choice = new QTableWidgetItem;
        const int state = m_data->kontentable.number(row, 2);
        if (state == 2) {
            // Not checkable, so a row already set up cannot be chosen. The widget with tick and
            // text lies over this empty item, and its filled background covers the cell.
            choice->setFlags(Qt::ItemIsEnabled);
            m_table->setItem(row, 2, choice);
            status = new QWidget(m_table);
            status->setAutoFillBackground(true);
            auto* layout = new QHBoxLayout(status);
            layout->setContentsMargins(9, 0, 9, 0);
            auto* icon = new QLabel(status);
            icon->setObjectName(QStringLiteral("ICON_OK14"));
            icon->setFixedSize(14, 14);
            icon->setText(QStringLiteral("✓"));
            layout->addWidget(icon);
            layout->addWidget(new QLabel(QStringLiteral("Konto ist bereits eingerichtet"), status));
            m_table->setCellWidget(row, 2, status);
        } else {
            choice->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            choice->setCheckState(state == 1 ? Qt::Checked : Qt::Unchecked);
            choice->setText(QStringLiteral("Übernehmen"));
            m_table->setItem(row, 2, choice);
        }
    }
    if (status)
        m_table->setColumnWidth(2, status->sizeHint().width());
}

void KontoEinrichtungPage4::doAfterShow()
{
    // Filled on every showing, so that after a new pass the table holds the accounts and check
    // marks now in the record.
    fill();
    kltOverlayWizzardPage::doAfterShow();
}

int KontoEinrichtungPage4::progressAllowed(int)
{
    // Next is enabled only with at least one row in state 1; rows already set up do not count.
    return m_data && !m_data->chosenAccountIds().isEmpty() ? 4 : 2;
}

// Hands over the choice, switches on automatic retrieval if the user agreed, starts a retrieval
// for each account and then ends the session. Any failing call keeps the user on the page with the
// session still open, so the step can be repeated.
bool KontoEinrichtungPage4::eingabeOk()
{
    if (!m_data || !kltOverlayWizzardPage::eingabeOk())
        return false;
    const QStringList ids = m_data->chosenAccountIds();
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    const QList<int> sources{0};
    const QString session = m_data->text(QStringLiteral("sessionCredentials"));
    // Without a choice there is nothing to send: PIN and session are given up and the wizard may
    // go on.
    if (ids.isEmpty()) {
        m_data->wipeCallbackPin();
        if (m_dialog)
            m_dialog->logoutBanking();
        return true;
    }
    QString transaction = m_data->text(QStringLiteral("transactionId"));
    if (kontoCloudFailed(this, cloud->setupAccount(m_data->accountChoiceRequest(ids), Zelvanto, session, transaction)))
        return false;
    m_data->setText(QStringLiteral("transactionId"), transaction);
    if (m_data->number(QStringLiteral("savePin")) != 0) {
        // The service keeps the set of automatic accounts: those already on stay on.
        QStringList automatic = ids;
        // If account A is chosen while B of this service and C of another source are already
        // automatic, the list sent is A, B. C is left out because the call covers this service
        // alone, and the contains test prevents duplicates.
        for (const ZelvantoAccount& a : qAsConst(m_data->zelvantoAccountList))
            if (a.isAutobanking && a.bookingSource == Zelvanto && !automatic.contains(a.globalId))
                automatic << a.globalId;
        if (kontoCloudFailed(this, cloud->updateAutobankingAccounts(automatic, Zelvanto, session)))
            return false;
    }
    // Each account gets a retrieval and a transaction id of its own, and the bank may ask for the
    // PIN in each. callbackPin is therefore kept until the loop has ended and not wiped after its
    // first use.
    for (const QString& id : ids) {
        QString retrieval;
        if (kontoCloudFailed(this, cloud->updateAccountMovement(id, Zelvanto, session, retrieval)))
            return false;
        QByteArray status;
        if (kontoCloudFailed(this, cloud->getTransactionStatusAsync(retrieval, Zelvanto, session, status)))
            return false;
        // Only this state needs an answer from here; with any other state the loop goes on to the
        // next account.
        if (KLT::JsonReader::document(status).object().value(QStringLiteral("TransactionState")).toString()
            == QLatin1String("WaitingForPinCallback")) {
            // The bank asks for the PIN: without one, or refused, the retrieval
            // failed and the user is told, not left with an empty account.
            if (m_data->callbackPin.isEmpty()) {
                KltServices::Message::message(this, QStringLiteral("Keine PIN eingegeben"), pinMissingText());
                return false;
            }
            QByteArray body = KontoEinrichtungDialog_::pinRequest(m_data->callbackPin, false);
            const kxCloudAccessManager::Error error = cloud->setTransactionPin(retrieval, Zelvanto, body, session);
            // The body contains the PIN in plain text. It is overwritten before the error is
            // looked at, so the early return on failure is covered as well.
            body.fill('\0');
            if (kontoCloudFailed(this, error))
                return false;
        }
    }
    m_data->wipeCallbackPin();
    if (kontoCloudFailed(this, cloud->syncZvShadow(sources, session)))
        return false;
    // The session ends only after the last call that takes it as an argument; the booking
    // information fetched below does without one.
    if (m_dialog)
        m_dialog->logoutBanking();
    QByteArray info;
    cloud->getBookingInformationForAccounts(ids, Zelvanto, info);
    return true;
}

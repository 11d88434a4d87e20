#pragma once
// The account set-up dialog: the user logs in to the cloud account, sets up
// a bank contact in the online banking product page by page as the banking
// service asks (sort code, the bank's credential steps, the accounts found)
// and chooses the accounts whose bookings the tax return uses (page 5).
#include "kontoeinrichtungdaten.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/gui/overlaywizard.h>

#include <QPointer>

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QTableWidget;
class kxBoxCloudLoginWidget;
class KontoEinrichtungPage5;

class KontoEinrichtungDialog : public kltOverlayWizzardDialog
{
    Q_OBJECT
public:
    enum PageNumber { Page1 = 21571, Page2 = 21572, Page3 = 30001, Page4 = 21573, Page5 = 21574 };

    explicit KontoEinrichtungDialog(QWidget* parent);
    ~KontoEinrichtungDialog() override;

    // Builds and runs the dialog on the parent.
    static void start(QWidget* parent);
    // Registers the pages' resources; once, at start-up.
    static void registerAtStartup();

    void setData(KontoEinrichtungDialog_* data) { m_data = data; }
    KontoEinrichtungDialog_* data() const { return m_data; }

    // A new set-up transaction with its first answer read (after a new
    // login to the banking product with relogin).
    bool startTransaction(bool relogin);
    // Adds the page that the last answer asks for.
    void appendNextPage();
    // Logs out of the banking product; a successful logout wipes the session.
    bool logoutBanking();

    void setNextButtonText(const QString& key);
    void setNextButtonWidth(int width);

    bool back() override;
    // Forward: the pages that follow are added by the answers on the way.
    bool next() override;
    // The buttons follow what the page allows now.
    void refreshButtonsFor(kltOverlayWizzardPage*) { refreshButtons(); }

public slots:
    // One page forward (also when the service's own buttons replace Next).
    void weiter();

protected:
    void buttonsUpdated() override;

private:
    KontoEinrichtungDialog_* m_data = nullptr;
};

// A failed cloud call shown on the parent as "Fehler" with the manager's
// text; true when the call failed.
bool kontoCloudFailed(QWidget* parent, const kxCloudAccessManager::Error& error);
// What the user is told when the bank wants the PIN and none was given.
QString pinMissingText();

// A page of the account set-up: the frame and the record it works on, its
// window title the page's heading.
class KontoEinrichtungPage : public kltOverlayWizzardPage
{
    Q_OBJECT
protected:
    KontoEinrichtungPage(KontoEinrichtungDialog* dialog, const zResId& resId, KontoEinrichtungDialog_* data,
                         const QString& title);

    KontoEinrichtungDialog* m_dialog;
    KontoEinrichtungDialog_* m_data;
};

class KontoEinrichtungPage1 : public KontoEinrichtungPage
{
    Q_OBJECT
public:
    KontoEinrichtungPage1(KontoEinrichtungDialog* dialog, const zResId& resId, KontoEinrichtungDialog_* data);
    kxBoxCloudLoginWidget* loginWidget() const { return m_login; }
    bool tryToReadXml() override;
    void doBeforeShow() override;
    bool eingabeOk() override;
public slots:
    void runCloudLogin();
    void showVideo();
private:
    kxBoxCloudLoginWidget* m_login = nullptr;
};

class KontoEinrichtungPage2 : public KontoEinrichtungPage
{
    Q_OBJECT
public:
    KontoEinrichtungPage2(KontoEinrichtungDialog* dialog, const zResId& resId, KontoEinrichtungDialog_* data);
    void doBeforeShow() override;
    void doAfterShow() override;
    int progressAllowed(int state) override;
    bool eingabeOk() override;
    QCompleter* completer() const { return m_completer; }
public slots:
    void blzChanged(const QString& text);
    void completionActivated(const QString& row, const QString& second = QString());
private:
    QLineEdit* field() const;
    QCompleter* m_completer = nullptr;
    QStandardItemModel* m_completions = nullptr;
    bool m_connected = false;
};

class KontoEinrichtungPage3 : public KontoEinrichtungPage
{
    Q_OBJECT
public:
    KontoEinrichtungPage3(KontoEinrichtungDialog* dialog, const zResId& resId, KontoEinrichtungDialog_* data);

    // The page's dialog XML from the record's last answer; offersSavePin
    // tells whether it asks for the consent to store the credentials.
    static QString buildXml(const KontoEinrichtungDialog_& data, bool* offersSavePin);

    bool tryToReadXml() override;
    void doBeforeShow() override;
    bool eingabeOk() override;
    void restorePage();
    bool offersSavePin() const { return m_offersSavePin; }
    QString savedTransactionId() const { return m_savedTransactionId; }

public slots:
    void slot_doLink(const QString& link) override;
signals:
    void sendWeiter();

private:
    bool m_offersSavePin = false;
    QList<ContactSetupField> m_savedFields;
    QList<ContactSetupButton> m_savedButtons;
    QString m_savedTransactionId;
};

class KontoEinrichtungPage4 : public KontoEinrichtungPage
{
    Q_OBJECT
public:
    KontoEinrichtungPage4(KontoEinrichtungDialog* dialog, const zResId& resId, KontoEinrichtungDialog_* data);
    bool tryToReadXml() override;
    void doAfterShow() override;
    int progressAllowed(int state) override;
    bool eingabeOk() override;
    QTableWidget* table() const { return m_table; }
private:
    void fill();
    QTableWidget* m_table = nullptr;
};

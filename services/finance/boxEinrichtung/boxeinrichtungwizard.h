#pragma once
// The document-box set-up wizard: connects the open case with the cloud
// account's document box. Page 1 logs the user in and checks the account,
// page 2 asks whether the box is to be active for the case; finishing marks
// the box as set up in the case and loads its receipts (or, inactive, leaves
// the case without box documents).
//
// What lies above this library (the case's file name, the receipt download
// of the booking plug-in, the command bars) comes through hooks the program
// fills at start-up (registerAtStartup and the setters below).
#include "cloudeinrichtung.h"

#include <QObject>
#include <QString>

#include <functional>

// The document box's state as the cloud answered it: status() 0 when the
// account's box exists (the smartphone app set it up), else 1.
class DokaloStatus
{
public:
    DokaloStatus() = default;
    // From kxCloudAccessManager::lastDokaloStatus (0 unknown, 1 none, 2 set up).
    static DokaloStatus fromManager(int managerState);
    int status() const { return m_managerState == 2 ? 0 : 1; }
    int managerState() const { return m_managerState; }
    bool operator==(const DokaloStatus& o) const { return m_managerState == o.m_managerState; }
private:
    int m_managerState = 0;
};

// The case's document-box marks, kept in the case's "FileProperties".
namespace BoxCaseSettings {
bool isDokaloEingerichtet();
bool isDokaloAktiv();
void setDokaloEingerichtet(bool on);
void setDokaloAktiv(bool on);
// A prepared sample case ("BankingFall"), in which no set-up runs.
bool isBankingFall();
} // namespace BoxCaseSettings

class BoxEinrichtungWizard_ : public kxCloudSetupRecord_
{
    Q_OBJECT
public:
    BoxEinrichtungWizard_();
    ~BoxEinrichtungWizard_() override;

    static constexpr int ResourceNumber = 21535;
    QString getClassName() const override { return QStringLiteral("BoxEinrichtungWizard_"); }
    DatenBase* newInstance() const override { return new BoxEinrichtungWizard_; }
    void Clear(int mode = 0) override;
    int initVars();

    bool boxAktivieren() const;
    void setBoxAktivieren(bool on);
    unsigned int belegecount() const;
    DokaloStatus dokaloStatus() const { return m_status; }
    void setDokaloStatus(const DokaloStatus& status) { m_status = status; }

    // Fetches the document box's receipts into the case; false on failure
    // (withProgress: a busy dialog whose cancel aborts the request).
    bool downloadBoxItems(bool withProgress);

    // The receipt download of the booking plug-in: item type, three counters
    // (the first: receipts fetched); false on failure.
    using ReceiptDownload = std::function<bool(int type, int& received, int& added, int& changed)>;
    static void setReceiptDownload(ReceiptDownload download);

public slots:
    void cancelLoadBoxItems();
    void updateNetworking(qint64 received, qint64 total);

private:
    DokaloStatus m_status;
};

class BoxEinrichtungWizard : public kxCloudSetupWizard
{
    Q_OBJECT
public:
    explicit BoxEinrichtungWizard(QWidget* parent);
    ~BoxEinrichtungWizard() override;

    BoxEinrichtungWizard_* record() const;

    // Runs the whole set-up on the parent.
    static void start(QWidget* parent);

    // Registers the record by class name and the page resources; once, at start-up.
    static void registerAtStartup();
    // The open case's file name (the main window's getFName).
    static void setCaseFileQuery(std::function<QString()> query);
    // After a finished set-up: the command bars and the help page follow.
    static void setAfterSetup(std::function<void()> refresh);
    static void setCloudCaseOwner(CloudCaseOwner query);
    // Binds the case's document box to the account (its automatic-retrieval entry).
    static void setBindingStore(std::function<void(const QString& accountId, const QString& accountName)> store);

    // The success text by whether the case has active bank accounts.
    static QString successText(bool withAccounts);
};

#pragma once
// The banking set-up wizard: binds the open case to a cloud account, lets the
// user set up the online banking product and choose the accounts whose
// bookings the case uses; in import mode it only manages the case's CSV
// imports. The record BankingEinrichtungWizard_ holds what the pages show.
#include <platform/core/bookingaccount.h>
#include <platform/core/boxitem.h>
#include <services/finance/boxEinrichtung/cloudeinrichtung.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

enum class BankingEinrichtungWizardType { Normal = 0, Import = 2 };

// The set-up state of the two online sources as the cloud reported it for the
// logged-in account: 0 when the source may hold accounts (set up, or not
// asked yet), 1 when the cloud answered that it has none.
class FinanzenStatus
{
public:
    FinanzenStatus() = default;
    static FinanzenStatus fromManager();
    int zelvantoStatus() const { return m_zelvanto == 1 ? 1 : 0; }
    int cooperationStatus() const { return m_cooperation == 1 ? 1 : 0; }
    // Source 0 "ZELVANTO", 1 "COOPERATION".
    static QString sourceToString(int source);
    bool operator==(const FinanzenStatus& o) const { return m_zelvanto == o.m_zelvanto && m_cooperation == o.m_cooperation; }
private:
    int m_zelvanto = 0;
    int m_cooperation = 0;
};

namespace KLT {
// The case's automatic-retrieval entries, kept in its "FileProperties" (key
// "AutomatischeAbrufe", a JSON list) so the binding travels with the case:
// function 2 is written by the banking set-up, 3 by the document-box set-up.
class CheckAutomaticAccounts
{
public:
    struct Entry {
        bool valid = false;
        int function = 0;
        QString tamrikkontoId;
        QString tamrikkontoEmail;
        bool isValid() const { return valid; }
        int getFunction() const { return function; }
        QString getTamrikkontoID() const { return tamrikkontoId; }
        QString getTamrikkontoEmail() const { return tamrikkontoEmail; }
    };
    static QList<Entry> check();
    // Writes (or replaces) the entry of the function.
    static bool store(int function, const QString& accountId, const QString& email);
};
} // namespace KLT

class BankingEinrichtungWizard_ : public kxCloudSetupRecord_
{
    Q_OBJECT
public:
    BankingEinrichtungWizard_();
    ~BankingEinrichtungWizard_() override;

    static constexpr int ResourceNumber = 21530;
    QString getClassName() const override { return QStringLiteral("BankingEinrichtungWizard_"); }
    DatenBase* newInstance() const override { return new BankingEinrichtungWizard_; }
    void Clear(int mode = 0) override;
    int initVars();

    int startType() const;
    void setStartType(int type);
    unsigned int count(const char* name) const;
    void setCount(const char* name, unsigned int value);
    bool alreadyConfigured() const;
    void setAlreadyConfigured(bool on);

    FinanzenStatus finanzenStatus;
    KLT::BookingAccounts zelvantoAccounts;
    KLT::BookingAccounts cooperationAccounts;
    KLT::BookingAccounts csvAccounts;
    QList<KLT::BoxItem> bookings;
    // Sources (0, 1) whose last load failed: their stored selection is kept.
    QList<int> failedSources;

    // Fetches the online accounts and their bookings, and the case's CSV
    // accounts; false when the cloud is not there or any attempted load failed.
    bool loadBankingAccounts();

public slots:
    void cancelLoadBankingAccounts();
};

class BankingEinrichtungWizard : public kxCloudSetupWizard
{
    Q_OBJECT
public:
    explicit BankingEinrichtungWizard(QWidget* parent);
    ~BankingEinrichtungWizard() override;

    BankingEinrichtungWizard_* record() const;

    // Runs the set-up on the parent; startTyp 0 or 2 (BankingEinrichtungWizardType::Import).
    static void start(QWidget* parent, int startTyp);

    // Registers the pages' resources and checks the record's registration; once, at start-up.
    static void registerAtStartup();
    static void setCloudCaseOwner(CloudCaseOwner query);
    // After a finished set-up: command bars, booking starter, help page.
    static void setAfterSetup(std::function<void()> refresh);
    // The main window's recount of unassigned bookings.
    static void setRecountBookings(std::function<void()> recount);
    static void recountBookings();

    // The finish message's text by the number of bookings added.
    static QString successText(unsigned int buchungencount);

protected:
    void initDialog() override;
};

// Runs the record's load under a busy dialog on the parent.
bool loadAccountsWithProgress(QWidget* parent, BankingEinrichtungWizard_* data);

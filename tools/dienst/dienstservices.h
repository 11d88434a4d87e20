#pragma once
// The service's parts beside the accounts and sessions: the cloud case
// store, the document box, banking, the sending service and the automatic
// data retrieval. Each answers the calls below its own address for the
// logged-in account; State serialises all calls.
#include "dienststate.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

#include <functional>
#include <memory>

namespace Dienst {

struct Caller {
    QString accountId;
    QString accountName;
    QString clientId;    // the installation that logged in
    QString sessionKey;  // the session's key, which a case file's lock names
};

// The cloud case store: the account's case files (store/index.json), their
// contents (store/<id>.bin) and the lock of the installation that has one
// open. A lock whose session has ended is shown as never given back.
class CaseStore
{
public:
    CaseStore(const QString& dataDir, std::function<bool(const QString& sessionKey)> sessionAlive);
    // Calls below /files.
    Reply handle(const Request& request, const QString& call, const Caller& caller);
    // The account's case files as the list call gives them; false when the
    // store cannot be read.
    bool filesOf(const Caller& caller, QJsonArray* out) const;

private:
    Reply listFiles(const Request& request, const Caller& caller);
    Reply createFile(const Request& request, const Caller& caller);
    Reply fileCall(const Request& request, const Caller& caller, int fileId, const QString& tail);
    bool loadIndex(QJsonObject* index) const;
    bool saveIndex(const QJsonObject& index) const;
    QString contentPath(int fileId) const;
    QJsonObject describe(const QJsonObject& file, const Caller& caller) const;
    int lockStateOf(const QJsonObject& file) const;

    QString m_dataDir;
    std::function<bool(const QString&)> m_sessionAlive;
};

// Receipts (box items of kind 2) with their documents and thumbnails, and the
// bookings of the account's banking accounts, as box-item JSON.
class Banking;
class ProductPage;

class DocumentBox
{
public:
    DocumentBox(const QString& dataDir, const Banking* banking) : m_dataDir(dataDir), m_banking(banking) {}
    Reply handle(const Request& request, const QString& call, const Caller& caller);

private:
    QString itemsPath(const QString& account) const;
    QString documentPath(const QString& account, const QString& documentId) const;
    QString thumbnailPath(const QString& account, const QString& documentId) const;
    Reply items(const Request& request, const Caller& caller);
    Reply upload(const Request& request, const Caller& caller);
public:
    // Keeps a receipt of the document in the account's box (the box becomes
    // active); created is the item as the box lists it.
    bool store(const QString& account, const QString& title, const QByteArray& document, const QString& category,
               const QDate& date, QJsonObject* created, QString* error) const;
private:
    Reply file(const QString& path, const QString& missingText) const;

    QString m_dataDir;
    const Banking* m_banking;
};

// A receipt arriving from outside the program (the service's --add-receipt):
// the file goes into the box of the account of that login name, dated date.
bool addReceipt(const QString& dataDir, const QString& accountName, const QString& file, const QString& title,
                const QDate& date, QString* error);

// The online banking product: a catalogue of banks the data folder holds
// (banks.json), the product's accounts per account, the contact set-up as a
// state machine, booking retrieval with a PIN callback.
class Banking
{
public:
    // After three wrong PINs or access data in a row, the account's access
    // to that bank is locked for lockSeconds, the right PIN included.
    explicit Banking(const QString& dataDir, int lockSeconds = 300);
    ~Banking();
    // The bank code of the test bank a data folder without banks.json serves.
    static QString testBankCode();
    Reply handle(const Request& request, const QString& call, const Caller& caller);
    // The product's own web page: every address below /zelvanto/ (outside
    // the API, reached by the user's browser; see ProductPage).
    Reply pageCall(const Request& request);

    // The steps the API and the product's page share, for an account id.
    // Banks whose code starts with search or whose name holds it (at most 50);
    // false when the catalogue cannot be read.
    bool searchBanks(const QString& search, QJsonArray* items) const;
    // A new contact set-up; its id.
    QString beginSetup(const QString& account);
    // One step of the account's set-up id with the values of body
    // ("FieldValues", "Accounts"); answers {"transactionId"} or an error.
    Reply continueSetup(const QString& account, const QString& id, const QJsonObject& body);
    // The page of the set-up's current step (ProvidePinRequest,
    // ContactSetupResult); empty when the account has no such set-up.
    QJsonObject setupPage(const QString& account, const QString& id) const;
    // The product's accounts of the account, each with its bookings.
    QJsonArray productAccounts(const QString& account) const;
    Reply removeAccount(const QString& account, const QString& globalId);
    // A retrieval of the product account's bookings: {"transactionId"}.
    Reply startRetrieval(const QString& account, const QString& productAccount);
    // "WaitingForPinCallback" or "Finished"; empty for an unknown retrieval.
    QString retrievalState(const QString& account, const QString& transactionId) const;
    Reply answerPin(const QString& account, const QString& transactionId, const QString& pin, bool storePin);
    // The bookings of the account's product accounts (box items of kind 1).
    QJsonArray bookingsOf(const QString& account) const;
    // Files the account's booking of the id under the category; 0 done
    // (stored is the booking as kept), 1 the account has no such booking,
    // 2 the store failed.
    int changeBookingCategory(const QString& account, const QString& id, const QString& category,
                              const QString& categoryName, QJsonObject* stored) const;

private:
    struct Transaction {
        QString account;
        QString kind;         // "setup" or "retrieval"
        QString step;         // setup: "bankcode", "credentials", "accounts", "done"
        QString bankCode;
        QString message;      // security description of the current page
        QString productAccount; // retrieval: the product account
        QString state;        // retrieval: "WaitingForPinCallback", "Finished"
    };
    struct BankSession {
        QString account;
        QDateTime expires;
    };

    QString statePath(const QString& account) const;
    // The catalogue: banks.json, else the test bank.
    bool loadBanks(QJsonArray* banks) const;
    // Whether banks.json names banks (then neither the test bank nor the
    // German banks of ktoblzcheck are offered).
    bool ownCatalogue() const;
    QJsonObject testBank() const;
    QJsonObject bankOf(const QJsonArray& banks, const QString& code) const;
    bool loadState(const QString& account, QJsonObject* state) const;
    bool saveState(const QString& account, const QJsonObject& state) const;
    bool credentialsValid(const Request& request, const Caller& caller);
    Reply setup(const Request& request, const Caller& caller);
    Reply setupStep(Transaction& t, const QJsonObject& body);
    QJsonObject page(const Transaction& t) const;
    Reply pin(const Request& request, const Caller& caller, const QString& transactionId);
    bool fetchBookings(const QString& account, const QString& productAccount, bool storePin);
    // One line of the banking log (banking.log in the data folder): the steps
    // of the contact set-up, PIN answers and automatic retrieval, so a test
    // can follow them. Values of security fields and PINs never go in.
    void note(const QString& account, const QString& line) const;

    QString m_dataDir;
    Attempts m_tries;       // wrong PINs and access data per account and bank
    QHash<QString, Transaction> m_transactions;
    int m_askedYear = 0;    // the tax year the program last named (set-up, retrieval): the test bank's bookings' year
    QHash<QByteArray, BankSession> m_bankSessions; // key: SHA-256 of the credentials
    std::unique_ptr<ProductPage> m_page;
};

// Returns and objections sent through the service, kept with their PDFs;
// each is pending (status 1) for a while, then sent (0). Assessments come from
// the data folder; a case that names another account answers status 4.
class Sending
{
public:
    Sending(const QString& dataDir, int pendingMs) : m_dataDir(dataDir), m_pendingMs(pendingMs) {}
    Reply handle(const Request& request, const QString& call, const Caller& caller);

private:
    QString statePath(const QString& account) const;
    Reply submit(const Request& request, const Caller& caller, const QString& kind);
    Reply objectionResult(const Request& request, const Caller& caller);
    int statusOf(const QJsonObject& entry) const;

    QString m_dataDir;
    int m_pendingMs;
};

// The automatic data retrieval of the tax office's certificates: its
// set-up for the account's persons orders an activation code per person by
// post (the letter lies in the data folder: retrieval/<account>-brief-<n>.txt);
// entering the codes activates it. Status 0 not set up, 1 codes ordered,
// 2 active. Five wrong codes in a row cancel the set-up.
class Retrieval
{
public:
    explicit Retrieval(const QString& dataDir) : m_dataDir(dataDir) {}
    Reply handle(const Request& request, const QString& call, const Caller& caller);

private:
    QString statePath(const QString& account) const;
    QString letterPath(const QString& account, int person) const;
    Reply setup(const Request& request, const Caller& caller);
    Reply activate(const Request& request, const Caller& caller);

    QString m_dataDir;
};

} // namespace Dienst

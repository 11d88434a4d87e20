#pragma once
// The client of the online services (account, cloud case store): HTTP/JSON on
// QNetworkAccessManager against the base URL of the options (section
// "Cloud", key "BaseUrl"; "CaFile" adds a trusted certificate authority,
// "StallTimeoutMs" is the time a transfer may stand still). Every call is
// synchronous: it processes events until the answer is complete, the
// transfer is aborted (`abort`) or it stood still too long; the application
// leaving its event loops meanwhile does not end it. A stalled
// transfer emits `timeout` (reply, timer); a receiver that restarts the
// timer lets it wait another period, otherwise the transfer is aborted.
//
// Where no address is set, the service on this computer the program runs
// itself (`LocalService`, filled at start-up) is used: it is started with
// the first call, not before, and logged in with this installation's own
// account there (`loginLocal`).
//
// The token lives in memory only and is never logged; the password is sent
// once, as UTF-8, and kept nowhere.
#include <platform/core/boxitem.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QNetworkReply;
class QTimer;

// One file of the cloud store as the store describes it to this installation.
struct kxCloudFileInfo {
    int fileId = -1;           // -1: none
    QString fileName;          // display name
    int taxYear = 0;
    int lockState = 1;         // 1 free, 2 locked, 3 left open by a session that ended
    bool lockedFromMe = false; // the lock is this installation's
    QString saveUserName;
    QString saveUserId;
    QString taxType;           // "EST", "UST", "GST"
    int kind = 1;              // 1 case file, 0 ELSTER certificate
    qint64 size = -1;          // -1: no content yet
    QDateTime modified;

    bool isValid() const { return fileId > 0; }
    static kxCloudFileInfo fromJson(const QJsonObject& object);
};
Q_DECLARE_METATYPE(kxCloudFileInfo)

class kxCloudAccessManager : public QObject
{
    Q_OBJECT
public:
    class Error
    {
    public:
        // Ok only for a complete, valid answer.
        enum class ErrorType {
            Ok = 0,
            NotLoggedIn = 1,
            NotConfigured = 2,
            Network = 3,
            Timeout = 4,
            Aborted = 5,
            Http = 6,
            InvalidAnswer = 7,
            WrongCredentials = 8,
            Locked = 9,
            NotFound = 10,
            LocalFile = 11,
            Empty = 16   // the store holds the file's id but no content yet
        };
        Error() = default;
        Error(ErrorType type, const QString& text, int httpStatus = 0)
            : m_type(type), m_text(text), m_httpStatus(httpStatus) {}
        ErrorType type() const { return m_type; }
        bool isOk() const { return m_type == ErrorType::Ok; }
        // Plain text (a server's text included); escape it before showing it as rich text.
        QString text() const { return m_text; }
        int httpStatus() const { return m_httpStatus; }

    private:
        ErrorType m_type = ErrorType::Ok;
        QString m_text;
        int m_httpStatus = 0;
    };

    static kxCloudAccessManager* getInstance();
    explicit kxCloudAccessManager(QObject* parent = nullptr);
    ~kxCloudAccessManager() override;

    // The service on this computer, for when no address is set.
    struct LocalService {
        // Starts it (or finds the one already serving this user): its
        // address, or an empty one and in why what failed.
        std::function<QUrl(QString* why)> start;
        // This installation's account there: its name and password (empty
        // when none is kept); renew gives it a new password first.
        std::function<bool(bool renew, QString* name, QString* password, QString* why)> account;
    };
    // An empty one: none (the client is then unconfigured without an address).
    void setLocalService(const LocalService& service);

    // Reads base URL, trusted authority and stall time from the options.
    void reloadOptions();
    // An address is set, or the service on this computer can be started.
    bool isConfigured() const;
    // No address is set and the service on this computer is used instead.
    bool usesLocalService() const;
    // The set address, else that of the service on this computer once it runs.
    QUrl baseUrl() const { return m_baseUrl.isEmpty() ? m_localUrl : m_baseUrl; }
    // This installation's id, sent with every call; made and kept in the
    // options with the first call (empty before).
    QString clientId() const { return m_clientId; }

    Error isServerAvailable();
    Error login(const QString& name, const QString& password);
    // Logs in to the service on this computer with this installation's account.
    Error loginLocal();
    Error logout();
    Error renewLogin();
    bool isLoggedIn() const;
    QString accountId() const { return m_accountId; }
    QString accountName() const { return m_accountName; }
    Error identityStatus(int& status);

    // A new, empty file in the store; id -1 on failure.
    Error getFileId(int& id, const QString& path, const QString& taxType, bool caseFile);
    // filter: 0 all, 1 locked by this installation, 2 with content;
    // filterType: 1 certificates, 2 case files, 3 both.
    Error loadFileList(QList<kxCloudFileInfo>& list, int filter, int filterType);
    // The list the last successful loadFileList with these values answered
    // (empty when there was none since the login).
    QList<kxCloudFileInfo> getLastFileList(int filter, int filterType) const;
    Error fileInfo(int id, kxCloudFileInfo& info);
    Error upload(int id, const QString& path);
    // Written to path only when complete and checked; an existing file stays
    // untouched on failure.
    Error download(const kxCloudFileInfo& file, const QString& path);
    Error deleteFile(int id);
    // force takes over a lock left open by a session that ended (state 3).
    Error lockFile(const kxCloudFileInfo& file, bool force = false);
    Error unlockFile(const kxCloudFileInfo& file);

    // ---- document box (receipts) and bookings, as box-item JSON
    // kind: KLT::BoxItem::Type (0 both, 1 bookings, 2 receipts); json is a
    // complete JSON array for KLT::BoxItem::fromJSON.
    Error getDokaloItems(int kind, int bookingSource, QByteArray& json);
    // path: a document's thumbnail path as the box names it ("thumbnails/<id>").
    Error getDokaloThumbnail(const QString& path, int size, QByteArray& picture);
    // Writes the document into folder under the base name of its title (a
    // title that names no plain file is refused); path is the file written.
    Error downloadDocument(const KLT::BoxDocument& document, const QString& folder, QString& path);
    // Adds a receipt with the file as its document; created is the new receipt.
    Error uploadDokaloDocument(const QString& path, const QString& categoryId, KLT::BoxItem& created);
    Error changeDokaloCategory(const QString& itemId, const QString& categoryId, const QString& categoryName);
    Error deleteDokaloItem(const QString& itemId);
    // Stores the receipt's checked mark in the box; the box answers the item as stored.
    Error updateDokaloItem(const KLT::BoxItem& item);
    // Whether the account's document box is set up; lastDokaloStatus then
    // answers 1 (not set up) or 2 (set up), 0 before the first answer.
    Error loadDokaloStatus(bool& active);
    // Switches the account's document box on (an empty box); the status becomes active.
    Error activateDokalo();
    int lastDokaloStatus() const { return m_lastDokaloStatus; }

    // ---- online banking product (sources: 0 "ZELVANTO")
    Error getAccounts(int source, QByteArray& json);
    // Set-up state of a banking source after its last getAccounts: 0 not
    // asked yet, 1 no account, 2 accounts set up.
    int lastFinanzenStatus(int source) const { return m_lastFinanzenStatus.value(source, 0); }
    Error searchBanks(const QString& text, QByteArray& json);
    // The product's own web page for the logged-in account: a one-time
    // address on the service (its bank accounts are set up there in the
    // browser). Only an address of the service's own host is answered.
    Error bankingPageAddress(QUrl& address);
    // A public page of the service by its name ("pelmora", "kavello", ...):
    // its address on the service's own host, once the service has said the
    // page exists. Starts the service on this computer when it runs there.
    Error webPageAddress(const QString& page, QUrl& address);
    // The cloud store's web application: with a login, a one-time address
    // of the account's case list (POST /webapp/ticket); without one, the
    // web application's front page, the service's own address.
    Error webAppAddress(QUrl& address);
    // credentials: the banking session's, held by the caller in memory only.
    Error loginZelvanto(const QList<int>& sources, QString& credentials);
    Error logoutZelvanto(const QList<int>& sources, const QString& credentials);
    // One request of the contact set-up; the answered id goes to transactionId.
    Error setupAccount(const QByteArray& request, const QString& source, const QString& credentials,
                       QString& transactionId);
    Error getTransactionStatusAsync(const QString& transactionId, const QString& source, const QString& credentials,
                                    QByteArray& json);
    Error updateAccountMovement(const QString& accountId, const QString& source, const QString& credentials,
                                QString& transactionId);
    Error setTransactionPin(const QString& transactionId, const QString& source, const QByteArray& request,
                            const QString& credentials);
    Error updateAutobankingAccounts(const QStringList& accountIds, const QString& source, const QString& credentials);
    Error syncZvShadow(const QList<int>& sources, const QString& credentials);
    Error getBookingInformationForAccounts(const QStringList& accountIds, const QString& source, QByteArray& json);
    Error deleteKonto(const QString& accountId, const QString& source);

    // ---- sending service
    // A document sent with a return or objection: its title and the PDF file.
    struct SendingPdf {
        QString title;
        QString path;
    };
    // data: the submission's values (person, taxYear, taxNumber, caseAccountId,
    // and for an objection assessmentDate, reasons, suspension). status 1
    // pending, 0 sent, 4 the case belongs to another account.
    Error abaSubmit(const QString& kind, const QJsonObject& data, const QList<SendingPdf>& pdfs, QString& id,
                    int& status);
    // kind: "returns" or "objections".
    Error abaSubmissionStatus(const QString& kind, const QString& id, int& status);
    // The result of an objection against an assessment (data: person,
    // taxNumber, assessmentDate, reasons, suspension): status 1 still
    // pending, 0 dealt with, 2 none known.
    Error abaObjectionResult(const QJsonObject& data, int& status);
    // status 0 with the assessment, 1 a return still pending, 2 none yet, 4
    // the return was sent from another account.
    Error abaGetAssessment(int person, int taxYear, const QString& caseAccountId, int& status,
                           QJsonObject& assessment);

    // ---- data retrieval of the tax office's certificates
    // status 0 not set up, 1 activation codes ordered, 2 active; persons
    // (when given) the persons (1, 2) it was set up for.
    Error abrufStatus(int& status, QList<int>* persons = nullptr);
    // persons: [{person 1 or 2, idNr, name}]; orders the activation codes.
    Error abrufEinrichten(const QJsonArray& persons, int& status);
    // codes: [{person, code}]; status 2 when the retrieval is active now.
    Error abrufFreischalten(const QJsonArray& codes, int& status);

    // Cancels the running request (it answers Aborted).
    void abort();
    // State for a diagnostics window; the token is masked.
    Error getDebugInformation(QString& text) const;

signals:
    void userLoggedIn();
    void userLoggedOut();
    void loadProgress(qint64 done, qint64 total);
    void timeout(QNetworkReply* reply, QTimer* timer);

private:
    struct Answer {
        Error error;
        QByteArray body;
        QJsonObject json;
    };
    Answer send(const QByteArray& verb, const QString& call, const QUrlQuery& query, const QByteArray& body,
                bool authorised, bool expectJson, const QString& bankingCredentials = QString());
    // A call answered by a JSON array, checked before it is handed on.
    Error sendForArray(const QByteArray& verb, const QString& call, const QUrlQuery& query, const QByteArray& body,
                       QByteArray& json);
    void dropLogin();

    // Made at the first call: the first network manager of a process loads
    // Qt's network plugins, which the start of the program need not wait for.
    std::unique_ptr<QNetworkAccessManager> m_network;
    QUrl m_baseUrl;
    bool m_addressSet = false;  // an address is set, usable or not
    LocalService m_local;
    QUrl m_localUrl;            // the service on this computer, once started
    QList<QSslCertificate> m_extraCa;
    int m_stallMs = 30000;
    QString m_clientId;
    QByteArray m_token;
    QDateTime m_tokenExpires;
    QString m_accountId;
    QString m_accountName;
    // Transfers under way. A call made while another waits (from its event
    // processing, e.g. a thumbnail while a document loads) runs nested.
    QList<QNetworkReply*> m_running;
    QList<QNetworkReply*> m_aborted;
    int m_lastDokaloStatus = 0;
    QMap<int, int> m_lastFinanzenStatus;
    QMap<QPair<int, int>, QList<kxCloudFileInfo>> m_lastFileLists;
};

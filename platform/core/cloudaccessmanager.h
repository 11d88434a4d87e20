#pragma once
// The client of the online services (account, cloud case store): HTTP/JSON on
// QNetworkAccessManager against the base URL of the options (section
// "Cloud", key "BaseUrl"; "CaFile" adds a trusted certificate authority,
// "StallTimeoutMs" is the time a transfer may stand still). Every call is
// synchronous: it runs a local event loop until the answer is complete, the
// transfer is aborted (`abort`) or it stood still too long. A stalled
// transfer emits `timeout` (reply, timer); a receiver that restarts the
// timer lets it wait another period, otherwise the transfer is aborted.
//
// The token lives in memory only and is never logged; the password is sent
// once, as UTF-8, and kept nowhere.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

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

    // Reads base URL, trusted authority and stall time from the options.
    void reloadOptions();
    bool isConfigured() const;
    QUrl baseUrl() const { return m_baseUrl; }
    // This installation's id, sent with every call (kept in the options).
    QString clientId() const { return m_clientId; }

    Error isServerAvailable();
    Error login(const QString& name, const QString& password);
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
    Error fileInfo(int id, kxCloudFileInfo& info);
    Error upload(int id, const QString& path);
    // Written to path only when complete and checked; an existing file stays
    // untouched on failure.
    Error download(const kxCloudFileInfo& file, const QString& path);
    Error deleteFile(int id);
    // force takes over a lock left open by a session that ended (state 3).
    Error lockFile(const kxCloudFileInfo& file, bool force = false);
    Error unlockFile(const kxCloudFileInfo& file);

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
                bool authorised, bool expectJson);
    void dropLogin();

    QNetworkAccessManager m_network;
    QUrl m_baseUrl;
    QList<QSslCertificate> m_extraCa;
    int m_stallMs = 30000;
    QString m_clientId;
    QByteArray m_token;
    QDateTime m_tokenExpires;
    QString m_accountId;
    QString m_accountName;
    QPointer<QNetworkReply> m_running;
    bool m_abortRequested = false;
};

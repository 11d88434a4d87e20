#pragma once
// The stand-in service's state and its answers: accounts and sessions over a
// data folder, handing each call to the part that plays its service
// (dienstservices.h). Transport-free, so the HTTP side in
// main.cpp only hands requests in and answers out. Every call is serialised
// by one mutex (the slow password check of a login runs outside it); the
// service is small and its files are small.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>
#include <mutex>

namespace Dienst {

struct Request {
    QString method;             // "GET", "POST", "PUT", "DELETE"
    QString path;               // without the query
    QMap<QString, QString> query;
    QByteArray authorization;   // the Authorization header
    QString clientId;           // the X-Client-Id header: one installation
    QByteArray bankingCredentials; // the X-Banking-Credentials header
    QByteArray cookie;          // the Cookie header (the product's web page)
    QByteArray body;
};

struct Reply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QByteArray sha256;          // for file contents: X-Content-SHA256
    QList<QPair<QByteArray, QByteArray>> headers; // further headers (web pages: cookie, redirect, policy)
};

struct Options {
    QString dataDir;
    int tokenLifetimeSeconds = 3600;
    int pendingMs = 1000;       // how long a sent return or objection stays pending
    int lockoutSeconds = 300;   // how long a name or bank access stays locked after repeated wrong tries
};

// Failed tries per key (an account name, a bank access of an account):
// after `limit` failures in a row the key is locked for the lock time,
// whatever is tried then; a success clears its count. Not thread-safe: the
// caller holds the service's lock.
class Attempts
{
public:
    Attempts(int limit, int lockSeconds) : m_limit(limit), m_lockSeconds(lockSeconds) {}
    bool locked(const QString& key);
    void failed(const QString& key);
    void succeeded(const QString& key) { m_tries.remove(key); }

private:
    struct Tries {
        int failures = 0;
        qint64 lockedUntilMs = 0;
    };
    int m_limit;
    int m_lockSeconds;
    QHash<QString, Tries> m_tries;
};
// Milliseconds of a steady clock, for lock times.
qint64 steadyMs();

class DocumentBox;
class Banking;
class Sending;
class Retrieval;
class CaseStore;
class WebApp;

class State
{
public:
    explicit State(const Options& options);
    ~State();

    Reply handle(const Request& request);

private:
    struct Session {
        QString accountId;
        QString clientId;
        QDateTime expires;
    };
    struct Account {
        QString id;
        QString name;
        QString passwordHash;
        int identityStatus = 0;
    };

    Reply route(const Request& request, QString* accountForLog);
    // The login takes the lock only around reading the accounts and
    // recording the outcome: the password hash is checked outside it.
    Reply login(const Request& request, QString* accountForLog, std::unique_lock<std::mutex>& lock);
    // A verifier of the same cost as the accounts', checked for an unknown
    // name so that it takes as long as a known one.
    QString dummyVerifier(const QString& like);
    const Session* sessionOf(const Request& request);
    bool sessionAlive(const QString& sessionKey) const;
    bool readAccounts(QList<Account>* out, QString* error) const;
    const Account* findAccount(const QList<Account>& accounts, const QString& id) const;

    void logCall(const Request& request, int status, const QString& account) const;

    Options m_options;
    QHash<QByteArray, Session> m_sessions;  // key: SHA-256 of the token
    std::unique_ptr<Banking> m_banking;
    std::unique_ptr<DocumentBox> m_box;
    std::unique_ptr<Sending> m_sending;
    std::unique_ptr<Retrieval> m_retrieval;
    std::unique_ptr<CaseStore> m_cases;
    std::unique_ptr<WebApp> m_webApp;
    Attempts m_logins;
    QHash<int, QString> m_dummies;            // by iteration count
    std::mutex m_mutex;
};

// Adds or replaces (by name, letter case ignored) an account in the data
// folder's accounts.json, keeping only a salted hash of the password.
bool setAccount(const QString& dataDir, const QString& id, const QString& name, const QString& password,
                int identityStatus, QString* error);

Reply jsonReply(int status, const QJsonObject& object);
// Shared by the service's parts: bounded JSON reading, atomic writes, and the
// check that an id may name a file of the data folder.
bool parseObject(const QByteArray& body, QJsonObject* out);
// 32 random bytes as hex, for tokens and session keys.
QByteArray newSecretHex();
// An activation code as the tax office's letters print it: three groups of
// four characters without the easily confused ones (0/O, 1/I).
QString newActivationCode();
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
// The service's files are its own: new ones 0600 in 0700 folders (umask),
// and what an older run left readable for others is closed too.
void keepPrivate(const QString& dataDir);
// A missing file reads as an empty object; a damaged one is false.
bool readObjectFile(const QString& path, QJsonObject* out);
bool isSafeId(const QString& id);
Reply errorReply(int status, const QString& code, const QString& text);
// GET /news, without a login: the news feed of the data folder (news.xml,
// the program's feed format), 404 while there is none.
Reply newsFeed(const QString& dataDir);

} // namespace Dienst

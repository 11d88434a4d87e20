/*
 * Talks to the online service over HTTP: login, file lists, transfers and locks, each as a call
 * that blocks until it is answered. Requests go through send, which checks setup and login, starts
 * the local service if needed, waits for the reply and turns failures into an Error; the public
 * methods then check just the fields they use. The address, token and expiry are shared state, so
 * authorised calls need a successful login first. Events other than user input are still handled
 * during the wait, so slots can run, and even start further calls, before a method returns.
 */
#include "cloudaccessmanager.h"

#include <platform/core/globalinst.h>
#include <platform/core/jsonreader.h>
#include <platform/core/optionsglobal.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>
#include <QUuid>

namespace {

const QString Section = QStringLiteral("Cloud");
// Ceiling for the configured stall time: ten minutes, or 600000 ms.
constexpr int MaxStallMs = 10 * 60 * 1000;

using ErrorType = kxCloudAccessManager::Error::ErrorType;

bool isLoopback(const QUrl& url)
{
    const QHostAddress address(url.host());
    return url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

} // namespace

kxCloudFileInfo kxCloudFileInfo::fromJson(const QJsonObject& o)
{
    // Missing fields do not fail here: fileId becomes -1, lockState and kind become 1, the rest
    // empty, false or 0. The callers judge the result, loadFileList with isValid and fileInfo by
    // comparing the id.
    kxCloudFileInfo info;
    info.fileId = o.value(QStringLiteral("fileId")).toInt(-1);
    info.fileName = o.value(QStringLiteral("fileName")).toString();
    info.taxYear = o.value(QStringLiteral("taxYear")).toInt();
    info.lockState = o.value(QStringLiteral("lockState")).toInt(1);
    info.lockedFromMe = o.value(QStringLiteral("lockedFromMe")).toBool();
    info.saveUserName = o.value(QStringLiteral("saveUserName")).toString();
    info.saveUserId = o.value(QStringLiteral("saveUserId")).toString();
    info.taxType = o.value(QStringLiteral("taxType")).toString();
    info.kind = o.value(QStringLiteral("kind")).toInt(1);
    // Read through QVariant because toInt would give its default for a number beyond 32 bits, such
    // as 3221225472 bytes for a 3 GB file.
    info.size = o.value(QStringLiteral("size")).toVariant().toLongLong();
    info.modified = QDateTime::fromString(o.value(QStringLiteral("modified")).toString(), Qt::ISODate);
    return info;
}

kxCloudAccessManager* kxCloudAccessManager::getInstance()
{
    // Created on first use; nothing here deletes it, so it lasts until the program ends.
    static kxCloudAccessManager* instance = new kxCloudAccessManager;
    return instance;
}

kxCloudAccessManager::kxCloudAccessManager(QObject* parent) : QObject(parent)
{
    reloadOptions();
}

kxCloudAccessManager::~kxCloudAccessManager() = default;

void kxCloudAccessManager::reloadOptions()
{
    const QUrl url(kxOptionsGlobal::getOptionData(QStringLiteral("BaseUrl"), Section).toQString().trimmed());
    // TLS, or plain HTTP on this computer only: a token never travels in the clear.
    const bool usable = url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && isLoopback(url)));
    // Remembers that an address was entered even when it is unusable. usesLocalService then stays
    // false, so a mistyped address leaves the service unconfigured instead of silently switching
    // to the local one.
    m_addressSet = !url.isEmpty();
    if (!url.isEmpty() && !usable)
        kx_logWarning(QStringLiteral("Cloud: Die Adresse des Dienstes wird nicht verwendet (nur https oder http auf diesem Rechner)."));
    m_baseUrl = usable ? url : QUrl();

    m_extraCa.clear();
    const QString caFile = kxOptionsGlobal::getOptionData(QStringLiteral("CaFile"), Section).toQString();
    if (!caFile.isEmpty()) {
        // A file without certificates only causes a warning; send then works with the default
        // authorities alone.
        m_extraCa = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (m_extraCa.isEmpty())
            kx_logWarning(QStringLiteral("Cloud: Keine Zertifizierungsstelle in %1.").arg(caFile));
    }
    bool ok = false;
    const int stall = kxOptionsGlobal::getOptionData(QStringLiteral("StallTimeoutMs"), Section).toInt(&ok);
    // An option of 900000 is cut to 600000; 0, a negative or an unreadable value gives 30000.
    m_stallMs = ok && stall > 0 ? qMin(stall, MaxStallMs) : 30000;

    // The installation's id is made with its first call, not by merely
    // asking whether the service is set up.
    m_clientId = kxOptionsGlobal::getOptionData(QStringLiteral("ClientId"), Section).toQString();
}

bool kxCloudAccessManager::isConfigured() const
{
    return (m_baseUrl.isValid() && !m_baseUrl.isEmpty()) || usesLocalService();
}

bool kxCloudAccessManager::usesLocalService() const
{
    // Both callbacks are needed: start supplies the address and account the credentials for
    // loginLocal.
    return !m_addressSet && m_local.start && m_local.account;
}

void kxCloudAccessManager::setLocalService(const LocalService& service)
{
    // Without a configured address the current login belongs to the local service being replaced,
    // so it is dropped. A login at a configured address is left alone.
    if (m_baseUrl.isEmpty())
        dropLogin();
    m_local = service;
    // The empty address makes the next send start the new service.
    m_localUrl.clear();
}

kxCloudAccessManager::Error kxCloudAccessManager::loginLocal()
{
    if (!usesLocalService())
        return Error(ErrorType::NotConfigured, QStringLiteral("Der Onlinedienst ist nicht eingerichtet."));
    QString name, password, why;
    // Preset to WrongCredentials so that a missing password takes the same path as a refused one:
    // a second account call with true, then one more login. Any other failure, such as Network, is
    // returned without that second try.
    Error error(ErrorType::WrongCredentials, QString());
    if (!m_local.account(false, &name, &password, &why))
        return Error(ErrorType::NotConfigured, why);
    if (!password.isEmpty())
        error = login(name, password);
    // None kept, or another program gave the account a new one meanwhile.
    if (error.type() == ErrorType::WrongCredentials) {
        password.fill(QLatin1Char('\0'));
        if (!m_local.account(true, &name, &password, &why))
            return Error(ErrorType::NotConfigured, why);
        error = login(name, password);
    }
    password.fill(QLatin1Char('\0'));
    return error;
}

// Refusals for missing setup, missing login or a local service that does not start come back
// before anything is sent. With expectJson the answer must be a JSON object and is put into json;
// without it the caller reads the raw body.
kxCloudAccessManager::Answer kxCloudAccessManager::send(const QByteArray& verb, const QString& call,
                                                        const QUrlQuery& query, const QByteArray& body,
                                                        bool authorised, bool expectJson,
                                                        const QString& bankingCredentials)
{
    Answer answer;
    if (!isConfigured()) {
        answer.error = Error(ErrorType::NotConfigured, QStringLiteral("Der Onlinedienst ist nicht eingerichtet."));
        return answer;
    }
    // isLoggedIn also looks at the expiry, so a token that has run out is refused here without a
    // trip to the service.
    if (authorised && !isLoggedIn()) {
        answer.error = Error(ErrorType::NotLoggedIn, QStringLiteral("Sie sind nicht angemeldet."));
        return answer;
    }
    // isConfigured has passed, so an empty base address can only mean the local service. Its
    // address is kept for later calls until a lost connection or setLocalService clears it.
    const bool local = m_baseUrl.isEmpty();
    if (local && m_localUrl.isEmpty()) {
        QString why;
        m_localUrl = m_local.start(&why);
        if (m_localUrl.isEmpty()) {
            answer.error = Error(ErrorType::NotConfigured, why);
            return answer;
        }
    }
    if (m_clientId.isEmpty()) {
        m_clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Stored at once, so that the next reloadOptions reads the same id back instead of an
        // empty one.
        kxOptionsGlobal::updateOptionData(m_clientId, QStringLiteral("ClientId"), Section);
    }
    const QUrl base = baseUrl();
    QUrl url = base;
    QString basePath = base.path();
    // Trailing slashes are cut because the appended part starts with one: the path "/cloud/" and
    // the call "/ping" give "/cloud/api/v1/ping", not a double slash.
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/api/v1") + call);
    url.setQuery(query);
    QNetworkRequest request(url);
    // Redirects are not followed, so the headers set below, the token among them, go only to the
    // address built above. A 3xx answer ends in the check for statuses outside 200 to 299.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("X-Client-Id", m_clientId.toLatin1());
    // PUT and the calls below /box/documents carry raw bytes, the others JSON. The type is set
    // even when the body is empty.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      verb == "PUT" || call.startsWith(QLatin1String("/box/documents")) ? QByteArray("application/octet-stream") : QByteArray("application/json"));
    if (authorised)
        request.setRawHeader("Authorization", "Bearer " + m_token);
    if (!bankingCredentials.isEmpty())
        request.setRawHeader("X-Banking-Credentials", bankingCredentials.toUtf8());
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // The extra authorities are added to the default ones rather than replacing them, so
        // publicly issued certificates stay valid.
        if (!m_extraCa.isEmpty())
            ssl.setCaCertificates(ssl.caCertificates() + m_extraCa);
        request.setSslConfiguration(ssl);
    }

    bool timedOut = false;
    // One manager serves all calls, which lets Qt reuse open connections.
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    QNetworkReply* reply = m_network->sendCustomRequest(request, verb, body);
    // Listed so that abort can find it. This is a list, not a single pointer, because a slot run
    // during the wait may start another call.
    m_running.append(reply);
    {
        QTimer stall;
        stall.setSingleShot(true);
        stall.setInterval(m_stallMs);
        // Each progress signal restarts the single-shot timer, so the limit applies to silence,
        // not to the whole duration: at 30000 ms a download of five minutes passes as long as no
        // gap reaches 30 seconds.
        auto moved = [this, &stall](qint64 done, qint64 total) {
            stall.start();
            emit loadProgress(done, total);
        };
        connect(reply, &QNetworkReply::downloadProgress, this, moved);
        connect(reply, &QNetworkReply::uploadProgress, this, moved);
        connect(&stall, &QTimer::timeout, this, [this, reply, &stall, &timedOut]() {
            QPointer<QNetworkReply> guard(reply);
            // The timer is handed out with the signal: a slot that starts it again gains another
            // period, which isActive shows below. The slots must therefore run directly, before
            // this line returns.
            emit timeout(reply, &stall);
            // Nobody asked to wait longer: give up.
            if (guard && guard->isRunning() && !stall.isActive()) {
                timedOut = true;
                guard->abort();
            }
        });
        stall.start();
        // Not a local QEventLoop: the application leaving its event loops
        // (QCoreApplication::exit ends every running loop and lets no new one
        // start) would end it while the reply still runs, and a request the
        // service has carried out would go unanswered. The call runs to its
        // end, bounded by the stall time and abort().
        while (reply->isRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
        stall.stop();
    }
    m_running.removeOne(reply);
    // True when abort had marked this reply. The mark is taken out here, and it is what tells a
    // cancelled call from a failed connection.
    const bool aborted = m_aborted.removeOne(reply);

    // Stays 0 when no HTTP answer arrived at all; the checks below use that as the sign of a dead
    // connection.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply may already be closed, and reading a closed device yields only a warning.
    if (reply->isOpen())
        answer.body = reply->readAll();
    const QNetworkReply::NetworkError netError = reply->error();
    const QString netText = reply->errorString();
    const QByteArray sha = reply->rawHeader("X-Content-SHA256");
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // Kept apart from the number because a missing header also reads as 0, which would make every
    // non-empty body without an announced length look incomplete.
    const bool hasLength = reply->header(QNetworkRequest::ContentLengthHeader).isValid();
    // The progress slots hold a reference to the stall timer, which no longer exists here. They
    // must be cut before control returns to an event loop, where the reply could still signal.
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();

    kx_logInfo(QStringLiteral("Cloud: %1 %2 -> %3").arg(QString::fromLatin1(verb), call).arg(status));

    // The order of these checks matters. Qt reports a network error for an aborted reply and for
    // 4xx and 5xx answers as well, so abort, timeout and the service's own error are sorted out
    // before the general network error.
    if (aborted) {
        answer.error = Error(ErrorType::Aborted, QStringLiteral("Die Übertragung wurde abgebrochen."));
        return answer;
    }
    if (timedOut) {
        answer.error = Error(ErrorType::Timeout, QStringLiteral("Die Verbindung zum Onlinedienst wurde unterbrochen."));
        return answer;
    }
    if (status >= 400) {
        // An error body is read up to 64 KB. When it lacks the expected fields, code stays empty
        // and the text falls back to one naming the status.
        const QJsonObject error = KLT::JsonReader::read(answer.body, 64 * 1024).document.object();
        const QString code = error.value(QStringLiteral("error")).toString();
        QString text = error.value(QStringLiteral("text")).toString().left(500);
        if (text.isEmpty())
            text = QStringLiteral("Der Onlinedienst antwortete mit dem Fehler %1.").arg(status);
        // The code in the body goes before the status: a 401 with "wrong-credentials" becomes
        // WrongCredentials, which loginLocal needs for its second try, while a bare 401 becomes
        // NotLoggedIn. An unknown code with another status stays Http.
        ErrorType type = ErrorType::Http;
        if (code == QLatin1String("wrong-credentials"))
            type = ErrorType::WrongCredentials;
        else if (code == QLatin1String("locked"))
            type = ErrorType::Locked;
        else if (code == QLatin1String("not-found"))
            type = ErrorType::NotFound;
        else if (code == QLatin1String("empty"))
            type = ErrorType::Empty;
        else if (status == 401 || code == QLatin1String("banking-session"))
            type = ErrorType::NotLoggedIn;
        // Only the account's own token ending logs out; an ended banking
        // session leaves the account logged in.
        if (type == ErrorType::NotLoggedIn && authorised && status == 401)
            dropLogin();
        answer.error = Error(type, text, status);
        return answer;
    }
    // Both parts are needed: a connection cut while the body arrives can leave status 200 together
    // with a network error.
    if (netError != QNetworkReply::NoError || status == 0) {
        // The service on this computer is gone (another program that ran it
        // ended): the next call starts it anew.
        if (local && status == 0) {
            m_localUrl.clear();
            dropLogin();
        }
        answer.error = Error(ErrorType::Network,
                             QStringLiteral("Keine Verbindung zum Onlinedienst: %1").arg(netText), status);
        return answer;
    }
    if (status < 200 || status > 299) {
        answer.error = Error(ErrorType::Http, QStringLiteral("Unerwartete Antwort des Onlinedienstes (%1).").arg(status), status);
        return answer;
    }
    // A half answer is no answer.
    if ((hasLength && announced != answer.body.size())
        || (!sha.isEmpty() && QCryptographicHash::hash(answer.body, QCryptographicHash::Sha256).toHex() != sha)) {
        answer.error = Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist unvollständig."), status);
        return answer;
    }
    if (expectJson) {
        const KLT::JsonReader::Result read = KLT::JsonReader::read(answer.body);
        const QJsonDocument& doc = read.document;
        // A top-level array is refused as well, since the callers look up named fields.
        if (!read || !doc.isObject()) {
            answer.error = Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."), status);
            return answer;
        }
        answer.json = doc.object();
    }
    return answer;
}

void kxCloudAccessManager::dropLogin()
{
    // Noted before the token is cleared. The signal comes last, so its slots already see the
    // logged-out state, and a repeated call with no token emits nothing.
    const bool was = !m_token.isEmpty();
    m_token.fill('\0');
    m_token.clear();
    m_tokenExpires = QDateTime();
    m_accountId.clear();
    m_accountName.clear();
    // What the account's calls answered goes with its login.
    m_lastFileLists.clear();
    m_lastFinanzenStatus.clear();
    m_lastDokaloStatus = 0;
    if (was)
        emit userLoggedOut();
}

kxCloudAccessManager::Error kxCloudAccessManager::isServerAvailable()
{
    const Answer a = send("GET", QStringLiteral("/ping"), {}, {}, false, true);
    // A server that answers the ping with JSON but names no service is not taken for the online
    // service.
    if (a.error.isOk() && a.json.value(QStringLiteral("service")).toString().isEmpty())
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
    return a.error;
}

kxCloudAccessManager::Error kxCloudAccessManager::login(const QString& name, const QString& password)
{
    // A login that is still valid ends before the new attempt and is not brought back if that
    // attempt fails.
    if (isLoggedIn())
        dropLogin();
    QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("name"), name},
                                                {QStringLiteral("password"), password}})
                          .toJson(QJsonDocument::Compact);
    const Answer a = send("POST", QStringLiteral("/login"), {}, body, false, true);
    body.fill('\0');
    if (!a.error.isOk())
        return a.error;
    const QByteArray token = a.json.value(QStringLiteral("token")).toString().toLatin1();
    const int expiresIn = a.json.value(QStringLiteral("expiresIn")).toInt();
    const QString id = a.json.value(QStringLiteral("accountId")).toString();
    // Checked before any member is set, so an incomplete answer leaves no half-made login. A token
    // under 16 characters counts as incomplete.
    if (token.size() < 16 || expiresIn <= 0 || id.isEmpty())
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
    m_token = token;
    // The lifetime becomes a point in time on this computer's clock: 3600 received at 12:00 UTC is
    // valid until 13:00. isLoggedIn compares in UTC too, so a change of time zone or summer time
    // does not shift it.
    m_tokenExpires = QDateTime::currentDateTimeUtc().addSecs(expiresIn);
    m_accountId = id;
    m_accountName = a.json.value(QStringLiteral("accountName")).toString();
    kx_logInfo(QStringLiteral("Cloud: angemeldet als Konto %1").arg(m_accountId));
    emit userLoggedIn();
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::logout()
{
    if (m_token.isEmpty())
        return Error();
    const Answer a = send("POST", QStringLiteral("/logout"), {}, {}, true, true);
    // Logged out here in any case: the token is dropped even when the service is gone.
    dropLogin();
    // NotLoggedIn counts as success because the wanted state is reached: the token had expired
    // here, or the service no longer accepted it. Other errors are reported although the local
    // login is gone.
    return a.error.type() == ErrorType::NotLoggedIn ? Error() : a.error;
}

kxCloudAccessManager::Error kxCloudAccessManager::renewLogin()
{
    const Answer a = send("POST", QStringLiteral("/session/renew"), {}, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    const int expiresIn = a.json.value(QStringLiteral("expiresIn")).toInt();
    if (expiresIn <= 0)
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
    // Only the expiry moves; the token stays the same. Since send refuses an expired login,
    // renewal has to happen before the old lifetime ends.
    m_tokenExpires = QDateTime::currentDateTimeUtc().addSecs(expiresIn);
    return Error();
}

bool kxCloudAccessManager::isLoggedIn() const
{
    return !m_token.isEmpty() && m_tokenExpires > QDateTime::currentDateTimeUtc();
}

kxCloudAccessManager::Error kxCloudAccessManager::identityStatus(int& status)
{
    status = 0;
    const Answer a = send("GET", QStringLiteral("/session"), {}, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    // The type is tested first because toInt would turn a missing field into 0, which could not be
    // told from a status of 0 that was really sent.
    if (!a.json.value(QStringLiteral("identityStatus")).isDouble())
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
    status = a.json.value(QStringLiteral("identityStatus")).toInt();
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::getFileId(int& id, const QString& path, const QString& taxType,
                                                             bool caseFile)
{
    // Stays -1 on every failure, so an old id in the caller's variable cannot be mistaken for an
    // answer.
    id = -1;
    // The service gets the name without folder and last suffix: "case.old.dat" is sent as
    // "case.old". The tax year is the program's current one, not one read from the file.
    const QJsonObject request{{QStringLiteral("fileName"), QFileInfo(path).completeBaseName()},
                              {QStringLiteral("taxType"), taxType},
                              {QStringLiteral("taxYear"), GlobalInst::instance().getSteuerjahr()},
                              {QStringLiteral("kind"), caseFile ? 1 : 0}};
    const Answer a = send("POST", QStringLiteral("/files"), {}, QJsonDocument(request).toJson(QJsonDocument::Compact),
                          true, true);
    if (!a.error.isOk())
        return a.error;
    const int answered = a.json.value(QStringLiteral("fileId")).toInt(-1);
    if (answered <= 0)
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
    id = answered;
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::loadFileList(QList<kxCloudFileInfo>& list, int filter,
                                                                int filterType)
{
    list.clear();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("filter"), QString::number(filter));
    query.addQueryItem(QStringLiteral("filterType"), QString::number(filterType));
    const Answer a = send("GET", QStringLiteral("/files"), query, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    const QJsonValue files = a.json.value(QStringLiteral("files"));
    if (!files.isArray())
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
    for (const QJsonValue& v : files.toArray()) {
        const kxCloudFileInfo info = kxCloudFileInfo::fromJson(v.toObject());
        if (!info.isValid()) {
            // One invalid entry rejects the whole answer, so the caller never takes a shortened
            // list for the full one.
            list.clear();
            return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
        }
        list.append(info);
    }
    // Kept per pair of filter and type, so lists for different filters do not replace each other.
    // A failed call leaves the last good list in place.
    m_lastFileLists.insert(qMakePair(filter, filterType), list);
    return Error();
}

QList<kxCloudFileInfo> kxCloudAccessManager::getLastFileList(int filter, int filterType) const
{
    // Asks only the memory, not the service; a pair that has not been loaded since the last logout
    // gives an empty list.
    return m_lastFileLists.value(qMakePair(filter, filterType));
}

kxCloudAccessManager::Error kxCloudAccessManager::fileInfo(int id, kxCloudFileInfo& info)
{
    info = kxCloudFileInfo();
    const Answer a = send("GET", QStringLiteral("/files/%1").arg(id), {}, {}, true, true);
    if (!a.error.isOk())
        return a.error;
    info = kxCloudFileInfo::fromJson(a.json);
    // The answer must be about the file asked for; a missing id reads as -1 and fails too. On this
    // error info still holds what was read, so callers must go by the returned error.
    if (info.fileId != id)
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Antwort des Onlinedienstes ist ungültig."));
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::upload(int id, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error(ErrorType::LocalFile, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
    // Hash, body and the size compared below all come from this one reading, so a change to the
    // file during the transfer cannot make them disagree.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Error(ErrorType::LocalFile, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sha256"),
                       QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    const Answer a = send("PUT", QStringLiteral("/files/%1/content").arg(id), query, bytes, true, true);
    if (!a.error.isOk())
        return a.error;
    // The store confirms what it holds; anything else is no upload.
    if (a.json.value(QStringLiteral("size")).toVariant().toLongLong() != bytes.size())
        return Error(ErrorType::InvalidAnswer, QStringLiteral("Die Datei kam unvollständig an."));
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::download(const kxCloudFileInfo& file, const QString& path)
{
    // The content is taken as raw bytes, hence no JSON. send has already compared it with the
    // announced length and hash, where the service supplied them.
    const Answer a = send("GET", QStringLiteral("/files/%1/content").arg(file.fileId), {}, {}, true, false);
    if (!a.error.isOk())
        return a.error;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(a.body) != a.body.size() || !out.commit())
        return Error(ErrorType::LocalFile, QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path));
    return Error();
}

kxCloudAccessManager::Error kxCloudAccessManager::deleteFile(int id)
{
    // The remembered lists are not touched: getLastFileList still shows the entry until
    // loadFileList runs again.
    return send("DELETE", QStringLiteral("/files/%1").arg(id), {}, {}, true, true).error;
}

kxCloudAccessManager::Error kxCloudAccessManager::lockFile(const kxCloudFileInfo& file, bool force)
{
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("force"), force}}).toJson(QJsonDocument::Compact);
    // The service decides on the lock; its refusal with the code "locked" arrives as
    // ErrorType::Locked.
    return send("POST", QStringLiteral("/files/%1/lock").arg(file.fileId), {}, body, true, true).error;
}

kxCloudAccessManager::Error kxCloudAccessManager::unlockFile(const kxCloudFileInfo& file)
{
    return send("DELETE", QStringLiteral("/files/%1/lock").arg(file.fileId), {}, {}, true, true).error;
}

void kxCloudAccessManager::abort()
{
    // Every transfer under way ends; each call reports its abort itself.
    const QList<QNetworkReply*> running = m_running;
    for (QNetworkReply* reply : running) {
        // The mark has to be set before reply->abort(), since send looks for it once the reply has
        // stopped, and it is set once even if abort is called repeatedly.
        if (!m_aborted.contains(reply))
            m_aborted.append(reply);
        reply->abort();
    }
}

kxCloudAccessManager::Error kxCloudAccessManager::getDebugInformation(QString& text) const
{
    // The text shows only whether a token is held, not its value. An expired token still appears
    // as "****", with "nein" for the login beside it.
    const QString token = m_token.isEmpty() ? QStringLiteral("-") : QStringLiteral("****");
    text = QStringLiteral("Dienst: %1\nInstallation: %2\nAngemeldet: %3\nKonto: %4 (%5)\nToken: %6\nGültig bis: %7\n")
               .arg(baseUrl().toString(), m_clientId, isLoggedIn() ? QStringLiteral("ja") : QStringLiteral("nein"),
                    m_accountName, m_accountId, token, m_tokenExpires.toString(Qt::ISODate));
    return Error();
}

#include "dienststate.h"

#include "dienstservices.h"

#include <platform/casefile/casepassword.h>
#include <platform/core/jsonreader.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <chrono>

#include <sys/stat.h>

namespace Dienst {

namespace {

const QString Api = QStringLiteral("/api/v1");
constexpr int MaxNameLength = 200;

QByteArray tokenKey(const QByteArray& token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

} // namespace

QByteArray newSecretHex()
{
    // The operating system's cryptographic source: tokens and session keys
    // must not be guessable.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QString newActivationCode()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QRandomGenerator* source = QRandomGenerator::system();
    QString code;
    for (int i = 0; i < 12; ++i) {
        if (i && i % 4 == 0)
            code += QLatin1Char('-');
        code += QLatin1Char(alphabet[source->bounded(int(sizeof(alphabet) - 1))]);
    }
    return code;
}

bool parseObject(const QByteArray& body, QJsonObject* out)
{
    const KLT::JsonReader::Result read = KLT::JsonReader::read(body, 32 * 1024 * 1024);
    if (!read || !read.document.isObject())
        return false;
    *out = read.document.object();
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile takes over the modes of the file it replaces: never others' rights.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void keepPrivate(const QString& dataDir)
{
    ::umask(077);
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDirIterator it(dataDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        QFile::setPermissions(path, info.isDir() ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

bool readObjectFile(const QString& path, QJsonObject* out)
{
    QFile file(path);
    if (!file.exists()) {
        *out = QJsonObject();
        return true;
    }
    return file.open(QIODevice::ReadOnly) && parseObject(file.readAll(), out);
}

bool isSafeId(const QString& id)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(id).hasMatch();
}

bool setAccount(const QString& dataDir, const QString& id, const QString& name, const QString& password,
                int identityStatus, QString* error)
{
    if (id.trimmed().isEmpty() || name.trimmed().isEmpty() || password.isEmpty()) {
        *error = QStringLiteral("Kennung, Name und Passwort dürfen nicht leer sein.");
        return false;
    }
    const QString path = QDir(dataDir).filePath(QStringLiteral("accounts.json"));
    QJsonObject root;
    QFile file(path);
    if (file.exists() && (!file.open(QIODevice::ReadOnly) || !parseObject(file.readAll(), &root))) {
        *error = QStringLiteral("Die Kontendatei ist beschädigt.");
        return false;
    }
    QJsonArray kept;
    for (const QJsonValue& v : root.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            continue;
        if (o.value(QStringLiteral("id")).toString() == id) {
            *error = QStringLiteral("Die Kennung %1 gehört schon einem anderen Konto.").arg(id);
            return false;
        }
        kept.append(o);
    }
    kept.append(QJsonObject{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("passwordHash"), CasePassword::makeVerifier(password)},
                            {QStringLiteral("identityStatus"), identityStatus}});
    root.insert(QStringLiteral("accounts"), kept);
    if (!writeFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented))) {
        *error = QStringLiteral("Die Kontendatei kann nicht geschrieben werden.");
        return false;
    }
    return true;
}

Reply jsonReply(int status, const QJsonObject& object)
{
    Reply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

Reply errorReply(int status, const QString& code, const QString& text)
{
    return jsonReply(status, QJsonObject{{QStringLiteral("error"), code}, {QStringLiteral("text"), text}});
}

State::State(const Options& options)
    : m_options(options),
      m_banking(std::make_unique<Banking>(options.dataDir, options.lockoutSeconds)),
      m_box(std::make_unique<DocumentBox>(options.dataDir, m_banking.get())),
      m_sending(std::make_unique<Sending>(options.dataDir, options.pendingMs)),
      m_retrieval(std::make_unique<Retrieval>(options.dataDir)),
      m_logins(5, options.lockoutSeconds)
{
    QDir().mkpath(QDir(m_options.dataDir).filePath(QStringLiteral("store")));
}

State::~State() = default;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Attempts::locked(const QString& key)
{
    auto it = m_tries.find(key);
    if (it == m_tries.end() || it->lockedUntilMs == 0)
        return false;
    if (steadyMs() < it->lockedUntilMs)
        return true;
    m_tries.erase(it); // the lock time is over: a fresh count
    return false;
}

void Attempts::failed(const QString& key)
{
    // Names tried are bounded, so a flood of made-up names holds no memory.
    if (m_tries.size() > 10000)
        m_tries.clear();
    Tries& t = m_tries[key];
    if (++t.failures >= m_limit)
        t.lockedUntilMs = steadyMs() + qint64(m_lockSeconds) * 1000;
}

Reply State::handle(const Request& request)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    QString account;
    const bool isLogin = request.path == Api + QStringLiteral("/login") && request.method == QLatin1String("POST");
    Reply reply = isLogin ? login(request, &account, lock) : route(request, &account);
    logCall(request, reply.status, account);
    return reply;
}

Reply State::route(const Request& request, QString* accountForLog)
{
    const QString& path = request.path;
    // The banking product's web page, reached by the user's browser.
    if (path == QLatin1String("/zelvanto") || path.startsWith(QLatin1String("/zelvanto/")))
        return m_banking->pageCall(request);
    if (!path.startsWith(Api + QLatin1Char('/')))
        return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
    const QString call = path.mid(Api.size());

    if (call == QLatin1String("/ping") && request.method == QLatin1String("GET"))
        return jsonReply(200, QJsonObject{{QStringLiteral("service"), QStringLiteral("dienst")}});
    if (call == QLatin1String("/news") && request.method == QLatin1String("GET"))
        return newsFeed(m_options.dataDir);

    const Session* found = sessionOf(request);
    if (!found)
        return errorReply(401, QStringLiteral("not-logged-in"), QStringLiteral("Nicht angemeldet."));
    const Session session = *found;
    *accountForLog = session.accountId;

    if (call == QLatin1String("/logout") && request.method == QLatin1String("POST")) {
        m_sessions.remove(tokenKey(request.authorization.mid(7)));
        return jsonReply(200, QJsonObject());
    }
    if (call == QLatin1String("/session") && request.method == QLatin1String("GET")) {
        QList<Account> accounts;
        QString error;
        readAccounts(&accounts, &error);
        const Account* account = findAccount(accounts, session.accountId);
        if (!account)
            return errorReply(401, QStringLiteral("not-logged-in"), QStringLiteral("Das Konto besteht nicht mehr."));
        return jsonReply(200, QJsonObject{{QStringLiteral("accountId"), account->id},
                                          {QStringLiteral("accountName"), account->name},
                                          {QStringLiteral("identityStatus"), account->identityStatus},
                                          {QStringLiteral("expiresIn"),
                                           int(QDateTime::currentDateTimeUtc().secsTo(session.expires))}});
    }
    if (call == QLatin1String("/session/renew") && request.method == QLatin1String("POST")) {
        Session& live = m_sessions[tokenKey(request.authorization.mid(7))];
        live.expires = QDateTime::currentDateTimeUtc().addSecs(m_options.tokenLifetimeSeconds);
        return jsonReply(200, QJsonObject{{QStringLiteral("expiresIn"), m_options.tokenLifetimeSeconds}});
    }
    if (call == QLatin1String("/files")) {
        if (request.method == QLatin1String("GET"))
            return listFiles(request, session);
        if (request.method == QLatin1String("POST"))
            return createFile(request, session);
    }
    if (call.startsWith(QLatin1String("/box/")) || call.startsWith(QLatin1String("/banking/"))
        || call.startsWith(QLatin1String("/sending/")) || call.startsWith(QLatin1String("/retrieval/"))) {
        QList<Account> accounts;
        QString error;
        readAccounts(&accounts, &error);
        const Account* account = findAccount(accounts, session.accountId);
        if (!account)
            return errorReply(401, QStringLiteral("not-logged-in"), QStringLiteral("Das Konto besteht nicht mehr."));
        const Caller caller{account->id, account->name};
        if (call.startsWith(QLatin1String("/box/")))
            return m_box->handle(request, call, caller);
        if (call.startsWith(QLatin1String("/banking/")))
            return m_banking->handle(request, call, caller);
        if (call.startsWith(QLatin1String("/retrieval/")))
            return m_retrieval->handle(request, call, caller);
        return m_sending->handle(request, call, caller);
    }
    static const QRegularExpression fileRe(QStringLiteral("^/files/([1-9][0-9]{0,8})(/content|/lock)?$"));
    const QRegularExpressionMatch m = fileRe.match(call);
    if (m.hasMatch())
        return fileCall(request, session, m.captured(1).toInt(), m.captured(2));
    return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
}

QString State::dummyVerifier(const QString& like)
{
    int iterations = CasePassword::DefaultIterations;
    const QStringList parts = like.split(QLatin1Char('$'));
    if (parts.size() == 4 && parts.at(1).toInt() >= CasePassword::MinIterations
        && parts.at(1).toInt() <= CasePassword::MaxIterations)
        iterations = parts.at(1).toInt();
    QString& dummy = m_dummies[iterations];
    if (dummy.isEmpty())
        dummy = CasePassword::makeVerifier(QString::fromLatin1(newSecretHex()), iterations);
    return dummy;
}

Reply State::login(const Request& request, QString* accountForLog, std::unique_lock<std::mutex>& lock)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Ungültige Anfrage."));
    const QString name = body.value(QStringLiteral("name")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (request.clientId.isEmpty() || request.clientId.size() > 64)
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Die Kennung des Rechners fehlt."));
    QList<Account> accounts;
    QString error;
    if (!readAccounts(&accounts, &error))
        return errorReply(500, QStringLiteral("accounts"), error);
    const QString nameKey = name.toCaseFolded();
    // After repeated wrong passwords the name is locked for a while, known
    // or not, so the lock tells nothing about which names exist either.
    if (m_logins.locked(nameKey))
        return errorReply(429, QStringLiteral("too-many-tries"),
                          QStringLiteral("Zu viele fehlgeschlagene Anmeldungen. Bitte versuchen Sie es in einigen "
                                         "Minuten erneut."));
    const Account* found = nullptr;
    for (const Account& a : accounts) {
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            found = &a;
    }
    // An unknown name is checked against a verifier of the same cost: the
    // answer takes as long as for a known name with a wrong password.
    const QString verifier = found ? found->passwordHash
                                   : dummyVerifier(accounts.isEmpty() ? QString() : accounts.first().passwordHash);
    const Account account = found ? *found : Account();
    lock.unlock();
    const bool right = CasePassword::matches(verifier, password) && found;
    lock.lock();
    // The same answer for an unknown name and a wrong password: the service
    // does not tell which names exist.
    if (!right) {
        m_logins.failed(nameKey);
        return errorReply(401, QStringLiteral("wrong-credentials"),
                          QStringLiteral("Benutzername oder Passwort ist falsch."));
    }
    m_logins.succeeded(nameKey);
    *accountForLog = account.id;
    const QByteArray token = newSecretHex();
    Session session;
    session.accountId = account.id;
    session.clientId = request.clientId;
    session.expires = QDateTime::currentDateTimeUtc().addSecs(m_options.tokenLifetimeSeconds);
    m_sessions.insert(tokenKey(token), session);
    return jsonReply(200, QJsonObject{{QStringLiteral("token"), QString::fromLatin1(token)},
                                      {QStringLiteral("expiresIn"), m_options.tokenLifetimeSeconds},
                                      {QStringLiteral("accountId"), account.id},
                                      {QStringLiteral("accountName"), account.name}});
}

const State::Session* State::sessionOf(const Request& request)
{
    if (!request.authorization.startsWith("Bearer "))
        return nullptr;
    const QByteArray key = tokenKey(request.authorization.mid(7));
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return nullptr;
    if (it->expires <= QDateTime::currentDateTimeUtc()) {
        m_sessions.erase(it);
        return nullptr;
    }
    // A token is bound to the installation that logged in with it.
    if (it->clientId != request.clientId)
        return nullptr;
    return &it.value();
}

bool State::sessionAlive(const QString& sessionKey) const
{
    auto it = m_sessions.constFind(sessionKey.toLatin1());
    return it != m_sessions.constEnd() && it->expires > QDateTime::currentDateTimeUtc();
}

bool State::readAccounts(QList<Account>* out, QString* error) const
{
    QFile file(QDir(m_options.dataDir).filePath(QStringLiteral("accounts.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Keine Konten eingerichtet.");
        return true;  // no accounts: every login is refused
    }
    QJsonObject root;
    if (!parseObject(file.readAll(), &root)) {
        *error = QStringLiteral("Die Kontendatei ist beschädigt.");
        return false;
    }
    const QJsonArray list = root.value(QStringLiteral("accounts")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        Account a;
        a.id = o.value(QStringLiteral("id")).toString();
        a.name = o.value(QStringLiteral("name")).toString();
        a.passwordHash = o.value(QStringLiteral("passwordHash")).toString();
        a.identityStatus = o.value(QStringLiteral("identityStatus")).toInt();
        if (!a.id.isEmpty() && !a.name.isEmpty())
            out->append(a);
    }
    return true;
}

const State::Account* State::findAccount(const QList<Account>& accounts, const QString& id) const
{
    for (const Account& a : accounts) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

bool State::loadIndex(QJsonObject* index) const
{
    QFile file(QDir(m_options.dataDir).filePath(QStringLiteral("store/index.json")));
    if (!file.exists()) {
        *index = QJsonObject{{QStringLiteral("nextId"), 1001}, {QStringLiteral("files"), QJsonArray()}};
        return true;
    }
    return file.open(QIODevice::ReadOnly) && parseObject(file.readAll(), index);
}

bool State::saveIndex(const QJsonObject& index) const
{
    return writeFileAtomically(QDir(m_options.dataDir).filePath(QStringLiteral("store/index.json")),
                               QJsonDocument(index).toJson(QJsonDocument::Indented));
}

QString State::contentPath(int fileId) const
{
    return QDir(m_options.dataDir).filePath(QStringLiteral("store/%1.bin").arg(fileId));
}

int State::lockStateOf(const QJsonObject& file) const
{
    const QJsonObject lock = file.value(QStringLiteral("lock")).toObject();
    if (lock.isEmpty())
        return 1;
    // A lock whose session has ended was never given back: still marked open.
    return sessionAlive(lock.value(QStringLiteral("session")).toString()) ? 2 : 3;
}

QJsonObject State::describe(const QJsonObject& file, const Session& session) const
{
    const QJsonObject lock = file.value(QStringLiteral("lock")).toObject();
    QJsonObject out = file;
    out.remove(QStringLiteral("lock"));
    out.remove(QStringLiteral("owner"));
    out.insert(QStringLiteral("lockState"), lockStateOf(file));
    out.insert(QStringLiteral("lockedFromMe"), !lock.isEmpty()
                   && lock.value(QStringLiteral("client")).toString() == session.clientId
                   && lock.value(QStringLiteral("account")).toString() == session.accountId);
    return out;
}

Reply State::listFiles(const Request& request, const Session& session)
{
    QJsonObject index;
    if (!loadIndex(&index))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    bool ok = true;
    const int filter = request.query.value(QStringLiteral("filter"), QStringLiteral("0")).toInt(&ok);
    bool okType = true;
    const int filterType = request.query.value(QStringLiteral("filterType"), QStringLiteral("3")).toInt(&okType);
    if (!ok || !okType || filter < 0 || filter > 2 || filterType < 0 || filterType > 3)
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Ungültiger Filter."));
    const QString taxType = request.query.value(QStringLiteral("taxType"));
    QJsonArray out;
    for (const QJsonValue& v : index.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = v.toObject();
        if (file.value(QStringLiteral("owner")).toString() != session.accountId)
            continue;
        const int kind = file.value(QStringLiteral("kind")).toInt(1);
        if (!(filterType & (kind == 0 ? 1 : 2)))
            continue;
        if (!taxType.isEmpty() && file.value(QStringLiteral("taxType")).toString() != taxType)
            continue;
        const QJsonObject described = describe(file, session);
        if (filter == 1 && !described.value(QStringLiteral("lockedFromMe")).toBool())
            continue;
        if (filter == 2 && file.value(QStringLiteral("size")).toInt(-1) < 0)
            continue;
        out.append(described);
    }
    return jsonReply(200, QJsonObject{{QStringLiteral("files"), out}});
}

Reply State::createFile(const Request& request, const Session& session)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Ungültige Anfrage."));
    const QString fileName = body.value(QStringLiteral("fileName")).toString();
    const QString taxType = body.value(QStringLiteral("taxType")).toString();
    const int kind = body.value(QStringLiteral("kind")).toInt(1);
    if (fileName.trimmed().isEmpty() || fileName.size() > MaxNameLength || (kind != 0 && kind != 1)
        || !QRegularExpression(QStringLiteral("^[A-Z]{0,8}$")).match(taxType).hasMatch())
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Ungültige Dateiangaben."));
    QJsonObject index;
    if (!loadIndex(&index))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QList<Account> accounts;
    QString error;
    readAccounts(&accounts, &error);
    const Account* account = findAccount(accounts, session.accountId);
    const int id = index.value(QStringLiteral("nextId")).toInt(1001);
    QJsonObject file{{QStringLiteral("fileId"), id},
                     {QStringLiteral("owner"), session.accountId},
                     {QStringLiteral("fileName"), fileName},
                     {QStringLiteral("taxType"), taxType},
                     {QStringLiteral("taxYear"), body.value(QStringLiteral("taxYear")).toInt()},
                     {QStringLiteral("kind"), kind},
                     {QStringLiteral("size"), -1},
                     {QStringLiteral("saveUserName"), account ? account->name : QString()},
                     {QStringLiteral("saveUserId"), session.accountId},
                     {QStringLiteral("modified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QJsonArray files = index.value(QStringLiteral("files")).toArray();
    files.append(file);
    index.insert(QStringLiteral("files"), files);
    index.insert(QStringLiteral("nextId"), id + 1);
    if (!saveIndex(index))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher kann nicht geschrieben werden."));
    return jsonReply(201, describe(file, session));
}

Reply State::fileCall(const Request& request, const Session& session, int fileId, const QString& tail)
{
    QJsonObject index;
    if (!loadIndex(&index))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Speicher ist beschädigt."));
    QJsonArray files = index.value(QStringLiteral("files")).toArray();
    int at = -1;
    for (int i = 0; i < files.size(); ++i) {
        if (files.at(i).toObject().value(QStringLiteral("fileId")).toInt() == fileId)
            at = i;
    }
    // Another account's file is answered like a missing one.
    if (at < 0 || files.at(at).toObject().value(QStringLiteral("owner")).toString() != session.accountId)
        return errorReply(404, QStringLiteral("not-found"), QStringLiteral("Die Datei wurde nicht gefunden."));
    QJsonObject file = files.at(at).toObject();
    const QJsonObject lock = file.value(QStringLiteral("lock")).toObject();
    const bool mine = !lock.isEmpty() && lock.value(QStringLiteral("client")).toString() == session.clientId;
    const int lockState = lockStateOf(file);
    const bool heldByOther = !lock.isEmpty() && !mine && lockState == 2;
    const QString& method = request.method;
    const Reply lockedReply = errorReply(409, QStringLiteral("locked"),
                                         QStringLiteral("Die Datei ist auf einem anderen Computer geöffnet."));

    auto store = [&]() -> bool {
        files.replace(at, file);
        index.insert(QStringLiteral("files"), files);
        return saveIndex(index);
    };
    const Reply storeFailed = errorReply(500, QStringLiteral("store"),
                                         QStringLiteral("Der Speicher kann nicht geschrieben werden."));

    if (tail.isEmpty() && method == QLatin1String("GET"))
        return jsonReply(200, describe(file, session));
    if (tail.isEmpty() && method == QLatin1String("DELETE")) {
        if (heldByOther)
            return lockedReply;
        files.removeAt(at);
        index.insert(QStringLiteral("files"), files);
        if (!saveIndex(index))
            return storeFailed;
        QFile::remove(contentPath(fileId));
        return jsonReply(200, QJsonObject());
    }
    if (tail == QLatin1String("/lock") && method == QLatin1String("POST")) {
        QJsonObject body;
        parseObject(request.body, &body);
        const bool force = body.value(QStringLiteral("force")).toBool();
        if (heldByOther || (lockState == 3 && !mine && !force))
            return lockedReply;
        const QString key = QString::fromLatin1(tokenKey(request.authorization.mid(7)));
        file.insert(QStringLiteral("lock"), QJsonObject{{QStringLiteral("account"), session.accountId},
                                                        {QStringLiteral("client"), session.clientId},
                                                        {QStringLiteral("session"), key}});
        if (!store())
            return storeFailed;
        return jsonReply(200, describe(file, session));
    }
    if (tail == QLatin1String("/lock") && method == QLatin1String("DELETE")) {
        if (lock.isEmpty())
            return jsonReply(200, describe(file, session));
        if (!mine)
            return lockedReply;
        file.remove(QStringLiteral("lock"));
        if (!store())
            return storeFailed;
        return jsonReply(200, describe(file, session));
    }
    if (tail == QLatin1String("/content") && method == QLatin1String("GET")) {
        if (file.value(QStringLiteral("size")).toInt(-1) < 0)
            return errorReply(404, QStringLiteral("empty"), QStringLiteral("Die Datei hat noch keinen Inhalt."));
        QFile content(contentPath(fileId));
        if (!content.open(QIODevice::ReadOnly))
            return errorReply(500, QStringLiteral("store"), QStringLiteral("Der Inhalt fehlt im Speicher."));
        Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = content.readAll();
        reply.sha256 = QCryptographicHash::hash(reply.body, QCryptographicHash::Sha256).toHex();
        return reply;
    }
    if (tail == QLatin1String("/content") && method == QLatin1String("PUT")) {
        if (heldByOther || (lockState == 3 && !mine))
            return lockedReply;
        const QByteArray sha = QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex();
        const QString expected = request.query.value(QStringLiteral("sha256"));
        if (!expected.isEmpty() && expected.toLatin1() != sha)
            return errorReply(400, QStringLiteral("incomplete"), QStringLiteral("Die Datei kam unvollständig an."));
        if (!writeFileAtomically(contentPath(fileId), request.body))
            return storeFailed;
        file.insert(QStringLiteral("size"), request.body.size());
        file.insert(QStringLiteral("sha256"), QString::fromLatin1(sha));
        file.insert(QStringLiteral("modified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        if (!store())
            return storeFailed;
        return jsonReply(200, describe(file, session));
    }
    return errorReply(405, QStringLiteral("method"), QStringLiteral("Aufruf nicht erlaubt."));
}

void State::logCall(const Request& request, int status, const QString& account) const
{
    // Method, address, account and answer only: never a body, a token or a password.
    QFile log(QDir(m_options.dataDir).filePath(QStringLiteral("calls.log")));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    QString path = request.path.left(300);
    for (QChar& c : path) {
        if (c.unicode() < 0x20 || c == QChar(0x7f) || c == QLatin1Char(' '))
            c = QLatin1Char('?');
    }
    const QString line = QStringLiteral("%1 %2 %3 account=%4 status=%5\n")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), request.method,
                                  path, account.isEmpty() ? QStringLiteral("-") : account)
                             .arg(status);
    log.write(line.toUtf8());
}

} // namespace Dienst

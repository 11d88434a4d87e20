/*
 * Answers requests against an account file, an in-memory session table and the parts that play the
 * separate services. handle holds one mutex, sends a POST login to login and the rest to route,
 * then logs the outcome. login checks the password and stores a session under the digest of a new
 * token; route finds that session again from the Authorization header before it passes a call on
 * with the caller's account. Accounts are read from disk again whenever they are needed, while
 * sessions live in memory, so a restart ends them.
 */
#include "dienststate.h"

#include "dienstservices.h"
#include "dienstwebapp.h"
#include "dienstwebpages.h"

#include <platform/casefile/casepassword.h>
#include <platform/core/jsonreader.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <sys/stat.h>

#include <chrono>

namespace Dienst {

namespace {

const QString Api = QStringLiteral("/api/v1");

// Sessions are filed under this digest, so the table never holds a token that could be presented
// as it stands. The hex form is plain ASCII and survives the trip to QString and back that route
// and sessionAlive make with it.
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
    // Eight words of 32 bits are 32 bytes, which become 64 hex characters.
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QString newActivationCode()
{
    // 24 letters and 8 digits make 32 characters. sizeof also counts the closing zero byte, hence
    // the minus one below: bounded(32) yields 0 to 31 and never picks that byte.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QRandomGenerator* source = QRandomGenerator::system();
    QString code;
    for (int i = 0; i < 12; ++i) {
        // The hyphen goes in before characters 4 and 8, not before character 0, so the result has
        // 14 characters, in the form ABCD-EFGH-JKLM.
        if (i && i % 4 == 0)
            code += QLatin1Char('-');
        code += QLatin1Char(alphabet[source->bounded(int(sizeof(alphabet) - 1))]);
    }
    return code;
}

// Valid JSON whose top level is an array or a plain value is refused like broken JSON. On false,
// out keeps what it held before.
bool parseObject(const QByteArray& body, QJsonObject* out)
{
    // The bound passed is 32 MiB, or 33554432 bytes.
    const KLT::JsonReader::Result read = KLT::JsonReader::read(body, 32 * 1024 * 1024);
    if (!read || !read.document.isObject())
        return false;
    *out = read.document.object();
    return true;
}

// The narrowing runs after the write, so false can also mean that the new content is in place but
// its rights could not be narrowed.
bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    // A replaced file keeps the modes of the old one: never others' rights.
    return KltSafeFile::write(path, bytes) && KltPrivateFiles::narrowFile(path);
}

// The umask holds for the whole process and shapes files created later (0666 becomes 0600, 0777
// becomes 0700); the walk below deals with what already exists. Call it before other code creates
// files in the folder.
void keepPrivate(const QString& dataDir)
{
    ::umask(077);
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Without Hidden the walk would pass over names that begin with a dot.
    QDirIterator it(dataDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Setting permissions through a link would change its target, which may lie outside the
        // data folder.
        if (info.isSymLink())
            continue;
        // A folder needs the execute bit to be entered; a file loses it here.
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

// Neither a dot nor a slash is in the permitted set, so an id such as ../x fails and cannot lead
// out of the folder. An empty id fails too.
bool isSafeId(const QString& id)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(id).hasMatch();
}

// Reads the whole file, changes one entry and writes everything back, without taking the mutex of
// State. Sessions are left alone: if a name gets a new id, calls that look up the old id answer
// 401. error is set only when the result is false.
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
    // A missing file is the normal first run and starts from an empty root. One that exists but
    // cannot be read stops here, so the accounts in it are not overwritten by a list of one.
    if (file.exists() && (!file.open(QIODevice::ReadOnly) || !parseObject(file.readAll(), &root))) {
        *error = QStringLiteral("Die Kontendatei ist beschädigt.");
        return false;
    }
    QJsonArray kept;
    for (const QJsonValue& v : root.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject o = v.toObject();
        // The name is compared before the id, so an account may be replaced under its own id. With
        // a1/Anna stored, a1/anna replaces it, a2/Anna replaces it under a new id, and a1/Bert is
        // refused as a clash.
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
    // Inserting into the root that was read keeps its other top-level keys.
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

// The code is a fixed word that a program can compare; the text is the sentence to show to the
// user.
Reply errorReply(int status, const QString& code, const QString& text)
{
    return jsonReply(status, QJsonObject{{QStringLiteral("error"), code}, {QStringLiteral("text"), text}});
}

// Members are built in the order the header declares them, not the order written here. m_banking
// must therefore stay declared before m_box, which takes its pointer, and m_cases before m_webApp,
// which refers to it. The callback reads m_sessions without locking, because the case store is
// called while handle already holds the mutex. Five failed logins lock a name.
State::State(const Options& options)
    : m_options(options),
      m_banking(std::make_unique<Banking>(options.dataDir, options.lockoutSeconds)),
      m_box(std::make_unique<DocumentBox>(options.dataDir, m_banking.get())),
      m_sending(std::make_unique<Sending>(options.dataDir, options.pendingMs)),
      m_retrieval(std::make_unique<Retrieval>(options.dataDir)),
      m_cases(std::make_unique<CaseStore>(options.dataDir,
                                          [this](const QString& key) { return sessionAlive(key); })),
      m_webApp(std::make_unique<WebApp>(*m_cases)),
      m_logins(5, options.lockoutSeconds)
{
}

// Defined here, where the parts are complete types; the header only declares them, and unique_ptr
// cannot delete an incomplete type.
State::~State() = default;

// A change of the system's date does not move this clock. Its values mean something only when
// compared with each other inside one run.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A key with some failures but still below the limit has lockedUntilMs 0 and counts as open. An
// expired lock is removed here, so the next failure starts at one again.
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
    // With a limit of 5 and 300 seconds, the fifth failure in a row sets the end to now plus
    // 300000 ms. The widening to qint64 comes before the multiplication, so long lock times do not
    // overflow an int.
    if (++t.failures >= m_limit)
        t.lockedUntilMs = steadyMs() + qint64(m_lockSeconds) * 1000;
}

Reply State::handle(const Request& request)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    QString account;
    // Only POST is a login. A GET on the same address goes through route, which asks for a session
    // first and then answers 404.
    const bool isLogin = request.path == Api + QStringLiteral("/login") && request.method == QLatin1String("POST");
    // login receives the lock itself because it lets go of it for a time; route runs with it held
    // from start to end.
    Reply reply = isLogin ? login(request, &account, lock) : route(request, &account);
    logCall(request, reply.status, account);
    return reply;
}

// The order decides who gets in: what stands above the sessionOf call is open to anyone, what
// stands below needs a valid session. accountForLog stays empty for the open calls, which the log
// shows as a dash.
Reply State::route(const Request& request, QString* accountForLog)
{
    const QString& path = request.path;
    // The banking product's web page, reached by the user's browser.
    if (path == QLatin1String("/zelvanto") || path.startsWith(QLatin1String("/zelvanto/")))
        return m_banking->pageCall(request);
    // The products' own pages and the terms, for anyone's browser.
    if (path == QLatin1String("/seiten/umfrage") && request.method == QLatin1String("POST"))
        return surveyAnswer(request, m_options.dataDir);
    // The survey's POST has to be tested before this prefix, which would otherwise take it as
    // well.
    if (path.startsWith(QLatin1String("/seiten/")))
        return webPage(request);
    // The cloud store's web application at the service's own address.
    if (WebApp::isWebAppPath(path))
        return m_webApp->handle(request);
    if (!path.startsWith(Api + QLatin1Char('/')))
        return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
    // The leading slash stays: /api/v1/ping becomes /ping.
    const QString call = path.mid(Api.size());

    if (call == QLatin1String("/ping") && request.method == QLatin1String("GET"))
        return jsonReply(200, QJsonObject{{QStringLiteral("service"), QStringLiteral("dienst")}});
    if (call == QLatin1String("/news") && request.method == QLatin1String("GET"))
        return newsFeed(m_options.dataDir);
    if (call.startsWith(QLatin1String("/pages/")))
        return webPageAddress(request, call.mid(7));

    // found points into m_sessions. It is copied just below, so that logout can remove the entry
    // while the rest goes on with the copy.
    const Session* found = sessionOf(request);
    if (!found)
        return errorReply(401, QStringLiteral("not-logged-in"), QStringLiteral("Nicht angemeldet."));
    const Session session = *found;
    *accountForLog = session.accountId;

    if (call == QLatin1String("/logout") && request.method == QLatin1String("POST")) {
        // sessionOf has already checked for the seven characters of "Bearer ", so mid(7) is
        // exactly the token.
        m_sessions.remove(tokenKey(request.authorization.mid(7)));
        return jsonReply(200, QJsonObject());
    }
    if (call == QLatin1String("/session") && request.method == QLatin1String("GET")) {
        QList<Account> accounts;
        QString error;
        // The result is not tested: a damaged file leaves the list empty, no account is found, and
        // the answer is the same 401 as for an account deleted since the login.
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
        // The operator would create a missing entry, but sessionOf has just found this one under
        // the same lock. The token stays the same and the time starts afresh: renewed after 3000
        // of 3600 seconds, it has 3600 left, not 4200.
        Session& live = m_sessions[tokenKey(request.authorization.mid(7))];
        live.expires = QDateTime::currentDateTimeUtc().addSecs(m_options.tokenLifetimeSeconds);
        return jsonReply(200, QJsonObject{{QStringLiteral("expiresIn"), m_options.tokenLifetimeSeconds}});
    }
    if (call == QLatin1String("/webapp/ticket") && request.method == QLatin1String("POST")) {
        QList<Account> accounts;
        QString error;
        readAccounts(&accounts, &error);
        const Account* account = findAccount(accounts, session.accountId);
        if (!account)
            return errorReply(401, QStringLiteral("not-logged-in"), QStringLiteral("Das Konto besteht nicht mehr."));
        return m_webApp->ticket(Caller{account->id, account->name, session.clientId});
    }
    if (call == QLatin1String("/files") || call.startsWith(QLatin1String("/files/"))) {
        QList<Account> accounts;
        QString error;
        readAccounts(&accounts, &error);
        const Account* account = findAccount(accounts, session.accountId);
        // The session's key goes along, in the form sessionAlive expects, so the case store can
        // ask later whether that session still lives. An account no longer in the file leaves the
        // name empty.
        const Caller caller{session.accountId, account ? account->name : QString(), session.clientId,
                            QString::fromLatin1(tokenKey(request.authorization.mid(7)))};
        return m_cases->handle(request, call, caller);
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
        // What is left of the four prefixes is /sending/. A prefix added to the condition above
        // needs its own branch before this line, or it ends up here.
        return m_sending->handle(request, call, caller);
    }
    return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
}

// Takes the cost from a real verifier, whose four parts are separated by $ with the iteration
// count second. Any other shape, or a count outside the permitted range, falls back to the default
// count.
QString State::dummyVerifier(const QString& like)
{
    int iterations = CasePassword::DefaultIterations;
    const QStringList parts = like.split(QLatin1Char('$'));
    if (parts.size() == 4 && parts.at(1).toInt() >= CasePassword::MinIterations
        && parts.at(1).toInt() <= CasePassword::MaxIterations)
        iterations = parts.at(1).toInt();
    // Making a verifier costs a full hash, so one is kept for each iteration count and only the
    // first unknown name pays for it. The random password behind it is thrown away.
    QString& dummy = m_dummies[iterations];
    if (dummy.isEmpty())
        dummy = CasePassword::makeVerifier(QString::fromLatin1(newSecretHex()), iterations);
    return dummy;
}

// The lock comes in held and is held again on each return, since handle still writes the log under
// it. The early returns all lie before the unlock.
Reply State::login(const Request& request, QString* accountForLog, std::unique_lock<std::mutex>& lock)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Ungültige Anfrage."));
    const QString name = body.value(QStringLiteral("name")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    // The session is bound to this value, so a login without it would have nothing to be compared
    // with later.
    if (request.clientId.isEmpty() || request.clientId.size() > 64)
        return errorReply(400, QStringLiteral("bad-request"), QStringLiteral("Die Kennung des Rechners fehlt."));
    QList<Account> accounts;
    QString error;
    // Only a damaged file ends here. A missing one gives an empty list, and the login runs on to
    // the ordinary 401.
    if (!readAccounts(&accounts, &error))
        return errorReply(500, QStringLiteral("accounts"), error);
    // Folding makes Anna and ANNA share one count, in line with the comparison below that ignores
    // letter case.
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
    // From here to the next lock only local values and the request are touched. m_logins and
    // m_sessions must stay out of this stretch, as other calls may be changing them.
    lock.unlock();
    // The hash has to come first: with found in front, an unknown name would skip it and answer
    // noticeably faster.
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
    // The token itself leaves in this reply only; the table keeps its digest.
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

// The pointer is good until m_sessions next changes. A token sent with another client id is
// refused but its session stays, so the installation that owns it can go on working.
const State::Session* State::sessionOf(const Request& request)
{
    if (!request.authorization.startsWith("Bearer "))
        return nullptr;
    const QByteArray key = tokenKey(request.authorization.mid(7));
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return nullptr;
    // The session is already over at the exact moment of expiry; sessionAlive draws the same
    // boundary with its greater-than. An expired entry is dropped when it is presented.
    if (it->expires <= QDateTime::currentDateTimeUtc()) {
        m_sessions.erase(it);
        return nullptr;
    }
    // A token is bound to the installation that logged in with it.
    if (it->clientId != request.clientId)
        return nullptr;
    return &it.value();
}

// Takes the stored key, not the token, and does not compare the client id. Being const, it leaves
// expired entries in place.
bool State::sessionAlive(const QString& sessionKey) const
{
    auto it = m_sessions.constFind(sessionKey.toLatin1());
    return it != m_sessions.constEnd() && it->expires > QDateTime::currentDateTimeUtc();
}

// Go by the return value, not by error: a file that cannot be opened sets error and still returns
// true with nothing added. Accounts are appended, so out should come in empty.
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
        // Entries without an id or a name are passed over, so a login with an empty name finds no
        // account.
        if (!a.id.isEmpty() && !a.name.isEmpty())
            out->append(a);
    }
    return true;
}

// Ids must match exactly, including letter case. The pointer leads into the list passed in, which
// has to outlive it and stay unchanged.
const State::Account* State::findAccount(const QList<Account>& accounts, const QString& id) const
{
    for (const Account& a : accounts) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

void State::logCall(const Request& request, int status, const QString& account) const
{
    // Method, address, account and answer only: never a body, a token or a password.
    QFile log(QDir(m_options.dataDir).filePath(QStringLiteral("calls.log")));
    // A log that cannot be opened is passed over silently; the caller still gets its reply.
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    // The cut keeps log lines short, and the replacement keeps a path from starting a new line or
    // shifting the fields: "/a b" is logged as "/a?b".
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

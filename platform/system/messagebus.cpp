/*
 * Passes named messages and their replies between processes of one user over local sockets. The
 * receiving side calls listen(), which binds a socket named after a name and its process id in a
 * private folder; onNewConnection() takes the peer's identity from the kernel, and onReadyRead()
 * cuts frames out of the stream, checks the sender rule, calls the handler and writes the reply.
 * The sending side finds sockets with endpoints() and calls send(), which blocks until a reply or
 * a timeout. Rules, known peers and the handler belong in place before messages arrive, as a
 * message without a rule is refused.
 */
#include "messagebus.h"

#include "log.h"
#include "wmregistry.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace KltPlatformApi {

namespace {

constexpr quint32 frameMagic = 0x51574D42; // "QWMB"
constexpr quint16 frameVersion = 1;
constexpr quint8 kindRequest = 1;
constexpr quint8 kindReply = 2;
constexpr quint8 replyAnswered = 0;
constexpr quint8 replyRefused = 1;

std::atomic<MessageBus::CredentialsReader> g_reader{nullptr};

// SO_PEERCRED yields the ids the kernel noted for the peer when the connection was made; nothing
// the peer sends can alter them. On failure c stays as constructed, and the caller tests it with
// isValid().
PeerCredentials kernelCredentials(qintptr descriptor)
{
    PeerCredentials c;
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (descriptor >= 0 && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0
        && len == sizeof(cred)) {
        c.pid = cred.pid;
        c.uid = cred.uid;
        c.gid = cred.gid;
    }
    return c;
}

// Puts the body's length in front as four bytes, high byte first: a body of 300 bytes starts with
// 0, 0, 1, 44 and gives 304 bytes. takeFrame() undoes it.
QByteArray withLength(const QByteArray& body)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

// The field order is the contract with onReadyRead(), which also reads the name's length at a
// fixed offset: a field put before the name would shift it. The stream version is pinned so that
// different Qt releases write the same bytes.
QByteArray encodeRequest(quint32 id, const QString& name, quint32 wParam, qint64 lParam,
                         const QByteArray& payload)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << frameMagic << frameVersion << kindRequest << id << name << wParam << lParam << payload;
    return withLength(body);
}

QByteArray encodeReply(quint8 status, qint64 result, const QByteArray& payload)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << frameMagic << frameVersion << kindReply << status << result << payload;
    return withLength(body);
}

// Takes one whole frame off the front of the buffer. Answers 1 with a frame,
// 0 when more bytes are needed, -1 when the buffer cannot be a frame.
int takeFrame(QByteArray& buffer, QByteArray& body)
{
    if (buffer.size() < 4)
        return 0;
    const quint32 len = qFromBigEndian<quint32>(buffer.constData());
    // Checked before waiting for the body, so an absurd length ends the exchange at once instead
    // of letting the buffer fill.
    if (len == 0 || len > quint32(MessageBus::maxFrameSize))
        return -1;
    if (quint32(buffer.size()) - 4 < len)
        return 0;
    // With a length of 300 and 310 bytes buffered, the body is bytes 4 to 303 and 6 bytes stay as
    // the start of the next frame.
    body = buffer.mid(4, int(len));
    buffer.remove(0, int(len) + 4);
    return 1;
}

bool readHeader(QDataStream& in, quint8 expectedKind)
{
    quint32 magic = 0;
    quint16 version = 0;
    quint8 kind = 0;
    in >> magic >> version >> kind;
    return in.status() == QDataStream::Ok && magic == frameMagic && version == frameVersion
           && kind == expectedKind;
}

bool isRunning(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

QString roleText(PeerRole role)
{
    switch (role) {
    case PeerRole::SameUser: return QStringLiteral("Benutzer");
    case PeerRole::ProgramInstance: return QStringLiteral("Programminstanz");
    case PeerRole::ClientManagement: return QStringLiteral("Mandantenverwaltung");
    case PeerRole::AssociationPlatform: return QStringLiteral("Vereinsplattform");
    case PeerRole::AssociationConnector: return QStringLiteral("Vereinsconnector");
    }
    return QString();
}

} // namespace

MessageBus::MessageBus(QObject* parent) : QObject(parent)
{
    // The own executable is the first entry, so a second process of the same program passes the
    // ProgramInstance rule without further setup.
    const QString self = executableOf(::getpid());
    if (!self.isEmpty())
        m_instanceExecutables << self;
}

MessageBus::~MessageBus() { close(); }

namespace {

// Whether dir can hold the bus folder: a real folder of this user that no
// one else may write in (who may write in it may move the bus folder away).
// A missing one is made private.
bool isPrivateBase(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(dir);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails the S_ISDIR
    // test below.
    if (::lstat(native.constData(), &st) != 0) {
        // Parents come from mkpath, the last folder from mkdir with mode 0700. EEXIST is accepted
        // because another process may create it in between; the second lstat then fetches what the
        // checks below judge.
        if (errno != ENOENT || !QDir().mkpath(QFileInfo(dir).absolutePath())
            || (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) || ::lstat(native.constData(), &st) != 0)
            return false;
    }
    // 022 masks the write bits of group and others: mode 0755 passes, 0775 leaves 020 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

} // namespace

QString MessageBus::defaultFolder()
{
    // The session's runtime folder; without one a folder of this user in
    // the temporary folder; when another user holds that name, a folder in
    // the user's own cache.
    const QStringList bases{QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                            QDir::tempPath() + QStringLiteral("/runtime-%1").arg(::getuid()),
                            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                + QStringLiteral("/quon-runtime")};
    // The first base that passes wins, and listen() and endpoints() both come here when given no
    // folder, so the two sides meet in the same place as long as the order stays the same. The
    // check itself creates a missing base.
    for (const QString& base : bases) {
        if (isPrivateBase(base))
            return base + QStringLiteral("/quon-bus");
    }
    return bases.last() + QStringLiteral("/quon-bus");
}

// Run by both listen() and sendUnchecked(). A missing folder is created, then type and owner are
// checked before the rights are narrowed, as chmod follows a symbolic link and should not reach a
// foreign target.
BusResult MessageBus::ensureFolder(const QString& folder)
{
    BusResult r;
    if (folder.isEmpty()) {
        r.error = QStringLiteral("Kein Ordner für den Nachrichtenaustausch angegeben.");
        return r;
    }
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (!QDir().mkpath(folder)) {
            r.error = QStringLiteral("Der Ordner %1 für den Nachrichtenaustausch kann nicht angelegt werden.").arg(folder);
            return r;
        }
        if (::lstat(native.constData(), &st) != 0) {
            r.error = QStringLiteral("Der Ordner %1 für den Nachrichtenaustausch fehlt.").arg(folder);
            return r;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        r.error = QStringLiteral("%1 ist kein Ordner; der Nachrichtenaustausch ist nicht möglich.").arg(folder);
        return r;
    }
    if (st.st_uid != ::getuid()) {
        r.error = QStringLiteral("Der Ordner %1 gehört einem anderen Benutzer; der Nachrichtenaustausch ist nicht möglich.").arg(folder);
        return r;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        r.error = QStringLiteral("Die Rechte des Ordners %1 lassen sich nicht einschränken.").arg(folder);
        return r;
    }
    r.ok = true;
    return r;
}

BusResult MessageBus::listen(const QString& name, const QString& folder)
{
    // Runs before the name is checked, so even a failed call ends the earlier listening and its
    // connections.
    close();
    BusResult r;
    // A slash would lead out of the folder, and the dot separates name and process id in the
    // socket's file name.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('.'))) {
        r.error = QStringLiteral("Ungültiger Name für den Nachrichtenaustausch: %1").arg(name);
        return r;
    }
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    r = ensureFolder(dir);
    if (!r)
        return r;

    // Sockets of dead processes of that name are left-overs of a crash.
    const QDir d(dir);
    const QStringList entries = d.entryList({name + QStringLiteral(".*")}, QDir::System | QDir::Files);
    for (const QString& entry : entries) {
        // For the name "app" the entry "app.4711" is cut after four characters, leaving 4711;
        // entries whose rest is no number are left alone. The own id is removed too, as listen()
        // below needs that file name free.
        bool isPid = false;
        const qint64 pid = entry.mid(name.size() + 1).toLongLong(&isPid);
        if (isPid && (pid == ::getpid() || !isRunning(pid)))
            QLocalServer::removeServer(d.filePath(entry));
    }

    const QString path = d.filePath(QStringLiteral("%1.%2").arg(name).arg(::getpid()));
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        r.ok = false;
        r.error = QStringLiteral("Der Nachrichtenaustausch kann nicht gestartet werden: %1").arg(server->errorString());
        delete server;
        return r;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    m_server = server;
    m_endpoint = path;
    connect(m_server, &QLocalServer::newConnection, this, &MessageBus::onNewConnection);
    r.ok = true;
    return r;
}

bool MessageBus::isListening() const { return m_server && m_server->isListening(); }

QString MessageBus::endpoint() const { return m_endpoint; }

void MessageBus::close()
{
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QLocalSocket* s : sockets) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    if (m_server) {
        m_server->close();
        // The accepted sockets are children of the server and go with it at once, also when a
        // handler called close(); onReadyRead() tests its guard for that.
        delete m_server;
        m_server = nullptr;
    }
    m_endpoint.clear();
}

void MessageBus::setHandler(Handler handler) { m_handler = std::move(handler); }

void MessageBus::setSenderRule(const QString& messageName, PeerRole role)
{
    // Names are matched without regard to case: acceptsSender() turns them to upper case as well.
    // A later rule for the same name replaces the earlier one.
    m_rules.insert(messageName.toUpper(), role);
}

void MessageBus::clearSenderRules() { m_rules.clear(); }

void MessageBus::setKnownPeer(PeerRole role, qint64 pid)
{
    if (pid > 0)
        m_knownPeers.insert(int(role), pid);
    else
        m_knownPeers.remove(int(role));
}

qint64 MessageBus::knownPeer(PeerRole role) const { return m_knownPeers.value(int(role), 0); }

void MessageBus::setInstanceExecutables(const QStringList& paths)
{
    // Replaces the list, the constructor's own entry included, so a caller who still wants it must
    // pass it. Canonical paths let a start through a symbolic link match.
    m_instanceExecutables.clear();
    for (const QString& p : paths)
        m_instanceExecutables << canonical(p);
}

QStringList MessageBus::instanceExecutables() const { return m_instanceExecutables; }

bool MessageBus::acceptsSender(const QString& messageName, const PeerCredentials& sender,
                               const QString& senderExecutable, QString* reason) const
{
    auto refuse = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (!sender.isValid())
        return refuse(QStringLiteral("Der Absender ist unbekannt."));
    if (sender.uid != qint64(::getuid()))
        return refuse(QStringLiteral("Der Absender gehört einem anderen Benutzer."));
    const auto it = m_rules.constFind(messageName.toUpper());
    // No rule means refusal, so a new message needs a setSenderRule() call before it gets through.
    if (it == m_rules.constEnd())
        return refuse(QStringLiteral("Für die Nachricht gilt keine Absenderregel."));
    const PeerRole role = it.value();
    switch (role) {
    case PeerRole::SameUser:
        return true;
    case PeerRole::ProgramInstance:
        if (!senderExecutable.isEmpty() && m_instanceExecutables.contains(canonical(senderExecutable)))
            return true;
        return refuse(QStringLiteral("Der Absender ist keine Instanz dieses Programms."));
    case PeerRole::ClientManagement:
    case PeerRole::AssociationPlatform:
    case PeerRole::AssociationConnector: {
        // knownPeer() gives 0 until setKnownPeer() was called, which matches nobody. With 4711
        // known, a message from process 4712 is refused even if it runs the same program.
        const qint64 known = knownPeer(role);
        if (known > 0 && known == sender.pid)
            return true;
        return refuse(QStringLiteral("Der Absender ist nicht die bekannte %1.").arg(roleText(role)));
    }
    }
    return refuse(QString());
}

void MessageBus::setCredentialsReader(CredentialsReader reader) { g_reader.store(reader); }

PeerCredentials MessageBus::readCredentials(qintptr descriptor)
{
    const CredentialsReader reader = g_reader.load();
    return reader ? reader(descriptor) : kernelCredentials(descriptor);
}

// Resolves the kernel's link to the program file; empty when the process has ended or its link may
// not be read, and acceptsSender() then refuses the ProgramInstance role.
QString MessageBus::executableOf(qint64 pid)
{
    if (pid <= 0)
        return QString();
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

void MessageBus::onNewConnection()
{
    // m_server is tested at each turn because onReadyRead() below can run a handler that calls
    // close().
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        Connection c;
        c.credentials = readCredentials(socket->socketDescriptor());
        if (!c.credentials.isValid() || c.credentials.uid != qint64(::getuid())) {
            // Another user's process gets nothing, not even an answer.
            kx_logWarning(QStringLiteral("Nachrichtenaustausch: Verbindung von Prozess %1 (Benutzer %2) abgewiesen.")
                              .arg(c.credentials.pid)
                              .arg(c.credentials.uid));
            emit messageRefused(QString(), c.credentials.pid,
                                QStringLiteral("Der Absender gehört einem anderen Benutzer."));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        c.executable = executableOf(c.credentials.pid);
        // One more byte than a connection may hold, so that a full buffer
        // shows as too much input.
        socket->setReadBufferSize(maxPendingInput + 1);
        // Entered before the slots are connected, since onReadyRead() ignores a socket it cannot
        // find in the table.
        m_connections.insert(socket, c);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The paths that end a connection themselves erase its entry before abort(); this slot
        // then finds nothing and leaves the deletion to them.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (m_connections.remove(socket))
                socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected may bring no further signal, so they
        // are handled now.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

QString MessageBus::nameForLog(const QString& messageName)
{
    if (messageName.size() <= logNameLength)
        return messageName;
    return messageName.left(logNameLength) + QStringLiteral("… (%1 Zeichen)").arg(messageName.size());
}

void MessageBus::onReadyRead(QLocalSocket* socket)
{
    // A handler may destroy the socket; the guard turns null then, while the raw pointer would
    // dangle.
    QPointer<QLocalSocket> guard(socket);
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Takes what arrived; false (and the connection ended) when more input
    // waits than a connection may hold, or more answers than it may owe: a
    // sender that does not wait for its answers.
    auto takeInput = [this, socket](QHash<QLocalSocket*, Connection>::iterator at) {
        at->buffer += socket->readAll();
        if (at->buffer.size() <= maxPendingInput && socket->bytesToWrite() <= maxPendingInput)
            return true;
        kx_logWarning(QStringLiteral("Nachrichtenaustausch: zu viele unbeantwortete Daten von Prozess %1, Verbindung beendet.")
                          .arg(at->credentials.pid));
        m_connections.erase(at);
        socket->abort();
        socket->deleteLater();
        return false;
    };
    if (!takeInput(it))
        return;
    // A handler may run an event loop (a message box); frames that arrive
    // meanwhile wait, in the socket's buffer of bounded size (the signal
    // that brought us here is not sent again while we are in it) or in
    // ours, and are answered in order afterwards.
    if (socket->property("quonBusBusy").toBool())
        return;
    socket->setProperty("quonBusBusy", true);
    for (;;) {
        // Looked up anew at each turn: a handler may have added or removed connections, which can
        // invalidate the iterator.
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        if (!takeInput(it))
            return;
        QByteArray body;
        const int got = takeFrame(it->buffer, body);
        if (got == 0)
            break;
        // After a wrong length there is no way to find the next frame's start, so the connection
        // ends.
        if (got < 0) {
            kx_logWarning(QStringLiteral("Nachrichtenaustausch: ungültige Daten von Prozess %1, Verbindung beendet.")
                              .arg(it->credentials.pid));
            m_connections.erase(it);
            socket->abort();
            socket->deleteLater();
            return;
        }
        QDataStream in(body);
        in.setVersion(QDataStream::Qt_5_15);
        BusMessage msg;
        // Read to get past the field and otherwise unused: msg.id is taken from the name on this
        // side.
        quint32 senderId = 0;
        // The name's length in bytes stands after header and id; a name
        // longer than the limit is not even read.
        const bool nameFits = body.size() >= 15 && qFromBigEndian<quint32>(body.constData() + 11) <= quint32(2 * maxNameLength);
        // Magic 4, version 2, kind 1 and id 4 bytes make the offset 11, and the name's own length
        // takes 4 more, hence 15. That length counts bytes, two per character. A failed header
        // leaves the name empty, which the test below refuses.
        if (nameFits && readHeader(in, kindRequest))
            in >> senderId >> msg.name >> msg.wParam >> msg.lParam >> msg.payload;
        if (!nameFits || in.status() != QDataStream::Ok || !in.atEnd() || msg.name.isEmpty()
            || msg.name.size() > maxNameLength) {
            kx_logWarning(QStringLiteral("Nachrichtenaustausch: ungültige Nachricht von Prozess %1, Verbindung beendet.")
                              .arg(it->credentials.pid));
            m_connections.erase(it);
            socket->abort();
            socket->deleteLater();
            return;
        }
        msg.sender = it->credentials;
        msg.senderExecutable = it->executable;

        // The sender first: a refused message leaves nothing behind but one
        // log line with its name cut short.
        QString reason;
        QByteArray reply;
        if (!acceptsSender(msg.name, msg.sender, msg.senderExecutable, &reason)) {
            const QString shown = nameForLog(msg.name);
            kx_logWarning(QStringLiteral("Nachrichtenaustausch: %1 von Prozess %2 abgewiesen: %3")
                              .arg(shown)
                              .arg(msg.sender.pid)
                              .arg(reason));
            emit messageRefused(shown, msg.sender.pid, reason);
            reply = encodeReply(replyRefused, 0, QByteArray());
        } else {
            msg.id = WinApi::Gdi::registerWindowMessage(msg.name);
            // Without a handler the default BusReply goes out, still marked as answered.
            BusReply answer;
            if (m_handler)
                answer = m_handler(msg);
            reply = encodeReply(replyAnswered, answer.result, answer.payload);
        }
        // The guard comes first, as close() may have destroyed the socket. The table test catches
        // a connection that ended during the handler while its socket still waits for
        // deleteLater().
        if (!guard)
            return;
        if (!m_connections.contains(socket))
            return;
        socket->write(reply);
        socket->flush();
    }
    if (guard)
        socket->setProperty("quonBusBusy", false);
}

QStringList MessageBus::endpoints(const QString& name, const QString& folder)
{
    const QDir d(folder.isEmpty() ? defaultFolder() : folder);
    QList<QPair<qint64, QString>> found;
    const QStringList entries = d.entryList({name + QStringLiteral(".*")}, QDir::System | QDir::Files);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.mid(name.size() + 1).toLongLong(&isPid);
        if (isPid && isRunning(pid))
            found.append({pid, d.filePath(entry)});
    }
    // Sorts by process id as a number: 999 comes before 1000, which text order would reverse.
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

BusAnswer MessageBus::send(const QString& endpoint, const QString& messageName, quint32 wParam,
                           qint64 lParam, const QByteArray& payload, int timeoutMs)
{
    if (messageName.isEmpty() || messageName.size() > maxNameLength) {
        BusAnswer a;
        a.error = QStringLiteral("Der Name der Nachricht ist leer oder länger als %1 Zeichen.").arg(maxNameLength);
        return a;
    }
    return sendUnchecked(endpoint, messageName, wParam, lParam, payload, timeoutMs);
}

// timeoutMs applies to each wait by itself: with 1000, connecting, writing and each wait for more
// reply bytes may take a second. A caller must reckon with a longer total.
BusAnswer MessageBus::sendUnchecked(const QString& endpoint, const QString& messageName, quint32 wParam,
                                    qint64 lParam, const QByteArray& payload, int timeoutMs)
{
    BusAnswer a;
    const QString folder = QFileInfo(endpoint).absolutePath();
    const BusResult safe = ensureFolder(folder);
    if (!safe) {
        a.error = safe.error;
        return a;
    }
    const QByteArray frame = encodeRequest(WinApi::Gdi::registerWindowMessage(messageName), messageName,
                                           wParam, lParam, payload);
    if (frame.size() - 4 > maxFrameSize) {
        a.status = BusAnswer::NotReachable;
        a.error = QStringLiteral("Die Nachricht ist zu groß.");
        return a;
    }
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (!socket.waitForConnected(timeoutMs)) {
        a.error = QStringLiteral("Das Programm an %1 ist nicht erreichbar.").arg(endpoint);
        return a;
    }
    // Set ahead so that the early returns below report a missing answer. Once the frame is
    // written, the receiver may have handled it all the same, so sending again can repeat the
    // effect.
    a.status = BusAnswer::NoAnswer;
    a.error = QStringLiteral("Keine Antwort von %1.").arg(endpoint);
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeoutMs))
        return a;
    QByteArray buffer;
    QByteArray body;
    while (true) {
        const int got = takeFrame(buffer, body);
        if (got < 0)
            return a;
        if (got > 0)
            break;
        // Bytes already waiting are taken first, as waitForReadyRead() waits for new ones and
        // could time out.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            return a;
        buffer += socket.readAll();
    }
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_5_15);
    quint8 status = 0;
    qint64 result = 0;
    QByteArray replyPayload;
    if (!readHeader(in, kindReply))
        return a;
    in >> status >> result >> replyPayload;
    if (in.status() != QDataStream::Ok)
        return a;
    socket.disconnectFromServer();
    if (status == replyRefused) {
        a.status = BusAnswer::Refused;
        a.error = QStringLiteral("Die Nachricht %1 wurde abgewiesen.").arg(nameForLog(messageName));
        return a;
    }
    a.status = BusAnswer::Answered;
    a.result = result;
    a.payload = replyPayload;
    a.error.clear();
    return a;
}

// Gives the window messages their sender roles. The roles for platform, connector and client
// management refuse until setKnownPeer() names a process.
void installWindowMessageRules(MessageBus& bus)
{
    bus.setSenderRule(QString::fromLatin1(wmmsg::SetForegroundWindow), PeerRole::SameUser);
    bus.setSenderRule(QString::fromLatin1(wmmsg::EkvSetForegroundWindow), PeerRole::AssociationPlatform);
    bus.setSenderRule(QString::fromLatin1(wmmsg::MvSetForegroundWindow), PeerRole::ClientManagement);
    bus.setSenderRule(QString::fromLatin1(wmmsg::GetOtherInstanceHwnd), PeerRole::ProgramInstance);
    bus.setSenderRule(QString::fromLatin1(wmmsg::IsEkvConnectorMvMode), PeerRole::AssociationConnector);
    // The client-management messages come from any process of the user: the
    // announcement (code 100) makes its sender the known peer, and the
    // handler takes the other codes only from it.
    bus.setSenderRule(QString::fromLatin1(wmmsg::MvMessage), PeerRole::SameUser);
    bus.setSenderRule(QString::fromLatin1(wmmsg::MvCommand), PeerRole::ClientManagement);
}

} // namespace KltPlatformApi

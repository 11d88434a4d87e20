#pragma once
// The per-user message bus: registered window messages between processes of
// the same user. A process that wants to receive listens on a local socket
// "<name>.<pid>" in the bus folder (the user's runtime folder, mode 0700);
// a sender connects, sends a frame with the message (name, id, wParam,
// lParam, payload) and reads the answer on the same connection.
//
// Every sender is checked before its message is delivered: the socket's peer
// credentials must name the same user, and each message name has a rule that
// says which peer may send it (any process of the user, another instance of
// this program, or the client-management or association peer the program
// was told about). A message without a rule is not delivered. Answers travel
// back as values in the reply; no memory of another process is touched.
//
// A message costs the receiver bounded work and keeps nothing unless it is
// accepted: the sender is checked before anything else, the name is
// registered (wmregistry.h) only for an accepted message, and a refusal is
// logged once with the name cut to logNameLength characters. Limits:
// - a frame is at most maxFrameSize (1 MiB) either way;
// - a name has at most maxNameLength (255) characters; a frame with a longer
//   name is malformed and ends its connection, as any malformed frame does;
// - a connection holds at most maxPendingInput (4 MiB) of input not yet
//   answered (frames that arrive while a handler runs an event loop wait
//   there), and owes at most as much of answers its sender has not read; a
//   connection with more is closed.
#include "wmregistry.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace KltPlatformApi {

struct PeerCredentials {
    qint64 pid = 0;
    qint64 uid = -1;
    qint64 gid = -1;
    bool isValid() const { return pid > 0 && uid >= 0; }
};

// Who may send a message.
enum class PeerRole {
    SameUser,             // any process of the same user
    ProgramInstance,      // a process of this program's executable
    ClientManagement,     // the client-management peer the program knows
    AssociationPlatform,  // the association platform the program knows
    AssociationConnector, // the association connector the program knows
};

struct BusMessage {
    quint32 id = 0;        // the receiving process's own id for the name
    QString name;
    quint32 wParam = 0;
    qint64 lParam = 0;     // a number; never an address
    QByteArray payload;
    PeerCredentials sender;
    QString senderExecutable; // empty when it could not be read
};

struct BusReply {
    qint64 result = 0;
    QByteArray payload;
};

// What a sender gets back.
struct BusAnswer {
    enum Status {
        Answered,     // the receiver handled the message
        Refused,      // the receiver did not accept the sender for this message
        NoAnswer,     // connected, but the connection ended or timed out without an answer
        NotReachable, // no receiver at that endpoint
    };
    Status status = NotReachable;
    qint64 result = 0;
    QByteArray payload;
    QString error; // German text when the status is not Answered
};

struct BusResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

class MessageBus : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<BusReply(const BusMessage&)>;
    // Reads the peer credentials of a connected socket descriptor.
    using CredentialsReader = PeerCredentials (*)(qintptr descriptor);

    // The largest frame accepted, either way.
    static constexpr int maxFrameSize = 1 << 20;
    // The longest message name accepted, either way.
    static constexpr int maxNameLength = WinApi::Gdi::maxMessageNameLength;
    // Input a connection may hold before it is answered.
    static constexpr int maxPendingInput = 4 * (maxFrameSize + 4);
    // How much of a refused message's name the log shows.
    static constexpr int logNameLength = 64;

    explicit MessageBus(QObject* parent = nullptr);
    ~MessageBus() override;

    // The bus folder of this user: "quon-bus" in the runtime folder.
    static QString defaultFolder();
    // Creates the folder with mode 0700, or narrows the mode of an existing
    // one of ours. Fails for a folder of another user or a non-folder.
    static BusResult ensureFolder(const QString& folder);

    // Listens as "<name>.<pid>" in the folder (the default folder when
    // empty). A stale socket of a dead process of that name is removed.
    BusResult listen(const QString& name, const QString& folder = QString());
    bool isListening() const;
    QString endpoint() const;
    void close();

    // Called for every accepted message, on the thread of the bus.
    void setHandler(Handler handler);
    void setSenderRule(const QString& messageName, PeerRole role);
    void clearSenderRules();
    // The process the program was told plays the role (0 forgets it).
    void setKnownPeer(PeerRole role, qint64 pid);
    qint64 knownPeer(PeerRole role) const;
    // The executables that count as this program (default: our own).
    void setInstanceExecutables(const QStringList& paths);
    QStringList instanceExecutables() const;

    // Whether the sender may send the message; reason gets the German text
    // of a refusal.
    bool acceptsSender(const QString& messageName, const PeerCredentials& sender,
                       const QString& senderExecutable, QString* reason = nullptr) const;

    // The credentials reader in use (null puts back the one that asks the
    // kernel); a test seam, since tests cannot switch users.
    static void setCredentialsReader(CredentialsReader reader);
    static PeerCredentials readCredentials(qintptr descriptor);
    // The running executable of a process, empty when it cannot be read.
    static QString executableOf(qint64 pid);

    // ---- sending
    // Endpoints "<name>.<pid>" in the folder whose process is running, sorted.
    static QStringList endpoints(const QString& name, const QString& folder = QString());
    // Sends one message and waits for its answer (blocking; not for a
    // receiver on the same thread).
    // A name that is empty or longer than maxNameLength is not sent.
    static BusAnswer send(const QString& endpoint, const QString& messageName, quint32 wParam,
                          qint64 lParam, const QByteArray& payload = QByteArray(),
                          int timeoutMs = 5000);
    // As send, without the check of the name: for a peer program that plays
    // a misbehaving sender against a receiver under test.
    static BusAnswer sendUnchecked(const QString& endpoint, const QString& messageName, quint32 wParam,
                                   qint64 lParam, const QByteArray& payload = QByteArray(),
                                   int timeoutMs = 5000);
    // The name as the log shows it: at most logNameLength characters.
    static QString nameForLog(const QString& messageName);

signals:
    void messageRefused(const QString& messageName, qint64 pid, const QString& reason);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    struct Connection {
        PeerCredentials credentials;
        QString executable;
        QByteArray buffer;
    };

    QLocalServer* m_server = nullptr;
    QString m_endpoint;
    Handler m_handler;
    QHash<QString, PeerRole> m_rules; // upper-cased name
    QHash<int, qint64> m_knownPeers;
    QStringList m_instanceExecutables;
    QHash<QLocalSocket*, Connection> m_connections;
};

// The sender rules of the registered messages of the program: the
// foreground request of another instance from any process of the user, the
// instance query only from this program's executable, the client-management
// message from any process of the user (its handler checks the announced
// peer), the client-management foreground request and commands only from
// the client-management peer, the association messages only from the
// association platform or its connector.
void installWindowMessageRules(MessageBus& bus);

} // namespace KltPlatformApi

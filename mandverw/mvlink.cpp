/*
 * Keeps the link to the client-management program: what it sends arrives in mv_onMessage and lands
 * in one process-wide state, which the getters read. An accepted announcement fixes the peer's
 * process id; window, name records and read requests count only when they come from that process.
 * In the other direction callPeer sends the ready and exit messages to the endpoint derived from
 * the same id. The hooks are held apart from the link state, so mv_reset forgets the peer but
 * keeps them.
 */
#include "mvlink.h"

#include <platform/system/log.h>
#include <platform/system/messagebus.h>

#include <QDir>
#include <QtEndian>

namespace {

// The default values mean "no peer, nothing received"; mv_reset relies on them by assigning a
// fresh object.
struct LinkState {
    qint64 peerPid = 0;          // the announced peer, checked against its credentials
    quint32 peerWindow = 0;
    unsigned long peerProcessId = 0;
    // The three names are kept as the raw records received and decoded on each read.
    QByteArray fileName;
    QByteArray caseFileName;
    QByteArray databaseName;
    unsigned long status = 0;
    unsigned long clientNumber = 0;
    unsigned long caseNumber = 0;
    int caseYear = 0;
};

// A static inside the function is built on first use, so it does not depend on the order in which
// other globals are set up.
LinkState& link()
{
    static LinkState s;
    return s;
}

struct Hooks {
    QString busFolder;
    std::function<void(qint64)> peerChanged;
    std::function<quint32()> modalWindow;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

// The id is stored before the hook runs, so a hook that calls mv_getPeerPid sees the new value.
void setPeer(qint64 pid)
{
    link().peerPid = pid;
    if (hooks().peerChanged)
        hooks().peerChanged(pid);
}

// A record ends at its first zero byte, or after its 260th.
QString decode(const QByteArray& record)
{
    const int end = record.indexOf('\0');
    return QString::fromUtf8(end >= 0 ? record.left(end) : record);
}

// Asking for a peer id above 0 keeps a sender id of 0 from matching while no peer is known. A true
// result also proves that ctx is not null.
bool fromPeer(const MvMessageContext* ctx)
{
    return ctx && link().peerPid > 0 && ctx->senderPid == link().peerPid;
}

QByteArray fourBytes(quint32 value)
{
    // The buffer may start uninitialised because all four bytes are written, lowest first: 1
    // becomes 01 00 00 00. AnswerSize must therefore not be below four.
    QByteArray out(MvCode::AnswerSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(value, out.data());
    return out;
}

// Padded to eight digits: 26 gives "0000001a".
QString hex8(quint32 value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')); }

QString peerEndpoint()
{
    const qint64 pid = link().peerPid;
    if (pid <= 0)
        return QString();
    const QString folder = hooks().busFolder.isEmpty() ? KltPlatformApi::MessageBus::defaultFolder() : hooks().busFolder;
    // One endpoint per process: the bus name, a dot and the peer's id, in the set folder or else
    // the default one.
    return QDir(folder).filePath(QStringLiteral("%1.%2").arg(QLatin1String(MvPeerBusName)).arg(pid));
}

// True means only that the peer answered; what the answer contains is not looked at.
bool callPeer(const char* name, quint32 wParam, qint64 lParam, const QByteArray& payload)
{
    const QString endpoint = peerEndpoint();
    if (endpoint.isEmpty()) {
        kx_logInfo(QStringLiteral("Mandantenverwaltung: keine Mandantenverwaltung bekannt, %1 nicht gesendet")
                       .arg(QLatin1String(name)));
        return false;
    }
    const KltPlatformApi::BusAnswer a = KltPlatformApi::MessageBus::send(endpoint, QString::fromLatin1(name), wParam,
                                                                         lParam, payload, MvPeerTimeoutMs);
    if (a.status != KltPlatformApi::BusAnswer::Answered) {
        kx_logWarning(QStringLiteral("Mandantenverwaltung: %1 ohne Antwort: %2").arg(QLatin1String(name), a.error));
        return false;
    }
    return true;
}

} // namespace

// Answers 1 for accepted and 0 for refused, in two stages. The first switch settles the codes that
// need no known peer and lets the listed peer codes through to the sender check; the second
// handles those. A new peer code has to be entered in both, or it is refused.
int mv_onMessage(unsigned long code, long value, MvMessageContext* ctx)
{
    LinkState& s = link();
    switch (code) {
    case MvCode::Announce:
        if (value == 0) {
            // Forgetting the peer is allowed to the program itself and to the peer.
            if (ctx && ctx->senderPid != 0 && s.peerPid != 0 && !fromPeer(ctx))
                return 0;
            // The hook fires only on a real change; withdrawing when no peer is known still
            // answers 1.
            if (s.peerPid != 0)
                setPeer(0);
            return 1;
        }
        if (s.peerPid != 0)
            return 1; // a peer is known: a second announcement changes nothing
        // Only a process announcing itself becomes the peer.
        if (!ctx || ctx->senderPid <= 0 || ctx->senderPid != qint64(value)) {
            // A missing context ends here too and is logged as process 0. Process 4120 may
            // announce 4120, but not 5000.
            kx_logWarning(QStringLiteral("Mandantenverwaltung: Prozess %1 meldet fremden Prozess %2 an, abgewiesen")
                              .arg(ctx ? ctx->senderPid : 0)
                              .arg(value));
            return 0;
        }
        setPeer(value);
        return 1;
    case MvCode::ClientNumber:
        s.clientNumber = static_cast<unsigned long>(value);
        return 1;
    case MvCode::Status:
        s.status = static_cast<unsigned long>(value);
        return 1;
    case MvCode::CaseNumber:
        s.caseNumber = static_cast<unsigned long>(value);
        return 1;
    case MvCode::PeerWindow:
    case MvCode::FileName:
    case MvCode::CaseFileName:
    case MvCode::DatabaseName:
    case MvCode::ReadStatus:
    case MvCode::ReadModalWindow:
        break;
    default:
        // Any process of the user may send this message: a code it does not
        // know is the sender's fault, logged only when the peer sent it.
        if (fromPeer(ctx))
            kx_logWarning(QStringLiteral("Mandantenverwaltung: unbekannte Nachricht %1 abgewiesen").arg(code));
        return 0;
    }

    if (!fromPeer(ctx))
        return 0;
    switch (code) {
    case MvCode::PeerWindow:
        s.peerWindow = quint32(value);
        // Set by the first window message and left alone by later ones.
        if (s.peerProcessId == 0)
            s.peerProcessId = static_cast<unsigned long>(s.peerPid);
        return 1;
    case MvCode::FileName:
    case MvCode::CaseFileName:
    case MvCode::DatabaseName: {
        // For the names, value only has to be non-zero; the text is in the record. A record of the
        // wrong size is refused and the earlier one stays.
        if (value == 0 || ctx->record.size() != MvCode::RecordSize)
            return 0;
        QByteArray& target = code == MvCode::FileName ? s.fileName
                             : code == MvCode::CaseFileName ? s.caseFileName
                                                            : s.databaseName;
        target = ctx->record;
        return 1;
    }
    case MvCode::ReadStatus:
        if (value == 0)
            return 0;
        ctx->reply = fourBytes(quint32(s.status));
        kx_logInfo(QStringLiteral("true = Antwort(dwStatus=0x%1)").arg(hex8(quint32(s.status))));
        return 1;
    case MvCode::ReadModalWindow: {
        if (value == 0)
            return 0;
        // Without a hook the answer is window 0, but the request still counts as answered.
        const quint32 window = hooks().modalWindow ? hooks().modalWindow() : 0u;
        ctx->reply = fourBytes(window);
        kx_logInfo(QStringLiteral("true = Antwort(hWnd=0x%1)").arg(hex8(window)));
        return 1;
    }
    default:
        return 0;
    }
}

QString mv_getFileName() { return decode(link().fileName); }
QString mv_getFallDateiName() { return decode(link().caseFileName); }
QString mv_getDatenbankName() { return decode(link().databaseName); }

int mv_getFallJahr()
{
    const QString name = decode(link().caseFileName);
    // The pattern is only measured: the name must be longer than its 8 characters.
    // "Muster.ste2020" has 14 and gives 2020; four last characters that are no number give 0. A
    // shorter name leaves the year found earlier.
    if (name.size() > QStringLiteral(".???20??").size()) {
        bool ok = false;
        const int year = name.right(4).toInt(&ok, 10);
        link().caseYear = ok ? year : 0;
    }
    return link().caseYear;
}

unsigned long mv_getMandantNr() { return link().clientNumber; }
unsigned long mv_getFallNr() { return link().caseNumber; }
quint32 mv_getPeerWindow() { return link().peerWindow; }
unsigned long mv_getPeerProcessId() { return link().peerProcessId; }
qint64 mv_getPeerPid() { return link().peerPid; }
// Adds bits and clears none, whereas a Status message replaces the whole word.
void mv_setStatusFlags(unsigned long bits) { link().status |= bits; }
unsigned long mv_getStatusFlags() { return link().status; }

void mv_setBusFolder(const QString& folder) { hooks().busFolder = folder; }
QString mv_getBusFolder() { return hooks().busFolder; }
// Replaces the earlier hook and is not called for a peer already known; a late caller has to ask
// mv_getPeerPid.
void mv_setPeerChangedHook(std::function<void(qint64)> hook) { hooks().peerChanged = std::move(hook); }
void mv_setModalWindowHook(std::function<quint32()> hook) { hooks().modalWindow = std::move(hook); }

bool mv_signalReady()
{
    // The peer waits for this; the status word travels along.
    return callPeer(MvReadyMessage, 0, qint64(link().status), fourBytes(quint32(link().status)));
}

bool mv_sendExitCommand()
{
    // The window arrives in a message of its own after the announcement, so a known peer may still
    // lack one.
    if (link().peerWindow == 0) {
        kx_logInfo(QStringLiteral("Mandantenverwaltung: kein Fenster der Mandantenverwaltung, 2018 nicht gesendet"));
        return false;
    }
    return callPeer(MvCommandMessage, MvExitCommand, 1, QByteArray());
}

void mv_reset()
{
    // Noted before the state is cleared, since it cannot be told afterwards. The hook runs last
    // and so finds the link already empty.
    const bool hadPeer = link().peerPid != 0;
    link() = LinkState();
    if (hadPeer && hooks().peerChanged)
        hooks().peerChanged(0);
}

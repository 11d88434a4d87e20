#pragma once
// The link to the client-management program (the peer). The peer talks to
// the main window with the registered message "WM_KX_MV_MESSAGE" over the
// message bus: a code in wParam, a number in lParam, a record as the
// frame's bytes. The bus has checked that the sender is a process of our
// user; this module checks which process may send which code:
// - 100 announces the peer: taken only from the process whose credentials
//   name the process id it announces; that process is then the known peer
//   (the bus's client-management peer). 100 with 0 forgets it.
// - 101 to 104, 200, 201 only from the known peer; 105 to 107 from any
//   process of our user.
// - 102 to 104 carry their 260-byte record in the frame; 200 and 201 answer
//   their 4 bytes (little-endian) in the reply. No memory of another
//   process is read or written.
// The program in turn tells the peer over the bus that it is ready
// ("mv_waitfor_quon") and that it ends (command 2018); both are calls with
// a timeout to the known peer only. The protocol: docs/formats.md,
// "Client-management messages".
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace MvCode {
constexpr unsigned long Announce = 100;     // lParam: the peer's process id, 0 forgets it
constexpr unsigned long PeerWindow = 101;   // lParam: the peer's window
constexpr unsigned long FileName = 102;     // record: the case file to open or take data from
constexpr unsigned long CaseFileName = 103; // record: the file the case is saved under
constexpr unsigned long DatabaseName = 104; // record: the client database
constexpr unsigned long ClientNumber = 105; // lParam: MandantNr
constexpr unsigned long Status = 106;       // lParam: the whole status word
constexpr unsigned long CaseNumber = 107;   // lParam: FallNr
constexpr unsigned long ReadStatus = 200;   // answers the status word
constexpr unsigned long ReadModalWindow = 201; // answers the active modal dialog's window or 0
constexpr int RecordSize = 260;
constexpr int AnswerSize = 4;
} // namespace MvCode

// The sender and bytes of one message as the bus delivered it; the handler
// fills the reply bytes.
struct MvMessageContext {
    qint64 senderPid = 0; // 0: from this process (no bytes, nothing to answer into)
    QByteArray record;
    QByteArray reply;
};

// Handles one message; the answer is the message's result. A message
// refused by the checks above answers 0 and changes nothing.
int mv_onMessage(unsigned long code, long value, MvMessageContext* context = nullptr);

QString mv_getFileName();
QString mv_getFallDateiName();
QString mv_getDatenbankName();
// The tax year from the last four characters of the case file name.
int mv_getFallJahr();
unsigned long mv_getMandantNr();
unsigned long mv_getFallNr();
quint32 mv_getPeerWindow();
// The process id of the peer whose window was accepted; kept once known.
unsigned long mv_getPeerProcessId();
// The process the link takes as the peer now (0: none).
qint64 mv_getPeerPid();
// Status word OR bits; the program never clears bits (106 does).
void mv_setStatusFlags(unsigned long bits);
unsigned long mv_getStatusFlags();

// Where the peer listens: "mandverw.<pid>" in the bus folder.
constexpr const char* MvPeerBusName = "mandverw";
// The names of the two messages to the peer.
constexpr const char* MvReadyMessage = "mv_waitfor_quon";
constexpr const char* MvCommandMessage = "WM_COMMAND";
constexpr int MvExitCommand = 2018;
// Milliseconds the program waits for the peer's answer.
constexpr int MvPeerTimeoutMs = 3000;

// The bus folder the peer's endpoint lies in (the main window's bus).
void mv_setBusFolder(const QString& folder);
QString mv_getBusFolder();
// Told whenever the known peer changes (0: none); the main window keeps the
// bus's client-management peer with it.
void mv_setPeerChangedHook(std::function<void(qint64 pid)> hook);
// The active modal dialog's window for code 201; 0 when none. Filled by the
// program at start-up (the link has no widgets).
void mv_setModalWindowHook(std::function<quint32()> hook);

// Sets the ready event of the peer: a bus call to the known peer with the
// status word, answered or timed out; nothing without a peer. True when
// the peer answered.
bool mv_signalReady();
// Sends the command 0x111 with wParam 2018 and lParam 1 to the peer's
// window (through the known peer); true when it answered.
bool mv_sendExitCommand();

// For tests: back to the start state (hooks and folder stay).
void mv_reset();

#pragma once
// State of the link to the client-management program, as the main window
// reads it: the peer's window, the client number and the case file it sent,
// and the status word written back to it. The messages of the peer reach
// mv_onMessage; the transport that carries them delivers the payload of a
// message as bytes, never as an address in the peer process.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace MvCode {
constexpr unsigned DropPeer = 100;   // forget the peer's handle
constexpr unsigned PeerWindow = 101; // lParam: the peer's window
constexpr unsigned FileName = 102;   // payload: 260-byte 8-bit file name
constexpr int FileNameField = 260;
} // namespace MvCode

// Handles one message of the client-management program; the answer goes
// back to it. Unknown codes answer 0.
long mv_onMessage(unsigned wParam, long lParam, const QByteArray& payload = QByteArray());
// The client number last received, 0 when none.
int mv_getMandantNr();
void mv_setMandantNr(int number);
// The case file name the peer last sent (code 102).
QString mv_getFileName();
// The peer's window handle (code 101); 0 when none or dropped.
quintptr mv_getPeerWindow();
// ORs bits into the status word written back to the peer.
void mv_setStatusFlags(int bits);
int mv_getStatusFlags();
// Back to the start state; for tests.
void mv_reset();

#pragma once
// What the peer programs share: numbers from the command line and the line
// that reports a bus answer.
#include <platform/system/messagebus.h>

#include <QString>

namespace PeerLine {

// A decimal number, or a hexadecimal one with "0x".
bool parseNumber(const QString& text, qint64& out);

// "<name> answered result=<n> [value=<32-bit value>] payload=<hex>",
// "<name> refused", "<name> no-answer: <text>" or "<name> not-reachable: <text>";
// the name as the bus logs it.
QString answerLine(const QString& messageName, const KltPlatformApi::BusAnswer& answer);

} // namespace PeerLine

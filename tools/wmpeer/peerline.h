#pragma once
// What the peer programs share: numbers from the command line and the line
// that reports a bus answer.
#include <platform/system/messagebus.h>

#include <QFile>
#include <QMutex>
#include <QString>

namespace PeerLine {

// A decimal number, or a hexadecimal one with "0x".
bool parseNumber(const QString& text, qint64& out);

// "<name> answered result=<n> [value=<32-bit value>] payload=<hex>",
// "<name> refused", "<name> no-answer: <text>" or "<name> not-reachable: <text>";
// the name as the bus logs it.
QString answerLine(const QString& messageName, const KltPlatformApi::BusAnswer& answer);

// The lines of a peer's run, to its log file (appended, flushed each line)
// and its standard output; safe to use from the receiving thread.
class RunLog
{
public:
    // No path: the standard output alone. False when the file cannot be opened.
    bool open(const QString& path);
    void line(const QString& text);

private:
    QMutex m_mutex;
    QFile m_file;
};

} // namespace PeerLine

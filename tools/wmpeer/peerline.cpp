/*
 * Reads numbers typed by the user, turns a bus answer into one line of text and writes such lines
 * to the output and a log. The number parser and the line builder keep no state. The run log
 * shares one file between threads and guards it with a mutex; it works without a file as well, so
 * opening one is optional.
 */
#include "peerline.h"

#include <QMutexLocker>
#include <QTextStream>
#include <QtEndian>

namespace PeerLine {

bool parseNumber(const QString& text, qint64& out)
{
    // The output is written on failure too, as 0, so callers must go by the returned flag.
    bool ok = false;
    out = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                     : text.toLongLong(&ok, 10);
    return ok;
}

QString answerLine(const QString& messageName, const KltPlatformApi::BusAnswer& a)
{
    using KltPlatformApi::BusAnswer;
    const QString name = KltPlatformApi::MessageBus::nameForLog(messageName);
    switch (a.status) {
    case BusAnswer::Answered: {
        QString line = QStringLiteral("%1 answered result=%2").arg(name).arg(a.result);
        // Four bytes are also shown as a little-endian number: 2a 00 00 00 gives value=42 and
        // payload=2a000000. Other sizes show the hex alone.
        if (a.payload.size() == 4)
            line += QStringLiteral(" value=%1").arg(qFromLittleEndian<quint32>(a.payload.constData()));
        return line + QStringLiteral(" payload=") + QString::fromLatin1(a.payload.toHex());
    }
    case BusAnswer::Refused:
        return name + QStringLiteral(" refused");
    case BusAnswer::NoAnswer:
        return name + QStringLiteral(" no-answer: ") + a.error;
    case BusAnswer::NotReachable:
        return name + QStringLiteral(" not-reachable: ") + a.error;
    }
    return name;
}

bool RunLog::open(const QString& path)
{
    // The file stays closed here, which line() takes as the sign to write to the standard output
    // alone.
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void RunLog::line(const QString& text)
{
    // Held over both writes, so lines from different threads keep the same order in file and
    // output and do not mix.
    QMutexLocker lock(&m_mutex);
    if (m_file.isOpen()) {
        m_file.write(text.toUtf8() + '\n');
        m_file.flush();
    }
    QTextStream(stdout) << text << '\n';
}

} // namespace PeerLine

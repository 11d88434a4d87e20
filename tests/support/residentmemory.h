#pragma once
// The resident memory of a process, for tests that bound what an input may
// cost. Read from /proc/<pid>/statm; 0 when it cannot be read.
#include <QFile>
#include <QString>

#include <unistd.h>

namespace QuonTest {

inline qint64 residentBytes(qint64 pid = 0)
{
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/statm").arg(pid) : QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * qint64(::sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace QuonTest

/*
 * Times a scope with one QElapsedTimer started in the constructor. snapshot() reports the step
 * since the previous mark, the destructor reports the total, and both hand their line to
 * emitLine(), which picks the output.
 */
#include "performance.h"

#include "log.h"

#include <QDebug>

namespace KltPlatformApi {

ScopePerformanceChecker::ScopePerformanceChecker(const QString& name, int checkType, bool toLogFile)
    : m_name(name)
    , m_type(checkType)
    , m_toLog(toLogFile)
{
    m_timer.start();
}

ScopePerformanceChecker::~ScopePerformanceChecker()
{
    if (m_type != Off)
        emitLine(QStringLiteral("Performance %1: %2 ms").arg(m_name).arg(m_timer.elapsed()));
}

qint64 ScopePerformanceChecker::snapshot(const QString& label, bool log)
{
    const qint64 now = m_timer.elapsed();
    const qint64 step = now - m_lastSnapshot;
    // The mark moves even when no line is written: snapshots at 30 ms and 50 ms return 30 and 20.
    m_lastSnapshot = now;
    if (log && m_type == Detailed)
        emitLine(QStringLiteral("Performance %1 / %2: %3 ms (gesamt %4 ms)").arg(m_name, label).arg(step).arg(now));
    return step;
}

qint64 ScopePerformanceChecker::elapsedMs() const { return m_timer.elapsed(); }

void ScopePerformanceChecker::emitLine(const QString& line) const
{
    if (m_toLog)
        kx_logInfo(line);
    else
        qDebug().noquote() << line;
}

} // namespace KltPlatformApi

#pragma once
// Times a scope: snapshots on the way and the total at its end go to the log.
#include <QElapsedTimer>
#include <QString>

namespace KltPlatformApi {

class ScopePerformanceChecker {
public:
    enum CheckType {
        Off = 0,       // measures nothing, writes nothing
        TotalOnly = 1, // writes the total at the end, no snapshots
        Detailed = 2,  // writes every snapshot and the total
    };
    // toLogFile: the lines go through the platform's log (file and capture);
    // otherwise only to the Qt debug output.
    explicit ScopePerformanceChecker(const QString& name, int checkType = Detailed, bool toLogFile = true);
    ~ScopePerformanceChecker();
    ScopePerformanceChecker(const ScopePerformanceChecker&) = delete;
    ScopePerformanceChecker& operator=(const ScopePerformanceChecker&) = delete;

    // A named intermediate time; written when log is true and the type is
    // Detailed. Answers the milliseconds since the previous snapshot.
    qint64 snapshot(const QString& label, bool log = true);
    qint64 elapsedMs() const;
    QString name() const { return m_name; }

private:
    void emitLine(const QString& line) const;

    QString m_name;
    int m_type;
    bool m_toLog;
    QElapsedTimer m_timer;
    qint64 m_lastSnapshot = 0;
};

} // namespace KltPlatformApi

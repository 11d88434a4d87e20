/*
 * Builds a text report on the running program and saves it. The report gives program, Qt and
 * system details, then the shared libraries found in the process's own /proc memory map. Each save
 * gathers the text anew, and a failed one shows only as an empty path.
 */
#include "moduleinfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>

QString kx_moduleInfoText()
{
    QString text;
    QTextStream out(&text);
    out << "Programm: " << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
    out << "Pfad: " << QCoreApplication::applicationFilePath() << '\n';
    out << "Qt: " << qVersion() << '\n';
    out << "System: " << QSysInfo::prettyProductName() << " (" << QSysInfo::currentCpuArchitecture() << ")\n";
    out << "Geschrieben: " << QDateTime::currentDateTime().toString(Qt::ISODate) << "\n\nModule:\n";
    // The shared objects mapped into the process, each once, in load order.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList seen;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const int slash = line.indexOf('/');
            if (slash < 0)
                continue;
            const QString path = QString::fromLocal8Bit(line.mid(slash)).trimmed();
            // Matching inside the path also finds versioned names such as libfoo.so.6. A library
            // is usually mapped in several segments, one line each, hence the look into seen.
            if (!path.contains(QLatin1String(".so")) || seen.contains(path))
                continue;
            seen << path;
            out << "  " << QFileInfo(path).fileName() << "  " << path << '\n';
        }
    }
    if (seen.isEmpty())
        out << "  (nicht lesbar)\n";
    return text;
}

QString kx_writeModuleInfo(const QString& file)
{
    QString target = file;
    if (target.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        target = QDir(folder).filePath(QStringLiteral("moduleinfo.txt"));
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an older report as it was.
    QSaveFile out(target);
    const QByteArray bytes = kx_moduleInfoText().toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QString();
    return QFileInfo(target).absoluteFilePath();
}

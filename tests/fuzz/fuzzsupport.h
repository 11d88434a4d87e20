#pragma once
// Shared by the fuzz targets: one core application per process and the
// input as text.
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace QuonFuzz {

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "quon-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// Outside input that is wrong is an error with a message, never an internal
// assertion: a target of such a reader holds one of these over each input
// and stops the run when an assertion was logged meanwhile.
class NoAssertion
{
public:
    NoAssertion() { KltPlatformApi::LogCapture::clear(); }
    ~NoAssertion()
    {
        const QList<KltPlatformApi::AssertRecord> found = KltPlatformApi::LogCapture::asserts();
        if (found.isEmpty())
            return;
        std::fprintf(stderr, "Interne Zusicherung durch Eingabe von außen: %s(%d): %s\n",
                     qPrintable(found.first().file), found.first().line, qPrintable(found.first().text.left(300)));
        std::abort();
    }
    NoAssertion(const NoAssertion&) = delete;
    NoAssertion& operator=(const NoAssertion&) = delete;
};

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
}

// The input written to one file of a private folder, for readers that take
// a path; empty when it cannot be written.
inline QString asFile(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.quon"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

} // namespace QuonFuzz

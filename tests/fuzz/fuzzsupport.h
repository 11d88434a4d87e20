#pragma once
// Shared by the fuzz targets: one core application per process and the
// input as text.
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace QuonFuzz {

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "quon-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
}

} // namespace QuonFuzz

#include "log.h"

#include <QDebug>

namespace {
void write(const char* level, int number, const QString& text)
{
    if (number >= 0)
        qInfo().noquote() << level << number << text;
    else
        qInfo().noquote() << level << text;
}
} // namespace

void kx_logInfo(const QString& text) { write("INFO", -1, text); }
void kx_logInfo(int n, const QString& text) { write("INFO", n, text); }
void kx_logWarning(const QString& text) { write("WARNING", -1, text); }
void kx_logWarning(int n, const QString& text) { write("WARNING", n, text); }
void kx_logError(const QString& text) { write("ERROR", -1, text); }
void kx_logError(int n, const QString& text) { write("ERROR", n, text); }
void kx_logFatalError(const QString& text) { write("FATAL", -1, text); }
void kx_logFatalError(int n, const QString& text) { write("FATAL", n, text); }

void klt_logAssert(const char* file, int line, const QString& text)
{
    qWarning().noquote() << "ASSERT" << file << line << text;
}

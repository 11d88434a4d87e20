#pragma once
// The platform's log sink. Every line goes to the log file (when one is set)
// and to an in-memory capture that tests read.
#include <QString>

void kx_logInfo(const QString& text);
void kx_logInfo(int messageNumber, const QString& text);
void kx_logWarning(const QString& text);
void kx_logWarning(int messageNumber, const QString& text);
void kx_logError(const QString& text);
void kx_logError(int messageNumber, const QString& text);
void kx_logFatalError(const QString& text);
void kx_logFatalError(int messageNumber, const QString& text);

// An internal consistency failure: recorded with source file and line, logged,
// and never blocking in test runs.
void klt_logAssert(const char* file, int line, const QString& text);
#define KLT_LOG_ASSERT(text) ::klt_logAssert(__FILE__, __LINE__, (text))

#pragma once
// Process start-up helpers of the framework, called by the program's main
// before the application object exists.
#include <QStringList>

class StartupSupportOptions;

namespace KLT {
namespace global {
// The argument vector for the application: the received arguments followed
// by the extra ones. The vector and its strings live until exit; count
// receives its length.
char** expandCommandLineArguments(char** argv, int argc, const QStringList& extra, int& count);
// OpenGL set-up before the application exists: contexts are shared between
// windows; Qt picks the implementation on this system. Answers true.
bool initOpenGLMode(const StartupSupportOptions& options);
} // namespace global
} // namespace KLT

// The default 8-bit text encoding: UTF-8 on this system (Qt 5 takes the
// locale's, which is checked here). Answers whether it is UTF-8.
bool kx_initDefaultEncoding();

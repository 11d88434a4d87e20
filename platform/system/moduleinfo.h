#pragma once
// The module information for support: the program's version, the Qt it
// runs on, the system, and the shared libraries loaded into the process
// with their paths. Written as text; an empty file name writes
// "moduleinfo.txt" in the user's data folder. Answers the file written,
// empty when it could not be written.
#include <QString>

QString kx_writeModuleInfo(const QString& file);
// The text kx_writeModuleInfo writes.
QString kx_moduleInfoText();

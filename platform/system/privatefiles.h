#pragma once
// The program's own files and folders in the user's config and data folders
// (settings, options, the log, data folders) hold names, tax numbers and
// paths: only the user may read them, whatever the umask says. Folders get
// mode 0700, files 0600.
#include <QString>

namespace KltPrivateFiles {

// Makes the folder and the missing folders above it with mode 0700 and
// narrows an existing folder to 0700. False when it cannot be made or
// narrowed (then logged).
bool makeFolder(const QString& path);
// Makes the file (empty) with mode 0600 when it is missing, else narrows it
// to 0600. False when neither works.
bool makeFile(const QString& path);
// Narrows an existing file to 0600; true when there is none.
bool narrowFile(const QString& path);

// Every file and folder the process makes from now on is the user's alone
// (the umask widened by 077): copies, exports, caches and temporaries the
// places below do not name. Files that exist keep their modes.
void restrictNewFiles();

// The program's config and data folders (made, narrowed), the settings and
// log files at their top narrowed: once at start-up, before the first is
// written.
void secureProgramFolders();

} // namespace KltPrivateFiles

#pragma once
// Text constants shared by the main window's sources. Built during static
// initialisation, before any window exists; never changed afterwards.
#include <QString>

namespace quonconst {

// Folder of the association's own sample letters below the writable home
// folder. Kept unexpanded: "$LHVKUERZEL" is the association's short code,
// expanded at each use so a changed code takes effect at the next use.
extern const QString LhvMusterschreibenOrdner;

// Names of the start-up switches (interpreted by StartupSupportOptions).
extern const QString AFTERUPDATE;
extern const QString AUTOSTART;
extern const QString CLIENT;
extern const QString CLOSE;
extern const QString COPYINI;
extern const QString EXPORT;
extern const QString INI;
extern const QString IOTEST;
extern const QString LOG;
extern const QString RESTORE;
extern const QString SPECIALVERSION;
extern const QString TEST;
extern const QString UNINSTALL;

} // namespace quonconst

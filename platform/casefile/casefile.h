#pragma once
// Reading and writing case files (the format: docs/formats.md, "Case file").
//
// A case file is a UTF-8 XML document: its header (format version, program,
// mode, tax year, persons, deaths, previous-year mark) and the case's
// FileProperties come first, so both can be read without the whole file;
// then the data tree; last a SHA-256 checksum over everything before it,
// which tells a truncated or damaged file from a good one.
//
// Loading builds the new case aside and hands it to the slot only when the
// whole file was read: a bad file changes nothing. Saving goes through
// CaseFileWriter: a failed save leaves the old file as it was.
#include <platform/core/casefileformat.h>
#include <platform/core/projektindex.h>

#include <QDateTime>
#include <QStringList>

#include <memory>

namespace DateiFabrik {
class VarkelProjectInfoInfoCollection;
}

struct CaseFileHeader {
    int formatMajor = 0;
    int formatMinor = 0;
    QString program;
    quint32 modi = 0;
    int steuerjahr = 0;
    bool vorjahr = false;          // written from previous-year data
    QDateTime gespeichert;
    QList<CasePerson> personen;
};

namespace CaseFile {

// The header and the FileProperties, read from the front of the file alone.
struct HeaderResult {
    DB_ERROR error = ErrRead;
    CaseFileHeader header;
    FilePropertiesDict fileProperties;
};
HeaderResult readHeader(const QString& path);

// The whole file into a new case (not into a slot). error is 0, or -11
// with the remarks that tell what was skipped, or a failure. A field that
// took the place of an older one (kxFieldSchema::shownFrom) and is empty in
// the file gets the older field's value; the older field is kept.
struct LoadResult {
    DB_ERROR error = ErrRead;
    CaseFileHeader header;
    std::unique_ptr<Steuer> steuer;   // with its FileProperties
    QStringList remarks;
};
LoadResult readCase(const QString& path);

// Writes the case with the given properties. 0, or ErrPath / ErrWrite
// (then *errorText, when given, says why and the old file is untouched).
DB_ERROR writeCase(const QString& path, const Steuer& steuer, const FilePropertiesDict& properties,
                   QString* errorText = nullptr);

// The state of the open case's file as this process last read or wrote
// it (its checksum), so a save notices another instance's save in between.
// noteKnownState takes the file's present state as known (after a load, a
// save, or when the user chose to overwrite the other's work).
void noteKnownState(const QString& path);
void forgetKnownState();
// True when path is the file last noted and it now holds another state.
bool changedSinceKnown(const QString& path);

// The file's year against the program's tax year: 0 current, -6 the
// previous year, -8 any other. A program without tax year takes any.
DB_ERROR checkYear(int fileYear, VORJAHRESDATEN kind);
// Whether a file of fileMode may be loaded in the current mode with kind.
bool fitsMode(quint32 fileMode, quint32 currentMode, VORJAHRESDATEN kind);

} // namespace CaseFile

namespace KLT {
namespace global {

// Loads the case file into the slot. Kind 0 opens it as the case itself,
// kind 1 loads it as previous-year data (a takeover source; the collection
// is told that the takeover choice must follow). The flags are the
// caller's and passed on to the collection.
DB_ERROR kx_ladenDB(const QString& path, ProjektIndex slot, VORJAHRESDATEN kind,
                    DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags);
// Writes the slot's case to path and clears its save-needed mark.
DB_ERROR kx_sichernDB(const QString& path, ProjektIndex slot);

} // namespace global
} // namespace KLT

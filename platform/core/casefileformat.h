#pragma once
// Result codes, kinds of load and the fixed names of the case-file format.
// The format itself is described in docs/formats.md ("Case file").
#include <QString>

// Result of reading and writing a case: 0 or more is success.
using DB_ERROR = int;

namespace CaseFile {

enum Error : int {
    Ok = 0,
    ErrRead = -1,            // the file cannot be opened or read
    ErrForeign = -2,         // not a case file of this program
    ErrDamaged = -3,         // damaged or truncated
    ErrNewerFormat = -4,     // written by a newer format version
    ErrEmpty = -5,           // the file is empty
    ErrPreviousYear = -6,    // a previous-year file (header)
    ErrWrongKind = -7,       // the file does not fit the kind of load
    ErrTaxYear = -8,         // a tax year this program cannot open
    ErrWrite = -9,           // writing failed; the old file is unchanged
    ErrNotAFile = -10,       // no regular file (missing, a folder, ...)
    LoadedWithRemark = -11,  // loaded; parts of the file were skipped
    ErrNoCase = -12,         // the slot holds no case
    ErrPath = -13,           // no path given, or its folder does not exist
};

// What a load does with the file.
enum VORJAHRESDATEN : int {
    AlsFall = 0,        // open the file as the case itself
    AlsVorjahr = 1,     // previous-year data for a takeover into the current case
};

// True for results the program takes as success (-11 included).
inline bool isSuccess(DB_ERROR r) { return r >= 0 || r == LoadedWithRemark; }

// The German text for a result, for the error box; empty for success.
QString errorText(DB_ERROR r);

// Fixed names of the format.
extern const char* const RootElement;      // "quoncase"
extern const char* const ProgramId;        // "quon"
constexpr int FormatMajor = 1;             // a newer major version is refused
constexpr int FormatMinor = 0;             // a newer minor version loads with a remark
extern const char* const LockSuffix;       // ".lck"
extern const char* const FileExtension;    // ".quon"

} // namespace CaseFile

using CaseFile::VORJAHRESDATEN;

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
    ErrDiskFull = -14,       // the medium is full; the old file is unchanged
    ErrReadOnly = -15,       // no write access to the folder or file; the old file is unchanged
    ErrPathTooLong = -16,    // the path or a name in it is too long for the system
    ErrLocked = -17,         // another instance holds the case's lock; nothing written
    ErrTooLarge = -18,       // larger than any case file (MaxFileSize); not read
    ErrPassword = -19,       // protected and the right password was not given; nothing loaded
    ErrChanged = -20,        // another instance saved the file since this one read or wrote it; nothing written
    ErrNoKey = -21,          // a protected case whose password is not known here; nothing written
    ErrValueTooLong = -22,   // a value longer than MaxAttributeSize, which no reader takes; nothing written
};

// A case file larger than this is refused before it is read: the largest
// real cases are a few MiB, so this leaves room and bounds what a hostile
// file can make the reader hold.
constexpr qint64 MaxFileSize = 256ll * 1024 * 1024;
// The header and the FileProperties must end within this many bytes of
// the start; the start center reads no further.
constexpr qint64 MaxFrontSize = 4ll * 1024 * 1024;

// No attribute value of the file may be longer (in the file's bytes): a
// value of a case is a few hundred bytes at most, and the XML reader holds
// an attribute whole, several times over. A longer one is not read; the
// file counts as damaged.
constexpr qint64 MaxAttributeSize = 8ll * 1024 * 1024;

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
constexpr int FormatMinor = 5;             // a newer minor version loads with a remark
                                           // (1.1: data of a protected case encrypted,
                                           //  1.2: the case's documents in the data,
                                           //  1.3: the case's protocol in the data,
                                           //  1.4: the theme filter,
                                           //  1.5: a protected case's names and properties
                                           //       encrypted, its clear front bound to them;
                                           //       the records' receipt hashes)
extern const char* const LockSuffix;       // ".lck"
extern const char* const FileExtension;    // ".quon"

} // namespace CaseFile

using CaseFile::VORJAHRESDATEN;

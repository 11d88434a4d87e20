#pragma once
// The case information in the FileProperties dictionary: name and folder of
// the case file, the case password's verifier and whether the protection is
// on, and the sample-case mark. The active case's properties are the
// program's options section "FileProperties"; every other slot keeps its own
// dictionary in its Steuer.
#include <platform/core/projektindex.h>

class FallInfo
{
public:
    static constexpr const char* Section = "FileProperties";
    static constexpr const char* KeyName = "FallName";
    static constexpr const char* KeySpeicherort = "FallSpeicherort";
    static constexpr const char* KeyPasswort = "FallPasswort";          // a CasePassword verifier
    static constexpr const char* KeyPasswortschutz = "FallPasswortschutz"; // "aktiviert" / "deaktiviert"
    static constexpr const char* KeyPasswortHint = "FallPasswortHint";
    static constexpr const char* KeyMusterfall = "Musterfall";

    // Records the case file path in the dictionary (null: the slot's
    // properties). With a path: FallName is the file name, FallSpeicherort
    // its folder. Kind 5 (a new case) empties both; other kinds with an
    // empty path leave them. A missing FallPasswortschutz is set
    // "deaktiviert". Answers 1 when stored, 0 for an empty slot.
    static int StoreIntoDict(const QString& path, int kind, FilePropertiesDict* dict, ProjektIndex slot);
    // Reads the properties of a case file from its front alone into dict.
    // Answers 1 when read, 0 when the file is no readable case.
    static int StoreIntoDictExt(const QString& path, FilePropertiesDict* dict);
    // Removes the case information (name, folder, password, protection,
    // sample mark); the other properties stay. Null: the active case's.
    static void Clear(FilePropertiesDict* dict = nullptr);
    // Whether the case is a sample case (Musterfall is true).
    static bool isMusterfall(const FilePropertiesDict* dict = nullptr);
    // Whether the case's password protection is on and has a verifier.
    static bool isPasswortgeschuetzt(const FilePropertiesDict& dict);
    // Sets or (with an empty password) removes the case password: only its
    // verifier is kept.
    static void setPasswort(FilePropertiesDict& dict, const QString& password, const QString& hint = QString());

    // The active case's properties (the options section) and their
    // replacement after a load.
    static FilePropertiesDict activeProperties();
    static void setActiveProperties(const FilePropertiesDict& dict);
};

namespace KLT {
namespace global {
// The identifier of the case in a slot ("FallUUID" of its FileProperties, a
// UUID in braces). A case without one gets it on first ask; it travels with
// the case's next save. Empty for an empty slot.
QString kx_getFallUuid(ProjektIndex slot);
} // namespace global
} // namespace KLT

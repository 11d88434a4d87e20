/*
 * Supplies the fixed strings of the case-file format and turns the numeric result of a load or
 * save into the German sentence for the error box. errorText keeps no state: a switch picks the
 * text for each known code, and what falls through is split by sign into success, which has no
 * text, and an unknown failure, which is reported by number. Texts that quote a size limit compute
 * it from the header's constants.
 */
#include "casefileformat.h"

#include <QCoreApplication>

namespace CaseFile {

// The extern declarations in the header give these four constants external linkage; a
// namespace-scope const would otherwise be local to this source file.
const char* const RootElement = "quoncase";
const char* const ProgramId = "quon";
const char* const LockSuffix = ".lck";
const char* const FileExtension = ".quon";

// DB_ERROR is a plain int, so the compiler does not warn when a new Error value has no case here;
// it would get the numbered text at the end.
QString errorText(DB_ERROR r)
{
    switch (r) {
    case ErrRead:
        return QStringLiteral("Die Datei konnte nicht gelesen werden.");
    case ErrForeign:
        return QStringLiteral("Die Datei ist keine Falldatei dieses Programms.");
    case ErrDamaged:
        return QStringLiteral("Die Datei ist beschädigt oder unvollständig und kann nicht geöffnet werden.");
    case ErrNewerFormat:
        return QStringLiteral("Die Datei wurde mit einer neueren Programmversion gespeichert und kann nicht geöffnet werden.");
    case ErrEmpty:
        return QStringLiteral("Die Datei ist leer.");
    case ErrPreviousYear:
        return QStringLiteral("Die Datei enthält Daten des Vorjahres. Bitte übernehmen Sie die Daten mit der Datenübernahme.");
    case ErrWrongKind:
        return QStringLiteral("Die Datei passt nicht zur gewählten Programmart.");
    case ErrTaxYear:
        return QStringLiteral("Die Datei gehört zu einem Steuerjahr, das dieses Programm nicht öffnen kann.");
    // The text promises an intact old file, so a save may return this code only while that holds.
    // The same goes for the other texts with this promise.
    case ErrWrite:
        return QStringLiteral("Die Datei konnte nicht gespeichert werden. Die bisherige Datei ist unverändert.");
    case ErrNotAFile:
        return QStringLiteral("Die angegebene Datei existiert nicht oder ist keine Datei.");
    // Negative, yet isSuccess accepts it. Without its own case, -11 would be shown as an access
    // error, and a non-empty text therefore does not prove failure.
    case LoadedWithRemark:
        return QStringLiteral("Die Datei wurde geöffnet. Einige Angaben der Datei konnten nicht übernommen werden.");
    case ErrNoCase:
        return QStringLiteral("Es ist kein Fall geöffnet.");
    case ErrPath:
        return QStringLiteral("Der Speicherort existiert nicht.");
    case ErrDiskFull:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei. Die Datei wurde nicht gespeichert, die bisherige Datei ist unverändert.");
    case ErrReadOnly:
        return QStringLiteral("Am Speicherort darf nicht geschrieben werden: er ist schreibgeschützt oder Ihnen fehlt die Berechtigung. Die bisherige Datei ist unverändert.");
    case ErrPathTooLong:
        return QStringLiteral("Der Pfad oder der Dateiname ist zu lang. Bitte wählen Sie einen kürzeren Namen oder einen anderen Ordner. Die bisherige Datei ist unverändert.");
    case ErrLocked:
        return QStringLiteral("Die Datei ist durch ein anderes Programm gesperrt und wurde nicht gespeichert. Die bisherige Datei ist unverändert.");
    // The limit is shown in whole MiB: 256 * 1024 * 1024 bytes gives 256.
    case ErrTooLarge:
        return QStringLiteral("Die Datei ist größer als %1 MiB und damit keine Falldatei dieses Programms. Sie wird nicht geöffnet.")
            .arg(MaxFileSize / (1024 * 1024));
    case ErrPassword:
        return QStringLiteral("Der Fall ist durch ein Kennwort geschützt. Ohne das richtige Kennwort kann er nicht geöffnet werden.");
    case ErrChanged:
        return QStringLiteral("Die Datei wurde seit dem Öffnen von einem anderen Programm gespeichert. Damit dessen "
                              "Änderungen nicht verloren gehen, wurde sie nicht überschrieben.");
    case ErrNoKey:
        return QStringLiteral("Der Fall ist durch ein Kennwort geschützt, das Kennwort ist in dieser Sitzung aber nicht "
                              "bekannt. Ein geschützter Fall wird nie unverschlüsselt gespeichert; die Datei wurde nicht "
                              "gespeichert, die bisherige Datei ist unverändert.");
    // Computed like the file limit, here 8 MiB.
    case ErrValueTooLong:
        return QStringLiteral("Der Fall enthält eine Angabe von mehr als %1 MiB. So lange Angaben kann eine Falldatei nicht "
                              "aufnehmen; die Datei wurde nicht gespeichert, die bisherige Datei ist unverändert. Bitte "
                              "kürzen Sie die Angabe.")
            .arg(MaxAttributeSize / (1024 * 1024));
    default:
        break;
    }
    // Ok has no case above, so 0 and positive results end here.
    if (r >= 0)
        return QString();
    // A code such as -23 yields "(Fehler -23)".
    return QStringLiteral("Beim Zugriff auf die Datei ist ein Fehler aufgetreten (Fehler %1).").arg(r);
}

} // namespace CaseFile

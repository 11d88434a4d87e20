// The case file's entry points: loading a case into a project slot and
// saving it, with the checks of year and mode before a file is taken. The
// reader is in casefileread.cpp, the writer in casefilewrite.cpp.
#include "casefile.h"

#include "autosavestore.h"
#include "casefilewriter.h"
#include "casepassword.h"
#include "dateifabrik.h"
#include "fallinfo.h"

#include <platform/core/datenbaseregistry.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/project.h>
#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace CaseFile {

DB_ERROR checkYear(int fileYear, VORJAHRESDATEN kind)
{
    const int programYear = GlobalInst::instance().getSteuerjahr();
    if (programYear <= 0 || fileYear == programYear)
        return Ok;
    if (fileYear == programYear - 1)
        return kind == AlsVorjahr ? Ok : ErrPreviousYear;
    return ErrTaxYear;
}

bool fitsMode(quint32 fileMode, quint32 currentMode, VORJAHRESDATEN kind)
{
    if (currentMode == 0 || fileMode == currentMode)
        return true;
    // A wage-tax reduction case and a tax preview share their data; either
    // opens as the case in the other mode, but neither is a takeover source
    // for the other.
    const bool pair = (fileMode == FREIBETRAG && currentMode == PROGNOSE)
                      || (fileMode == PROGNOSE && currentMode == FREIBETRAG);
    return kind == AlsFall && pair;
}

} // namespace CaseFile

namespace KLT {
namespace global {

DB_ERROR kx_ladenDB(const QString& path, ProjektIndex slot, VORJAHRESDATEN kind,
                    DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags)
{
    using namespace CaseFile;
    if (!slot.isValid())
        return ErrNoCase;
    const HeaderResult head = readHeader(path);
    if (head.error != Ok) {
        kx_logWarning(QStringLiteral("Falldatei %1: Kopf nicht lesbar (%2)").arg(path).arg(head.error));
        return head.error;
    }
    // The mode first: a file of another mode is opened in its own mode, whose
    // year it is judged by there.
    if (!fitsMode(head.header.modi, KLT::Project::getCurrentModi(), kind))
        return ErrWrongKind;
    const DB_ERROR year = checkYear(head.header.steuerjahr, kind);
    if (year != Ok)
        return year;

    LoadResult loaded = readCase(path);
    if (!isSuccess(loaded.error)) {
        kx_logWarning(QStringLiteral("Falldatei %1 nicht geladen (%2)").arg(path).arg(loaded.error));
        return loaded.error;
    }
    for (const QString& remark : loaded.remarks)
        kx_logWarning(QStringLiteral("Falldatei %1: %2").arg(path, remark));

    // An older case may carry a password in the clear: never keep it so.
    FilePropertiesDict& props = loaded.steuer->fileProperties();
    const QString pw = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
    if (!pw.isEmpty() && !CasePassword::isVerifier(pw))
        props.insert(QLatin1String(FallInfo::KeyPasswort), DatenTyp(CasePassword::makeVerifier(pw)));

    loaded.steuer->setVorjahresdaten(kind == AlsVorjahr);
    if (kind == AlsVorjahr)
        loaded.steuer->setDatenuebernahmeVeranlagungsjahr(head.header.steuerjahr);
    const bool active = slot.slot() == ProjektIndex::activeIndex().slot();
    if (active) {
        FallInfo::setActiveProperties(props);
        const bool fromAutoSave = QFileInfo(path).absolutePath() == QFileInfo(AutoSaveStore::autoSaveName()).absolutePath();
        AutoSaveStore::setInRecoverAutoSave(kind == AlsFall && fromAutoSave);
        // The state the case was read in: a save over the file that finds
        // another instance's work in it asks first. So also for a file of
        // the auto-save folder, but this instance's own copy, which only
        // its auto-save writes.
        if (kind == AlsFall && !AutoSaveStore::isAutoSaveName(path))
            noteKnownState(path);
    }
    kx_setSteuerPtr(slot, std::move(loaded.steuer));
    if (collection)
        collection->noteLoaded(path, head.header, kind, flags);
    return loaded.error;
}

DB_ERROR kx_sichernDB(const QString& path, ProjektIndex slot)
{
    using namespace CaseFile;
    Steuer* steuer = GetSteuerPtr(slot);
    if (!steuer)
        return ErrNoCase;
    if (path.isEmpty())
        return ErrPath;
    const bool active = slot.slot() == ProjektIndex::activeIndex().slot();
    FilePropertiesDict props = active ? FallInfo::activeProperties() : steuer->fileProperties();
    // A password set in the clear is kept as its verifier from now on.
    // A verifier of the older form whose password was given in this
    // process is replaced by one of the current form (with a data key).
    const QString pw = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
    QString current;
    const bool older = !pw.isEmpty() && CasePassword::isVerifier(pw) && !CasePassword::isCurrentForm(pw)
                       && !CasePassword::dataKey(pw, &current).isEmpty();
    if (older || (!pw.isEmpty() && !CasePassword::isVerifier(pw))) {
        props.insert(QLatin1String(FallInfo::KeyPasswort),
                     DatenTyp(older ? current : CasePassword::makeVerifier(pw)));
        if (active)
            FallInfo::setActiveProperties(props);
        else
            steuer->fileProperties() = props;
    }
    const DB_ERROR r = writeCase(path, *steuer, props);
    if (r != Ok)
        return r;
    steuer->ClearSichernNoetig();
    if (active && !AutoSaveStore::isAutoSaveName(path)) {
        AutoSaveStore::setInRecoverAutoSave(false);
        noteKnownState(path);
    }
    return Ok;
}

} // namespace global
} // namespace KLT

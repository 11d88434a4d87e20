// Saving a case and save-as.
#include <mainapp/casefiles/casesave.h>
#include <mainapp/casefiles/filenameproposal.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <mandverw/mvlink.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QDir>
#include <QFileInfo>

namespace {

constexpr quint32 RestoredFromAutoSave = 0x1;
constexpr quint32 WriteProtectedMedium = 0x2;

void writePrivateRunOnly(const char* key, int value)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(value), QString::fromLatin1(key), QStringLiteral("Private"));
}

QString saveFilter()
{
    const QString ext = CaseFileNames::currentExtensionWithPoint();
    return QStringLiteral("Steuerfälle (*%1);;Alle Dateien (*)").arg(ext);
}

// The folder a save-as starts in: the case's own, else the program's save folder, else home.
QString saveFolder(const QString& currentFile)
{
    if (!currentFile.isEmpty() && QFileInfo(currentFile).absoluteDir().exists())
        return QFileInfo(currentFile).absolutePath();
    const QString saveDir = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString();
    if (!saveDir.isEmpty() && QDir(saveDir).exists())
        return saveDir;
    return QDir::homePath();
}

} // namespace

int kxQvkMainWindow::writeCaseFile(const QString& path, ProjektIndex index)
{
    // Through the save wrapper: lock, auto-save and status flags follow a real save.
    return saveProjectFile(path, index);
}

int kxQvkMainWindow::saveCase(kxCommandEvt*, ProjektIndex index, int keepList, const QString& proposedName)
{
    if (KLT::Project::isModiActive(MANDANTEN))
        return 0;
    // An empty slot has nothing to save; no file is asked for.
    if (!GetSteuerPtr(index))
        return 0;
    if (FallInfo::isMusterfall() && !(KLT::global::kx_getTestFlags() & 0x4))
        return 0;
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->saveTop(false, true, false, false);

    // The file the case was read from or last written to: saving over it
    // replaces nothing of another case.
    const QString ownFile = getFName();
    if (isPlatformCase() && isClientManagementMode()) {
        const QString file = mv_getFallDateiName();
        setFName(file);
        if (!file.isEmpty()) {
            const QString folder = QFileInfo(file).absolutePath();
            QDir().mkpath(folder);
            QDir::setCurrent(folder);
        }
    }

    // A caller that keeps the case's own name (keepList) writes to the name it hands in.
    QString fileName = getFName();
    if (keepList != 0 && !proposedName.isEmpty())
        fileName = proposedName;

    if (fileName.isEmpty()) {
        writePrivateRunOnly("SaveAsCalledBySave", 1);
        const int r = saveCaseFirstTime(nullptr, index, keepList, proposedName);
        FallInfo::StoreIntoDict(getFName(), 3, nullptr, ProjektIndex::activeIndex());
        return r;
    }

    bool fallBack = false;
    if (testFlag(WriteProtectedMedium)) {
        kltMessageError(this, CaseSave::writeProtectedText());
        fallBack = true;
    } else if (testFlag(RestoredFromAutoSave)) {
        fallBack = true;
    }

    if (!fallBack) {
        const bool builtInTest = KLT::global::kx_getTestFlags() != 0 || kx_isAnyTest();
        const QString extended =
            CaseSave::withExtension(fileName, CaseFileNames::currentExtensionWithPoint(), builtInTest);
        if (extended != fileName) {
            // The name changes only once the other file may be replaced, so a
            // refusal leaves the case pointing at its own file.
            const bool itself = !ownFile.isEmpty() && QFileInfo(extended) == QFileInfo(ownFile);
            if (QFileInfo::exists(extended) && !itself &&
                KltServices::Message::replaceQuestion(this, QStringLiteral("Achtung"), CaseSave::replaceText(), 2) !=
                    int(KLT::DialogButton::Replace))
                return 0;
            fileName = extended;
            if (keepList == 0 || proposedName.isEmpty())
                setFName(fileName);
        }

        const CaseSave::TargetCheck check = CaseSave::checkTarget(fileName);
        if (check.folderMissing)
            kltMessageError(this, CaseSave::folderMissingText());
        if (check.writeProtected)
            kltMessageError(this, CaseSave::writeProtectedText());
        if (check.lockedByOther)
            kltMessageError(this, CaseSave::lockedText(isClientManagementMode(), fileName));
        fallBack = !check.ok();
    }

    if (fallBack) {
        writePrivateRunOnly("SaveAsCalledBySave", 1);
        return saveCaseFirstTime(nullptr, index, keepList, proposedName);
    }

    DB_ERROR r = 0;
    CaseSave::ChangedChoice choice = CaseSave::ChangedChoice::Overwrite;
    {
        KltServices::WaitCursor wait;
        FallInfo::StoreIntoDict(fileName, 3, nullptr, ProjektIndex::activeIndex());
        // Another instance's save since this case was read is never replaced unasked.
        r = CaseSave::writeLocked(
            fileName, [&] { return writeCaseFile(fileName, index); },
            [&] {
                choice = CaseSave::askChangedOnDisk(this, fileName);
                return choice == CaseSave::ChangedChoice::Overwrite;
            });
    }
    if (r == CaseFile::ErrChanged) {
        if (choice == CaseSave::ChangedChoice::Cancel)
            return 0;
        writePrivateRunOnly("SaveAsCalledBySave", 1);
        return saveCaseFirstTime(nullptr, index, keepList, proposedName);
    }
    if (r == CaseFile::ErrLocked) {
        // Another instance took the lock after the check: nothing was touched.
        kltMessageError(this, CaseSave::lockedText(isClientManagementMode(), fileName));
        writePrivateRunOnly("SaveAsCalledBySave", 1);
        return saveCaseFirstTime(nullptr, index, keepList, proposedName);
    }

    // Only a write that answered exactly 0 counts here; a positive answer is no save.
    if (r == 0 && isClientManagementMode()) {
        mv_setStatusFlags(2);
        mv_signalReady();
    }
    showIoError(r);

    if (isPlanspielModus())
        setFName(QString());
    else if (keepList == 0)
        updateLastProject(fileName);

    return r == 0 ? 1 : 0;
}

int kxQvkMainWindow::saveCaseFirstTime(kxCommandEvt*, ProjektIndex index, int keepName, const QString& proposedName)
{
    if (KLT::Project::isModiActive(MANDANTEN) || isClientManagementMode())
        return 0;
    // A work slot's case (an export) is written as a new file of its own:
    // the open case keeps its name, lock, flags and case information.
    if (index.slot() != ProjektIndex::activeIndex().slot())
        return saveWorkSlotAs(index);
    if (isPlanspielModus())
        setFName(QString());

    QString offer;
    if (!getFName().isEmpty()) {
        offer = proposedName.isNull() ? getFName() : proposedName;
        writePrivateRunOnly("SaveAsFirstSave", 0);
    } else {
        offer = proposeFileName(index);
        writePrivateRunOnly("SaveAsFirstSave", 1);
    }
    if (QFileInfo(offer).isRelative())
        offer = QDir(saveFolder(getFName())).filePath(offer);

    const QString remembered = getFName();
    const QString chosen = KltServices::Interaction::getSaveFileName(this, QStringLiteral("Speichern unter"), offer,
                                                                     saveFilter());
    if (chosen.isEmpty())
        return 0;

    if (keepName == 0)
        setFName(chosen);
    // Only a save that succeeds clears these; a failed one keeps them.
    const quint32 keptFlags = flags() & (WriteProtectedMedium | RestoredFromAutoSave);
    clearFlag(WriteProtectedMedium | RestoredFromAutoSave);
    setMainCaption();
    const FilePropertiesDict keptProperties = FallInfo::activeProperties();
    KLT::ChangeFilePasswordDialog::setPassword(this, chosen, true, false);

    // A sample case is written without its sample marks; it is an ordinary
    // case from then on only when the written file became its file.
    const FilePropertiesDict sampleMarks = SampleCaseGenerator::takeSampleMarks();
    const int r = saveCase(nullptr, index, keepName, chosen);
    if (r == 0) {
        // Nothing was written: the case keeps its former name, flags,
        // protection and sample marks.
        if (keepName == 0)
            setFName(remembered);
        setFlag(keptFlags, 0);
        FallInfo::setActiveProperties(keptProperties);
        kxTempCasePassword::clear();
    }
    if (r == 0 || keepName != 0)
        SampleCaseGenerator::restoreSampleMarks(sampleMarks);

    QDir::setCurrent(QDir::homePath());
    if (isPlanspielModus()) {
        updateLastProject(chosen);
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->ClearSichernNoetig();
        setFName(QString());
    } else if (keepName == 0) {
        updateLastProject(getFName());
    }
    setMainCaption();
    return r;
}

int kxQvkMainWindow::saveWorkSlotAs(ProjektIndex index)
{
    if (!GetSteuerPtr(index))
        return 0;
    // The name comes from the copy's own persons, in the open case's folder.
    const QString offer = QDir(saveFolder(getFName())).filePath(proposeFileName(index));
    QString chosen = KltServices::Interaction::getSaveFileName(this, QStringLiteral("Speichern unter"), offer, saveFilter());
    if (chosen.isEmpty())
        return 0;
    const bool builtInTest = KLT::global::kx_getTestFlags() != 0 || kx_isAnyTest();
    const QString extended = CaseSave::withExtension(chosen, CaseFileNames::currentExtensionWithPoint(), builtInTest);
    if (extended != chosen && QFileInfo::exists(extended)
        && KltServices::Message::replaceQuestion(this, QStringLiteral("Achtung"), CaseSave::replaceText(), 2)
               != int(KLT::DialogButton::Replace))
        return 0;
    chosen = extended;
    // The open case's own file is never replaced by a copy.
    if (!getFName().isEmpty() && QFileInfo(chosen).absoluteFilePath() == QFileInfo(getFName()).absoluteFilePath()) {
        kltMessageError(this, QStringLiteral("Die Datei ist der geöffnete Fall. Bitte wählen Sie einen anderen Dateinamen."));
        return 0;
    }
    const CaseSave::TargetCheck check = CaseSave::checkTarget(chosen);
    if (check.folderMissing)
        kltMessageError(this, CaseSave::folderMissingText());
    if (check.writeProtected)
        kltMessageError(this, CaseSave::writeProtectedText());
    if (check.lockedByOther)
        kltMessageError(this, CaseSave::lockedText(isClientManagementMode(), chosen));
    if (!check.ok())
        return 0;
    DB_ERROR r = 0;
    {
        KltServices::WaitCursor wait;
        FallInfo::StoreIntoDict(chosen, 3, nullptr, index);
        r = CaseSave::writeLocked(chosen, [&] { return writeCaseFile(chosen, index); },
                                  [&] { return CaseSave::askChangedOnDisk(this, chosen) == CaseSave::ChangedChoice::Overwrite; });
    }
    if (r == CaseFile::ErrLocked)
        kltMessageError(this, CaseSave::lockedText(isClientManagementMode(), chosen));
    else if (r != CaseFile::ErrChanged)
        showIoError(r);
    return r == 0 ? 1 : 0;
}

void kxQvkMainWindow::resetProject()
{
    kx_neuesProjekt(ProjektIndex::activeIndex());
    setFName(QString());
    setMainCaption();
}

namespace {
std::function<void(QWidget*, bool)>& teilDueStarter()
{
    static std::function<void(QWidget*, bool)> starter;
    return starter;
}
} // namespace

void kxQvkMainWindow::setTeilDueWizardStarter(std::function<void(QWidget*, bool)> starter)
{
    teilDueStarter() = std::move(starter);
}

int kxQvkMainWindow::startTeilDueWizard(kxCommandEvt*, const bool& flag, bool)
{
    if (endPlanspielModus(false))
        return 1;
    // The start-up sets the wizard; nothing runs before it.
    if (teilDueStarter())
        teilDueStarter()(this, flag);
    return 1;
}

// The open-case step: one case file, given by path or named by "LastProject",
// opened around the open wrapper with the save question, the file password
// and the program mode the file needs.
#include <mainapp/commands/commandids.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString Private = QStringLiteral("Private");

// The event is posted, not sent, so it is handled only after control is back in the event loop; Qt
// then owns and deletes it.
void postGuiUpdate()
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QCoreApplication::postEvent(main, new kxUpdateGuiEvent(0));
}

// Drops the unsaved mark of the active case, if there is one, so that the next openCase() does not
// ask to save a case already given up.
void markSaved()
{
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->ClearSichernNoetig();
}

} // namespace

void kxQvkMainWindow::closeCaseToModeSelection(bool command, bool keepFiles)
{
    resetCase(command, keepFiles);
}

// Answers 1 when the file was opened and the mode switched, and -1 when the user cancels, the save
// fails or the open fails. 0 has three meanings: opened without a mode switch, left to
// openInNextYearProgramm(), or refused at the password; a caller cannot read it as plain success.
int kxQvkMainWindow::openCase(const QString& casePath)
{
    // Settle the open case first.
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()); steuer && steuer->SichernNoetig()) {
        kxWarning question(this, QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen jetzt $TR(speichern)?"),
                           false, QStringLiteral("Achtung"), kxMessageFlags::YesNoCancel);
        if (question.isCancel())
            return -1;
        // Answering no goes on without saving, and the changes are given up with the old case.
        if (question.isYes()) {
            // A save that did not happen ends the step: the case the user
            // wanted kept is not replaced.
            kxCommandEvt save(this, cmd::Save);
            if (saveCase(&save, ProjektIndex::activeIndex(), 0, QString()) == 0)
                return -1;
        }
    }
    if (KLT::global::kx_getTestFlags() & 0x4) {
        if (kxFensterStack* stack = GetFensterStack(1))
            stack->KillAll(nullptr);
        kx_neuesProjekt(ProjektIndex::activeIndex());
        closeCaseToModeSelection(true, false);
    }
    resetDefaultViewer(false);

    // Read before the open, which may change the ini value; the failure branch below writes this
    // copy back. Both the path and this value can be empty, hence the later checks of the file
    // name.
    const QString last = QuonIni().getString(QStringLiteral("LastProject"));
    const QString file = casePath.isEmpty() ? last : casePath;

    if (openInNextYearProgramm(file)) {
        setFName(QString());
        markSaved();
        slotHandleModiSelection(KEIN_MODUS, cmd::Close, QString());
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            main->setProperty("fromBackstage", QStringLiteral("1"));
        return 0;
    }
    const bool previousYear = fileHasDatenVorjahr(file);

    // Reset first, so that a mark left by an earlier file cannot suppress the question for this
    // one; it becomes 1 only after checkPassword() has answered 0.
    kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("PasswortAbgefragt"), Private);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        const QString absolute = QFileInfo(file).absoluteFilePath();
        FilePropertiesDict props;
        if (FallInfo::StoreIntoDictExt(absolute, &props)
            && props.value(QLatin1String(FallInfo::KeyPasswortschutz)).toQString() == QLatin1String("aktiviert")) {
            const int refused = KLT::FilePasswordDialog::checkPassword(
                this, absolute, props.value(QLatin1String(FallInfo::KeyPasswort)).toQString(),
                props.value(QLatin1String(FallInfo::KeyPasswortHint)).toQString(), false);
            // A refusal ends the step before openCaseFile() and updateLastProject(), so the file
            // is neither opened nor recorded here.
            if (refused != 0) {
                kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("PasswortAbgefragt"), Private);
                closeCaseToModeSelection(true, false);
                postGuiUpdate();
                showBackStage();
                return 0;
            }
            // Asked for this file: the open wrapper does not ask again
            // (checkPassword marked the file).
            kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("PasswortAbgefragt"), Private);
        }
    }

    const DateiFabrik::VarkelProjectInfo header(file, false);
    const quint32 mode = header.getModiToLoadWith();
    // Despite its name this holds the mode the new file needs, and the check after the open
    // compares against it. Mode 0 never switches.
    m_modiPrevious = PROGRAM_MODE(mode);
    const bool switched = mode != 0 && switchModeTo(PROGRAM_MODE(mode), 0);

    // The option is 1 only for previous-year data outside EUE: an EUE file gets 0 even when
    // previousYear is true. doAfterOpenFile() reads the same option to choose the takeover, so it
    // is set just around this one open and put back to 0 whatever the result.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(mode == EUE ? 0 : (previousYear ? 1 : 0)),
                                                   QStringLiteral("DUE_ERZWINGEN"), Private);
    const int opened = openCaseFile(file, 0, false);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("DUE_ERZWINGEN"), Private);
    // Whatever the open did, the password mark belonged to this file only.
    kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QStringLiteral("PasswortAbgefragt"), Private);
    kxCasePasswordMark::clear();
    kxTempCasePassword::clear();

    // For openCaseFile() 0 means failure. An earlier LastProject is written back unless the
    // property eurAssiCalled is set, and the steps after that run with or without one.
    if (opened == 0) {
        if (last.isEmpty()) {
            closeCaseToModeSelection(true, false);
            postGuiUpdate();
            showBackStage();
        } else if (!property("eurAssiCalled").toBool()) {
            QuonIni().writeString(QStringLiteral("LastProject"), last);
        }
        setFName(QString());
        setMainCaption();
        // The mark is cleared before the case is closed, as nothing in it is to be kept.
        markSaved();
        closeCaseToModeSelection(true, false);
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("KeinFallAngelegt"), Private);
        postGuiUpdate();
        showBackStage();
        return -1;
    }

    // Reached only after a successful open. The call may still record nothing, for example for a
    // platform case or a file whose header is not of the current format.
    updateLastProject(file);
    if (switched) {
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), Private);
        if (!file.isEmpty()) {
            // The header is read again after the open, and the case takes the file's name only if
            // the file still asks for the mode held in m_modiPrevious.
            const DateiFabrik::VarkelProjectInfo again(file, false);
            if (again.getModiToLoadWith() == quint32(m_modiPrevious)) {
                setFName(file);
                if (AutoSave::isInRecoverAutoSave())
                    setFlag(1, 0);
            }
        } else {
            setFName(QString());
        }
        setMainCaption();
        // Outside tests, the interview setting of the program is compared with the one among the
        // file's properties. This has to follow the open, and switchLotse() runs only if the two
        // differ: both on or both off changes nothing.
        if (!kx_isAnyTest() && !file.isEmpty() && KLT::Project::isModiActive(EST_MODUL)) {
            const bool lotse = kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString());
            const bool fileLotse =
                kxOptionsGlobal::getBoolOption(QStringLiteral("FallPilotAktiv"), QStringLiteral("FileProperties"));
            if (lotse != fileLotse)
                switchLotse(false, false);
        }
    }
    updateGui(6);
    return switched ? 1 : 0;
}

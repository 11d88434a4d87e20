// Takeover start: choosing the source file of a data takeover for a program
// mode (startDueAuswahl), handing a file to the takeover command
// (startDueForFile), and the refusal of a source whose persons died in its
// year (checkDueDeceased). The source travels to the mode switch through the
// Private options, as the mode switch expects.
#include <mainapp/commands/commandids.h>
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/globalinst.h>
#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString Private = QStringLiteral("Private");
// Carries the path of the source across the mode switch. startDueAuswahl writes it, and startDue
// or importDueIntoModule reads and empties it, so one choice serves one takeover.
const QString ChosenFile = QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl");
// The value 8 sends the later takeover into the wizard (runDatenuebernahmeAusProgrammAuswahl);
// with another value it runs directly.
const QString FromProgramChoice = QStringLiteral("DatenuebernahmeAusProgrammAuswahl");
const QString CurrentYearFile = QStringLiteral("DatenuebernahmeDateiVomAktuellenJahrAusProgrammAuswahl");

void writePrivate(const QString& key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionData(value, key, Private);
}

// Modes in which a valid current-year file of another mode is still a
// takeover source: wage-tax reduction and tax preview share their data;
// the accounting modes feed the business modes.
bool isAcceptedCurrentYearPair(quint32 fileMode, quint32 modi)
{
    // The order of the arguments matters for the accounting modes: a UST file goes into USTVA, but
    // a USTVA file into UST gives false. Two equal modes give false as well, so a current-year
    // file of the very mode asked for ends in the question whether to open it normally.
    return (fileMode == PROGNOSE && modi == FREIBETRAG) || (fileMode == FREIBETRAG && modi == PROGNOSE)
           || ((fileMode == UST || fileMode == GEWST || fileMode == EUE) && modi == USTVA);
}

} // namespace

// Called first on both roads into a takeover. It writes 1 or nothing at all; the option is not set
// back here.
void kxQvkMainWindow::enablePreReleaseFenkoNoFenko()
{
    // Only a pre-release build (its version names it) of the two editions
    // with the guided mode switches the guide off.
    const QString version = QCoreApplication::applicationVersion().toLower();
    // A substring test on the lower-case version, so "30.1-RC2" counts as a pre-release.
    const bool preRelease = version.contains(QLatin1String("beta")) || version.contains(QLatin1String("rc"));
    if (preRelease && (kxOptionsGlobal::isProg(QStringLiteral("*FK*")) || kxOptionsGlobal::isProg(QStringLiteral("*VK*"))))
        writePrivate(QStringLiteral("FenkoNoFenko"), DatenTyp(1));
}

// Keeps the list of folders sources were taken from, one entry for a pair of mode and folder, and
// drops entries whose folder is gone while it looks for the pair.
void kxQvkMainWindow::rememberDueFolder(PROGRAM_MODE modi, const QString& file)
{
    kxOptionGroup group(QStringLiteral("LastDueDirectoriesList"));
    const QDir dir = QFileInfo(file).dir();
    bool found = false;
    // The array counts from 1 and is walked from the end, because removing an entry moves the
    // later ones down. With three entries, removing the second turns the third into the second,
    // and that one has been looked at already.
    for (int i = group.arraySize(); i >= 1; --i) {
        const quint32 itemMode = quint32(group.getOptionData(QStringLiteral("LastDueDirectoriesListModi"), i).toInt64());
        const QString itemDir = group.getOptionData(QStringLiteral("LastDueDirectoriesListDir"), i).toQString();
        if (itemDir.isEmpty() || !QDir(itemDir).exists())
            group.removeArrayItem(i, 1);
        else if (itemMode == quint32(modi) && QDir(itemDir) == dir)
            found = true;
    }
    // A new pair goes to the front; a known pair keeps its place in the list.
    if (!found) {
        group.insertArrayItem(1, true);
        group.setOptionData(QStringLiteral("LastDueDirectoriesListDir"), 1, DatenTyp(dir.absolutePath()));
        group.setOptionData(QStringLiteral("LastDueDirectoriesListModi"), 1, DatenTyp(qint64(quint32(modi))));
    }
    group.write();
}

// True means that the takeover was refused and the user has been told. False lets the caller go
// on, and that includes a file that cannot be read: reporting that is left to the later loading.
bool kxQvkMainWindow::checkDueDeceased(const QString& file)
{
    const DateiFabrik::VarkelProjectFileInfo info(file, false);
    if (!info.isValid())
        return false;
    const quint32 mode = info.getModi();
    if (mode != EST && mode != STEUER && mode != FREIBETRAG && mode != PROGNOSE)
        return false;
    const int fileYear = info.getSteuerjahr();
    const QList<CasePerson>& persons = info.getPersonen();
    const bool married = persons.size() >= 2;
    // No person at all also gives a count of 1, so the size test below catches the empty list
    // before persons.at(0) is reached. Persons after the second are not looked at.
    const int count = married ? 2 : 1;
    if (persons.size() < count)
        return false;
    for (int i = 0; i < count; ++i) {
        const zDate& died = persons.at(i).verstorben;
        // One person who is alive, or who died in a year other than that of the file, is enough to
        // let the takeover go on.
        if (!died.isValid() || died.year() != fileYear)
            return false;
    }
    const int programYear = GlobalInst::instance().getSteuerjahr();
    // With a death in 2020 and a file for 2020, a program for 2021 refuses the takeover, while a
    // program for 2020 goes on, since a return for the year of death is still due.
    if (fileYear >= programYear)
        return false;
    const QString names = married ? QStringLiteral("%1 und %2").arg(persons.at(0).name, persons.at(1).name)
                                  : persons.at(0).name;
    QString text = married ? QStringLiteral("<p>Für %1 muss keine $MODITITLE(1) mehr für das Jahr %2 erstellt werden, "
                                            "da beide %3 verstorben sind.</p>")
                           : QStringLiteral("<p>Für %1 muss keine $MODITITLE(1) mehr für das Jahr %2 erstellt werden, "
                                            "da %1 %3 verstorben ist.</p>");
    // Person names come from the file: never read as macros or markup.
    text = text.arg(names.toHtmlEscaped().replace(QLatin1Char('$'), QLatin1String("&#36;")))
               .arg(programYear)
               .arg(fileYear);
    // The hint about the heirs depends on the mode current at the time of the call, so a caller
    // that is about to switch has to set the target mode first, as startDueAuswahl does.
    const quint32 current = KLT::Project::getCurrentModi();
    if (current == 1 || current == 4)
        text += QStringLiteral("<p>Wenn Sie Teile der alten Einkommensteuererklärung für die Erben übernehmen möchten, "
                               "öffnen Sie bitte deren Steuererklärung oder legen Sie eine neue Steuererklärung an. "
                               "$IMMENUUPPER_MTS(Importieren,Importieren,Importieren) finden Sie den Punkt \"Teile "
                               "einer Einkommensteuererklärung\" mit dem Sie Daten aus der alten Steuererklärung "
                               "übernehmen können.</p>");
    kltMessageError(this, text, false, QStringLiteral("Datenübernahme nicht möglich"));
    return true;
}

void kxQvkMainWindow::dueFromCloudFolder()
{
    // The option names the folder the cloud command downloaded the source
    // into; only the cloud's own takeover folder is emptied (the sources
    // and their descriptors beside them), never another folder.
    if (!kxOptionsGlobal::getBoolOption(QStringLiteral("DUE_FROM_NIMBRA"), Private))
        return;
    const QString downloaded = kxOptionsGlobal::getOptionData(QStringLiteral("NIMBRA_DUE_PATH"), Private).toQString();
    const QString folder = cloudTakeoverFolder();
    if (!downloaded.isEmpty() && !folder.isEmpty()) {
        const QFileInfo info(QDir::fromNativeSeparators(downloaded));
        const QDir takeover(folder);
        // Both sides are compared as folders and not as strings, so a different spelling of the
        // separators does not matter.
        if (info.isDir() && QDir(info.absoluteFilePath()) == takeover) {
            // Lists files including hidden ones, but no subfolders; the folder itself stays.
            for (const QString& name : takeover.entryList(QDir::Files | QDir::Hidden))
                QFile::remove(takeover.filePath(name));
        } else {
            kx_logWarning(QStringLiteral("Übernahmeordner %1 ist nicht der Übernahmeordner der Cloud; nichts gelöscht")
                              .arg(downloaded));
        }
    }
    // Reset whether or not something was deleted, so a second call returns at its first test and a
    // later takeover from another source leaves the cloud folder alone.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("DUE_FROM_NIMBRA"), Private);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("NIMBRA_DUE_PATH"), Private);
}

QString kxQvkMainWindow::cloudTakeoverFolder()
{
    // The one folder downloaded takeover sources are placed in.
    return kxNimbraUtils::cloudDueFileDirectory(false);
}

// Finds and checks the source, then hands it to the mode switch through the Private options. From
// the file dialog on, an empty f stands for "no source": a check that refuses the file clears it,
// and the end of the method then returns without a takeover. The current mode is changed for
// dialogs and checks in between and has to be put back on the way out.
void kxQvkMainWindow::startDueAuswahl(PROGRAM_MODE modi, QString fall)
{
    enablePreReleaseFenkoNoFenko();
    // Marked with setReshow(1) on the roads where the file dialog or a check leaves the user
    // without a source.
    kxStartcenterReshowGuard guard;

    // Settle unsaved changes first.
    const kxOption* none = kxOptionsGlobal::getOption(QStringLiteral("KeinFallAngelegt"), Private);
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // A missing option counts like 0, that is, as an open case whose changes may need saving.
    if ((!none || none->data().toInt() == 0) && steuer && steuer->SichernNoetig()) {
        kxWarning question(this, QStringLiteral("Möchten Sie die erfassten Daten $TR(speichern)?"), false,
                           GlobalInst::instance().getProgModeName(), kxMessageFlags::YesNoCancel);
        bool cancelled = question.isCancel();
        if (!cancelled && question.isYes()) {
            kxCommandEvt save(this, cmd::Save);
            // A save that returns 0 is treated like Cancel, so a failed save does not lead on to
            // the loss of the entered data.
            cancelled = saveCase(&save, ProjektIndex::activeIndex(), 0, QString()) == 0;
        }
        if (cancelled) {
            // The downloaded source will not be used now, so it goes at once.
            dueFromCloudFolder();
            return;
        }
        // Fetched again because saving ran in between. The mark is cleared after "No" as well,
        // since the user has given up the changes.
        if (Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex()))
            s->ClearSichernNoetig();
    }

    QString f = fall;
    const quint32 remembered = KLT::Project::getCurrentModi();
    bool eurStarted = false;
    // Mode 0x4000000 gets no file dialog; it is passed to the mode switch without a file at the
    // end.
    if (f.isEmpty() && quint32(modi) != 0x4000000u && kxCommonApplication::commonMainWidget() == this) {
        KLT::Project::setCurrentModi(modi);
        if (quint32(modi) == 512u) {
            // Mode 512 has its own start assistant instead of the file dialog. f stays empty here,
            // so the end of the method returns without handing over a file. A result of 0 means
            // that the assistant did not start a case: the former mode comes back and the window's
            // case is closed.
            if (doEurStartAssi(1, modi, PROGRAM_MODE(remembered), QString()) == 0) {
                KLT::Project::setCurrentModi(PROGRAM_MODE(remembered));
                kxCommandEvt close(this, cmd::Close);
                command(&close);
                if (kxOptionsGlobal::getOptionData(QStringLiteral("UseStartcenter"), Private).toInt() != 0)
                    QMetaObject::invokeMethod(this, "showBackStage", Qt::DirectConnection);
            } else {
                eurStarted = true;
            }
        } else if (fOpenForm(f, FOF_DUE)) {
            setProperty("PathFromOpenDialog", QVariant());
        } else {
            f.clear();
            guard.setReshow(1);
            // Has to be read before the property is reset in the next line.
            const bool fromOpenDialog = !property("PathFromOpenDialog").toString().isEmpty();
            setProperty("PathFromOpenDialog", QVariant());
            if (fromOpenDialog) {
                // deleteLater keeps the old dialog alive until control is back in the event loop,
                // in case this call came out of that dialog.
                if (m_startcenterOpenDialog)
                    m_startcenterOpenDialog->deleteLater();
                auto* dialog = new OpenDialog(modi, OpenDialog::Takeover, this);
                m_startcenterOpenDialog = dialog;
                dialog->setWindowModality(Qt::WindowModal);
                dialog->selectStartPage();
                dialog->show();
            }
        }

        if (!f.isEmpty()) {
            const DateiFabrik::VarkelProjectInfo header(f, false);
            const int programYear = GlobalInst::instance().getSteuerjahr();
            // A file counts as one of this year if it can be read, carries the program's year and
            // is not marked as a prior-year file itself.
            const bool currentYearFile = header.getErrorValue(CaseFile::AlsFall) != CaseFile::ErrRead
                                         && header.header().steuerjahr == programYear && !header.header().vorjahr;
            if (currentYearFile) {
                // Read as the case: a valid file of this year, which only some
                // pairs of modes take as a source.
                const DB_ERROR e0 = header.getErrorValue(CaseFile::AlsFall);
                const bool pair = e0 == 0 && isAcceptedCurrentYearPair(header.getModiToLoadWith(), quint32(modi));
                if (!pair && e0 == 0) {
                    writePrivate(CurrentYearFile, DatenTyp(f));
                    KLT::Project::setCurrentModi(PROGRAM_MODE(remembered));
                    const kltMessageQuestion openNormally(
                        this,
                        QStringLiteral("Diese Datei ist keine Vorjahresdatei, sie wurde mit der aktuellen Version "
                                       "$TR(des_PROGNAMENS) gespeichert.\nMöchten Sie diese Datei jetzt normal öffnen?"),
                        false, QStringLiteral("Frage"));
                    if (openNormally.isYes()) {
                        // Queued, so the normal opening starts after this method has returned and
                        // the mode and the cloud folder are settled.
                        QMetaObject::invokeMethod(
                            this, "backstageAction", Qt::QueuedConnection,
                            Q_ARG(QString, QStringLiteral("Backstage.Modi(%1).OeffnenWeitere").arg(quint32(modi))));
                    }
                    dueFromCloudFolder();
                    return;
                }
                // With e0 == 0 and no pair the method has returned above, so what is left here is
                // a file with an error code.
                if (!pair) {
                    showIoError(e0);
                    f.clear();
                    guard.setReshow(1);
                }
            } else {
                // A file of another year has to be loadable as prior-year data.
                const DB_ERROR e1 = header.getErrorValue(CaseFile::AlsVorjahr);
                if (e1 != 0) {
                    showIoError(e1);
                    f.clear();
                    guard.setReshow(1);
                }
            }
        }
        // For mode 512 the mode is settled above: put back after an abandoned assistant, kept
        // after a started one.
        if (!eurStarted && quint32(modi) != 512u)
            KLT::Project::setCurrentModi(PROGRAM_MODE(remembered));
    }

    if (!f.isEmpty()) {
        const quint32 former = KLT::Project::getCurrentModi();
        // The target mode is set for the check because checkDueDeceased asks for the current mode
        // when it builds its text.
        KLT::Project::setCurrentModi(modi);
        if (checkDueDeceased(f)) {
            f.clear();
            guard.setReshow(1);
        }
        KLT::Project::setCurrentModi(PROGRAM_MODE(former));
    }

    // Emptied before the early return, so no path of an earlier choice is left for the next
    // takeover.
    writePrivate(ChosenFile, DatenTyp(QString()));
    if (f.isEmpty()) {
        if (quint32(modi) == 0x4000000u)
            slotHandleModiSelection(modi, cmd::TakeoverStartPlatform, QString());
        return;
    }
    const quint32 m = quint32(modi);
    // The same four modes as in isIncomeTaxModiActive; for other modes the option keeps its value.
    if (m == 1 || m == 2 || m == 4 || m == 0x10000)
        writePrivate(FromProgramChoice, DatenTyp(8));
    // Has to be written before the mode switch, which gets an empty file argument.
    writePrivate(ChosenFile, DatenTyp(f));
    slotHandleModiSelection(modi, cmd::TakeoverStartPlatform, QString());
    rememberDueFolder(modi, f);
}

// Returns 0 without a file and 1 otherwise. With kind 1 it just sets the option to 0 and leaves
// the start of the takeover to the caller; with another kind, or a null pointer, it sets 8 and
// posts the takeover command with the file as its parameter.
int kxQvkMainWindow::startDueForFile(PROGRAM_MODE mode, const QString& file, int* kind, ProjektIndex, int*, int)
{
    enablePreReleaseFenkoNoFenko();
    QString f = file;
    // Only the application's main window asks for a file; another window without one returns 0.
    if (f.isEmpty() && kxCommonApplication::commonMainWidget() == this) {
        const quint32 remembered = KLT::Project::getCurrentModi();
        KLT::Project::setCurrentModi(mode);
        if (!fOpenForm(f, FOF_DUE))
            f.clear();
        KLT::Project::setCurrentModi(PROGRAM_MODE(remembered));
    }
    if (f.isEmpty())
        return 0;
    // The windows on the stack go before the takeover replaces the case they belong to.
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    const int k = kind ? *kind : 0;
    writePrivate(FromProgramChoice, DatenTyp(k == 1 ? 0 : 8));
    if (k != 1)
        KLT::global::PostQtWmCommand(*this, cmd::TakeoverStart, f);
    return 1;
}


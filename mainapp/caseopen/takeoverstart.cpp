// The data takeover of the main window: starting it (startDue and the
// roads into the takeover wizard or the direct run), the follow-up after a
// takeover (slotDoAfterDatenuebernameDialog and the save question), the
// batch takeover, and the takeovers into VAT advance-return and add-on
// module cases.
#include <datenuebernahme/dudirect.h>
#include <datenuebernahme/duwizzarddialog.h>
#include <mainapp/caseopen/lastprojects.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/developer/devbatchcollect.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mandverw/mvlink.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casetakeover.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSaveFile>
#include <QTimer>

namespace {

const QString Private = QStringLiteral("Private");
const QString ChosenFile = QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl");
const QString FromProgramChoice = QStringLiteral("DatenuebernahmeAusProgrammAuswahl");
// Ends a takeover command that brought no case, and starts the new member case after the wizard's
// answer 4.
constexpr quint16 FollowUpCommand = 1314;


void writePrivate(const QString& key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionData(value, key, Private);
}

void writePrivateNotPersistent(const QString& key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(value, key, Private);
}

// The marks of a running takeover load, set and cleared together.
void markDueRunning(bool on)
{
    // The same state is kept twice, as an option and as a property of the main window, so both
    // have to change here together.
    writePrivateNotPersistent(QStringLiteral("DueLauft"), DatenTyp(on ? 1 : 0));
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        main->setProperty("kx_StartDue", on ? QStringLiteral("DueLauft") : QString());
}

enum class SaveChoice { SaveNow = 0, Later = 1 };

// "Jetzt speichern?" after a takeover; true when the user chose to save now.
bool askSaveNow(QWidget* parent, const QString& text)
{
    using Choice = KltServices::SelectionMessage<SaveChoice>;
    const QSize icon(24, 24);
    Choice ask(parent, QStringLiteral("Jetzt $TR(speichern)?"), text, QString(),
               {{SaveChoice::SaveNow, QStringLiteral("ICON_SPEICHERN"), icon, QStringLiteral("Datei jetzt $TR(speichern)")},
                {SaveChoice::Later, QStringLiteral("ICON_SEITEVOR"), icon, QStringLiteral("Weiter (später $TR(speichern))")}},
               KLT::DialogButton::ButtonType(0), QString());
    ask.exec();
    // Closing the dialog without an answer leaves the optional empty and counts as "later"; the
    // callers then mark the case as unsaved.
    const std::optional<SaveChoice> choice = ask.answer();
    return choice && *choice == SaveChoice::SaveNow;
}

} // namespace

// ---------------------------------------------------------------- starting a takeover

bool kxQvkMainWindow::isIncomeTaxModiActive()
{
    // Modes 1, 4, 2 and 0x10000 count as income tax; startDue checks for deceased persons in these
    // alone.
    for (quint32 mode : {1u, 4u, 2u, 0x10000u})
        if (KLT::Project::isModiActive(PROGRAM_MODE(mode)))
            return true;
    return false;
}

void kxQvkMainWindow::postCommandAfterDue(kxCommandEvt* event)
{
    // Without an event the id is 0 and nothing is posted. Of the takeover commands just these
    // three get the follow-up, so startDue can call this on its failing roads without knowing
    // which command started it.
    const quint16 id = event ? event->getCommandId() : 0;
    if (id == 1315 || id == cmd::TakeoverStartOther || id == cmd::BatchTakeover)
        KLT::global::PostQtWmCommand(*this, FollowUpCommand, 0u);
}

// Loads a prior-year file over the active case and then takes one of two roads: wizard or direct
// run through runDatenuebernahmeAusProgrammAuswahl, or straight to the follow-up slot. It returns
// 0 on the first road and 1 on the others, failures included, so the result does not tell whether
// data was taken over.
int kxQvkMainWindow::startDue(kxCommandEvt* event)
{
    if (checkPlanspielModus(false))
        return 1;
    if (closeSpecialViews())
        return 1;
    closePopups(0);
    const quint16 id = event ? event->getCommandId() : 0;

    QString file;
    // In client management the file is given by the managed client, and neither the option nor the
    // dialog is asked.
    if (isPlatformCase() && isClientManagementMode()) {
        file = mv_getFileName();
    } else if (id == cmd::TakeoverStart) {
        file = event->getStringParam();
    } else {
        file = kxOptionsGlobal::getOptionData(ChosenFile, Private).toQString();
        // The option is emptied as soon as it is read. A path left standing would be taken
        // silently at the next start instead of asking the user.
        if (!file.isEmpty())
            writePrivate(ChosenFile, DatenTyp(QString()));
        if (file.isEmpty() && !fOpenForm(file, FOF_DUE)) {
            // Cancelled: a case the user works on stays open as it is; only
            // an empty window goes on to the follow-up.
            const Steuer* open = GetSteuerPtr(ProjektIndex::activeIndex());
            // A case with a file name or with entries is one the user works on; without both the
            // window counts as empty.
            if (!open || (getFName(0).isEmpty() && open->IstLeerAll()))
                postCommandAfterDue(event);
            emit dueFileDlgCancled();
            return 1;
        }
    }
    // Asked after the file is chosen and before loading, because the source goes into the active
    // slot and replaces the open case.
    if (!askToSaveChanges())
        return 1;
    // The loaded source is never saved over itself.
    setFName(QString());
    const bool incomeTax = isIncomeTaxModiActive();
    // Comes before loading, so a refused source does not replace the case.
    if (incomeTax && checkDueDeceased(file)) {
        postCommandAfterDue(event);
        return 1;
    }
    // From here on a way out of the method has to clear the mark again, as the returns below do;
    // otherwise the program would go on as if a takeover were loading.
    markDueRunning(true);
    KltServices::WaitCursor wait;
    DateiFabrik::VarkelProjectInfoInfoCollection collection;
    // The file is read as prior-year data into the active slot, and the collection gathers what
    // the loading wants done afterwards.
    const DB_ERROR r = loadProjectFile(file, ProjektIndex::activeIndex(), CaseFile::AlsVorjahr, &collection,
                                       incomeTax ? 32 : 0);
    // Gets the code before the success test, so a load that succeeded with a remark reaches it as
    // well.
    showIoError(r);
    if (!CaseFile::isSuccess(r)) {
        postCommandAfterDue(event);
        markDueRunning(false);
        return 1;
    }
    if (collection.showGelbeHaken()) {
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->setEditingStatusAllChilds(5);
    }
    // Read here from the collection the loading filled; it decides further down between the wizard
    // or direct run and the plain follow-up.
    const bool choice = collection.showAuswahldialog();
    QuonIni().writeString(QStringLiteral("LastImportedProject"), file);
    // The check needs the loaded file, so a failed one comes when the source is already in the
    // slot. The last project is then emptied, the window refreshed and the running mark taken
    // back, and no follow-up is started.
    if (!checkFilePassword(2)) {
        updateLastProject(QString());
        refreshAfterCaseChange(false);
        markDueRunning(false);
        return 1;
    }
    writePrivateNotPersistent(QStringLiteral("ImportDoneInSession"), DatenTyp(1));
    const int fromChoice = kxOptionsGlobal::getOptionData(FromProgramChoice, Private).toInt();
    // The run is needed when the loading asked for the selection dialog. Outside the FENKO version
    // it is also needed in PROGNOSE mode when the option from the program choice is not 0.
    if (choice || (!GlobalInst::instance().isFENKOVersion() && KLT::Project::isModiActive(PROGNOSE) && fromChoice != 0)) {
        GlobalInst::instance().setDatenuebernahmeModus(1);
        runDatenuebernahmeAusProgrammAuswahl(file);
        // The running mark is cleared after the wizard or the direct run has returned. The
        // follow-up slot comes later, because the wizard's road starts it through a timer.
        markDueRunning(false);
        rebuildNaviView();
        return 0;
    }
    if (Protokoll_* p = ProjektIndex::activeIndex().GetProtokoll())
        p->Add(802, 0);
    // 0 says that there is a case now; startDueAuswahl reads this option before it asks about
    // unsaved changes.
    writePrivate(QStringLiteral("KeinFallAngelegt"), DatenTyp(0));
    refreshAfterCaseChange(false);
    markDueRunning(false);
    // Called last and directly, as the slot asks the save question and the running mark must be
    // gone by then.
    slotDoAfterDatenuebernameDialog();
    return 1;
}

int kxQvkMainWindow::runDatenuebernahmeAusProgrammAuswahl(const QString& file)
{
    const int value = kxOptionsGlobal::getOptionData(FromProgramChoice, Private).toInt();
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    // A test run goes the direct way even with the value 8, so it does not stop in the wizard's
    // dialog.
    if (!kx_isAnyTest() && value == 8)
        startDueNachProgrammAuswahl(file);
    else
        doDatenuebernahme(1);
    return 1;
}

void kxQvkMainWindow::startDueNachProgrammAuswahl(const QString& file)
{
    QWidget* parent = kxCommonApplication::commonMainWidget();
    // The result 1 means that data was taken over. 4 is the answer "new case", which matters just
    // for a connected association platform; other results mean that nothing was taken.
    const int r = DUWizzardDialog::start(parent, file);
    kxAssociationExchange* ekv = kxAssociationExchange::instance();
    const bool association = ekv && ekv->isConnected();
    if (r == 1) {
        if (association)
            setProperty("EKV_CREATE_NEU_AFTER_DUE", false);
        setProperty("SKIP_NEXT_STORESPLITTERSIZES", true);
        setFName(QString());
        writePrivate(QStringLiteral("KeinFallAngelegt"), DatenTyp(0));
        // The zero timer lets startDue finish first: it still has to clear the running mark and
        // rebuild the navigation after this method returns.
        QTimer::singleShot(0, this, &kxQvkMainWindow::slotDoAfterDatenuebernameDialog);
        return;
    }
    if (association) {
        // The platform's member case: a new one after the wizard's "new
        // case" answer, otherwise the run for the platform ends.
        if (r == 4) {
            setProperty("EKV_CREATE_NEU_AFTER_DUE", true);
            try {
                // A failure of the platform is logged and the follow-up command is posted all the
                // same, so the user still gets the new case.
                ekv->setEkvAction(1);
            } catch (const kxAssociationExchange::Failure& failure) {
                kx_logWarning(failure.text);
            }
            KLT::global::PostQtWmCommand(*this, FollowUpCommand, 0u);
        } else {
            setProperty("EKV_CREATE_NEU_AFTER_DUE", false);
            QCoreApplication::quit();
        }
        return;
    }
    // Nothing taken over: the loaded source does not stay as the case.
    kx_neuesProjekt(ProjektIndex::activeIndex());
    FallInfo::Clear();
    setFName(QString());
    // 1 says that no case exists, so startDueAuswahl will not ask about unsaved changes of this
    // empty project.
    writePrivate(QStringLiteral("KeinFallAngelegt"), DatenTyp(1));
    refreshAfterCaseChange(true);
    showBackStage();
}

// ---------------------------------------------------------------- after a takeover

void kxQvkMainWindow::slotDoAfterDatenuebernameDialog()
{
    KltServices::WaitCursor wait;
    const int fromChoice = kxOptionsGlobal::getOptionData(FromProgramChoice, Private).toInt();
    // Read once at the start, so the steps, the darkening and the closing of the bar below follow
    // the same answer even if the bar changes in between.
    const bool barVisible = kxMainProgressBar::isVisible();
    std::unique_ptr<KltServices::DarkenWidgetRAII> darken;
    // The window is darkened just when no progress bar shows the work; the darkening lasts until
    // the slot ends.
    if (!barVisible)
        darken = std::make_unique<KltServices::DarkenWidgetRAII>(this);
    const auto step = [barVisible] {
        if (barVisible)
            kxMainProgressBar::step(1);
    };
    if (KLT::Project::isModiActive(PROGRAM_MODE(EST | STEUER)))
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Lotse"), QString());
    refreshAfterCaseChange(true);
    step();
    if (KLT::Project::isModiActive(EST_MODUL))
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->ensureFilter();
    // With the value 8 the rebuild is left to the save question, which does it in modes other than
    // EUE.
    if (fromChoice != 8)
        rebuildNaviView();
    step();
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"))
        || kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_BACKSTAGE"))) {
        closeBackStage();
        // Queued, so toolbar and focus are set after this slot has returned and its dialogs are
        // closed.
        QMetaObject::invokeMethod(this, "updateToolbar", Qt::QueuedConnection);
        if (centralWidget())
            QMetaObject::invokeMethod(centralWidget(), "setFocus", Qt::QueuedConnection);
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON")))
            resetDefaultViewer(false);
    }
    updateGui(14);
    if (isClientManagementMode()) {
        setProperty("slotDoAfterDatenuebernameDialog", 1);
        updateGui(0x1000);
    }
    step();
    openDefaultDialog();
    // A taken-over case is never protected: its password stays with the source.
    kxTempCasePassword::clear();
    kxCasePasswordMark::clear();
    kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QLatin1String(FallInfo::KeyPasswort), QLatin1String(FallInfo::Section));
    kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("deaktiviert")), QLatin1String(FallInfo::KeyPasswortschutz),
                                      QLatin1String(FallInfo::Section));
    // Emptied here too, for the roads on which the path did not come through startDue's own
    // reading of the option.
    writePrivate(ChosenFile, DatenTyp(QString()));
    setFName(QString());
    setMainCaption();
    if (barVisible)
        kxMainProgressBar::close();
    startGlimoraAutomatic();
    // The wait cursor is still active from the start of the slot and would otherwise stay over the
    // save question.
    KltServices::Cursor::deactivate();
    // Set for the duration of the save question and put back to 0 right after it; code that runs
    // meanwhile can see it.
    setProperty("Kein_HinweisDialog", 1);
    // In EUE mode the question is left out here, because deleteFileAfterDue asks it after removing
    // the assistant's temporary file.
    if (KLT::Project::getCurrentModi() != EUE)
        askForSaveAfterDUE();
    setProperty("Kein_HinweisDialog", 0);
    // The notes the source file carries, after the save question.
    showFileNotes();
    if (property("glimora-newbelege").toBool())
        KLT::global::PostQtWmCommand(*this, cmd::Bescheinigungen, 0u);
}

// Shows the success message with the choice to save now or later. It is reached through
// askForSaveAfterDUE and, for cash books, through deleteFileAfterDue.
void kxQvkMainWindow::speichernFrageAfterDatenuebernameDialog()
{
    writePrivate(QStringLiteral("KeinFallAngelegt"), DatenTyp(0));
    if (KLT::Project::isModiActive(PROGRAM_MODE(EST_MODUL | FREIBETRAG))
        && kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON")))
        closeBackStage();
    rebuildNaviView();
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // In these modes an empty case means that nothing was taken over, so the success message would
    // be wrong.
    if (KLT::Project::isModiActive(PROGRAM_MODE(EST_MODUL | FREIBETRAG)) && (!steuer || steuer->isAllEmpty()))
        return;
    // The start assistant of a new cash book took nothing over.
    const bool newCashBook = KLT::Project::isModiActive(EUE) && property("eurStartKind").toInt() == 1;
    // Reset after reading, so the next takeover in this window gets the ordinary text again.
    setProperty("eurStartKind", QVariant());
    // Both texts leave the paragraph open. The hint about the yellow symbols may follow in it, and
    // the closing tag comes with the recommendation to save.
    QString text = newCashBook ? QStringLiteral("<p>Ihre neue Einnahmenüberschussrechnung ist angelegt.")
                               : QStringLiteral("<p>Die Datenübernahme war erfolgreich.");
    if (KLT::Project::isModiActive(PROGRAM_MODE(EST_MODUL | FREIBETRAG)))
        text += QStringLiteral("<br>Übernommene Daten finden Sie in den Eingabemasken mit den gelben $IMAGE(ICON_DUE, 16, 16) "
                               "Symbolen.<br>Bitte prüfen Sie die Daten.");
    text += QStringLiteral("</p><p>Wir empfehlen Ihnen, die Datei jetzt zu $TR(speichern).</p>");
    if (askSaveNow(this, text)) {
        // Posted and not called, so saving starts after this method and the slot around it are
        // done.
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, cmd::Save, 0u);
    } else if (Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex())) {
        // The data now exists in memory alone, so the case is marked as unsaved and the user will
        // be asked again before it is given up.
        s->SetSichernNoetig();
    }
    // Comes last: the downloaded source has been read into the case and is no longer needed.
    dueFromCloudFolder();
}

void kxQvkMainWindow::askForSaveAfterDUE()
{
    speichernFrageAfterDatenuebernameDialog();
}

void kxQvkMainWindow::deleteFileAfterDue()
{
    // Only the start assistant's own temporary case file goes, never a file
    // the user chose.
    if (!KLT::Project::isModiActive(EUE))
        return;
    const QString file = getFName(0);
    // Three things must hold: the case comes from the start assistant, it has a file name, and
    // that name is an existing regular file. Otherwise the method goes straight to the save
    // question.
    if (m_eurStart && !file.isEmpty() && QFileInfo(file).isFile()) {
        // A file that cannot be removed is logged, and the rest goes on, so the case loses its
        // link to the file in either event.
        if (!QFile::remove(file))
            kx_logWarning(QStringLiteral("Temporäre Datei %1 konnte nicht gelöscht werden").arg(file));
        // The assistant's working file is no file of the user's: it leaves
        // the recent files with it.
        LastProjects::remove(file);
        refreshLastProjectMenu();
        setFName(QString());
        // Name and folder are kept in the case's own properties and in the options, so both have
        // to forget the temporary file.
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex())) {
            steuer->fileProperties().remove(QLatin1String(FallInfo::KeyName));
            steuer->fileProperties().remove(QLatin1String(FallInfo::KeySpeicherort));
        }
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QLatin1String(FallInfo::KeyName), QLatin1String(FallInfo::Section));
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QLatin1String(FallInfo::KeySpeicherort), QLatin1String(FallInfo::Section));
        // With the mark gone, a second call cannot delete a file the user has saved the case to in
        // the meantime.
        m_eurStart = false;
    }
    speichernFrageAfterDatenuebernameDialog();
}

// ---------------------------------------------------------------- batch takeover

static int appendHtmlFileList(const QStringList& list, const QString& heading, QString& html)
{
    return appendHtmlList(list, heading, &html);
}

// Tells whether the batch has to change the mode before loading a file. From mode 1, files of mode
// 1, 4 or 0x10000 load without a switch. A file of mode 2 does too, but is then read as the case
// itself, which *vorjahr = false reports. From mode 2 the same four load without a switch and
// vorjahr stays untouched. Other pairs switch if the demanded mode is available.
bool kxQvkMainWindow::isDueModusSwitchNeeded(PROGRAM_MODE current, PROGRAM_MODE demanded, bool* vorjahr)
{
    const quint32 c = quint32(current);
    const quint32 d = quint32(demanded);
    const bool estFamily = d == 1 || d == 4 || d == 0x10000;
    if (c == 0x10000 || c == 1) {
        if (estFamily)
            return false;
        if (d == 2) {
            // Written in this one case, so the caller has to set the flag to true beforehand, as
            // runBatchTakeover does. The pointer may be null.
            if (vorjahr)
                *vorjahr = false;
            return false;
        }
    }
    if (c == 2 && (estFamily || d == 2))
        return false;
    return KLT::Project::isModiAvailible(demanded);
}

// Appends the absolute paths of matching files to out and returns how many it added. The path may
// be a file or a folder. The suffixes are given without a dot and compared without regard to case.
int kxQvkMainWindow::findFilesRecursive(const QString& path, const QStringList& suffixes, QStringList* out)
{
    const QFileInfo fi(path);
    // Symbolic links are not followed: a link could lead anywhere, or in a circle.
    if (fi.isSymLink())
        return 0;
    if (fi.isFile()) {
        if (!suffixes.contains(fi.suffix(), Qt::CaseInsensitive))
            return 0;
        out->append(fi.absoluteFilePath());
        return 1;
    }
    // A path ending in a dot is passed over, which keeps "." and ".." out and also a folder whose
    // name ends that way.
    if (!fi.isDir() || path.endsWith(QLatin1Char('.')))
        return 0;
    int found = 0;
    // Links are filtered out here for the entries; the test at the top of the method is what
    // catches a starting path that is itself a link.
    const QStringList entries = QDir(path).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& e : entries)
        found += findFilesRecursive(QDir(path).filePath(e), suffixes, out);
    return found;
}

// Builds the path of the new file. Kind 2 counts up a two-digit number at the end of the name,
// kind 4 keeps the folder of the source and ignores the folder argument, and other kinds put the
// source's own file name into the folder. In each case the name gets the program's case extension.
QString kxQvkMainWindow::batchTargetName(const QString& source, const QString& folder, int kind)
{
    const QFileInfo fi(source);
    const QString ext = QLatin1String(CaseFile::FileExtension);
    QString name;
    if (kind == 2) {
        // The name without its extension, whatever the extension's length.
        QString base = fi.fileName();
        // The 1 is for the dot in front of the suffix.
        if (!fi.suffix().isEmpty())
            base.chop(fi.suffix().size() + 1);
        bool ok = false;
        const int n = base.right(2).toInt(&ok);
        // "Fall07" gives 7 and goes on, while "Fall7" gives "l7", which is no number, and keeps
        // its name. 00 is left alone too, and so is a name that consists of a single digit.
        if (ok && n != 0 && base.size() >= 2) {
            const int next = n + 1;
            // Below 10 just the last digit is replaced, so the leading zero stays: "Fall07"
            // becomes "Fall08". From 10 on both digits are replaced: "Fall09" becomes "Fall10",
            // and "Fall99" becomes "Fall100".
            if (next < 10)
                base = base.left(base.size() - 1) + QString::number(next);
            else
                base = base.left(base.size() - 2) + QString::number(next);
        }
        name = base + ext;
    } else {
        name = kind == 4 ? fi.absoluteFilePath() : fi.fileName();
        const QString suffix = QLatin1Char('.') + fi.suffix();
        if (!fi.suffix().isEmpty()) {
            // The last place counts, so the same letters earlier in the path, for example in a
            // folder name, stay as they are.
            const int at = name.lastIndexOf(suffix, -1, Qt::CaseInsensitive);
            if (at >= 0)
                name = name.left(at) + ext + name.mid(at + suffix.size());
        }
    }
    if (kind == 4)
        return name;
    QString dir = folder;
    // Both separators are accepted at the end of the folder, so no second one is added.
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir + name;
}

// Collects files in one of three ways, runs them through runBatchTakeover and reports the outcome.
// Kind 1 lets the user choose files, 2 takes those of the association platform, and 4 searches a
// folder with its subfolders. The result is 0 when the batch is not begun, 1 when it is given up,
// and otherwise a number of files.
int kxQvkMainWindow::stapelDatenuebernahme(kxCommandEvt* event)
{
    if (!event || event->getCommandId() != cmd::BatchTakeover)
        return 0;
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex())) {
        // Unsaved changes stop the batch; a saved open case may stay, since the files are loaded
        // into slots beside it.
        if (steuer->SichernNoetig()) {
            KltServices::Message::message(kxCommonApplication::commonMainWidget(), QStringLiteral("Hinweis"),
                                          QStringLiteral("Bitte schließen Sie erst den aktiven Fall bevor Sie eine "
                                                         "Stapeldatenübernahme beginnen."));
            return 0;
        }
    }
    // Noted before the run: if the window has no named case now, the close command is posted at
    // the end.
    const bool switchAfterwards = getFName().isEmpty();
    // The extension constant starts with a dot, which the file filter adds itself and
    // findFilesRecursive does not expect.
    const QString suffix = QString::fromLatin1(CaseFile::FileExtension).mid(1);
    const QString filter = QStringLiteral("Falldateien (*.%1)").arg(suffix);
    int kind = event->getLParam() == 42 ? 4 : 1;
    QStringList files;
    QString target;
    const QString lastYearDir = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir"), QStringLiteral("Vorjahr")).toQString();
    // The association's members' cases, in its edition or for its platform.
    kxAssociationExchange* ekv = kxAssociationExchange::instance();
    if (kind == 1 && (kxOptionsGlobal::isProg(QStringLiteral("*_EKV")) || (ekv && ekv->isConnected()))) {
        const kltMessageQuestion ask(this,
                                     QStringLiteral("Möchten Sie die Fälle Ihrer Mitglieder aus der EKV-Plattform\n"
                                                    "übernehmen?\n\n"
                                                    "Wenn Sie \"Nein\" wählen, haben Sie die Möglichkeit eigene Fälle zu\n"
                                                    "übernehmen, die Sie außerhalb der EKV-Plattform erfasst haben."),
                                     false, QStringLiteral("Frage"));
        kind = ask.isYes() ? 2 : 1;
    }
    if (kind == 2 && ekv) {
        // Both path questions can throw. The handler then empties the list, so the run ends at the
        // test for empty files below instead of working with half the information.
        try {
            const QString source = ekv->getPrgPath(false, true);
            target = ekv->getPrgPath(true, false);
            if (!source.isEmpty()) {
                // QDir::Time puts the most recently changed files first, so the batch works
                // through them in that order.
                const QFileInfoList found = QDir(source).entryInfoList({QStringLiteral("*") + QLatin1String(CaseFile::FileExtension)},
                                                                      QDir::Files, QDir::Time);
                for (const QFileInfo& f : found)
                    files << QDir(source).filePath(f.fileName());
            }
        } catch (const kxAssociationExchange::Failure& failure) {
            KltServices::Message::message(nullptr, QStringLiteral("Fehler"), failure.text);
            files.clear();
        }
    }
    if (kind == 1) {
        files = KltServices::Interaction::getOpenFileNames(
            this, QStringLiteral("Bitte wählen Sie eine oder mehrere Dateien für die Stapelübernahme aus"), lastYearDir, filter);
        // The target folder is asked for just when files were chosen, so one cancelled dialog does
        // not bring up a second one.
        if (!files.isEmpty())
            target = KltServices::Interaction::getExistingDirectory(
                this, QStringLiteral("Bitte wählen Sie das Zielverzeichnis ihrer Datenübernahme aus."),
                kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir"), QString()).toQString());
    }
    QString start;
    if (kind == 4) {
        start = KltServices::Interaction::getExistingDirectory(
            this, QStringLiteral("Bitte wählen Sie das Startverzeichnis der rekursiven Suche der Dateien für ihre "
                                 "Datenübernahme aus."),
            lastYearDir);
        // The search runs as part of the condition and fills files. A cancelled folder dialog
        // skips it without a message; both cases end at the next test.
        if (!start.isEmpty() && findFilesRecursive(start, {suffix}, &files) == 0)
            KltServices::Message::message(kxCommonApplication::commonMainWidget(), QStringLiteral("Ergebnis der Stapeldatenübernahme"),
                                          QStringLiteral("In dem angegeben Verzeichnis [%1] sowie den Unterverzeichnissen "
                                                         "konnte keine übernahmefähige Datei gefunden werden.\n")
                                              .arg(start));
    }
    // Kind 4 needs no target, because batchTargetName puts each new file beside its source.
    if (files.isEmpty() || (target.isEmpty() && kind != 4)) {
        postCommandAfterDue(event);
        return 1;
    }
    // 50 files start without a question, 51 ask first.
    if (files.size() > 50) {
        const kxError ask(this, QStringLiteral("Dieser Vorgang kann je nach Anzahl der Fälle und abhängig von der "
                                               "Computerleistung einige Minuten dauern.\nMöchten Sie "
                                               "Stapeldatenübernahme trotzdem jetzt starten?"),
                          false, QStringLiteral("Achtung"), kxMessageFlags::YesNo);
        if (!ask.isYes()) {
            postCommandAfterDue(event);
            return 1;
        }
    }
    const BatchResult result = runBatchTakeover(files, target, kind);

    QString report;
    const int entries = appendHtmlFileList(result.loadErrors, QStringLiteral("Bei folgenden Dateien sind Fehler beim Einladen aufgetreten"), report)
                        + appendHtmlFileList(result.storeErrors, QStringLiteral("Bei folgenden Dateien sind Fehler beim $TR(Speichern) aufgetreten"), report)
                        + appendHtmlFileList(result.done, QStringLiteral("Folgende Dateien wurden erfolgreich übernommen"), report);
    // Without a single entry there is neither a report file nor a result window.
    if (entries > 0) {
        // The report stays beside the new files.
        const QString folder = kind == 4 ? start : target;
        // QSaveFile writes to a temporary file and puts it in place at commit, so a report of an
        // earlier batch in this folder is replaced as a whole or left as it was.
        QSaveFile out(QDir(folder).filePath(QStringLiteral("StapeldatenübernahmeErgebnis.html")));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Ergebnis der Stapeldatenübernahme</title>"
                                     "</head><body>%1</body></html>\n").arg(report).toUtf8());
            if (!out.commit())
                kx_logWarning(QStringLiteral("Ergebnis der Stapeldatenübernahme nicht gespeichert: %1").arg(out.errorString()));
        }
        KltServices::Message::message(kxCommonApplication::commonMainWidget(), QStringLiteral("Ergebnis der Stapeldatenübernahme"), report);
    }
    // The modes are tested from top to bottom and the loop stops at the first active one, so at
    // most one option is reset. The first value combines several mode bits and stands for them
    // together.
    static const struct { quint32 mode; const char* key; } firstKeys[] = {
        {0x10035, "ESt_ErsteDatenuebernahmeNichtVollendet"}, {2, "Frei_ErsteDatenuebernahmeNichtVollendet"},
        {0x800, "EHZ_ErsteDatenuebernahmeNichtVollendet"},    {128, "UST_ErsteDatenuebernahmeNichtVollendet"},
        {256, "GST_ErsteDatenuebernahmeNichtVollendet"},      {8, "GEF_ErsteDatenuebernahmeNichtVollendet"},
        {16384, "GEHALT_ErsteDatenuebernahmeNichtVollendet"}};
    for (const auto& k : firstKeys)
        if (KLT::Project::isModiActive(PROGRAM_MODE(k.mode))) {
            writePrivate(QLatin1String(k.key), DatenTyp(0));
            break;
        }
    // The mode switch runs only after the whole run.
    if (switchAfterwards)
        KLT::global::PostQtWmCommand(*this, cmd::Close, 0u);
    // Of five files with four loaded and three stored this gives 3. If none could be stored it
    // gives the number loaded, here 4.
    return result.stored > 0 ? result.stored : result.loaded;
}

// Works through the files one by one: load into a free slot, convert, store under a new name, free
// the slot. A failure is noted and the next file follows, so one bad file does not stop the batch.
// The mode is put back after each file.
kxQvkMainWindow::BatchResult kxQvkMainWindow::runBatchTakeover(const QStringList& files, const QString& target, int kind)
{
    BatchResult result;
    KltServices::WaitCursor wait;
    kxMainProgressBar::start(QStringLiteral("Stapeldatenübernahme der Dateien ..."), 0, files.size(), true, true);
    const QFontMetrics metrics(font());
    const auto entry = [](DB_ERROR code, const QString& path) {
        // With this test flag set the error code stands in front of the path; otherwise the report
        // names just the file.
        if (KLT::global::kx_getTestFlags() & 0x20000)
            return QStringLiteral("Fehler [%1] : [%2]").arg(code).arg(path);
        return QStringLiteral("Fehler : %1").arg(path);
    };
    for (const QString& file : files) {
        // Lets the progress bar repaint during the long loop; other waiting events run here too.
        QCoreApplication::processEvents();
        // Long paths are shortened in the middle to 500 pixels, so the drive and the file name
        // stay readable.
        kxMainProgressBar::setText(QStringLiteral("Übernehme: ") + metrics.elidedText(file, Qt::ElideMiddle, 500));
        kxMainProgressBar::step(1);
        const DateiFabrik::VarkelProjectInfo header(file, false);
        const quint32 remembered = KLT::Project::getCurrentModi();
        // Has to be true before the call below, which changes it just for a mode 2 file loaded
        // from mode 1 or 0x10000.
        bool vorjahr = true;
        if (isDueModusSwitchNeeded(PROGRAM_MODE(remembered), PROGRAM_MODE(header.getModiToLoadWith()), &vorjahr))
            KLT::Project::setCurrentModi(PROGRAM_MODE(header.getModiToLoadWith()));
        // A free slot beside the open case; the open case stays as it is.
        const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
        // Preset to an error, so a file that finds no free slot lands in the list of loading
        // errors and is not passed over in silence.
        DB_ERROR loaded = CaseFile::ErrNoCase;
        if (slot.isValid()) {
            DateiFabrik::VarkelProjectInfoInfoCollection collection;
            loaded = KLT::global::kx_ladenDB(file, slot, vorjahr ? CaseFile::AlsVorjahr : CaseFile::AlsFall, &collection, 82);
            if (CaseFile::isSuccess(loaded) && collection.showGelbeHaken())
                if (Steuer* s = GetSteuerPtr(slot))
                    s->setEditingStatusAllChilds(5);
        }
        if (!CaseFile::isSuccess(loaded)) {
            result.loadErrors << entry(loaded, file);
        } else {
            ++result.loaded;
            Steuer* steuer = GetSteuerPtr(slot);
            // The prior-year data is converted before it is stored, so the new file holds the
            // converted state.
            kx_convertVorjahresdaten(steuer);
            const QString newPath = batchTargetName(file, target, kind);
            // The case gets its new path before it is written, and it gets it in its own slot, so
            // the open case keeps its properties.
            FallInfo::StoreIntoDict(newPath, 6, nullptr, slot);
            // A file already there is never overwritten, its own source least of all.
            DB_ERROR stored = CaseFile::ErrWrite;
            if (!QFileInfo::exists(newPath))
                stored = KLT::global::kx_sichernDB(newPath, slot);
            if (stored == 0) {
                result.done << newPath;
                ++result.stored;
            } else {
                result.storeErrors << entry(stored, newPath);
            }
        }
        // Done for failed loads as well. A slot left occupied would be missing for the files that
        // follow. The documents are cleaned up while the slot still has its case.
        if (slot.isValid()) {
            DocumentContainer::cleanup(slot);
            DeleteSteuerPtr(true, slot);
        }
        KLT::Project::setCurrentModi(PROGRAM_MODE(remembered));
    }
    kxMainProgressBar::close();
    return result;
}

// ---------------------------------------------------------------- VAT advance return and add-on modules

namespace {

const QString AccountMaster = QStringLiteral("Kont_[M]\\Stamm001_");
const QString AccountAddress = QStringLiteral("Kont_[M]\\Ad0031_");

// The copy of one record of the source into the active case; true when there was one.
bool takeRecord(Steuer* source, Steuer* active, const QString& path)
{
    // An empty record in the source counts as none, so it cannot wipe out what the active case
    // holds at the same path.
    DatenBase* from = source ? source->GetDB(path, false, true, false, false) : nullptr;
    if (!from || from->isAllEmpty() || !active)
        return false;
    DatenBase* to = active->GetDB(path, true, true, true, false);
    if (!to)
        return false;
    // The contents are copied into the active case's own record, so nothing there refers to the
    // source when its slot is deleted.
    to->KopiereDatenBase(*from);
    return true;
}

// A top-level list of the source (by name, any person) into the active case.
bool takeList(Steuer* source, Steuer* active, const QString& name)
{
    bool taken = false;
    if (!source || !active)
        return false;
    for (Varlist* list : source->getChildlist()) {
        // Goes on after a match, as several lists can carry the same name, one for each person.
        if (list->getName() != name || list->IstLeerAll())
            continue;
        // A clone goes into the active case because the original belongs to the source, which the
        // caller deletes after the takeover.
        active->addChild(list->cloneList());
        active->SetSichernNoetig();
        taken = true;
    }
    return taken;
}

} // namespace

// Reads a file into a spare slot and takes over as much as fits the current mode: the whole file
// if it is of the same kind, otherwise single records (vat) or one list (add-on modules). The
// spare slot has to be freed on each road after loading. The result is 1 in every case; the user
// learns the outcome from the messages.
int kxQvkMainWindow::importDueIntoModule(kxCommandEvt* event, bool vat)
{
    QString file = kxOptionsGlobal::getOptionData(ChosenFile, Private).toQString();
    // A file from the option was chosen in startDueAuswahl, which has already settled unsaved
    // changes. Just the file dialog opened here needs that question afterwards.
    if (file.isEmpty()) {
        closePopups(0);
        if (!fOpenForm(file, FOF_DUE)) {
            postCommandAfterDue(event);
            return 1;
        }
        if (!askToSaveChanges())
            return 1;
    }
    if (file.isEmpty())
        return 1;
    const quint32 current = KLT::Project::getCurrentModi();
    const DateiFabrik::VarkelProjectInfo header(file, false);
    const quint32 fileMode = header.getModiToLoadWith();
    const bool lastVersion = header.header().steuerjahr == GlobalInst::instance().getSteuerjahr();
    // For vat a USTVA file of the program's own year can become the case. For the add-on modules a
    // ZUZAHLUNG file of any year can, but a MINIJOB file must be of this year.
    const bool sameKind = vat ? (lastVersion && fileMode == USTVA)
                              : (fileMode == ZUZAHLUNG || (fileMode == MINIJOB && lastVersion));
    // Decides how the loader reads the file, and is used again for the update after loading, so
    // both treat the year alike.
    const VORJAHRESDATEN kind = lastVersion ? CaseFile::AlsFall : CaseFile::AlsVorjahr;

    // The source goes into a free slot first: the open case changes only
    // once the whole file was read.
    KltServices::WaitCursor wait;
    const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
    // Preset to an error, so having no free slot takes the same way out as a file that cannot be
    // read.
    DB_ERROR r = CaseFile::ErrNoCase;
    if (slot.isValid()) {
        // Loading runs under the mode of the file; the user's mode comes back right after it,
        // whatever the result.
        KLT::Project::setCurrentModi(PROGRAM_MODE(fileMode));
        DateiFabrik::VarkelProjectInfoInfoCollection collection;
        r = KLT::global::kx_ladenDB(file, slot, kind, &collection, 0xA2);
        KLT::Project::setCurrentModi(PROGRAM_MODE(current));
    }
    // Emptied before the result is looked at, so a file that failed is not tried again at the next
    // start.
    writePrivate(ChosenFile, DatenTyp(QString()));
    if (!(r == 0 || r == CaseFile::LoadedWithRemark) || !GetSteuerPtr(slot)) {
        if (slot.isValid())
            DeleteSteuerPtr(true, slot);
        // A success code without a case in the slot is reported as ErrNoCase; the code itself
        // would show the user nothing wrong.
        showIoError(r == 0 || r == CaseFile::LoadedWithRemark ? CaseFile::ErrNoCase : r);
        return 1;
    }
    // The open windows are closed just now, when the file is known to be readable; after a failed
    // load the user keeps them.
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    Steuer* source = GetSteuerPtr(slot);
    const ProjektIndex activeIndex = ProjektIndex::activeIndex();
    bool copied = false;
    if (sameKind) {
        // The file becomes the case.
        kx_convertVorjahresdaten(source);
        // The source takes on the current mode before it is copied, as it will be the case of this
        // mode.
        source->setModi(current);
        // A copy and not a reference: the properties are needed after the source has been copied
        // into the active slot.
        const FilePropertiesDict props = source->fileProperties();
        copied = KopiereSteuerPtr(slot, activeIndex, true);
        if (copied) {
            FallInfo::setActiveProperties(props);
            // Fetched after the copying, since that may have put another object into the active
            // slot.
            Steuer* active = GetSteuerPtr(activeIndex);
            if (vat)
                if (Protokoll_* p = activeIndex.GetProtokoll())
                    p->Add(100, 12000, QStringLiteral("KONT[M]"));
            active->updateAfterLoadingAll(kind);
            active->UpdateAll();
            if (!vat)
                active->setEditingStatusAllChilds(5);
        }
    } else {
        Steuer* active = GetSteuerPtr(activeIndex);
        // Without an open case a new one is created to receive the records.
        if (!active)
            active = kx_neuesProjekt(activeIndex);
        // For vat just these three modes hold usable records. Another file mode leaves copied
        // false and ends in the message that nothing was taken over.
        if (vat && (fileMode == UST || fileMode == GEWST || fileMode == EUE)) {
            // Only the account master and address records, and the federal state.
            if (takeRecord(source, active, AccountMaster)) {
                copied = true;
                if (Protokoll_* p = activeIndex.GetProtokoll())
                    p->Add(100, 12000, QStringLiteral("KONT[M]"));
            }
            if (takeRecord(source, active, AccountAddress)) {
                copied = true;
                if (Protokoll_* p = activeIndex.GetProtokoll())
                    p->Add(100, 12000, QStringLiteral("KONT[M]"));
                // The federal state is read from the address record just copied, so the program's
                // setting matches the case.
                if (const Variable* state = active->GetDB(AccountAddress)->getVar(QStringLiteral("ad31_Bundesland")))
                    GlobalInst::instance().SetBundesland(state->toInt());
            }
            // Both records are in place before the update runs, so it runs once and sees them
            // together.
            if (copied) {
                active->updateAfterLoadingAll(kind);
                active->UpdateAll();
            }
        } else if (!vat) {
            // Mode 0x80000 takes the list "Zmz_", other modes take "Zmm_".
            copied = takeList(source, active, current == 0x80000 ? QStringLiteral("Zmz_") : QStringLiteral("Zmm_"));
            if (copied)
                active->setEditingStatusAllChilds(5);
        }
    }
    // The source is done with on both roads: whole case, records and lists have been copied, and
    // the slot is free for the next takeover.
    DeleteSteuerPtr(true, slot);
    if (!copied) {
        KltServices::Message::message(this, QStringLiteral("Datenübernahme"),
                                      QStringLiteral("Aus der gewählten Datei wurden keine Daten übernommen."));
        return 1;
    }
    // The name is emptied so that saving cannot write over the source file.
    setFName(QString());
    setMainCaption();
    updateGui(8);
    updateNaviTree();
    emit signal_rebuildNaviView();
    updateModeToolbarAndConfirm();
    if (askSaveNow(this, QStringLiteral("<p>Die Datenübernahme war erfolgreich.</p><p>Wir empfehlen Ihnen, die Daten jetzt zu $TR(speichern).</p>"))) {
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, cmd::Save, 0u);
    } else if (Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex())) {
        // As after the ordinary takeover, a case that is not saved now stays marked as unsaved.
        s->SetSichernNoetig();
    }
    return 1;
}

int kxQvkMainWindow::fOpen_Import_DUE_VA(kxCommandEvt* event)
{
    // true chooses the rules for the VAT advance return, false below those for the add-on modules.
    return importDueIntoModule(event, true);
}

int kxQvkMainWindow::fOpen_Import_DUE_ZM(kxCommandEvt* event)
{
    return importDueIntoModule(event, false);
}

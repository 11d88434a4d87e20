// Case files in the main window: the load and save wrappers around the
// platform's reader and writer, the entries for a bare path, the refresh
// after a case change, and the opening road by the file's header with the
// case password.
#include <mainapp/caseopen/logbooktakeover.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casefileroad.h>
#include <platform/casefile/caselock.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/globalinst.h>
#include <platform/core/modeyears.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxhelpbrowser.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/overview/otheryearbookings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

constexpr quint16 LogbookModeSwitch = 1320;

// Modes whose previous-year files go to that mode's own takeover file choice.
// The cash-basis mode: its previous-year files go through its start assistant.
constexpr quint32 EurMode = EUE;
constexpr quint32 OwnTakeoverModes[] = {0x20000, 0x80, 0x100, 0x1000, 0x4000, 0x80000, 0x100000, 0x800, 8};

bool isComponent(const char* name)
{
    return kxOptionsGlobal::isComponent(QString::fromLatin1(name));
}

bool ribbonOrBackstage()
{
    return isComponent("COMPONENTSDB_OPTION_FEAT_RIBBON") || isComponent("COMPONENTSDB_OPTION_FEAT_BACKSTAGE");
}

void writePrivate(const char* key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionData(value, QString::fromLatin1(key), QStringLiteral("Private"));
}

void makeHomeDirCurrentDir()
{
    QDir::setCurrent(QDir::homePath());
}

} // namespace

// ---------------------------------------------------------------- load and save wrappers

DB_ERROR kxQvkMainWindow::loadProjectFile(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                                          DateiFabrik::VarkelProjectInfoInfoCollection* collection,
                                          unsigned long flags)
{
    CaseFileRoad::Hooks hooks;
    hooks.read = [this](const QString& p, ProjektIndex i, VORJAHRESDATEN k,
                        DateiFabrik::VarkelProjectInfoInfoCollection* c, unsigned long f) { return ladenDB(p, i, k, c, f); };
    hooks.write = [this](const QString& p, ProjektIndex i) { return sichernDB(p, i); };
    hooks.whatIfMode = [this] { return isPlanspielModus(); };
    hooks.clearStatusFlags = [this](quint32 f) { clearFlag(f); };
    hooks.restartAutoSaveTimer = [] { AutoSave::initAutoSave(kxcmd::AutoSaveTick); };
    // The navigation history hears of every read, whatever it answered.
    hooks.loaded = [] {
        if (KLT::HistoryInterface* history = KLT::HistoryFactory::getHistory(nullptr))
            history->refresh();
    };
    const DB_ERROR r = CaseFileRoad(std::move(hooks)).load(path, index, kind, collection, flags);
    // Another case is open now: the former one's lock goes with it (the new
    // case is locked by its first save). The what-if copy read back is the
    // same case: its file keeps the lock.
    if (CaseFile::isSuccess(r) && kind == CaseFile::AlsFall && index == ProjektIndex::activeIndex() && !isPlanspielModus()
        && !AutoSaveStore::isAutoSaveName(path) && QFileInfo(CaseLock::lockedFile()).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        CaseLock::release();
    // Whatever road read the case (start center, open dialog, recent-file
    // menu, command line, auto-save copy): the navigation shows its pages
    // (the employers, children and spouse it has), not the former case's.
    // No page of the case before stays in view either: its fields would show
    // that case's entries and take what is typed into the case read now. The
    // opened case's own page follows (slotDoAfterLaden).
    if (CaseFile::isSuccess(r) && kind == CaseFile::AlsFall && index == ProjektIndex::activeIndex()) {
        if (viewController())
            viewController()->reset(true);
        rebuildNaviView();
    }
    return r;
}

DB_ERROR kxQvkMainWindow::saveProjectFile(const QString& path, ProjektIndex index)
{
    CaseFileRoad::Hooks hooks;
    hooks.read = [this](const QString& p, ProjektIndex i, VORJAHRESDATEN k,
                        DateiFabrik::VarkelProjectInfoInfoCollection* c, unsigned long f) { return ladenDB(p, i, k, c, f); };
    hooks.write = [this](const QString& p, ProjektIndex i) { return sichernDB(p, i); };
    hooks.whatIfMode = [this] { return isPlanspielModus(); };
    hooks.clearStatusFlags = [this](quint32 f) { clearFlag(f); };
    return CaseFileRoad(std::move(hooks)).save(path, index);
}

bool kxQvkMainWindow::saveProjectByPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    return saveProjectFile(path, ProjektIndex::activeIndex()) == 0;
}

bool kxQvkMainWindow::openProjectByPath(const QString& path)
{
    if (checkPlanspielModus(false))
        return false;
    if (path.isEmpty())
        return false;
    if (isPlatformCase()) {
        kltMessageError(this, QStringLiteral("Mandantenfälle können nur über die Plattform bearbeitet werden."), false,
                        QStringLiteral("Fehler"));
        return false;
    }
    // The path comes from outside: only an existing regular file is taken,
    // and nothing is recorded before its header has been checked.
    const QString file = QDir::toNativeSeparators(path);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return false;
    if (!checkIfDifferentFile(file))
        return false;

    const quint32 kept = KLT::Project::getCurrentModi();
    DateiFabrik::VarkelProjectInfo header(file, false);
    const quint32 mode = header.getModiToLoadWith();
    const bool available = mode != 0 && KLT::Project::isModiAvailible(mode);
    if (available)
        KLT::Project::setCurrentModi(mode);
    if (mode != kept)
        header.reset(false);
    const DB_ERROR e = header.getErrorValue(CaseFile::AlsFall);
    KLT::Project::setCurrentModi(kept);
    if (e != 0) {
        showIoError(e);
        return false;
    }

    QuonIni().writeString(QStringLiteral("LastProject"), file);
    writePrivate("DatenuebernahmeDateiAusProgrammAuswahl", DatenTyp(file));
    if (available)
        slotHandleModiSelection(PROGRAM_MODE(mode), cmd::ModeSelection, QStringLiteral("NOTAVAILABLE"));
    return true;
}

void kxQvkMainWindow::refreshAfterCaseChange(bool caseChanged)
{
    emit signal_rebuildNaviView();
    refreshCaseData(caseChanged);
    if (viewController())
        viewController()->reset(true);
    makeHomeDirCurrentDir();
    updateGui(0x28);
    if (!getFName(0).isEmpty())
        scheduleRegularBookingsAfterLoad();
    if (caseChanged && KLT::Project::isModiActive(EUE | FAHRTENBUCH))
        updateGui(0x80);
}

void kxQvkMainWindow::refreshCaseData(bool refresh)
{
    if (!refresh)
        return;
    // The persons of the loaded records, the vehicle administration of the
    // case now loaded, and the case's derived values.
    const ProjektIndex active = ProjektIndex::activeIndex();
    if (PersonenList* persons = PN(active, 0))
        persons->setAllData();
    KLT::global::FzgVerwClear(KLT::global::FV(active, 0), 1);
    if (Steuer* steuer = GetSteuerPtr(active))
        steuer->UpdateAll();
}

void kxQvkMainWindow::scheduleRegularBookingsAfterLoad()
{
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("doEueDueNotCallRegelmaessigBuchen"), QStringLiteral("Private")))
        return;
    QMetaObject::invokeMethod(this, "doRegelmaessigBuchenAfterLoad", Qt::QueuedConnection);
}

// ---------------------------------------------------------------- opening a case

bool kxQvkMainWindow::checkPlanspielModus(bool switchOffSilently)
{
    return endPlanspielModus(switchOffSilently);
}

int kxQvkMainWindow::fOpenNormal(kxCommandEvt* event, FOF_VER kind, ProjektIndex index, int n, const QString& path)
{
    if (leaveSpecialViews())
        return 1;
    return kxSteuerMainWindow::fOpenNormal(event, kind, index, n, path);
}

int kxQvkMainWindow::openCaseFile(QString path, int, bool withoutGui)
{
    if (leaveSpecialViews())
        return 0;
    // A failed open leaves the open case with its own file name, so that its
    // next save does not go to the file that failed to open.
    const QString previousName = getFName(0);
    if (path.isEmpty()) {
        QString chosen = previousName;
        if (!fOpenForm(chosen, FOF_OPEN))
            return 0;
    } else {
        // A missing sample-case configuration goes on to the read, which tells the user.
        if (!QFileInfo(path).isFile() && !SampleCaseGenerator::isRequested(path))
            return 0;
        if (!kx_isAnyTest() && !checkIfDifferentFile(path))
            return 0;
        setFName(path);
    }
    const QString file = getFName(0);
    if (file.isEmpty())
        return 0;

    KltServices::WaitCursor wait;
    const DateiFabrik::VarkelProjectInfo info(file, false);
    // A case of another mode this program offers opens in its own mode: the
    // mode switch opens the file named by LastProject.
    // Handed over once: when the switch did not happen the file is read here
    // and its error told, never handed over again.
    static QString handedOver;
    const bool again = handedOver == file;
    handedOver.clear();
    const quint32 fileMode = info.getModiToLoadWith();
    const bool forced = kxOptionsGlobal::getBoolOption(QStringLiteral("DUE_ERZWINGEN"), QStringLiteral("Private"));
    const bool ofOtherMode = info.getErrorValue(CaseFile::AlsFall) == CaseFile::ErrWrongKind && fileMode != 0
                             && fileMode != quint32(KLT::Project::getCurrentModi())
                             && KLT::Project::isModiAvailible(fileMode);
    // Such a file of its mode's previous year goes straight to that mode's
    // own takeover, where the mode has one; others open in their mode, whose
    // open road takes them over.
    const bool ownTakeover =
        std::find(std::begin(OwnTakeoverModes), std::end(OwnTakeoverModes), fileMode) != std::end(OwnTakeoverModes)
        || fileMode == FAHRTENBUCH;
    const bool previousOfItsMode =
        ofOtherMode && ownTakeover && info.header().steuerjahr == ModeYears::of(fileMode) - 1;
    if (!again && ofOtherMode && !previousOfItsMode && !forced) {
        setFName(previousName);
        QuonIni().writeString(QStringLiteral("LastProject"), file);
        writePrivate("DatenuebernahmeDateiAusProgrammAuswahl", DatenTyp(file));
        handedOver = file;
        slotHandleModiSelection(PROGRAM_MODE((fileMode & EST) ? EST : fileMode), cmd::ModeSelection,
                                QStringLiteral("NOTAVAILABLE"));
        return 1;
    }
    VORJAHRESDATEN kind = CaseFile::AlsFall;
    if (info.getErrorValue(CaseFile::AlsFall) == CaseFile::ErrPreviousYear || previousOfItsMode || forced) {
        kind = CaseFile::AlsVorjahr;
        const quint32 mode = info.getModiToLoadWith();
        const bool hasOwnRoad =
            std::find(std::begin(OwnTakeoverModes), std::end(OwnTakeoverModes), mode) != std::end(OwnTakeoverModes);
        if (hasOwnRoad && KLT::Project::isModiAvailible(mode)) {
            // That mode's takeover file choice takes the file; nothing is loaded here.
            setFName(previousName);
            writePrivate("DatenuebernahmeDateiAusProgrammAuswahl", DatenTyp(file));
            // Called through the meta-object: a window that stands in for
            // the takeover choice (the tests) answers with its own slot.
            QMetaObject::invokeMethod(this, "startDueAuswahl", Qt::DirectConnection,
                                      Q_ARG(PROGRAM_MODE, PROGRAM_MODE(mode)), Q_ARG(QString, file));
            return 1;
        }
        if (mode == FAHRTENBUCH) {
            setFName(previousName);
            // Only a logbook taken over goes on into the logbook mode: kept
            // unsaved changes, a cancel or another program mode leave case
            // and mode as they are.
            bool declined = false;
            const int r = startFabuDueAssi(this, 0, file, &declined);
            if (declined || r != 16)
                return 0;
            writePrivate("DatenuebernahmeDateiAusProgrammAuswahl", DatenTyp(file));
            slotHandleModiSelection(PROGRAM_MODE(mode), LogbookModeSwitch, QString());
            return 1;
        }
        if (mode == EurMode) {
            // A cash-basis file: the cash-basis start assistant sets up the
            // new case from it; when it does not, the file is taken over below.
            const PROGRAM_MODE kept = KLT::Project::getCurrentModi();
            setFName(previousName);
            if (doEurStartAssi(2, PROGRAM_MODE(mode), kept, file) != 0)
                return 0;
            KLT::Project::setCurrentModi(kept);
            setFName(file);
        }
        // Loaded below as previous-year data: the takeover makes the new case of it.
    }

    DateiFabrik::VarkelProjectInfoInfoCollection collection;
    const DB_ERROR r = loadProjectFile(file, ProjektIndex::activeIndex(), kind, &collection, 0);
    showIoError(r);
    const bool loaded = CaseFile::isSuccess(r);
    if (!loaded) {
        setFName(previousName);
        // The password asked for this file served this open only.
        kxCasePasswordMark::clear();
        kxTempCasePassword::clear();
    } else if (!checkFilePassword(1)) {
        // A refused password ends the open: the protected data are gone
        // already (an empty case took their place), nothing of the file is
        // taken over, shown or recorded.
        return 0;
    }
    // Unsaved changes of this case that a crashed instance left.
    if (loaded && kind == CaseFile::AlsFall)
        recoverAutoSave(file);

    if (loaded && kind == CaseFile::AlsVorjahr) {
        if (checkPlanspielModus(false))
            return 1;
        closePopups(0);
        const QString source = file;
        // The loaded data belong to a case without a file until it is saved.
        setFName(QString());
        // Last year's bookings are corrected for this year and marked as taken over.
        if (KLT::Project::isModiActive(EurMode)) {
            Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
            if (DatenBase* eur = steuer ? steuer->GetDB(QStringLiteral("KONT[M]"), false) : nullptr) {
                eur->updateAfterLoadingCorrection();
                eur->SetFlagAllChilds(0xa0000, 0);
                eur->clearFlagAllChilds(0x600000, 0);
            }
        }
        if (collection.showAuswahldialog()) {
            GlobalInst::instance().setDatenuebernahmeModus(1);
            writePrivate("DatenuebernahmeAusProgrammAuswahl", DatenTyp(8));
            const int t = runDatenuebernahmeAusProgrammAuswahl(source);
            QWidget* main = kxCommonApplication::commonMainWidget();
            if (t == 1) {
                refreshAfterCaseChange(true);
                if (main)
                    QCoreApplication::postEvent(main, new kxUpdateGuiEvent(0));
                if (isComponent("COMPONENTSDB_OPTION_FEAT_RIBBON")) {
                    KltServices::ScopedUpdateBlocker blocker(this);
                    closeBackStage();
                    QMetaObject::invokeMethod(this, "updateToolbar", Qt::QueuedConnection);
                    resetDefaultViewer(false);
                }
                updateGui(0xe);
                return 1;
            }
            // The takeover was not done: back to the start.
            if (main)
                QCoreApplication::postEvent(main, new kxUpdateGuiEvent(0));
            showBackStage();
            return 0;
        }
    }

    // Clean-up and GUI after a load (also a takeover load without choice).
    if (viewController())
        viewController()->reset(true);
    makeHomeDirCurrentDir();
    if (!withoutGui) {
        if (loaded) {
            KltServices::ScopedUpdateBlocker blocker(this);
            writePrivate("KeinFallAngelegt", DatenTyp(0));
            QMetaObject::invokeMethod(this, "updateToolbar", Qt::QueuedConnection);
            if (isComponent("COMPONENTSDB_OPTION_FEAT_TOOLBAR")) {
                // The sibling edition goes back to its start page.
                if (GlobalInst::instance().isFENKOVersion())
                    QMetaObject::invokeMethod(this, "showBackStageQueued", Qt::QueuedConnection);
            } else if (ribbonOrBackstage()) {
                closeBackStage();
            } else {
                KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
            }
            resetDefaultViewer(false);
            updateGui(0xe);
            // The opened case is what the user sees next, also a sample case
            // without a file name: the start center gives way to the main window.
            if (QWidget* center = startCenter(); center && center->isVisible())
                closeBackStage(QString());
            afterCaseLoaded(true);
        } else if (ribbonOrBackstage()) {
            showBackStage();
        }
        if (!getFName(0).isEmpty())
            scheduleRegularBookingsAfterLoad();
        // Bookings of other years the case holds count for no form line; the user is told.
        if (loaded)
            QTimer::singleShot(0, this, [this] { KLT::OtherYearBookings::checkOpenCase(this); });
    } else if (loaded) {
        if (KLT::ZorvanePlugin* plugin = KLT::ZorvanePlugin::instance())
            plugin->keepOtherYearsOut();
        kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("UpdateAll")));
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->UpdateAll();
        // The opened case's tax is computed as well: whoever opened it without
        // the GUI reads its result (the computation sheet) next.
        if (ZeigeSteuer* computation = ProjektIndex::activeIndex().getSteuerberechnungPtr()) {
            kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("SteuerBerechnung()")));
            computation->SteuerBerechnung(true);
        }
    }
    return loaded ? 1 : 0;
}

bool kxQvkMainWindow::checkFilePassword(int mode)
{
    int p = 0;
    // A takeover road that asked the source's password itself marks it with 1.
    // A road that asked and accepted this file's password before the load
    // marks it; the mark names the one file, so another file is always asked.
    const DatenTyp asked = kxOptionsGlobal::getOptionData(QStringLiteral("PasswortAbgefragt"), QStringLiteral("Private"));
    const bool askedForThisFile =
        !asked.isEmptyValue() && asked.toInt() != 0 && kxCasePasswordMark::isFor(getFName(0));
    if (!askedForThisFile) {
        const FilePropertiesDict props = FallInfo::activeProperties();
        if (FallInfo::isPasswortgeschuetzt(props)) {
            const QString hint = props.value(QLatin1String(FallInfo::KeyPasswortHint)).toQString();
            const QString verifier = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
            QWidget* parent = kxCommonApplication::commonMainWidget();
            p = KLT::FilePasswordDialog::checkPassword(parent ? parent : this, getFName(0), verifier, hint, false);
        }
    }
    // The case is loaded: the password and the mark are needed no longer.
    kxTempCasePassword::clear();
    kxCasePasswordMark::clear();
    // Emptied, not set: a value here would skip the question for the next file.
    writePrivate("PasswortAbgefragt", DatenTyp(QString()));
    if (p == 0) {
        if (mode != 2)
            QTimer::singleShot(0, this, SLOT(slotDoAfterLaden()));
        return true;
    }
    kx_neuesProjekt(ProjektIndex::activeIndex());
    FallInfo::Clear();
    setFName(QString());
    if (ribbonOrBackstage())
        KLT::global::PostQtWmCommand(*this, cmd::Close, 0u);
    return false;
}

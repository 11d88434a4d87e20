// Switching the program mode at run time, the check of a file handed in from
// outside before its mode is chosen, direct form entry and the refreshes
// after the tax data changed.
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/window/help.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/modetable.h>
#include <mainapp/window/taxcomputation.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogobserver.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/ribbon.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Bit 31, a marker for "any kind of file" and not a mode of its own. decidePreload skips the first
// header check for it, and checkFileBeforeLoad replaces it by one of the two masks below as the
// set of available modes.
constexpr quint32 AllFileTypes = 0x80000000u;
constexpr quint32 AllModes = EST | FREIBETRAG | GEF_ONLY | UST | GEWST | EUE | STEUERPLANUNG | STEUER_2048
                              | ERKLAERUNG_4096 | GEHALT | PROGNOSE | USTVA | ZUZAHLUNG | MINIJOB | FAHRTENBUCH;
// The set for isFENKOVersion builds: the one above without STEUERPLANUNG, ERKLAERUNG_4096,
// ZUZAHLUNG and MINIJOB.
constexpr quint32 AllModesSibling =
    EST | FREIBETRAG | GEF_ONLY | UST | GEWST | EUE | STEUER_2048 | GEHALT | PROGNOSE | USTVA | FAHRTENBUCH;
constexpr quint16 ModeSelectionCommand = 1316;

// Order of the navigation view before direct form entry was switched on, either 1 or 2.
// toggleFormularDirekt saves and restores it; the value is shared by all windows of the process.
int g_savedNaviOrder = 1;

// Puts the project's available and current modes back when the check ends.
class ModesRestore
{
public:
    ModesRestore()
        : m_available(KLT::Project::getAvailibleModi()), m_current(KLT::Project::getCurrentModi())
    {
    }
    // Covers the early returns of checkFileBeforeLoad, so a rejected file leaves the project's
    // modes as they were.
    ~ModesRestore() { restore(); }
    void restore()
    {
        KLT::Project::setAvailibleModi(m_available);
        KLT::Project::setCurrentModi(m_current);
    }

private:
    quint32 m_available;
    quint32 m_current;
};

void setPrivate(const char* key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionData(value, QLatin1String(key), QStringLiteral("Private"));
}

} // namespace

int kxQvkMainWindow::savedNaviOrder()
{
    return g_savedNaviOrder;
}

// Switches the running window to another mode. The three refusals come before the signal and the
// clean-up, so a result of false means nothing was changed.
bool kxQvkMainWindow::switchModeTo(PROGRAM_MODE mode, int cleanUpArgument)
{
    kx_logInfo(QStringLiteral("kxQvkMainWindow::switchModeTo(%1, %2)").arg(quint32(mode)).arg(cleanUpArgument));
    if (mode == 0)
        return false;
    // The current mode is refused unless client management is showing, which must be left by a
    // real switch. applyModeForSelection sets the current mode to 0 to get past this test.
    if (quint32(mode) == quint32(KLT::Project::getCurrentModi()) && !isClientManagementMode())
        return false;
    if (!KLT::Project::isModiAvailible(mode))
        return false;

    // Receivers are told before the clean-up, while the old case and mode are still in place.
    emit modeAboutToChanged(mode);
    cleanUpCase(2, cleanUpArgument);
    GlobalInst::instance().setRestartModi(mode);
    QuonModes::setupProgramMode();
    // The flag stands at 1 just while init() rebuilds the window, so code running inside can tell
    // this from normal work. Both writes use the call that does not persist the value.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("MainWindowInitInProgress"),
                                                   QStringLiteral("Private"));
    init();
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("MainWindowInitInProgress"),
                                                   QStringLiteral("Private"));
    cleanUpCase(1, 0);
    destroyDevCmdWindow();
    destroyDevSpyWindow();
    // Takes the mode from the project and not from the parameter, so it has to come after
    // setupProgramMode.
    setupHelpFiles(KLT::Project::getCurrentModi());
    return true;
}

// Decides about a file without showing anything; the one question goes through the ask callback.
// The caller reads the result in order: an error, a file of the previous year, then accepted with
// the mode to load with. A missing file gives none of these.
kxQvkMainWindow::PreloadDecision kxQvkMainWindow::decidePreload(quint32 mode, const QString& file,
                                                               const QuestionHook& ask)
{
    PreloadDecision d;
    bool acceptedForMode4 = false;
    if (!file.isEmpty() && mode != AllFileTypes) {
        DateiFabrik::VarkelProjectInfo header(file, false);
        const DB_ERROR error = header.getErrorValue(CaseFile::AlsFall);
        if (error == CaseFile::ErrWrongKind) {
            // A file of this program written for a mode that does not fit: in
            // mode 4 a developer may take it anyway.
            const bool ours = header.header().program == QLatin1String(CaseFile::ProgramId);
            // The tests run from left to right, so the question comes last and is put only to a
            // developer in mode 4 with a file of this program. Without a callback the answer is
            // no.
            if (ours && KLT::Project::isModiActive(STEUER) && (KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER)
                && ask && ask()) {
                acceptedForMode4 = true;
            } else {
                d.error = error;
                return d;
            }
        } else if (error != 0 && error != CaseFile::LoadedWithRemark) {
            d.error = error;
            return d;
        }
    }
    d.pastHeader = true;
    if (!QFileInfo::exists(file))
        return d;
    d.path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    DateiFabrik::VarkelProjectInfo header(d.path, false);
    // For AllFileTypes the header check above was skipped, so this is the first time the year is
    // looked at.
    if (header.getErrorValue(CaseFile::AlsFall) == CaseFile::ErrPreviousYear) {
        d.previousYear = true;
        return d;
    }
    quint32 load = header.getModiToLoadWith();
    // The lowest bit wins over all others. A file allowing 0x5 is loaded with 0x1. One allowing
    // 0x6 is loaded with 0x4 if the developer accepted it, and otherwise keeps 0x6.
    if (load & 0x1)
        load = 0x1;
    else if (acceptedForMode4)
        load = 0x4;
    d.modeToLoadWith = load;
    d.accepted = true;
    return d;
}

// Checks a file handed in from outside and passes it to slotHandleModiSelection. A result of true
// means the request was handed on, not that the file was loaded.
bool kxQvkMainWindow::checkFileBeforeLoad(PROGRAM_MODE mode, const QString& file)
{
    kxStartcenterReshowGuard guard;
    if (!qApp || !qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget()))
        return false;

    quint32 available = mode;
    if (quint32(mode) == AllFileTypes) {
        setPrivate("ShowAllFileTypes", DatenTyp(1));
        available = GlobalInst::instance().isFENKOVersion() ? AllModesSibling : AllModes;
    }
    ModesRestore restore;
    // The check runs as if the requested mode were already active, because decidePreload asks the
    // project for its active mode.
    KLT::Project::setAvailibleModi(available);
    KLT::Project::setCurrentModi(mode);

    const PreloadDecision d = decidePreload(mode, file, [this] {
        kltMessageQuestion question(
            this, QStringLiteral("Varkel-Dateien können normalerweise nicht in Ormindo geladen werden. Trotzdem fortfahren?"),
            false, QStringLiteral("Frage"));
        return question.isYes();
    });
    if (d.error != 0) {
        kltMessageError(this, CaseFile::errorText(d.error));
        return false;
    }
    // decidePreload reports an error only from the header check that AllFileTypes skips, so the
    // flag set above for that case does get here and is reset.
    setPrivate("ShowAllFileTypes", DatenTyp(0));
    if (d.previousYear) {
        kltMessageError(this,
                        QStringLiteral("Die Datei %1 kann nicht geladen werden, da es sich um eine Vorjahresdatei "
                                       "handelt. Bitte benutzen Sie die Datenübernahme um die Daten aus dieser "
                                       "Vorjahresdatei in eine neue Datei zu übernehmen.")
                            .arg(KltServices::literalText(d.path)),
                        false, QStringLiteral("Fehler"));
        return false;
    }
    // Reached without a message, for example when the file does not exist.
    if (!d.accepted)
        return false;
    // The request compares the wanted mode with the current one to choose between switching and
    // posting, so it must see the real mode and not the one set for the check.
    restore.restore();
    // Both places are needed before the request: "LastProject" is what menuLastProjectLaden(1)
    // loads, and the private option is what chosenFile reads for the password check.
    QuonIni().writeString(QStringLiteral("LastProject"), d.path);
    kxOptionsGlobal::updateOptionData(DatenTyp(d.path), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                      QStringLiteral("Private"));
    kx_logInfo(QStringLiteral("checkFileBeforeLoad: Modus %1 für %2").arg(d.modeToLoadWith).arg(d.path));
    slotHandleModiSelection(PROGRAM_MODE(d.modeToLoadWith), ModeSelectionCommand, QStringLiteral("NOTAVAILABLE"));
    return true;
}

// Switches direct form entry on or off. FENKO builds open or delete viewer 14, and whether that
// viewer exists is the state. Other builds keep the state in a property of the navigation view.
void kxQvkMainWindow::toggleFormularDirekt()
{
    if (GlobalInst::instance().isFENKOVersion()) {
        ViewControllerBase* control = viewController();
        if (!control) {
            KLT_LOG_ASSERT(QStringLiteral("control"));
            return;
        }
        if (control->existViewer(14)) {
            control->deleteViewer(14);
            kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Formularerfassung"), QString());
        } else {
            kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Formularerfassung"), QString());
            control->setCurrentViewCommand(viewcmd::NaviFormulare);
            control->selectViewer(14, nullptr, nullptr, false, true);
        }
        return;
    }
    // Other builds switch the navigation view's order; nothing happens without one.
    QWidget* navi = mainNaviView();
    if (!navi)
        return;
    const bool on = navi->property("formularerfassung").toBool();
    if (on) {
        navi->setProperty("orderMode", g_savedNaviOrder);
        navi->setProperty("formularerfassung", false);
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON")))
            updateToolbar();
    } else {
        // The order is saved by name: "sp" becomes 2, anything else 1. Switching off writes this
        // number back to orderMode, in place of the 5 used during direct entry.
        g_savedNaviOrder = navi->property("orderModeName").toString() == QLatin1String("sp") ? 2 : 1;
        navi->setProperty("orderMode", 5);
        navi->setProperty("formularerfassung", true);
    }
}

// Does its work only while EUE is active. The result is 1 either way, so it does not tell whether
// anything was refreshed.
int kxQvkMainWindow::updateModeToolbar()
{
    if (!KLT::Project::isModiActive(EUE))
        return 1;
    kxToolBar* bar = getToolbar(1, 0);
    updateToolbar();
    // A missing toolbar skips this action alone; menu and caption are still updated.
    if (bar)
        bar->setActionVisible(0x40000000u, true);
    if (GlobalInst::instance().isFENKOVersion()) {
        buildMenu();
        updateLastProject(QString());
    }
    setMainCaption();
    return 1;
}

int kxQvkMainWindow::updateModeToolbarAndConfirm()
{
    updateModeToolbar();
    return 1;
}

// Only the caption is renewed, and only in EUE; the result is 1 in each case.
int kxQvkMainWindow::updateKontoYearState()
{
    if (KLT::Project::isModiActive(EUE))
        setMainCaption();
    return 1;
}

// Called after tax data changed. The old form content is dropped and the computation marked as
// needed before the signal goes out, so receivers that read the state at once find the new one.
void kxQvkMainWindow::updateSteuerData()
{
    // The form content is built from the case's data: drop it so the next view reads the new values.
    if (ViewControllerBase* control = viewController())
        control->clearFInhalt();
    QuonTaxCalc::markBerechnungNoetig();
    // The views beside the forms (the tax slider's rows) read the new state.
    emit kxDialogObserver::getDialogObserver()->recalculatedFinished();
}

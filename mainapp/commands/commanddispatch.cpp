// The main window's command dispatch: commandFirst first, then the switch
// over the rows of commandrouting.cpp, then the platform.
#include <mainapp/casefiles/casesave.h>
#include <mainapp/casefiles/newcaseviews.h>
#include <mainapp/cashbook/cashbookactions.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/commandrouting.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/startcenter/filterdlg.h>
#include <mainapp/window/coreobserver.h>
#include <mainapp/window/help.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <mainapp/window/quitquestion.h>
#include <mainapp/window/taschenrechner.h>
#include <mandverw/mvlink.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxinet.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/mandantglobal.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QApplication>
#include <QMetaObject>
#include <QSize>
#include <QTimer>

#include <climits>

using CommandRouting::Finish;
using CommandRouting::Row;

namespace {

const QString kPrivate = QStringLiteral("Private");
// The three component options tell which kind of interface the program runs with; the code that
// shows or closes the start center branches on them.
const QString kRibbon = QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON");
const QString kToolbar = QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR");
const QString kBackstage = QStringLiteral("COMPONENTSDB_OPTION_FEAT_BACKSTAGE");

// Null when there is no window stack or no dialog on it, so callers also use the result as the
// test for an open dialog.
QWidget* topDialog()
{
    kxFensterStack* stack = GetFensterStack(1);
    return stack ? stack->GetTop() : nullptr;
}

// Leaves an empty stack alone. The event may be null, as the theme filter passes it.
void killAllDialogs(const kxEvent* event)
{
    if (kxFensterStack* stack = GetFensterStack(1))
        if (stack->GetTop())
            stack->KillAll(event);
}

// This option carries a decision from one command to the next. A nonzero value makes
// commandNewOrClose skip the save question; that method reads it once and sets it back to 0.
int keinFallAngelegt()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), kPrivate).toInt();
}

void setKeinFallAngelegt(int value)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(value), QStringLiteral("KeinFallAngelegt"), kPrivate);
}

// Without tax data for the active project there is nothing to save, so the answer is false.
bool hasUnsavedChanges()
{
    const Steuer* tax = GetSteuerPtr(ProjektIndex::activeIndex());
    return tax && tax->SichernNoetig();
}

// The entry-check flyout goes when the case ends.
void killPlausiFlyout()
{
    kltPlausilistenFlyout::kill();
}

// The help, sample-letter and video browsers close with the case.
void closeBrowsers()
{
    for (const char* name : {"kxHelpBrowser", "PatternLetterDialog", "VideoDialog"})
        if (QWidget* browser = findTopLevelWidgetByName(QString::fromLatin1(name)); browser && browser->isVisible())
            browser->close();
}

// The event's text parameter when it carries the command's string argument.
QString textArgument(const kxCommandEvt* event)
{
    return event->getParamKind() == 6 ? event->getStringParam() : QString();
}

} // namespace

// A few ids are answered directly, then commandFirst may take the command, and only then the
// routing table is asked. The return value tells the caller whether the command was taken; a null
// event gives 0.
int kxQvkMainWindow::command(kxCommandEvt* event)
{
    if (!event)
        return 0;
    if (event->getCommandId() == cmd::BoxEinrichtung) {
        startBoxEinrichtung();
        return 1;
    }
    // Only an event that carries a string parameter (kind 6) is taken here; the same id with
    // another kind of parameter goes on to commandFirst and the routing.
    if (event->getCommandId() == cmd::OpenCasePath && event->getParamKind() == 6)
        return openCaseFromCommand(event->getStringParam());
    if (event->getCommandId() == cmd::BuchungenAktualisieren) {
        getBookingsFromZelvanto();
        return 1;
    }
    // Both ids open the same setup; the flag is true only for ImporteVerwalten.
    if (event->getCommandId() == cmd::ZorvaneEinrichten || event->getCommandId() == cmd::ImporteVerwalten) {
        startBankingEinrichtung(event->getCommandId() == cmd::ImporteVerwalten);
        return 1;
    }
    // Any nonzero result is final and is passed on as it is; 0 means that the routing decides.
    if (const int first = commandFirst(event))
        return first;

    const quint16 id = event->getCommandId();
    // A route has two independent halves: the row says what runs here, the finish says what is
    // answered and whether the platform sees the event as well.
    const CommandRouting::Route route = CommandRouting::commandRoute(id);
    // Stays 1 unless a row sets it, and it is read only for Finish::OwnAnswer. A new row with an
    // answer of its own needs that finish too, or its answer is dropped.
    int own = 1;
    switch (route.row) {
    case Row::Platform:
        break;
    case Row::TopDialog:
        // The dialog handles the command itself; its answer is not ours.
        if (QWidget* top = topDialog())
            QCoreApplication::sendEvent(top, event);
        break;
    // Runs only while the application's main widget is the active window, so the edit command does
    // not act on the main window when the user works in another one.
    case Row::EditMenuIfActive:
        if (kxCommonApplication::appMainWidget(false) == QApplication::activeWindow())
            bearbeiten_activated(id);
        break;
    case Row::EditMenu:
        bearbeiten_activated(id);
        break;
    case Row::CashBook:
    case Row::UmsatzUebernahme:
        // The cash book's own functions; outside the cash-basis mode there is none.
        if (KLT::Project::isModiActive(EUE)
            && CashBookActions::runCashBookCommand(kxCommonApplication::appMainWidget(false),
                                                   GetKontoGlobal(ProjektIndex::activeIndex(), false), id))
            updateModeToolbar();
        break;
    // The call is queued, so the takeover starts from the event loop after this command has
    // returned. Qt copies the arguments for that, which lets the event go away in the meantime.
    // The last argument is true for id 1225 only.
    case Row::EurTakeover:
        QMetaObject::invokeMethod(kxCommonApplication::commonMainWidget(), "uebernahmeAusEUR", Qt::QueuedConnection,
                                  Q_ARG(int, id), Q_ARG(QString, textArgument(event)), Q_ARG(bool, id == 1225));
        break;
    case Row::EurTakeoverMoss:
        QMetaObject::invokeMethod(kxCommonApplication::commonMainWidget(), "uebernahmeAusEURfuerMOSS",
                                  Qt::QueuedConnection);
        break;
    // The store pointer is null outside the income-surplus mode or without an account object; the
    // path of the top dialog tells the command where it was called from.
    case Row::BookingTemplates:
        CommandRouting::runBookingTemplateCommand(this, id, CommandRouting::dialogPathOf(topDialog()),
                                                  bookingTemplateStore());
        break;
    case Row::ModeGuiRefresh:
        updateGui(8);
        updateModeToolbar();
        break;
    case Row::KontoYearState:
        updateKontoYearState();
        break;
    case Row::OpenCase:
        openCase(textArgument(event));
        break;
    case Row::ThemeFilter:
        commandThemeFilter();
        break;
    case Row::NewOrClose:
        own = commandNewOrClose(event);
        break;
    case Row::DiscardData:
        own = commandDiscardData(event);
        break;
    case Row::ModeSwitchOrExit:
        own = commandModeSwitchOrExit(event);
        break;
    case Row::BackToOutsideProgram:
        own = commandBackToOutsideProgram(event);
        break;
    case Row::HelpByCommand:
        kx_quonHelp(this, id, KLT::Project::getCurrentModi());
        break;
    case Row::ContextHelp:
        commandContextHelp();
        break;
    case Row::Handbook:
        openHandbuch(event);
        break;
    case Row::CourtDecisionFlyout:
        kx_logInfo(QStringLiteral("Urteile-Flyout: noch nicht verfügbar"));
        break;
    // The version is split the same way as in CommandAvailability::versionNotesPage, so the page
    // tested for the menu is the page opened here. Change both together.
    case Row::VersionNotes: {
        const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
        bool okMajor = false;
        bool okMinor = false;
        const int major = parts.value(0).toInt(&okMajor);
        const int minor = parts.value(1).toInt(&okMinor);
        KLT::QuonHelp::call(CommandRouting::versionHelpFile(), 2,
                            CommandRouting::versionHelpPage(okMajor && okMinor, major, minor));
        break;
    }
    case Row::Undo:
    case Row::Redo:
        // The entries of the form the user works in, as the title bar's
        // undo and redo; not while the start center covers the forms.
        if (!kx_isBackStageActive() && KltServices::CoreObserver::instance()->isUndoRedoPossible()) {
            if (id == cmd::Undo)
                slotUndo();
            else
                slotRedo();
        }
        break;
    // One routing row serves two ids: the calendar id opens the taxpayer's calendar, the other id
    // the spouse's.
    case Row::Calendar:
        openKalender(id == cmd::Calendar ? BESITZER_STPFL : BESITZER_EHEGATTE);
        break;
    case Row::Calculator:
        kxTaschenrechner::showCalculator(this);
        break;
    case Row::Nothing:
        break;
    case Row::Companion:
        CommandRouting::startCompanion(this, id, QCoreApplication::applicationDirPath(),
                                       QCoreApplication::applicationFilePath());
        break;
    // Without an open import tree dialog there is nothing to refresh, and the command passes
    // without effect.
    case Row::ImportTreeRefresh:
        if (QWidget* dialog = importTreeDialogForCommands())
            KLT::global::PostQtWmCommand(*dialog, cmd::ImportTreeRefresh, 0u);
        break;
    // Without a view controller the command counts as taken.
    case Row::ViewControllerCommand:
        own = viewController() ? viewController()->command(event) : 1;
        break;
    // Open dialogs go first, so the import does not start underneath one of them.
    case Row::ImportFromOtherPrograms:
        killAllDialogs(event);
        importFromOtherPrograms(1340);
        break;
    case Row::UpdateLastProject:
        updateLastProject(QString());
        break;
    case Row::ElsterHelp:
        KLT::QuonHelp::call(GlobalInst::instance().Getquon_hlp(), 2, QStringLiteral("tech/elster.html"));
        break;
    }

    // Done answers 1 whatever the row did, OwnAnswer returns the row's result, and ThenPlatform
    // lets the base class handle the same event after the row has run.
    switch (route.finish) {
    case Finish::Done:
        return 1;
    case Finish::OwnAnswer:
        return own;
    case Finish::ThenPlatform:
        break;
    }
    return kxSteuerMainWindow::command(event);
}

// The store is one function-local static object shared by all callers. It lives until the program
// ends, so a caller must not delete the pointer.
CommandRouting::BookingTemplateStore* kxQvkMainWindow::bookingTemplateStore() const
{
    // The templates of the active case's cash book; none outside the
    // income-surplus accounting.
    static CashBookActions::TemplateStore store;
    // Mode and account are checked on each call, since both depend on the case that is active at
    // that moment.
    if (!KLT::Project::isModiActive(EUE) || !GetKontoGlobal(ProjektIndex::activeIndex()))
        return nullptr;
    return &store;
}

void kxQvkMainWindow::commandThemeFilter()
{
    // In these modes the open viewer is removed before the filter can change, and the dialogs are
    // closed before the viewer.
    if (KLT::Project::isModiActive(EST_MODUL | FREIBETRAG) && viewController()) {
        killAllDialogs(nullptr);
        viewController()->deleteViewer(0);
    }
    closePopups(ULONG_MAX);
    // The declaration-kind choice, or the theme filter of the income-tax family.
    bool shown = true;
    // The return value tells whether the main filter changed and decides between a full rebuild of
    // the navigation and a plain update of its tree. The signal and the interface update follow in
    // both cases.
    const bool changed = filterDlg(this, shown, true);
    emit filterChanged();
    updateGui(8);
    // A new main filter changes which topics the navigation holds.
    if (changed)
        rebuildNaviView();
    else
        updateNaviTree();
}

// Tries three targets in order: a fixed page for modes with the top bit set, the help of the top
// dialog, then the general help. The last two are posted as commands and run after this one has
// returned.
void kxQvkMainWindow::commandContextHelp()
{
    // The cast to an unsigned 32-bit value makes the test of the highest bit independent of the
    // sign of the mode value.
    if (quint32(KLT::Project::getCurrentModi()) & 0x80000000u) {
        KLT::QuonHelp::call(QString(), 2, QStringLiteral("start/inhalt_tech.html"));
        return;
    }
    if (QWidget* top = topDialog()) {
        KLT::global::PostQtWmCommand(*top, cmd::DialogHelp, 0u);
        return;
    }
    // No help page or wizard shows its own help: the general help.
    KLT::global::PostQtWmCommand(*this, cmd::GeneralHelp, 0u);
}

// Serves New, Close and the import variants in one sequence: settle unsaved changes, release what
// belongs to the old case, reset the mode, then rebuild the screen for the id. Each path returns
// 1, so a cancelled command also counts as taken and is not offered to anyone else.
int kxQvkMainWindow::commandNewOrClose(kxCommandEvt* event)
{
    const quint16 id = event->getCommandId();
    const bool close = id == cmd::Close;
    saveMainWindow();
    // A second run of the command that arrives while the first is still busy, for example during
    // the save question, sees a count above 1 and leaves.
    kxCommandMutexGuard guard(this, id);
    if (guard.count() > 1)
        return 1;
    // With the ribbon this id does nothing beyond saving the main window above.
    if (id == cmd::NewCaseMenu && kxOptionsGlobal::isComponent(kRibbon))
        return 1;

    // The option is read and then reset, so its effect lasts for one command. After a close it is
    // 1: the next New reads 1, writes 0 and asks no save question; the one after that reads 0 and
    // asks again if there are changes.
    const int remembered = keinFallAngelegt();
    setKeinFallAngelegt(0);
    kxCommonApplication::saveSettings(false);
    QString title = close ? QStringLiteral("Datei schließen?") : QStringLiteral("Neue Datei anlegen?");
    // The top dialog is saved before the check for unsaved changes below, so that what was entered
    // in it can still count.
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->saveTop(false, false, true, false);

    QString text;
    const bool unsaved = hasUnsavedChanges();
    if (unsaved) {
        title = close ? QStringLiteral("Aktuelle Datei vor dem Schließen $TR(speichern)?")
                      : QStringLiteral("Aktuelle Datei vor dem Neuanlegen $TR(speichern)?");
        text = cloudActionFlag() ? QStringLiteral("Mit der Abmeldung wird die Datei auf diesem Gerät geschlossen. "
                                                  "Möchten Sie Ihre erfassten Daten jetzt speichern?")
                                 : QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen jetzt "
                                                  "$TR(speichern)?");
    }
    // A true result ends the command here: the entry-check flyout is closed, but no question is
    // asked and the case is not reset.
    if (endPlanspielModus(false)) {
        killPlausiFlyout();
        return 1;
    }

    // The question needs both: no remembered skip and real changes. Otherwise the open dialogs are
    // closed without asking.
    if (remembered == 0 && unsaved) {
        bool save = false;
        // Both message kinds are reduced to the same three outcomes. Cancel leaves the command,
        // yes or Save sets the save mark, and any other answer goes on without saving.
        if (GlobalInst::instance().isFENKOVersion()) {
            kxError box(this, text, false, title, 3);
            if (box.isCancel()) {
                setCloudActionFlag(false);
                return 1;
            }
            save = box.isYes();
        } else {
            const int answer = KltServices::Message::saveQuestion(this, title, text, KLT::DialogButton::Save);
            if (answer == KLT::DialogButton::Cancel) {
                // The cloud mark is taken back on cancel, so a later question does not speak of a
                // log-off that was called off.
                setCloudActionFlag(false);
                return 1;
            }
            save = answer == KLT::DialogButton::Save;
        }
        // Dialogs are closed only once the user has decided; a cancel leaves them open.
        killAllDialogs(event);
        if (save) {
            kxCommandEvt saveEvent(this, cmd::Save);
            // 0 means the case was not saved. The command stops before anything of the case is
            // cleared, so the entries are kept.
            if (saveCase(&saveEvent, ProjektIndex::activeIndex(), 0, QString()) == 0)
                return 1;
        }
    } else {
        killAllDialogs(event);
    }

    // The end-of-project actions run only for a case with a file name, and before the reset below
    // replaces the case.
    if (!getFName(0).isEmpty())
        kxInet::callActionsOnProjectEnd();
    if (close)
        closeCloudFile();
    // The import variants are left out on purpose of the condition: they keep the current value of
    // this option, as do New and Close in other modes.
    if ((id == cmd::NewFile || close) && KLT::Project::isModiActive(EST | STEUER))
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Lotse"), QString());
    // This id takes the short way: resetCase does the work, and the auto-save, lock file and mode
    // steps below are not run.
    if (id == cmd::NewCaseMenu) {
        resetCase(true, false);
        killPlausiFlyout();
        return 1;
    }

    // The user has decided about the changes by now, so the mark is cleared before the reset and
    // cannot raise the question again for data that is on its way out.
    if (Steuer* tax = GetSteuerPtr(ProjektIndex::activeIndex()))
        tax->ClearSichernNoetig();
    kx_logInfo(QStringLiteral("AutoSave::cleanUpAutoSave()"));
    // The old case's auto-save is removed before a new one is armed; in the opposite order the
    // cleanup would hit the fresh one.
    AutoSave::cleanUpAutoSave();
    AutoSave::initAutoSave(cmd::AutoSave);
    kx_logInfo(QStringLiteral("LockFile::cleanUpLockFile()"));
    // Lock file and documents belong to the old case and are released while it is still the active
    // one, before the mode selection below.
    LockFile::cleanUpLockFile();
    DocumentContainer::cleanup(ProjektIndex::activeIndex());
    // Read once and used twice below: it selects how a close ends and whether a new case may start
    // an assistant.
    const int useStartcenter = kxOptionsGlobal::getOptionData(QStringLiteral("UseStartcenter"), kPrivate).toInt();

    // After a close the next New or Close shall not ask about saving. In client-management mode
    // the option stays at the 0 written above.
    if (close && !isClientManagementMode())
        setKeinFallAngelegt(1);
    handelModiSelection(3, 0, 0, 0);
    // The navigation shows the topics of the new (or emptied) case.
    emit signal_rebuildNaviView();
    if (!close && GlobalInst::instance().isFENKOVersion() && KLT::Project::isModiActive(FREIBETRAG) &&
        !kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse")))
        updateGui(8);
    if (close) {
        handelModiSelection(99, 0, -1, 0);
        // Outside the income-surplus mode an empty name is stored for the active project, so the
        // closed file is no longer entered there.
        if (!KLT::Project::isModiActive(EUE))
            FallInfo::StoreIntoDict(QString(), 5, nullptr, ProjektIndex::activeIndex());
        // The closed sample's marks go with it: no sample toolbar, save rule
        // or caption of the sample is left for the next case.
        SampleCaseGenerator::takeSampleMarks();
    }

    QWidget* main = kxCommonApplication::commonMainWidget();
    // Three endings follow: a close with the option at 0 queues the start center and its page for
    // new cases, any other close clears away modal windows and help first, and a new case
    // refreshes the window instead.
    if (close && useStartcenter == 0) {
        updateGui(0x6e);
        if (!isClientManagementMode())
            showBackStageQueued();
        if (main)
            QMetaObject::invokeMethod(main, "backstageAction", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("Backstage.ShowNew")));
    } else if (close) {
        GlobalInst::instance().ClearRebuildGUI();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (QWidget* help = findTopLevelWidgetByName(QStringLiteral("kxHelpBrowser")); help && help->isVisible())
            help->close();
        // No connection type is given, so within the same thread Qt calls this at once, unlike the
        // queued calls nearby. A case opened through the Apple event property skips the start
        // screen.
        if (main && !property("projectloadedByAppleEvent").toBool())
            QMetaObject::invokeMethod(main, "showBackStageQueued");
        emit dateiClosed();
    } else {
        // With the toolbar component only programs matching "FK*" show the start center, queued;
        // with ribbon or backstage it is closed to uncover the new case. A setup with none of the
        // three is logged.
        updateGui(0xe);
        if (kxOptionsGlobal::isComponent(kToolbar)) {
            if (kxOptionsGlobal::isProg(QStringLiteral("FK*")))
                QMetaObject::invokeMethod(this, "showBackStage", Qt::QueuedConnection);
        } else if (kxOptionsGlobal::isComponent(kRibbon) || kxOptionsGlobal::isComponent(kBackstage)) {
            closeBackStage();
        } else {
            KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
        }
        resetDefaultViewer(false);
    }

    if (id == cmd::NewFile) {
        if (useStartcenter == 0) {
            if (KLT::Project::isModiActive(EUE)) {
                // The property is set before the assistant is queued, so a further New does not
                // start it again while the property stays true.
                if (!property("eurAssiCalled").toBool()) {
                    setProperty("eurAssiCalled", true);
                    // A new cash book starts with the start assistant.
                    QMetaObject::invokeMethod(this, "startEurAssistant", Qt::QueuedConnection);
                }
            } else if (KLT::Project::isModiActive(GEF_ONLY)) {
                // Same once-only pattern as for the cash book, but here the theme filter choice is
                // posted in place of an assistant.
                if (!property("gefAssiCalled").toBool()) {
                    setProperty("gefAssiCalled", true);
                    KLT::global::PostQtWmCommand(*this, cmd::ThemeFilterChoose, 0u);
                }
            }
        }
        // A one-time request: the mark is cleared before the command is posted, so the next new
        // case does not repeat it.
        if (property("newvast").toBool()) {
            setProperty("newvast", false);
            KLT::global::PostQtWmCommand(*this, cmd::Bescheinigungen, 0u);
        }
        // Nothing of the case before stays on screen.
        NewCaseViews::showTheNewCase(this);
        // The new case starts on its mode's first page, unless a start
        // assistant of the mode leads the way.
        if (!KLT::Project::isModiActive(EUE) && !KLT::Project::isModiActive(GEF_ONLY))
            QTimer::singleShot(0, this, [this] { showCasePage(true); });
    } else if (id == cmd::NewCaseImport51 || id == cmd::NewCaseImport50) {
        // Queued, so the import begins after this command has finished its reset. The number 51 or
        // 50 tells the import which of the two ids was used.
        QMetaObject::invokeMethod(this, "importFromOtherPrograms", Qt::QueuedConnection,
                                  Q_ARG(int, id == cmd::NewCaseImport51 ? 51 : 50));
    }
    killPlausiFlyout();
    return 1;
}

// The ids differ in how much they ask: 1318 asks only when there are unsaved changes, 1317 asks
// each time, and any other id resets without a question. A "No" leaves this method before the
// reset and hands the event to the base class.
int kxQvkMainWindow::commandDiscardData(kxCommandEvt* event)
{
    const quint16 id = event->getCommandId();
    const QString title = QStringLiteral("Neue Datei erzeugen?");
    if (id == 1318 && hasUnsavedChanges()) {
        if (KltServices::Message::yesNoQuestion(this, title,
                                                QStringLiteral("Die aktuelle Datei enthält noch ungesicherte Daten. "
                                                               "Sollen die aktuellen Daten trotzdem ohne weitere "
                                                               "Nachfrage gelöscht werden?")) == KLT::DialogButton::No)
            return kxSteuerMainWindow::command(event);
    } else if (id == 1317) {
        if (KltServices::Message::yesNoQuestion(this, title,
                                                QStringLiteral("Sollen die aktuellen Daten ohne weitere Nachfrage "
                                                               "und ohne eine Prüfung, ob sie zu noch ungesichert "
                                                               "sind, gelöscht werden?")) == KLT::DialogButton::No)
            return kxSteuerMainWindow::command(event);
    }
    // 1314 runs silently and resets with both flags true; the others beep and reset with both
    // false.
    if (id != 1314)
        QApplication::beep();
    if (id == 1314)
        resetCase(true, true);
    else
        resetCase(false, false);
    return 1;
}

// Handles leaving the program and switching the mode, which share the same way out. The steps that
// can still stop the command come first; closing the cloud case, the log-off and the cleanup
// follow only after the last of them. Flag 0x8000 marks an exit as decided, which skips the
// questions on a later pass.
int kxQvkMainWindow::commandModeSwitchOrExit(kxCommandEvt* event)
{
    const quint16 id = event->getCommandId();
    if (QWidget* tree = importTreeDialogForCommands())
        tree->close();
    // With a dialog open the command only closes the dialogs. The user has to give it again to
    // leave.
    if (topDialog()) {
        killAllDialogs(event);
        return 1;
    }
    // The mode is asked to end and then tested; if it is still active, the command stops and the
    // case stays as it is.
    endPlanspielModus(true);
    if (isPlanspielModus())
        return 1;
    // Read before any question is shown, so both ways back below work with the value from the
    // start of the command.
    const bool lotse = kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"));
    auto switchLotseTwice = [this, lotse] {
        if (lotse) {
            switchLotse(false, 0);
            switchLotse(false, 0);
        }
    };
    // The question is asked only for real changes and an exit not yet decided. A false answer
    // means the user stays, and nothing of the case has been closed at this point.
    if (hasUnsavedChanges() && !testFlag(0x8000) && !askToSaveChanges()) {
        switchLotseTwice();
        return 1;
    }
    const bool exitCommand = id == cmd::Exit;
    // An exit not yet decided ends the case's and the program's actions.
    const bool ending = exitCommand && !testFlag(0x8000);
    if (ending && !getFName(0).isEmpty())
        kxInet::callActionsOnProjectEnd();
    // The way out is asked before anything is closed: a cancel leaves the
    // cloud case open and the user logged in.
    if (exitCommand && !testFlag(0x8000) && GlobalInst::instance().isFENKOVersion() && !isPlatformCase() &&
        !kx_isBackStageActive()) {
        enum class ExitChoice { BackToSelection = 0, Quit = 1 };
        using Choice = KltServices::SelectionMessage<ExitChoice>;
        const QSize icon(24, 24);
        Choice ask(this, QStringLiteral("Beenden"), QStringLiteral("<p>Was möchten Sie tun?</b>"), QString(),
                   {{ExitChoice::BackToSelection, QStringLiteral("ICON_PROGRAMMAUSWAHL"), icon,
                     kxOptionsGlobal::isProg(QStringLiteral("FK_LOS*")) ? QStringLiteral("Zurück zur Startseite")
                                                                        : QStringLiteral("Zurück zur Programmauswahl")},
                    {ExitChoice::Quit, QStringLiteral("ICON_SCHLIESSEN"), icon, QStringLiteral("Programm beenden")}},
                   KLT::DialogButton::Cancel, QString());
        ask.exec();
        const std::optional<ExitChoice> choice = ask.answer();
        // An empty result means the choice was cancelled: cloud case and login are still
        // untouched.
        if (!choice) {
            switchLotseTwice();
            return 1;
        }
        if (*choice == ExitChoice::BackToSelection) {
            // The close command that follows closes the cloud case.
            if (Steuer* tax = GetSteuerPtr(ProjektIndex::activeIndex()))
                tax->ClearSichernNoetig();
            // Change mark and file name are cleared before the close is posted, so the close finds
            // nothing to ask about in a case the user has already decided on.
            setFName(QString());
            KLT::global::PostQtWmCommand(*this, cmd::Close, 0u);
            return 1;
        }
        // Quit was chosen: from here on the exit counts as decided and the choice is not offered a
        // second time.
        setFlag(0x8000, 0);
    }
    // The value was fixed before the flag was set, so these actions run for an exit decided just
    // now, but not for one that arrived with the flag already set.
    if (ending)
        kxInet::callActionsOnEnd();
    // From here the program is ending (a mode id goes on to its switch).
    if (exitCommand)
        setFlag(0x8000, 0);
    // The last point of return is passed, so the cloud case can be closed.
    closeCloudCaseAndLogout();
    if (viewController())
        viewController()->deleteViewer(-2);
    // Nonzero means the id was a mode switch and has been carried out. A case given in lParam is
    // opened by a posted command, so it comes after the switch.
    if (switchModeForCommand(id) != 0) {
        if (event->getLParam() != 0)
            KLT::global::PostQtWmCommand(*this, cmd::OpenCasePath, unsigned(event->getLParam()));
        return 1;
    }
    // An id that neither switched the mode nor asks for the exit ends here; the cleanup below is
    // for a real exit only.
    if (!exitCommand)
        return 1;
    // The client-management program learns of the end; it answers or the call times out.
    if (testFlag(0x8000) && VarkelParameter::isMVMode())
        mv_sendExitCommand();
    if (DatenBase::switchCacheMap())
        DatenBase::clearEmptyCachedDBs();
    // Exit: the auto-save is cleaned up and not armed again.
    kx_logInfo(QStringLiteral("AutoSave::cleanUpAutoSave()"));
    AutoSave::cleanUpAutoSave();
    kx_logInfo(QStringLiteral("LockFile::cleanUpLockFile()"));
    // Lock file and documents are released before the window closes, while the project is still
    // the active one.
    LockFile::cleanUpLockFile();
    DocumentContainer::cleanup(ProjektIndex::activeIndex());
    // The accepted close of the main widget (its quit preparation, dependent
    // programs among it, has the last word) ends in kx_quitOrHideApplication.
    // The save question was asked and answered above: the close asks it no
    // second time, nor saves what the user chose not to save.
    setProperty(kQuitSaveAnswered, true);
    // Qt's close can be refused, and then control comes back here with the program still running.
    QWidget::close();
    // Setting an invalid value removes a dynamic property. If the close was refused, the next one
    // asks its save question again.
    setProperty(kQuitSaveAnswered, QVariant());
    return 1;
}

// The file is closed first, while the user is still logged in; the log-off follows only if there
// is a login.
void kxQvkMainWindow::closeCloudCaseAndLogout()
{
    closeCloudFile();
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (cloud->isLoggedIn())
        cloud->logout();
}

// Id 1254 is the outside program's entry and sets the mode from lParam. The other ids go the
// opposite way: they settle the current case and hand control back, either to the
// client-management program or to the association platform. Where the user declines or a save
// fails, the event goes to the base class and the case stays.
int kxQvkMainWindow::commandBackToOutsideProgram(kxCommandEvt* event)
{
    const quint16 id = event->getCommandId();
    // The start screen after handing the case back or changing the mode.
    const auto startScreen = [this](bool closeStartCenter) {
        if (kxOptionsGlobal::isComponent(kToolbar)) {
            if (kxOptionsGlobal::isProg(QStringLiteral("FK*")))
                QMetaObject::invokeMethod(this, "showBackStage", Qt::QueuedConnection);
        } else if (kxOptionsGlobal::isComponent(kRibbon) || kxOptionsGlobal::isComponent(kBackstage)) {
            if (closeStartCenter)
                closeBackStage();
            else
                QMetaObject::invokeMethod(this, "showBackStage");
        } else {
            KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
        }
    };
    // Looks up the main widget at the moment of the call and queues the update, so the toolbar
    // follows after the current command.
    const auto queueToolbar = [] {
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            QMetaObject::invokeMethod(main, "updateToolbar", Qt::QueuedConnection);
    };

    if (id == 1254) {
        // lParam is the mode number. 0 is the first contact: a new project is set up, the outside
        // program gets an announcement and the main widget is shown.
        const long m = long(event->getLParam());
        if (m == 0) {
            GetMandantGlobal(-1);
            kx_neuesProjekt(ProjektIndex::activeIndex());
            mv_onMessage(MvCode::Announce, 0);
            if (QWidget* main = kxCommonApplication::commonMainWidget())
                main->show();
        }
        // Counterpart of the setFlag(0x4000, 0) on the way back: the flag is set while control is
        // with the outside program and cleared when it returns.
        clearFlag(0x4000);
        VarkelParameter::setMVMode(int(m));
        handelModiSelection(0, 1, 0, 2);
        if (kxOptionsGlobal::isComponent(kRibbon)) {
            // With the ribbon, 1 goes straight to the case view, while 0 or 2 post a close.
            // Without the ribbon only 0 posts the close; other values end after the mode
            // selection.
            if (m == 1) {
                updateGui(0x16);
                queueToolbar();
                resetDefaultViewer(false);
                startScreen(true);
            } else {
                // Set before the close is posted: the close reads 1 and therefore skips its save
                // question.
                setKeinFallAngelegt(1);
                KLT::global::PostQtWmCommand(*this, cmd::Close, 0u);
            }
        } else if (m == 0) {
            setKeinFallAngelegt(1);
            KLT::global::PostQtWmCommand(*this, cmd::Close, 0u);
        }
        return 1;
    }

    const QString title = id == 1253 ? QStringLiteral("Zurück zur Mandantenverwaltung")
                                     : QStringLiteral("Zurück zur EKV-Plattform");
    // The browsers are closed even if one of the checks below stops the command.
    closeBrowsers();
    // As on exit, an open dialog uses up the command: the dialogs close and the case stays.
    if (topDialog()) {
        killAllDialogs(event);
        return 1;
    }
    if (endPlanspielModus(false)) {
        return 1;
    }
    if (hasUnsavedChanges()) {
        kxError box(this, QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen jetzt $TR(speichern)?"),
                    false, title, 3);
        // Cancel keeps the case, yes saves it first, and no goes on without saving.
        if (box.isCancel())
            return kxSteuerMainWindow::command(event);
        if (box.isYes()) {
            kxCommandEvt saveEvent(this, cmd::Save);
            // A save that returns 0 counts like a cancel, so the unsaved case is not replaced by
            // an empty one.
            if (saveCase(&saveEvent, ProjektIndex::activeIndex(), 0, QString()) == 0)
                return kxSteuerMainWindow::command(event);
        }
    } else if (!isPlatformCase()) {
        // Without changes there is still a confirmation, because going on replaces the case. For a
        // platform case it is left out.
        kxError box(this, QStringLiteral("Wollen Sie einen neuen Mandanten auswählen?"), false, title, 4);
        if (box.isNo())
            return kxSteuerMainWindow::command(event);
    }
    // 2 in the allowance mode, otherwise 1; only the client-management branch passes it on to the
    // mode selection.
    const int m = KLT::Project::isModiActive(FREIBETRAG) ? 2 : 1;

    if (isClientManagementMode()) {
        // Control goes back to the client-management program: a new empty
        // case, the window out of the way, the program told it is ready.
        kx_logInfo(QStringLiteral("kx_getCommonApplication()->saveSettings();"));
        kxCommonApplication::saveSettings(false);
        handelModiSelection(0, m, 0, 2);
        showMinimized();
        GetMandantGlobal(-1);
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // Flag and status are in place before the ready signal, so the outside program does not
        // get the signal ahead of them.
        setFlag(0x4000, 0);
        mv_setStatusFlags(1);
        mv_signalReady();
        if (kxOptionsGlobal::isComponent(kRibbon)) {
            updateGui(0x16);
            queueToolbar();
            startScreen(false);
        }
        // The window is hidden, not closed. Id 1254 with lParam 0 shows it again.
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            main->hide();
        return 1;
    }

    // The association platform or no outside program: a new project and the
    // start screen; the platform gets its case file back and the window closes.
    const QString handedBack = getFName();
    kx_neuesProjekt(ProjektIndex::activeIndex());
    if (kxOptionsGlobal::isComponent(kRibbon)) {
        updateGui(0x16);
        // Prepares the next New or Close to skip its save question; a platform case is left out.
        if (kxOptionsGlobal::getOptionData(QStringLiteral("UseStartcenter"), kPrivate).toInt() == 0 &&
            !isPlatformCase())
            setKeinFallAngelegt(1);
        queueToolbar();
        startScreen(false);
    }
    // Without a connected platform the command ends with the new project and the window stays
    // open.
    kxAssociationExchange* ekv = kxAssociationExchange::instance();
    if (ekv && ekv->isConnected()) {
        // Both calls share one try block: if handing back the file fails, Lock is not called, the
        // user sees the reason, and the window is closed all the same.
        try {
            ekv->taxDataClosed(handedBack);
            ekv->Lock();
        } catch (const kxAssociationExchange::Failure& failure) {
            KltServices::Message::message(
                nullptr, QStringLiteral("Fehler"),
                QStringLiteral("Der Datenaustausch mit EKV konnte nicht durchgeführt werden\nauf Grund folgenden "
                               "Fehlers:\n") +
                    failure.text);
        }
        close();
    }
    return 1;
}

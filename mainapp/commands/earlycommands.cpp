// The main window's early command handling: commandFirst sees every command
// before the main switch, runs its own rows and hands the view and tool ids
// on. Which id goes where is decided in commandrouting.cpp.
#include <mainapp/casefiles/fileproperties.h>
#include <mainapp/caseopen/logbooktakeover.h>
#include <mainapp/commands/commandavailability.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/commandrouting.h>
#include <mainapp/imports/newbelegecheck.h>
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/startcenter/filterdlg.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <mandverw/mvlink.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/translation.h>
#include <platform/elstergui/elstereinstellungen.h>
#include <platform/elstergui/elsterstapeldlg.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/webpages.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/ribbon.h>

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

using CommandAvailability::notYetAvailable;
using CommandRouting::FirstRow;

namespace {

// The option group name sits in one place because options are found by name and group together; a
// write and a read that differ here would miss each other.
QString sPrivate()
{
    return QStringLiteral("Private");
}

// Without a common main widget the command is dropped silently. The rows that call this return 1
// regardless, so the id is used up even when nothing was posted.
void postToMain(quint16 id, unsigned param)
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        KLT::global::PostQtWmCommand(*main, id, param);
}

} // namespace

// A missing controller is logged and answered with 1, so the id still counts as handled and does
// not fall through to the main switch. With a controller, its own result decides.
int kxQvkMainWindow::forwardToViewController(kxCommandEvt* event)
{
    if (!viewController()) {
        KLT_LOG_ASSERT(QStringLiteral("control && \"kxQvkMainWindow::commandFirst : ViewController existiert nicht!\""));
        return 1;
    }
    return viewController()->command(event);
}

// The result is the contract with the caller: 0 lets the main switch go on with the id, anything
// else means the command was taken here. Rows that return a helper's result leave that decision to
// the helper; rows that end in a plain 1 take the command even when the helper did nothing.
int kxQvkMainWindow::commandFirst(kxCommandEvt* event)
{
    if (!event)
        return 0;
    const quint16 id = event->getCommandId();
    // A command whose function is not built is taken here, says so and
    // changes nothing; its menu entries are disabled by the same table.
    if (CommandAvailability::answersAtOnce(id))
        return CommandAvailability::answerAtOnce(this, id);
    // The switch has no default, so a route value without a row ends at the return 0 below and the
    // main switch still gets the id.
    switch (CommandRouting::firstRoute(id)) {
    case FirstRow::None:
        return 0;
    case FirstRow::ImportFromOtherPrograms:
        importFromOtherPrograms(29);
        return 1;
    case FirstRow::ToolsResultDropped:
        // The router's result is ignored on purpose of this row: even an id it answers with 0 ends
        // here. The Tools row further down uses the same router but passes a 0 on.
        Aufruf_von_Tools(event);
        return 1;
    case FirstRow::TakeoverByCommand:
        // The mode goes into the global instance before the run, because the call itself carries
        // no mode.
        GlobalInst::instance().setDatenuebernahmeModus(2);
        runDatenuebernahmeAusProgrammAuswahl(QString());
        return 1;
    case FirstRow::AfterNewCase:
        return doAfterNewCase(event);
    case FirstRow::CheckNewReceipts:
        return NewBelegeCheck::run(this);
    case FirstRow::CaseProperties:
        // One row serves several ids; the main id opens page 0, any other id of the row passes -3
        // as the page.
        return showCaseProperties(id == cmd::CasePropertiesMain ? 0 : -3);
    case FirstRow::TakeoverStart:
        return startTakeover(event);
    case FirstRow::PartialTakeover:
        // A true result from closeSpecialViews holds the partial takeover back. The command is
        // taken either way, so the main switch does not try it again.
        if (!closeSpecialViews())
            startTeilDue(event);
        return 1;
    case FirstRow::AfterOpenFile:
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), sPrivate());
        return doAfterOpenFile(event);
    case FirstRow::TakeoverOpenDialog:
        showOpenDialogFromStartCenter(KLT::Project::getCurrentModi(), OpenDialog::Takeover);
        return 1;
    case FirstRow::BatchTakeover:
        return stapelDatenuebernahme(event);
    case FirstRow::InterviewSwitch:
        switchInterview(event);
        return 1;
    case FirstRow::ThemeBarOrView:
        if (GlobalInst::instance().isFENKOVersion()) {
            // The theme bar belongs to the navigation view of the sibling
            // product; without such a view nothing happens.
            return 1;
        }
        return forwardToViewController(event);
    case FirstRow::BatchFiling:
        // The three option writes come before the post, so the options are already in place when
        // the print command is carried out. Only this first one depends on the edition and is not
        // persistent.
        if (!kxOptionsGlobal::isProg(QStringLiteral("VK*")))
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp("STEUER[M]"),
                                                           QStringLiteral("dlgPathtoLoadAfterBackStage"), sPrivate());
        // Only the value 1 is rewritten: a stored 1 becomes 2, while 0 or 3 stays as it is.
        if (kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), QStringLiteral("Printer")).toUInt() == 1u)
            kxOptionsGlobal::updateOptionData(DatenTyp(2u), QStringLiteral("Abgabeart"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("AbagabeTOStapel"), QStringLiteral("Printer"));
        postToMain(cmd::PrintAndSubmit, 1);
        return 1;
    case FirstRow::BatchFilingDialog:
        kx_logInfo(QStringLiteral("Stapelabgabe: %1").arg(CommandRouting::batchSelectionFor(id)));
        return kltElsterStapelDlg::showDlg(this, CommandRouting::batchSelectionFor(id));
    case FirstRow::ElsterSubmission:
        return startElsterAbgabe(event);
    case FirstRow::CloseStartCenterToTax:
        closeBackStage(QStringLiteral("STEUER[M]"));
        return 1;
    case FirstRow::ElsterPreview:
        return showElsterPreview(id);
    case FirstRow::TransmissionReport:
    case FirstRow::LastSentReturn:
        return showSentDocuments(id);
    case FirstRow::CertificateAssistant:
        return startCertificateRetrieval(id);
    case FirstRow::CertificatesAll:
        return showAllBelege();
    case FirstRow::CertificateHints:
        return showBelegHinweise();
    case FirstRow::Retired:
        // The debugger is entered only if the assertion macro returns true; in either case the
        // retired id ends here.
        if (KLT_LOG_ASSERT(QStringLiteral("sollte nicht mehr aufgerufen werden (quoncmd2)")))
            KltPlatformApi::breakIntoDebugger();
        return 1;
    case FirstRow::ClearSentFlag:
        if (Steuer* tax = GetSteuerPtr(ProjektIndex::activeIndex()))
            tax->clearFlagAllChilds(0x2000000, 0);
        return 1;
    case FirstRow::UpdateCheck:
        return startUpdateCheck(event);
    case FirstRow::ProfilePage:
        kx_logInfo(QStringLiteral("Profilseite: %1").arg(CommandRouting::profilePageFor(id)));
        // The page is checked before it is shown, since a build may lack the category; the user
        // then gets the not-available answer instead of a dialog.
        if (kxProfilesPropertiesDlg::hasCategory(CommandRouting::profilePageFor(id))) {
            const QString title = id == cmd::ElsterCooperation ? QStringLiteral("Mitwirkung bei der Steuererklärung")
                                             : kx_replaceMacroText(QStringLiteral("ELSTER-$TR(Einstellungen)"), nullptr, nullptr);
            kxProfilesPropertiesDlg::showCategory(CommandRouting::profilePageFor(id), title, this, nullptr, false);
            return 1;
        }
        return notYetAvailable(id);
    case FirstRow::Workshop: {
        WebPages::open(this, kx_translate(QStringLiteral("WORKSHOP_ELSTERZERTIFIKAT")));
        return 1;
    }
    case FirstRow::DefaultViewer:
        selectDefaultViewer(false);
        return 1;
    case FirstRow::NaviMode:
        switchNaviMode();
        return 1;
    case FirstRow::Planspiel:
        return switchPlanspielModus(event, 0);
    case FirstRow::Save:
        saveFromCommand(event, id == cmd::FirstSave);
        return 1;
    case FirstRow::Caption:
        setMainCaption();
        return 1;
    case FirstRow::CompactAccountDb:
        // Without an account database there is nothing to compact.
        return 1;
    case FirstRow::PostRetired:
        // The id is translated and posted as a new command to the main widget instead of being run
        // inside this call.
        postToMain(CommandRouting::retiredIdFor(id), 0);
        return 1;
    case FirstRow::ViewController:
        return forwardToViewController(event);
    case FirstRow::Tools:
        // Any nonzero answer of the router becomes 1. A 0 means that no tool group claimed the id,
        // and the main switch may still handle it.
        return Aufruf_von_Tools(event) != 0 ? 1 : 0;
    }
    return 0;
}

// Collects everything the decision depends on in one struct, lets takeoverStep choose and then
// only carries out the choice. A new condition therefore belongs in the struct and in
// takeoverStep, not in this switch. The event must not be null, as its id is read first.
int kxQvkMainWindow::startTakeover(kxCommandEvt* event)
{
    const quint16 id = event->getCommandId();
    // Written before the step is chosen, so it takes effect for every step, including the one that
    // returns 0.
    kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), sPrivate());
    CommandRouting::TakeoverSituation s;
    s.id = id;
    s.currentMode = KLT::Project::getCurrentModi();
    s.platformCase = isPlatformCase();
    s.associationConnected = isAssociationMode();
    // Read once and used twice: takeoverStep sees it for the decision, and two of the steps below
    // take it as the source file.
    s.programChoiceOption =
        kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), sPrivate()).toQString();
    s.editionFK = kxOptionsGlobal::isProg(QStringLiteral("FK*"));
    const PROGRAM_MODE mode = KLT::Project::getCurrentModi();
    int zero1 = 0;
    int zero2 = 0;
    using CommandRouting::TakeoverStep;
    switch (CommandRouting::takeoverStep(s)) {
    case TakeoverStep::PlatformFileForMode: {
        // The source travels with the command (1310) or in the option the
        // takeover start wrote; in client-management mode the peer sent it.
        QString file = event ? event->getStringParam() : QString();
        // The first source that is not empty wins: the command's text, then the option, then the
        // peer's file. If all are empty, the empty name is still passed to startDueForFile.
        if (file.isEmpty())
            file = s.programChoiceOption;
        if (file.isEmpty() && isClientManagementMode())
            file = mv_getFileName();
        startDueForFile(mode, file, &zero1, ProjektIndex::activeIndex(), &zero2, 0);
        return 1;
    }
    case TakeoverStep::PlatformStartDue:
    case TakeoverStep::StartDue:
        startDue(event);
        return 1;
    case TakeoverStep::ProgramFileChoice:
        // The result is dropped, so a file dialog the user cancels, which answers 0, still counts
        // as a handled command.
        datenuebernahmeDateiAusProgrammAuswahl(event);
        return 1;
    case TakeoverStep::EurStartAssi:
        // The income-surplus takeover assistant of the account module; none
        // is there, so nothing was taken over and the main switch goes on.
        kx_logInfo(QStringLiteral("kx_eurStartAssi: kein Kontenmodul"));
        return 0;
    case TakeoverStep::ImportDueVA:
        return fOpen_Import_DUE_VA(event);
    case TakeoverStep::FabuDueAssi:
        return startFabuDueAssi(this, 0, QString());
    case TakeoverStep::ImportDueZM:
        return fOpen_Import_DUE_ZM(event);
    case TakeoverStep::StartDueForFileAsk: {
        // The takeover start chose the source already: it is not asked for
        // a second time. Only a missing file is asked for again.
        const QString chosen = QFileInfo(s.programChoiceOption).isFile() ? s.programChoiceOption : QString();
        startDueForFile(mode, chosen, &zero1, ProjektIndex::activeIndex(), &zero2, 0);
        return 1;
    }
    }
    return 1;
}

// Kind 1 is tested before kind 2, so client management wins when association mode is on as well;
// without either the kind is 0.
int kxQvkMainWindow::showCaseProperties(int page)
{
    const int kind = (kxOptionsGlobal::isProg(QStringLiteral("*_MV*")) || isClientManagementMode()) ? 1
                     : isAssociationMode()                                                          ? 2
                                                                                                    : 0;
    // Runs ahead of the file check, so the store also happens for a case that has no file yet and
    // shows no dialog.
    FallInfo::StoreIntoDict(QString(), 1, nullptr, ProjektIndex::activeIndex());
    kx_logInfo(QStringLiteral("kx_showFallEigenschaften: Art %1, Seite %2").arg(kind).arg(page));
    // The open case's properties as its file holds them; a case never saved has none yet.
    const QString file = getFName(0);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return 1;
    FilePropertiesDict properties = FallInfo::activeProperties();
    kx_showFallEigenschaften(&properties, true, page, kind, this, true, false, file);
    return 1;
}

void kxQvkMainWindow::switchInterview(kxCommandEvt* event)
{
    // Before the interview the theme choice is offered once (the case's
    // protocol of the theme filter is not kept yet, so every time).
    bool show = true;
    const bool lotse = kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"));
    // The filter is offered only outside the Lotse and with the income tax module active. When it
    // is skipped, show keeps its initial true and the switch below goes ahead.
    if (!lotse && kxOptionsGlobal::getBoolOption(QStringLiteral("Themefilter")) && KLT::Project::isModiActive(EST_MODUL))
        if (filterDlg(this, show, false))
            emit filterChanged();
    if (show)
        switchLotse(event->getLParam() != 0, 0);
}

void kxQvkMainWindow::switchNaviMode()
{
    // Value and default are both set to the toggled mode before the option is written. If the
    // option does not exist, only the viewer reset below takes place.
    if (kxOption* option = kxOptionsGlobal::getOption(QStringLiteral("NaviMode"))) {
        const int next = CommandRouting::toggledNaviMode(option->data().toInt());
        option->setData(DatenTyp(next));
        option->setDefaultData(DatenTyp(next));
        option->write();
    }
    // The default viewer is cleared and chosen again.
    resetDefaultViewer(true);
}

// A refused save just returns, and the calling row still answers 1, so no later handler attempts
// the save.
void kxQvkMainWindow::saveFromCommand(kxCommandEvt* event, bool firstTime)
{
    // A sample case is never saved over; save-as writes it as an ordinary case.
    const bool sample = kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), QStringLiteral("FileProperties"));
    // Three things must coincide to refuse: a sample case, an ordinary save and no developer flag.
    // A first save of the same sample case passes.
    if (sample && !firstTime && (KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER) == 0)
        return;
    // Unlike the sample check, this one also stops a first save. The expression is evaluated only
    // when the EUE mode is active.
    if (KLT::Project::isModiActive(EUE) && kx_execute(QStringLiteral("getKont(JAHRESABSCHLUSS)"), nullptr) == 2)
        return;
    if (firstTime)
        saveCaseFirstTime(event, ProjektIndex::activeIndex(), 0, QString());
    else
        saveCase(event, ProjektIndex::activeIndex(), 0, QString());
}

// Returning 1 means the id belongs to this range, not that the mode changed; a failed switch gives
// 1 too and merely skips the GUI update.
int kxQvkMainWindow::switchModeForCommand(int id)
{
    // Each mode is a single bit, but the bits do not follow the ids: 1283 gives 0x800 and 1284
    // gives 0x400. The mode therefore has to be looked up and cannot be computed from the id.
    static const struct {
        int id;
        quint32 mode;
    } modes[] = {{1275, 0x40000},  {1276, 0x80000}, {1277, 0x100000}, {1280, 0x1},    {1281, 0x2},
                 {1282, 0x8},      {1283, 0x800},   {1284, 0x400},    {1285, 0x80},   {1286, 0x100},
                 {1287, 0x200},    {1288, 0x1000},  {1289, 0x2000},   {1290, 0x10000}, {1291, 0x4000},
                 {1294, 0x20000},  {1295, 0x4000000}};
    // 1278 and 1279 lie inside the range but are not mode commands, so they are turned away like
    // ids outside it.
    if (id < 1275 || id > 1299 || id == 1278 || id == 1279)
        return 0;
    // An id in the range without a table row, such as 1292, keeps mode 0 and is still passed to
    // switchModeTo.
    quint32 mode = 0;
    for (const auto& m : modes)
        if (m.id == id)
            mode = m.mode;
    if (switchModeTo(PROGRAM_MODE(mode), 0))
        updateGui(0x18);
    return 1;
}

// Falls back to the main window when no control has the name, so a flyout still has something to
// attach to. Null comes back only when the common main widget is missing or of another class, and
// callers must allow for that.
QWidget* kxQvkMainWindow::flyoutAnchorWidget(QString objectName)
{
    auto* main = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
    if (!main)
        return nullptr;
    if (GlobalInst::instance().isFENKOVersion()) {
        if (QWidget* bar = main->getToolbar(1, 0))
            if (QWidget* w = bar->findChild<QWidget*>(objectName))
                return w;
        return main;
    }
    // The ribbon's controls carry their object names.
    if (QWidget* ribbon = main->ribbon())
        if (QWidget* w = ribbon->findChild<QWidget*>(objectName))
            return w;
    return main;
}

// The incoming event is not used; a fresh one with the platform start id goes to startDue instead.
// Cancelling returns 0 and leaves the remembered file untouched, so the next dialog starts from it
// again.
int kxQvkMainWindow::datenuebernahmeDateiAusProgrammAuswahl(kxCommandEvt*)
{
    const QString key = QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl");
    const QString last = kxOptionsGlobal::getOptionData(key, sPrivate()).toQString();
    const QString file = KltServices::Interaction::getOpenFileName(
        this, QStringLiteral("Datei für die Datenübernahme auswählen"), last);
    if (file.isEmpty())
        return 0;
    kxOptionsGlobal::updateOptionData(DatenTyp(file), key, sPrivate());
    // The file is loaded as the takeover source first; startDue takes it
    // from the option.
    kxCommandEvt takeover(this, cmd::TakeoverStartPlatform);
    // The event lives on the stack of this function, so startDue may use it only until it returns.
    return startDue(&takeover);
}

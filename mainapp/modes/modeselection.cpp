// Start center, open dialog, cloud files and program modes of the main window.
//
// The program-mode selection runs here: handelModiSelection in its stages,
// the requests of the start center and the dialogs (slotHandleModiSelection)
// and the first selection at program start (startMode). The decisions that
// need no window are in modedecisions.cpp.
#include <mainapp/caseopen/lastprojects.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/programinfo.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/ribbon.h>

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

namespace {

// Option group shared by the three helpers below, so a flag written with setPrivate is the one
// privateInt and chosenFile read back later.
const QString Private = QStringLiteral("Private");

bool hasComponent(const char* name)
{
    return kxOptionsGlobal::isComponent(QLatin1String(name));
}
// Either component is enough. The result decides whether handelModiSelection hands a program start
// to startMode and whether stage 0 looks up a default mode.
bool ribbonOrBackstage()
{
    return hasComponent("COMPONENTSDB_OPTION_FEAT_RIBBON") || hasComponent("COMPONENTSDB_OPTION_FEAT_BACKSTAGE");
}
// Where both kinds of surface are tested, this test comes first, so a build with toolbar and
// ribbon takes the toolbar branch.
bool toolbarComponent()
{
    return hasComponent("COMPONENTSDB_OPTION_FEAT_TOOLBAR");
}

void setPrivate(const char* key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionData(value, QLatin1String(key), Private);
}
int privateInt(const char* key)
{
    return kxOptionsGlobal::getOptionData(QLatin1String(key), Private).toInt();
}
// Path of the file picked for opening. checkFileBeforeLoad stores it, slotHandleModiSelection uses
// it for the save and password steps, and stage 2 empties it after loading.
QString chosenFile()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), Private)
        .toQString();
}

// Commands and queued slots go to the application's main widget. The fallback covers the time when
// none is registered, so callers get null only if they pass null.
QWidget* mainWidgetOr(QWidget* fallback)
{
    QWidget* w = kxCommonApplication::commonMainWidget();
    return w ? w : fallback;
}

// Queues a slot by name; a slot that is not there (yet) is left out.
void queueSlot(QObject* target, const char* slot)
{
    if (!target)
        return;
    // indexOfMethod wants the full signature, while invokeMethod takes the bare name. The appended
    // "()" means that only slots without parameters are found: "updateToolbar" is looked up as
    // "updateToolbar()".
    const QByteArray signature = QByteArray(slot) + "()";
    if (target->metaObject()->indexOfMethod(signature.constData()) < 0)
        return;
    QMetaObject::invokeMethod(target, slot, Qt::QueuedConnection);
}

// Brings the ribbon to its first tab once the event loop runs.
void queueFirstRibbonTab(QObject* ribbon)
{
    if (ribbon && ribbon->metaObject()->indexOfMethod("showTab(int)") >= 0)
        QMetaObject::invokeMethod(ribbon, "showTab", Qt::QueuedConnection, Q_ARG(int, 1));
}

// Shows the failure and, for code 64, asks the application to end. quit() returns to the caller,
// so the steps after the catch block still run before the event loop stops.
void reportAssociationFailure(const kxAssociationExchange::Failure& failure)
{
    KltServices::Message::message(
        nullptr, QStringLiteral("Fehler"),
        QStringLiteral("Der Datenaustausch mit EKV konnte nicht durchgeführt werden auf Grund folgenden Fehlers:\n") +
            failure.text);
    if (failure.code == 64)
        QCoreApplication::quit();
}

// Gives null for a missing exchange as well as for one that is not connected, so callers need a
// single test before using it.
kxAssociationExchange* connectedAssociation()
{
    kxAssociationExchange* a = kxAssociationExchange::instance();
    return a && a->isConnected() ? a : nullptr;
}

// Writes the filters back after a mode switch. It has to run after the switch, because the test
// for DeclarationMode looks at the mode active now; in that mode the allowance kind is left as it
// is.
void restoreFilters(quint32 mainFilter, quint32 subFilter, int freibetrag)
{
    const ProjektIndex active = ProjektIndex::activeIndex();
    kxTaxFilters::setMainFilter(active, mainFilter);
    kxTaxFilters::setSubFilter(active, subFilter);
    if (!KLT::Project::isModiActive(ModeDecisions::DeclarationMode))
        GlobalInst::instance().SetWelcherFreibetrag(freibetrag);
}

} // namespace

// ---------------------------------------------------------------- staged switch

int kxQvkMainWindow::handelModiSelection(unsigned long level, unsigned long command, int startUp,
                                         int MandantenModus_)
{
    // The stages call each other and share the m_modi and m_saved fields. startUp tells how to
    // begin: 1 at program start, which ribbon and backstage builds hand over to startMode; -1 to
    // go on with the running selection; any other value to begin a new one.
    if (startUp == 1 && ribbonOrBackstage())
        return startMode(level, command, startUp, MandantenModus_);

    // A new selection forgets the earlier choice and empties the window. The current mode is noted
    // in m_modiPrevious first, because stage 99 returns to it when nothing is chosen. A call with
    // -1 must skip this block, or it would lose m_modiChosen between two stages.
    if (startUp != -1) {
        m_modiStartUp = startUp != 0;
        m_modiChosen = KEIN_MODUS;
        m_modiPrevious = KLT::Project::getCurrentModi();
        m_modiCommandGiven = command != 0;
        m_savedMainFilter = kxTaxFilters::None;
        m_savedSubFilter = kxTaxFilters::None;
        setFName(QString());
        if (ViewControllerBase* control = viewController())
            control->deleteViewer(0);
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // ~0UL has all bits set, so no kind of popup is left out of the mask.
        closePopups(~0UL);
        setMainCaption();
    }

    // Stage 0 finds a mode, stage 1 stores it, stage 2 carries out a command for it and stage 99
    // applies the result to project and window.
    switch (level) {
    case 0:
        // Without a command there is nothing to choose: stage 99 with 0 applies m_modiPrevious
        // again. The field is read instead of the parameter, so a continued call sees what the
        // selection began with.
        if (!m_modiCommandGiven)
            return handelModiSelection(99, 0, -1, MandantenModus_);
        if (ribbonOrBackstage()) {
            // The mode goes on as the command of stage 1, which stores it in m_modiChosen.
            const quint32 mode = ModeDecisions::defaultMode(ProgramInfo::programIs(),
                                                            ProgramInfo::programModeFromTaxMode());
            if (hasComponent("COMPONENTSDB_OPTION_FEAT_MENUE"))
                updateMenuBar();
            return handelModiSelection(1, mode, -1, 0);
        }
        handelModiSelection(1, m_modiChosen, -1, 0);
        return 0;

    case 1: {
        // While this flag is nonzero, slotHandleModiSelection skips the question to save, and
        // startMode ends without touching toolbar or ribbon. Choosing a mode therefore clears it.
        setPrivate("KeinFallAngelegt", DatenTyp(0));
        // Going back at program start has no earlier mode to return to, so the program is told to
        // exit. Later on, stage 99 with 0 brings the previous mode back.
        if (command == modicmd::Back) {
            if (m_modiStartUp)
                KLT::global::SendQtWmCommand(*mainWidgetOr(this), modicmd::Exit, 0);
            else
                handelModiSelection(99, 0);
            return 0;
        }
        if (command == modicmd::OpenChosenFile) {
            openCase(QString());
            setMainCaption();
            return 0;
        }
        // From here on the command is a mode value. It is stored before the exchange is asked,
        // because stages 2 and 99 read the mode from this field.
        m_modiChosen = PROGRAM_MODE(quint32(command));
        if (kxAssociationExchange* a = connectedAssociation()) {
            if (command != ModeDecisions::AllFileTypes) {
                try {
                    a->UpdatePersData(0, 1);
                    emit signal_setMandantText(a->getMandantInfo(0));
                    // The exchange may name an action for the mode, which becomes a stage 2
                    // command; 0 means no command and the normal road goes on. Actions other than
                    // 1 pass -1, so that the mode just stored is kept.
                    const int action = a->getAction(quint32(command));
                    if (const quint16 next = ModeDecisions::associationCommand(action))
                        return handelModiSelection(2, next, action == 1 ? startUp : -1, 0);
                } catch (const kxAssociationExchange::Failure& failure) {
                    // The stage ends here, so after a failed exchange the chosen mode is stored
                    // but not applied.
                    reportAssociationFailure(failure);
                    return 0;
                }
            }
        }
        // Holding Ctrl applies the mode at once through stage 99. Otherwise the mode stays stored
        // until a stage 2 command applies it.
        if (KltServices::Desktop::keyboardModifiers() & Qt::ControlModifier)
            return handelModiSelection(99, 1, -1, 0);
        return 0;
    }

    case 2: {
        setPrivate("KeinFallAngelegt", DatenTyp(0));
        // Three signs that the request came by the start center: the selection began at program
        // start, the current mode is the one for all file types, or the backstage is showing.
        // stage2Action decides with this what the command means.
        const bool startCenterRoad = m_modiStartUp || KLT::Project::isModiActive(ModeDecisions::AllFileTypes)
                                     || kx_isBackStageActive();
        const ModeDecisions::Stage2Action action = ModeDecisions::stage2Action(command, startCenterRoad);
        const ProjektIndex active = ProjektIndex::activeIndex();
        // Post and NewCase break out of this switch and go on to stage 99 below. The other kinds
        // return from here, and OpenChosenFile calls stage 99 itself.
        switch (action.kind) {
        case ModeDecisions::Stage2Action::BackToStage1:
            return handelModiSelection(1, modicmd::Back, startUp, MandantenModus_);
        case ModeDecisions::Stage2Action::ClearFilters:
            kxTaxFilters::clearMainFilter(active);
            kxTaxFilters::clearSubFilter(active);
            GlobalInst::instance().SetWelcherFreibetrag(-1);
            return 0;
        case ModeDecisions::Stage2Action::Nothing:
            return 0;
        case ModeDecisions::Stage2Action::OpenChosenFile:
            // The mode is applied first, so that the file is loaded into the chosen mode.
            // menuLastProjectLaden(1) then takes the file from "LastProject". The private path is
            // emptied last, so that a later request does not find this file again.
            handelModiSelection(99, 1);
            menuLastProjectLaden(1);
            setPrivate("DatenuebernahmeDateiAusProgrammAuswahl", DatenTyp(QString()));
            if (ribbonOrBackstage())
                updateGui(110);
            return 1;
        case ModeDecisions::Stage2Action::Post:
            // With nothing to post, the command still leads to stage 99 and the mode is applied.
            if (action.posted)
                KLT::global::PostQtWmCommand(*mainWidgetOr(this), action.posted, 0);
            break;
        case ModeDecisions::Stage2Action::NewCase: {
            const bool naviMode8 =
                kxOptionsGlobal::isOptionData(DatenTyp(8), QStringLiteral("NaviMode"), QString());
            if (ModeDecisions::newCaseSetsFilters(m_modiChosen, naviMode8)) {
                kxTaxFilters::clearMainFilter(active);
                kxTaxFilters::clearSubFilter(active);
                GlobalInst::instance().SetWelcherFreibetrag(ModeDecisions::newCaseAllowanceKind(m_modiChosen));
                // The values are read back after they were set, because stage 99 passes these
                // three fields to restoreFilters once the mode is switched. Without this the
                // allowance kind chosen above would be overwritten with the older saved one.
                m_savedMainFilter = kxTaxFilters::mainFilter(active);
                m_savedSubFilter = kxTaxFilters::subFilter(active);
                m_savedFreibetrag = GlobalInst::instance().WelcherFreibetrag();
                // The property is a request for one time: it is cleared before the command goes
                // out, so the next new case does not see it. It takes precedence over the two
                // import commands. A property that was never set gives an invalid variant and
                // counts as no.
                const QVariant newVaSt = property("newvast");
                if (newVaSt.isValid() && newVaSt.toBool()) {
                    setProperty("newvast", false);
                    KLT::global::PostQtWmCommand(*this, modicmd::NewVaSt, 0);
                } else if (command == modicmd::NewCaseImport51 || command == modicmd::NewCaseImport50) {
                    KLT::global::PostQtWmCommand(*this, unsigned(command), 0);
                }
            }
            FallInfo::StoreIntoDict(QString(), 5, nullptr, active);
            break;
        }
        }
        // Command 1 makes stage 99 take m_modiChosen instead of the previous mode.
        const int result = handelModiSelection(99, 1, -1, 0);
        if (command == modicmd::NewFile)
            FallInfo::StoreIntoDict(QString(), 5, nullptr, active);
        return result;
    }

    case 99:
        return applyStage99(command);

    default:
        return 0;
    }
}

// Command 1 applies the chosen mode, any other value the previous one. The filters, the exchange
// and the window follow in that order. The result is 0 even if the switch was refused or the
// exchange failed.
int kxQvkMainWindow::applyStage99(unsigned long command)
{
    const PROGRAM_MODE mode = command == 1 ? m_modiChosen : m_modiPrevious;
    GlobalInst::instance().SetRebuildGUI();
    applyModeForSelection(mode, 0);
    restoreFilters(m_savedMainFilter, m_savedSubFilter, m_savedFreibetrag);

    if (kxAssociationExchange* a = connectedAssociation()) {
        try {
            // The status starts at 0, so a failure while asking for the action leaves it there. It
            // becomes 1 before the data is updated and keeps that value if the update fails.
            setPrivate("EkvStartStatus", DatenTyp(0));
            if (a->getEkvAction() == 1) {
                setPrivate("EkvStartStatus", DatenTyp(1));
                a->UpdatePersData(0, 2);
            }
        } catch (const kxAssociationExchange::Failure& failure) {
            reportAssociationFailure(failure);
        }
        // A separate try block: the client text is still fetched when the exchange above has
        // failed.
        try {
            emit signal_setMandantText(a->getMandantInfo(0));
        } catch (const kxAssociationExchange::Failure& failure) {
            reportAssociationFailure(failure);
        }
    }

    updateGui(110);
    setMainCaption();
    emit signal_rebuildNaviView();
    return 0;
}

// Gets round the refusal of switchModeTo to switch to the current mode. With 4 current and 4
// requested, the current mode is set to 0, 4 differs from 0 and the window is rebuilt. With 0
// requested, switchModeTo refuses and 4 is put back. Both callers here go on whatever the result.
bool kxQvkMainWindow::applyModeForSelection(PROGRAM_MODE mode, int startUp)
{
    // With no current mode the switch runs even for the mode that is
    // current, so the window is always rebuilt. A refused switch (no mode, or
    // one not available) must not leave the program without any mode: the
    // mode it had comes back.
    const quint32 before = KLT::Project::getCurrentModi();
    KLT::Project::setCurrentModi(0);
    if (switchModeTo(mode, startUp))
        return true;
    // Restores only while the mode is still 0, so a mode set in the meantime is not overwritten.
    if (KLT::Project::getCurrentModi() == 0)
        KLT::Project::setCurrentModi(before);
    return false;
}

// ---------------------------------------------------------------- start mode

int kxQvkMainWindow::startMode(unsigned long, unsigned long command, int, int)
{
    // Program start for ribbon and backstage builds, reached from handelModiSelection with startUp
    // 1. It does the reset and the work of stage 99 in one run and enters stage 2 only when the
    // exchange names a command. Level and the last two arguments are not used.
    m_modiStartUp = true;
    m_modiChosen = KEIN_MODUS;
    m_modiPrevious = KLT::Project::getCurrentModi();
    m_modiCommandGiven = command != 0;
    m_savedMainFilter = kxTaxFilters::None;
    m_savedSubFilter = kxTaxFilters::None;
    m_savedFreibetrag = 0;
    setFName(QString());
    if (ViewControllerBase* control = viewController())
        control->deleteViewer(0);
    kx_neuesProjekt(ProjektIndex());
    closePopups(~0UL);
    setMainCaption();
    // Without the start center, and without a platform case, the program starts with no case
    // created. The flag set here makes the end of this method return early.
    const bool noStartCenter = privateInt("UseStartcenter") == 0 && !isPlatformCase();
    if (noStartCenter)
        setPrivate("KeinFallAngelegt", DatenTyp(1));

    bool codeApplied = false;
    // The start code counts once per program run. It is marked as applied even if no mode belongs
    // to it, so a later start selection does not look at it again.
    const QString code = kxStartCode::startModus();
    if (!code.isEmpty() && !kxStartCode::isApplied() && !isPlatformCase()) {
        const quint32 mode =
            ModeDecisions::startModeForCode(code, kxOptionsGlobal::isProg(QStringLiteral("VK_ORSTEUER*")));
        if (mode != 0) {
            // The code's mode replaces m_modiPrevious, since that is the mode applied below. With
            // 0 the mode from before stays.
            m_modiPrevious = PROGRAM_MODE(mode);
            codeApplied = true;
        }
        kxStartCode::markApplied();
    }

    GlobalInst::instance().SetRebuildGUI();
    // The 1 travels through switchModeTo to cleanUpCase and marks a switch at program start; stage
    // 99 passes 0.
    applyModeForSelection(m_modiPrevious, 1);
    // The switch has run its clean-up and init in between. Setting the flag again makes sure the
    // test at the end reads 1.
    if (noStartCenter)
        setPrivate("KeinFallAngelegt", DatenTyp(1));
    restoreFilters(m_savedMainFilter, m_savedSubFilter, m_savedFreibetrag);

    bool associationStart = false;
    kxAssociationExchange* a = connectedAssociation();
    if (a) {
        try {
            setPrivate("EkvStartStatus", DatenTyp(0));
            if (a->getEkvAction() == 1) {
                setPrivate("EkvStartStatus", DatenTyp(1));
                a->UpdatePersData(0, 2);
                // Reached only if the exchange took the update. After a failure the flag stays
                // false and the start ends the ordinary way.
                associationStart = true;
            }
        } catch (const kxAssociationExchange::Failure& failure) {
            reportAssociationFailure(failure);
        }
        try {
            emit signal_setMandantText(a->getMandantInfo(0));
        } catch (const kxAssociationExchange::Failure& failure) {
            reportAssociationFailure(failure);
        }
    }

    updateGui(110);
    emit signal_rebuildNaviView();

    // A mode from the start code leads straight into a new case, asked for by a posted command
    // once the window has been refreshed.
    if (codeApplied) {
        FallInfo::StoreIntoDict(QString(), 5, nullptr, ProjektIndex::activeIndex());
        KLT::global::PostQtWmCommand(*this, modicmd::NewFile, 0);
    }

    const bool fkEdition = kxOptionsGlobal::isProg(QStringLiteral("FK*"));
    if (associationStart) {
        // A default mode of 2 wins; otherwise the exchange is asked about the mode just applied.
        // With default 2 and applied mode 1 it is asked about 2, with default 4 and applied mode 1
        // about 1.
        const quint32 mode = ModeDecisions::defaultMode(ProgramInfo::programIs(),
                                                        ProgramInfo::programModeFromTaxMode()) == 2
                                 ? 2
                                 : quint32(m_modiPrevious);
        // Another one-time property. When set, it is used up here and the exchange is not asked
        // for a start command.
        if (property("EKV_CREATE_NEU_AFTER_DUE").toBool()) {
            setProperty("EKV_CREATE_NEU_AFTER_DUE", false);
        } else {
            // Stays 0 if the exchange fails, so the start goes on with the refresh below instead
            // of entering stage 2.
            quint16 next = 0;
            try {
                next = ModeDecisions::associationStartCommand(a->getActionChoose(mode));
            } catch (const kxAssociationExchange::Failure& failure) {
                reportAssociationFailure(failure);
            }
            if (next) {
                // Stage 2 runs with -1 and leads to stage 99, which takes the mode from this
                // field, so it must be set before the call.
                m_modiChosen = PROGRAM_MODE(mode);
                return handelModiSelection(2, next, -1, 0);
            }
        }
        // The exchange has delivered its data but no command. The case counts as created from here
        // on, so changes to it lead to the question to save.
        setPrivate("KeinFallAngelegt", DatenTyp(0));
        updateGui(22);
        updateGui(150);
        queueSlot(mainWidgetOr(this), "updateToolbar");
        if (toolbarComponent()) {
            if (fkEdition)
                queueSlot(this, "showBackStage");
        } else if (ribbonOrBackstage()) {
            closeBackStage();
            queueFirstRibbonTab(ribbon());
        } else {
            KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
        }
        emit signal_rebuildNaviView();
        return 0;
    }

    // A missing option counts as 0. Any other value means there is no case, and the toolbar or
    // ribbon is left as it is.
    const kxOption* none = kxOptionsGlobal::getOption(QStringLiteral("KeinFallAngelegt"), Private);
    if (none && none->data().toInt() != 0)
        return 0;
    if (toolbarComponent()) {
        if (fkEdition)
            queueSlot(this, "showBackStage");
    } else if (ribbonOrBackstage()) {
        closeBackStage();
        queueFirstRibbonTab(ribbon());
    }
    return 0;
}

// ---------------------------------------------------------------- requests

void kxQvkMainWindow::slotHandleModiSelection(PROGRAM_MODE modi, unsigned long command, QString)
{
    // Handles a request from the start center or a dialog. It asks to save, leaves special views
    // and cloud case, checks the password, and then either switches the mode through the stages or
    // posts the command to the current one. Each early return drops the rest of the request.
    QWidget* main = mainWidgetOr(this);
    // Each request starts without an accepted password, so the answer given for an earlier file
    // does not count for the next one. The mark becomes 1 only after checkPassword has returned 0.
    setPrivate("PasswortAbgefragt", DatenTyp(0));
    kxCasePasswordMark::clear();
    main->setProperty("fromBackstage", QStringLiteral("0"));

    if (endPlanspielModus(false))
        return;

    const bool fkEdition = kxOptionsGlobal::isProg(QStringLiteral("FK*"));
    if (command == modicmd::OpenChosenFile) {
        const QString path = chosenFile();
        const QString open = getFName();
        // Both names are made absolute before comparing, so a relative name matches the same file
        // given with its full path: in the directory /data, "a.x" equals "/data/a.x". Symbolic
        // links are not resolved.
        if (!path.isEmpty() && !open.isEmpty()
            && QFileInfo(path).absoluteFilePath() == QFileInfo(open).absoluteFilePath()) {
            // The file is open already: show it again instead of reading it anew.
            if (toolbarComponent()) {
                queueSlot(main, "updateToolbar");
                if (fkEdition)
                    queueSlot(this, "showBackStage");
                buildMenu();
                activateWindow();
            } else if (ribbonOrBackstage()) {
                queueSlot(main, "updateToolbar");
                queueSlot(this, "closeBackStage");
            } else {
                queueSlot(main, "updateToolbar");
                KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
            }
            return;
        }
    }

    // The question comes only if a case exists and has unsaved changes.
    if (ModeDecisions::asksToSave(command) && privateInt("KeinFallAngelegt") == 0) {
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        if (steuer && steuer->SichernNoetig()) {
            kxWarning question(this, QStringLiteral("Möchten Sie die erfassten Daten $TR(speichern)?"), false,
                               GlobalInst::instance().getProgModeName(), kxMessageFlags::YesNoCancel);
            if (question.isNo()) {
                // Answering No gives the changes up; with the mark cleared, the test above does
                // not ask about them again.
                steuer->ClearSichernNoetig();
            } else if (question.isYes()) {
                kxCommandEvt save(this, modicmd::Save);
                const int saved = saveCase(&save, ProjektIndex::activeIndex(), 0, QString());
                // menuLastProjectLaden(1) opens whatever "LastProject" names. The chosen path is
                // therefore written after the save and before the stages load it.
                QuonIni().writeString(QStringLiteral("LastProject"), chosenFile());
                // 0 counts as not saved. The request ends and the mark for unsaved changes is not
                // cleared here, so the data stays in the window.
                if (saved == 0) {
                    main->setProperty("fromBackstage", QStringLiteral("1"));
                    queueSlot(this, "closeBackStage");
                    return;
                }
                // The case is fetched again instead of using the pointer from before the save, and
                // it may be missing by now.
                if (Steuer* after = GetSteuerPtr(ProjektIndex::activeIndex()))
                    after->ClearSichernNoetig();
            } else {
                return; // cancelled or closed
            }
        }
    }

    if (ModeDecisions::leavesSpecialViews(command) && leaveSpecialViews())
        return;
    // The cloud case is recognised by the name of the open file, so it has to be closed before the
    // stages empty or replace that name.
    if (ModeDecisions::closesCloudCase(command) && kxCloudCases::isCloudCase(getFName()))
        kxCloudCases::closeCurrent(this);
    if (ModeDecisions::marksFromBackstage(command))
        main->setProperty("fromBackstage", QStringLiteral("1"));
    if (command == modicmd::SampleCase)
        main->setProperty("musterfallFromBackstage", true);
    // The mode test belongs to NewFile and NewCaseImport50 alone. NewCaseImport51 resets the
    // option in each mode.
    if (((command == modicmd::NewFile || command == modicmd::NewCaseImport50) && (modi == EST || modi == STEUER))
        || command == modicmd::NewCaseImport51)
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Lotse"), QString());

    if (ModeDecisions::checksCasePassword(command)) {
        // The password of the case to open stays in memory for its load only.
        kxTempCasePassword::clear();
        setPrivate("PasswortAbgefragt", DatenTyp(0));
        const QString path = chosenFile();
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            const QString absolute = QFileInfo(path).absoluteFilePath();
            FilePropertiesDict dict;
            // The properties are read from the file before it is loaded. Only the value
            // "aktiviert" leads to the password dialog; if the properties cannot be read, no
            // question is asked here.
            if (FallInfo::StoreIntoDictExt(absolute, &dict)
                && dict.value(QLatin1String(FallInfo::KeyPasswortschutz)).toQString() == QLatin1String("aktiviert")) {
                const int refused = KLT::FilePasswordDialog::checkPassword(
                    this, absolute, dict.value(QLatin1String(FallInfo::KeyPasswort)).toQString(),
                    dict.value(QLatin1String(FallInfo::KeyPasswortHint)).toQString(), false);
                // Any result but 0 is a refusal. It clears the marks and ends the request before a
                // mode is switched or a file loaded.
                if (refused != 0) {
                    setPrivate("PasswortAbgefragt", DatenTyp(0));
                    kxCasePasswordMark::clear();
                    if (kxCloudCases::isCloudCase(absolute)) {
                        // Release the cloud lock the open road took.
                        setFName(absolute);
                        kxCloudCases::closeCurrent(this);
                        setFName(QString());
                    }
                    return;
                }
                setPrivate("PasswortAbgefragt", DatenTyp(1));
            }
        }
        if (command == modicmd::TakeoverOther)
            setPrivate("DatenuebernahmeAusProgrammAuswahl", DatenTyp(1));
    }

    const bool siblingWithAssociation = GlobalInst::instance().isFENKO() && connectedAssociation();
    // There are three outcomes: End drops the request, Switch changes the mode through the stages,
    // and anything else leaves the mode and posts the command.
    const ModeDecisions::RequestRoute route =
        ModeDecisions::requestRoute(modi, KLT::Project::getCurrentModi(), command, siblingWithAssociation);
    if (route == ModeDecisions::RequestRoute::End)
        return;

    // For these takeovers the method returns right after handing the command on, without
    // refreshing toolbar or backstage and without moving the focus.
    const bool takeoverInIncomeTax =
        modi == EST && (command == modicmd::Takeover || command == modicmd::TakeoverOther);
    // Holds back repainting until the method is left, on the early returns too.
    KltServices::ScopedUpdateBlocker blocker(this);
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);

    if (route == ModeDecisions::RequestRoute::Switch) {
        // Pending events may close or replace the main window. It is looked up again afterwards,
        // and without one nothing more is done.
        QCoreApplication::processEvents();
        if (!qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget()))
            return;
        // switchModeTo refuses a mode that is not available, so the mode is added before the
        // stages run. m_modiChosen must be set as well, since stage 2 does not take the mode as an
        // argument.
        KLT::Project::addAvailibleModi(modi);
        m_modiChosen = modi;
        if (command == modicmd::SelectOnly)
            handelModiSelection(1, modi, -1, 0);
        else
            handelModiSelection(2, command, -1, 0);
        if (takeoverInIncomeTax)
            return;
        queueSlot(main, "updateToolbar");
        if (toolbarComponent()) {
            if (fkEdition)
                queueSlot(this, "showBackStage");
        } else if (ribbonOrBackstage()) {
            queueSlot(this, "closeBackStage");
        } else {
            KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
        }
        // A new case of the mode switched to starts on its first page, unless
        // the mode's start assistant leads the way.
        if (command == modicmd::NewFile && modi != EUE && modi != GEF_ONLY)
            QTimer::singleShot(0, this, [this] { showCasePage(true); });
    } else {
        KLT::global::PostQtWmCommand(*main, unsigned(command), 0);
        if (takeoverInIncomeTax)
            return;
        queueSlot(main, "updateToolbar");
        // These two modes stop after the toolbar: the backstage stays as it is and the focus is
        // not moved.
        if (modi == EUE || modi == FAHRTENBUCH)
            return;
        if (toolbarComponent()) {
            if (fkEdition)
                queueSlot(this, "showBackStage");
        } else if (ribbonOrBackstage()) {
            // Without a mode switch the backstage is closed only for a connected exchange, while
            // the branch above closes it in either case.
            if (connectedAssociation())
                queueSlot(this, "closeBackStage");
        } else {
            KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
        }
    }
    // Queued after the slots above, so the focus is set once their changes to the window are done.
    if (QWidget* central = centralWidget())
        QMetaObject::invokeMethod(central, "setFocus", Qt::QueuedConnection);
}

// leaveSpecialViews is in clientmanagement.cpp.

int kxQvkMainWindow::menuLastProjectLaden(int entry)
{
    // Entry 1 is the file the start center and the dialogs name as "LastProject"
    // just before they ask for the switch; later entries come from the list.
    const QString file = entry == 1 ? QuonIni().getString(QStringLiteral("LastProject")) : LastProjects::entry(entry);
    // No name means nothing to load and the result 0. Otherwise the caller gets the result of
    // menuLastProject.
    if (file.isEmpty())
        return 0;
    kxCommandEvt load(this, LastProjects::commandFor(entry));
    load.setLParam(1);
    load.setStringParam(file);
    return menuLastProject(&load);
}

// Puts the fields the stages share back to "nothing chosen". The project's current mode is not
// touched.
void kxQvkMainWindow::resetModiSelection()
{
    m_modeSelection = ModeSelection();
    m_modiStartUp = false;
    m_modiChosen = KEIN_MODUS;
    m_modiPrevious = KEIN_MODUS;
    m_modiCommandGiven = false;
    m_savedMainFilter = kxTaxFilters::None;
    m_savedSubFilter = kxTaxFilters::None;
}

// The open-case step (openCase) lives in opencase.cpp.

void kxQvkMainWindow::selectDefaultViewer(const bool& flag)
{
    if (viewController())
        viewController()->selectDefaultViewer(true, flag);
}

// The start-center members (showBackStage, closeBackStage, backstageAction, ...)
// live in startcenter.cpp.

// slotInitInfocenter is in infocolumn.cpp.

// The cloud commands (nimbraAction, cloudTimeout, the moves and the logout)
// live in cloudcommands.cpp.

// Initialisation of the main window and the clean-up around a case, the quit
// preparation, the GUI after a case was opened, and the state hooks the
// framework calls after the window was shown, after dialogs closed or saved
// and when popups are to be closed.
#include <mainapp/developer/devwindows.h>
#include <mainapp/filter/themefilterentry.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/views/infocenterplan.h>
#include <mainapp/views/lesezeichenflyout.h>
#include <mainapp/window/dependentprograms.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/quitquestion.h>
#include <mandverw/mvlink.h>
#include <platform/accounting/kontenplan.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/fallinfo.h>
#include <platform/cloud/newsmanager.h>
#include <platform/core/datapath.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmessagebridge.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/services/appcontext.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/infocenter.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
#include <QTimer>

#include <unistd.h>

#include <functional>

namespace {

constexpr quint16 cmdSave = 3063;
constexpr quint16 cmdClosePopupCommand = 3037;
constexpr quint16 cmdDialogDone = 900;
// init() and resetCase() both hand this value to AutoSave::initAutoSave(), so the autosave runs
// alike after the start and after a case was reset.
constexpr int autoSaveTick = 3182;

QString privateSection() { return QStringLiteral("Private"); }

// Slots of other parts of the window are reached by name; one that is not
// there yet is skipped with a debug line instead of a warning per call.
void invokeByName(QObject* target, const char* slot, Qt::ConnectionType type = Qt::DirectConnection)
{
    // The name is looked up with "()" appended, so only slots without parameters are found here.
    // The direct connection runs the slot before this function returns; callers that need it to
    // run later pass a queued one.
    if (target->metaObject()->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(slot) + "()").constData())) < 0) {
        DebugOutput(QStringLiteral("%1 fehlt noch").arg(QLatin1String(slot)), false);
        return;
    }
    QMetaObject::invokeMethod(target, slot, type);
}

// Shown unless a node is irrelevant to the case; everything in mode 8.
bool naviNodeFilter(int nodeId)
{
    // Id 0 is let through before the topic table is asked, whatever the mode.
    if (nodeId == 0)
        return true;
    if (KLT::Project::isModiActive(GEF_ONLY))
        return true;
    // The topic table judges the page kind by the theme filter and the mode.
    return kx_isNaviNodeRelevant(nodeId);
}

// Null until kx_setFilterPathsHook() is called. While it is null, ensureFilter() skips the
// widening of the filter; setting null again switches the widening off.
kxFilterPathsHook g_filterPaths = nullptr;

} // namespace

void kx_setFilterPathsHook(kxFilterPathsHook hook) { g_filterPaths = hook; }

// ---------------------------------------------------------------- initialisation

void kxQvkMainWindow::init()
{
    // The navigation is rebuilt in a fixed order: delete the old view, empty the tree, create the
    // new view. createMainNaviView() returns at once when a view exists, so without the deletion
    // the old view would simply stay.
    kx_logInfo(QStringLiteral("kxQvkMainWindow::init()"));
    kxCommonApplication::readSettings();
    GlobalInst& g = GlobalInst::instance();
    // These test runs store 0x40 as "DlgViewer", which createMainNaviView() further down turns
    // into the theme bar view. It has to be stored before that call.
    if (g.isFENKOVersion() && !kxOptionsGlobal::isProg(QStringLiteral("FK_MV*"))
        && (kx_isTest(QStringLiteral("GUITEST")) || kx_isSubTest(QStringLiteral("GUI"))))
        kxOptionsGlobal::updateOptionData(DatenTyp(0x40), QStringLiteral("DlgViewer"), QString());
    // Outside tests the old view survives while viewer 17 exists, and without a view controller
    // nothing is deleted or created. If viewer 17 exists but is not the current one,
    // createMainNaviView() is called below and keeps a view that is still there.
    if (kx_isAnyTest() || (viewController() && !viewController()->existViewer(17)))
        deleteMainNaviView();
    // An existing tree is emptied and used again, so the view created below does not start with
    // the nodes of the former case.
    if (kxNaviTree_* tree = kxNaviTree_::getTree()) {
        tree->clear();
        kx_setNaviTree(tree);
    }
    if (kx_isAnyTest() || (viewController() && viewController()->currentViewerType() != 17)) {
        createMainNaviView();
        // Made anew while the window has its navigation panel (a case or a
        // mode ended): the new one takes the former's place in it, else the
        // panel stays empty for the next case.
        auto* dock = findChild<QDockWidget*>(QStringLiteral("kxNaviDock"));
        if (dock && mainNaviView() && dock->widget() != mainNaviView()) {
            dock->setWidget(mainNaviView());
            // A dock that is already visible does not show a widget set into it by itself.
            mainNaviView()->show();
        } else if (mainNaviView() && !dock) {
            // Without a dock the view has no place yet. A child widget that was not hidden
            // explicitly would appear together with the window on its first show.
            mainNaviView()->hide();
        }
    }
    m_filterReset = 0;
    m_initialised = false;
    m_resetValue = 0;
    if (GetSteuerPtr(ProjektIndex::activeIndex())) {
        kxTaxFilters::clearMainFilter(ProjektIndex::activeIndex());
        kxTaxFilters::clearSubFilter(ProjektIndex::activeIndex());
    }
    resetDefaultViewer(false);
    // An empty name stands for "no case open": doAfterShowMainWindow() tests it before it opens a
    // file from the command line or shows the start center.
    setFName(QString());
    setMainCaption();
    AutoSave::initAutoSave(autoSaveTick);
    installCasePasswordAsk();
    updateLastProject(QString());
    // The developer windows that were open at the last end.
    if (DevWindows::wasVisible(DevWindows::cmdGroup()))
        showDevCmdWindow(1);
    if (DevWindows::wasVisible(DevWindows::spyGroup()))
        showDevSpyWindow(1);
    // cleanUpCase() clears the factory when it drops the files of a case; this call puts the
    // plugin back on the next init().
    KLT::BookingFactory::getInstance()->addPlugin(new KLT::ZorvanePlugin, 0);
}

void kxQvkMainWindow::createMainNaviView()
{
    // An existing view is never replaced here. Whoever wants another kind of view, for example
    // after a change of "DlgViewer", has to delete the old one first.
    if (mainNaviView())
        return;
    kx_logInfo(QStringLiteral("kxQvkMainWindow::createMainNaviView()"));
    // The order mode is set on the node class and not on a view, so it is settled before a view is
    // constructed.
    kxNaviBaseNode::setOrderMode(kx_getOrderMode());
    kxNaviView* view = nullptr;
    // Test runs other than FENKO ignore the stored "DlgViewer" and get the theme view, so their
    // navigation does not depend on the settings found.
    if (kx_isAnyTest() && !GlobalInst::instance().isFENKOVersion()) {
        view = new kxNaviThemeView(this, kxNaviTree_::getTree(), &naviNodeFilter);
    } else {
        // A stored text that is no number becomes 0 and ends in the default branch, as does a
        // number without a case of its own.
        switch (kxOptionsGlobal::getOptionData(QStringLiteral("DlgViewer"), QString()).toInt()) {
        case 0x10:
            view = new kxNaviToolBoxView(this, &naviNodeFilter);
            break;
        case 0x40:
            view = new kxNaviThemeBarView(this, &naviNodeFilter);
            break;
        default:
            view = new kxNaviThemeView(this, kxNaviTree_::getTree(), &naviNodeFilter);
            break;
        }
    }
    setMainNaviView(view);
}

void kxQvkMainWindow::resetDefaultViewer(bool select)
{
    if (!viewController())
        return;
    viewController()->setDefaultViewer(-1);
    if (select)
        viewController()->selectDefaultViewer(false, false);
}

// ---------------------------------------------------------------- case clean-up

void kxQvkMainWindow::cleanUpCase(int mode, int keepFiles)
{
    // Mode 0 ends the case and may drop its files, mode 1 ends it and starts a new project, mode 2
    // only drops files. Example: the quit calls this with (0, 0), so both flags are true, but the
    // viewers are not reset and no new project is made.
    const bool endsCase = mode == 0 || mode == 1;
    const bool dropFiles = keepFiles == 0 && (mode == 0 || mode == 2);
    if (endsCase && m_importTree) {
        kx_logInfo(QStringLiteral("delete ImportTree"));
        delete m_importTree;
        m_importTree = nullptr;
    }
    // The entry check of the case that ends goes with it.
    kltPlausilistenFlyout::kill();
    if (dropFiles) {
        kx_logInfo(QStringLiteral("AutoSave::cleanUpAutoSave()"));
        AutoSave::cleanUpAutoSave();
        kx_logInfo(QStringLiteral("LockFile::cleanUpLockFile()"));
        LockFile::cleanUpLockFile();
        DocumentContainer::cleanup(ProjektIndex::activeIndex());
    }
    if (endsCase && m_importTreeDialog) {
        kx_logInfo(QStringLiteral("ImportTreeDialog->close(false);"));
        m_importTreeDialog->close();
        delete m_importTreeDialog;
        // Set to null because closePopups() and a later clean-up test this pointer before they
        // close and delete the dialog.
        m_importTreeDialog = nullptr;
    }
    if (mode == 1 && viewController()) {
        kx_logInfo(QStringLiteral("control->reset(true);"));
        viewController()->reset(true);
    }
    // dropFiles is never true in mode 1, so the steps in this block and the new project at the end
    // never happen in the same call. In client-management mode the settings are not saved, but the
    // booking factory is cleared all the same.
    if (dropFiles) {
        if (!isClientManagementMode()) {
            kx_logInfo(QStringLiteral("kx_getCommonApplication()->saveSettings();"));
            kxCommonApplication::saveSettings(false);
        }
        KLT::BookingFactory::getInstance()->clear();
    }
    if (mode == 1) {
        kx_logInfo(QStringLiteral("neuesProjekt();"));
        kx_neuesProjekt(ProjektIndex::activeIndex());
    }
}

void kxQvkMainWindow::resetVideoData()
{
    delete m_viewController;
    // Cleared so that a second call deletes nothing and no pointer to the deleted controller
    // remains.
    m_viewController = nullptr;
}

void kxQvkMainWindow::resetCase(bool a, bool keepFiles)
{
    if (!keepFiles) {
        kx_logInfo(QStringLiteral("AutoSave::cleanUpAutoSave()"));
        AutoSave::cleanUpAutoSave();
        // Unlike cleanUpCase(), the autosave is set up again right after its clean-up, because the
        // window goes on working after a reset.
        AutoSave::initAutoSave(autoSaveTick);
        kx_logInfo(QStringLiteral("LockFile::cleanUpLockFile()"));
        LockFile::cleanUpLockFile();
        DocumentContainer::cleanup(ProjektIndex::activeIndex());
    }
    // The flags travel on as numbers: resetCase(true, false) becomes handelModiSelection(0, 1, 0,
    // 0). The files are dropped before this call, not by the arguments alone.
    handelModiSelection(0, a ? 1 : 0, keepFiles ? 1 : 0, 0);
    if (DatenBase::switchCacheMap())
        DatenBase::clearEmptyCachedDBs();
}

// ---------------------------------------------------------------- quitting

int kxQvkMainWindow::prepareQuitWithoutInteraction()
{
    // Stacked windows and viewers are closed before the case is asked for unsaved changes. A
    // change that one of them hands to the case while closing is therefore still counted below.
    if (kxFensterStack* stack = GetFensterStack(1); stack && stack->GetTop())
        stack->KillAll(nullptr);
    endPlanspielModus(true);
    if (viewController())
        viewController()->deleteViewer(-2);

    bool cancelled = false;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // "Beenden" has asked about the changes already: one question is enough.
    const bool answered = property(kQuitSaveAnswered).toBool();
    // Once the user has answered, this is false even if the case still reports changes.
    const bool unsaved = !answered && steuer && steuer->SichernNoetig();
    // Kept in a variable so that a sample case can put another way of saving in its place. Both
    // ways share one rule: a result of 0 means that nothing was saved, and it stops the quit.
    std::function<int()> saveSilently = [this]() {
        kxCommandEvt save(this, cmdSave);
        return saveCase(&save, ProjektIndex::activeIndex(), 0, QString());
    };
    // A sample case is never saved over: with changes it is asked about and
    // saved under a new name, or its changes are dropped.
    const bool sample = FallInfo::isMusterfall();
    if (sample) {
        saveSilently = [this]() {
            return saveCaseFirstTime(nullptr, ProjektIndex::activeIndex(), 0, QString());
        };
    }
    // The order of the branches decides: an answered question ends the matter, an armed autosave
    // saves without asking, and otherwise unsaved changes bring up the question. A sample case
    // skips the second branch even with the autosave armed, so its changes are always asked about.
    if (answered) {
        // Saved or dropped as the user answered.
    } else if (AutoSave::isArmed() && !sample) {
        // A case with a name is saved here even without changes; a nameless one only if it has
        // some. Example: no name and no changes means neither a save nor a clean-up, and the quit
        // goes on.
        if (!getFName(0).isEmpty() || unsaved) {
            if (saveSilently() == 0)
                cancelled = true;
            else
                cleanUpCase(0, 0);
        }
    } else if (unsaved) {
        kxWarning question(this, QStringLiteral("Möchten Sie die erfassten Daten $TR(speichern)?"), false,
                           GlobalInst::instance().getProgModeName(), kxMessageFlags::YesNoCancel);
        // "Nein" matches neither test, so cancelled stays false and the quit continues without
        // saving.
        if (question.isYes())
            cancelled = saveSilently() == 0;
        else if (question.isCancel())
            cancelled = true;
        // After a save or a "Nein" the mark for unsaved changes is taken off, so a later check
        // does not ask about the same changes again. The case is fetched anew, since the pointer
        // from above was read before the save.
        if (!cancelled)
            if (Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex()))
                s->ClearSichernNoetig();
    }
    // A result of 1 stops the quit. Both stops come before the cloud case is closed and before the
    // base class prepares its part, so these stay untouched while the program keeps running.
    if (cancelled)
        return 1;
    if (kx_askCloseDependentPrograms() != 0)
        return 1;
    kxCloudCases::closeCurrent(this);
    return kxSteuerMainWindow::prepareQuitWithoutInteraction();
}

// ---------------------------------------------------------------- after a case was opened

void kxQvkMainWindow::updateGuiAfterCaseOpened(const int& sampleKind)
{
    slotUpdateSaveButton();
    kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), privateSection());
    updateGui(0x16);
    updateGui(0x96);
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"))) {
        // Queued, so the toolbar is updated only when control is back in the event loop, after the
        // viewer reset and the rebuilt navigation at the end of this method.
        invokeByName(this, "updateToolbar", Qt::QueuedConnection);
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"))) {
            if (kxOptionsGlobal::isProg(QStringLiteral("FK*")))
                invokeByName(this, "showBackStage", Qt::QueuedConnection);
        } else {
            // With the ribbon but without the toolbar component the backstage is closed without
            // asking whether it is active; the branch without a ribbon asks first.
            closeBackStage();
        }
    } else if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_BACKSTAGE"))
               && kx_isBackStageActive()) {
        closeBackStage();
        setProperty("musterfallFromBackstage", false);
    }
    // Any other kind leaves both properties as they were; nothing is reset here for an ordinary
    // case.
    if (sampleKind == 1)
        setProperty("mustervast", true);
    else if (sampleKind == 2)
        setProperty("musterbescheid", true);
    resetDefaultViewer(false);
    rebuildNaviView();
    kx_refreshInfocenterForModes(this);
}

// ---------------------------------------------------------------- state hooks

void kxQvkMainWindow::doAfterShowMainWindow()
{
    if (m_newsManager) {
        // Connected before an update is started, so its result cannot be missed. The queued type
        // lets the handler run from the event loop and not inside the news manager's own code.
        connect(m_newsManager, &KLT::NewsManager::updateFinished, this, &kxQvkMainWindow::onNewsLoadStateChange,
                Qt::QueuedConnection);
        connect(m_newsManager, &KLT::NewsManager::updateFailed, this, &kxQvkMainWindow::onNewsLoadStateChange,
                Qt::QueuedConnection);
        if (m_newsManager->needsUpdate())
            QTimer::singleShot(5000, m_newsManager, &KLT::NewsManager::updateNews);
    }
    kxSteuerMainWindow::doAfterShowMainWindow();
    // The logout's second step and the follow-up of the cloud login state.
    connectCloudSignals();
    if (GlobalInst::instance().isFENKOVersion())
        QTimer::singleShot(500, this, [this] { invokeByName(this, "updateToolbar"); });
    // Unsaved changes a crashed instance left are offered first.
    if (!kx_isAnyTest() && !KltServices::AppContext::instance().isTestMode())
        recoverAutoSave();
    // A case file named on the command line is opened through the road for
    // outside paths (only an existing file with a good header is taken).
    if (!kx_isAnyTest() && getFName().isEmpty()) {
        // The name is tested after the recovery above: if that has given the window a case name,
        // neither the file of the command line nor the start center comes up.
        if (const QString file = commandLineCaseFile(); !file.isEmpty()) {
            // The file is opened from the event loop, after this method has returned and the
            // start-up steps of the caller are through.
            QTimer::singleShot(0, this, [this, file] {
                if (!openProjectByPath(file)) {
                    kltMessageError(this, QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(KltServices::literalText(file)), false,
                                    QStringLiteral("Fehler"));
                    // The return below has skipped the start center, so a failed opening must show
                    // it here; otherwise the user would be left with an empty window.
                    showBackStage();
                }
            });
            return;
        }
    }
    // Without an open case the start center is the first surface the user
    // sees; test runs stay headless.
    if (!kx_isAnyTest() && getFName().isEmpty())
        showBackStage();
    // Started by the association platform: the start mode lets the platform
    // choose the first action (its member case opened or taken over).
    if (!kx_isAnyTest() && isPlatformCase() && !isClientManagementMode())
        QTimer::singleShot(0, this, [this] { handelModiSelection(0, 0, 1, 0); });
}

// Takes the first argument that is no option and names an existing file, and gives its absolute
// path. Arguments that name a folder or nothing at all are passed over, so "-x missing case"
// yields the path of "case" if that file exists. An empty result means there is none.
QString kxQvkMainWindow::commandLineCaseFile()
{
    // The options of the run the window belongs to, as the program was started.
    for (const QString& argument : kx_runStartupOptions().plainArguments()) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QFileInfo info(argument);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

void kxQvkMainWindow::onNewsLoadStateChange()
{
    // Without a visible start center there is no page to reload, and the connections stay as they
    // are.
    if (!m_newsManager || !startCenter() || !startCenter()->isVisible())
        return;
    // After a failure the failure no longer reloads, so a repeated one does not either.
    if (m_newsManager->hasError())
        disconnect(m_newsManager, &KLT::NewsManager::updateFailed, this, &kxQvkMainWindow::onNewsLoadStateChange);
    // The start center can be destroyed during the second of waiting. The guarded pointer is then
    // null and the reload is left out.
    QPointer<QWidget> center(startCenter());
    QTimer::singleShot(1000, this, [center] {
        if (center)
            QMetaObject::invokeMethod(center, "reloadRightPage");
    });
}

void kxQvkMainWindow::rebuildAfterFormularerfassung()
{
    if (kxOptionsGlobal::getOption(QStringLiteral("Formularerfassung2"), QString()))
        updateNaviTree();
    else
        rebuildNaviView();
    m_filterReset = 0;
    // The request for a rebuild is taken back only after the navigation was renewed above.
    GlobalInst::instance().ClearRebuildGUI();
    // While viewer -2 exists, neither the default viewer is selected nor the mode toolbar updated.
    // Otherwise the default one is selected only if viewer 0 is missing, so a page already shown
    // is not replaced.
    if (ViewControllerBase* vc = viewController(); vc && !vc->existViewer(-2)) {
        if (!vc->existViewer(0))
            selectDefaultViewer(false);
        if (!GlobalInst::instance().IsImport() && KLT::Project::isModiActive(EUE)
            && GlobalInst::instance().isFENKOVersion())
            updateModeToolbar();
    }
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("EurDefaultDlgBereit"), privateSection());
    kx_updateNumberOfNotizenLesezeichen(this);
}

void kxQvkMainWindow::checkGuiAfterClose(QWidget* dialog)
{
    // These values are posted when no dialog is given.
    int childId = 0;
    int windowMode = 0;
    bool flag8 = true;
    if (dialog) {
        childId = dialog->property("childId").toInt();
        windowMode = dialog->property("winMode").toInt();
        // Bit 8 is tested alone: flags of 12 give true, flags of 4 give false. A dialog without
        // the property gives false too, while no dialog at all keeps the true from above.
        flag8 = (dialog->property("statusFlags").toUInt() & 8) != 0;
        // Looked up here and not through invokeByName(), which finds only slots without
        // parameters.
        if (metaObject()->indexOfMethod("setFocusOnOverviewPage(QString)") >= 0)
            QMetaObject::invokeMethod(this, "setFocusOnOverviewPage", Qt::QueuedConnection,
                                      Q_ARG(QString, dialog->property("dlgPath").toString()));
    }
    // The event carries copies of the values and not the dialog, which may be deleted before the
    // event is handled. Qt takes ownership of the posted event.
    QCoreApplication::postEvent(this, new kxCheckGuiAfterCloseEvent(childId, windowMode, flag8));
}

void kxQvkMainWindow::checkFormularerfassungChild(int c, int, bool)
{
    // Shared by the first two groups of ids. A missing view controller counts like a missing
    // viewer 0, and the toolbar is left alone while "Formularerfassung" is set.
    auto defaultViewerAndToolbar = [this] {
        if (!(viewController() && viewController()->existViewer(0)))
            selectDefaultViewer(false);
        if (!kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString()))
            invokeByName(this, "updateToolbar");
    };
    // The groups differ in how much they renew: tree, viewer and toolbar, or only a part of these.
    // Id 0 belongs to the first group, and an id not listed changes nothing.
    switch (c) {
    case 0: case 1045: case 12000: case 12800: case 15000: case 20000: case 20100:
        updateNaviTree();
        defaultViewerAndToolbar();
        return;
    case 1075:
        defaultViewerAndToolbar();
        return;
    case 1092:
        invokeByName(this, "updateToolbar");
        return;
    case 12640: case 12655: case 12735: case 12780:
        updateModeToolbar();
        return;
    case 1080: case 1125: case 1160: case 7529: case 7534:
        // Only 1125 and 7534 have lists to release in that method; for the other ids it just
        // renews the tree, the viewer and the toolbar.
        releaseEmptyRecords(c);
        return;
    default:
        return;
    }
}

void kxQvkMainWindow::releaseEmptyRecords(int childId)
{
    // Child and invoice lists left entirely empty by the closed form go,
    // except the one the open dialog is in.
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex())) {
        auto fetch = [steuer](const char* path) {
            return steuer->GetDB(QString::fromLatin1(path), false, true, false, false);
        };
        // The lists are fetched only for the form they belong to. For other ids all three stay
        // null and the loop below releases nothing.
        DatenBase* kinder = childId == 1125 ? fetch("Ki_[M]\\Ki0000_") : nullptr;
        DatenBase* rechnungen1 = childId == 7534 ? fetch("Re_[M]\\Re0001_") : nullptr;
        DatenBase* rechnungen2 = childId == 7534 ? fetch("Re_[F]\\Re0001_") : nullptr;
        kxFensterStack* stack = GetFensterStack(1);
        QWidget* top = stack ? stack->GetTop() : nullptr;
        if (top) {
            const kxPath open(top->property("dlgPath").toString());
            if (childId == 1125 && open.containsName(QStringLiteral("KI0001")))
                kinder = nullptr;
            // Owner 2 stands for the list under [F], any other for the one under [M]. Example:
            // with a dialog of owner 2 open in RE0002, the [F] list is kept and the [M] list goes
            // if it is empty.
            if (childId == 7534 && open.containsName(QStringLiteral("RE0002"))) {
                if (open.getBesitzer() == 2)
                    rechnungen2 = nullptr;
                else
                    rechnungen1 = nullptr;
            }
        }
        // Null covers a list that was not fetched, was not found or is in use by the open dialog.
        for (DatenBase* list : {kinder, rechnungen1, rechnungen2})
            if (list && list->IstLeerAll())
                DatenBase::release(list);
    }
    // Renewed after the release, so the tree is built from the lists that are left.
    updateNaviTree();
    if (!(viewController() && viewController()->existViewer(-2))) {
        if (!(viewController() && viewController()->existViewer(0)))
            selectDefaultViewer(false);
        invokeByName(this, "updateToolbar");
    }
}

void kxQvkMainWindow::checkAfterDataSaved(QWidget* dialog)
{
    if (!dialog)
        return;
    // Built on the first call and kept for later ones. For these forms saving leads neither to new
    // tax data nor to cleared viewer content.
    static const QSet<int> skipped = [] {
        QSet<int> s{8082,  17400, 17402, 17410, 17412, 17414, 17425, 17427, 17429, 17480, 17485, 17490,
                    17495, 17501, 17505, 17510, 17520, 17532, 17549, 17572, 17700, 17955, 17960, 17965};
        for (int i = 17440; i <= 17449; ++i)
            s.insert(i);
        for (int i = 22020; i <= 22023; ++i)
            s.insert(i);
        return s;
    }();
    if (skipped.contains(dialog->property("childId").toInt()))
        return;
    // Outside the autosave a saved dialog counts as changed. During the autosave its own
    // "controlHasChanged" decides, and a dialog without that property counts as unchanged, so a
    // periodic save does not start a calculation for nothing.
    bool changed = true;
    if (AutoSave::isInAutoSave())
        changed = dialog->property("controlHasChanged").toBool();
    const QVariant suppress = dialog->property("STEUERBERECHNUNG_NICHTDURCHFUEHREN");
    if (suppress.isValid() && suppress.toBool()) {
        // A dialog that suppresses the calculation still has the content held by the viewer
        // cleared after a change, but updateSteuerData is not called.
        if (changed && viewController())
            viewController()->clearFInhalt();
        return;
    }
    if (changed)
        invokeByName(this, "updateSteuerData");
}

unsigned long kxQvkMainWindow::closePopups(unsigned long flags)
{
    // Collects the flags that were acted on here. Example: flags 6 with the import dialog open
    // give 6, without it 2; whatever the base class reports is added.
    unsigned long result = 0;
    if (flags & 2) {
        KLT::global::SendQtWmCommand(*this, cmdClosePopupCommand, 0u);
        result = 2;
    }
    if ((flags & 4) && m_importTreeDialog) {
        m_importTreeDialog->close();
        delete m_importTreeDialog;
        m_importTreeDialog = nullptr;
        result |= 4;
    }
    return kxSteuerMainWindow::closePopups(flags) | result;
}

void kxQvkMainWindow::UpdateDatenbankStatus()
{
    // The state of the cash book and the logbook, in the status bar.
    QStringList parts;
    if (KLT::Project::isModiActive(EUE)) {
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
        // A case that names no chart books with the standard chart, as the
        // cash book itself does.
        if (!book)
            parts << QStringLiteral("Kassenbuch: kein Fall");
        else
            parts << QStringLiteral("Kassenbuch: %1, %2 Umsätze offen")
                         .arg(Kontenplan::normalized(book->getKontenplanName()))
                         .arg(qMax(0, book->countOffeneUmsaetze()));
    }
    if (KLT::Project::isModiActive(FAHRTENBUCH)) {
        // A missing logbook and one without a number plate both lead to an empty plate, and so to
        // the text for no vehicle.
        FabuGlobal* fabu = GetFabuGlobal(1);
        const QString plate = fabu ? fabu->firstKennzeichen() : QString();
        parts << (plate.isEmpty() ? QStringLiteral("Fahrtenbuch: kein Fahrzeug")
                                  : QStringLiteral("Fahrtenbuch: Fahrzeug %1").arg(plate));
    }
    // With neither mode active the list is empty, and the empty text wipes what stood there
    // before.
    kx_setStatusText(this, QStringLiteral("datenbankStatus"), parts.join(QStringLiteral("  ·  ")));
    // How many topics the theme filter hides from the navigation of the case.
    int hidden = 0;
    if (KLT::Project::isModiActive(EST_MODUL | FREIBETRAG | GEF_ONLY))
        countThemefilter(hidden);
    // In modes that are not counted hidden stays 0, which clears the text. One topic has its own
    // singular wording; 5 gives "Themenfilter: 5 Themen ausgeblendet".
    kx_setStatusText(this, QStringLiteral("themenfilter"),
                     hidden <= 0   ? QString()
                     : hidden == 1 ? QStringLiteral("Themenfilter: 1 Thema ausgeblendet")
                                   : QStringLiteral("Themenfilter: %1 Themen ausgeblendet").arg(hidden));
}

void kxQvkMainWindow::ensureFilter() { ensureFilter(false); }

void kxQvkMainWindow::ensureFilter(bool updateNavi)
{
    const ProjektIndex slot = ProjektIndex::activeIndex();
    Steuer* steuer = GetSteuerPtr(slot);
    if (!steuer)
        return;
    // Read before the case sets up its filter. The comparison at the end therefore notices a
    // change made by that call as well as the widening done here.
    const quint32 remembered = kxTaxFilters::mainFilter(slot);
    steuer->ensureFilter();
    quint32 filter = kxTaxFilters::mainFilter(slot);
    if (filter != kxTaxFilters::None && g_filterPaths) {
        // Widen the filter to the topic of the dialog being edited.
        QWidget* top = GetFensterStack(1) ? GetFensterStack(1)->GetTop() : nullptr;
        const QString edited = top ? top->property("editPath").toString() : QString();
        // Goes on after a hit, so one path can add several topics. Example: with filter 5, bits 0
        // and 2 are skipped; a match for bit 1 makes it 7. Without an edited path the loop does
        // not run.
        for (int bit = 0; bit <= 24 && !edited.isEmpty(); ++bit) {
            if (filter & (1u << bit))
                continue;
            bool hit = false;
            for (const QString& path : g_filterPaths(bit))
                if (!path.isEmpty() && edited.startsWith(path, Qt::CaseInsensitive)) {
                    hit = true;
                    break;
                }
            if (hit) {
                filter |= 1u << bit;
                kxTaxFilters::setMainFilter(slot, filter);
            }
        }
    }
    // The tree is renewed only if the filter really differs from the one at the start, which
    // spares a rebuild on repeated calls.
    if (updateNavi && kxTaxFilters::mainFilter(slot) != remembered)
        updateNaviTree();
}

bool kxQvkMainWindow::isTTGelesen(const QString& path, const QString& name)
{
    if (path.isEmpty() || name.isEmpty()) {
        KLT_LOG_ASSERT(QStringLiteral("kxCommonMainWindow::isTTGelesen() Bitte Pfad und Name angeben."));
        return false;
    }
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // The name goes first here, the reverse of this method's own order. Both are strings, so the
    // compiler would not notice a swap. Without a case the answer is false.
    return steuer && steuer->getPlausiIgnoreState(name, path);
}

void kxQvkMainWindow::UpdateHelpCenterFromMenu()
{
    // Read once before the option is written, so the option and the widget are switched from the
    // same state. The option is stored even when there is no info center to show or hide.
    const bool shown = kx_infoColumnShown();
    kxOptionsGlobal::updateOptionData(DatenTyp(shown ? 0 : 1), QStringLiteral("ShowInfoCenter"), QString());
    if (infocenter())
        infocenter()->setVisible(!shown);
}

void kxQvkMainWindow::countThemefilter(int& hidden) { hidden = countHiddenThemeFilterEntries(ProjektIndex::activeIndex()); }

void kxQvkMainWindow::dialogDone()
{
    if (kxFensterStack* stack = GetFensterStack(1))
        if (QWidget* top = stack->GetTop())
            KLT::global::SendQtWmCommand(*top, cmdDialogDone, 0u);
}

bool kxQvkMainWindow::loadModulesForMode(PROGRAM_MODE)
{
    // The form and module libraries are linked in; nothing is loaded on demand.
    return true;
}

// ---------------------------------------------------------------- dependent programs

namespace {
// While this is null, findDependentPrograms() reads the running programs from
// kx_runningProgramsOfUser(); a lister set here replaces that source entirely.
kxDependentProgramsLister g_dependentLister = nullptr;

// Eight digits with leading zeros, taken from the low 32 bits: 4660 gives "00001234".
QString hex8(qint64 value) { return QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')); }

struct DependentPrograms {
    QList<QPair<qint64, QString>> listed; // in the order found
};

// Programs started from the program's own folder, the program itself and,
// in client-management mode, the client-management program left out.
DependentPrograms findDependentPrograms()
{
    DependentPrograms found;
    const qint64 own = QCoreApplication::applicationPid();
    const QString ownFolder = QDir::cleanPath(QCoreApplication::applicationDirPath());
    // Links are resolved, so an instance started through another path can still be recognised. The
    // result is empty if the file cannot be found; the test below then leaves the comparison out,
    // or programs with an unknown path would count as own instances.
    const QString ownExecutable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QList<kxRunningProgram> running = g_dependentLister ? g_dependentLister() : kx_runningProgramsOfUser();
    QSet<qint64> seen;
    for (const kxRunningProgram& p : running) {
        // Another instance of this program depends on nothing of ours.
        if (p.pid == own || (!ownExecutable.isEmpty() && p.executable == ownExecutable)) {
            kx_logInfo(QStringLiteral("Eigene Instanz: %1").arg(p.pid));
        } else if (kxQvkMainWindow::isClientManagementMode()
                   && (p.pid == qint64(mv_getPeerProcessId()) || p.pid == mv_getPeerPid())) {
            kx_logInfo(QStringLiteral("Instanz der MV: %1").arg(p.pid));
        } else if (!seen.contains(p.pid)) {
            // Only a program lying directly in the own folder is listed. With "/opt/a" as that
            // folder, "/opt/a/tool" counts, while "/opt/a/sub/tool" and programs elsewhere are
            // just logged.
            kx_logInfo(QStringLiteral("Fremde Instanz: %1 %2").arg(p.pid).arg(p.executable));
            if (p.executable.isEmpty())
                klt_logAssert("mainapp/quonfunc", __LINE__, QStringLiteral("hProcess"));
            else if (QDir::cleanPath(QFileInfo(p.executable).absolutePath()).compare(ownFolder, Qt::CaseInsensitive) == 0) {
                // Remembers listed programs only, so an id that the lister names twice appears
                // once in the question.
                seen.insert(p.pid);
                found.listed.append({p.pid, p.title.isEmpty() ? p.executable : p.title});
            }
        }
        kx_logInfo(QStringLiteral("ProcessId = 0x%1").arg(hex8(p.pid)));
    }
    return found;
}

} // namespace

QList<kxRunningProgram> kx_runningProgramsOfUser()
{
    QList<kxRunningProgram> out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // The process folders are those whose names are numbers; entries such as "self" or "sys"
        // are passed over.
        if (!isPid)
            continue;
        const QFileInfo dir(proc.filePath(entry));
        // Keeps other users' programs out of the question. A process that ended since the folder
        // was read has no owner to match and drops out here too.
        if (dir.ownerId() != uint(::getuid()))
            continue;
        kxRunningProgram p;
        p.pid = pid;
        p.executable = KltPlatformApi::MessageBus::executableOf(pid);
        if (p.executable.isEmpty())
            continue; // gone meanwhile, or a kernel thread
        out << p;
    }
    return out;
}

void kx_setDependentProgramsLister(kxDependentProgramsLister lister) { g_dependentLister = lister; }

int kx_askCloseDependentPrograms()
{
    // Each "OK" leads to a fresh search, so the quit goes on only when the programs are really
    // gone. The result is 0 then, or the number still running once the user gives up, which
    // prepareQuitWithoutInteraction() takes as a stop.
    for (;;) {
        const DependentPrograms found = findDependentPrograms();
        if (found.listed.isEmpty())
            return 0;
        QStringList names;
        // The message is written as HTML, so a window title containing "<" or "&" must be escaped
        // to appear as it is.
        for (const auto& entry : found.listed)
            names << entry.second.toHtmlEscaped();
        // The text opens the first list entry and closes the last; the separator between the names
        // closes one entry and opens the next. This holds because the list is not empty here.
        const QString text = QStringLiteral("<p>Um den Vorgang fortzusetzen, müssen folgende abhängige Programme zuvor "
                                            "beendet werden:<ul><li><b>")
                             + names.join(QStringLiteral("</b></li><li><b>"))
                             + QStringLiteral("</b></li></ul>Bitte beenden Sie die genannten Programme und wählen dann OK, "
                                              "um fortzufahren.</p>");
        const int answer = KltServices::Message::message(kxCommonApplication::appMainWidget(false), QStringLiteral("Hinweis"),
                                                         text, KLT::DialogButton::Ok | KLT::DialogButton::Cancel,
                                                         KLT::DialogButton::Ok);
        if (answer != KLT::DialogButton::Ok)
            return found.listed.size();
    }
}


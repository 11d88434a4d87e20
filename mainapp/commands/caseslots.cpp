// The main window's slots around the case's life: the backup restore, the
// read marks of hints, bookmarks, the interview view, the workshop flyout,
// the font checker, the banking advert, the news and the module
// information.
#include <mainapp/casefiles/backuprestore.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/developer/devwindows.h>
#include <mainapp/modes/lotseview.h>
#include <mainapp/startcenter/newsdialog.h>
#include <mainapp/views/lesezeichenflyout.h>
#include <mainapp/window/flyoutplace.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casebookmarks.h>
#include <platform/cloud/newsmanager.h>
#include <platform/core/casefileformat.h>
#include <platform/core/datapath.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/translation.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/webpages.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/moduleinfo.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kxfontchecker.h>
#include <platform/widgets/ribbon.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QTreeWidget>

namespace {

// Links the active case, the navigation tree and the side windows of the main window. Slots that
// work on the case fetch its pointer when called and leave the step out when there is none;
// restoring the open file closes the windows, reads the case again and then rebuilds navigation
// and captions. The interview view sits in m_lotseDock, which startLotseInterview creates on first
// use and later only hides, so lotseView() gives null until then. The view opens pages through the
// widget factory and learns from topDialogPath which dialog is on top. The developer windows are
// created when shown and deleted when closed, with their open state recorded through DevWindows.
QString topDialogPath()
{
    return kx_topDialogPath();
}

} // namespace

// ---------------------------------------------------------------- backups

int kxQvkMainWindow::startKltRestoreBackupAssistent(QString& text)
{
    // An empty text stands for the file of the open case.
    const QString file = text.isEmpty() ? getFName(0) : text;
    const int result = kltRestoreBackupAssistent::start(QApplication::activeModalWidget(), 999999, file);
    // The reload below is needed only when the restore gave 1 and hit the open file. A restore of
    // another file returns its result here, and the open case stays untouched.
    if (result != 1 || file != getFName(0))
        return result;
    // The file was replaced as a whole: the case is read from it again.
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->ClearSichernNoetig();
    // The windows go before the file is read, because they show pages of the data about to be
    // replaced. The mark for unsaved changes is cleared above for a like reason: it belongs to the
    // old state, not to the restored one.
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    const DB_ERROR r = readCaseFile(file, ProjektIndex::activeIndex());
    // The result is passed on before it is tested. If reading fails, the function returns 0
    // although the assistant reported 1, and the windows are closed by then.
    showIoError(r);
    if (!CaseFile::isSuccess(r))
        return 0;
    checkFilePassword(0);
    rebuildNaviView();
    updateGui(0x2e);
    setMainCaption();
    if (LotseView* view = lotseView())
        view->refresh();
    Hinweis(this, QStringLiteral("Die Sicherung wurde wiederhergestellt."), QStringLiteral("Sicherung wiederherstellen"));
    return 1;
}

void kxQvkMainWindow::startKltRestoreBackupAssistent()
{
    // The other overload takes its text by non-const reference and so needs a variable. Left
    // empty, it selects the open case's file.
    QString file;
    startKltRestoreBackupAssistent(file);
}

// ---------------------------------------------------------------- hints read

void kxQvkMainWindow::toggleTTGelesenState(const QString& path, const QString& name)
{
    if (path.isEmpty() || name.isEmpty()) {
        KLT_LOG_ASSERT(QStringLiteral("kxCommonMainWindow::toggleTTGelesenState() Bitte Pfad und Name angeben."));
        return;
    }
    // The new state is the opposite of the stored one. Mind the argument order: isTTGelesen takes
    // path then name, setPlausiIgnoreState name then path. Both are strings, so a mix-up would
    // compile.
    const bool read = !isTTGelesen(path, name);
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->setPlausiIgnoreState(name, path, read);
}

// ---------------------------------------------------------------- bookmarks

void kxQvkMainWindow::showLesezeichenFlyout()
{
    kltLesezeichenFlyout::open(this);
}

void kxQvkMainWindow::toggleLesezeichen()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // Both the case and a valid page are needed, since a bookmark is stored in the case under the
    // page's two paths.
    const kxShownPage page = kx_shownPage(this);
    if (!steuer || !page.isValid()) {
        Hinweis(this, QStringLiteral("Öffnen Sie zuerst die Seite, die Sie sich merken möchten."),
                QStringLiteral("Lesezeichen"));
        return;
    }
    // The state to reach, not the present one: true adds the bookmark, false removes it. The
    // lookup uses dlgPath and dbPath only, so a changed title still finds the same bookmark.
    const bool on = !kxCaseBookmarks::has(steuer, page.dlgPath, page.dbPath);
    kxCaseBookmarks::set(steuer, kxCaseBookmark{page.dlgPath, page.dbPath, page.title}, on);
    // The count and an open flyout are brought up to date only after the change is stored. Without
    // a flyout, instance() gives null and the refresh is left out.
    kx_updateNumberOfNotizenLesezeichen(this);
    if (kltLesezeichenFlyout* flyout = kltLesezeichenFlyout::instance())
        flyout->refresh();
}

void kxQvkMainWindow::writeModuleInfo()
{
    // An empty file name is the sign that writing failed; otherwise the message shows where the
    // file lies.
    const QString file = kx_writeModuleInfo(QString());
    if (file.isEmpty())
        kltMessageError(this, QStringLiteral("Die Modulinformationen konnten nicht geschrieben werden."), false,
                        QStringLiteral("Fehler"));
    else
        Hinweis(this, QStringLiteral("Die Modulinformationen stehen in %1.").arg(KltServices::literalText(QDir::toNativeSeparators(file))),
                QStringLiteral("Modulinformationen"));
}

// ---------------------------------------------------------------- flyouts and dialogs

void kxQvkMainWindow::showWorkshopDialog()
{
    QWidget* anchor = flyoutAnchorWidget(QStringLiteral("Workshops"));
    if (!anchor)
        return;
    auto* flyout = new kltWorkshopLinkFlyout(anchor, 0, QString(), QStringLiteral("Workshops"));
    FlyoutPlace::show(flyout, anchor, QStringLiteral("Workshops"));
}

void kxQvkMainWindow::showFontsChecker()
{
    auto* dialog = new KLT_FontCheckerDlg(KltServices::DialogHelper::getDialogParent());
    // show() returns at once and no pointer is kept, so the dialog has to free itself when it is
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void kxQvkMainWindow::showBankingWerbung()
{
    const QString address = QStringLiteral("$SEMIBOLD_ON()") + kx_translate(QStringLiteral("ZELVANTO_WEBADRESSE"))
                            + QStringLiteral("$SEMIBOLD_OFF()");
    const QString text =
        QStringLiteral("<p>Das kostenlose Online-Banking auf ") + address
        + QStringLiteral(" erkennt automatisch Buchungen, die für die Steuer wichtig sind und kategorisiert sie nach "
                         "steuerlichen Gesichtspunkten.</p>")
        + QStringLiteral("<p>Mit $TR(ZORVANE_FARBIG) übernehmen Sie diese Buchungen in Ihre Steuererklärung.</p>")
        + QStringLiteral("<p>Wenn Sie zelvanto noch nicht nutzen, richten Sie es jetzt ein und Sie sind optimal für "
                         "$TR(ZORVANE_FARBIG) vorbereitet. Dann heißt es nur noch abwarten, bis $TR(ZORVANE_FARBIG) "
                         "verfügbar ist und Ihre Buchungen zugeordnet werden können.  </p>");
    using Choice = KltServices::SelectionMessage<void>;
    const QVector<Choice::Button> buttons{
        Choice::Button(0, QStringLiteral("ICON_ZELVANTO"), QSize(24, 24),
                       address + QStringLiteral(" jetzt kostenlos einrichten"), QString(), QString())};
    const int chosen = Choice::select(this, QStringLiteral("$TR(ZORVANE) - Bald verfügbar!"), text, buttons,
                                      KLT::DialogButton::ButtonType(1), QString());
    // The one button carries the value 0. Any other result opens no page.
    if (chosen == 0)
        WebPages::open(this, kx_translate(QStringLiteral("GOLINK_BANKINGWERBUNG")));
}

void kxQvkMainWindow::showNews()
{
    kxNewsDialog::open(this, m_newsManager);
}

void kxQvkMainWindow::getTreeNodeVisible(const QString& path, int* visible)
{
    // The answer goes out through the pointer, so without one there is nothing to do. A missing
    // tree or an unknown path gives 0, which callers cannot tell from a hidden node.
    if (!visible)
        return;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    const kxNaviNode* node = tree ? tree->findByPath(path) : nullptr;
    *visible = node && node->visible ? 1 : 0;
}

// ---------------------------------------------------------------- interview

QString kxQvkMainWindow::clickedNaviPath() const
{
    // The tree item holds only a node id in its user data, which the view maps back to the node.
    // If a link is missing on the way, be it view, item or node, the result is an empty path.
    auto* view = qobject_cast<kxNaviView*>(mainNaviView());
    QTreeWidgetItem* item = view && view->treeWidget() ? view->treeWidget()->currentItem() : nullptr;
    const kxNaviNode* node = item ? view->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
    return node ? node->path : QString();
}

// An empty result means that the page may stay. A clicked path found in the tree decides by its
// top-level page; with no path or an unknown one the overview is taken if it is visible. So an
// empty path gives "UEBER[M]" while that node is shown and "AA[M]" while it is hidden.
QString kxQvkMainWindow::dialogAfterInterview(const QString& clicked)
{
    // The sibling product leaves its interview page for the tax page.
    if (GlobalInst::instance().isFENKOVersion() && kxPath(clicked) == kxPath(QStringLiteral("PILOT[M]")))
        return QStringLiteral("STEUER[M]");
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (const kxNaviNode* node = tree && !clicked.isEmpty() ? tree->findByPath(clicked) : nullptr) {
        // The topic the user stood in stays when it is shown; a hidden one
        // gives way to its top-level page.
        const kxNaviNode* top = tree->topLevelOf(node);
        // A node for which no top-level page is found counts as shown, so only a page known to be
        // hidden is replaced.
        if (!top || top->visible)
            return QString();
        return top->path;
    }
    int overview = 0;
    getTreeNodeVisible(QStringLiteral("UEBER[M]"), &overview);
    return overview ? QStringLiteral("UEBER[M]") : QStringLiteral("AA[M]");
}

LotseView* kxQvkMainWindow::lotseView() const
{
    // Null until the interview was started for the first time, so callers have to test the result.
    // After that the view remains, even while the dock is hidden.
    return m_lotseDock ? qobject_cast<LotseView*>(m_lotseDock->widget()) : nullptr;
}

void kxQvkMainWindow::lotseWeiter()
{
    if (LotseView* view = lotseView())
        view->weiter();
}

void kxQvkMainWindow::lotseZurueck()
{
    if (LotseView* view = lotseView())
        view->zurueck();
}

void kxQvkMainWindow::lotseUeberspringen()
{
    if (LotseView* view = lotseView())
        view->ueberspringen();
}

void kxQvkMainWindow::startLotseInterview()
{
    // In these test runs the function ends before it touches button, dock or page.
    if (kx_isAnyTest() && (kx_isTest(QStringLiteral("GUITEST")) || kx_isSubTest(QStringLiteral("GUI"))))
        return;
    const bool on = kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString());
    // The option "Lotse" holds the wanted state and is only read here, so it has to be set before
    // the call. If form entry is on as well, the start is refused before the button or the dock
    // changes.
    if (on && kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString())) {
        klt_logAssert("mainapp/quoncmd2", __LINE__, QStringLiteral("Kein Interview möglich, wenn fApp noch aktiv ist!"));
        return;
    }
    if (kxToolBar* bar = getToolbar(1, 0))
        if (QAction* action = bar->getAction(cmd::InterviewSwitch)) {
            // Done ahead of the branch below, so the button follows the option both when the
            // interview starts and when it ends.
            action->setCheckable(true);
            action->setChecked(on);
        }
    if (auto* navi = qobject_cast<kxNaviView*>(mainNaviView()))
        navi->refresh();

    if (!on) {
        // Hidden, not deleted: the next start finds the same view again.
        if (m_lotseDock)
            m_lotseDock->hide();
        // An open dialog stays; otherwise the page the navigation points at,
        // or the overview.
        if (!topDialogPath().isEmpty())
            return;
        const QString target = dialogAfterInterview(clickedNaviPath());
        // An empty target means that dialogAfterInterview wants the page kept.
        if (!target.isEmpty())
            openDialog(target);
        return;
    }
    // Built on the first start only. The window is the parent of the dock and the dock holds the
    // view, so Qt frees both with the window.
    if (!m_lotseDock) {
        m_lotseDock = new QDockWidget(QStringLiteral("Lotse"), this);
        m_lotseDock->setObjectName(QStringLiteral("kxLotseDock"));
        m_lotseDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        auto* view = new LotseView(
            m_lotseDock,
            [](const QString& path) {
                kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
                // Tells the view whether the page did open. The factory is looked up on each call,
                // so the view keeps no pointer to it.
                return factory && factory->openDialogByDlgPath(path) != nullptr;
            },
            &topDialogPath);
        m_lotseDock->setWidget(view);
        addDockWidget(Qt::RightDockWidgetArea, m_lotseDock);
    }
    // Beside the info column, as a tab of its own in front of it.
    if (tabifiedDockWidgets(m_lotseDock).isEmpty())
        for (QDockWidget* dock : findChildren<QDockWidget*>())
            if (dock != m_lotseDock && dockWidgetArea(dock) == Qt::RightDockWidgetArea) {
                // One dock of the right-hand area is enough to join, hence the break. On a later
                // start the dock is usually tabbed already, and the test above skips the search.
                tabifyDockWidget(dock, m_lotseDock);
                break;
            }
    m_lotseDock->show();
    // show() alone can leave a tabbed dock behind its neighbour; raise() brings its tab to the
    // front.
    m_lotseDock->raise();
    LotseView* view = lotseView();
    view->refresh();
    // An open dialog stays; the interview follows it.
    if (!topDialogPath().isEmpty())
        return;
    // If the view reports that it could not resume, the interview begins at this fixed page.
    if (!view->fortsetzen())
        openDialog(QStringLiteral("AA[M]\\AA0001"));
}

// ---------------------------------------------------------------- developer windows

void kxQvkMainWindow::showDevCmdWindow(int show)
{
    // The number serves as a switch: 0 removes the window, any other value shows it.
    if (!show) {
        destroyDevCmdWindow();
        return;
    }
    // An existing window is used again, so repeated calls do not create a second one. The group is
    // then recorded as open, and destroyDevCmdWindow leaves that record alone.
    if (!m_devCmdWindow)
        m_devCmdWindow = new kxDevCmdWindow(this);
    m_devCmdWindow->show();
    DevWindows::setVisible(DevWindows::cmdGroup(), true);
}

// Works like showDevCmdWindow, with a window pointer and a DevWindows group of its own, so the two
// windows open and close independently.
void kxQvkMainWindow::showDevSpyWindow(int show)
{
    if (!show) {
        destroyDevSpyWindow();
        return;
    }
    if (!m_devSpyWindow)
        m_devSpyWindow = new kxDevSpyWindow(this);
    m_devSpyWindow->show();
    DevWindows::setVisible(DevWindows::spyGroup(), true);
}

// Closing here differs from destroyDevCmdWindow: besides deleting the window it records the group
// as closed, so the user's choice lasts. A window that exists but is hidden takes the other branch
// and is shown again.
void kxQvkMainWindow::toggleDevCmdWindow()
{
    if (m_devCmdWindow && m_devCmdWindow->isVisible()) {
        delete m_devCmdWindow;
        DevWindows::setVisible(DevWindows::cmdGroup(), false);
    } else {
        showDevCmdWindow(1);
    }
}

void kxQvkMainWindow::toggleDevSpyWindow()
{
    if (m_devSpyWindow && m_devSpyWindow->isVisible()) {
        delete m_devSpyWindow;
        DevWindows::setVisible(DevWindows::spyGroup(), false);
    } else {
        showDevSpyWindow(1);
    }
}

// A mode switch takes the windows down; the ini keeps whether they were
// open, so init opens them again.
void kxQvkMainWindow::destroyDevCmdWindow()
{
    delete m_devCmdWindow;
}

void kxQvkMainWindow::destroyDevSpyWindow()
{
    delete m_devSpyWindow;
}

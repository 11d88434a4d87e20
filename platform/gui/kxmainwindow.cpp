/*
 * Builds the main window in layers, each derived from the one before: the common window with menu,
 * side columns and navigation, the project window that holds the open case's file name, and the
 * window that loads and saves cases. Work arrives largely as events: customEvent passes them to
 * command() or dispatch() and writes the answer back into the event. A case opens from command
 * 1316 or fOpenNormal through openCaseFile and loadProjectFile to ladenDB. An error text found on
 * the way waits in m_readErrorText until showIoError shows it, and the next load or save wipes it.
 */
#include "kxmainwindow.h"

#include "kxautosave.h"
#include "kxcommonapplication.h"
#include "kxmainwidgetfactory.h"
#include "kxnaviview.h"
#include "kxupdate.h"
#include "kxviewerregistry.h"
#include "kxwmcommand.h"

#include <platform/casefile/casefile.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>

kxCommonMainWindow::kxCommonMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : KltPlatformApi::KltFramelessMainWindow(parent, flags)
{
}

kxCommonMainWindow::~kxCommonMainWindow()
{
    // Deleted in the body, while the window and its child widgets still exist, because the
    // controller's destructor deletes its viewers.
    delete m_viewController;
    m_viewController = nullptr;
}

// Answers 1 for a command that was handled and 0 otherwise, also for a null event.
// kxSteuerMainWindow::command reads the 0 as a sign to pass the command on.
int kxCommonMainWindow::command(kxCommandEvt* event)
{
    if (!event)
        return 0;
    switch (event->getCommandId()) {
    case kxcmd::Exit:
        close();
        return 1;
    default:
        return 0;
    }
}

// Only counts timer messages. The 0 goes back to the sender through customEvent.
long kxCommonMainWindow::dispatch(kxEvent* event)
{
    if (event && event->getMsgID() == kxEvent::WM_TIMER)
        ++m_timerTicks;
    return 0;
}

long kxCommonMainWindow::handleActivateApp(kxEvent*)
{
    return 0;
}

bool kxCommonMainWindow::executeAcceleratorCommand(int)
{
    return true;
}

unsigned long kxCommonMainWindow::closePopups(unsigned long)
{
    return 0;
}

int kxCommonMainWindow::fillUpdateInfo(QList<kxUpdateInfo>& records, int)
{
    return records.size();
}

int kxCommonMainWindow::afterUpdateCheck(kxUpdateInfo*)
{
    return 0;
}

void kxCommonMainWindow::afterUpdate(int) {}

int kxCommonMainWindow::UpdateMyself(unsigned flags, const bool&)
{
    return kxUpdate::installOffered(this, flags);
}

void kxCommonMainWindow::saveMainWindow()
{
    // saveState() yields binary data, and Base64 turns it into plain text that fits an ini entry.
    // A reader must decode it again before restoreState().
    QuonIni().writeString(QStringLiteral("MainWindowState"), QString::fromLatin1(saveState().toBase64()));
}

int kxCommonMainWindow::prepareQuitWithoutInteraction()
{
    return 0;
}

void kxCommonMainWindow::closeEvent(QCloseEvent* event)
{
    // Any answer but 0 keeps the window open. The Exit command ends up here too, since it calls
    // close().
    if (prepareQuitWithoutInteraction() != 0) {
        event->ignore();
        return;
    }
    KltPlatformApi::KltFramelessMainWindow::closeEvent(event);
}

void kxCommonMainWindow::deleteMainNaviView()
{
    delete m_mainNaviView.data();
    m_mainNaviView = nullptr;
}

void kxCommonMainWindow::initInfocenter()
{
    // The column is created once and docked on the right. Later calls empty it first, so that
    // filling it again does not add to the old content.
    if (!m_infocenter) {
        m_infocenter = new KLT::Infocenter(this);
        addDockWidget(Qt::RightDockWidgetArea, m_infocenter);
    } else {
        m_infocenter->clear();
    }
    // Q_ARG compares type names, so the column is passed as a plain QWidget* to match the slot's
    // signature. The direct call means the column is filled when this method returns.
    QWidget* column = m_infocenter.data();
    // The program fills the column; a window without the slot keeps it empty.
    if (metaObject()->indexOfSlot("slotInitInfocenter(QWidget*)") >= 0)
        QMetaObject::invokeMethod(this, "slotInitInfocenter", Qt::DirectConnection, Q_ARG(QWidget*, column));
}

// Does nothing while there is no navigation view, or when the view is of a class other than
// kxNaviView, as the cast then gives null.
void kxCommonMainWindow::updateNaviTree()
{
    if (auto* view = qobject_cast<kxNaviView*>(m_mainNaviView.data()))
        view->refresh();
}

void kxCommonMainWindow::rebuildNaviView()
{
    if (auto* view = qobject_cast<kxNaviView*>(m_mainNaviView.data()))
        view->rebuild();
}

void kxCommonMainWindow::doAfterShowMainWindow() {}

int kxCommonMainWindow::runNamedTest(const VarkelParameter* params)
{
    kx_logInfo(QStringLiteral("runNamedTest: kein benannter Test im Hauptfenster"));
    return params ? 1 : 0;
}

int kxCommonMainWindow::runAutomatedTests(const QStringList& projectList, const StartupSupportOptions&)
{
    kx_logInfo(QStringLiteral("runAutomatedTests: %1 Projekte, kein Testablauf im Hauptfenster").arg(projectList.size()));
    return 0;
}

void kxCommonMainWindow::buildMenu()
{
    QMenuBar* bar = mainMenuBar();
    // Emptied first, so that a second call does not show the menu twice.
    bar->clear();
    QMenu* file = bar->addMenu(tr("&Datei"));
    QAction* quit = file->addAction(tr("&Beenden"));
    quit->setObjectName(QStringLiteral("actionBeenden"));
    // Leaves as a command instead of a direct close(), so it takes the same road through command()
    // as an Exit from elsewhere.
    connect(quit, &QAction::triggered, this, [this] { KLT::global::PostQtWmCommand(*this, kxcmd::Exit, 0u); });
}

// Posts the request and returns at once; the window reacts only when the event loop delivers it.
// The receiver is the application's common main widget, which need not be this object. Only the
// lower 32 bits of the flags travel along, and Qt deletes the event after delivery.
void kxCommonMainWindow::updateGui(unsigned long flags)
{
    QWidget* target = kxCommonApplication::commonMainWidget();
    if (!target) {
        kx_logWarning(QStringLiteral("updateGui(%1): kein Hauptfenster").arg(flags));
        return;
    }
    QCoreApplication::postEvent(target, new kxUpdateGuiEvent(static_cast<quint32>(flags)));
}

void kxCommonMainWindow::specialAction(const QString& action)
{
    emit specialActionUnhandled(action);
}

void kxCommonMainWindow::openDialog(const QString& dlgPath)
{
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (!factory) {
        kx_logWarning(QStringLiteral("openDialog(%1): keine Fabrik der Hauptfenster-Ansichten").arg(dlgPath));
        return;
    }
    factory->openDialogByDlgPath(dlgPath);
}

// kxCommonMainWindow::command has no case for Save, so the saving itself is up to a subclass or a
// listener to commandNotHandled.
void kxCommonMainWindow::slotTitlebarSave()
{
    KLT::global::PostQtWmCommand(*this, kxcmd::Save, 0u);
}

// Only switches the button on; nothing here switches it off again. A title bar without the action
// is passed over.
void kxCommonMainWindow::slotUpdateSaveButton()
{
    if (QAction* save = getTitleBarAction(Save))
        save->setEnabled(true);
}

void kxCommonMainWindow::slotUndoRedoAvailable(bool undo, bool redo)
{
    if (QAction* a = getTitleBarAction(Undo))
        a->setEnabled(undo);
    if (QAction* a = getTitleBarAction(Redo))
        a->setEnabled(redo);
}

void kxCommonMainWindow::customEvent(QEvent* event)
{
    // Commands are picked out by their type number before the general kxEvent test, so they reach
    // command() and not dispatch(). The result is stored in the event, where a caller of sendEvent
    // can read it afterwards; for a posted event it goes when Qt deletes the event.
    if (event->type() == kxCommandEvt::EventType) {
        auto* cmd = static_cast<kxCommandEvt*>(event);
        cmd->setResult(command(cmd));
        return;
    }
    if (auto* wrapped = dynamic_cast<kxEvent*>(event)) {
        wrapped->setResult(static_cast<int>(dispatch(wrapped)));
        return;
    }
    KltPlatformApi::KltFramelessMainWindow::customEvent(event);
}

void kxCommonMainWindow::resizeEvent(QResizeEvent* event)
{
    KltPlatformApi::KltFramelessMainWindow::resizeEvent(event);
    // The shares depend on the width alone. Fitting again on a mere change of height would undo
    // column widths the user has dragged.
    if (event->size().width() == event->oldSize().width())
        return;
    fitSideColumns();
}

// Waits for ChildPolished because the child is fully built by then; at ChildAdded it may still be
// under construction and the cast to QDockWidget would fail. Installing the same filter twice does
// no harm, as Qt keeps it once.
bool kxCommonMainWindow::event(QEvent* event)
{
    // A side column shown after the window took its size (the first case of
    // a session) gets its share then.
    if (event->type() == QEvent::ChildPolished)
        if (auto* dock = qobject_cast<QDockWidget*>(static_cast<QChildEvent*>(event)->child()))
            dock->installEventFilter(this);
    return KltPlatformApi::KltFramelessMainWindow::event(event);
}

bool kxCommonMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the columns are fitted after the show has run its course and not in the middle of
    // it. With the window as context, Qt drops the call if the window is gone by then.
    if (event->type() == QEvent::Show && qobject_cast<QDockWidget*>(watched))
        QMetaObject::invokeMethod(this, [this] { fitSideColumns(); }, Qt::QueuedConnection);
    return KltPlatformApi::KltFramelessMainWindow::eventFilter(watched, event);
}

void kxCommonMainWindow::fitSideColumns()
{
    // The side columns leave the forms the most of a small screen: the
    // navigation a sixth (room for its names on two lines), the info
    // column a fifth, each within its bounds.
    const int width = this->width();
    // Worked widths for the left and right column, the right dock having no larger minimum of its
    // own: a window of 800 gives 136 and 160, raised to 150 and 200; 1000 gives 170 and 200; 1920
    // gives 326 and 384, cut to 240 and 320.
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden and floating docks take no room beside the forms, so they get no share.
        if (!dock->isVisible() || dock->isFloating())
            continue;
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if (area == Qt::LeftDockWidgetArea)
            sizes << qBound(150, width * 17 / 100, 240);
        else if (area == Qt::RightDockWidgetArea)
            sizes << qBound(qMax(200, dock->minimumWidth()), width * 20 / 100, 320);
        else
            continue;
        // resizeDocks pairs the two lists by position. A dock in another area must therefore leave
        // the loop before either list grows.
        docks << dock;
    }
    if (!docks.isEmpty())
        resizeDocks(docks, sizes, Qt::Horizontal);
}

kxProjectMainWindow::kxProjectMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : kxCommonMainWindow(parent, flags)
{
}

kxProjectMainWindow::~kxProjectMainWindow() = default;

QString kxProjectMainWindow::getFName(int kind) const
{
    // 2: the descriptor a case of the cloud store carries beside it.
    if (kind == 2)
        return m_fileName.isEmpty() ? QString() : m_fileName + QStringLiteral(".acc");
    // Kind 0 is the case file itself; a kind other than 0 and 2 gets an empty name. For kind 2 the
    // ending is added to the full name, so "a.x" gives "a.x.acc".
    return kind == 0 ? m_fileName : QString();
}

void kxProjectMainWindow::setFName(const QString& name)
{
    // Setting the same name again sends no signal. The comparison is by text, so another spelling
    // of the same path counts as a change.
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged(name);
}

kxSteuerMainWindow::kxSteuerMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : kxProjectMainWindow(parent, flags)
{
}

kxSteuerMainWindow::~kxSteuerMainWindow() = default;

int kxSteuerMainWindow::command(kxCommandEvt* event)
{
    // 1316: the file a start center, dialog or mode switch chose, named by
    // "DatenuebernahmeDateiAusProgrammAuswahl" or else by "LastProject", is
    // opened as the case.
    if (event && event->getCommandId() == 1316) {
        const QString key = QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl");
        QString file = kxOptionsGlobal::getOptionData(key, QStringLiteral("Private")).toQString();
        if (file.isEmpty())
            file = QuonIni().getString(QStringLiteral("LastProject"));
        // The choice is good for one open only: it is overwritten with an empty value once read.
        // Otherwise the next 1316 would open the old choice again instead of "LastProject".
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), key, QStringLiteral("Private"));
        if (file.isEmpty()) {
            kx_logInfo(QStringLiteral("1316: keine Datei zum Öffnen"));
            // Having nothing to open still counts as handled, so commandNotHandled is not sent.
            return 1;
        }
        // A missing file goes on to the open road, which tells the user.
        openCaseFile(file, 0, false);
        return 1;
    }
    const int answer = kxProjectMainWindow::command(event);
    if (answer == 0 && event)
        emit commandNotHandled(event->getCommandId());
    return answer;
}

// ---- case files

DB_ERROR kxSteuerMainWindow::ladenDB(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                                     DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags)
{
    // Forgets the previous error first, so that showIoError cannot pair its text with the result
    // of this load.
    m_readErrorCode = 0;
    m_readErrorText.clear();
    if (kind == CaseFile::AlsFall && SampleCaseGenerator::isRequested(path)) {
        // The request holds for this one open, whatever comes of it.
        SampleCaseGenerator::clearRequest();
        // The generator's code and text are kept together, since the bare code returned here could
        // not carry the text to showIoError.
        const SampleCaseGenerator::Result r = SampleCaseGenerator::generate(path, index);
        if (!r.ok()) {
            m_readErrorCode = r.error;
            m_readErrorText = r.text;
            return r.error;
        }
        // The case is no file: a save must not go over the configuration.
        if (index.slot() == ProjektIndex::activeIndex().slot())
            setFName(QString());
        return CaseFile::Ok;
    }
    return KLT::global::kx_ladenDB(path, index, kind, collection, flags);
}

DB_ERROR kxSteuerMainWindow::sichernDB(const QString& path, ProjektIndex index)
{
    m_readErrorCode = 0;
    m_readErrorText.clear();
    return KLT::global::kx_sichernDB(path, index);
}

DB_ERROR kxSteuerMainWindow::loadProjectFile(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                                             DateiFabrik::VarkelProjectInfoInfoCollection* collection,
                                             unsigned long flags)
{
    return ladenDB(path, index, kind, collection, flags);
}

DB_ERROR kxSteuerMainWindow::saveProjectFile(const QString& path, ProjektIndex index)
{
    return sichernDB(path, index);
}

bool kxSteuerMainWindow::openProjectByPath(const QString&)
{
    return false;
}

bool kxSteuerMainWindow::saveProjectByPath(const QString& path)
{
    // Saves the case of the active index. An empty path or any result other than 0 answers false.
    return !path.isEmpty() && saveProjectFile(path, ProjektIndex::activeIndex()) == 0;
}

int kxSteuerMainWindow::fOpenNormal(kxCommandEvt*, FOF_VER, ProjektIndex, int, const QString& path)
{
    return openCaseFile(path, 0, false);
}

int kxSteuerMainWindow::openCaseFile(QString path, int, bool)
{
    // The path is a copy, which the file dialog fills in. FOF_NORMAL keeps fOpenForm from setting
    // the file name, so the name read below is still that of the case open before.
    if (path.isEmpty() && !fOpenForm(path, FOF_NORMAL))
        return 0;
    if (!QFileInfo(path).isFile())
        return 0;
    const QString previous = getFName(0);
    // Must come before the load: for a sample case ladenDB empties the name again, and setting it
    // afterwards would let a save go over the configuration.
    setFName(path);
    const DB_ERROR r = loadProjectFile(path, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0);
    // Called before the result is judged, so that a remark is shown as well as an error; codes
    // from 0 upwards show nothing.
    showIoError(r);
    if (!CaseFile::isSuccess(r)) {
        // The open case keeps its own file, so its next save goes there.
        setFName(previous);
        return 0;
    }
    updateGui(0x28);
    return 1;
}

void kxSteuerMainWindow::showIoError(DB_ERROR error)
{
    // The stored text is used only if its code is the one being reported, and it is dropped in
    // either case, so it appears once at most. Without it the general text for the code is taken,
    // and failing that a sentence with the number.
    const QString readText = m_readErrorCode == error ? m_readErrorText : QString();
    m_readErrorCode = 0;
    m_readErrorText.clear();
    if (error >= 0)
        return;
    QString text = readText.isEmpty() ? CaseFile::errorText(error) : readText;
    if (text.isEmpty())
        text = QStringLiteral("Die Datei konnte nicht verarbeitet werden (Fehler %1).").arg(error);
    if (error == CaseFile::LoadedWithRemark)
        kltMessageHinweis(this, text);
    else
        kltMessageError(this, text, true);
}

// The path goes in as the dialog's starting point and comes out as the choice; on cancel it stays
// as it was.
bool kxSteuerMainWindow::fOpenForm(QString& path, FOF_VER kind)
{
    const QString caption =
        kind == FOF_DUE ? QStringLiteral("Datei für die Datenübernahme auswählen") : QStringLiteral("Fall öffnen");
    const QString filter =
        kxCommonApplication::fileOpenFilter(1).isEmpty()
            ? QStringLiteral("Falldateien (*%1);;Alle Dateien (*)").arg(QLatin1String(CaseFile::FileExtension))
            : kxCommonApplication::fileOpenFilter(1);
    const QString chosen = KltServices::Interaction::getOpenFileName(this, caption, path, filter);
    if (chosen.isEmpty())
        return false;
    path = chosen;
    // Only this kind makes the choice the open case's file. For the others the caller decides what
    // becomes of the path.
    if (kind == FOF_OPEN)
        setFName(chosen);
    return true;
}

bool kxSteuerMainWindow::fSaveAsForm(QString& path)
{
    const QString filter = QStringLiteral("Falldateien (*%1)").arg(QLatin1String(CaseFile::FileExtension));
    QString chosen =
        KltServices::Interaction::getSaveFileName(this, QStringLiteral("Fall speichern unter"), path, filter);
    if (chosen.isEmpty())
        return false;
    // Only a name without any suffix gets the case file ending: "Fall1" is extended, while
    // "Fall1.alt" stays as typed.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1String(CaseFile::FileExtension);
    path = chosen;
    // The case carries the new name from here on, before anything has been written; the saving is
    // left to the caller.
    setFName(chosen);
    return true;
}

bool kxSteuerMainWindow::checkIfDifferentFile(const QString& path) const
{
    const QString open = getFName(0);
    // With no file open, every path counts as different.
    if (open.isEmpty())
        return true;
    // Absolute paths let a relative and a full spelling of one file match. Symbolic links are not
    // resolved, so a link and its target count as different.
    return QFileInfo(open).absoluteFilePath() != QFileInfo(path).absoluteFilePath();
}

// ---- end case files

ViewControllerBase::ViewControllerBase(kxCommonMainWindow* window) : m_window(window) {}

ViewControllerBase::~ViewControllerBase()
{
    // The viewers ask their controller whether they are shown; none outlives it.
    for (const QPointer<QWidget>& viewer : qAsConst(m_viewers))
        delete viewer.data();
}

int ViewControllerBase::command(kxCommandEvt*)
{
    return 0;
}

void ViewControllerBase::selectDefaultViewer(bool, bool)
{
    // Both arguments are ignored: the form viewer is always the one selected.
    ++m_defaultViewerRequests;
    selectViewer(kxViewer::Formular, nullptr, nullptr, false, true);
}

void ViewControllerBase::reset(bool full)
{
    ++m_resets;
    // Works on a copy and empties the member first, so code that runs while a viewer is being
    // deleted finds no half-destroyed entries in the list. A viewer already deleted, say along
    // with its parent, has turned null in its QPointer, and deleting null does nothing.
    const auto viewers = m_viewers;
    m_viewers.clear();
    m_currentViewer = 0;
    for (const QPointer<QWidget>& v : viewers)
        delete v.data();
    // Only a full reset forgets the default viewer as well; otherwise it survives.
    if (full)
        m_defaultViewer = -1;
}

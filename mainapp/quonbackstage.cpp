// Start center of the main window: showing, hiding and closing it, the
// command strings its buttons, links and the open dialog send, and the open
// dialog for callers.
#include "kxqvkmainwindow.h"
#include "notavailable.h"

#include "casesave.h"
#include "lastprojects.h"

#include <mainapp/backstage/backstagecommand.h>
#include <mainapp/backstage/klt_startcenter.h>
#include <mainapp/backstage/kxlinkaction.h>
#include <mainapp/opendialog/opendialog.h>

#include <platform/core/dateifabrik.h>
#include <platform/core/kltdateixml.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/core/translation.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/desktop.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace {
const QString Private = QStringLiteral("Private");

// Nonzero selects the program's own window. Showing and closing both ask this afresh, so the two
// have to agree on the option's meaning.
bool useOwnStartCenter()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("UseStartcenter"), Private).toInt() != 0;
}

// Tells whether a slot can be called by name before a caller tries it. Qt compares normalized
// text, so a method taking const QString& is found as "openDialog(QString)". A null object gives
// false.
bool hasMethod(QObject* object, const char* signature)
{
    return object && object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

// An empty path clears the choice. openLastProjectFromStartCenter clears it first and sets it only
// after its checks, so a failed attempt leaves no earlier file behind.
void setOpenFileOption(const QString& path)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(path), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), Private);
}
} // namespace

// ---- visibility

void kxQvkMainWindow::registerBackstageDialogs()
{
    // The platform's own start pages are not built; the program's start
    // center (UseStartcenter) is the one in use.
    if (!kxOptionsGlobal::isProg(QStringLiteral("*VK*")) && !kxOptionsGlobal::isProg(QStringLiteral("*FK*")))
        KLT_LOG_ASSERT(QStringLiteral("Edition nicht behandelt: %1").arg(kxOptionsGlobal::edition()));
}

// May run repeatedly: the unique connection keeps a file from being recorded once per call. With
// the option off, a leftover start center is deleted and the main window shown; with it on, the
// main window is hidden and the start center reused or created. Both ways end in backstageShown.
void kxQvkMainWindow::showBackStage()
{
    // From now on every case file that becomes the open one enters the
    // recent-files store.
    connect(this, &kxProjectMainWindow::fileNameChanged, this, &kxQvkMainWindow::recordRecentFile, Qt::UniqueConnection);
    if (!useOwnStartCenter()) {
        delete m_startcenterWindow.data();
        if (!isVisible())
            show();
        emit backstageShown();
        return;
    }
    // The start center takes the place of the main window, which closeBackStage shows again.
    hide();
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("KLT_StartCenter"))
            continue;
        if (m_startcenterWindow && m_startcenterWindow != w)
            KLT_LOG_ASSERT(QStringLiteral("m_StartCenter == nullptr || m_StartCenter == ( *i )"));
        found = w;
    }
    // The remembered window is reused only if the search above also found it among the top-level
    // widgets. Otherwise it is deleted first, so that two start centers do not exist side by side.
    if (!m_startcenterWindow || found != m_startcenterWindow) {
        if (m_startcenterWindow) {
            KLT_LOG_ASSERT(QStringLiteral("m_StartCenter Startcenter belegt Speicher, ist aber nicht in WidgetListe"));
            delete m_startcenterWindow.data();
        }
        // The store is filled up before the window is created, so a page that reads it while being
        // built already finds the menu's files.
        syncRecentFiles();
        m_startcenterWindow = new KLT_StartCenter(this, Qt::WindowFlags());
    }
    m_startcenterWindow->show();
    emit backstageShown();
}

void kxQvkMainWindow::showBackStageQueued()
{
    // Runs from the event loop, after the current handler has returned. The method is looked up by
    // name at run time, so showBackStage has to stay a slot or otherwise invokable.
    QMetaObject::invokeMethod(this, "showBackStage", Qt::QueuedConnection);
}

void kxQvkMainWindow::hideBackStage()
{
    // Only the platform's start page hides; the program's own window closes
    // with closeBackStage.
}

void kxQvkMainWindow::closeBackStage()
{
    closeBackStage(QString());
}

// The argument has no effect. With the own start center in use, its window is removed before the
// main window comes back. The signal is sent in either case, even if no start center was open.
void kxQvkMainWindow::closeBackStage(const QString&)
{
    if (useOwnStartCenter()) {
        if (m_startcenterWindow) {
            m_startcenterWindow->setVisible(false);
            delete m_startcenterWindow.data();
        }
        if (!isVisible())
            show();
    }
    emit backstageClosed();
}

void kxQvkMainWindow::closeEvent(QCloseEvent* event)
{
    // The start center goes first, so it sees no close of its own that would
    // ask for the end of the program once more.
    const bool hadStartCenter = m_startcenterWindow;
    if (m_startcenterWindow) {
        m_startcenterWindow->setVisible(false);
        delete m_startcenterWindow.data();
    }
    // The base class decides about the close and reports its decision through the event, so
    // nothing after this call may assume that the window is gone.
    kxSteuerMainWindow::closeEvent(event);
    // After a refused close the program goes on. If the start center was up, the main window may
    // be hidden, and without bringing the start center back the user would be left with no window.
    // It is queued so that this handler ends first.
    if (!event->isAccepted()) {
        if (hadStartCenter)
            showBackStageQueued();
        return;
    }
    // A hidden main window does not end the event loop by closing.
    if (hadStartCenter && kxCommonApplication::commonMainWidget() == this)
        QCoreApplication::quit();
}

bool kxQvkMainWindow::canShowBackStageProgress()
{
    // The platform's start page is never the visible surface here.
    return false;
}

// ---- recent files

void kxQvkMainWindow::recordRecentFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const DateiFabrik::VarkelProjectInfo info(path, false);
    // Only the error values 0 and -7 let a file into the list; with any other value it is left out
    // silently.
    if (info.getErrorValue(CaseFile::AlsFall) != 0 && info.getErrorValue(CaseFile::AlsFall) != -7)
        return;
    // The path is made absolute and given native separators, the same spelling that
    // syncRecentFiles uses for its lookup by hash.
    kltDateiXml::instance()->touchFile(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                       info.getModiToLoadWith());
}

void kxQvkMainWindow::syncRecentFiles()
{
    // Files of the menu's last-project list that the store does not hold yet
    // join it at its end, oldest last.
    kltDateiXml* store = kltDateiXml::instance();
    // A store that reports an error is left alone: the test for existing entries below depends on
    // its contents.
    if (store->lastError() != 0)
        return;
    const QStringList files = LastProjects::entries();
    // Walks the menu's list from its last entry to its first. Files that no longer exist and files
    // the store already knows are passed over, so repeated calls do not add a file twice.
    for (int i = files.size() - 1; i >= 0; --i) {
        const QString path = QDir::toNativeSeparators(QFileInfo(files.at(i)).absoluteFilePath());
        if (!QFileInfo::exists(path) || store->getEntryByFilepathHash(kltDateiXmlEntry::hashOf(path)).isValid())
            continue;
        kltDateiXmlEntry entry(path, DateiFabrik::VarkelProjectInfo(path, false).getModiToLoadWith());
        // The entry carries the file's own modification time, not the moment at which it joins the
        // store.
        entry.setLastModified(QFileInfo(path).lastModified());
        store->addEntry(entry);
    }
}

// The key is the path hash by which the store finds its entries. Without the option, or once the
// user has chosen not to be asked, the entry is deleted with no question.
void kxQvkMainWindow::deleteRecentFile(const QString& key)
{
    kxOptionUI* question = kxOptionsGlobal::getOptionUI(QStringLiteral("BackstageLoescheZuletztVerwendet"), QString());
    if (question && !question->dontAskAgain()) {
        KltServices::Message box(this, question->title(), question->text(),
                                 KLT::DialogButton::Yes | KLT::DialogButton::No, KLT::DialogButton::Yes);
        box.setCheckbox(QStringLiteral("Nicht mehr fragen"));
        if (box.exec() == int(KLT::DialogButton::No))
            return;
        // Reached only if the answer was not No. Ticking the box and answering No therefore stores
        // nothing, and the question comes again next time.
        if (box.isChecked()) {
            question->setDontAskAgain(true);
            question->write();
        }
    }
    kltDateiXml* store = kltDateiXml::instance();
    const kltDateiXmlEntry entry = store->getEntryByFilepathHash(key);
    if (!entry.isValid())
        return;
    // The entry is a local copy, so its path can still be used for the menu's list after the store
    // has dropped it.
    store->deleteEntry(entry);
    // The menu's list would bring it back; it goes there too.
    LastProjects::remove(entry.getFilePath());
    // The cast gives null both when no start center is open and when the window is of another
    // type; then there are no buttons to rebuild.
    if (auto* window = qobject_cast<KLT_StartCenter*>(m_startcenterWindow.data()))
        window->startCenterWidget()->rebuildFileButtonWidget();
}

// ---- command strings

void kxQvkMainWindow::backstageAction(QString command)
{
    // Lives until the whole command is done and is handed down by reference, so that a handler
    // deep in the chain can still ask for the start center to be shown again.
    kxStartcenterReshowGuard guard;
    // Needs both test flag 4 and a held Ctrl key; the keyboard is not asked unless the flag is
    // set.
    const bool chooserRule = (KLT::global::kx_getTestFlags() & 4)
        && (KltServices::Desktop::keyboardModifiers() & Qt::ControlModifier);
    const BackstageCommand c =
        BackstageCommand::parse(command, kxOptionsGlobal::isProg(QStringLiteral("VK_ORSTEUER")), chooserRule);
    // Nimbra and Forward receive the raw command text, whereas Mode and Page work on the parsed
    // fields.
    switch (c.kind) {
    case BackstageCommand::Kind::Nimbra:
        nimbraAction(command);
        break;
    case BackstageCommand::Kind::ShowVideo:
        if (c.video > 0) {
            QWidget* main = kxCommonApplication::commonMainWidget();
            // The main widget may be of a class without this method, so it is looked up first;
            // otherwise the request ends as a log entry. The call is queued and starts after this
            // command.
            if (hasMethod(main, "showVideo(int)"))
                QMetaObject::invokeMethod(main, "showVideo", Qt::QueuedConnection, Q_ARG(int, c.video));
            else
                kx_logInfo(QStringLiteral("Video %1 kann nicht gezeigt werden").arg(c.video));
        }
        break;
    case BackstageCommand::Kind::Mode:
        runBackstageModeCommand(c, guard);
        break;
    case BackstageCommand::Kind::Page:
        runBackstagePageCommand(c);
        break;
    case BackstageCommand::Kind::Forward:
        handleLink(command);
        break;
    case BackstageCommand::Kind::Nothing:
        break;
    }
}

void kxQvkMainWindow::handleLink(const QString& link)
{
    // The senders of backstageAction are the program's own texts and pages.
    kxLinkAction::getSingleInstanz()->doLinkAction(link, kxLinkAction::Origin::ProgramText);
}

void kxQvkMainWindow::runBackstageModeCommand(const BackstageCommand& c, kxStartcenterReshowGuard& guard)
{
    using A = BackstageCommand::Action;
    const PROGRAM_MODE mode = PROGRAM_MODE(c.mode);
    switch (c.action) {
    case A::DeleteFile:
        deleteRecentFile(c.key);
        break;
    case A::Eigenschaften:
    case A::DueEigenschaften:
        // The case-properties dialog of a file that is not open is not built yet.
        kx_logInfo(QStringLiteral("Dateieigenschaften: noch nicht verfügbar"));
        break;
    case A::New:
        // The selection has to come first, because the branches below ask which modes are active
        // after it. Mode 512 requested and active queues openDialog for the given page; failing
        // that, active mode 8 posts command 1353. If neither holds, no follow-up is started.
        slotHandleModiSelection(mode, 3060, QString());
        if (c.mode == 512 && KLT::Project::isModiActive(512)) {
            setProperty("eurAssiCalled", true);
            if (hasMethod(this, "openDialog(QString)"))
                QMetaObject::invokeMethod(this, "openDialog", Qt::QueuedConnection,
                                          Q_ARG(QString, QStringLiteral("KONT[M]\\STAMM001[0]")));
        } else if (KLT::Project::isModiActive(8)) {
            setProperty("gefAssiCalled", true);
            KLT::global::PostQtWmCommand(*this, 1353, 0u);
        }
        break;
    case A::NewVaSt:
        // Both properties are set before the selection, so code that runs within it can already
        // read them.
        setProperty("newvast", true);
        setProperty("newvast_started_Form_Backstage", true);
        slotHandleModiSelection(mode, 3060, QString());
        break;
    case A::Start:
        slotHandleModiSelection(mode, 1293, QString());
        break;
    case A::Stapel:
        slotHandleModiSelection(mode, 1339, QString());
        break;
    case A::Musterfall:
        slotHandleModiSelection(mode, 1304, QString());
        break;
    case A::WorkshopDateiFinden:
        kxLinkAction::getSingleInstanz()->doLinkAction(kx_translate(QStringLiteral("WORKSHOP_WIE_FINDE_ICH")));
        break;
    case A::ImportKasse: {
        const DatenTyp none = kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), Private);
        // The import goes ahead if the option is nonzero or there is no file name. With a file
        // name present and the option null or 0, only the warning appears.
        if ((!none.isNull() && none.toInt() != 0) || getFName(0).isEmpty()) {
            slotHandleModiSelection(mode, 1214, QString());
        } else {
            kltMessageWarnung(kxCommonApplication::appMainWidget(false),
                              QStringLiteral("Sie haben bereits eine Datei geöffnet. Bitte schließen Sie erst die aktuelle "
                                             "Datei bevor Sie eine Kasse importieren."),
                              false, QStringLiteral("Achtung"));
        }
        break;
    }
    case A::OpenLastProject:
        openLastProjectFromStartCenter(mode, c.key, guard);
        break;
    case A::OeffneOpenDialog:
        showOpenDialogFromStartCenter(mode, OpenDialog::Open);
        break;
    case A::OeffneDueDialog:
        showOpenDialogFromStartCenter(mode, OpenDialog::Takeover);
        break;
    case A::OeffneMusterfallDialog:
        showOpenDialogFromStartCenter(mode, OpenDialog::Musterfall);
        break;
    case A::DueWeitere:
        // The direct connection runs the method before this command returns. The types are matched
        // by their text, so the signature here and the names in Q_ARG have to change together.
        if (hasMethod(this, "startDueAuswahl(PROGRAM_MODE,QString)"))
            QMetaObject::invokeMethod(this, "startDueAuswahl", Qt::DirectConnection, Q_ARG(PROGRAM_MODE, mode),
                                      Q_ARG(QString, QString()));
        else
            kxNotAvailable::tell(this, QStringLiteral("Die Datenübernahme"));
        break;
    case A::OeffnenWeitere:
        openOtherFileFromStartCenter(mode, guard);
        break;
    case A::DueProject:
        takeOverFromLastYearFile(mode, c.key);
        break;
    case A::None:
        break;
    }
}

void kxQvkMainWindow::runBackstagePageCommand(const BackstageCommand& c)
{
    using P = BackstageCommand::Page;
    switch (c.page) {
    case P::ShowLast:
        // The platform's start page, which these address, is not built.
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            main->setProperty("kxBackstageZuletzt", QStringLiteral("Info"));
        break;
    case P::LastDlg:
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            QMetaObject::invokeMethod(main, "updateToolbar", Qt::QueuedConnection);
        // The toolbar is tested first and wins: a program with toolbar and ribbon leaves the start
        // center open, one with only ribbon or backstage closes it.
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"))) {
            // The ribbon view's tab and the platform's start page follow the toolbar.
        } else if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"))
                   || kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_BACKSTAGE"))) {
            closeBackStage(QString());
        } else {
            KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
        }
        break;
    default:
        break;
    }
}

void kxQvkMainWindow::showOpenDialogFromStartCenter(PROGRAM_MODE mode, int type)
{
    // The former dialog is replaced, not reused. Its deletion is deferred because it may still be
    // inside one of its own handlers.
    if (m_startcenterOpenDialog)
        m_startcenterOpenDialog->deleteLater();
    auto* dialog = new OpenDialog(mode, OpenDialog::Type(type), this);
    m_startcenterOpenDialog = dialog;
    // show() returns at once, so this method ends while the dialog is still open; its result
    // cannot be read here.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void kxQvkMainWindow::openLastProjectFromStartCenter(PROGRAM_MODE mode, const QString& key,
                                                     kxStartcenterReshowGuard& guard)
{
    setOpenFileOption(QString());
    // Stays empty for an empty key, an unreadable store or an unknown entry. The one check below
    // then covers these cases together with a file that has since disappeared.
    QString path;
    kltDateiXml* store = kltDateiXml::instance();
    if (!key.isEmpty()) {
        if (store->lastError() == 0) {
            const kltDateiXmlEntry entry = store->getEntryByFilepathHash(key);
            if (entry.isValid())
                path = entry.getFilePath();
        } else {
            KLT_LOG_ASSERT(QStringLiteral("Laden der Liste der zuletzt verwendeten Dateien fehlgeschlagen"));
        }
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        kltMessageError(this, QStringLiteral("Die Datei %1 existiert nicht.").arg(path), false, QStringLiteral("Fehler"));
        if (auto* window = qobject_cast<KLT_StartCenter*>(m_startcenterWindow.data()))
            window->startCenterWidget()->rebuildFileButtonWidget();
        return;
    }
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());

    // The modes under which the file is examined: normally just the requested one, but a wider
    // fixed set for the editions named here.
    quint32 modes = mode;
    if (kxOptionsGlobal::isProg(QStringLiteral("FK*")) || kxOptionsGlobal::isProg(QStringLiteral("*FK*")))
        modes = 0x4034b8b;
    else if (kxOptionsGlobal::isProg(QStringLiteral("VK_ORSTEUER")))
        modes = 0x41b5f8b;
    // The file check takes no mode argument, so the project's global modes are changed for it and
    // restored straight afterwards. Nothing may return between the two steps, or the whole program
    // would go on with the changed modes.
    const quint32 savedAvailable = KLT::Project::getAvailibleModi();
    const quint32 savedCurrent = KLT::Project::getCurrentModi();
    KLT::Project::setAvailibleModi(modes);
    KLT::Project::setCurrentModi(mode);
    // The info object is a temporary and is gone before the modes are restored; only its error
    // value is kept.
    const DB_ERROR error = DateiFabrik::VarkelProjectInfo(path, false).getErrorValue(CaseFile::AlsFall);
    KLT::Project::setAvailibleModi(savedAvailable);
    KLT::Project::setCurrentModi(savedCurrent);

    const bool tester = KLT::global::kx_getTestFlags() & 4;
    // 0 and -11 let the file through, and -16 does so only with test flag 4. Without that flag,
    // -16 shows the error and asks the guard for the start center again.
    if (error != 0 && error != -11 && !(error == -16 && tester)) {
        CaseSave::showIoError(this, error);
        guard.setReshow(1);
        return;
    }
    kx_logInfo(QStringLiteral("Startcenter: zuletzt verwendete Datei %1").arg(path));
    // The path is not an argument of the mode selection below, so the option and the ini entry
    // have to hold it before command 1316 is handled.
    setOpenFileOption(path);
    QuonIni().writeString(QStringLiteral("LastProject"), path);
    slotHandleModiSelection(mode, 1316, QStringLiteral("NOTAVAILABLE"));
}

// ---- open dialog for callers

void kxQvkMainWindow::runOpenDialog(QString& path, const PROGRAM_MODE& mode, bool takeover, const QString& title)
{
    // Mode 0 stands for the project's current mode.
    const PROGRAM_MODE m = mode == 0 ? KLT::Project::getCurrentModi() : mode;
    OpenDialog dialog(m, takeover ? OpenDialog::TakeoverForCaller : OpenDialog::OpenForCaller, this);
    // The dialog lives on the stack and is read after it has closed, so Qt must not delete it on
    // closing.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    // The caller's path is overwritten only on acceptance; after a cancel it keeps its former
    // value.
    if (KltServices::Interaction::execDialog(&dialog) == QDialog::Accepted)
        path = dialog.ergebnis();
}

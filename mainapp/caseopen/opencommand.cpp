// The open command (ids 3061 and 1315) and the save question.
#include <mainapp/casefiles/casesave.h>
#include <mainapp/casefiles/filenameproposal.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mandverw/mvlink.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

constexpr quint16 OpenWithoutQuestion = 1315;
constexpr quint16 OpenWithQuestion = 3061;
constexpr quint16 AfterTakeoverRefresh = 1314;
constexpr quint16 SaveCommand = 3063;

QString openFilter()
{
    // Every case extension the program opens; the mode's own as a fallback.
    const QString all = kxCommonApplication::fileOpenFilter(1);
    if (!all.isEmpty())
        return all;
    const QString ext = CaseFileNames::currentExtensionWithPoint();
    return QStringLiteral("Steuerfälle (*%1);;Alle Dateien (*)").arg(ext);
}

QString openFolder(const QString& currentFile)
{
    if (!currentFile.isEmpty() && QFileInfo(currentFile).absoluteDir().exists())
        return QFileInfo(currentFile).absolutePath();
    const QString saveDir = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString();
    return !saveDir.isEmpty() && QDir(saveDir).exists() ? saveDir : QDir::homePath();
}

void killAllDialogs()
{
    if (kxFensterStack* stack = GetFensterStack(1)) {
        stack->KillAll(nullptr);
        if (stack->GetTop())
            stack->KillAll(nullptr);
    }
}

} // namespace

namespace {

// The one local case file a drag carries, empty for anything else.
QString droppedCaseFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return QString();
    const QString path = data->urls().first().toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    for (const QString& extension : CaseFileNames::allExtensionsWithPoint())
        if (path.endsWith(extension, Qt::CaseInsensitive))
            return path;
    return QString();
}

} // namespace

void kxQvkMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!isPlatformCase() && !droppedCaseFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        kxSteuerMainWindow::dragEnterEvent(event);
}

void kxQvkMainWindow::dropEvent(QDropEvent* event)
{
    const QString path = isPlatformCase() ? QString() : droppedCaseFile(event->mimeData());
    if (path.isEmpty()) {
        kxSteuerMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // The open case is not read again over its unsaved changes; another
    // case asks to save the open one first (the mode switch asks).
    if (!checkIfDifferentFile(path))
        return;
    // After the drop has ended: the opening asks questions of its own.
    QTimer::singleShot(0, this, [this, path] { loadFall(path); });
}

int kxQvkMainWindow::readCaseFile(const QString& path, ProjektIndex index)
{
    return loadProjectFile(path, index, CaseFile::AlsFall, nullptr, 0);
}

int kxQvkMainWindow::doAfterOpenFile(kxCommandEvt* event)
{
    if (leaveSpecialViews())
        return 1;
    const quint16 id = event ? event->getCommandId() : OpenWithoutQuestion;

    QString file;
    if (isPlatformCase()) {
        if (isClientManagementMode())
            file = mv_getFileName();
        else if (kxAssociationExchange* ekv = kxAssociationExchange::instance())
            file = ekv->caseFile(); // the member case the platform handed over
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return 1;
        if (!checkIfDifferentFile(file))
            return 1;
    } else {
        // The program's open dialog with the recent files of the mode and
        // the folder page; with no recent file to offer, its folder page's
        // file chooser at once.
        if (kltDateiXml::instance()->lastError() == 0
            && !OpenDialogLists::recentList(OpenDialog::OpenForCaller, KLT::Project::getCurrentModi()).isEmpty())
            runOpenDialog(file, PROGRAM_MODE(0), false, QString());
        else
            file = KltServices::Interaction::getOpenFileName(this, QStringLiteral("Öffnen"), openFolder(getFName()),
                                                             openFilter());
        if (file.isEmpty()) {
            if (id == OpenWithoutQuestion)
                KLT::global::PostQtWmCommand(*this, AfterTakeoverRefresh, 0u);
            return 1;
        }
        if (!QFileInfo(file).isFile())
            return 1;
        // The case that is open already is not read again over its unsaved changes.
        if (!checkIfDifferentFile(file))
            return 1;
        if (id == OpenWithQuestion && !askToSaveChanges()) {
            QDir::setCurrent(QDir::homePath());
            return 1;
        }
    }

    killAllDialogs();
    // A previous-year file is taken over, on the one road every opening
    // takes (its mode's takeover choice, the cash-basis start assistant).
    const DateiFabrik::VarkelProjectInfo header(file, false);
    if (header.getErrorValue(CaseFile::AlsFall) == CaseFile::ErrPreviousYear
        || kxOptionsGlobal::getBoolOption(QStringLiteral("DUE_ERZWINGEN"), QStringLiteral("Private")))
        return openCaseFile(file, 0, false) != 0 ? 1 : 0;
    const QString previous = getFName();
    setFName(file);
    const DB_ERROR r = readCaseFile(file, ProjektIndex::activeIndex());
    showIoError(r);
    if (!CaseFile::isSuccess(r)) {
        // The open case stays, and with it its file name.
        setFName(previous);
        setMainCaption();
        return 0;
    }
    {
        KltServices::WaitCursor wait;
        if (!checkFilePassword(0)) {
            // The refused case is already replaced by an empty one; nothing is recorded.
            setMainCaption();
            if (isPlatformCase())
                KLT::global::SendQtWmCommand(*this, cmd::Exit, 0u);
            return 0;
        }
        updateLastProject(file);
    }
    QDir::setCurrent(QDir::homePath());
    if (r != 0)
        return 0;

    kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
    QMetaObject::invokeMethod(this, "updateToolbar", Qt::QueuedConnection);
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"))) {
        if (GlobalInst::instance().isFENKOVersion())
            QMetaObject::invokeMethod(this, "showBackStageQueued", Qt::QueuedConnection);
    } else if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON")) ||
               kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_BACKSTAGE"))) {
        closeBackStage();
    } else {
        KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
    }

    // The navigation follows the opened case (its instances, the spouse's
    // pages, the titles of its persons).
    rebuildNaviView();
    updateGui(0x2e);
    updateGui(isClientManagementMode() ? 0x1000 : 0x400);
    // The platform's person data reach the member case just opened.
    if (kxAssociationExchange* ekv = kxAssociationExchange::instance(); ekv && ekv->isConnected())
        QCoreApplication::postEvent(this, new kxUpdateGuiEvent(0x800));

    // The interview mode follows the opened file without a question.
    if (KLT::Project::isModiActive(EST_MODUL)) {
        const bool lotse = kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"));
        const bool fileLotse = kxOptionsGlobal::getBoolOption(QStringLiteral("FallPilotAktiv"), QStringLiteral("FileProperties"));
        if (lotse != fileLotse) {
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("switchLotseOhneFrage"),
                                                           QStringLiteral("Private"));
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("switchLotseFromFile"),
                                                           QStringLiteral("Private"));
            switchLotse(false, true);
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("switchLotseOhneFrage"),
                                                           QStringLiteral("Private"));
        } else if (lotse) {
            // The interview goes on with the case's marks where it stood.
            startLotseInterview();
        }
    }
    setMainCaption();
    // The after-load steps of every opening: the notes on the file among them.
    afterCaseLoaded(true);
    return 1;
}

bool kxQvkMainWindow::askToSaveChanges()
{
    const DatenTyp keinFall = kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
    if (!keinFall.isNull() && keinFall.toInt() != 0)
        return true;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer || !steuer->SichernNoetig())
        return true;

    const QString text = CaseSave::saveQuestionText();
    bool save = false;
    bool goOn = true;
    if (GlobalInst::instance().isFENKOVersion()) {
        kxWarning warning(this, text, false, QStringLiteral("Achtung"), kxMessageFlags::YesNoCancel);
        if (warning.isCancel())
            goOn = false;
        else
            save = warning.isYes();
    } else {
        const int answer = KltServices::Message::saveQuestion(this, QStringLiteral("Achtung"), text,
                                                              KLT::DialogButton::Save);
        if (answer == int(KLT::DialogButton::Cancel))
            goOn = false;
        else
            save = answer == int(KLT::DialogButton::Save);
    }
    if (save) {
        kxCommandEvt saveEvent(this, SaveCommand);
        goOn = saveCase(&saveEvent, ProjektIndex::activeIndex(), 0, QString()) != 0;
    }
    QCoreApplication::processEvents();
    return goOn;
}

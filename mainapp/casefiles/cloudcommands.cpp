// The cloud command strings: their dispatch (nimbraAction), the three
// commands that open cloud cases (openfile, openlastproject, due), the moves
// of the open case between the store and this computer, the two-step logout,
// the follow-up of the login state, the account's flyout and the question
// on a stalled transfer.
#include <mainapp/casefiles/cloudhooks.h>
#include <mainapp/casefiles/cloudserverdlg.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/nimbracommand.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/startcenterwindow/cloudfile.h>
#include <mainapp/startcenterwindow/cloudflyout.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/globalinst.h>
#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/translation.h>
#include <platform/elster/belegabruf.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/cloudtransferdialogs.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/webpages.h>
#include <platform/services/desktop.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/dialogowner.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/ribbon.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Holds the unexpanded macro. Texts that go straight to a Qt widget or title have to pass through
// kx_replaceMacroText first, as the browser window and the stall question below do.
const QString Tavirel = QStringLiteral("$TR(TAVIREL)");

// The progress of a cloud transfer in the main progress bar, from 0 to
// 100: shown when it may (the start center shows, or always for a move of
// the open case), ended with the scope.
class CloudProgress
{
public:
    // When a progress bar is already visible it belongs to someone else; this object then stays
    // inert, and its steps and destructor leave that bar alone.
    CloudProgress(bool allowed, const QString& text) : m_on(allowed && !kxMainProgressBar::isVisible())
    {
        if (!m_on)
            return;
        kxMainProgressBar::start(kx_replaceMacroText(text, nullptr, nullptr), 0, 100, true, true);
        // Lets the bar paint while the calling command blocks. User input is held back, so no
        // second command can start in the middle of a transfer.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~CloudProgress()
    {
        if (!m_on)
            return;
        kxMainProgressBar::step(100);
        kxMainProgressBar::close();
    }
    // A copy would close the same progress bar a second time when it is destroyed.
    CloudProgress(const CloudProgress&) = delete;
    CloudProgress& operator=(const CloudProgress&) = delete;
    void step(int n, const QString& text = QString())
    {
        if (!m_on)
            return;
        if (!text.isEmpty())
            kxMainProgressBar::setText(kx_replaceMacroText(text, nullptr, nullptr));
        kxMainProgressBar::step(n);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool shown() const { return m_on; }

private:
    bool m_on;
};
const QString Private = QStringLiteral("Private");

kxCloudAccessManager* cloud()
{
    return kxCloudAccessManager::getInstance();
}

// The login dialog when needed; true when logged in afterwards.
bool loggedInIfNeeded()
{
    kxCloudLoginDialog::showIfNeed(nullptr);
    return cloud()->isLoggedIn();
}

void tell(QWidget* parent, const QString& title, const QString& text)
{
    KltServices::Message::message(parent, title, text);
}

void tellNoConnection()
{
    tell(nullptr, QStringLiteral("Keine Verbindung möglich"),
         QStringLiteral("Zurzeit kann keine Verbindung zu $TR(TAVIREL) hergestellt werden."));
}

void tellLockedElsewhere()
{
    tell(nullptr, Tavirel,
         QStringLiteral("Diese Datei ist auf einem anderen Computer geöffnet. Bitte schließen Sie sie dort bevor Sie "
                        "die Datei hier weiterbearbeiten."));
}

// A refused lock means the file is open elsewhere; any other failure is
// said as it is, so a lost connection never reads as a lock held elsewhere.
void tellLockFailed(const kxCloudAccessManager::Error& result)
{
    if (result.type() == kxCloudAccessManager::Error::ErrorType::Locked) {
        tellLockedElsewhere();
        return;
    }
    // The dialog shows just the text of the error; its numeric type is kept in the log.
    kx_logWarning(QStringLiteral("Cloud: Sperren fehlgeschlagen (%1): %2").arg(int(result.type())).arg(result.text()));
    tell(nullptr, Tavirel,
         QStringLiteral("<p>Die Datei konnte nicht für Sie gesperrt werden und wurde nicht geöffnet.</p><p>%1</p>")
             .arg(KltServices::literalText(result.text())));
}

void tellOtherAccount(const QString& shown, const QString& accountName)
{
    QString text = QStringLiteral("<p>Die Datei <i>%1</i> gehört zu einem anderen $TR(TAMRIKKONTO).</p>").arg(KltServices::literalText(shown));
    if (!accountName.isEmpty())
        text += QStringLiteral("<p>Bitte melden Sie sich als \"%1\" an.</p>").arg(KltServices::literalText(accountName));
    tell(nullptr, Tavirel, text);
}

// A file still marked open by a session that ended: go on anyway?
bool shouldCloseFile(const kxCloudFileInfo& file)
{
    // Falls back to the store id when the list carries no name, so that the question still says
    // which file is meant.
    const QString shown = file.fileName.isEmpty() ? QString::number(file.fileId) : file.fileName;
    return KltServices::Message::yesNoQuestion(
               nullptr, Tavirel,
               QStringLiteral("<p>Die Datei <i>%1</i> ist noch als geöffnet markiert, vielleicht auf einem anderen "
                              "Computer, dessen Sitzung beendet wurde.</p><p>Möchten Sie die Datei trotzdem hier "
                              "öffnen? Änderungen, die dort nicht gespeichert wurden, gehen dann verloren.</p>")
                   .arg(KltServices::literalText(shown)))
        == KLT::DialogButton::Yes;
}

// The separator is inserted without a look at the folder's end, so the folder is passed without a
// trailing one.
QString joined(const QString& folder, const QString& name)
{
    return folder + QDir::separator() + name;
}

// Only addresses of the web and the service's own pages leave the program;
// what cannot be opened is said with the address to open by hand.
bool openWebAddress(const QString& address)
{
    return WebPages::open(KltServices::Interaction::ownerForNewWindow(nullptr), address);
}

// The ".acc" descriptor belongs to the working copy and goes with it. Results are not checked, so
// it can be called when one or both files were never created, as after a failed download.
void removeWithDescriptor(const QString& working)
{
    QFile::remove(working);
    QFile::remove(working + QStringLiteral(".acc"));
}

} // namespace

// Connects the manager's stall signal to the question while a transfer runs.
class kxCloudTimeoutWatch
{
public:
    // Ties the connection to a scope: the constructor connects, the destructor disconnects on
    // whichever way the scope is left. Declare it before the transfer it is to cover and let it
    // end with that transfer.
    explicit kxCloudTimeoutWatch(kxQvkMainWindow* window)
        : m_link(QObject::connect(cloud(), &kxCloudAccessManager::timeout, window, &kxQvkMainWindow::cloudTimeout))
    {
    }
    ~kxCloudTimeoutWatch() { QObject::disconnect(m_link); }
    kxCloudTimeoutWatch(const kxCloudTimeoutWatch&) = delete;
    kxCloudTimeoutWatch& operator=(const kxCloudTimeoutWatch&) = delete;

private:
    QMetaObject::Connection m_link;
};

// ---- dispatch

void kxQvkMainWindow::nimbraAction(QString command)
{
    // The number of parts picks the road: four parts are a command with mode and arguments that
    // opens a case, three parts a plain command by name. Any other count is dropped without a
    // message.
    const NimbraCommand parsed = NimbraCommand::parse(command);
    if (parsed.unclosedQuote)
        KLT_LOG_ASSERT(QStringLiteral("!quotStarted: Abschliessende Anfuehrungsstriche vergessen?"));
    if (parsed.partCount == 4) {
        bool folderExists = QFileInfo(kxNimbraUtils::cloudFileDirectory(true)).isDir();
        // The "due" command needs a second folder besides the working folder, and the flag is true
        // only when both are directories.
        if (parsed.name == QLatin1String("due") && folderExists)
            folderExists = QFileInfo(kxNimbraUtils::cloudDueFileDirectory(true)).isDir();
        if (parsed.name == QLatin1String("openfile"))
            nimbraOpenFile(parsed.mode, folderExists);
        else if (parsed.name == QLatin1String("openlastproject"))
            nimbraOpenLastProject(parsed.mode, parsed.arguments, parsed.lastPart, folderExists);
        else if (parsed.name == QLatin1String("due"))
            nimbraDue(parsed.mode, folderExists);
        else
            KLT_LOG_ASSERT(QStringLiteral("Unbekannter Befehl"));
        return;
    }
    if (parsed.partCount == 3)
        nimbraCommand(parsed.name);
}

void kxQvkMainWindow::nimbraCommand(const QString& name)
{
    if (name == QLatin1String("anmelden")) {
        // The login dialog is created only when checkCloudApi agrees.
        if (kxCloudLoginDialog::checkCloudApi(nullptr)) {
            auto* dialog = new kxCloudLoginDialog(this);
            KltServices::Interaction::execDialog(dialog);
        }
    } else if (name == QLatin1String("abmelden")) {
        // With a cloud case open the logout has to wait, because the upload in closeCloudFile
        // needs the login. Logging out here at once would leave the case without a way into the
        // store.
        if (kxNimbraUtils::isNimbraFall(getFName(0))) {
            // The close uploads the case and then logs out.
            setCloudActionFlag(true);
            KLT::global::PostQtWmCommand(*this, cmd::Close, 0u);
        } else {
            cloud()->logout();
        }
    } else if (name.startsWith(QLatin1String("uploadnew"))) {
        // A login the user declines ends the command without a message. The same check opens the
        // other branches that transfer files.
        if (!loggedInIfNeeded())
            return;
        auto* dialog = new kxCloudUploadDialog(CloudCaseFile, this);
        dialog->setOpenFile(getFName(0));
        dialog->setTaxType(cloudFile::taxTypeOf(KLT::Project::getCurrentModi()));
        // The open case takes its own road: moveOpenFileToCloud saves it from memory and switches
        // the window to the new working copy. Other local files are uploaded by the dialog, which
        // reports them through the signals connected below.
        connect(dialog, &kxCloudUploadDialog::uploadOpenFile, this, &kxQvkMainWindow::moveOpenFileToCloud);
        // Queued, so the slot runs from the event loop and not inside the dialog's own emit.
        connect(dialog, &kxCloudUploadDialog::localFileUploaded, this, &kxQvkMainWindow::recentLocalFileUploaded,
                Qt::QueuedConnection);
        connect(dialog, &kxCloudUploadDialog::uploadSucceeded, this,
                [this](const QString& local, const QString& saveName, const kxCloudFileInfo& info) {
                    onCloudCreateUploadDone(local, saveName, cloudFile::fromInfo(info));
                });
        KltServices::Interaction::execDialog(dialog);
    } else if (name.startsWith(QLatin1String("uploadopenfile"))) {
        if (!loggedInIfNeeded())
            return;
        auto* dialog = new kxCloudUploadDialog(CloudCaseFile, this);
        dialog->setFixedFile(getFName(0));
        connect(dialog, &kxCloudUploadDialog::uploadOpenFile, this, &kxQvkMainWindow::moveOpenFileToCloud);
        KltServices::Interaction::execDialog(dialog);
    } else if (name.startsWith(QLatin1String("downloadopenfile"))) {
        if (!loggedInIfNeeded())
            return;
        auto* dialog = new kxCloudDownloadDialog(CloudCaseFile, this);
        dialog->setFixedCloudFile(cloudFile::fromAccFile(getFName(2)).toInfo());
        connect(dialog, &kxCloudDownloadDialog::downloadOpenFile, this, &kxQvkMainWindow::moveOpenFileToLocalRechner);
        KltServices::Interaction::execDialog(dialog);
    } else if (name == QLatin1String("remove")) {
        if (!loggedInIfNeeded())
            return;
        auto* dialog = new kxCloudDownloadDialog(CloudCaseFile, this);
        // Names the open case to the dialog by its store id. For that file
        // moveOpenFileToLocalRechner is the handler, since the window itself has to change over to
        // the local file.
        if (kxNimbraUtils::isNimbraFall(getFName(0)))
            dialog->setOpenCloudFileId(cloudFile::fromAccFile(getFName(2)).fileId);
        connect(dialog, &kxCloudDownloadDialog::downloadedRecentFile, this, &kxQvkMainWindow::recentCloudFileDownloaded,
                Qt::QueuedConnection);
        connect(dialog, &kxCloudDownloadDialog::downloadOpenFile, this, &kxQvkMainWindow::moveOpenFileToLocalRechner);
        KltServices::Interaction::execDialog(dialog);
    } else if (name == QLatin1String("about")) {
        KLT::QuonHelp::call(GlobalInst::instance().Getquon_hlp(), 2, QStringLiteral("tech/nimbra_was_ist_quontavirel.html"));
    } else if (name == QLatin1String("openmytavirel")) {
        // A web application of its own when the settings name one, else
        // the one of the service the cloud talks to: the account's cases
        // when logged in, its front page otherwise.
        QString address = kxOptionsGlobal::getOptionData(QStringLiteral("WebAppUrl"), QStringLiteral("Cloud")).toQString();
        if (address.isEmpty()) {
            QUrl app;
            const kxCloudAccessManager::Error error = cloud()->webAppAddress(app);
            if (!error.isOk()) {
                KltServices::Message::message(this, kx_replaceMacroText(Tavirel, nullptr, nullptr),
                                              QStringLiteral("Ihre Fälle im Browser lassen sich gerade nicht öffnen: %1")
                                                  .arg(KltServices::literalText(error.text())));
                return;
            }
            address = app.toString();
        }
        openWebAddress(address);
    } else if (name == QLatin1String("opentavirel_datenschutz")) {
        openWebAddress(kx_translate(QStringLiteral("NUTZUNGSBEDINGUNGEN_TAVIREL")));
    } else if (name == QLatin1String("opendebug")) {
        QString text;
        cloud()->getDebugInformation(text);  // the token comes masked
        // The window has no parent and is not modal, so the delete-on-close attribute below is
        // what frees it.
        auto* browser = new QTextBrowser;
        browser->setObjectName(QStringLiteral("cloudDebugWindow"));
        browser->setWindowTitle(kx_replaceMacroText(Tavirel, nullptr, nullptr));
        browser->setPlainText(text);
        browser->setAttribute(Qt::WA_DeleteOnClose);
        browser->setMinimumSize(500, 400);
        browser->show();
    } else if (name == QLatin1String("uploadelsterzertifikat")) {
        if (!loggedInIfNeeded())
            return;
        auto* dialog = new kxCloudUploadDialog(CloudElsterCertificate, this);
        KltServices::Interaction::execDialog(dialog);
    } else if (name == QLatin1String("downloadelsterzertifikat")) {
        if (!loggedInIfNeeded())
            return;
        auto* dialog = new kxCloudDownloadDialog(CloudElsterCertificate, this);
        KltServices::Interaction::execDialog(dialog);
    } else {
        KLT_LOG_ASSERT(QStringLiteral("Unbekannter Befehl"));
    }
}

// ---- opening cloud cases

void kxQvkMainWindow::uploadOpenFilesAfterLogin()
{
    // Working copies this installation still holds locked (left by a session
    // without connection) go up before the store's list is trusted; the open
    // case goes up with its close.
    QList<kxCloudFileInfo> locked;
    // Covers all uploads of the loop with the stall question and disconnects on each return.
    kxCloudTimeoutWatch watch(this);
    // A failure stays silent here; both callers load the list themselves right afterwards.
    if (!cloud()->loadFileList(locked, 1, 2).isOk())
        return;
    // Both sides are compared as absolute paths, so a relative or differently written folder does
    // not make the open case look like a leftover copy.
    const QString open = QFileInfo(getFName(0)).absoluteFilePath();
    for (const kxCloudFileInfo& info : locked) {
        const QString working = joined(kxNimbraUtils::cloudFileDirectory(false), cloudFile::fromInfo(info).workingFileName());
        if (QFileInfo(working).absoluteFilePath() == open || !QFileInfo(working).isFile())
            continue;
        // One failed upload is logged and the loop goes on with the next copy. The working copy is
        // not removed in either case, and its lock is not given back here.
        const kxCloudAccessManager::Error error = cloud()->upload(info.fileId, working);
        if (!error.isOk())
            kx_logWarning(QStringLiteral("Cloud: Arbeitskopie %1 nicht hochgeladen: %2").arg(info.fileId).arg(error.text()));
    }
}

// Writes the link between a working copy and its store file into the local list. closeCloudFile
// depends on it: without id and account name it would not recognise the case as owned and would
// refuse the upload.
void kxQvkMainWindow::recordCloudCase(const QString& working, const cloudFile& file, quint32 mode)
{
    kltDateiXml* store = kltDateiXml::instance();
    // With an unusable list nothing is recorded, and the caller goes on without hearing of it.
    if (store->lastError() != 0)
        return;
    // The hash of the path is the key of the entry, so the path is made absolute and given native
    // separators before hashing; another spelling would miss the entry and add a second one.
    const QString path = QDir::toNativeSeparators(QFileInfo(working).absoluteFilePath());
    kltDateiXmlEntry entry = store->getEntryByFilepathHash(kltDateiXmlEntry::hashOf(path));
    if (!entry.isValid())
        entry = kltDateiXmlEntry(path, mode);
    entry.setCloudFileId(file.fileId);
    // The account named by the file wins. The login of the moment fills in only where the file
    // names none, for the name and the id separately.
    entry.setCloudAccountName(file.accountName.isEmpty() ? cloud()->accountName() : file.accountName);
    entry.setCloudAccountId(file.accountId.isEmpty() ? cloud()->accountId() : file.accountId);
    entry.setCloudFileDisplayText(file.fileName);
    store->addEntry(entry);
}

// Expects the working copy on disk. The record is written before loading, so that id and owner are
// known as soon as the case is open.
bool kxQvkMainWindow::openCloudWorkingCopy(quint32 mode, const QString& working, const cloudFile& file)
{
    recordCloudCase(working, file, mode);
    const bool opened = checkFileBeforeLoad(PROGRAM_MODE(mode), working);
    if (!opened)
        KLT_LOG_ASSERT(QStringLiteral("opened: Datei konnte nicht geoeffnet werden"));
    return opened;
}

// Called with the store file already locked and no working copy present. On false the callers give
// back the lock and remove the copy and its descriptor, so this method does no cleanup itself.
bool kxQvkMainWindow::downloadAndOpen(quint32 mode, const kxCloudFileInfo& record, const QString& working)
{
    const cloudFile file = cloudFile::fromInfo(record);
    const kxCloudAccessManager::Error error = cloud()->download(record, working);
    if (error.isOk()) {
        // The descriptor must be in place before the case opens, because the move and download
        // commands read the store id from it.
        file.saveAsAccFile(QFileInfo(working).absolutePath());
        return openCloudWorkingCopy(mode, working, file);
    }
    // Only a file the store holds no content of yet starts as a new case;
    // any other failure opens nothing (and never saves over the store).
    if (error.type() != kxCloudAccessManager::Error::ErrorType::Empty || record.size >= 0)
        return false;
    // Sets up an empty case of the mode and saves it as the working copy; from there it opens by
    // the same road as a downloaded file. A save result other than 0 ends the attempt.
    slotHandleModiSelection(PROGRAM_MODE(mode), cmd::NewFile, kx_getStartcodeForProgrammmode(mode));
    if (KLT::global::kx_sichernDB(working, ProjektIndex::activeIndex()) != 0)
        return false;
    file.saveAsAccFile(QFileInfo(working).absolutePath());
    return openCloudWorkingCopy(mode, working, file);
}

// Opens the file chosen in the open dialog. Leftover copies go up first, then the list is loaded,
// the open cloud case closed, and the wanted file looked up, locked, downloaded and opened. A
// working copy already on disk is opened instead of a download.
void kxQvkMainWindow::nimbraOpenFile(quint32 mode, bool folderExists)
{
    // Declared before the progress object, so it is destroyed after it and the bar is closed by
    // the time the guard ends.
    kxStartcenterReshowGuard guard;
    if (!loggedInIfNeeded()) {
        guard.setReshow(1);
        return;
    }
    CloudProgress progress(canShowBackStageProgress(), QStringLiteral("$TR(TAVIREL)-Dateien werden geprüft..."));
    progress.step(10);
    uploadOpenFilesAfterLogin();
    progress.step(20);
    QList<kxCloudFileInfo> list;
    if (!cloud()->loadFileList(list, 0, 3).isOk()) {
        tellNoConnection();
        guard.setReshow(1);
        return;
    }
    progress.step(10);
    // Closed after the list has arrived: without a connection the method has already returned and
    // the open case stays as it was.
    if (kxNimbraUtils::isNimbraFall(getFName(0)))
        closeCloudFile();

    QWidget* main = kxCommonApplication::commonMainWidget() ? kxCommonApplication::commonMainWidget() : this;
    // The dialog passes its choice through a dynamic property of the main widget. It is read and
    // then cleared at once, so a later command cannot open the same choice again by accident.
    const cloudFile wanted = main->property("CloudFileFromOpenDialog").value<cloudFile>();
    main->setProperty("CloudFileFromOpenDialog", QVariant());

    // An invalid choice, such as an unset property, matches no entry and ends in the not-found
    // branch.
    const auto found = std::find_if(list.cbegin(), list.cend(),
                                    [&](const kxCloudFileInfo& f) { return wanted.isValid() && f.fileId == wanted.fileId; });
    if (found == list.cend()) {
        guard.setReshow(1);
        // A choice that names a different account id is reported as belonging to that account;
        // otherwise the file counts as not found.
        if (!wanted.accountId.isEmpty() && wanted.accountId != cloud()->accountId())
            tellOtherAccount(wanted.humanReadableFileName(), wanted.accountName);
        else
            tell(nullptr, Tavirel, QStringLiteral("Die Datei konnte nicht gefunden werden."));
        return;
    }
    // A copy, because the lock state may be changed below while the loaded list stays as it came.
    kxCloudFileInfo record = *found;
    bool force = false;
    if (record.lockState == 3) {
        if (!shouldCloseFile(record)) {
            guard.setReshow(1);
            return;
        }
        // Changes the local record only; it is the force flag that tells lockFile to take over the
        // old lock after the user agreed.
        record.lockState = 1;
        force = true;
    }
    if (!folderExists)
        return;
    const cloudFile file = cloudFile::fromInfo(record);
    const QString working = joined(kxNimbraUtils::cloudFileDirectory(true), file.workingFileName());
    bool opened = false;
    if (QFileInfo::exists(working)) {
        // A copy from before (changes maybe not uploaded yet): opened as it is, never removed here.
        if (!QFileInfo::exists(working + QStringLiteral(".acc")))
            file.saveAsAccFile(kxNimbraUtils::cloudFileDirectory(true));
        opened = openCloudWorkingCopy(mode, working, file);
        if (!opened)
            cloud()->unlockFile(record);
    } else {
        kxCloudTimeoutWatch watch(this);
        bool lockRefused = false;
        // A file that is already locked from here needs no second lock, just its descriptor. In
        // the other case the lock must succeed before the download starts, so that no copy is
        // edited while another computer holds the file.
        if (record.lockState == 2 && record.lockedFromMe) {
            file.saveAsAccFile(kxNimbraUtils::cloudFileDirectory(true));
        } else if (const auto result = cloud()->lockFile(record, force); !result.isOk()) {
            tellLockFailed(result);
            lockRefused = true;
        }
        if (!lockRefused) {
            progress.step(10, QStringLiteral("Die Datei wird aus $TR(TAVIREL) geladen..."));
            opened = downloadAndOpen(mode, record, working);
            progress.step(40);
            // The login may have been lost during the download, and then the unlock is not tried.
            if (!opened && cloud()->isLoggedIn())
                cloud()->unlockFile(record);
            // Only what this command downloaded goes again.
            if (!opened)
                removeWithDescriptor(working);
        }
    }
    // Catches the failures of both branches: a copy that would not load, a refused lock and a
    // failed download.
    if (!opened)
        guard.setReshow(1);
}

// Opens an entry of the recent files. Without a server it falls back to the working copy on disk;
// with one, the entry is resolved to a store id, by position or by path hash, and then treated
// much like a file from the open dialog.
void kxQvkMainWindow::nimbraOpenLastProject(quint32 mode, const QStringList& arguments, const QString& lastPart,
                                            bool folderExists)
{
    if (!cloud()->isServerAvailable().isOk()) {
        // Offline: the working copy of recent element i, then logged out.
        bool opened = false;
        bool isNumber = false;
        // The recent list counts from 1. A missing or non-numeric argument gives 0 or a false
        // isNumber and selects nothing.
        const int i = arguments.size() == 1 ? arguments.first().toInt(&isNumber, 10) : 0;
        QString file;
        kxOptionGroup recent(QStringLiteral("LastFilesList"), QString());
        if (isNumber && i >= 1 && i <= recent.arraySize())
            file = recent.getOptionData(QStringLiteral("LastFilesListFile"), i).toQString();
        // Only the file name of the entry is used, in lower case, and looked up in the cloud
        // folder: an entry "C:/Alt/4711.EST" leads to "4711.est" there.
        const QString name = QFileInfo(QDir::fromNativeSeparators(file)).fileName().toLower();
        const QString working = joined(kxNimbraUtils::cloudFileDirectory(false), name);
        if (!name.isEmpty() && QFileInfo(working).isFile())
            opened = checkFileBeforeLoad(PROGRAM_MODE(mode), working);
        else
            tellNoConnection();
        if (!opened)
            kx_logInfo(QStringLiteral("Cloud: ohne Verbindung nichts geöffnet"));
        // The session is ended whether or not the copy could be opened.
        cloud()->logout();
        return;
    }
    if (arguments.size() != 1)
        return;

    int wantedId = 0;
    QString fileName, accountName, accountId, displayText;
    // Turns false on the index road when the list is unusable, the position lies outside it or the
    // file name is no number. The command then ends quietly.
    bool valid = true;
    static const QRegularExpression byIndex(QStringLiteral("^openlastproject\\(xmlnodeindex\\:(\\d+)\\)$"));
    static const QRegularExpression byHash(QStringLiteral("^openlastproject\\(([a-f0-9]+)\\)$"));
    kltDateiXml* store = kltDateiXml::instance();
    // The position counts from 0: "openlastproject(xmlnodeindex:3)" means the fourth entry after
    // sorting.
    if (const QRegularExpressionMatch m = byIndex.match(lastPart); m.hasMatch()) {
        const int k = m.captured(1).toInt();
        valid = false;
        if (store->lastError() == 0) {
            QList<kltDateiXmlEntry> entries = store->getEntries(mode, false, 0);
            // The position has a meaning only in this order. A change of the sort arguments would
            // make the same command open another file.
            std::sort(entries.begin(), entries.end(), KLT::FileListSorting(1, 2));
            if (k < entries.size()) {
                const kltDateiXmlEntry& e = entries.at(k);
                const QFileInfo info(QDir::fromNativeSeparators(e.getFilePath()));
                fileName = info.fileName();
                accountName = e.cloudAccountName();
                accountId = e.cloudAccountId();
                // Working copies carry their store id as base name, so "4711.est" gives 4711.
                wantedId = info.completeBaseName().toInt(&valid, 10);
            }
        }
    } else if (const QRegularExpressionMatch h = byHash.match(lastPart); h.hasMatch()) {
        // The hash road takes the id from the record and not from the file name, and it is the one
        // that fills displayText for the notice on another account.
        if (!h.captured(1).isEmpty() && store->lastError() == 0) {
            const kltDateiXmlEntry e = store->getEntryByFilepathHash(h.captured(1));
            wantedId = e.getCloudFileId();
            fileName = cloudFile::idToFileName(wantedId, true, QStringLiteral("EST"));
            accountName = e.cloudAccountName();
            accountId = e.cloudAccountId();
            displayText = QDir::toNativeSeparators(e.cloudFileDisplayText());
        }
    }
    if (!valid)
        return;
    QList<kxCloudFileInfo> list;
    // The result is not looked at, because the list is loaded again below once the open case and
    // the leftover copies have gone up.
    cloud()->loadFileList(list, 0, 3);
    if (!loggedInIfNeeded())
        return;
    CloudProgress progress(canShowBackStageProgress(), QStringLiteral("$TR(TAVIREL)-Dateien werden geprüft..."));
    // Only the wanted case itself is closed here. Its close uploads it and moves the working copy
    // away, so that the copy is fetched anew from the store below.
    if (!fileName.isEmpty() && joined(kxNimbraUtils::cloudFileDirectory(true), fileName) == QDir::toNativeSeparators(getFName(0)))
        closeCloudFile();
    progress.step(10);
    uploadOpenFilesAfterLogin();
    progress.step(20);
    // Loaded afresh, since the close and the uploads may have changed what the store reports about
    // the files.
    cloud()->loadFileList(list, 0, 3);
    progress.step(10);

    bool found = false;
    for (const kxCloudFileInfo& candidate : list) {
        if (candidate.fileId != wantedId)
            continue;
        // Set as soon as the id is in the list, even if opening fails later. Those failures are
        // handled inside the loop, and the not-found notice at the end must not follow them.
        found = true;
        kxCloudFileInfo record = candidate;
        const cloudFile file = cloudFile::fromInfo(record);
        const QString working = joined(kxNimbraUtils::cloudFileDirectory(false), file.workingFileName());
        // The mode comes from the tax type the store holds for the file; the mode of the command
        // goes in as the second argument.
        const quint32 modeForFile = cloudFile::taxTypeToModi(record.taxType, mode);
        if (QFileInfo::exists(working)) {
            if (!QFileInfo::exists(working + QStringLiteral(".acc")))
                file.saveAsAccFile(kxNimbraUtils::cloudFileDirectory(false));
            openCloudWorkingCopy(modeForFile, working, file);
            break;
        }
        bool force = false;
        if (record.lockState == 3) {
            if (!shouldCloseFile(record)) {
                // A guard made just for this refusal; it ends with the return right after the
                // reshow has been requested.
                kxStartcenterReshowGuard reshow;
                reshow.setReshow(1);
                return;
            }
            record.lockState = 1;
            force = true;
        }
        kxCloudTimeoutWatch watch(this);
        bool lockRefused = false;
        kxCloudAccessManager::Error lockResult;
        if (!record.lockedFromMe) {
            lockResult = cloud()->lockFile(record, force);
            lockRefused = !lockResult.isOk();
        } else
            file.saveAsAccFile(kxNimbraUtils::cloudFileDirectory(false));
        bool opened = false;
        if (!lockRefused) {
            progress.step(10, QStringLiteral("Die Datei wird aus $TR(TAVIREL) geladen..."));
            opened = downloadAndOpen(modeForFile, record, working);
            progress.step(40);
            if (!opened && cloud()->isLoggedIn())
                cloud()->unlockFile(record);
            // An existing working copy has already left the loop above, so what is removed here
            // can only stem from this download.
            if (!opened)
                removeWithDescriptor(working);
        } else {
            tellLockFailed(lockResult);
        }
        break;
    }
    if (found)
        return;
    // The account id decides when the record has one, as it says more than a name. The names are
    // compared only for records without an id.
    const bool otherAccount = !accountId.isEmpty() ? accountId != cloud()->accountId()
                                                    : accountName != cloud()->accountName();
    if (otherAccount) {
        if (!displayText.isEmpty())
            tellOtherAccount(displayText, accountName);
    } else {
        tell(nullptr, Tavirel, QStringLiteral("Die Datei konnte nicht gefunden werden."));
    }
}

// Fetches a file for the data transfer into a new case. The store file is only read, so no lock is
// taken and the download goes into a folder of its own, apart from the working copies.
void kxQvkMainWindow::nimbraDue(quint32 mode, bool folderExists)
{
    QList<kxCloudFileInfo> list;
    cloud()->loadFileList(list, 2, 3);
    if (!loggedInIfNeeded())
        return;
    // The first load may have come back empty because nobody was logged in yet; after the login it
    // is tried once more. An account without such files is simply asked twice.
    if (list.isEmpty())
        cloud()->loadFileList(list, 2, 3);
    QWidget* main = kxCommonApplication::commonMainWidget() ? kxCommonApplication::commonMainWidget() : this;
    const cloudFile wanted = main->property("CloudFileFromOpenDialog").value<cloudFile>();
    main->setProperty("CloudFileFromOpenDialog", QVariant());
    if (!wanted.isValid())
        return;
    const auto found = std::find_if(list.cbegin(), list.cend(),
                                    [&](const kxCloudFileInfo& f) { return f.fileId == wanted.fileId; });
    if (found == list.cend() || !folderExists)
        return;
    kxCloudFileInfo record = *found;
    const cloudFile file = cloudFile::fromInfo(record);
    QString path = joined(kxNimbraUtils::cloudDueFileDirectory(true), file.workingFileName());
    if (record.lockState == 3 && !shouldCloseFile(record)) {
        kxStartcenterReshowGuard reshow;
        reshow.setReshow(1);
        return;
    }
    kxCloudTimeoutWatch watch(this);
    const kxCloudAccessManager::Error error = cloud()->download(record, path);
    if (error.isOk()) {
        if (QFileInfo::exists(path)) {
            path = QDir::toNativeSeparators(path);
            // Without the start center the open case is closed by a direct command, so the close
            // has finished before the transfer starts below.
            if (kxOptionsGlobal::getOptionData(QStringLiteral("UseStartcenter"), Private).toInt() == 0) {
                kxCommandEvt close(this, cmd::Close);
                command(&close);
            }
        }
        // These two options tell the transfer that its source is a cloud file and where it lies.
        // They are set without being made persistent, so they do not outlast the session.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("DUE_FROM_NIMBRA"), Private);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QFileInfo(path).absolutePath()),
                                                       QStringLiteral("NIMBRA_DUE_PATH"), Private);
        file.saveAsAccFile(kxNimbraUtils::cloudDueFileDirectory(true));
        startDueAuswahl(PROGRAM_MODE(mode), path);
    } else if (error.type() == kxCloudAccessManager::Error::ErrorType::Empty) {
        // An empty store file is no transfer failure, so the user gets the text of the error
        // itself and not the advice to try again.
        tell(this, Tavirel, KltServices::literalText(error.text()));
    } else {
        tell(this, Tavirel, QStringLiteral("Bei der Datenübernahme ist ein Fehler aufgetreten. Bitte versuchen Sie es erneut."));
    }
}

// ---- moves

void kxQvkMainWindow::moveOpenFileToCloud(QString path)
{
    if (path.isEmpty())
        return;
    // Set at the very end of the successful road; each failure on the way leaves it false and ends
    // in the one common message below.
    bool moved = false;
    // A mode without a cloud tax type gives an empty text, and the move ends as failed before the
    // store is asked for anything.
    const QString taxType = cloudFile::modiToTaxType(KLT::Project::getCurrentModi());
    if (!taxType.isEmpty()) {
        KltServices::WaitCursor wait;
        CloudProgress progress(true, QStringLiteral("Die Datei wird nach $TR(TAVIREL) verschoben..."));
        // getFileId fills this in; a value still at -1 means that the store gave no id, and
        // nothing has to be undone.
        int id = -1;
        cloud()->getFileId(id, path, taxType, true);
        progress.step(20);
        if (id != -1) {
            // Describes the new store entry by hand, because no list contains it yet. The id in it
            // also determines the name of the working copy.
            cloudFile file;
            file.fileId = id;
            file.fileName = QFileInfo(QDir::fromNativeSeparators(path)).completeBaseName();
            file.taxYear = GlobalInst::instance().getSteuerjahr();
            file.accountName = cloud()->accountName();
            file.accountId = cloud()->accountId();
            file.taxType = taxType;
            file.lockState = 2;
            file.lockedFromMe = true;
            // Without the lock the fresh entry is of no use, so it is deleted and no empty file is
            // left behind in the store.
            if (!cloud()->lockFile(file.toInfo()).isOk()) {
                cloud()->deleteFile(id);
            } else {
                const QString newPath = joined(kxNimbraUtils::cloudFileDirectory(true), file.workingFileName());
                kxCloudTimeoutWatch watch(this);
                progress.step(20, QStringLiteral("Die Datei wird hochgeladen..."));
                // Saves the case as it is in memory, including changes not yet in the local file,
                // instead of copying that file.
                const bool saved = KLT::global::kx_sichernDB(newPath, ProjektIndex::activeIndex()) == 0;
                progress.step(10);
                // The upload is not tried when the save failed. Both failures share the same way
                // back.
                if (!saved || !cloud()->upload(id, newPath).isOk()) {
                    // Nothing is lost: the local case stays open and on disk,
                    // the half-made store entry goes again.
                    QFile::remove(newPath);
                    cloud()->unlockFile(file.toInfo());
                    cloud()->deleteFile(id);
                } else {
                    const QString previous = getFName(0);
                    // The old local file goes only after the upload succeeded. The comparison
                    // keeps the new working copy from being deleted when the case was already
                    // stored under that very path.
                    if (QFileInfo(previous).absoluteFilePath() != QFileInfo(newPath).absoluteFilePath())
                        QFile::remove(previous);
                    file.saveAsAccFile(kxNimbraUtils::cloudFileDirectory(true));
                    setFName(newPath);
                    recordCloudCase(newPath, file, KLT::Project::getCurrentModi());
                    setMainCaption();
                    QList<kxCloudFileInfo> list;
                    // Also refreshes the list the manager keeps: closeCloudFile looks the file up
                    // in the last list, and the entry made just now has to be in it.
                    if (!cloud()->loadFileList(list, 0, 3).isOk())
                        KLT_LOG_ASSERT(QStringLiteral("error.type() == kxCloudAccessManager::Error::ErrorType::Ok"));
                    updateLastProject(newPath);
                    refreshStartCenterAfterCloudChange();
                    moved = true;
                }
            }
        }
    }
    if (!moved) {
        tell(nullptr, Tavirel,
             QStringLiteral("Beim Verschieben der Datei ist ein Fehler aufgetreten. Bitte versuchen Sie es erneut."));
        return;
    }
    tell(nullptr, QStringLiteral("Datei verschoben"),
         QStringLiteral("Sie haben die Datei erfolgreich in $TR(TAVIREL) verschoben.<br/><br/>$SEMIBOLD_ON()Datei: "
                        "$SEMIBOLD_OFF()%1<br/><br/>Sie können die Datei jederzeit wieder auf Ihren lokalen Rechner "
                        "verschieben.")
             .arg(KltServices::literalText(path)));
    // Called by name and queued, so the toolbar is refreshed from the event loop after this method
    // has returned.
    QMetaObject::invokeMethod(kxCommonApplication::commonMainWidget() ? kxCommonApplication::commonMainWidget() : this,
                              "updateToolbar", Qt::QueuedConnection);
}

// The reverse of moveOpenFileToCloud: unlock, save locally, delete in the store, then clean up
// here. Until the deletion succeeds each step can be taken back, and the window keeps the cloud
// working copy as its file.
void kxQvkMainWindow::moveOpenFileToLocalRechner(QString target)
{
    if (target.isEmpty())
        return;
    bool moved = false;
    // The descriptor and the working path are read before anything changes, because setFName below
    // replaces the names they come from.
    const cloudFile file = cloudFile::fromAccFile(getFName(2));
    const QString working = getFName(0);
    const kxCloudAccessManager::Error unlocked = file.isValid() ? cloud()->unlockFile(file.toInfo()) : kxCloudAccessManager::Error();
    if (!unlocked.isOk())
        kx_logWarning(QStringLiteral("Cloud: Freigabe der Datei %1 fehlgeschlagen: %2").arg(file.fileId).arg(unlocked.text()));
    if (file.isValid() && unlocked.isOk()) {
        KltServices::WaitCursor wait;
        CloudProgress progress(true, QStringLiteral("Die Datei wird auf Ihren Rechner verschoben..."));
        // The local copy first: the store's copy goes only once the case is
        // safe on this computer.
        const DB_ERROR saved = KLT::global::kx_sichernDB(QDir::fromNativeSeparators(target), ProjektIndex::activeIndex());
        progress.step(50, QStringLiteral("Die Datei wird aus $TR(TAVIREL) entfernt..."));
        if (saved != 0) {
            kx_logWarning(QStringLiteral("Cloud: lokale Sicherung nach %1 fehlgeschlagen (%2)").arg(target).arg(saved));
            // The case stays a cloud case, so the lock given up at the start is taken again.
            cloud()->lockFile(file.toInfo());
        } else if (!cloud()->deleteFile(file.fileId).isOk()) {
            // The store still has its copy, so the file is locked again and the new local one
            // removed; otherwise the case would exist in two places.
            cloud()->lockFile(file.toInfo());
            QFile::remove(QDir::fromNativeSeparators(target));
        } else {
            removeWithDescriptor(working);
            // Removes the backup an earlier close may have left. It is found again because the
            // same function builds the name from the working file and the id.
            QFile::remove(joined(kxNimbraUtils::cloudBackupFileDirectory(true),
                                 kxCloudHooks::sicherungsFileName(working, file.fileId)));
            kltDateiXml* store = kltDateiXml::instance();
            if (store->lastError() == 0) {
                for (const kltDateiXmlEntry& e : store->getEntries(0, false, 0)) {
                    if (e.getCloudFileId() == file.fileId) {
                        store->deleteEntry(e);
                        // Leaves the loop after the first hit, so one entry with this id is
                        // deleted.
                        break;
                    }
                }
            }
            setFName(QDir::fromNativeSeparators(target));
            setMainCaption();
            updateLastProject(QDir::fromNativeSeparators(target));
            refreshStartCenterAfterCloudChange();
            moved = true;
        }
    }
    if (!moved) {
        tell(nullptr, Tavirel,
             QStringLiteral("Beim Verschieben der Datei ist ein Fehler aufgetreten. Bitte versuchen Sie es erneut."));
        return;
    }
    const QFileInfo info(QDir::fromNativeSeparators(target));
    tell(nullptr, QStringLiteral("Datei verschoben"),
         QStringLiteral("Sie haben die Datei auf Ihrem lokalen Rechner gespeichert. Dadurch steht sie in QUON "
                        "$TR(TAVIREL) nicht mehr zur Verfügung.<br/>")
             + QStringLiteral("<table><tr><td>Datei:</td><td>$SEMIBOLD_ON()%1$SEMIBOLD_OFF()</td></tr>")
                   .arg(KltServices::literalText(info.fileName()))
             + QStringLiteral("<tr><td>Verzeichnis:</td><td>$SEMIBOLD_ON()%1$SEMIBOLD_OFF()</td></tr></table><br/><br/>")
                   .arg(KltServices::literalText(QDir::toNativeSeparators(info.absolutePath())))
             + QStringLiteral("Sie können die Datei jederzeit wieder in $TR(TAVIREL) verschieben."));
    QMetaObject::invokeMethod(kxCommonApplication::commonMainWidget() ? kxCommonApplication::commonMainWidget() : this,
                              "updateToolbar", Qt::QueuedConnection);
}

// Redirects the recent entry of an uploaded local file to its cloud copy. The entry is changed in
// place and keeps its position; when no entry matches, nothing is written and no signal is sent.
void kxQvkMainWindow::onCloudCreateUploadDone(const QString& localFilePath, const QString& cloudSaveName,
                                              const cloudFile& file)
{
    const QString path = QDir::toNativeSeparators(localFilePath);
    if (path.isEmpty() || cloudSaveName.isEmpty())
        KLT_LOG_ASSERT(QStringLiteral("onCloudCreateUploadDone: !cpyLocalFilePath.isEmpty() && !cpyCloudSaveName.isEmpty()"));
    kxOptionGroup recent(QStringLiteral("LastFilesList"), QString());
    for (int i = 1; i <= recent.arraySize(); ++i) {
        const QString element = QDir::toNativeSeparators(recent.getOptionData(QStringLiteral("LastFilesListFile"), i).toQString());
        // Separators and letter case are evened out first, so on Windows "C:/Faelle/A.est" finds
        // the entry "c:\faelle\a.est".
        if (element.toLower() != path.toLower())
            continue;
        recent.setOptionData(QStringLiteral("LastFilesListFile"), i,
                             DatenTyp(joined(kxNimbraUtils::cloudFileDirectory(false), cloudSaveName)));
        recent.setOptionData(QStringLiteral("LastFilesListNimbraId"), i, DatenTyp(file.fileId));
        recent.setOptionData(QStringLiteral("LastFilesListSaveUser"), i, DatenTyp(file.accountName));
        recent.setOptionData(QStringLiteral("LastFilesListSaveUserId"), i, DatenTyp(file.accountId));
        recent.setOptionData(QStringLiteral("LastFilesListNimbraFall"), i, DatenTyp(1));
        // Written and reloaded before the signal, so that receivers already read the new entry.
        recent.write();
        kltDateiXml::instance()->reload();
        emit localFileMovedToCloud();
        return;
    }
}

void kxQvkMainWindow::refreshStartCenterAfterCloudChange()
{
    // Queued and called by name; without a start center there is nothing to refresh.
    if (m_startcenterWindow)
        QMetaObject::invokeMethod(m_startcenterWindow, "optionsChanged", Qt::QueuedConnection);
}

// ---- logout and login state

void kxQvkMainWindow::logoutCloudStep1()
{
    // The first half of the logout closes an open cloud case while the login still holds, as the
    // upload needs it. The second half follows through the signal and does the logout itself.
    if (!cloud()->isLoggedIn())
        return;
    if (kxNimbraUtils::isNimbraFall(getFName(0))) {
        kxCommandEvt close(this, cmd::Close);
        command(&close);
    }
    emit logoutCloudStep1Finished();
}

void kxQvkMainWindow::logoutCloudStep2()
{
    // Asked again because the close in step one may already have logged out, as closeCloudFile
    // does after a failed upload.
    if (cloud()->isLoggedIn())
        cloud()->logout();
}

void kxQvkMainWindow::onCloudUserLoginStateChanged()
{
    if (!kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"))) {
        refreshStartCenterAfterCloudChange();
        updateTavirelButton();
    }
    // The document box keeps no downloads of an account that logged out;
    // its downloads live only while its dialogs are open, so nothing stays.
}

void kxQvkMainWindow::updateTavirelButton()
{
    if (!m_ribbon)
        return;
    const bool active = kxNimbraUtils::isCloudActive();
    // The button shows the account name while logged in and the expanded service name otherwise.
    const QString text = cloud()->isLoggedIn() ? cloud()->accountName() : kx_replaceMacroText(Tavirel, nullptr, nullptr);
    m_ribbon->setTavirelButton(active, text);
}

void kxQvkMainWindow::showCloudRibbonFlyout(const QRect& rectangle)
{
    if (!cloud()->isLoggedIn()) {
        kxCloudLoginDialog::showIfNeed(this);
        return;
    }
    QWidget* ribbonWidget = m_ribbon ? static_cast<QWidget*>(m_ribbon) : this;
    // The rectangle comes in the ribbon's own coordinates and the flyout is placed on the screen,
    // so its corner is mapped and its size kept.
    const QRect anchor(ribbonWidget->mapToGlobal(rectangle.topLeft()), rectangle.size());
    auto* flyout = new KLT::CloudRibbonFlyout(ribbonWidget, anchor, 0, this);
    flyout->setAttribute(Qt::WA_DeleteOnClose);
    flyout->setPointerPosition(18);
    // Queued, so the flyout finishes handling its click before the logout starts closing a case.
    connect(flyout, &KLT::CloudRibbonFlyout::logoutClicked, this, &kxQvkMainWindow::logoutCloudStep1,
            Qt::QueuedConnection);
    flyout->showFlyout();
}

void kxQvkMainWindow::showCloudServerConfig()
{
    // Also without an address: this is where the user sets the first one.
    KltServices::DarkenWidgetRAII darken;
    kxCloudServerDlg dialog(nullptr);
    dialog.setWindowModality(Qt::WindowModal);
    KltServices::Interaction::execDialog(&dialog);
}

void kxQvkMainWindow::connectCloudSignals()
{
    // Makes repeated calls harmless: a second set of connections would run each slot twice per
    // signal.
    if (m_cloudSignalsConnected)
        return;
    m_cloudSignalsConnected = true;
    // Queued, so step two runs from the event loop after step one and its close command have
    // returned.
    connect(this, &kxQvkMainWindow::logoutCloudStep1Finished, this, &kxQvkMainWindow::logoutCloudStep2,
            Qt::QueuedConnection);
    connect(cloud(), &kxCloudAccessManager::userLoggedIn, this, &kxQvkMainWindow::onCloudUserLoginStateChanged,
            Qt::QueuedConnection);
    connect(cloud(), &kxCloudAccessManager::userLoggedOut, this, &kxQvkMainWindow::onCloudUserLoginStateChanged,
            Qt::QueuedConnection);
}

// ---- a stalled transfer

void kxQvkMainWindow::cloudTimeout(QNetworkReply* reply, QTimer* timer)
{
    // The question runs its own event loop, in which the transfer can end and delete both objects.
    // The guarded pointers turn null then, and each later use checks them.
    const QPointer<QNetworkReply> replyAlive(reply);
    const QPointer<QTimer> timerAlive(timer);
    const QString title = kx_replaceMacroText(Tavirel, nullptr, nullptr);
    const QString text = kx_replaceMacroText(
        QStringLiteral("Die Verbindung zu $TR(TAVIREL) wurde unterbrochen. Möchten Sie die Übertragung fortsetzen?"),
        nullptr, nullptr);
    KltServices::Interaction::Question question;
    question.kind = KltServices::Interaction::Kind::Message;
    question.title = title;
    question.text = text;
    question.buttons = QStringList{KLT::DialogButton::text(KLT::DialogButton::Yes), KLT::DialogButton::text(KLT::DialogButton::No)};
    const KltServices::Interaction::Answer answer = KltServices::Interaction::ask(question, [&] {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
        QPushButton* yes = box.addButton(question.buttons.at(0), QMessageBox::YesRole);
        box.addButton(question.buttons.at(1), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // The question closes itself when the transfer ends meanwhile.
        if (replyAlive)
            connect(replyAlive.data(), &QObject::destroyed, &box, &QDialog::reject);
        box.exec();
        // The index follows the order of question.buttons: 0 for yes, 1 for no. With no button
        // clicked it is -1, which becomes an answer of none.
        const int index = box.clickedButton() == yes ? 0 : (box.clickedButton() ? 1 : -1);
        return index < 0 ? KltServices::Interaction::Answer::none() : KltServices::Interaction::Answer::button(index);
    });
    // Closed without a button (Escape) counts as going on.
    const bool no = answer.accepted && answer.index == 1;
    if (no) {
        // Through the client, so the transfer answers "abgebrochen".
        cloud()->abort();
        // Checked after the manager's abort, which may already have ended or deleted the reply.
        if (replyAlive && replyAlive->isRunning())
            replyAlive->abort();
    } else if (timerAlive) {
        // Starts the stall timer anew, so that another standstill brings the question up again.
        timerAlive->start();
    }
}

// Start center of the main window: showing, hiding and closing it, the
// command strings its buttons, links and the open dialog send, and the open
// dialog for callers.
#include <mainapp/casefiles/casesave.h>
#include <mainapp/casefiles/filenameproposal.h>
#include <mainapp/casefiles/fileproperties.h>
#include <mainapp/caseopen/lastprojects.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/modes/eurstartassi.h>
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/startcenterwindow/backstagecommand.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <mainapp/window/windowplace.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/core/translation.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/desktop.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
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

bool useOwnStartCenter()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("UseStartcenter"), Private).toInt() != 0;
}

bool hasMethod(QObject* object, const char* signature)
{
    return object && object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

void setOpenFileOption(const QString& path)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(path), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), Private);
}

// A case is open once the roads that create or open one have cleared
// Private/KeinFallAngelegt; the program's end sets it again.
bool caseIsOpen()
{
    const kxOption* none = kxOptionsGlobal::getOption(QStringLiteral("KeinFallAngelegt"), Private);
    return none && !none->data().isNull() && none->data().toInt() == 0;
}

// After a request that may create or open a case, and once the commands it
// queued have run: a case that is now open replaces the start center by the
// main window. A new case counts as open by KeinFallAngelegt, an opened one
// by the file name the open leaves (a failed open clears it). A request that
// was cancelled or failed leaves the start center where it is.
enum class CaseCheck { Created, Opened };
void leaveStartCenterOnceCaseIsOpen(kxQvkMainWindow* window, CaseCheck check)
{
    QPointer<kxQvkMainWindow> guard(window);
    QMetaObject::invokeMethod(
        window,
        [guard, check] {
            if (!guard || !useOwnStartCenter())
                return;
            if (check == CaseCheck::Created ? !caseIsOpen() : guard->getFName(0).isEmpty())
                return;
            QWidget* startCenter = guard->startCenter();
            if (startCenter && startCenter->isVisible())
                guard->closeBackStage(QString());
        },
        Qt::QueuedConnection);
}

// The program's case files for the file choosers: every extension of the mode
// table once, named by the first mode that uses it, all of them combined first.
QStringList caseFileOpenTypes(int)
{
    QStringList patterns;
    QStringList types;
    for (int bit = 0; bit < 32; ++bit) {
        const quint32 mode = 1u << bit;
        const QString pattern = QLatin1Char('*') + CaseFileNames::extensionWithPoint(mode);
        if (patterns.contains(pattern))
            continue;
        QString title = StartCenterRules::modeTitle(mode);
        if (title.isEmpty())
            title = CaseFileNames::shortDescription(mode, 0).section(QLatin1Char(' '), 0, 0);
        if (title.isEmpty())
            continue;
        patterns << pattern;
        types << QStringLiteral("%1 (%2)").arg(title, pattern);
    }
    types.prepend(QStringLiteral("Steuerfälle (%1)").arg(patterns.join(QLatin1Char(' '))));
    return types;
}

// The folder the file chooser of "OeffnenWeitere" starts in: the folder the
// open dialog handed over, else the folder of the last case, else the save
// folder, else home.
QString chooserStartFolder(const QString& fromOpenDialog)
{
    const QString handed = fromOpenDialog.trimmed();
    if (!handed.isEmpty() && QFileInfo(handed).isDir())
        return handed;
    const QString last = QuonIni().getString(QStringLiteral("LastProject"));
    if (!last.isEmpty() && QFileInfo(last).absoluteDir().exists())
        return QFileInfo(last).absolutePath();
    const QString saveDir = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString();
    if (!saveDir.isEmpty() && QDir(saveDir).exists())
        return saveDir;
    return QDir::homePath();
}
} // namespace

// ---- visibility

void kxQvkMainWindow::registerBackstageDialogs()
{
    // The platform's own start pages are not built; the program's start
    // center (UseStartcenter) is the one in use.
    if (!kxOptionsGlobal::isProg(QStringLiteral("*VK*")) && !kxOptionsGlobal::isProg(QStringLiteral("*FK*")))
        KLT_LOG_ASSERT(QStringLiteral("Edition nicht behandelt: %1").arg(kxOptionsGlobal::edition()));
    // The file choosers of the start center and the open dialog offer the
    // program's case files.
    kxCommonApplication::setFileOpenTypesProvider(&caseFileOpenTypes);
    // A case file that became the open one (from the start center's tiles,
    // its open dialog or a file chooser) leads into the main window.
    connect(this, &kxProjectMainWindow::fileNameChanged, this, [this](const QString& path) {
        if (!path.isEmpty())
            leaveStartCenterOnceCaseIsOpen(this, CaseCheck::Opened);
    });
}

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
    hide();
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("KLT_StartCenter"))
            continue;
        if (m_startcenterWindow && m_startcenterWindow != w)
            KLT_LOG_ASSERT(QStringLiteral("m_StartCenter == nullptr || m_StartCenter == ( *i )"));
        found = w;
    }
    if (!m_startcenterWindow || found != m_startcenterWindow) {
        if (m_startcenterWindow) {
            KLT_LOG_ASSERT(QStringLiteral("m_StartCenter Startcenter belegt Speicher, ist aber nicht in WidgetListe"));
            delete m_startcenterWindow.data();
        }
        syncRecentFiles();
        m_startcenterWindow = new KLT_StartCenter(this, Qt::WindowFlags());
    }
    m_startcenterWindow->show();
    emit backstageShown();
}

void kxQvkMainWindow::showBackStageQueued()
{
    QMetaObject::invokeMethod(this, "showBackStage", Qt::QueuedConnection);
}

void kxQvkMainWindow::hideBackStage()
{
    // The start center gives way to the case; a middle without a page shows
    // the default page of the case.
    closeBackStage(QString());
    showCasePage();
}

void kxQvkMainWindow::closeBackStage()
{
    closeBackStage(QString());
}

void kxQvkMainWindow::closeBackStage(const QString&)
{
    if (useOwnStartCenter()) {
        if (m_startcenterWindow) {
            m_startcenterWindow->setVisible(false);
            delete m_startcenterWindow.data();
        }
        // The main window takes the start center's place in front.
        if (!isVisible())
            show();
        raise();
        activateWindow();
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
    kxSteuerMainWindow::closeEvent(event);
    if (!event->isAccepted()) {
        if (hadStartCenter)
            showBackStageQueued();
        return;
    }
    if (kxCommonApplication::commonMainWidget() != this)
        return;
    // Size and place for the next start; started by the association
    // platform, the window is the platform's to place.
    if (!isAssociationMode())
        QuonWindowPlace::save(this);
    // The case is closed with the program (the application ends its loop on
    // this accepted close): the next start begins without one.
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("KeinFallAngelegt"), Private);
}

bool kxQvkMainWindow::canShowBackStageProgress()
{
    // The start center is the surface the user sees, and no other work
    // shows the main progress bar already.
    return m_startcenterWindow && m_startcenterWindow->isVisible() && !kxMainProgressBar::isVisible();
}

// ---- recent files

void kxQvkMainWindow::recordRecentFile(const QString& path)
{
    // The cash-basis assistant's working file is no case of the user's.
    if (path.isEmpty() || !QFileInfo::exists(path) || m_eurStart || EurStart::isTemporaryFile(path))
        return;
    const DateiFabrik::VarkelProjectInfo info(path, false);
    if (info.getErrorValue(CaseFile::AlsFall) != 0 && info.getErrorValue(CaseFile::AlsFall) != -7)
        return;
    kltDateiXml::instance()->touchFile(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                       info.getModiToLoadWith());
}

void kxQvkMainWindow::syncRecentFiles()
{
    // Files of the menu's last-project list that the store does not hold yet
    // join it at its end, oldest last.
    kltDateiXml* store = kltDateiXml::instance();
    if (store->lastError() != 0)
        return;
    const QStringList files = LastProjects::entries();
    for (int i = files.size() - 1; i >= 0; --i) {
        const QString path = QDir::toNativeSeparators(QFileInfo(files.at(i)).absoluteFilePath());
        if (!QFileInfo::exists(path) || EurStart::isTemporaryFile(path)
            || store->getEntryByFilepathHash(kltDateiXmlEntry::hashOf(path)).isValid())
            continue;
        kltDateiXmlEntry entry(path, DateiFabrik::VarkelProjectInfo(path, false).getModiToLoadWith());
        entry.setLastModified(QFileInfo(path).lastModified());
        store->addEntry(entry);
    }
}

void kxQvkMainWindow::deleteRecentFile(const QString& key)
{
    kxOptionUI* question = kxOptionsGlobal::getOptionUI(QStringLiteral("BackstageLoescheZuletztVerwendet"), QString());
    if (question && !question->dontAskAgain()) {
        KltServices::Message box(this, question->title(), question->text(),
                                 KLT::DialogButton::Yes | KLT::DialogButton::No, KLT::DialogButton::Yes);
        box.setCheckbox(QStringLiteral("Nicht mehr fragen"));
        if (box.exec() == int(KLT::DialogButton::No))
            return;
        if (box.isChecked()) {
            question->setDontAskAgain(true);
            question->write();
        }
    }
    kltDateiXml* store = kltDateiXml::instance();
    const kltDateiXmlEntry entry = store->getEntryByFilepathHash(key);
    if (!entry.isValid())
        return;
    store->deleteEntry(entry);
    // The menu's list would bring it back; it goes there too.
    LastProjects::remove(entry.getFilePath());
    if (auto* window = qobject_cast<KLT_StartCenter*>(m_startcenterWindow.data()))
        window->startCenterWidget()->rebuildFileButtonWidget();
}

void kxQvkMainWindow::showRecentFileProperties(const QString& key, bool lastYear)
{
    if (key.isEmpty())
        return;
    kltDateiXml* store = lastYear ? kltDateiXml::instanceLastYear() : kltDateiXml::instance();
    if (!store)
        return;
    const kltDateiXmlEntry entry = store->getEntryByFilepathHash(key);
    const QString path = entry.isValid() ? entry.getFilePath() : QString();
    if (path.isEmpty())
        return;
    // The properties from the file's front; a file that cannot be read shows nothing.
    FilePropertiesDict properties;
    if (FallInfo::StoreIntoDictExt(path, &properties) == 0)
        return;
    const bool otherFile = lastYear || QFileInfo(path) != QFileInfo(getFName(0));
    kx_showFallEigenschaften(&properties, false, 0, 0, this, true, otherFile, path);
}

// ---- command strings

void kxQvkMainWindow::backstageAction(QString command)
{
    kxStartcenterReshowGuard guard;
    const bool chooserRule = (KLT::global::kx_getTestFlags() & 4)
        && (KltServices::Desktop::keyboardModifiers() & Qt::ControlModifier);
    const BackstageCommand c =
        BackstageCommand::parse(command, kxOptionsGlobal::isProg(QStringLiteral("VK_ORSTEUER")), chooserRule);
    switch (c.kind) {
    case BackstageCommand::Kind::Nimbra:
        nimbraAction(command);
        break;
    case BackstageCommand::Kind::ShowVideo:
        if (c.video > 0) {
            QWidget* main = kxCommonApplication::commonMainWidget();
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
        showRecentFileProperties(c.key, c.action == A::DueEigenschaften);
        break;
    case A::New:
        slotHandleModiSelection(mode, cmd::NewFile, QString());
        leaveStartCenterOnceCaseIsOpen(this, CaseCheck::Created);
        if (c.mode == EUE && KLT::Project::isModiActive(EUE)) {
            // A new cash book starts with the start assistant (name, year, chart, VAT).
            setProperty("eurAssiCalled", true);
            QMetaObject::invokeMethod(this, "startEurAssistant", Qt::QueuedConnection);
        } else if (KLT::Project::isModiActive(GEF_ONLY)) {
            setProperty("gefAssiCalled", true);
            KLT::global::PostQtWmCommand(*this, 1353, 0u);
        }
        break;
    case A::NewVaSt:
        setProperty("newvast", true);
        setProperty("newvast_started_Form_Backstage", true);
        slotHandleModiSelection(mode, cmd::NewFile, QString());
        break;
    case A::Start:
        slotHandleModiSelection(mode, 1293, QString());
        break;
    case A::Stapel:
        slotHandleModiSelection(mode, cmd::BatchTakeover, QString());
        break;
    case A::Musterfall:
        slotHandleModiSelection(mode, 1304, QString());
        break;
    case A::WorkshopDateiFinden:
        kxLinkAction::getSingleInstanz()->doLinkAction(kx_translate(QStringLiteral("WORKSHOP_WIE_FINDE_ICH")));
        break;
    case A::ImportKasse: {
        const DatenTyp none = kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), Private);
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
        startDueAuswahl(mode, QString());
        break;
    case A::OeffnenWeitere:
        openOtherFileFromStartCenter(c.mode, guard);
        break;
    case A::DueProject:
        takeOverFromLastYearFile(mode, c.key);
        break;
    case A::None:
        break;
    }
}

void kxQvkMainWindow::openOtherFileFromStartCenter(quint32 mode, kxStartcenterReshowGuard& guard)
{
    constexpr quint32 AnyFileType = 0x80000000u;
    setOpenFileOption(QString());
    const quint32 savedAvailable = KLT::Project::getAvailibleModi();
    const quint32 savedCurrent = KLT::Project::getCurrentModi();
    auto restoreModes = [&] {
        KLT::Project::setAvailibleModi(savedAvailable);
        KLT::Project::setCurrentModi(savedCurrent);
    };
    if (mode == AnyFileType)
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ShowAllFileTypes"), Private);
    else
        KLT::Project::setAvailibleModi(mode);
    KLT::Project::setCurrentModi(PROGRAM_MODE(mode));

    // A file the takeover choice picked beforehand is used once.
    QString path;
    const QString chosenBefore = QStringLiteral("DatenuebernahmeDateiVomAktuellenJahrAusProgrammAuswahl");
    if (kxOptionsGlobal::getOption(chosenBefore, Private)) {
        path = kxOptionsGlobal::getOptionData(chosenBefore, Private).toQString();
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), chosenBefore, Private);
    }
    if (path.isEmpty()) {
        const QString fromOpenDialog = property("PathFromOpenDialog").toString();
        path = KltServices::Interaction::getOpenFileName(this, QStringLiteral("Fall öffnen"),
                                                         chooserStartFolder(fromOpenDialog),
                                                         kxCommonApplication::fileOpenFilter(1));
        setProperty("PathFromOpenDialog", QVariant());
        if (path.isEmpty()) {
            guard.setReshow(1);
            // Started from the open dialog's folder page: the dialog comes back there.
            if (!fromOpenDialog.isEmpty()) {
                showOpenDialogFromStartCenter(PROGRAM_MODE(mode), OpenDialog::Open);
                if (auto* dialog = qobject_cast<OpenDialog*>(m_startcenterOpenDialog.data()))
                    dialog->selectStartPage();
            }
        }
    }
    auto drop = [&](DB_ERROR error) {
        if (error != 0)
            CaseSave::showIoError(this, error);
        path.clear();
        guard.setReshow(1);
    };
    if (!path.isEmpty() && mode != AnyFileType) {
        const DateiFabrik::VarkelProjectInfo header(path, false);
        const DB_ERROR error = header.getErrorValue(CaseFile::AlsFall);
        const int programYear = GlobalInst::instance().getSteuerjahr();
        const bool laterYear = programYear > 0 && header.header().steuerjahr > programYear;
        const quint32 fileMode = header.getModiToLoadWith();
        if (error == CaseFile::ErrWrongKind && fileMode != 0 && (savedAvailable & fileMode) == fileMode) {
            // A case of another mode of this program opens in its own mode.
        } else if ((error == CaseFile::ErrTaxYear || error == CaseFile::ErrNewerFormat) && laterYear) {
            // Written by next year's version: offered to that program when it is installed.
            if (openInNextYearProgramm(path)) {
                setFName(QString());
                if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
                    steuer->ClearSichernNoetig();
                slotHandleModiSelection(KEIN_MODUS, cmd::Close, QString());
                if (QWidget* main = kxCommonApplication::commonMainWidget())
                    main->setProperty("fromBackstage", QStringLiteral("1"));
                path.clear();
            } else {
                drop(error);
            }
        } else if (error != 0 && error != CaseFile::ErrPreviousYear) {
            // A previous-year file gets its own refusal below.
            drop(error);
        }
    }
    kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("ShowAllFileTypes"), Private);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        restoreModes();
        return;
    }
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const DateiFabrik::VarkelProjectInfo header(path, false);
    if (header.getErrorValue(CaseFile::AlsFall) == -6) {
        kltMessageError(this,
                        QStringLiteral("Die Datei %1 kann nicht geladen werden, da es sich um eine Vorjahresdatei "
                                       "handelt. Bitte benutzen Sie die Datenübernahme um die Daten aus dieser "
                                       "Vorjahresdatei in eine neue Datei zu übernehmen.")
                            .arg(KltServices::literalText(path)),
                        false, QStringLiteral("Fehler"));
        restoreModes();
        guard.setReshow(1);
        return;
    }
    const quint32 fileMode = header.getModiToLoadWith();
    const quint32 openIn = (fileMode & 1u) ? 1u : fileMode;
    restoreModes();
    QuonIni().writeString(QStringLiteral("LastProject"), path);
    setOpenFileOption(path);
    slotHandleModiSelection(PROGRAM_MODE(openIn), cmd::ModeSelection, QStringLiteral("NOTAVAILABLE"));
}

void kxQvkMainWindow::runBackstagePageCommand(const BackstageCommand& c)
{
    using P = BackstageCommand::Page;
    switch (c.page) {
    case P::ShowLast:
        // Marks the start center's info page as the one it shows next.
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            main->setProperty("kxBackstageZuletzt", QStringLiteral("Info"));
        break;
    case P::LastDlg:
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            QMetaObject::invokeMethod(main, "updateToolbar", Qt::QueuedConnection);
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
    if (m_startcenterOpenDialog)
        m_startcenterOpenDialog->deleteLater();
    auto* dialog = new OpenDialog(mode, OpenDialog::Type(type), this);
    m_startcenterOpenDialog = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void kxQvkMainWindow::openLastProjectFromStartCenter(PROGRAM_MODE mode, const QString& key,
                                                     kxStartcenterReshowGuard& guard)
{
    setOpenFileOption(QString());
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
        kltMessageError(this, QStringLiteral("Die Datei %1 existiert nicht.").arg(KltServices::literalText(path)), false, QStringLiteral("Fehler"));
        if (auto* window = qobject_cast<KLT_StartCenter*>(m_startcenterWindow.data()))
            window->startCenterWidget()->rebuildFileButtonWidget();
        return;
    }
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());

    quint32 modes = mode;
    if (kxOptionsGlobal::isProg(QStringLiteral("FK*")) || kxOptionsGlobal::isProg(QStringLiteral("*FK*")))
        modes = 0x4034b8b;
    else if (kxOptionsGlobal::isProg(QStringLiteral("VK_ORSTEUER")))
        modes = 0x41b5f8b;
    const quint32 savedAvailable = KLT::Project::getAvailibleModi();
    const quint32 savedCurrent = KLT::Project::getCurrentModi();
    KLT::Project::setAvailibleModi(modes);
    KLT::Project::setCurrentModi(mode);
    const DB_ERROR error = DateiFabrik::VarkelProjectInfo(path, false).getErrorValue(CaseFile::AlsFall);
    KLT::Project::setAvailibleModi(savedAvailable);
    KLT::Project::setCurrentModi(savedCurrent);

    const bool tester = KLT::global::kx_getTestFlags() & 4;
    if (error != 0 && error != -11 && !(error == -16 && tester)) {
        CaseSave::showIoError(this, error);
        guard.setReshow(1);
        return;
    }
    kx_logInfo(QStringLiteral("Startcenter: zuletzt verwendete Datei %1").arg(path));
    setOpenFileOption(path);
    QuonIni().writeString(QStringLiteral("LastProject"), path);
    slotHandleModiSelection(mode, cmd::ModeSelection, QStringLiteral("NOTAVAILABLE"));
}

// ---- open dialog for callers

void kxQvkMainWindow::runOpenDialog(QString& path, const PROGRAM_MODE& mode, bool takeover, const QString& title)
{
    const PROGRAM_MODE m = mode == 0 ? KLT::Project::getCurrentModi() : mode;
    OpenDialog dialog(m, takeover ? OpenDialog::TakeoverForCaller : OpenDialog::OpenForCaller, this);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    if (KltServices::Interaction::execDialog(&dialog) == QDialog::Accepted)
        path = dialog.ergebnis();
}

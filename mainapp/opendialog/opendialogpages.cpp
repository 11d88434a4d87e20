/*
 * Supplies the lists and pages of the open dialog and turns a click into a result. OpenDialogLists
 * collects, filters and trims entries; the pages build their widgets on construction, except that
 * the cloud files wait for loadFiles. A click either emits a signal with the chosen path or
 * folder, or stores the choice in options and in dynamic properties of the main widget and then
 * asks for an action by slot name. What the receiver needs is stored before that request goes out,
 * and canClose tells the dialog to close.
 */
#include "opendialogpages.h"

#include <mainapp/startcenterwindow/cloudfile.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/globalinst.h>
#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/system/log.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/overviewbutton.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString Private = QStringLiteral("Private");

// May be null and need not be a project window. That is enough for setting properties and for
// calling backstageAction by name.
QWidget* mainWidget()
{
    return kxCommonApplication::commonMainWidget();
}
// The program's main window: the main widget when it is a project window.
kxProjectMainWindow* mainWindow()
{
    return qobject_cast<kxProjectMainWindow*>(kxCommonApplication::commonMainWidget());
}

QLabel* titleLabel(const QString& text, QWidget* parent, int indent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(KLT::Font::normal(6));
    label->setIndent(indent);
    return label;
}

// The slot is looked up by name at run time, so a changed signature shows up only in this log
// entry and not when compiling. For a queued call, success means no more than that the request was
// posted.
void requestModeSwitch(QWidget* main, PROGRAM_MODE mode, unsigned long command, Qt::ConnectionType type)
{
    if (!QMetaObject::invokeMethod(main, "slotHandleModiSelection", type, Q_ARG(PROGRAM_MODE, mode),
                                   Q_ARG(unsigned long, command), Q_ARG(QString, QStringLiteral("NOTAVAILABLE"))))
        KLT_LOG_ASSERT(QStringLiteral("slotHandleModiSelection nicht erreichbar"));
}

// OpenDialog::openFileDialog reads the same key to find its start folder.
void writeLastProject(const QString& file)
{
    QuonIni ini;
    ini.writeString(QStringLiteral("LastProject"), file);
}

// Callers that want a path back cannot use a cloud entry, so only entries with cloud id 0 stay, in
// their old order.
QList<kltDateiXmlEntry> localOnly(const QList<kltDateiXmlEntry>& entries)
{
    QList<kltDateiXmlEntry> kept;
    for (const auto& e : entries)
        if (e.getCloudFileId() == 0)
            kept.append(e);
    return kept;
}
} // namespace

// ---- lists

namespace OpenDialogLists {

// Cloud entries are removed before the list is cut, otherwise they would use up places that local
// files could fill. A list shorter than MaxEntries passes through mid() whole.
QList<kltDateiXmlEntry> recentList(int type, quint32 mode)
{
    kltDateiXml* store = kltDateiXml::instance();
    if (store->lastError() != 0)
        return {};
    QList<kltDateiXmlEntry> list = store->getEntries(mode, false, 0);
    if (type == 1)
        list = localOnly(list);
    return list.mid(0, MaxEntries);
}

// Starts with the mode's own entries from last year and adds those of related modes. An error in
// last year's store ends the search with an empty list; an error in the current store only leaves
// out its share.
QList<kltDateiXmlEntry> previousYearList(int type, quint32 mode)
{
    kltDateiXml* last = kltDateiXml::instanceLastYear();
    kltDateiXml* current = kltDateiXml::instance();
    if (last->lastError() != 0)
        return {};
    QList<kltDateiXmlEntry> list = last->getEntries(mode, false, 0);
    auto available = [](quint32 m) { return KLT::Project::isModiAvailible(m); };
    auto addLast = [&](quint32 m) { list += last->getEntries(m, false, 0); };
    auto addThis = [&](quint32 m) {
        if (current->lastError() == 0)
            list += current->getEntries(m, false, 0);
    };
    // A mode this run offers gives its cases of both years.
    auto addBothIfAvailable = [&](quint32 m) {
        if (available(m)) {
            addLast(m);
            addThis(m);
        }
    };
    // Which modes feed which: a USTVA takeover, for example, gets its own entries of last year,
    // UST and GEWST of both years, and EUE of this year, each related mode only if available.
    switch (mode) {
    case EST:
    case STEUER:
        if (available(PROGNOSE))
            addLast(PROGNOSE);
        break;
    case FREIBETRAG:
        addBothIfAvailable(EST);
        addBothIfAvailable(PROGNOSE);
        break;
    case PROGNOSE:
        // Both modes are taken from the current store without asking whether they are available.
        addThis(EST);
        addThis(FREIBETRAG);
        break;
    case USTVA:
        addBothIfAvailable(UST);
        addBothIfAvailable(GEWST);
        if (available(EUE))
            addThis(EUE);
        break;
    case MINIJOB:
    case ZUZAHLUNG:
        addBothIfAvailable(EST);
        if (available(FREIBETRAG))
            addThis(FREIBETRAG);
        break;
    default:
        break;
    }
    // The count is taken before cloud entries are removed and the list is cut, so it can be higher
    // than what the page shows.
    kx_logInfo(QStringLiteral("m_PrevYearList.count: %1").arg(list.size()));
    if (type == 3)
        list = localOnly(list);
    // The entries arrive grouped by mode. Cutting before sorting would drop the modes appended
    // last, whatever their rank.
    std::sort(list.begin(), list.end(), KLT::FileListSorting(1, 2));
    return list.mid(0, MaxEntries);
}

QList<QDir> lastDueFolders(quint32 mode)
{
    QList<QDir> folders;
    kxOptionGroup group(QStringLiteral("LastDueDirectoriesList"), QString());
    // The option array counts from 1, so arraySize() itself is a valid index.
    for (int i = 1; i <= group.arraySize(); ++i) {
        if (group.getOptionData(QStringLiteral("LastDueDirectoriesListModi"), i).toUInt() != mode)
            continue;
        const QDir dir(group.getOptionData(QStringLiteral("LastDueDirectoriesListDir"), i).toQString());
        // Folders that have since been deleted or are not reachable are left out; the stored order
        // is kept.
        if (!dir.path().isEmpty() && dir.exists())
            folders.append(dir);
    }
    return folders;
}

} // namespace OpenDialogLists

// ---- recent files

LastFilePage::LastFilePage(bool handBack, bool takeover, PROGRAM_MODE mode, const QList<kltDateiXmlEntry>& entries,
                           QWidget* parent)
    : QWidget(parent), m_handBack(handBack), m_takeover(takeover), m_mode(mode)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 20);
    layout->setSpacing(10);
    layout->addWidget(titleLabel(QStringLiteral("Zuletzt verwendete Dateien"), this, 20));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the grid follow the width of the scroll area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    m_grid = new kxCloudFileGridWidget(0, scroll);
    m_grid->setContentsMargins(20, 2, 2, 10);
    scroll->setWidget(m_grid);
    layout->addWidget(scroll);
    QList<kltDateiXmlEntry> shown;
    // Entries of a cloud account are listed only while the cloud is active; local ones have no
    // account name and always pass.
    for (const auto& e : entries)
        if (e.cloudAccountName().isEmpty() || KLT::CloudState::isCloudActive())
            shown.append(e);
    m_grid->setFileList(shown, takeover);
    connect(m_grid, &kxCloudFileGridWidget::buttonClicked, this, &LastFilePage::buttonClickedFromXMLFiles);
}

// There are three ways out: the path goes to the caller, a cloud file goes to the main widget as a
// property with a command, and a local file is opened through openFile. The first applies whenever
// m_handBack is false, whatever the entry holds.
void LastFilePage::buttonClickedFromXMLFiles(QAbstractButton* button)
{
    auto* fileButton = qobject_cast<kxFileButton*>(button);
    if (!fileButton)
        return;
    const kltDateiXmlEntry entry = fileButton->getXmlEntry();
    if (!m_handBack) {
        emit canClose(entry.getFilePath());
        return;
    }
    if (entry.getCloudFileId() > 0 && !entry.cloudAccountName().isEmpty()) {
        QWidget* main = mainWidget();
        if (!main)
            return;
        // The property must be in place before the command is queued, as the command names only
        // mode and action.
        main->setProperty("CloudFileFromOpenDialog", QVariant::fromValue(cloudFile::fromRecentEntry(entry)));
        // The members read below are still valid, because closing deletes the dialog later from
        // the event loop and not inside this signal.
        emit canClose();
        const QString command = QStringLiteral("Backstage.Nimbra.Modi(%1).%2")
                                    .arg(quint32(m_mode))
                                    .arg(m_takeover ? QStringLiteral("Due") : QStringLiteral("OpenFile"));
        QMetaObject::invokeMethod(main, "backstageAction", Qt::QueuedConnection, Q_ARG(QString, command));
        return;
    }
    // A file that has been moved or deleted makes the click do nothing, and the dialog stays open.
    if (!QFileInfo::exists(entry.getFilePath()))
        return;
    GetFensterStack(1)->KillAll(nullptr);
    openFile(entry.getFilePath());
    emit canClose();
}

// Stores the path as an option and then queues the matching request, so the work starts only after
// this click has been handled and the dialog has been told to close. Without a project window only
// the option is written.
void LastFilePage::openFile(QString file)
{
    kxOptionsGlobal::updateOptionData(file, QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), Private);
    QWidget* main = mainWindow();
    if (!main)
        return;
    if (!m_takeover) {
        writeLastProject(file);
        requestModeSwitch(main, m_mode, 1316, Qt::QueuedConnection);
        return;
    }
    // These two modes also get the path under a second option, which has to be written before the
    // request is queued.
    if (m_mode == EUE || m_mode == FAHRTENBUCH)
        kxOptionsGlobal::updateOptionData(file, QStringLiteral("DUEASSI_FALLNAME"), Private);
    if (!QMetaObject::invokeMethod(main, "startDueAuswahl", Qt::QueuedConnection, Q_ARG(PROGRAM_MODE, m_mode),
                                   Q_ARG(QString, file)))
        KLT_LOG_ASSERT(QStringLiteral("startDueAuswahl nicht erreichbar"));
}

// ---- folders

OrdnerPage::OrdnerPage(const QList<kltDateiXmlEntry>& entries, const QList<QDir>& lastFolders, bool handBack,
                       bool takeover, QWidget* parent)
    : QWidget(parent), m_handBack(handBack)
{
    // At most five remembered takeover folders are taken, which leaves one of the six places for a
    // folder from the entries.
    constexpr int MaxFolders = 6;
    for (const QDir& d : lastFolders.mid(0, 5))
        if (!m_folders.contains(d))
            m_folders.append(d);
    for (const auto& e : entries) {
        if (m_folders.size() >= MaxFolders)
            break;
        const QFileInfo info(e.getFilePath());
        // Only files that still exist locally lend their folder; a cloud entry has no local folder
        // worth offering.
        if (!info.exists() || e.getCloudFileId() > 0)
            continue;
        const QDir dir(info.absolutePath());
        kx_logInfo(QStringLiteral("Dir aus Liste: ") + dir.canonicalPath());
        if (!m_folders.contains(dir))
            m_folders.append(dir);
    }
    // Goes through addFolder, so it gets a place even when the list is full.
    addFolder(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    if (!takeover) {
        // The save folder: the general option the save road keeps.
        const QString saveDir = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString();
        if (!saveDir.isEmpty() && QDir(saveDir).exists())
            addFolder(QDir(saveDir));
        if (kxProjectMainWindow* main = mainWindow()) {
            // The folder of the open file gets its own section, so it is taken out of the recent
            // folders to avoid showing it twice.
            const QString open = main->getFName(0);
            if (!open.isEmpty()) {
                const QDir dir(QFileInfo(open).absolutePath());
                m_folders.removeAll(dir);
                m_current = dir.absolutePath();
            }
        }
    } else {
        // A takeover looks for the folder of the last import and, if none is remembered, for the
        // previous year's save folder.
        QString path = QuonIni().getString(QStringLiteral("LastImportedProject"));
        if (path.isEmpty()) {
            const QString saveDir = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir"), QStringLiteral("Vorjahr")).toQString();
            if (!saveDir.isEmpty())
                path = saveDir + QDir::separator();
        }
        if (!path.isEmpty()) {
            // The path may name a file or a folder. "/data/old" is used as it is if it is a
            // folder, while "/data/old/case" as a file gives "/data/old". The file itself may be
            // gone, as long as its folder exists.
            const QFileInfo info(path);
            const QDir dir = info.isDir() ? QDir(info.absoluteFilePath()) : info.absoluteDir();
            if (dir.exists())
                addFolder(dir);
        }
    }
    // Comes last because the page is built from m_folders and m_current as they stand now.
    buildPage();
}

// Keeps the list at six or fewer without duplicates; a new folder replaces the last one when the
// list is full. Five takeover folders and one from the entries make six, then the documents folder
// takes the sixth place, and the last import folder takes it in turn.
void OrdnerPage::addFolder(const QDir& dir)
{
    if (m_folders.contains(dir))
        return;
    if (m_folders.size() >= 6)
        m_folders.removeLast();
    m_folders.append(dir);
}

// Returns the title and the description of a folder button. With documents in "/home/x/Documents"
// and a display name of "Documents", the folder "/home/x/Documents/Tax/2018" gives the title
// "2018" and the description "Documents/Tax/2018".
QPair<QString, QString> OrdnerPage::folderTexts(const QDir& folder)
{
    const QString path = folder.absolutePath();
    const QDir docs(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QString shown;
    // The display name replaces the path only if the documents folder's own name is longer than
    // four characters.
    if (path.startsWith(docs.absolutePath(), Qt::CaseSensitive) && docs.dirName().size() > 4) {
        shown = QStandardPaths::displayName(QStandardPaths::DocumentsLocation)
            + QDir::toNativeSeparators(path.mid(docs.absolutePath().size()));
    } else {
        shown = QDir::toNativeSeparators(path);
    }
    const QStringList parts = shown.split(QDir::separator(), Qt::SkipEmptyParts);
    // The root "/" has no parts and is its own title. The description stays empty when it would
    // merely repeat the title.
    const QString title = parts.isEmpty() ? shown : parts.last();
    return qMakePair(title, title != shown ? shown : QString());
}

QWidget* OrdnerPage::createOrdnerButton(const QDir& dir)
{
    auto* button = new KLT::OverviewButton(this);
    const auto texts = folderTexts(dir);
    button->setTitle(texts.first);
    button->setDescription(texts.second);
    button->setIcon(QStringLiteral("ICON_ORDNER"), QSize(32, 32));
    // buttonClicked reads this property back from the sender, so the button needs no slot of its
    // own.
    button->setProperty("PATH", QDir::toNativeSeparators(dir.absolutePath()));
    connect(button, &QPushButton::clicked, this, &OrdnerPage::buttonClicked);
    return button;
}

void OrdnerPage::buildPage()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 5, 20, 20);
    layout->setSpacing(5);
    layout->addWidget(titleLabel(QStringLiteral("Computer"), this, 0));
    auto* browse = new KLT::OverviewButton(this);
    browse->setObjectName(QStringLiteral("Computer durchsuchen"));
    browse->setTitle(QStringLiteral("Computer durchsuchen"));
    browse->setIcon(QStringLiteral("ICON_ORDNER"), QSize(32, 32));
    // When handing back, browsing closes the dialog without writing PathFromOpenDialog. Otherwise
    // it shares buttonClicked, where the button's lack of a PATH becomes an empty folder and
    // openFileDialog picks the start folder.
    if (m_handBack)
        connect(browse, &QPushButton::clicked, this, [this] { emit canClose(); });
    else
        connect(browse, &QPushButton::clicked, this, &OrdnerPage::buttonClicked);
    layout->addWidget(browse);
    layout->addSpacing(10);
    if (!m_current.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("Aktueller Ordner"), this));
        layout->addWidget(createOrdnerButton(QDir(m_current)));
    }
    if (!m_folders.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("Zuletzt verwendete Ordner"), this));
        // Folders below the home directory's Library are not offered as recent ones. The filter
        // works on display only; they stay in m_folders.
        const QString library = QDir::homePath() + QLatin1Char('/') + QStringLiteral("Library");
        for (const QDir& d : m_folders)
            if (!d.absolutePath().startsWith(library, Qt::CaseSensitive))
                layout->addWidget(createOrdnerButton(d));
    }
    // Page list and button bar take no focus, so the keyboard starts on the browse button.
    browse->setFocus();
    layout->addStretch();
}

void OrdnerPage::buttonClicked()
{
    QObject* from = sender();
    // When handing back, the folder is left on the main widget and the dialog's
    // closeUndOeffneWeitere sends the command. Otherwise the folder goes to openFileDialog, and
    // the dialog stays open until a file is chosen.
    if (m_handBack) {
        if (from)
            if (QWidget* main = mainWidget())
                main->setProperty("PathFromOpenDialog", from->property("PATH"));
        emit canClose();
        return;
    }
    if (!from) {
        emit canClose();
        return;
    }
    emit sendOrdner(from->property("PATH").toString());
}

// ---- sample cases

MusterFallPage::MusterFallPage(PROGRAM_MODE mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(titleLabel(QStringLiteral("Musterfälle"), this, 20));
    m_grid = new kxCloudFileGridWidget(0, this);
    m_grid->setContentsMargins(20, 2, 2, 20);
    m_grid->setMusterfaelle();
    connect(m_grid, &kxCloudFileGridWidget::buttonClicked, this, &MusterFallPage::buttonClicked);
    layout->addWidget(m_grid);
    // The expanding filler takes the spare height, so the grid stays at the top.
    auto* filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(filler);
}

// Numbers run from 1 to 5 and are shifted by one for the array: 1 gives
// "konfigurator_ledig.conf2018", 5 gives "konfigurator_banking.conf2018". Other numbers give an
// empty string.
QString MusterFallPage::configFileName(int number)
{
    static const char* prefixes[] = {"konfigurator_ledig.", "konfigurator_verheiratet.", "konfigurator_vast.",
                                     "konfigurator_bescheid.", "konfigurator_banking."};
    if (number < 1 || number > 5)
        return QString();
    QString tail = QStringLiteral("steuer2018");
    tail.replace(QStringLiteral("steuer"), QStringLiteral("conf"));
    return QString::fromLatin1(prefixes[number - 1]) + tail;
}

void MusterFallPage::buttonClicked(QAbstractButton* button)
{
    auto* fileButton = qobject_cast<kxFileButton*>(button);
    // A button of another kind counts as 0 and is rejected with the numbers out of range, so
    // configFileName below never returns an empty name.
    const int number = fileButton ? fileButton->musterfallNumber() : 0;
    if (number < 1 || number > 5)
        return;
    GetFensterStack(1)->KillAll(nullptr);
    // The generator configurations ship in the program's resource folder.
    const QString resourceDir = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    const QString path = QDir(resourceDir).absoluteFilePath(configFileName(number));
    // The flag is set through the non-persistent call, the path after it through the normal one.
    kxOptionsGlobal::updateOptionDataNotPersistent(1, QStringLiteral("MusterfallGeneratorAktiv"), Private);
    kxOptionsGlobal::updateOptionData(path, QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), Private);
    QWidget* main = mainWindow();
    if (!main)
        return;
    // Property, options and last project must be complete here, because the direct call below runs
    // the mode switch at once.
    main->setProperty("MusterfallType", number);
    writeLastProject(path);
    GetFensterStack(1)->KillAll(nullptr);
    // The switch has finished before canClose closes the dialog, unlike the queued request in
    // LastFilePage.
    requestModeSwitch(main, m_mode, 1316, Qt::DirectConnection);
    emit canClose();
}

// ---- takeover sources

namespace {
// Ends without a stretch so that the caller can append its buttons. The caller adds the stretch
// last to keep them at the top.
QVBoxLayout* sourceLayout(QWidget* page, const QString& title, const QString& explanation)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 5, 20, 0);
    layout->setSpacing(10);
    layout->addWidget(titleLabel(title, page, 0));
    auto* text = new QLabel(explanation, page);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(10);
    return layout;
}

KLT::OverviewButton* sourceButton(QWidget* page, const QString& title, const QString& icon)
{
    auto* button = new KLT::OverviewButton(page);
    // The visible title doubles as the object name, so changing the text also changes how the
    // button is found by name.
    button->setObjectName(title);
    button->setTitle(title);
    button->setIcon(icon, QSize(32, 32));
    return button;
}

} // namespace

// The derived pages differ in texts, property and command number: Velmo passes "VelmoStart" and
// 1335, Lirabo "LiraboStart" and 1334.
TakeoverSourcePage::TakeoverSourcePage(PROGRAM_MODE mode, QWidget* parent, const char* property, unsigned long command)
    : QWidget(parent), m_mode(mode), m_property(property), m_command(command)
{
}

// Returns the open layout so that a derived page can add more below the start button, as VelmoPage
// does with its workshop.
QVBoxLayout* TakeoverSourcePage::buildPage(const QString& title, const QString& explanation, const QString& startTitle,
                                           const QString& startIcon)
{
    QVBoxLayout* layout = sourceLayout(this, title, explanation);
    auto* start = sourceButton(this, startTitle, startIcon);
    connect(start, &QPushButton::clicked, this, &TakeoverSourcePage::startTakeover);
    layout->addWidget(start);
    return layout;
}

// The property tells the main window which takeover was asked for, so it is set before the direct
// call. Without a project window nothing happens and the dialog stays open.
void TakeoverSourcePage::startTakeover()
{
    QWidget* main = mainWindow();
    if (!main)
        return;
    main->setProperty(m_property, true);
    GetFensterStack(1)->KillAll(nullptr);
    requestModeSwitch(main, m_mode, m_command, Qt::DirectConnection);
    emit canClose();
}

VelmoPage::VelmoPage(PROGRAM_MODE mode, QWidget* parent) : TakeoverSourcePage(mode, parent, "VelmoStart", 1335)
{
    const QString explanation = kx_replaceMacroText(
        QStringLiteral("<p>Haben Sie im letzten Jahr für die Steuererklärung noch ElsterFormular verwendet?</p>"
                       "<p>Dann übernehmen Sie Ihre Daten jetzt einfach und bequem in $TR(den_PROGNAMENJAHR).</p>"),
        nullptr, nullptr);
    QVBoxLayout* layout = buildPage(QStringLiteral("Daten aus ElsterFormular übernehmen"), explanation,
                                    QStringLiteral("Datenübernahme aus ElsterFormular starten"),
                                    QStringLiteral("ICON_DATENUEBERNAHME_ANDERE_STEUERPROGRAMME"));
    // The workshop button exists only if its component is installed; the stretch after it is
    // needed either way.
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_WORKSHOP_VELMO"))) {
        layout->addSpacing(10);
        auto* workshop = sourceButton(this, QStringLiteral("Workshop: So übernehmen Sie Daten aus ElsterFormular"),
                                      QStringLiteral("ICON_HILFE"));
        connect(workshop, &QPushButton::clicked, this, &VelmoPage::showWorkshopVelmo);
        layout->addWidget(workshop);
    }
    layout->addStretch();
}

void VelmoPage::showWorkshopVelmo()
{
    // The link target comes from the translation table, not from the code.
    kxLinkAction::getSingleInstanz()->doLinkAction(kx_translate(QStringLiteral("WORKSHOP_VELMO_ONLINE_LINK")));
}

LiraboPage::LiraboPage(PROGRAM_MODE mode, QWidget* parent) : TakeoverSourcePage(mode, parent, "LiraboStart", 1334)
{
    const QString explanation = kx_replaceMacroText(
        QStringLiteral("<p>Sie haben für die Steuererklärung $Y(-1) Lirabo verwendet oder bereits die Arbeit an der "
                       "Steuererklärung $Y() in Lirabo begonnen?</p>"
                       "<p>Dann übernehmen Sie einfach und bequem Ihre Daten aus Lirabo in $TR(den_PROGNAMEN) "
                       "$TR(PROGJAHR).</p>"),
        nullptr, nullptr);
    // There is no second button here, so the returned layout is closed with the stretch straight
    // away.
    buildPage(QStringLiteral("Daten aus Lirabo übernehmen"), explanation, QStringLiteral("Datenübernahme starten"),
              QStringLiteral("ICON_LIRABO"))
        ->addStretch();
}

StapelPage::StapelPage(QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* layout = sourceLayout(this, QStringLiteral("Stapeldatenübernahme"),
                                       QStringLiteral("Mit der Stapeldatenübernahme können Sie Dateien aus dem Vorjahr "
                                                      "mehrerer Mandanten gleichzeitig in das neue Steuerjahr übernehmen."));
    auto* start = sourceButton(this, QStringLiteral("Stapeldatenübernahme starten"), QStringLiteral("ICON_DATENUEBERNAHME"));
    // The click is forwarded as the page's own signal, and OpenDialog::closeUndStapel turns it
    // into the command.
    connect(start, &QPushButton::clicked, this, &StapelPage::canClose);
    layout->addWidget(start);
    layout->addStretch();
}

// ---- cloud pages

CloudLoginPage::CloudLoginPage(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    m_login = new kxCloudLoginWidget(2, this);
    grid->addWidget(m_login, 1, 1);
    // The empty outer rows and columns share the spare space evenly, which keeps the login in the
    // middle.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    connect(m_login, &kxCloudLoginWidget::loggedIn, this, &CloudLoginPage::loggedIn);
    // Qt treats the keypad's Enter and the main Return as two keys, so each needs its own
    // shortcut. The context limits them to the login widget and its children, so they do not fire
    // on other pages.
    for (int key : {int(Qt::Key_Enter), int(Qt::Key_Return)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), m_login);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_login, &kxCloudLoginWidget::anmelden);
    }
}

// Builds only the title. The files can be asked for only after a login, so the rest waits for
// loadFiles.
CloudFilePage::CloudFilePage(PROGRAM_MODE mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 5, 0, 20);
    m_layout->setSpacing(10);
    auto* title = new QLabel(kx_replaceMacroText(QStringLiteral("$TR(TAVIREL)"), nullptr, nullptr), this);
    title->setFont(KLT::Font::normal(8));
    title->setIndent(20);
    m_layout->addWidget(title);
}

// USTVA shares the trade tax type with GEWST; loadFiles adds the VAT cases for a takeover. Modes
// not named here accept every kind.
int CloudFilePage::filterTypeFor(quint32 mode)
{
    switch (mode) {
    case GEWST:
    case USTVA:
        return 2;
    case UST:
        return 1;
    case EST:
    case STEUER:
    case FREIBETRAG:
    case PROGNOSE:
    case MINIJOB:
    case ZUZAHLUNG:
        return 0;
    default:
        return 3;
    }
}

// The value goes unchanged to loadFileList. Opening always gives 0; a takeover gives 0 for
// PROGNOSE, 2 for USTVA and 1 for EST.
int CloudFilePage::filterFor(quint32 mode, bool takeover)
{
    if (!takeover || mode == PROGNOSE)
        return 0;
    if (mode == FREIBETRAG || mode == MINIJOB || mode == ZUZAHLUNG || mode == USTVA)
        return 2;
    return 1;
}

void CloudFilePage::loadFiles(bool takeover)
{
    // changePage calls this each time the cloud row is chosen. Only the first call counts, because
    // another run would append a second list or message to the layout; a different takeover value
    // later has no effect.
    if (m_loaded)
        return;
    m_takeover = takeover;
    const int filterType = filterTypeFor(m_mode);
    const int filter = filterFor(m_mode, takeover);
    // The filter type names the tax kind (0 income tax, 1 VAT, 2 trade tax,
    // 3 all); the store is asked for its case files and the kind is chosen here.
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    QList<kxCloudFileInfo> records;
    cloud->loadFileList(records, filter, 2);
    QList<cloudFile> files;
    // Appends the matching records to files. A record without a tax kind counts as income tax, so
    // type 0 takes "" and "EST", while type 2 takes "GST" alone.
    auto take = [&](int type) {
        static const QStringList kinds{QStringLiteral("EST"), QStringLiteral("UST"), QStringLiteral("GST")};
        for (const kxCloudFileInfo& r : records)
            if (type == 3 || (type == 0 && r.taxType.isEmpty()) || r.taxType == kinds.value(type))
                files.append(cloudFile::fromInfo(r));
    };
    take(filterType);
    // A takeover in the VAT advance return mode also offers the VAT cases, after the others.
    if (m_mode == USTVA && takeover)
        take(1);
    if (files.isEmpty()) {
        m_emptyText = takeover
            ? QStringLiteral("Sie haben keine Dateien in $TR(TAVIREL) $TR(gespeichert), die übernommen werden könnten.")
            : QStringLiteral("Sie haben keine Dateien in $TR(TAVIREL) $TR(gespeichert), die geöffnet werden könnten.");
        // The text is inserted before the macros are replaced, so the $TR macros inside it are
        // expanded together with the colour.
        auto* label = new QLabel(kx_replaceMacroText(QStringLiteral("<span style=\"color:$COLOR(COLOR_TEXT_GRAY); "
                                                                    "font-size:18px\">%1</span>")
                                                         .arg(m_emptyText),
                                                     nullptr, nullptr),
                                 this);
        label->setObjectName(QStringLiteral("cloudEmptyText"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        // The stretches of 2 above and 3 below put the message slightly above the middle: of 500
        // spare pixels, 200 are above it.
        m_layout->addStretch(2);
        m_layout->addWidget(label);
        m_layout->addStretch(3);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(true);
        m_grid = new kxCloudFileGridWidget(0, scroll);
        m_grid->setContentsMargins(20, 2, 2, 10);
        scroll->setWidget(m_grid);
        m_layout->addWidget(scroll);
        connect(m_grid, &kxCloudFileGridWidget::buttonClicked, this, &CloudFilePage::buttonClicked);
        m_grid->setFileList(files, 0, true);
    }
    // Also set when no file was found, so the message stays for as long as the dialog lives.
    m_loaded = true;
}

// The chosen file is stored on the main widget before canClose, because closeUndOeffneAusCloud
// sends a command that does not name it.
void CloudFilePage::buttonClicked(QAbstractButton* button)
{
    auto* fileButton = qobject_cast<kxFileButton*>(button);
    if (fileButton)
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            main->setProperty("CloudFileFromOpenDialog", QVariant::fromValue(fileButton->getCloudFile()));
    emit canClose();
}

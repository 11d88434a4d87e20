// The last-project menu: opening an entry or a path handed with the
// command, the GUI after such an open, and which files enter the list.
#include <mainapp/casefiles/casesave.h>
#include <mainapp/caseopen/lastprojects.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/system/log.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr int HasStringValue = 6;

void killAllDialogs()
{
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
}

// Valid and written by this format version.
bool isCurrentCaseFile(const QString& path)
{
    const CaseFile::HeaderResult head = CaseFile::readHeader(path);
    return head.error == CaseFile::Ok && head.header.formatMajor == CaseFile::FormatMajor &&
           head.header.formatMinor <= CaseFile::FormatMinor;
}

} // namespace

int kxQvkMainWindow::updateLastProject(const QString& path)
{
    if (!path.isEmpty() && !isCurrentCaseFile(path))
        return 0;
    int result = 0;
    // Platform cases come from the platform and never enter the list.
    // The cash-basis assistant's working file is opened on the way, never kept.
    if (!path.isEmpty() && !isPlatformCase() && !KLT::Project::isModiActive(MANDANTEN) && !m_eurStart) {
        LastProjects::record(path);
        result = 1;
    }
    setMainCaption();
    refreshLastProjectMenu();
    return result;
}

int kxQvkMainWindow::menuLastProject(kxCommandEvt* event)
{
    if (!event)
        return 1;
    if (event->getLParam() == 0) {
        if (leaveSpecialViews())
            return 1;
        const int n = LastProjects::indexFor(event->getCommandId());
        if (n == 0 || !LastProjects::checkEntry(this, n))
            return 1;
        killAllDialogs();
        if (!askToSaveChanges())
            return 1;
        const QString file = LastProjects::entry(n);
        const DateiFabrik::VarkelProjectInfo info(file, false);
        const quint32 mode = info.getModiToLoadWith();
        if (mode != KLT::Project::getCurrentModi() && KLT::Project::isModiAvailible(mode)) {
            // Another program mode: the mode switch opens the file named by LastProject.
            QuonIni().writeString(QStringLiteral("LastProject"), file);
            kxOptionsGlobal::updateOptionData(DatenTyp(file), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                              QStringLiteral("Private"));
            slotHandleModiSelection(PROGRAM_MODE(mode), cmd::ModeSelection, QStringLiteral("NOTAVAILABLE"));
            return 1;
        }
        kxCommandEvt open(this, event->getCommandId());
        open.setLParam(1);
        open.setStringParam(file);
        menuLastProject(&open);
        return 1;
    }

    killAllDialogs();
    const QString previous = getFName();
    QString file;
    if (event->getParamKind() == HasStringValue)
        file = event->getStringParam();
    else
        KLT_LOG_ASSERT(QStringLiteral("HAS_STRING_VALUE == m_LParamType Kein Stringwert gesetzt."));
    setFName(file);
    const DB_ERROR r = readCaseFile(file, ProjektIndex::activeIndex());
    showIoError(r);
    if (!CaseFile::isSuccess(r)) {
        // A file that cannot be read leaves the open case with its name.
        setFName(previous);
    } else if (!checkFilePassword(0)) {
        // The refused case is already replaced by an empty one; nothing is recorded.
    } else {
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        updateLastProject(file);
        MenuLastProject_AfterLadenDB(1);
        // The after-load steps of every opening: the notes on the file among them.
        afterCaseLoaded(true);
        return 1;
    }
    MenuLastProject_AfterLadenDB(1);
    return 1;
}

void kxQvkMainWindow::MenuLastProject_AfterLadenDB(int)
{
    buildMenu();
    updateLastProject(QString());
    updateGui(0x28);
}

void kxQvkMainWindow::refreshLastProjectMenu()
{
    QMenuBar* bar = mainMenuBar();
    if (!bar)
        return;
    // Only menus standing in the bar now count: a rebuilt bar leaves its former menus behind.
    const auto shownMenu = [](const QList<QAction*>& actions, const QString& name) -> QMenu* {
        for (QAction* a : actions)
            if (a->menu() && a->menu()->objectName() == name)
                return a->menu();
        return nullptr;
    };
    QMenu* file = shownMenu(bar->actions(), QStringLiteral("menuDatei"));
    if (!file)
        return;
    QMenu* last = shownMenu(file->actions(), QStringLiteral("menuLastProject"));
    if (!last) {
        last = new QMenu(QStringLiteral("&Zuletzt geöffnete Fälle"), file);
        last->setObjectName(QStringLiteral("menuLastProject"));
        QAction* before = nullptr;
        for (QAction* a : file->actions())
            if (a->objectName() == QLatin1String("actionBeenden"))
                before = a;
        if (before) {
            file->insertMenu(before, last);
            file->insertSeparator(before);
        } else {
            file->addMenu(last);
        }
    }
    LastProjects::fillMenu(last);
    for (QAction* action : last->actions()) {
        const quint16 id = quint16(action->property("commandId").toInt());
        connect(action, &QAction::triggered, this, [this, id] {
            kxCommandEvt event(this, id);
            menuLastProject(&event);
        });
    }
}

// The router of the entry check and the tool dialogs.
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/toolrouting.h>
#include <mainapp/views/lesezeichenflyout.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/forms/formschema.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interaction.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <services/bescheidpruefung/wizards/bescheidsektionen.h>

#include <QCoreApplication>
#include <QPointer>

namespace {

using ToolRouting::Group;

// Modes whose declaration goes to the tax office through ELSTER: only
// there does the entry check ask the ELSTER checks.
bool IsElsterSupported()
{
    return KLT::Project::isModiActive(EST_MODUL | FREIBETRAG | GEF_ONLY | UST | GEWST | USTVA);
}

int openEntryCheck(kxQvkMainWindow* window, const ToolRouting::EntryCheck& row)
{
    const quint16 id = row.id;
    if (row.marksDone)
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("PlausiDoneInSession"),
                                                       QStringLiteral("Private"));
    // The entry of the open dialog counts in the check; a rejected one does not stop it.
    if (id != cmd::CheckLastTransmission)
        if (kxFensterStack* stack = GetFensterStack(1); stack && stack->GetTop())
            stack->saveTop(false, false, true, false);
    QCoreApplication::processEvents();
    if (id == cmd::CheckLastTransmission)
        kltPlausilistenFlyout::kill();
    const quint32 mode = ToolRouting::entryCheckFilterMode(row, IsElsterSupported());
    const QString title = kx_replaceMacroText(QString::fromUtf8(row.title), nullptr, nullptr);
    if (!row.flyout) {
        if (kltPlausilistenDialog::instance() && kltPlausilistenDialog::GetFiltermode() != mode)
            kltPlausilistenDialog::kill();
        kltPlausilistenDialog::open(window, title, mode, row.buttons, row.first, false, 3);
    } else {
        if (kltPlausilistenFlyout::instance() && kltPlausilistenFlyout::GetFiltermode() != mode)
            kltPlausilistenFlyout::kill();
        kltPlausilistenFlyout::open(window, QStringLiteral("<b>%1</b>").arg(title), mode, row.buttons, row.first,
                                    false, 3);
    }
    return 1;
}

// The node a tool id opens for the person (1 taxpayer, 2 spouse); empty
// when our form set has no page for the tool.
QString toolNode(quint16 id, int person)
{
    const FormSchema* schema = FormSchema::instance();
    const FormTool* tool = schema ? schema->tool(id) : nullptr;
    return tool ? tool->nodeFor(person) : QString();
}

QString toolTitle(quint16 id)
{
    const FormSchema* schema = FormSchema::instance();
    const FormTool* tool = schema ? schema->tool(id) : nullptr;
    return tool ? tool->title : QString();
}

// A tool our form set has no page for: the user is told which, nothing changes.
void tellMissingTool(QWidget* window, quint16 id)
{
    kxNotAvailable::tell(window, QStringLiteral("Das Werkzeug %1").arg(id));
}

// The factory's frame settings for the build of one tool dialog, put back
// on every way out.
class FactorySettings
{
public:
    FactorySettings(int windowMode, bool withStatusbar)
        : m_mode(kxDialogFactory::defaultWindowMode()), m_statusbar(kxDialogFactory::dlgFrameWithStatusbar())
    {
        kxDialogFactory::setDefaultWindowMode(windowMode);
        kxDialogFactory::setDlgFrameWithStatusbar(withStatusbar);
    }
    ~FactorySettings()
    {
        kxDialogFactory::setDefaultWindowMode(m_mode);
        kxDialogFactory::setDlgFrameWithStatusbar(m_statusbar);
    }
    FactorySettings(const FactorySettings&) = delete;
    FactorySettings& operator=(const FactorySettings&) = delete;

private:
    int m_mode;
    bool m_statusbar;
};

// Closes the open tool frame of a window mode, and in test runs every dialog.
void closeFrameOf(int windowMode)
{
    if (kxDlgInfoFrame* open = kxDlgInfoFrame::findDlgInfoFrame(windowMode))
        open->close();
    if (kx_isAnyTest())
        if (kxFensterStack* stack = GetFensterStack(1))
            stack->KillAll(nullptr);
}

// Runs a tool frame modally; the frame goes when it closes.
void runFrame(kxDlgInfoFrame* frame, const QString& title)
{
    QPointer<kxDlgInfoFrame> guard(frame);
    frame->setWindowTitle(title);
    frame->setWindowModality(Qt::ApplicationModal);
    KltServices::Interaction::execDialog(frame);
    if (guard)
        guard->close();
}

// The entry of a paper assessment needs the person's assessment table; the
// assessment check makes it before it asks for the entry, the menu's road
// here: an empty table for entry by hand, as the check's paper road does.
void prepareAssessmentEntry(int person)
{
    DatenBase* root = GetSteuerPtr(ProjektIndex::activeIndex());
    const QString path = Bds003_::pfad(person);
    if (!root || root->GetDB(path, false, true, false, false))
        return;
    const QString printer = QStringLiteral("Printer");
    const QList<QPair<const char*, int>> keys{{KLT::BescheidSektionen::KeyBuild, 1},
                                              {KLT::BescheidSektionen::KeyBesitzer, person},
                                              {KLT::BescheidSektionen::KeyRueckuebermittlung, 0}};
    QList<DatenTyp> before;
    for (const auto& key : keys) {
        before << kxOptionsGlobal::getOptionData(QString::fromLatin1(key.first), printer);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(key.second), QString::fromLatin1(key.first), printer);
    }
    KLT::BescheidSektionen::initManualBescheidDialogData(root, kxOptionsGlobal::getOptionsDict(printer));
    for (int i = 0; i < keys.size(); ++i)
        kxOptionsGlobal::updateOptionDataNotPersistent(before.at(i), QString::fromLatin1(keys.at(i).first), printer);
    // The navigation shows the new table's page.
    kx_rebuildNaviTree();
}

// The framed tool dialogs: the node of the tool in a frame of window
// mode 1 without status bar, modal; the dialog below it saves its entry
// before and reads the case again after. The assessment entry (9736, 9776)
// leaves the dialog below alone and carries its own title.
int openFramedTool(kxQvkMainWindow* window, quint16 id, int person, bool assessment)
{
    const QString node = toolNode(id, assessment ? 1 : person);
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (node.isEmpty() || !factory) {
        kx_logInfo(QStringLiteral("Aufruf_von_Tools: Werkzeug %1, Person %2").arg(id).arg(person));
        tellMissingTool(window, id);
        return 1;
    }
    // The navigation of the mode in force may not have the tool's page (an
    // income-tax page in a VAT return): nothing opens, the case gets no
    // assessment table.
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree || !tree->findByPath(node)) {
        kx_logInfo(QStringLiteral("Aufruf_von_Tools: kein Navigationsknoten %1").arg(node));
        return 1;
    }
    closeFrameOf(1);
    if (assessment)
        prepareAssessmentEntry(id == 9776 ? 2 : 1);
    kxFensterStack* stack = GetFensterStack(1);
    if (!assessment && stack->GetTop())
        stack->saveTop(false, true, false, false);
    {
        FactorySettings settings(1, false);
        kxDlgPathDialog* dialog = factory->buildDialogFromNode(node);
        if (!dialog && assessment)
            KLT_LOG_ASSERT(QStringLiteral("p Dialog konnte nicht erzeugt werden - kxQvkMainWindow::Aufruf_von_Tools"));
        kxDlgInfoFrame* frame = kxDlgInfoFrame::getTopDlgInfoFrame();
        if (frame && (dialog || assessment)) {
            QString title = assessment ? kx_replaceMacroText(QStringLiteral("$MAP(BESCHEID_BUTTONTEXT_STARTPAPIERBESCHEID_NEU)"),
                                                             nullptr, nullptr)
                                       : kx_replaceMacroText(dialog->windowTitle(), nullptr, nullptr);
            // A title the macros leave unexpanded is the tool's own name.
            if (title.isEmpty() || title.contains(QLatin1Char('$')))
                title = toolTitle(id);
            runFrame(frame, title);
        }
    }
    if (!assessment)
        if (auto* below = qobject_cast<kxDlgPathDialog*>(stack->GetTop()))
            below->reread();
    return 1;
}

// The print-style tool dialogs: the node in a frame of window mode 3; a
// print dialog in it takes the print flags and prepares itself; modal.
int openPrintStyleTool(kxQvkMainWindow* window, quint16 id)
{
    const quint16 dialogId = ToolRouting::printStyleDialog(id);
    const quint32 flags = ToolRouting::printStyleFlags(dialogId);
    kx_logInfo(QStringLiteral("Aufruf_von_Tools: Druckwerkzeug %1, Kennzeichen 0x%2").arg(dialogId).arg(flags, 0, 16));
    const QString node = toolNode(dialogId, 1);
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (node.isEmpty() || !factory) {
        tellMissingTool(window, dialogId);
        return 1;
    }
    closeFrameOf(3);
    {
        FactorySettings settings(3, kxDialogFactory::dlgFrameWithStatusbar());
        factory->buildDialogFromNode(node);
    }
    kxDlgInfoFrame* frame = kxDlgInfoFrame::findDlgInfoFrame(3);
    kxDlgPathDialog* top = frame ? frame->getTop() : nullptr;
    if (!top)
        return 1;
    // A print dialog offers its flags and its preparation by name.
    if (top->metaObject()->indexOfMethod("setPrtDlgFlags(quint32)") >= 0) {
        QMetaObject::invokeMethod(top, "setPrtDlgFlags", Qt::DirectConnection, Q_ARG(quint32, flags));
        QMetaObject::invokeMethod(top, "preparePrint", Qt::DirectConnection);
    }
    runFrame(frame, top->windowTitle().isEmpty() ? toolTitle(dialogId) : top->windowTitle());
    return 1;
}

// The root dialogs: every dialog closed, then the node's dialog in the
// dialog area (the wage-tax certificates by their fixed nodes).
int openRootDialog(kxQvkMainWindow* window, quint16 id)
{
    QString path = ToolRouting::rootDialogNode(id);
    if (path.isEmpty())
        path = toolNode(id, 1);
    if (path.isEmpty()) {
        tellMissingTool(window, id);
        return 1;
    }
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    kxNaviTree_* tree = kxNaviTree_::getTree();
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (!tree || !tree->findByPath(path) || !factory) {
        kx_logInfo(QStringLiteral("Aufruf_von_Tools: kein Navigationsknoten %1").arg(path));
        return 1;
    }
    factory->openDialogByDlgPath(path);
    return 1;
}

} // namespace

int kxQvkMainWindow::Aufruf_von_Tools(kxCommandEvt* event)
{
    if (!event)
        return 0;
    const quint16 id = event->getCommandId();
    switch (ToolRouting::groupOf(id)) {
    case Group::None:
        return 0;
    case Group::Bookmarks:
        kx_updateNumberOfNotizenLesezeichen(this);
        kltLesezeichenFlyout::open(this);
        return 1;
    case Group::EntryCheck:
        return openEntryCheck(this, *ToolRouting::entryCheck(id));
    case Group::RootDialog:
        return openRootDialog(this, id);
    case Group::Alias:
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, ToolRouting::aliasTarget(id), 0u);
        return 1;
    case Group::FramedTool:
        return openFramedTool(this, id, event->getLParam() == 2 ? 2 : 1, false);
    case Group::FramedAssessment:
        return openFramedTool(this, id, 1, true);
    case Group::PrintStyle:
        return openPrintStyleTool(this, id);
    }
    return 0;
}

// The interview assistant's switch of the main window: InterviewSwitch
// decides, the window lends it its dialogs, toolbar and navigation.
#include <mainapp/modes/interviewswitch.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/ribbon.h>

#include <QCoreApplication>

namespace {

// Reads the "dlgPath" property of the top widget on window stack 1. Without a stack, without a
// window on it or without that property the result is empty, which InterviewSwitch takes as no
// form dialog being open.
QString topDialogPath()
{
    kxFensterStack* stack = GetFensterStack(1);
    QWidget* top = stack ? stack->GetTop() : nullptr;
    return top ? top->property("dlgPath").toString() : QString();
}

// The interview's questions follow the navigation tree: the question of a
// dialog is its own node, the next one the node after it in tree order.
QString questionAfter(const QString& path, int skip)
{
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return QString();
    const kxNaviNode* node = tree->findByPath(path);
    if (!node)
        return QString();
    // With skip 0 a known path is its own question, so the result is the node's path as the tree
    // spells it; an unknown path gave an empty string above.
    if (skip == 0)
        return node->path;
    const QList<kxNaviNode>& nodes = tree->nodes();
    // Nodes are compared by address, so findByPath must return a pointer into this very list. Tree
    // order means that the successor of a node may be its first child; the last node has none and
    // yields an empty string.
    for (int i = 0; i + 1 < nodes.size(); ++i)
        if (&nodes.at(i) == node)
            return nodes.at(i + 1).path;
    return QString();
}

// Finds the action by object name when one is given, otherwise by command number. A missing bar or
// action is passed over, so callers need not check for either.
void setChecked(kxToolBar* bar, const char* name, quint16 command, bool on)
{
    if (!bar)
        return;
    QAction* action = name ? bar->findChild<QAction*>(QString::fromLatin1(name)) : bar->getAction(command);
    if (action) {
        action->setCheckable(true);
        action->setChecked(on);
    }
}

} // namespace

bool kxQvkMainWindow::switchLotse(const bool& startDirect, bool fromFile)
{
    // historyAfterSwitch, currentQueryType and commandToTopDialog stay unset here; InterviewSwitch
    // tests each hook before calling it, so the steps that depend on them are left out.
    InterviewSwitch::Hooks h;
    h.formApplicationOpen = [] { return kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString()); };
    // The option is read again at the moment of the call, so the toggle is reached only while form
    // entry is still on.
    h.closeFormApplication = [this] {
        if (kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString()))
            toggleFormularDirekt();
    };
    h.topDialogPath = &topDialogPath;
    // The help page beside the forms comes with the help center.
    h.helpPagePath = [] { return QString(); };
    h.openDialog = [this](const QString& path) {
        if (path.isEmpty())
            return;
        // The direct connection runs the slot before this returns, which InterviewSwitch needs
        // because it reads the top dialog right after opening. invokeMethod returns false when the
        // window has no such invokable method, and then the navigation takes over.
        if (QMetaObject::invokeMethod(this, "openDialog", Qt::DirectConnection, Q_ARG(QString, path)))
            return;
        // Without dialogs by path the navigation opens what the node shows.
        const kxNaviTree_* tree = kxNaviTree_::getTree();
        const kxNaviNode* node = tree ? tree->findByPath(path) : nullptr;
        if (!node || !kx_openNaviNode(*node))
            kx_logWarning(QStringLiteral("Lotse: %1 kann nicht geöffnet werden").arg(path));
    };
    // No active case and no object at the path both count as empty, so the climb in
    // InterviewSwitch moves past such nodes.
    h.dataEmpty = [](const QString& dataPath) {
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        const DatenBase* data = steuer ? steuer->GetDB(dataPath) : nullptr;
        return !data || data->IstLeerAll();
    };
    h.postCommand = [this](unsigned id, int param) { KLT::global::PostQtWmCommand(*this, id, unsigned(param)); };
    h.processEvents = [] { QCoreApplication::processEvents(); };
    // The interview view beside the forms follows the switch.
    h.startLotseInterview = [this] { startLotseInterview(); };
    h.updateToolbar = [this] { updateToolbar(); };
    h.setInterviewActionChecked = [this](bool on) { setChecked(getToolbar(1, 0), "interview", 0, on); };
    h.setCommandActionChecked = [this](bool on) { setChecked(getToolbar(1, 0), nullptr, 1412, on); };
    h.ensureFilter = [this](bool updateNavi) { ensureFilter(updateNavi); };
    // Without the option's entry, or once the user has turned the hint off, nothing is shown. The
    // choice is written only when the box was ticked.
    h.showCloseHint = [this] {
        kxOptionUI* hint = kxOptionsGlobal::getOptionUI(QStringLiteral("HintOnInterviewClose"), QString());
        if (!hint || hint->dontAskAgain())
            return;
        KltServices::Message box(this, hint->title(), hint->text());
        box.setCheckbox(QStringLiteral("Diesen Hinweis nicht mehr anzeigen"));
        box.exec();
        if (box.isChecked()) {
            hint->setDontAskAgain(true);
            hint->write();
        }
    };
    h.currentQuestion = [](const QString& path) { return questionAfter(path, 0); };
    h.nextQuestion = &questionAfter;
    return InterviewSwitch(std::move(h), kxNaviTree_::getTree()).run(startDirect, fromFile);
}

// The router of the entry check and the tool dialogs.
#include "kxqvkmainwindow.h"

#include <platform/gui/kxnotesoverview.h>

#include "notavailable.h"
#include "toolrouting.h"

#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/core/project.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QCoreApplication>

namespace {

using ToolRouting::Group;

// Modes whose declaration goes to the tax office through ELSTER: only
// there does the entry check ask the ELSTER checks.
bool IsElsterSupported()
{
    return KLT::Project::isModiActive(0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x100 | 0x10000 | 0x20000);
}

// Shows the list of the entry check as a dialog or as a flyout, as the row says, and answers 1 in
// either case, so the command counts as handled. The order matters: the open dialog is saved
// first, so that its entries are there when the list is opened.
int openEntryCheck(kxQvkMainWindow* window, const ToolRouting::EntryCheck& row)
{
    const quint16 id = row.id;
    if (row.marksDone)
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("PlausiDoneInSession"),
                                                       QStringLiteral("Private"));
    // The entry of the open dialog counts in the check; a rejected one does not stop it.
    if (id != 1390)
        if (kxFensterStack* stack = GetFensterStack(1); stack && stack->GetTop())
            stack->saveTop(false, false, true, false);
    // Events still queued at this point run before any list window is closed or opened.
    QCoreApplication::processEvents();
    // Id 1390 differs from the others twice: the top dialog is not saved for it, and an open
    // flyout goes whatever its filter mode is.
    if (id == 1390)
        kltPlausilistenFlyout::kill();
    const quint32 mode = ToolRouting::entryCheckFilterMode(row, IsElsterSupported());
    const QString title = kx_replaceMacroText(QString::fromUtf8(row.title), nullptr, nullptr);
    // An open window of the same kind is closed only when its filter mode differs from the wanted
    // one; with the same mode it stays and open is called with it in place.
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

// The root dialogs of the wage-tax certificates are the dialogs of their nodes.
int openRootDialog(kxQvkMainWindow* window, quint16 id)
{
    // The stack is emptied before the node is looked up, so the open dialogs are gone even when no
    // node is found below.
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    const QString path = ToolRouting::rootDialogNode(id);
    // An id without a path is told to the user; a path without a node in the tree is only logged.
    if (path.isEmpty()) {
        kxNotAvailable::tell(window, QStringLiteral("Der Dialog %1").arg(id));
        return 1;
    }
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

// Answers 1 for a command that was dealt with, even if only by a message, and 0 for a null event
// or an id that belongs to no group.
int kxQvkMainWindow::Aufruf_von_Tools(kxCommandEvt* event)
{
    if (!event)
        return 0;
    const quint16 id = event->getCommandId();
    switch (ToolRouting::groupOf(id)) {
    case Group::None:
        return 0;
    case Group::Bookmarks:
        kxNotesOverview::open(this);
        return 1;
    case Group::EntryCheck:
        // The row is used without a null test: an id that groupOf puts into EntryCheck must have a
        // row in ToolRouting.
        return openEntryCheck(this, *ToolRouting::entryCheck(id));
    case Group::RootDialog:
        return openRootDialog(this, id);
    case Group::Alias:
        // The target goes to the main widget as a command of its own. Without a main widget
        // nothing is sent, and the answer is still 1.
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, ToolRouting::aliasTarget(id), 0u);
        return 1;
    // Both groups share one answer. The person in the log is 2 only for an lParam of 2; 0, 1 or 7
    // are all logged as 1.
    case Group::FramedTool:
    case Group::FramedAssessment:
        // The platform's tool dialogs are not built: nothing is opened or closed.
        kx_logInfo(QStringLiteral("Aufruf_von_Tools: Werkzeug %1, Person %2").arg(id).arg(event->getLParam() == 2 ? 2 : 1));
        kxNotAvailable::tell(this, QStringLiteral("Das Werkzeug %1").arg(id));
        return 1;
    case Group::PrintStyle: {
        // Log and message name the dialog the id maps to, not the id itself.
        const quint16 dialog = ToolRouting::printStyleDialog(id);
        kx_logInfo(QStringLiteral("Aufruf_von_Tools: Druckwerkzeug %1, Kennzeichen 0x%2")
                       .arg(dialog)
                       .arg(ToolRouting::printStyleFlags(dialog), 0, 16));
        kxNotAvailable::tell(this, QStringLiteral("Das Werkzeug %1").arg(dialog));
        return 1;
    }
    }
    return 0;
}

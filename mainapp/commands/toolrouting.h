#pragma once
// What the router of the entry check and the tool dialogs
// (kxQvkMainWindow::Aufruf_von_Tools) does for a command id, decided without
// the window: the variant of the entry check, the group of a tool dialog,
// the command an alias posts and the flags of a print-style tool dialog.
#include <QString>
#include <QtGlobal>

namespace ToolRouting {

enum class Group {
    None,          // not this router's id
    Bookmarks,     // 1205
    EntryCheck,    // the plausibility list variants
    FramedTool,    // framed, person from the parameter
    FramedAssessment,
    RootDialog,
    PrintStyle,
    Alias,
};

struct EntryCheck {
    quint16 id = 0;
    const char* title = nullptr;  // expanded with kx_replaceMacroText
    quint32 filterMode = 0;
    int buttons = 0;
    bool first = false;
    bool flyout = false;
    bool marksDone = false;  // "PlausiDoneInSession"
};

Group groupOf(quint16 id);
// The variant of an entry-check id; null for any other id. elster: whether
// ELSTER is supported (1330 asks the ELSTER checks only then).
const EntryCheck* entryCheck(quint16 id);
quint32 entryCheckFilterMode(const EntryCheck& row, bool elster);
// The command an alias posts, 0 for an id that is no alias.
quint16 aliasTarget(quint16 id);
// The dialog a print-style id opens (9632 opens that of 9424) and its flags.
quint16 printStyleDialog(quint16 id);
quint32 printStyleFlags(quint16 id);
// The navigation node of the root dialogs 9248 and 9256, empty for others.
QString rootDialogNode(quint16 id);

} // namespace ToolRouting

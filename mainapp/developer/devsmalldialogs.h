#pragma once
// Two small developer commands by number: the months of the active case's
// tax year (75; one non-modal window per process, shown and hidden in turn)
// and the copy of the open case's database (76; modal, the main window
// darkened behind it).
class kxMonateSteuerjahrDebugDlg;

namespace DevSmallDialogs {

// Registers 75 and 76 with DebugCommands (program start-up).
void registerAll();
// The months window once 75 made it; null before.
kxMonateSteuerjahrDebugDlg* monateDialog();

} // namespace DevSmallDialogs

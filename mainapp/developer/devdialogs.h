#pragma once
// The developer's dialog demonstrations by command number: the frame dialog
// without (97) and with window modality (98), the test overview page of
// "AA[M]" (103), the sequence of print, login and change-password dialogs
// (104), and the theme filter of the open case (110). Their answers are
// dropped; nothing of the case or the options changes, except what the
// theme filter applies when the user accepts it.
#include <QString>

class kxQvkMainWindow;

namespace DevDialogs {

// Registers 97, 98, 103, 104 and 110 with DebugCommands (program start-up).
void registerAll();

// The demonstration texts of the login dialogs: the headline with its
// introduction, and the closing text, each with a link of its own.
QString headlineText();
QString followText();

} // namespace DevDialogs

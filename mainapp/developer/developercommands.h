#pragma once
// The developer commands of the main window by number (debugHistory(int)):
// the option switches, the test-flag, log-file and invariant commands, the
// case properties and the posted batch takeover. Registered with
// DebugCommands at start-up; numbers of the table whose function is not
// built tell the user so and change nothing.
#include <QString>
#include <QtGlobal>

class QWidget;
class kxQvkMainWindow;

namespace DeveloperCommands {

// The numbers that act (1 to 150); every other number does nothing.
bool isListed(int id);
// Registers the actions of this file with DebugCommands (program start-up).
void registerAll();
// What debugHistory does for an id of the table without action.
void tellNotAvailable(kxQvkMainWindow& window, int id);

// The test flags kept in the program's ini under "TestFlags": set into the
// process at start-up. Nonzero flags arm developer functions in a normal
// run, so they are logged as a warning and (show) told in a note once the
// window is there. Answers the flags read.
quint32 applyStartupTestFlags();
// Outside test runs: the note on the flags read at start-up, queued for
// the window's first turn of the event loop; nothing for 0.
void tellStartupTestFlags(QWidget* window);
// The note for nonzero start-up flags; empty for 0.
QString startupFlagsNote(quint32 flags);
// Stores the whole flag word under "TestFlags".
void storeTestFlags(quint32 flags);

// The driver names the database switch (64) alternates between.
QString odbcDriverName();
QString sqliteDriverName();

} // namespace DeveloperCommands

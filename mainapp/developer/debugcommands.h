#pragma once
// The developer commands by number: the main window's debugHistory(int)
// dispatches through this table. The program's start-up adds the actions
// it has; an id without action runs nothing.
#include <functional>

class kxQvkMainWindow;

namespace DebugCommands {

using Action = std::function<void(kxQvkMainWindow& window, int id)>;

// Registers the action of id, replacing an earlier one (at start-up, production code).
void add(int id, Action action);
// Runs the action of id on window; false when id has no action.
bool run(kxQvkMainWindow& window, int id);

} // namespace DebugCommands

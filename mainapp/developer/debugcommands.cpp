#include <mainapp/developer/debugcommands.h>

#include <QHash>

namespace DebugCommands {

namespace {
QHash<int, Action>& table()
{
    static QHash<int, Action> actions;
    return actions;
}
} // namespace

void add(int id, Action action)
{
    if (action)
        table().insert(id, std::move(action));
    else
        table().remove(id);
}

bool run(kxQvkMainWindow& window, int id)
{
    // A copy: an action may register again (or run another id) while it runs.
    const Action action = table().value(id);
    if (!action)
        return false;
    action(window, id);
    return true;
}

} // namespace DebugCommands

#pragma once
// The program's online actions that run when a case ends and when the
// program ends (such as handing on what the case changed to a service).
// Services register their action at start-up; the main window runs them at
// those two points, in the order they were registered.
#include <QString>

#include <functional>

class kxInet
{
public:
    using Action = std::function<void()>;
    enum When { ProjectEnd, End };

    // Registers an action under a name; a second registration of the name replaces it.
    static void addAction(When when, const QString& name, Action action);
    static void removeAction(When when, const QString& name);
    // The names registered, in order.
    static QStringList actionNames(When when);

    // The program-update check (kxupdate.h): 1 when the update folder holds
    // a newer program version (its version goes to option
    // "UpdateServerVersionProgramm" of "Private"), else 0; a check the user
    // started (flag 0x8000) says why nothing is offered.
    static int checkUpdateProcess(unsigned flags);

    static void callActionsOnProjectEnd();
    static void callActionsOnEnd();
};

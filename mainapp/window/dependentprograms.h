#pragma once
// The programs that must end before this one quits, and how they are found.
#include <QList>
#include <QString>

// The programs that depend on this one and must end before it quits (the
// client-management peer the program knows, while it runs). While there are
// any, the user is asked to close them; answers how many still run when the
// user gives up, 0 when none are left.
int kx_askCloseDependentPrograms();
// One running program as the check sees it: one entry per window of it,
// so a program may come several times.
struct kxRunningProgram {
    qint64 pid = 0;
    QString executable; // full path, empty when it cannot be read
    QString title;      // its main window's title, may be empty
};
using kxDependentProgramsLister = QList<kxRunningProgram> (*)();
// Replaces how the running programs are found (null: the processes of this
// user in /proc, by their executable).
void kx_setDependentProgramsLister(kxDependentProgramsLister lister);
// The running programs of this user, read from /proc.
QList<kxRunningProgram> kx_runningProgramsOfUser();

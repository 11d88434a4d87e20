#pragma once
// The names of the main window's named special actions
// (kxQvkMainWindow::specialAction), in the order they are compared.
#include <QString>
#include <QStringList>

namespace NamedActions {

// The 38 names as the table gives them.
const QStringList& names();
// The position of the first name equal to `name` without regard to case
// (nothing else is forgiven, not even a blank); -1 for none.
int indexOf(const QString& name);
// The start dialog of "bearbeitungStarten" for the active program mode.
QString startDialogPath();

} // namespace NamedActions

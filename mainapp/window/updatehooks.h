#pragma once
// What the main window records around the program's update check and run
// (kxQvkMainWindow::afterUpdateCheck and afterUpdate), without the window.
#include <QDate>
#include <QString>

struct kxUpdateInfo;

namespace UpdateHooks {

// The version date of the ELSTER component, "yyyymmdd": the one recorded by
// an installed ELSTER update (ini key "ElsterVersion"), else the date of the
// local transport's interface that comes with the program.
QString elsterVersionString();
// Days from the ELSTER component's version date to today; 0 when it does
// not lie before today or cannot be read.
unsigned elsterAgeDays(const QString& versionString, const QDate& today);
// The running program's update package: the data folder's "Updates/"
// followed by "s", the build number and ".cab"; empty when the running
// version has no build number.
QString packagePath();

// afterUpdateCheck: 0 for no record, another kind or an unread record;
// otherwise "MUCDELTA" is written when no newer version is offered, or when
// the newer one brings a new ELSTER component, and 1 is answered.
int afterUpdateCheck(kxUpdateInfo* record);
// afterUpdate(1): the ELSTER age, then, after an update to another version
// than the one offered, the day of the last check (today when the package
// lies there, else empty, and the quiet automatic check is not asked
// again) and the offered version cleared.
void afterUpdateStage1();

} // namespace UpdateHooks

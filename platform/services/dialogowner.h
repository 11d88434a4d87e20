#pragma once
// Which window a dialog opened now belongs in front of. While a dialog runs
// modally every other window is blocked: one opened behind it (or beside
// it, parented to the main window) can be neither used nor closed.
class QDialog;
class QWidget;

namespace KltServices {
namespace Interaction {

// The innermost dialog running in execDialog now (shown modally or worked
// by a test's script); null when none runs.
QDialog* runningDialog();
// The window a new dialog or form view opened now belongs in front of: the
// running dialog, else the application's modal window, else fallback.
QWidget* ownerForNewWindow(QWidget* fallback);

} // namespace Interaction
} // namespace KltServices

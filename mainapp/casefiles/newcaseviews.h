#pragma once
// The views of the window after a new case was made.
class kxQvkMainWindow;

namespace NewCaseViews {
// The computation runs for the new case and every form view still shown
// (the computation's result above all) reads the new case: nothing of the
// case before stays on screen.
void showTheNewCase(kxQvkMainWindow* window);
} // namespace NewCaseViews

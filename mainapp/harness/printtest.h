#pragma once
// The print test of a "-TEST" run's print row: the form preview (3012), the
// quick print of each filing person (3231, 3232 when both spouses file) and
// the return to the default viewer (3010), each logged. The steps reach the
// window through Steps, so the order can be checked without one.
#include <QtGlobal>

#include <functional>

struct QuonPrintTestSteps {
    std::function<bool()> hasViewController;
    // Runs the command before it returns.
    std::function<void(quint16)> runCommand;
    // The form viewer shows a form view with its page tree.
    std::function<bool()> formPreviewShown;
    std::function<bool()> bothSpousesFile;
    std::function<void()> quit;
};

// Runs the print test; false when there was no view controller. In a test
// run the application is asked to quit in either case, so the run's event
// loop ends.
bool kx_runPrintTest(const QuonPrintTestSteps& steps);

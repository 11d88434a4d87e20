#pragma once
// The main progress bar: one bar for long runs of the main window (a
// takeover, a batch run), shown over the main widget. Whoever starts it
// steps and closes it; a run that finds it visible leaves it alone.
#include <QString>

class QProgressBar;
class QLabel;

class kxMainProgressBar
{
public:
    // Shows the bar with the title and the range; the bar counts from minimum.
    static void start(const QString& title, int minimum, int maximum, bool showCancel = true, bool modal = true);
    // Advances the bar by n steps (nothing while it is not visible).
    static void step(int n = 1);
    static void setText(const QString& text);
    static void close();
    static bool isVisible();
    static int value();
    static int maximum();
    static QString title();
    // Calls of start, step and close since the process started, for tests.
    static int startCount();
    static int stepCount();
    static int closeCount();
};

#pragma once
// Scoped guards of the services: cursors, darkening, update blocking and the
// pause of the main progress bar while a modal question is open.
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace KltServices {

// Shows the wait cursor for its scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Wait cursors open now (all guards together).
    static int depth();
};

// Takes every wait cursor away for its scope (a dialog is open) and puts
// them back at its end.
class NoWaitCursor {
public:
    NoWaitCursor();
    ~NoWaitCursor();
    NoWaitCursor(const NoWaitCursor&) = delete;
    NoWaitCursor& operator=(const NoWaitCursor&) = delete;

private:
    int m_suspended = 0;
};

// Switches the wait cursor on and off outside a scope.
class Cursor {
public:
    static void activate();
    // Takes every wait cursor away.
    static void deactivate();
};

// Darkening of a window by a translucent cover over it. turnOn and turnOff
// nest per window: the cover goes when the last turnOn is turned off.
class DarkenWidget {
public:
    static void turnOn(QWidget* widget, const QColor& color = getDefaultBackgroundColor(),
                       double opacity = getDefaultOpacitiy());
    static void turnOff(QWidget* widget);
    static bool isOn(const QWidget* widget);
    static QColor getDefaultBackgroundColor();
    static double getDefaultOpacitiy();
};

// Darkens the window behind a dialog for its scope: a translucent cover
// over the dialog parent's top-level window (the default dialog parent when
// none is given).
class DarkenWidgetRAII {
public:
    explicit DarkenWidgetRAII(QWidget* behind = nullptr);
    ~DarkenWidgetRAII();
    DarkenWidgetRAII(const DarkenWidgetRAII&) = delete;
    DarkenWidgetRAII& operator=(const DarkenWidgetRAII&) = delete;
    QWidget* cover() const;
    // The covers standing now, for tests and nesting.
    static int activeCount();

private:
    QPointer<QWidget> m_window;
};

// Blocks the widget's screen updates for its scope (the default dialog parent
// when none is given) and restores the former state.
class ScopedUpdateBlocker {
public:
    explicit ScopedUpdateBlocker(QWidget* widget = nullptr);
    ~ScopedUpdateBlocker();
    ScopedUpdateBlocker(const ScopedUpdateBlocker&) = delete;
    ScopedUpdateBlocker& operator=(const ScopedUpdateBlocker&) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_wasEnabled = true;
};

// The main progress bar as the dialogs see it; the GUI layer installs the
// bar's own pause and resume.
class KltProgressBar {
public:
    // True when a running bar was paused (and must be resumed).
    static bool pauseProgressBar();
    static void resumeProgressBar();
    static void setHandlers(std::function<bool()> pause, std::function<void()> resume);
};

} // namespace KltServices

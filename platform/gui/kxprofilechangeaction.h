#pragma once
// Window places kept between runs: a widget's geometry under a key, in the
// options (section "WindowGeometry", persistent).
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

struct kxPlacement {
    QPoint position;       // a null point: the default position
    QSize size;
    int windowState = 0;
    int centre = 0;        // 2: centred over the parent (or the screen)
};

class kxProfileChangeAction
{
public:
    static void saveWidgetGeometry(const QWidget* widget, const QString& key);
    // The stored geometry; without one (or when it does not apply) the
    // fallback placement. False when the fallback was used.
    static bool restoreWidgetGeometry(QWidget* widget, const QString& key, const kxPlacement& fallback);
    // Shrinks the widget to the available area of the screen it opens on
    // (its parent window's) and moves it wholly onto it.
    static void fitIntoScreen(QWidget* widget);
    static bool hasWidgetGeometry(const QString& key);
    // The window's place and size (without frame) stored under key; an
    // invalid rectangle when none is stored or it cannot be read.
    static QRect getStoredWidgetGeometry(const QString& key);
};

#pragma once
// Shared by the developer roads: the "Entwickler" entries of a debug id (menu
// or ribbon), pressing one, and keeping a window as a picture when
// QUON_SCREENSHOT_DIR names a folder.
#include <mainapp/kxqvkmainwindow.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

namespace DeveloperMenu {

inline QObject* entry(kxQvkMainWindow* w, int id)
{
    if (!w)
        return nullptr;
    if (QMenu* menu = w->findChild<QMenu*>(QStringLiteral("menuEntwickler")))
        return menu->findChild<QAction*>(QStringLiteral("menu_debug_%1").arg(id));
    return w->findChild<QToolButton*>(QStringLiteral("ribbon_debug_%1").arg(id));
}

inline void trigger(QObject* entry)
{
    if (auto* a = qobject_cast<QAction*>(entry))
        a->trigger();
    else if (auto* b = qobject_cast<QToolButton*>(entry))
        b->click();
}

inline void keep(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(QDir(dir).filePath(name));
}

// Shown first, for dialogs taken before the event loop drew them.
inline void keepShown(QWidget* w, const QString& name)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning() << "nicht sichtbar:" << name;
    QApplication::processEvents();
    keep(w, name);
}

} // namespace DeveloperMenu

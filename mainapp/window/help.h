#pragma once
// Help files of the program modes and help links: which help file and page a
// link opens, and the window services the special actions use to find their
// top-level widgets.
#include <platform/core/project.h>

#include <QApplication>
#include <QString>
#include <QWidget>

// Chooses the program and expert help files of a mode (GlobalInst).
void setupHelpFiles(PROGRAM_MODE mode);

namespace QuonHelpLink {
struct Target {
    QString helpFile;
    QString page;
};
// What a help link opens: "file;page[;...]" names both; a page below one of
// the legal-text folders ("gesetze/", "urteile/", "verwaltungsanweisungen/",
// "bfh/", any case) opens in its legal-text file; any other page in the
// expert help of the mode.
Target resolve(const QString& link);
} // namespace QuonHelpLink

// The widget of that object name: a child of the main widget, else a
// top-level widget (the first one for an empty name); null when none.
QWidget* findTopLevelWidgetByName(const QString& name, Qt::FindChildOptions options = Qt::FindChildrenRecursively);

// The application's main widget (null before it is made).
QWidget* kx_helpAppMainWidget();

template <class T>
T* findTopLevelWidgetByName(const QString& name, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    if (QWidget* main = kx_helpAppMainWidget()) {
        if (T* child = main->findChild<T*>(name, options))
            return child;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        T* widget = qobject_cast<T*>(top);
        if (widget && (name.isEmpty() || widget->objectName() == name))
            return widget;
    }
    return nullptr;
}

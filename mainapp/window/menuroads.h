#pragma once
// What the table of the menu bar, the ribbon and toolbar 1 offers, read
// back for the checks that every function has a road: each entry with its
// command id or its slot (and argument) or named special action, and the
// ribbon's flyout controls.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace MenuRoads {

struct Road {
    quint16 id = 0;         // the command posted; 0 for the window's own function
    QString text;           // the menu text (or the control's text)
    QString menu;           // the menu title, empty for a control
    QString slot;           // the window's slot invoked by name
    QString argument;       // the slot's one argument, empty for none (or chosen by the user)
    QString signature;      // the slot's signature as the entry invokes it, "showElsterSendeberichtVorjahr(int)"
    QString action;         // the named special action
    QString objectName;     // the menu action's object name ("menu_..."), the control's anchor
    quint32 modes = 0;      // offered while one of these modes is active; 0 always
    bool onMenu = false;
    bool onRibbon = false;
    bool conditional = false;  // offered only while the case allows it
    QString condition;         // the name of that condition ("withSpouse"), empty without one
    bool (*holds)() = nullptr; // the condition itself, asked as the menu asks it
};

// Every entry of the table, in its order.
QList<Road> entries();
// The ribbon's controls that open a flyout or a menu of the window (the
// Extras menu offers them without a ribbon).
QList<Road> controls();

} // namespace MenuRoads

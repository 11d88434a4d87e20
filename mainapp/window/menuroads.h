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
    QString shortText;      // the toolbar's and the ribbon's text
    QString menu;           // the menu title, empty for a control
    QString tab;            // the ribbon's tab and group, empty off the ribbon
    QString group;
    int surfaces = 0;       // the surfaces that show the entry, as bits of the table
    int editions = 0;       // the editions that offer it, as bits of the table
    int standardKey = 0;    // the desktop's usual key (QKeySequence::StandardKey), 0 for none
    QString fixedKey;       // the key where the desktop has none for it
    int debugId = 0;        // the developer command's number, 0 for none
    int argumentKind = 0;   // how the slot's argument is passed, as the table's kind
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

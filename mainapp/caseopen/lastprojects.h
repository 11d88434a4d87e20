#pragma once
// The list of the case files last used, kept in the program's ini
// (QuonIni): "LastProject" names the newest, "LastProject1" to
// "LastProject8" the list, newest first. Each entry of the menu carries
// the command id LastProjects::commandFor(n).
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QMenu;
class QWidget;

namespace LastProjects {

constexpr int MaxEntries = 8;
constexpr quint16 FirstCommand = 3240; // entry 1; entry n is FirstCommand + n - 1

QStringList entries();
// Entry n, counted from 1; empty outside the list.
QString entry(int n);
// Puts the file at the front (once), cuts the list to MaxEntries and
// writes LastProject.
void record(const QString& path);
// Takes the file out of the list; LastProject follows the new front.
void remove(const QString& path);

quint16 commandFor(int n);
// The entry of a command id, 0 for an id outside the range.
int indexFor(quint16 commandId);

// The entry's file still exists; otherwise tells the user and removes it
// from the list. False when the file is gone or n is no entry.
bool checkEntry(QWidget* parent, int n);

// Refills the menu with one action per entry ("&1 name", the path as its
// tool tip and data). The actions carry their command id as property
// "commandId"; the caller connects them.
void fillMenu(QMenu* menu);

} // namespace LastProjects

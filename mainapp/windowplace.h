#pragma once
// The main window's size and place between starts: kept in option
// "Hauptfenster" of section "Fenster" (Qt's saved geometry, Base64). Without
// one, or when it lies on no screen of this start, the window fills the
// screen's free area.
class QWidget;
class QRect;

namespace QuonWindowPlace {
// Restores the kept geometry, else fits the window to the screen.
void restore(QWidget* window);
// Keeps the window's geometry for the next start.
void save(const QWidget* window);
// The geometry a window without a kept one takes on a screen's free area.
QRect fitted(const QRect& available);
} // namespace QuonWindowPlace

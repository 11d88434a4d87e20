#pragma once
// The main window's size and place between starts: kept in the program's
// Qt settings ("Fenster/Hauptfenster", the rectangle of place and size), apart from the
// option store, whose writes at the program's end would carry its other
// values along. Without one, or when it lies on no screen of this start, the
// window fills the screen's free area.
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

#pragma once
// The colour schemes of the interface: each a palette and a style sheet of
// the kit, applied to the whole application. The option "DialogsSkin" keeps
// the user's scheme number; the program applies it with kx_setStyle.
#include <QList>
#include <QPalette>
#include <QString>

namespace KLT {

struct StyleScheme {
    int number;
    QString name;  // the German name the menu shows
};

// The schemes in menu order; 0 is the standard look of the desktop style.
QList<StyleScheme> styleSchemes();
// Whether the number names a scheme.
bool isStyleScheme(int number);
// The palette of a scheme (the desktop style's standard palette for 0 and
// for a number that names none).
QPalette stylePalette(int number);
// The application-wide style sheet of a scheme (empty for 0).
QString styleSheet(int number);
// The scheme applied last in this process (0 before any).
int currentStyle();

} // namespace KLT

// Applies the scheme to the application: palette and style sheet. A number
// that names no scheme brings the standard look and answers false.
bool kx_setStyle(int number);

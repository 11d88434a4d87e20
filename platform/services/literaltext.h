#pragma once
// Text from outside the program (paths, names, a peer's or a file's texts)
// in a message or any text that passes the macro replacement: marked so
// that the replacement inserts it exactly as it stands. The text engine
// above installs the marker with the replacer (appcontext.h).
#include <QString>

#include <functional>

namespace KltServices {

using MacroLiteralMarker = std::function<QString(const QString&)>;
void setMacroLiteral(MacroLiteralMarker marker);
// The text marked literal; unchanged while no marker is installed.
QString macroLiteral(const QString& text);
// Outside text for a message: markup escaped and marked literal, so that
// the user reads it exactly as it stands. A message that holds such text
// is shown as rich text (message.cpp).
QString literalText(const QString& text);

} // namespace KltServices

#pragma once
// Tells the user that a function of the program is not built in this version;
// the caller changes nothing afterwards.
#include <QString>

class QWidget;

namespace kxNotAvailable {

// The German sentence shown for what ("Die Datenübernahme aus dem Vorjahr").
QString text(const QString& what);
// Shows it as a notice (through the interaction seam) and logs it.
void tell(QWidget* parent, const QString& what);

} // namespace kxNotAvailable

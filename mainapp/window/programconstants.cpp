/*
 * Defines the texts other sources link to; the include must stay, since its extern declarations
 * give these const objects external linkage.
 */
#include <mainapp/window/programconstants.h>

namespace quonconst {

const QString LhvMusterschreibenOrdner = QStringLiteral("$LHVKUERZEL-Musterschreiben");

// Each switch's text equals its constant's name, in capitals and without a leading dash or slash.
const QString AFTERUPDATE = QStringLiteral("AFTERUPDATE");
const QString AUTOSTART = QStringLiteral("AUTOSTART");
const QString CLIENT = QStringLiteral("CLIENT");
const QString CLOSE = QStringLiteral("CLOSE");
const QString COPYINI = QStringLiteral("COPYINI");
const QString EXPORT = QStringLiteral("EXPORT");
const QString INI = QStringLiteral("INI");
const QString IOTEST = QStringLiteral("IOTEST");
const QString LOG = QStringLiteral("LOG");
const QString RESTORE = QStringLiteral("RESTORE");
const QString SPECIALVERSION = QStringLiteral("SPECIALVERSION");
const QString TEST = QStringLiteral("TEST");
const QString UNINSTALL = QStringLiteral("UNINSTALL");

} // namespace quonconst

#pragma once
// Federal states and marital status as the form set numbers them
// (aa1_Bundesland: 1 Baden-Württemberg ... 16 Thüringen, alphabetical;
// aa1_Familienstand: 0 ledig ... 5 eingetragene Lebenspartnerschaft), and
// their names as other programs write them.
#include <QString>

namespace KLT {
namespace global {
// The number of a state's name (case and surrounding blanks ignored); 0
// for a name that is no state. With the abbreviations, "BW", "NRW" and the
// like are read too.
int MapBundeslandNameToBundeslandType(const QString& name, bool withAbbreviations);
// The name of a state's number; empty for a number that is none.
QString MapBundeslandTypeToBundeslandName(int state, bool fullName);
} // namespace global
} // namespace KLT

// The number of a marital-status text; -1 for a text that is none.
int getFamilienStandFromString(const QString& text);

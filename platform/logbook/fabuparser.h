#pragma once
// The logbook's own parser: the values form texts ask of the logbook of
// the active case ("$GETFABU(KEY)", getFabu(KEY)). The program hands it to
// the assistant functions at start-up.
#include <QString>

namespace FabuParser {
// Keys: "ANZAHL" the number of vehicles, "KENNZEICHEN" the plate of the
// first vehicle (text), "FAHRER" and "FAHRTEN" the drivers and trips
// recorded (the logbook keeps none yet: 0). Any other key answers an empty
// text with result type 0. False, with nothing set, while the case has no
// logbook (no database file), so that the caller gives its defaults.
bool parse(const QString& key, bool flag, QString& text, int& resultType);
} // namespace FabuParser

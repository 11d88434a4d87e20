#pragma once
// The assistant functions that check a state of the case or the program:
// a sending-service return still pending (85), the simplified employee form
// possible (108), the participating advisor's settings (119) and the old
// pre-deduction of provident expenses used up (61).
#include <steuer/assfunc.h>

namespace AssiPruefungen {
// The body of one of these ids, null for the others.
AssiFunctionBody body(int id);
} // namespace AssiPruefungen

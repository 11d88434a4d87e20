#pragma once
// The assistant functions about the filing of the return: filing records,
// submission count, filing choice and deadline.
#include <steuer/assfunc.h>

namespace AssiAbgabe {
// The body of one of these ids, null for the others.
AssiFunctionBody body(int id);
} // namespace AssiAbgabe

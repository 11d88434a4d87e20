#pragma once
// The assistant functions about the persons of the case (ids 25 to 38,
// 50 to 60 and 62 to 70), answered from the case's person list.
#include <steuer/assfunc.h>

namespace AssiPerson {
// The body of one of these ids, null for the others.
AssiFunctionBody body(int id);
// The highest yearly wage on which the general wage-tax table of a tax
// class levies no tax (0 for class V and VI when it taxes from the first euro).
double eingangsbetrag(int year, int steuerklasse);
} // namespace AssiPerson

#pragma once
// The path from a computation's inputs to its result (docs/taxcalc.md).
class TSteuer;

namespace TaxCalc {
// Computes `t` by its assessment kind from its input variables; for a couple
// that may choose, also builds MultiSteuerPtr [0] joint, [3]/[4] separate.
void berechne(TSteuer& t);
// The year the spouse of a widowed taxpayer died (Familienstand 2 with the
// date of death), 0 without one.
int todesjahrDesEhegatten(TSteuer& t);
} // namespace TaxCalc

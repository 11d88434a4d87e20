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
// The month (1 to 12) the spouse of a widowed taxpayer died when that was in
// the computation's year, else 0.
int todesmonatImJahr(TSteuer& t);
// Sets the assessment kind of `t` from its inputs, as the return chooses it:
// a couple may choose (§26(1)) when married, in a registered partnership
// (§2(8)) or widowed with the spouse's death in the year, and the spouse's
// data are there (`mitEhegatte`); then "Einzelveranlagung von Ehegatten"
// (Person[0].Veranlagungsart 2) is the separate assessment (§26a), anything
// else the joint one (§26b). Otherwise the taxpayer is assessed alone.
void waehleVeranlagung(TSteuer& t, bool mitEhegatte);
} // namespace TaxCalc

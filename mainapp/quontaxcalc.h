#pragma once
// The program's income-tax computation (platform/taxcalc) at start-up and on
// data changes.
class Identifikator;

namespace QuonTaxCalc {
// Registers the per-slot computation and the computation view (form 2553).
void registerSteuerberechnung();
// The active case's computations (income tax, wage tax) run again on their next use.
void markBerechnungNoetig();
// Computes the active case (writes the computation view's sheet); false
// without a case or computation.
bool computeActiveCase();
// Computes the active case's wage tax (writes the wage-tax sheet); false
// without a case.
bool computeLohnsteuerActiveCase();
// The page of the wage-tax computation view (form 2553 on the wage-tax sheet).
Identifikator* lohnsteuerSeite();
} // namespace QuonTaxCalc

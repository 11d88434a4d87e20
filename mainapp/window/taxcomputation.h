#pragma once
#include <QString>

// The program's income-tax computation (platform/taxcalc) at start-up and on
// data changes.
class FormularApp;
class Identifikator;

namespace QuonTaxCalc {
// Registers the per-slot computation and the computation view (form 2553).
void registerSteuerberechnung();
// The active case's computations (income tax, wage tax) run again on their next use.
void markBerechnungNoetig();
// Computes the active case (writes the computation view's sheet); false
// without a case or computation.
bool computeActiveCase();
// The result text of the computation view (resources/texts/
// steuerberechnung_ergebnis.html with its macros expanded for the active
// case) followed by the computation's details; empty without a computation.
QString ergebnistext();
// The computation's details: every amount of the steps, the reliefs and
// reductions, and what was left aside; empty without a computation.
QString detailtext();
// The part of the computation's page a navigation node below the page's
// own node names ("Einkommensteuer" is "STEUER[M]\Y501"): its anchor on the
// page, empty for any other node.
QString abschnittDesKnotens(const QString& nodePath);
// The part the computation's page opens at, scrolled to it and marked; empty
// for the top (the page itself, the toolbar's "Steuerberechnung").
void waehleAbschnitt(const QString& abschnitt);
QString gewaehlterAbschnitt();
// Shows the result text above the steps while the viewer shows the
// computation (form 2553), and hides it for every other page.
void updateErgebnistext(FormularApp* viewer);
// Computes the active case's wage tax (writes the wage-tax sheet); false
// without a case.
bool computeLohnsteuerActiveCase();
// The page of the wage-tax computation view (form 2553 on the wage-tax sheet).
Identifikator* lohnsteuerSeite();
} // namespace QuonTaxCalc

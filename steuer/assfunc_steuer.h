#pragma once
// The assistant functions that read the income-tax computation, the tax
// office's assessment and the computation's print switches (ids 0 to 24,
// 71 and 72; docs/taxcalc.md for the computation).
#include <steuer/assfunc.h>

class ElsterBDS;
class TSteuer;
struct ElsterFeldInfo;

namespace AssiSteuer {
// The body of one of these ids, null for the others (and for the wage-tax
// functions 4 and 22, which the wage-tax computation brings).
AssiFunctionBody body(int id);

// The computation of a year for a case: the current one for the program's
// tax year, its next year's computation for the year after, else the case's
// list of earlier years' computations (empty until a data takeover carries
// them). Null when there is none.
TSteuer* computationOfYear(const ProjektIndex& index, int year);
// The remembered computation of the active case, else the current one.
TSteuer* rememberedOrCurrent(const ProjektIndex& index);
// The assessment kind of a keyword: "GV" 8, "BV" 4, "ZV" 2, "GRV" 1; 0 for
// any other text.
int assessmentKind(const QString& keyword);
// An assessment number reduced to letters and digits, leading zeros dropped.
QString formatBescheidText(const QString& text);
// The current assessment of a person's list (0 the taxpayer or both, 1 the
// spouse) of the case; false (bds empty) when there is none.
bool currentBescheid(const ProjektIndex& index, int person, ElsterBDS& bds);
// Who files by default: both for a joint assessment, else the taxpayer.
BesitzerType defaultOwner(const ProjektIndex& index);
// The ELSTER field of a field number, leading zeros ignored on both sides
// ("00123" finds "0123"); invalid when the table has none.
ElsterFeldInfo ericFeld(const QString& key);
// Car mileage allowance per kilometre driven, in euros (§9(1) Nr. 4a EStG).
double kmPauschale(int year);
// The tax context of a person: which computation of the case's current one
// speaks of them. 0 the main (joint) computation; with the spouses' choice
// of assessment, 1 and 2 the separate assessment (kind 8) of the taxpayer
// and the spouse, 3 and 4 the individual one (kind 4). Both persons, and
// every case without such a choice, have context 0.
int getSteuerKontext(const ProjektIndex& index, BesitzerType person);
} // namespace AssiSteuer

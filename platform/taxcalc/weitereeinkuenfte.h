#pragma once
// Parts of the computation for civil-servant pensions (§19(2) EStG), the
// double household (§9(1) Satz 3 Nr. 5 EStG) and the support of needy
// persons (§33a(1) EStG), read from the instances
// TaxCalcEingaben collects (docs/taxcalc.md).
#include <QtGlobal>

class TSteuer;

namespace TaxCalc {

// A person's civil-servant and company pensions of the year, in cents: the
// pensions (part of the wages), the allowance for pensions and its
// surcharge (§19(2)).
struct Versorgung {
    qint64 bezuege = 0;
    qint64 freibetrag = 0;
    qint64 zuschlag = 0;
};

// Percentage (tenths of a percent), maximum and surcharge (whole euros) of
// the allowance for pensions by the year the pension began (§19(2) Satz 3).
struct VersorgungsTabelle {
    int promille = 0;
    qint64 hoechstbetrag = 0;
    qint64 zuschlag = 0;
};
VersorgungsTabelle versorgungsTabelle(int beginn);

// Reads `Versorgungsbezuege[person].Bezug[n]` of `t` in year `jahr`.
Versorgung versorgungsbezuege(TSteuer& t, int person, int jahr);

// §33a(1): the deduction for the support of the persons
// `Unterhalt.Person[n]` in year `jahr` (cents); writes each person's
// maximum, what their own income takes off and the deduction.
qint64 unterhalt33a(TSteuer& t, int jahr);

// §9(1) Satz 3 Nr. 5: the work expenses of a person's double household
// (`DoppelteHaushaltsfuehrung[person].Haushalt[n]`), in cents: the second
// home's costs up to 1,000 € a month, the trips home at 0.30 € per km of
// distance, the first and the last trip at 0.30 € per km driven, the meal
// allowances of the first three months (24 € and 12 € a day). Writes the
// parts.
qint64 doppelteHaushaltsfuehrung(TSteuer& t, int person);

// §10a(1), §§84 to 86: a person's Riester contributions
// (`Riester[person].Vertrag[n]`), in cents: the deduction (own
// contributions and the allowance, at most 2,100 €) and the allowance due
// (175 €, each child 185 € or 300 €; reduced in proportion where the own
// contributions stay below the minimum of 4 % of the previous year's
// income less the allowance, at least 60 €).
struct Riester {
    qint64 abzug = 0;
    qint64 zulage = 0;
};
Riester riester(TSteuer& t, int person);

} // namespace TaxCalc

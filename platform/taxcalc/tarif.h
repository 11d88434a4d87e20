#pragma once
// The income-tax tariff and the surcharges on the income tax, in whole cents.
// See docs/taxcalc.md for the formulas and the paragraphs they come from.
#include <platform/core/eurotype.h>

namespace Tarif {

// Years whose tariff is known (2017 to 2020). The income-tax computation
// refuses any other year; the functions below take the nearest known year
// for one, so callers ask tarifBekannt first.
bool tarifBekannt(int year);
int ersterTarifjahr();
int letztesTarifjahr();

// Basic allowance of §32a(1) Nr. 1 of the year (0 for an unknown year).
qint64 grundfreibetrag(int year);

// Income tax of the basic tariff (§32a(1)) for a taxable income in whole
// euros (cut off to whole euros first): whole euros, rounded down. A year
// outside the known ones takes the nearest known year.
qint64 grundtarif(int year, qint64 zvE);
// The same for an amount in cents that is not cut to whole euros first (the
// wage tax of classes V and VI takes the tariff on 1.25 and 0.75 times the
// amount, §39b(2) Satz 7). A year outside the known ones takes the nearest.
qint64 grundtarifCent(int year, qint64 zvECent);
// Splitting (§32a(5)): twice the tax on half the joint taxable income.
qint64 splittingtarif(int year, qint64 zvE);
inline qint64 einkommensteuer(int year, qint64 zvE, bool splitting)
{
    return splitting ? splittingtarif(year, zvE) : grundtarif(year, zvE);
}

// Solidarity surcharge (SolZG §§3, 4): 5.5 % of the basis, nothing up to the
// exemption limit (972 €, joint 1,944 €), at most 20 % of the excess over it;
// fractions of a cent are cut off.
EuroType solidaritaetszuschlag(const EuroType& basis, bool zusammen);

// The state of a German postal code as KLT::Address tells it by its region
// (bundeslandTYPE; on a mixed region the main town's state).
int bundeslandAusPLZ(const QString& plz);
// Whether a postal code lies in Saxony, by the same rule.
bool istSachsenPLZ(const QString& plz);
// Church-tax rate in percent: 8 in Bavaria and Baden-Württemberg, else 9.
int kirchensteuerSatz(int bundesland);
// Church tax: the rate on the basis (§51a(2)), fractions of a cent cut off.
EuroType kirchensteuer(const EuroType& basis, int satzProzent);

// Per-year amounts of the law that the computation uses.
struct Jahreswerte {
    int jahr = 0;
    qint64 kinderfreibetrag = 0;       // §32(6) per parent, whole euros
    qint64 betreuungsfreibetrag = 0;   // §32(6) BEA per parent
    qint64 kindergeldJahr[4] = {};     // a year's child benefit for child 1, 2, 3, 4 and later
    qint64 kinderbonus = 0;            // one-off child bonus counted with the benefit
    qint64 hoechstbetragAltersvorsorge = 0;  // §10(3) Satz 1, whole euros (doubled for a couple)
    int prozentAltersvorsorge = 0;           // §10(3) Satz 4, 6: share of it that is deducted
};
Jahreswerte jahreswerte(int year);

// §10(4a) Satz 1: the pre-deduction of the law of 2004 for one person in whole
// euros (2013 2,100 € falling by 300 € a year to 300 € in 2019), 0 from 2020.
qint64 vorwegabzug(int year);
// §24b(2): the relief for single parents for the first child in whole euros,
// 1,908 € (2020: 4,008 €); each further child adds 240 €.
qint64 entlastungsbetragAlleinerziehende(int year);

// A religion code of the form set that makes its bearer pay church tax
// (ev, rk, ak, lt, rf, fr, fb, fg, fm, fs, ib, il, is, jd, jh, jm).
bool istKirchenmitglied(const QString& religion);

} // namespace Tarif

#pragma once
// The taxed part of a pension (§22 Nr. 1 Satz 3 Buchst. a Doppelbuchst. aa
// EStG): one rule for the income-tax computation and the duty to file.
#include <QtGlobal>

namespace Rentenbesteuerung {

// Share of a pension that is taxed, in percent, by the year it began: 50 %
// up to 2005, then 2 points a year to 80 % in 2020, then 1 point a year.
int besteuerungsanteil(int beginn);

// The taxed part of a year's pension (cents). In the year the pension began
// the share of that year's pension is taxed. From the year after (for a
// pension begun before 2005: from 2005) the exempt part is fixed in euros:
// the pension of that first full year less its taxed share (Sätze 5 and 6);
// later rises of the pension are taxed in full. The first full year's
// pension is what the pension letter names, or the year's pension less the
// adjustment amount it prints ("Rentenanpassungsbetrag"); without either
// the year's pension stands for it (a case of the older form that asked
// neither). An empty start, or one after the tax year, takes the tax year.
struct Rententeil {
    int anteil = 0;            // share in percent by the start year
    qint64 basis = 0;          // the pension the exempt part is taken from
    qint64 freibetrag = 0;     // exempt part
    qint64 stpfl = 0;          // taxed part
};
Rententeil rententeil(qint64 rente, int beginn, int jahr, qint64 anpassung, qint64 ersterJahresbetrag);

// The lump sum for the work expenses to a pension (§9a Satz 1 Nr. 3), 102 €,
// not beyond the taxed part (cents).
qint64 werbungskostenPauschbetrag(qint64 stpfl);

} // namespace Rentenbesteuerung

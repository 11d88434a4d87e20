/*
 * Works out in whole cents the taxed part of a year's pension: the start year gives a percentage,
 * and that percentage of a base pension leaves the exempt part.
 */
#include "rentenbesteuerung.h"

#include <algorithm>

namespace Rentenbesteuerung {

int besteuerungsanteil(int beginn)
{
    if (beginn <= 2005)
        return 50;
    if (beginn <= 2020)
        return 50 + 2 * (beginn - 2005);
    if (beginn <= 2040)
        return 80 + (beginn - 2020);
    return 100;
}

Rententeil rententeil(qint64 rente, int beginn, int jahr, qint64 anpassung, qint64 ersterJahresbetrag)
{
    Rententeil r;
    const int start = beginn > 0 && beginn <= jahr ? beginn : jahr;
    r.anteil = besteuerungsanteil(start);
    const int basisjahr = start < 2005 ? 2005 : start + 1;
    r.basis = rente;
    if (jahr > basisjahr) {
        if (ersterJahresbetrag > 0)
            r.basis = ersterJahresbetrag;
        else if (anpassung > 0)
            r.basis = std::max<qint64>(0, rente - anpassung);
    }
    // Integer division drops the fraction of the taxed share, so the exempt part gets the odd
    // cent: 1000001 at 83 % splits into 830000 and 170001.
    r.freibetrag = r.basis - r.basis * r.anteil / 100;
    r.stpfl = std::max<qint64>(0, rente - r.freibetrag);
    return r;
}

qint64 werbungskostenPauschbetrag(qint64 stpfl)
{
    return std::clamp<qint64>(stpfl, 0, 10200);
}

} // namespace Rentenbesteuerung

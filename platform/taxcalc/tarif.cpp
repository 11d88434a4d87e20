/*
 * Computes income tax, solidarity surcharge and church tax in integer arithmetic, so no
 * floating-point rounding can shift a result by a euro or a cent. A tariff call picks the year's
 * row of coefficients, finds the zone the income falls into and evaluates that zone's formula
 * scaled up to integers, with one division at the end. The other functions supply rates and yearly
 * amounts; how they treat a year outside the table differs, as some take the nearest year and
 * others return 0.
 */
#include "tarif.h"

#include <platform/core/address.h>

#include <QStringList>

#include <algorithm>

namespace {

// Coefficients of §32a(1) in cents (a, b, c, d, e) and the zone limits in euros.
//   zone 2: (a * y + 1400) * y,           y = (zvE - G) / 10000
//   zone 3: (b * z + 2397) * z + c,       z = (zvE - Z2) / 10000
//   zone 4: 0.42 * zvE - d
//   zone 5: 0.45 * zvE - e
struct Koeffizienten {
    int jahr;
    qint64 g;      // basic allowance: tax 0 up to here
    qint64 z2;     // last euro of zone 2
    qint64 z3;     // last euro of zone 3
    qint64 z4;     // last euro of zone 4
    qint64 a, b, c, d, e;
};

// Rows must run in ascending years without gaps, because koeffizienten turns a year into an index
// by subtracting the first one.
constexpr Koeffizienten kTabelle[] = {
    {2017, 8820, 13769, 54057, 256303, 100727, 22376, 93957, 847544, 1616453},
    {2018, 9000, 13996, 54949, 260532, 99780, 22013, 94849, 862175, 1643770},
    {2019, 9168, 14254, 55960, 265326, 98014, 21616, 96558, 878090, 1674068},
    {2020, 9408, 14532, 57051, 270500, 97287, 21202, 97279, 896374, 1707874},
};

const Koeffizienten& koeffizienten(int year)
{
    const int first = kTabelle[0].jahr;
    const int last = kTabelle[std::size(kTabelle) - 1].jahr;
    // A year outside the table lands on its edge: 2015 gives row 0 (2017), 2023 gives row 3
    // (2020).
    return kTabelle[std::clamp(year, first, last) - first];
}

qint64 floorDiv(qint64 num, qint64 den)
{
    // C++ division cuts towards zero, so an inexact negative quotient comes out one too high: -7 /
    // 2 gives -3 and is lowered to -4.
    qint64 q = num / den;
    if ((num % den != 0) && ((num < 0) != (den < 0)))
        --q;
    return q;
}

} // namespace

namespace Tarif {

bool tarifBekannt(int year)
{
    return year >= ersterTarifjahr() && year <= letztesTarifjahr();
}

int ersterTarifjahr() { return kTabelle[0].jahr; }
int letztesTarifjahr() { return kTabelle[std::size(kTabelle) - 1].jahr; }

qint64 grundfreibetrag(int year)
{
    return tarifBekannt(year) ? koeffizienten(year).g : 0;
}

qint64 grundtarif(int year, qint64 zvE)
{
    const Koeffizienten& k = koeffizienten(year);
    const qint64 x = zvE;
    if (x <= k.g)
        return 0;
    // All in exact integers: the tax times 10^10 (zones 2, 3) or 100 (4, 5),
    // then cut off to whole euros.
    if (x <= k.z2) {
        // Example for 2020 and 10,000 €: d = 592, (97287 * 592 + 1400000000) * 592 = 862895591168,
        // which divided by 10^10 and cut off is 86 €.
        const qint64 d = x - k.g;
        return floorDiv((k.a * d + 140000LL * 10000LL) * d, 10000000000LL);
    }
    if (x <= k.z3) {
        const qint64 e = x - k.z2;
        return floorDiv((k.b * e + 239700LL * 10000LL) * e + k.c * 100000000LL, 10000000000LL);
    }
    if (x <= k.z4)
        return floorDiv(42 * x - k.d, 100);
    return floorDiv(45 * x - k.e, 100);
}

qint64 grundtarifCent(int year, qint64 zvECent)
{
    const Koeffizienten& k = koeffizienten(year);
    const qint64 x = zvECent;
    // The zones end at whole euros: an amount below g + 1 € pays nothing.
    if (x < (k.g + 1) * 100)
        return 0;
    // The tax times 10^14 (zones 2, 3) or 10^4 (4, 5), exact, then cut off.
    if (x < (k.z2 + 1) * 100) {
        const qint64 d = x - k.g * 100;
        return floorDiv((k.a * d + 140000000000LL) * d, 100000000000000LL);
    }
    if (x < (k.z3 + 1) * 100) {
        // The largest product, at the top of zone 3, is about 1.5 * 10^18 and fits qint64 (9.2 *
        // 10^18). A larger scale or a much wider zone needs this checked again.
        const qint64 e = x - k.z2 * 100;
        return floorDiv((k.b * e + 239700000000LL) * e + k.c * 1000000000000LL, 100000000000000LL);
    }
    if (x < (k.z4 + 1) * 100)
        return floorDiv(42 * x - k.d * 100, 10000);
    return floorDiv(45 * x - k.e * 100, 10000);
}

qint64 splittingtarif(int year, qint64 zvE)
{
    // Halving cuts off the odd euro before the tariff, so the result is an even number: 20,001 €
    // in 2020 gives 10,000 € a half, 86 € of tax each and 172 € together.
    return 2 * grundtarif(year, floorDiv(zvE, 2));
}

EuroType solidaritaetszuschlag(const EuroType& basis, bool zusammen)
{
    const qint64 freigrenze = zusammen ? 194400 : 97200;
    const qint64 b = basis.cents();
    if (b <= freigrenze)
        return EuroType::fromCents(0);
    const qint64 voll = b * 55 / 1000;                   // 5.5 %, cut off
    const qint64 gemildert = (b - freigrenze) * 20 / 100;  // 20 % of the excess
    // The smaller value gives a sliding start above the limit: a single basis of 1,000 € has 55.00
    // € in full but 20 % of 28 € is 5.60 €, so 5.60 € is due. From about 1,340.69 € on the full
    // rate is the smaller one.
    return EuroType::fromCents(std::min(voll, gemildert));
}

int bundeslandAusPLZ(const QString& plz)
{
    return KLT::Address::landDerRegion(plz);
}

bool istSachsenPLZ(const QString& plz)
{
    return KLT::Address::landDerRegion(plz) == SACHSEN;
}

int kirchensteuerSatz(int bundesland)
{
    return (bundesland == BAYERN || bundesland == BADENWUERTTEMBERG) ? 8 : 9;
}

EuroType kirchensteuer(const EuroType& basis, int satzProzent)
{
    // A negative basis counts as zero, so no negative church tax can arise.
    const qint64 b = std::max<qint64>(0, basis.cents());
    return EuroType::fromCents(b * satzProzent / 100);
}

Jahreswerte jahreswerte(int year)
{
    Jahreswerte w;
    // After this clamp w.jahr is a year of the table, and w.jahr tells the caller which year's
    // amounts were really taken.
    w.jahr = std::clamp(year, ersterTarifjahr(), letztesTarifjahr());
    w.betreuungsfreibetrag = 1320;
    switch (w.jahr) {
    case 2017:
        w.kinderfreibetrag = 2358;
        w.kindergeldJahr[0] = w.kindergeldJahr[1] = 12 * 192;
        w.kindergeldJahr[2] = 12 * 198;
        w.kindergeldJahr[3] = 12 * 223;
        w.hoechstbetragAltersvorsorge = 23362;
        w.prozentAltersvorsorge = 84;
        break;
    case 2018:
        w.kinderfreibetrag = 2394;
        w.kindergeldJahr[0] = w.kindergeldJahr[1] = 12 * 194;
        w.kindergeldJahr[2] = 12 * 200;
        w.kindergeldJahr[3] = 12 * 225;
        w.hoechstbetragAltersvorsorge = 23712;
        w.prozentAltersvorsorge = 86;
        break;
    case 2019:  // raised by 10 € a month from July
        w.kinderfreibetrag = 2490;
        w.kindergeldJahr[0] = w.kindergeldJahr[1] = 6 * 194 + 6 * 204;
        w.kindergeldJahr[2] = 6 * 200 + 6 * 210;
        w.kindergeldJahr[3] = 6 * 225 + 6 * 235;
        w.hoechstbetragAltersvorsorge = 24305;
        w.prozentAltersvorsorge = 88;
        break;
    // Reached by 2020 alone while the table ends there. A row added to kTabelle for a later year
    // would land here and silently take the amounts of 2020, child bonus included, until it gets
    // its own case.
    default:
        w.kinderfreibetrag = 2586;
        w.kindergeldJahr[0] = w.kindergeldJahr[1] = 12 * 204;
        w.kindergeldJahr[2] = 12 * 210;
        w.kindergeldJahr[3] = 12 * 235;
        w.kinderbonus = 300;
        w.hoechstbetragAltersvorsorge = 25046;
        w.prozentAltersvorsorge = 90;
        break;
    }
    return w;
}

qint64 vorwegabzug(int year)
{
    if (year < 2013 || year > 2019)
        return 0;
    // For 2018 this is 2100 - 300 * 5 = 600.
    return 2100 - 300 * (year - 2013);
}

qint64 entlastungsbetragAlleinerziehende(int year)
{
    // Raised by 2,100 € for 2020 and 2021.
    return year == 2020 || year == 2021 ? 4008 : 1908;
}

bool istKirchenmitglied(const QString& religion)
{
    static const QStringList codes = {QStringLiteral("ev"), QStringLiteral("rk"), QStringLiteral("ak"),
                                      QStringLiteral("lt"), QStringLiteral("rf"), QStringLiteral("fr"),
                                      QStringLiteral("fb"), QStringLiteral("fg"), QStringLiteral("fm"),
                                      QStringLiteral("fs"), QStringLiteral("ib"), QStringLiteral("il"),
                                      QStringLiteral("is"), QStringLiteral("jd"), QStringLiteral("jh"),
                                      QStringLiteral("jm")};
    // Case and surrounding blanks don't matter, " EV " matches "ev"; an empty or unlisted code
    // means no church tax.
    return codes.contains(religion.trimmed().toLower());
}

} // namespace Tarif

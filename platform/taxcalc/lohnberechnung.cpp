#include "lohnberechnung.h"

#include "tarif.h"

#include <platform/system/log.h>

#include <algorithm>

namespace {

// Amounts of a year. Rates are in parts of 100,000 (7,000 is 7 %).
struct LohnJahr {
    int jahr;
    qint64 bbgRV, bbgRVOst, bbgKV;  // contribution ceilings, euros a year
    int teilRV;                     // §39b(4): percent of the pension part
    qint64 kfbGanz;                 // one child allowance (both parents), euros
    qint64 w1, w2, w3;              // §39b(2) Satz 7, classes V and VI
    int kvzDurchschnitt;            // average additional health rate, 1/100 %
    bool kvzHalb;                   // the employee pays half of it (from 2019)
    int kvzAG;                      // employer's share of the average rate counted for the subsidy
    int pvAN, pvANSachsen;          // employee's care share
    int pvAG, pvAGSachsen;          // employer's care share
    int avAN;                       // employee's unemployment share
};

constexpr LohnJahr kJahre[] = {
    {2018, 78000, 69600, 53100, 72, 7428, 10440, 27475, 208426, 100, false, 0, 1275, 1775, 1275, 775, 1500},
    {2019, 80400, 73800, 54450, 76, 7620, 10635, 27980, 212261, 90, true, 450, 1525, 2025, 1525, 1025, 1250},
    {2020, 82800, 77400, 56250, 80, 7812, 10898, 28526, 216400, 110, true, 550, 1525, 2025, 1525, 1025, 1200},
};

constexpr int kRVSatzAN = 9300;         // 18.6 % / 2
constexpr int kKVErmaessigtAN = 7000;   // 14.0 % / 2, §243 SGB V
constexpr int kKVAllgemeinAN = 7300;    // 14.6 % / 2, §241 SGB V
constexpr int kKVAG = 7000;             // employer's share counted for the subsidy
constexpr int kPVKinderlos = 250;       // §55(3) SGB XI

// Only for a known year (rechnung() refuses the others).
const LohnJahr& lohnJahr(int jahr)
{
    return kJahre[std::clamp(jahr, kJahre[0].jahr, kJahre[std::size(kJahre) - 1].jahr) - kJahre[0].jahr];
}

qint64 aufEuroAuf(qint64 cent) { return (cent + 99) / 100 * 100; }
qint64 rate(qint64 cent, qint64 teile) { return cent * teile / 100000; }          // cut off
qint64 rateGerundet(qint64 cent, qint64 teile) { return (cent * teile + 50000) / 100000; }  // commercial

} // namespace

namespace KLT {

int Lohnberechnung::durchschnittlicherZusatzbeitrag(int year)
{
    return jahrBekannt(year) ? lohnJahr(year).kvzDurchschnitt : 0;
}

void Lohnberechnung::nullsetzen()
{
    m_zre4j = m_anp = m_sap = m_efa = m_kfb = 0;
    m_vsp1 = m_vsp2 = m_vsp3 = m_vsp = m_zve = 0;
    m_lstJahr = m_jbmg = m_solzJahr = 0;
    m_lstLzz = m_solzLzz = m_bkLzz = m_kistLzz = 0;
    m_rvBeitrag = m_avBeitrag = m_kvBeitrag = m_pvBeitrag = m_netto = 0;
}

qint64 Lohnberechnung::anteil(qint64 jahrCent) const
{
    // §39b(2) Satz 12 and 13: 1/12, 7/360, 1/360; fractions of a cent cut off.
    switch (m_zeitraum) {
    case Monat: return jahrCent / 12;
    case Woche: return jahrCent * 7 / 360;
    case Tag: return jahrCent / 360;
    default: return jahrCent;
    }
}

qint64 Lohnberechnung::jahressteuer(qint64 zveCent) const
{
    if (zveCent < 100)
        return 0;
    const int jahr = m_rechenjahr;
    if (m_klasse <= 4) {
        // Class III: splitting, the half cut off to whole euros (§32a(5)).
        const qint64 kztab = m_klasse == 3 ? 2 : 1;
        return Tarif::grundtarif(jahr, zveCent / (100 * kztab)) * kztab;
    }
    // Classes V and VI (§39b(2) Satz 7): twice the difference of the tax on
    // 1.25 and on 0.75 times the amount (the multiples keep their cents), at
    // least 14 %; above w1 at most 42 % on the excess, above w2 42 % and
    // above w3 45 % on the excess.
    const LohnJahr& w = lohnJahr(jahr);
    auto up56 = [jahr](qint64 zx) {
        const qint64 diff = 2 * (Tarif::grundtarifCent(jahr, zx * 125) - Tarif::grundtarifCent(jahr, zx * 75));
        return std::max(zx * 14 / 100, diff);
    };
    auto plus = [](qint64 st, qint64 betrag, int prozent) { return (st * 100 + betrag * prozent) / 100; };
    const qint64 zzx = zveCent / 100;
    if (zzx > w.w2) {
        qint64 st = up56(w.w2);
        if (zzx > w.w3)
            return plus(plus(st, w.w3 - w.w2, 42), zzx - w.w3, 45);
        return plus(st, zzx - w.w2, 42);
    }
    const qint64 st = up56(zzx);
    if (zzx > w.w1)
        return std::min(st, plus(up56(w.w1), zzx - w.w1, 42));
    return st;
}

qint64 Lohnberechnung::vorsorgepauschale(qint64 zre4vp)
{
    const LohnJahr& w = lohnJahr(m_rechenjahr);
    // Pension part (§39b(2) Satz 5 Nr. 3a, (4)): the employee's share on the
    // wage up to the ceiling, of it the year's percentage.
    m_vsp1 = 0;
    if (m_rv == RVGesetzlich || m_rv == RVGesetzlichOst) {
        const qint64 bbg = (m_rv == RVGesetzlichOst ? w.bbgRVOst : w.bbgRV) * 100;
        const qint64 z = std::min(zre4vp, bbg);
        m_vsp1 = rate(z * w.teilRV / 100, kRVSatzAN);
    }
    // Minimum for health and care (§39b(2) Satz 5 Nr. 3 last half-sentence):
    // 12 % of the wage, at most 1,900 €, in class III 3,000 €.
    m_vsp2 = std::min(zre4vp * 12 / 100, qint64(m_klasse == 3 ? 300000 : 190000));
    const qint64 vspn = aufEuroAuf(m_vsp1 + m_vsp2);
    // Health and care part (Nr. 3b, 3c, 3d) on the wage up to the ceiling.
    const qint64 z = std::min(zre4vp, w.bbgKV * 100);
    const int kvz = m_kvz >= 0 ? m_kvz : w.kvzDurchschnitt;
    m_vsp3 = 0;
    if (m_kv == KVGesetzlich || m_pv == KVGesetzlich) {
        qint64 satz = 0;
        if (m_kv == KVGesetzlich)
            satz += kKVErmaessigtAN + (w.kvzHalb ? kvz * 5 : kvz * 10);
        if (m_pv == KVGesetzlich)
            satz += (m_sachsen ? w.pvANSachsen : w.pvAN) + (m_kinderErzogen ? 0 : kPVKinderlos);
        m_vsp3 = rate(z, satz);
    } else if ((m_kv == KVPrivat || m_kv == KVPrivatMitZuschuss) && m_klasse != 6) {
        // The private premiums less the employer's tax-free subsidy, which is
        // reckoned with the year's average additional rate (§257(2) SGB V),
        // not the employee's own; the difference is cut to cents towards
        // zero and may be negative.
        qint64 p = m_pkpv * 12;
        if (m_kv == KVPrivatMitZuschuss)
            p = (p * 100000 - z * (kKVAG + w.kvzAG + (m_sachsen ? w.pvAGSachsen : w.pvAG))) / 100000;
        m_vsp3 = p;
    }
    // A negative sum never wins against the minimum (at least 0).
    const qint64 vsp = aufEuroAuf(m_vsp3 + m_vsp1);
    return std::max(vsp, vspn);
}

void Lohnberechnung::sozialversicherung()
{
    const LohnJahr& w = lohnJahr(m_rechenjahr);
    auto grenze = [this](qint64 euroJahr) { return anteil(euroJahr * 100); };
    const int kvz = m_kvz >= 0 ? m_kvz : w.kvzDurchschnitt;
    m_rvBeitrag = m_avBeitrag = m_kvBeitrag = m_pvBeitrag = 0;
    if (m_rv == RVGesetzlich || m_rv == RVGesetzlichOst) {
        const qint64 z = std::min(m_brutto, grenze(m_rv == RVGesetzlichOst ? w.bbgRVOst : w.bbgRV));
        m_rvBeitrag = rateGerundet(z, kRVSatzAN);
    }
    if (m_av == RVGesetzlich || m_av == RVGesetzlichOst) {
        const qint64 z = std::min(m_brutto, grenze(m_av == RVGesetzlichOst ? w.bbgRVOst : w.bbgRV));
        m_avBeitrag = rateGerundet(z, w.avAN);
    }
    const qint64 zkv = std::min(m_brutto, grenze(w.bbgKV));
    if (m_kv == KVGesetzlich)
        m_kvBeitrag = rateGerundet(zkv, (m_kvkakg ? kKVErmaessigtAN : kKVAllgemeinAN) + (w.kvzHalb ? kvz * 5 : kvz * 10));
    if (m_pv == KVGesetzlich)
        m_pvBeitrag = rateGerundet(zkv, (m_sachsen ? w.pvANSachsen : w.pvAN) + (m_kinderErzogen ? 0 : kPVKinderlos));
}

bool Lohnberechnung::rechnung()
{
    nullsetzen();
    m_fehler.clear();
    if (!jahrBekannt(m_jahr)) {
        m_fehler = QStringLiteral("Für das Jahr %1 kennt die Lohnsteuerberechnung die Werte nicht "
                                  "(bekannt sind %2 bis %3); es wird nichts berechnet.")
                       .arg(m_jahr)
                       .arg(kJahre[0].jahr)
                       .arg(kJahre[std::size(kJahre) - 1].jahr);
        kx_logError(QStringLiteral("Lohnsteuerberechnung: ") + m_fehler);
        return false;
    }
    if (m_klasse < 1 || m_klasse > 6) {
        m_fehler = QStringLiteral("Unbekannte Steuerklasse %1.").arg(m_klasse);
        kx_logError(QStringLiteral("Lohnsteuerberechnung: unbekannte Steuerklasse %1").arg(m_klasse));
        return false;
    }
    if (m_zeitraum < Tag || m_zeitraum > Jahr) {
        m_fehler = QStringLiteral("Unbekannter Lohnzahlungszeitraum %1.").arg(m_zeitraum);
        kx_logError(QStringLiteral("Lohnsteuerberechnung: unbekannter Lohnzahlungszeitraum %1").arg(m_zeitraum));
        return false;
    }
    if (m_brutto < 0) {
        m_fehler = QStringLiteral("Der Bruttolohn ist negativ.");
        kx_logError(QStringLiteral("Lohnsteuerberechnung: negativer Bruttolohn %1")
                        .arg(EuroType::fromCents(m_brutto).getText(2)));
        return false;
    }
    // Far beyond any wage; keeps every product of the steps inside 64 bits.
    if (m_brutto > 1000000000000LL) {
        m_fehler = QStringLiteral("Der Bruttolohn ist zu hoch.");
        kx_logError(QStringLiteral("Lohnsteuerberechnung: Bruttolohn %1 zu hoch")
                        .arg(EuroType::fromCents(m_brutto).getText(2)));
        return false;
    }
    m_rechenjahr = m_jahr;
    const LohnJahr& w = lohnJahr(m_rechenjahr);

    // Annual wage (§39b(2) Satz 2): the period's wage times 12, 360/7 or
    // 360, fractions of a cent cut off.
    switch (m_zeitraum) {
    case Monat: m_zre4j = m_brutto * 12; break;
    case Woche: m_zre4j = m_brutto * 360 / 7; break;
    case Tag: m_zre4j = m_brutto * 360; break;
    default: m_zre4j = m_brutto; break;
    }
    // Less the allowance from the wage-tax card (Satz 4).
    const qint64 zre4 = std::max<qint64>(0, m_zre4j - std::max<qint64>(0, m_freibetrag));

    // Amounts built into the table (Satz 5): employee allowance (§9a Nr. 1a,
    // not beyond the wage, rounded up to euros) and special-expenses
    // allowance (§10c) in classes I to V, relief for single parents (§24b)
    // in class II; child allowances (§32(6)) only for surcharge and church tax.
    if (m_klasse < 6)
        m_anp = std::min<qint64>(aufEuroAuf(zre4), 100000);
    m_sap = m_klasse < 6 ? 3600 : 0;
    m_efa = m_klasse == 2 ? 190800 : 0;
    const qint64 halbe = std::max(0, m_kfbHalbe);
    m_kfb = m_klasse <= 3 ? halbe * w.kfbGanz * 50 : m_klasse == 4 ? halbe * w.kfbGanz * 25 : 0;
    const qint64 ztabfb = m_anp + m_sap + m_efa;

    m_vsp = vorsorgepauschale(m_zre4j);
    m_zve = std::max<qint64>(0, zre4 - ztabfb - m_vsp);
    m_lstJahr = jahressteuer(m_zve) * 100;
    m_lstLzz = anteil(m_lstJahr);

    // Surcharge and church tax on the tax with child allowances (§51a(2a)).
    m_jbmg = m_kfb > 0 ? jahressteuer(std::max<qint64>(0, m_zve - m_kfb)) * 100 : m_lstJahr;
    m_solzJahr = Tarif::solidaritaetszuschlag(EuroType::fromCents(m_jbmg), m_klasse == 3).cents();
    m_solzLzz = anteil(m_solzJahr);
    if (m_kistSatz > 0) {
        m_bkLzz = anteil(m_jbmg);
        m_kistLzz = Tarif::kirchensteuer(EuroType::fromCents(m_bkLzz), m_kistSatz).cents();
    }

    sozialversicherung();
    m_netto = m_brutto - m_lstLzz - m_solzLzz - m_kistLzz - m_rvBeitrag - m_avBeitrag - m_kvBeitrag - m_pvBeitrag;
    return true;
}

} // namespace KLT

/*
 * Builds ready-filled tax cases for 2018 whose expected results are known, so that tests can
 * compare against fixed figures. Each builder installs ZeigeSteuer, opens a new case in the given
 * slot, sets the year and writes the inputs one by one through setze. Nothing is calculated here,
 * and the returned pointer is the one kx_neuesProjekt gave. Amounts are in whole cents, so 3840000
 * is 38,400.00 €. Changing any input makes the quoted results wrong.
 */
#pragma once
// The single employee of docs/taxcalc.md ("the single employee's sample
// case"): work expenses 1,411.90 € above the lump sum, result -460.29 €.
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/taxcalc/zeigesteuer.h>

namespace TaxSliderCase {

// Splits the path at its last backslash into record and field: "Wk_[M]\Wk0001_\Arbeitstage" gives
// the field Arbeitstage. Texts, numbers and EuroType convert to DatenTyp by themselves; dates are
// wrapped by the callers.
inline void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    // Both results are used at once, so the calls must deliver a record and a variable even in a
    // case just opened.
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

inline Steuer* ledigeArbeitnehmerin(ProjektIndex slot)
{
    ZeigeSteuer::install();
    Steuer* fall = kx_neuesProjekt(slot);
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("50667"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Religion"), QStringLiteral("rk"));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(3840000));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(575700));
    // 5.5 % of the wage tax: 5,757.00 x 0.055 = 316.635, cut to 316.63. The church tax below is 9
    // %, 518.13.
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag"), EuroType::fromCents(31663));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Kirchensteuer"), EuroType::fromCents(51813));
    // 17 km x 220 days x 0.30 € = 1,122.00 €; with the 289.90 € of Arbeitsmittel that makes the
    // 1,411.90 € named above.
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Entfernungskm"), 17);
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitstage"), 220);
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel"), EuroType::fromCents(28990));
    setze(fall, QStringLiteral("So_[M]\\So0001_\\Spenden"), EuroType::fromCents(12000));
    setze(fall, QStringLiteral("So_[M]\\So0001_\\Krankenversicherung"), EuroType::fromCents(348480));
    setze(fall, QStringLiteral("Hh_[M]\\Hh0001_\\Handwerkerleistungen"), EuroType::fromCents(48000));
    return fall;
}

// The shipped sample "Steuerbescheid prüfen" (resources/samples/
// konfigurator_bescheid.conf2018) with its inputs: single, Munich (church
// tax 8 %), wages 56,000 €; docs/taxcalc.md: taxable income 48,172, result
// -778.61 €.
inline Steuer* bescheidMuster(ProjektIndex slot)
{
    ZeigeSteuer::install();
    Steuer* fall = kx_neuesProjekt(slot);
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("80331"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Religion"), QStringLiteral("rk"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Geburtsdatum"), DatenTyp(zDate(QDate(1987, 12, 2))));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(5600000));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(1102500));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag"), EuroType::fromCents(60637));
    // 8 % of 11,025.00 is 882.00, the Bavarian rate, matching the Munich postcode.
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Kirchensteuer"), EuroType::fromCents(88200));
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Entfernungskm"), 12);
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitstage"), 210);
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel"), EuroType::fromCents(118000));
    setze(fall, QStringLiteral("So_[M]\\So0001_\\Spenden"), EuroType::fromCents(30000));
    // The taxable income can be followed by hand: commuting 12 x 210 x 0.30 = 756 plus 1,180 gives
    // 1,936 of expenses, and 56,000 - 1,936 - 300 - 4,710 - 882 church tax = 48,172.
    setze(fall, QStringLiteral("So_[M]\\So0001_\\Krankenversicherung"), EuroType::fromCents(471000));
    return fall;
}

// The retired couple in Bonn of docs/taxcalc.md (2018, joint, no church):
// his pension 19,800 € since 2014 (adjustment 1,644 €), hers 9,600 € since
// 2016 (adjustment 240 €), the pensions' health 2,450 € and care 780 €, her
// let flat 7,200 / 1,850 / depreciation 3,200, his interest 1,400 €.
// Taxable income 19,131, income tax 164 €, result -164.00 €.
inline Steuer* rentnerpaar(ProjektIndex slot, bool mitAnpassung = true)
{
    ZeigeSteuer::install();
    Steuer* fall = kx_neuesProjekt(slot);
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), QStringLiteral("Heinz"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("53111"));
    // Both couples carry the value 1 here; the builders for single people leave the field unset.
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), 1);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Geburtsdatum"), DatenTyp(zDate(QDate(1949, 3, 12))));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), QStringLiteral("Ingrid"));
    // Her age counts: she turned 64 in 2015, so the old-age relief is 22.4 % of her rental surplus
    // of 2,150, rounded up to 482.
    setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Geburtsdatum"), DatenTyp(zDate(QDate(1951, 6, 20))));
    setze(fall, QStringLiteral("R_[M]\\R0001_\\Rentenbetrag"), EuroType::fromCents(1980000));
    // The first year fixes the taxable share, 68 % for 2014. The adjustment is taxed in full:
    // (19,800 - 1,644) x 0.68 + 1,644 = 13,990.08. For hers, from 2016, it is 72 %: 6,979.20.
    setze(fall, QStringLiteral("R_[M]\\R0001_\\Rentenbeginn"), 2014);
    setze(fall, QStringLiteral("R_[M]\\R0001_\\Krankenversicherung"), EuroType::fromCents(165000));
    setze(fall, QStringLiteral("R_[M]\\R0001_\\Pflegeversicherung"), EuroType::fromCents(52500));
    setze(fall, QStringLiteral("R_[F]\\R0001_\\Rentenbetrag"), EuroType::fromCents(960000));
    setze(fall, QStringLiteral("R_[F]\\R0001_\\Rentenbeginn"), 2016);
    setze(fall, QStringLiteral("R_[F]\\R0001_\\Krankenversicherung"), EuroType::fromCents(80000));
    setze(fall, QStringLiteral("R_[F]\\R0001_\\Pflegeversicherung"), EuroType::fromCents(25500));
    // With false the adjustments stay unset and the result quoted above no longer applies: his
    // taxable part would be 19,800 x 0.68 = 13,464.00.
    if (mitAnpassung) {
        setze(fall, QStringLiteral("R_[M]\\R0001_\\Rentenanpassungsbetrag"), EuroType::fromCents(164400));
        setze(fall, QStringLiteral("R_[F]\\R0001_\\Rentenanpassungsbetrag"), EuroType::fromCents(24000));
    }
    // The three lines need the same {1} to land in one record. Her surplus is 7,200 - 1,850 -
    // 3,200 = 2,150. Altogether 13,990.08 + 6,979.20 - 204 + 2,150 - 482 - 3,230 - 72 = 19,131.28,
    // cut to 19,131.
    setze(fall, QStringLiteral("V_[F]\\V0000_\\V0001_{1}\\Einnahmen"), EuroType::fromCents(720000));
    setze(fall, QStringLiteral("V_[F]\\V0000_\\V0001_{1}\\Werbungskosten"), EuroType::fromCents(185000));
    setze(fall, QStringLiteral("V_[F]\\V0000_\\V0001_{1}\\AfA"), EuroType::fromCents(320000));
    // Below the couple's saver's allowance of 1,602 € for 2018, so it adds nothing to the taxable
    // income.
    setze(fall, QStringLiteral("Kap_[M]\\Kap0001_\\Kapitalertraege"), EuroType::fromCents(140000));
    return fall;
}

// The start center's married sample case (resources/samples/musterfall.quon):
// Berlin, one child born 8 March 2012, wages 42,350 € and 28,100 €; result
// -7,464.34 €.
inline Steuer* verheiratetMitKind(ProjektIndex slot)
{
    ZeigeSteuer::install();
    Steuer* fall = kx_neuesProjekt(slot);
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("10115"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), 1);
    // The second spouse's name sits under [M] in Aa0006_, while that spouse's wages go under [F].
    setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), QStringLiteral("Max"));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(4235000));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(612344));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag"), EuroType::fromCents(33678));
    // No withheld tax is entered for this second wage, and the quoted result rests on that.
    setze(fall, QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(2810000));
    setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname"), QStringLiteral("Lina"));
    setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Geburtsdatum"), DatenTyp(zDate(QDate(2012, 3, 8))));
    return fall;
}

// A single trader in a municipality of a low rate (docs/taxcalc.md, "Worked
// by hand: the trade-tax credit"): profit 60,000 €, the base amount 1,242.50 €
// and the trade tax 3,106.25 € (250 %) of the assessments; result -14,196.87 €.
inline Steuer* gewerbetreibender(ProjektIndex slot)
{
    ZeigeSteuer::install();
    Steuer* fall = kx_neuesProjekt(slot);
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("50667"));
    setze(fall, QStringLiteral("Ge_[M]\\Ge0001_\\Gewinn"), EuroType::fromCents(6000000));
    // (60,000 - 24,500 allowance) x 3.5 % = 1,242.50.
    setze(fall, QStringLiteral("Ge_[M]\\Ge0001_\\Messbetrag"), EuroType::fromCents(124250));
    // 1,242.50 x 2.5 = 3,106.25. The credit of 3.8 x 1,242.50 = 4,721.50 would exceed this, so the
    // trade tax paid is the cap; that is what the low rate is for.
    setze(fall, QStringLiteral("Ge_[M]\\Ge0001_\\Gewerbesteuer"), EuroType::fromCents(310625));
    return fall;
}

} // namespace TaxSliderCase

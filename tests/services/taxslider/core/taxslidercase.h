#pragma once
// The single employee of docs/taxcalc.md ("the single employee's sample
// case"): work expenses 1,411.90 € above the lump sum, result -460.29 €.
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/taxcalc/zeigesteuer.h>

namespace TaxSliderCase {

inline void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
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
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag"), EuroType::fromCents(31663));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Kirchensteuer"), EuroType::fromCents(51813));
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Entfernungskm"), 17);
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitstage"), 220);
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel"), EuroType::fromCents(28990));
    setze(fall, QStringLiteral("So_[M]\\So0001_\\Spenden"), EuroType::fromCents(12000));
    setze(fall, QStringLiteral("So_[M]\\So0001_\\Krankenversicherung"), EuroType::fromCents(348480));
    setze(fall, QStringLiteral("Hh_[M]\\Hh0001_\\Handwerkerleistungen"), EuroType::fromCents(48000));
    return fall;
}

} // namespace TaxSliderCase

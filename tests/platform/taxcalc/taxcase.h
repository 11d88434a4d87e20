#pragma once
// Cases of the tax computation's tests, filled through data paths.
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>

namespace TaxTestCase {

inline void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// A new, empty case of 2018 in slot 0, the active one; the cases before are gone.
inline Steuer* neuerFall()
{
    kx_deleteAllSteuerPtr();
    ProjektIndex::setActiveIndex(0);
    Steuer* s = kx_neuesProjekt(0);
    s->setSteuerjahr(2018);
    return s;
}

// The married couple of docs/taxcalc.md ("the sample case") in the slot: they
// may choose, so the computation holds [0] joint and [3], [4] separate; joint
// result -7,464.34 €, prepayments of 1,799.14 € income tax and 66.94 €
// surcharge a quarter.
inline Steuer* ehepaar(ProjektIndex slot)
{
    Steuer* fall = kx_neuesProjekt(slot);
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("10115"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), 1);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), QStringLiteral("Max"));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(4235000));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(612344));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag"), EuroType::fromCents(33678));
    setze(fall, QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(2810000));
    setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname"), QStringLiteral("Lina"));
    return fall;
}

} // namespace TaxTestCase

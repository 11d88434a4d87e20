#pragma once
// A small case in the active slot for the filing tests: fields set by path.
#include <platform/core/datentyp.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>

namespace AbgabeFall {

inline Steuer* neu(int jahr = 2018)
{
    kx_deleteAllSteuerPtr();
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setSteuerjahr(jahr);
    return fall;
}

inline void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// A married couple (since 2010) assessed jointly.
inline void verheiratet(Steuer* fall)
{
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), DatenTyp(1));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_VerheiratetSeit"), DatenTyp(QStringLiteral("01.06.2010")));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), DatenTyp(QStringLiteral("Eva")));
}

} // namespace AbgabeFall

#pragma once
// Cases for the import tests and the ELSTER print of them as PDF: the source
// documents the Velmo reader reads.
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elstertaxcore.h>

#include <QFile>
#include <QList>
#include <QPair>

#include <memory>

namespace VelmoFixture {

using Werte = QList<QPair<QString, DatenTyp>>; // "record\\field", value

// The person fields the ELSTER print needs, and a wage.
inline Werte grundwerte(const QString& name = QStringLiteral("Muster"))
{
    return {{QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Name"), DatenTyp(name)},
            {QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), DatenTyp(QStringLiteral("Erika"))},
            {QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Geburtsdatum"), DatenTyp(zDate::fromString(QStringLiteral("23.11.1956")))},
            {QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), DatenTyp(EuroType::fromCents(4235000))},
            {QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), DatenTyp(EuroType::fromCents(612344))}};
}

inline std::unique_ptr<Steuer> fall(const Werte& werte, int jahr = 2018)
{
    auto steuer = std::make_unique<Steuer>();
    steuer->setModi(1);
    steuer->setSteuerjahr(jahr);
    for (const auto& w : werte) {
        QString record, field;
        Varlist::SeparatePath(w.first, record, field, QLatin1Char('\\'), true);
        steuer->GetDB(record, true)->getVar(field, QString(), true)->setValue(w.second);
    }
    return steuer;
}

// The ELSTER print of the case into path; false when it was not made.
inline bool druck(const Werte& werte, const QString& path, int jahr = 2018, ProjektIndex slot = ProjektIndex(1))
{
    kx_setSteuerPtr(slot, fall(werte, jahr));
    kltElsterJahressteuerData data(BESITZER_STPFL, false, false, ElsterAPI::SteuerbescheidRequest(), slot);
    kltElsterTaxCore core;
    QByteArray pdf;
    const bool ok = core.elsterAusdruck(data, pdf);
    kx_setSteuerPtr(slot, nullptr);
    QFile f(path);
    return ok && f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size();
}

} // namespace VelmoFixture

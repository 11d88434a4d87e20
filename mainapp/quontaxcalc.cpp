// The income-tax computation of the program: registered with the case slots
// and the form viewer at start-up, marked as needed when the case's data
// changed.
#include "quontaxcalc.h"

#include <platform/gui/viewers.h>
#include <platform/core/identifikator.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <platform/taxcalc/zeigesteuer.h>

namespace QuonTaxCalc {

void registerSteuerberechnung()
{
    ZeigeSteuer::install();
    // The computation view shows the sheet the computation writes.
    kxFormPaths::registerForm(2553, kx_steuerberechnungBlattPfad());
}

void markBerechnungNoetig()
{
    if (ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr())
        zs->setBerechnungNoetig(true);
    // The wage-tax computation is made anew from the changed data.
    KLT::global::getLohnsteuerberechnungPtr_global(true, ProjektIndex::activeIndex());
}

bool computeActiveCase()
{
    ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    return zs && zs->SteuerBerechnung(true);
}

bool computeLohnsteuerActiveCase()
{
    ZeigeLohnsteuer* zl = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex());
    return zl && zl->LohnsteuerBerechnung();
}

Identifikator* lohnsteuerSeite()
{
    auto* id = new Identifikator(2553, 0, BESITZER_BEIDE, 1, 0);
    id->setName(kx_lohnsteuerBlattPfad());
    id->setTitel(QStringLiteral("Lohnsteuerberechnung"));
    return id;
}

} // namespace QuonTaxCalc

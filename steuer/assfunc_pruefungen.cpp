#include "assfunc_pruefungen.h"

#include <platform/core/abgabeglobals.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elstersettings.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>

namespace {

using namespace ParserFunctionNames;

int answerBool(AssiCall& c, bool on)
{
    return on ? c.answer1() : c.answer0();
}

// The newest sending-service record of the person (2 the spouse, any other
// text the taxpayer), a joint return counting for each: pending when the
// service's last word on it was "still pending".
int abaIsPendingBody(AssiCall& c)
{
    if (!GetSteuerPtr(c.index))
        return c.answer0();
    const BesitzerType person =
        Besitzer::fromString(c.args, BESITZER_STPFL) == BESITZER_EHEGATTE ? BESITZER_EHEGATTE : BESITZER_STPFL;
    for (const kltAbgabeDaten& r :
         AbgabeContainer(c.index).getSortedAbgabeList({kltAbgabeDaten::VorgangSendedienst}, BESITZER_KEINER))
        if (r.getBesitzer() == person || r.getBesitzer() == BESITZER_BEIDE)
            return answerBool(c, r.getSendedienstStatus() == kltAbgabeDaten::SendedienstAusstehend);
    return c.answer0();
}

// "1" when the pre-deduction of the old law has nothing left (§10(4a) EStG).
int isHBausgenBody(AssiCall& c)
{
    ZeigeSteuer* zs = GetSteuerPtr(c.index) ? c.index.getSteuerberechnungPtr() : nullptr;
    TSteuer* t = zs ? zs->SteuerBerechnung(true) : nullptr;
    if (!t)
        return c.answer0();
    EuroType vorweg, kuerzung, rest, abziehbar;
    return answerBool(c, t->SonderausgabenVerbleibenderVorwegabzug(vorweg, kuerzung, rest, abziehbar).cents() == 0);
}

int body(AssiCall& c)
{
    switch (c.id) {
    case abaIsPending:
        return abaIsPendingBody(c);
    case isHBausgen:
        return isHBausgenBody(c);
    case istEST1Vmoeglich:
        return answerBool(c, KLT::AbgabeGlobals::est1vMoeglich(c.index));
    case isGlobalMitwirkenderActiveValid:
        // Only an advisor entered but not valid stands in the way.
        return answerBool(c, !kltElsterSettings::isMitwirkenderFilled(true) || kltElsterSettings::isMitwirkenderValid());
    default:
        return 0;
    }
}

} // namespace

AssiFunctionBody AssiPruefungen::body(int id)
{
    switch (id) {
    case abaIsPending:
    case isHBausgen:
    case istEST1Vmoeglich:
    case isGlobalMitwirkenderActiveValid:
        return &::body;
    default:
        return nullptr;
    }
}

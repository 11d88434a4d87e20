// Pre-filled data (the certificates the tax office holds, Prt_), the
// accounting and logbook modules, and the banking of the case. Without an
// open case every function answers "0".
#include "assfunc_modul.h"

#include <platform/core/nimbrautils.h>
#include <platform/core/parserstruct.h>
#include <platform/core/project.h>
#include <platform/elster/belegabruf.h>
#include <platform/gui/mandantglobal.h>

namespace {

using namespace ParserFunctionNames;

int answerBool(AssiCall& c, bool on)
{
    return on ? c.answer1() : c.answer0();
}

// Exactly "1" asks for the previous year, anything else for the tax year.
bool vorjahr(const AssiCall& c)
{
    return c.args == QLatin1String("1");
}

// The certificates of the selected year of the active case.
QList<kltVaStDaten> certificates(const AssiCall& c)
{
    QList<kltVaStDaten> out;
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return out;
    const int year = steuer->getSteuerjahr() - (vorjahr(c) ? 1 : 0);
    for (const kltVaStDaten& d : Prt_(ProjektIndex::activeIndex()).getVaStDaten())
        if (d.jahr == year)
            out << d;
    return out;
}

// The banking states count only in these modes (1, 4, 0x10000).
constexpr quint32 kBankingModes = 0x10005;

int count(int (*hook)())
{
    return hook ? hook() : 0;
}

int body(AssiCall& c)
{
    const AssiBankingHooks& bank = assiBankingHooks();
    switch (c.id) {
    case existsVaStData:
        return answerBool(c, !certificates(c).isEmpty());
    case hasVaStData: {
        const DatenBase* db = c.ps ? c.ps->getDBPtr() : nullptr;
        const bool has = db && !(vorjahr(c) ? db->getVaStBelegHashVorjahrList() : db->getVaStBelegHashList()).isEmpty();
        return answerBool(c, has);
    }
    case countVaStBelege:
        return c.answerCount(certificates(c).size());
    case countAssumedVaStBelege: {
        int taken = 0;
        for (const kltVaStDaten& d : certificates(c))
            taken += d.uebernommen ? 1 : 0;
        return c.answerCount(taken);
    }
    // The accounting module answers through its parser once it is built;
    // until then nothing is liable to VAT and nothing can be finalised.
    case isUStPflichtig:
    case isFestschreibungMoeglich:
        return c.answer0();
    case getMandNr: {
        const MandantGlobal* client = KLT::Project::isModiActive(MANDVERW) ? GetMandantGlobal(1) : nullptr;
        return client ? c.answerCount(qint64(client->GetMandantNr())) : c.answer0();
    }
    case getKont:
        c.result = callKontParser(c.args, false, c.resultType);
        return 1;
    case getFabu:
        c.result = callFabuParser(c.args, false, c.resultType);
        return 1;
    case countImportAccounts: {
        KLT::ZorvanePlugin* plugin = getZorvanePlugin(0);
        return c.answerCount(plugin && bank.countCSVAccounts ? bank.countCSVAccounts(plugin) : 0);
    }
    case countZelvantoAccounts: {
        KLT::ZorvanePlugin* plugin = getZorvanePlugin(0);
        return c.answerCount(plugin && bank.countBookingAccounts ? bank.countBookingAccounts(plugin) : 0);
    }
    case isZelvantoEingerichtet:
        return answerBool(c, KLT::Project::isModiActive(kBankingModes) && count(bank.countActiveAccounts) > 0);
    case countZelvantoBooking:
        return c.answerCount(count(bank.countBookings));
    case isDokaloAktiv:
        return answerBool(c, KLT::Project::isModiActive(kBankingModes) && kxNimbraUtils::isDokaloEingerichtetUndAktiv());
    default:
        return 0;
    }
}

} // namespace

void fabuDefaultAnswer(const QString& key, QString& text, int& resultType)
{
    text.clear();
    resultType = ERG_UNBEKANNT;
    if (key == QLatin1String("ANZAHL") || key == QLatin1String("FAHRER") || key == QLatin1String("FAHRTEN")) {
        text = kxParserfunction::numericResult_0;
        resultType = ERG_ZAHL;
    }
}

AssiBankingHooks& assiBankingHooks()
{
    static AssiBankingHooks hooks;
    return hooks;
}

AssiFunctionBody AssiModul::body(int id)
{
    switch (id) {
    case existsVaStData:
    case hasVaStData:
    case countVaStBelege:
    case countAssumedVaStBelege:
    case isUStPflichtig:
    case isFestschreibungMoeglich:
    case getMandNr:
    case getKont:
    case getFabu:
    case countImportAccounts:
    case countZelvantoAccounts:
    case isZelvantoEingerichtet:
    case countZelvantoBooking:
    case isDokaloAktiv:
        return &::body;
    default:
        return nullptr;
    }
}

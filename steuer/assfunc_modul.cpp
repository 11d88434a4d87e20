// Pre-filled data (the certificates the tax office holds, Prt_), the
// accounting and logbook modules, and the banking of the case. Without an
// open case every function answers "0".
#include "assfunc_modul.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/fallinfo.h>
#include <platform/cloud/networksetup.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/incomekindrecords.h>
#include <platform/core/project.h>
#include <platform/elster/belegabruf.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/mandantglobal.h>
#include <platform/imports/sks0001.h>

#include <QUuid>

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
constexpr quint32 kBankingModes = EST | STEUER | PROGNOSE;

int count(int (*hook)())
{
    return hook ? hook() : 0;
}

bool filled(const Steuer* steuer, const char* path)
{
    const DatenBase* db = steuer ? steuer->findDB(QLatin1String(path)) : nullptr;
    return db && !db->isAllEmpty();
}

// The business forms of a case and the records that hold them (kept for the
// couple). The form set has no annex 34a and no trade-tax allocation forms,
// so a case never contains those.
const char* formRecord(int id)
{
    switch (id) {
    case containsEUR: return "Kont_[M]\\Eur0001_";
    case containsUST: return "Ust_[M]\\Ust0001_";
    case containsGST: return "Gst_[M]\\Gst0001_";
    default: return nullptr;  // contains34A, containsGST1D, containsGST1A
    }
}

// The catch-all form content of an income-surplus case: 0x200, with the
// bit of each business return the case fills (0x10000000 trade tax,
// 0x8000000 VAT, 0x40000000 the income-surplus statement). No catch-all
// (0) outside that mode or without a case.
quint32 auffangFlags()
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer || !KLT::Project::isModiActive(EUE))
        return 0;
    quint32 flags = 0x200;
    if (filled(steuer, "Gst_[M]\\Gst0001_"))
        flags |= 0x10000000;
    if (filled(steuer, "Ust_[M]\\Ust0001_"))
        flags |= 0x8000000;
    if (filled(steuer, "Kont_[M]\\Eur0001_"))
        flags |= 0x40000000;
    return flags;
}

// A flag of the catch-all holds when all bits of its mask are set.
int auffang(AssiCall& c, quint32 mask)
{
    const quint32 flags = auffangFlags();
    return answerBool(c, flags && (flags & mask) == mask);
}

int containsBody(AssiCall& c)
{
    const Steuer* steuer = GetSteuerPtr(c.index);
    const BesitzerType owner = besitzerFromKeyword(BESITZER_BEIDE, c.args, c.index);
    const char* path = formRecord(c.id);
    // The records are the couple's: every person but "none" has them.
    return answerBool(c, steuer && path && owner != BESITZER_KEINER && filled(steuer, path));
}

bool inBankingModes()
{
    return KLT::Project::isModiActive(kBankingModes);
}

// The kind of income (first field) for the owner (second field, default
// both): the wage-tax certificate answers when it came from pre-filled data
// or when the case has no receipt overview, else the receipt overview.
bool hasServiceEinkunftsartOf(const AssiCall& c)
{
    DatenBase* db = c.ps ? c.ps->getDBPtr() : nullptr;
    if (!db)
        return false;
    const QStringList fields = c.args.split(QLatin1Char(','));
    bool ok = false;
    const int kind = fields.value(0).trimmed().toInt(&ok);
    if (!ok)
        return false;
    const int owner = Besitzer::fromString(fields.value(1).trimmed(), BESITZER_BEIDE);
    auto* overview = dynamic_cast<Ob0002_*>(db->GetDB(QStringLiteral("Ad_[M]\\Ob0000_\\Ob0002_"), false, true, false, true));
    const QString certificatePath = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
    auto* certificate = dynamic_cast<Sts0003_*>(db->GetDB(certificatePath, false, true, false, true));
    if (!overview && !certificate)
        certificate = dynamic_cast<Sts0003_*>(db->GetDB(certificatePath, true, true, false, true));
    if (certificate && (certificate->isAusVorausgefuellterErklaerung() || !overview))
        return certificate->hasEinkunftsart(kind, owner);
    return overview && overview->hasEinkunftsart(kind, owner);
}

int body(AssiCall& c)
{
    const AssiBankingHooks& bank = assiBankingHooks();
    switch (c.id) {
    case hasServiceEinkunftsart:
        return answerBool(c, hasServiceEinkunftsartOf(c));
    case allEinkunftsartenFilled:
        return answerBool(c, Sts0003_::allEinkunftsartenFilled());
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
    // The cash book of the income-surplus accounting (mode 512) answers.
    case isUStPflichtig: {
        KontoGlobal* book = KLT::Project::isModiActive(EUE) ? GetKontoGlobal(ProjektIndex::activeIndex()) : nullptr;
        return answerBool(c, book && book->getUstPflicht());
    }
    case isFestschreibungMoeglich: {
        KontoGlobal* book = KLT::Project::isModiActive(EUE) ? GetKontoGlobal(ProjektIndex::activeIndex()) : nullptr;
        return answerBool(c, book && book->isFestschreibungMoeglich());
    }
    case hasDueData: {
        // "1" or "true" in any case asks for the due reminders as well.
        const bool reminders = c.args.trimmed() == QLatin1String("1")
                               || c.args.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        const DatenBase* data = c.ps ? c.ps->getDBPtr() : nullptr;
        KontoGlobal* book = data ? GetKontoGlobal(c.index.isValid() ? c.index : ProjektIndex::activeIndex()) : nullptr;
        return answerBool(c, book && book->hasDueData(reminders));
    }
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
    case istEUEGST:
        return auffang(c, EUE | EUE_GST);
    case istEUEUST:
        return auffang(c, EUE | EUE_UST);
    case istEUEEUR:
        return auffang(c, EUE | EUE_EUR);
    case containsEUR:
    case containsUST:
    case contains34A:
    case containsGST1D:
    case containsGST1A:
    case containsGST:
        return containsBody(c);
    case hasZorvaneCooparationBookings: {
        Steuer* steuer = GetSteuerPtr(c.index);
        bool any = false;
        if (steuer && steuer->findDB(QStringLiteral("Ad_[M]")))
            for (const KLT::BoxItem& b : Sks0001_(steuer).bookings())
                any = any || b.getSource() == QLatin1String("COOPERATION");
        return answerBool(c, any);
    }
    case isDokaloEingerichtet: {
        if (!inBankingModes())
            return c.answer0();
        // Both are asked, in this order.
        const bool ownBox = kxNimbraUtils::isDokaloTamrikkontoStatus();
        const bool setUp = kxNimbraUtils::isDokaloEingerichtet();
        return answerBool(c, ownBox && setUp);
    }
    case isDokaloTamrikkonto: {
        if (!inBankingModes())
            return c.answer0();
        if (kxNimbraUtils::isDokaloTamrikkontoStatus())
            return c.answer1();
        kxNimbraUtils::updateDokaloState();
        return answerBool(c, kxNimbraUtils::isDokaloTamrikkontoStatus());
    }
    case getDokaloTitle:
        c.result = c.args.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0
                       ? KLT::BookingFactory::getDokaloText()
                       : KLT::BookingFactory::getDokaloTitle();
        c.resultType = ERG_TEXT;
        return 1;
    case getDokaloIcon:
        c.result = KLT::BookingFactory::getDokaloIcon(c.args.compare(QLatin1String("prefix"), Qt::CaseInsensitive) == 0);
        c.resultType = ERG_TEXT;
        return 1;
    case generateUserFallId: {
        c.result.clear();
        c.resultType = ERG_TEXT;
        const BesitzerType owner = Besitzer::fromString(c.args, BESITZER_KEINER) == BESITZER_EHEGATTE ? BESITZER_EHEGATTE
                                                                                                       : BESITZER_STPFL;
        const QString fall = KLT::global::kx_getFallUuid(c.index);
        // One id per case and person, the same each time it is made.
        if (!fall.isEmpty())
            c.result = QUuid::createUuidV5(QUuid(fall), QStringLiteral("person-%1").arg(int(owner)))
                           .toString(QUuid::WithoutBraces);
        return 1;
    }
    case isNetworkSetup:
        return answerBool(c, kxNetworkSetup::isNetworkSetup());
    case isNetworkSetupServer:
        return answerBool(c, kxNetworkSetup::isNetworkSetup() && kxNetworkSetup::isServer());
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
    case hasServiceEinkunftsart:
    case allEinkunftsartenFilled:
    case existsVaStData:
    case hasVaStData:
    case countVaStBelege:
    case countAssumedVaStBelege:
    case isUStPflichtig:
    case isFestschreibungMoeglich:
    case hasDueData:
    case getMandNr:
    case getKont:
    case getFabu:
    case countImportAccounts:
    case countZelvantoAccounts:
    case isZelvantoEingerichtet:
    case countZelvantoBooking:
    case isDokaloAktiv:
    case istEUEGST:
    case istEUEUST:
    case istEUEEUR:
    case containsEUR:
    case containsUST:
    case contains34A:
    case containsGST1D:
    case containsGST1A:
    case containsGST:
    case hasZorvaneCooparationBookings:
    case isDokaloEingerichtet:
    case isDokaloTamrikkonto:
    case getDokaloTitle:
    case getDokaloIcon:
    case generateUserFallId:
    case isNetworkSetup:
    case isNetworkSetupServer:
        return &::body;
    default:
        return nullptr;
    }
}

// The assistant functions of the wage-tax computation: the quick calculation
// calcLohnSteuer and getLohnsteuerberechnung.
#include "assfunc.h"

#include <platform/core/globalinst.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnberechnung.h>
#include <platform/taxcalc/lohnsteuerbeide.h>

namespace {

// Answers two wage-tax calls: one computes the tax afresh from the figures in its arguments, the
// other looks up a named variable in the wage-tax computation belonging to the call's index.
// assiFunctionBody asks assiLohnsteuerBody before its own table, so an id answered here takes
// precedence over the other families.
const char* const kSource = "steuer/assfunc_lohn";

// calcLohnSteuer(gross, tax class, health switch, pension switch): the wage
// tax of a monthly wage; switch 1 statutory insurance, any other none.
int calcLohnSteuerBody(AssiCall& call)
{
    // The comma separates fields, so a gross wage with cents needs a decimal point:
    // "2500.50,1,1,1" gives 2500.5, class 1 and both switches on, while "2500,50,1,1" would be
    // read as class 50.
    const QStringList fields = call.args.split(QLatin1Char(','));
    // A missing field reads as empty and so converts to 0; a call with only the gross wage
    // therefore gets class 0 and both switches off.
    auto field = [&](int i) { return i < fields.size() ? fields.at(i).trimmed() : QString(); };
    KLT::Lohnberechnung l;
    l.setBrutto(EuroType(field(0).toDouble()));
    l.setSteuerklasse(field(1).toInt());
    l.setJahr(KLT::global::GetGlobal()->getSteuerjahr_4(0));
    l.setLohnzahlungszeitraum(KLT::Lohnberechnung::Monat);
    l.setPVKinderErzogen(true);
    l.setKVKAKG(false);
    if (field(2).toInt() == 1) {
        l.setKVTyp(1);
        l.setPVTyp(1);
    } else {
        l.setKVTyp(3);
        l.setPVTyp(3);
    }
    if (field(3).toInt() == 1) {
        l.setRVTyp(1);
        l.setAVTyp(1);
    } else {
        l.setRVTyp(0);
        l.setAVTyp(0);
    }
    // Has to follow all setters, since the tax read below is its result.
    l.rechnung();
    call.result = StringHelper::getNumWithFlags(l.getLohnsteuerLaufend().toDouble(), 2);
    call.resultType = ERG_ZAHL;
    return 1;
}

int getLohnsteuerberechnungBody(AssiCall& call)
{
    QString name, rest;
    StringHelper::separate(call.args, QStringLiteral(","), name, rest);
    name = name.trimmed();
    ZeigeLohnsteuer* zeige = KLT::global::getLohnsteuerberechnungPtr_global(false, call.index);
    LohnsteuerBeide* beide = zeige ? zeige->LohnsteuerBerechnung() : nullptr;
    // A missing computation is logged and answered "0", whereas an unknown name goes through
    // unknownVariable.
    if (!beide) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("getLohnsteuerberechnung: keine Lohnsteuerberechnung"));
        return call.answer0();
    }
    Variable* var = beide->getVar(name);
    if (!var)
        return call.unknownVariable(QStringLiteral("Lohnsteuervariable (%1) ist unbekannt.").arg(name));
    getVariableValue(var, call.result, call.resultType, 6);
    return 1;
}

} // namespace

AssiFunctionBody assiLohnsteuerBody(int id)
{
    switch (id) {
    case ParserFunctionNames::calcLohnSteuer: return &calcLohnSteuerBody;
    case ParserFunctionNames::getLohnsteuerberechnung: return &getLohnsteuerberechnungBody;
    // Null sends assiFunctionBody on to its table.
    default: return nullptr;
    }
}

/*
 * Takes an assistant function called by name to its body and hands back text plus result type.
 * parse() looks up the id, lets client-management mode answer first, then gives the body an
 * AssiCall with the arguments, result references and tax case. Bodies finish through the answer
 * helpers, whose return value 1 tells parse() to take over the result. Other modules are reached
 * through the function pointers in assiHooks(); until one is registered, a default is answered. A
 * small test at the end sets a birth date and reads it back by two calls.
 */
#include "assfunc.h"

#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/varlist.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <steuer/parserfunctionmgr.h>

namespace {

const char* const kSource = "steuer/assfunc";

// Ids that answer at once in client-management mode, before any body runs.
bool mandverwAnswer(int id, QString& result, int& resultType)
{
    using namespace ParserFunctionNames;
    // The ids listed here never reach their body in this mode, so a change to such a body has no
    // effect there.
    switch (id) {
    case existSteuer:
    case getSteuer:
    case isOnePerStpfl:
    case getSteuerberechnung:
    case getAbgabeDialogFlags:
        result = kxParserfunction::numericResult_0;
        resultType = ERG_ZAHL;
        return true;
    case isA_Beide:
        result = kxParserfunction::numericResult_1;
        resultType = ERG_ZAHL;
        return true;
    // Result and type stay untouched here, so parse() can go on to the normal body.
    default:
        return false;
    }
}

// GetDB() finds the record by path alone; the class name is compared afterwards and must match
// exactly. A record of another class gives null, just like a missing one, so callers need only one
// null check.
DatenBase* recordOfClass(DatenBase* db, const QString& path, const char* className, bool create, bool quiet,
                         bool markCreated, bool fromRoot)
{
    if (!db)
        return nullptr;
    DatenBase* found = db->GetDB(path, create, quiet, markCreated, fromRoot);
    return found && found->getClassName() == QLatin1String(className) ? found : nullptr;
}

} // namespace

AssiUserParserfunction::~AssiUserParserfunction() = default;

// Climbs from the context's base object to its root and compares that pointer with the case in
// each project slot. Without a context or base object, with a root that is no Steuer, or with a
// case in no slot, the active index is the answer.
ProjektIndex AssiUserParserfunction::caseIndex(const parseStruct* ps)
{
    if (ps && ps->getBasePtr()) {
        if (auto* steuer = dynamic_cast<Steuer*>(ps->getBasePtr()->GetRootPtr())) {
            for (int slot = 0; slot < ProjektIndex::SlotCount; ++slot)
                if (GetSteuerPtr(ProjektIndex(slot)) == steuer)
                    return ProjektIndex(slot);
        }
    }
    return ProjektIndex::activeIndex();
}

// Returns 1 when the call was answered and 0 when it was not. A name without an id gives 0
// silently, as another plug-in may know it; a known id without a body, or whose body declines,
// gives 0 and a log entry.
int AssiUserParserfunction::parse(const QString& name, const QString& args, QString& result, int& resultType,
                                  parseStruct* ps)
{
    const int id = parserFunctionMgr().getFunctionId(name);
    if (id == ParserFunctionNames::UnknownFunction)
        return 0;  // not ours: the engine asks the other plug-ins

    if (KLT::Project::isModiActive(MANDVERW) && mandverwAnswer(id, result, resultType))
        return 1;

    if (AssiFunctionBody body = assiFunctionBody(id)) {
        // The body writes into copies, so that a call it does not handle
        // leaves the caller's result as it was.
        QString r = result;
        int t = resultType;
        AssiCall call{id, name, args, r, t, ps, caseIndex(ps)};
        if (body(call) == 1) {
            result = r;
            resultType = t;
            return 1;
        }
    }
    klt_logAssert(kSource, __LINE__, QStringLiteral("false Funktion ") + name + QStringLiteral(" nicht behandelt!"));
    return 0;
}

int AssiCall::answer0()
{
    result = kxParserfunction::numericResult_0;
    resultType = ERG_ZAHL;
    return 1;
}

int AssiCall::answer1()
{
    result = kxParserfunction::numericResult_1;
    resultType = ERG_ZAHL;
    return 1;
}

int AssiCall::answerCount(qint64 count)
{
    result = QString::number(count);
    resultType = ERG_ZAHL;
    return 1;
}

// Answers "0" in both branches, so an expression with an unknown name can still be evaluated to
// its end. The context is asked first because only a check run collects errors; ps may be null,
// and then the message goes to the log.
int AssiCall::unknownVariable(const QString& logMessage)
{
    if (ps && ps->isCheckError())
        ps->makeError(nullptr, args, QStringLiteral(" unbekannt bei ") + name);
    else
        klt_logAssert(kSource, __LINE__, logMessage);
    return answer0();
}

// Surrounding blanks are ignored but case counts: " F " gives the spouse, while "f" gives the
// default.
BesitzerType Besitzer::fromString(const QString& text, BesitzerType defaultValue)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("0"))
        return BESITZER_KEINER;
    if (t == QLatin1String("1") || t == QLatin1String("M"))
        return BESITZER_STPFL;
    if (t == QLatin1String("2") || t == QLatin1String("F"))
        return BESITZER_EHEGATTE;
    if (t == QLatin1String("3") || t == QLatin1String("B"))
        return BESITZER_BEIDE;
    return defaultValue;
}

// The keyword is compared as it stands, without trimming. For AUTOBESITZER the print options count
// only if the hook is registered and reports that both file; otherwise the default stands.
BesitzerType besitzerFromKeyword(BesitzerType defaultValue, const QString& keyword, const ProjektIndex& index)
{
    if (keyword != QLatin1String("AUTOBESITZER"))
        return Besitzer::fromString(keyword, defaultValue);
    const auto& hooks = assiHooks();
    if (!hooks.beideErklaerungenAbgabe || !hooks.beideErklaerungenAbgabe(index))
        return defaultValue;
    const bool stpfl = kxOptionsGlobal::getBoolOption(QStringLiteral("AuswahlStpfl"), QStringLiteral("Printer"));
    const bool gatte = kxOptionsGlobal::getBoolOption(QStringLiteral("AuswahlGatte"), QStringLiteral("Printer"));
    // With both options set the answer is both persons, with one set that person. With neither set
    // the default is returned, so the result is not necessarily a person chosen for printing.
    if (gatte)
        return stpfl ? BESITZER_BEIDE : BESITZER_EHEGATTE;
    return stpfl ? BESITZER_STPFL : defaultValue;
}

// The answer "0" as a number is set first, so a null variable already has a valid result when the
// function returns early.
void getVariableValue(Variable* var, QString& result, int& resultType, unsigned flags)
{
    result = kxParserfunction::numericResult_0;
    resultType = ERG_ZAHL;
    if (!var)
        return;
    // Every variable of the data tree holds a value, so the generic-variable
    // case of other data cores does not arise here.
    auto classify = [&](const QString& text) {
        resultType = CheckErgType::get(text);
        if (resultType == ERG_UNBEKANNT)
            klt_logAssert(kSource, __LINE__, QStringLiteral("Ergebnistyp nicht gesetzt."));
    };
    switch (var->getTyp()) {
    case DatenTyp::DATE_TYPE:
        result = var->toQString();
        // An empty date has no text from which a type could be derived, so the date type is set
        // directly.
        if (result.isEmpty())
            resultType = ERG_DATUM;
        else
            classify(result);
        return;
    case DatenTyp::INT_TYPE:
    case DatenTyp::DOUBLE_TYPE:
    case DatenTyp::EURO_TYPE:
        // Only the low four bits of the caller's flags get through, and 0x2000 is always added:
        // flags 0x12 become 0x2002.
        result = StringHelper::getNumWithFlags(var->toDouble(), (flags & 0xF) | 0x2000);
        resultType = ERG_ZAHL;
        return;
    case DatenTyp::ZSTRING_TYPE:
    case DatenTyp::QSTRING_TYPE:
        result = var->toQString();
        resultType = ERG_TEXT;
        return;
    default:
        result = var->toQString();
        classify(result);
        return;
    }
}

// A registered parser receives the key and sets text and type itself. Without one, the three keys
// below answer "0" as a number; other keys give an empty text with the type left at ERG_UNBEKANNT.
QString callFabuParser(const QString& key, bool flag, int& resultType)
{
    resultType = ERG_UNBEKANNT;
    QString text;
    if (const auto parser = assiHooks().fabuParser) {
        parser(key, flag, text, resultType);
        return text;
    }
    if (key == QLatin1String("ANZAHL") || key == QLatin1String("FAHRER") || key == QLatin1String("FAHRTEN")) {
        resultType = ERG_ZAHL;
        return kxParserfunction::numericResult_0;
    }
    return text;
}

// The parser is asked only while the EUE module is active, and for the active case, not for the
// case of an AssiCall. An active module without a registered parser gives an empty text of unknown
// type; an inactive one gives "0" as a number.
QString callKontParser(const QString& key, bool flag, int& resultType)
{
    resultType = ERG_UNBEKANNT;
    QString text;
    if (KLT::Project::isModiActive(EUE)) {
        if (const auto parser = assiHooks().kontParser)
            parser(ProjektIndex::activeIndex(), key, flag, text, resultType);
        return text;
    }
    resultType = ERG_ZAHL;
    return kxParserfunction::numericResult_0;
}

KLT::ZorvanePlugin* getZorvanePlugin(int bookingPluginType)
{
    const auto hook = assiHooks().zorvanePlugin;
    return hook ? hook(bookingPluginType) : nullptr;
}

DatenBase* getSts0003(DatenBase* db, const QString& path, bool create, bool quiet, bool markCreated, bool fromRoot)
{
    return recordOfClass(db, path, "Sts0003_", create, quiet, markCreated, fromRoot);
}

DatenBase* getAa0001(DatenBase* db, const QString& path, bool create, bool quiet, bool markCreated, bool fromRoot)
{
    return recordOfClass(db, path, "Aa0001_", create, quiet, markCreated, fromRoot);
}

// The hooks are created on the first call, so a module can register even during static
// initialisation. The reference is to the one shared instance: an assignment through it applies to
// later calls everywhere.
AssiHooks& assiHooks()
{
    static AssiHooks hooks;
    return hooks;
}

// ---- built-in unit test of the assistant functions ("-TEST=UNITTEST")

#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserexpression.h>
#include <platform/gui/kxunittest.h>

namespace {

class parseTestEx : public kxScratchCaseTest
{
public:
    parseTestEx() : kxScratchCaseTest("parseTestEx", __FILE__) {}

protected:
    void checks() override
    {
        QUON_UNIT_CHECK(kx_execute( QString( KltSL( "set(Aa_[M]\\Aa0001_\\aa1_Geburtsdatum,%1)" ) ).arg( KltSL( "23.11.1956" ) ) ));
        // The date was written straight into the record, so the case is updated before the two
        // getPN calls read it back.
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->UpdateAll();
        QUON_UNIT_CHECK(kx_execute( "getPN(getStpflGeburtsdatum)==23.11.1956" ) == 1);
        QUON_UNIT_CHECK(kx_execute( "getPN(0,getGebdat)==23.11.1956" ) == 1);
        kx_execute(QStringLiteral("isModiPreliminarily(EST)"), nullptr);
    }
};
// Constructing this object at program start passes the test's name and file to the base class;
// nothing else in this file refers to it.
const parseTestEx g_parseTestEx;

} // namespace

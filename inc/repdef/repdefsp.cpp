#include "repdefsp.h"

#include <platform/expressions/parserfunction.h>
#include <platform/system/log.h>

extern "C" {
// Referenced by the link options of the library, so that the list below is
// part of every program that links it.
int quon_repdefsp_registriert = 1;
}

namespace {


const RepdefMacro kMacros[] = {
        {"$PERSONICONNAME", 28, &RepStrFuncSpPerson},
        {"$PERSON", 4, &RepStrFuncSpPerson},
        {"$MANNFRAU", 5, &RepStrFuncSpPerson},
        {"$OWNERNAME", 100, &RepStrFuncSpPerson},
        {"$GETKMPKWPAUSCHAL", 21, &RepStrFuncSpPerson},
        {"$STEUERKONTEXT", 20, &RepStrFuncSpPerson},
        {"$STEUERNUMMER", 22, &RepStrFuncSpPerson},
        {"$IDENTIFIKATIONSNUMMER", 23, &RepStrFuncSpPerson},
        {"$LASTPRINTTIMESTAMP", 25, &RepStrFuncSpPerson},
        {"$GETBUNDESLAND", 27, &RepStrFuncSpPerson},
        {"$STEUERPFLICHTIGER", 29, &RepStrFuncSpPerson},
        {"$Der_STEUERPFLICHTIGE", 30, &RepStrFuncSpPerson},
        {"$Den_STEUERPFLICHTIGEN", 31, &RepStrFuncSpPerson},
        {"$Dem_STEUERPFLICHTIGEN", 32, &RepStrFuncSpPerson},
        {"$Des_STEUERPFLICHTIGEN", 33, &RepStrFuncSpPerson},
        {"$Vom_STEUERPFLICHTIGEN", 34, &RepStrFuncSpPerson},
        {"$Beim_STEUERPFLICHTIGEN", 35, &RepStrFuncSpPerson},
        {"$Zum_STEUERPFLICHTIGEN", 36, &RepStrFuncSpPerson},
        {"$der_STEUERPFLICHTIGE", 37, &RepStrFuncSpPerson},
        {"$den_STEUERPFLICHTIGEN", 38, &RepStrFuncSpPerson},
        {"$dem_STEUERPFLICHTIGEN", 39, &RepStrFuncSpPerson},
        {"$des_STEUERPFLICHTIGEN", 40, &RepStrFuncSpPerson},
        {"$vom_STEUERPFLICHTIGEN", 41, &RepStrFuncSpPerson},
        {"$beim_STEUERPFLICHTIGEN", 42, &RepStrFuncSpPerson},
        {"$zum_STEUERPFLICHTIGEN", 43, &RepStrFuncSpPerson},
        {"$Der_EHEPARTNER", 45, &RepStrFuncSpPerson},
        {"$Den_EHEPARTNER", 46, &RepStrFuncSpPerson},
        {"$Dem_EHEPARTNER", 47, &RepStrFuncSpPerson},
        {"$Des_EHEPARTNERS", 48, &RepStrFuncSpPerson},
        {"$Vom_EHEPARTNER", 49, &RepStrFuncSpPerson},
        {"$Beim_EHEPARTNER", 50, &RepStrFuncSpPerson},
        {"$Zum_EHEPARTNER", 51, &RepStrFuncSpPerson},
        {"$der_EHEPARTNER", 52, &RepStrFuncSpPerson},
        {"$den_EHEPARTNER", 53, &RepStrFuncSpPerson},
        {"$dem_EHEPARTNER", 54, &RepStrFuncSpPerson},
        {"$des_EHEPARTNERS", 55, &RepStrFuncSpPerson},
        {"$vom_EHEPARTNER", 56, &RepStrFuncSpPerson},
        {"$beim_EHEPARTNER", 57, &RepStrFuncSpPerson},
        {"$zum_EHEPARTNER", 58, &RepStrFuncSpPerson},
        {"$Ihm_STEUERPFLICHTIGER", 59, &RepStrFuncSpPerson},
        {"$ihm_STEUERPFLICHTIGER", 60, &RepStrFuncSpPerson},
        {"$Ihn_STEUERPFLICHTIGER", 61, &RepStrFuncSpPerson},
        {"$ihn_STEUERPFLICHTIGER", 62, &RepStrFuncSpPerson},
        {"$Ihm_EHEPARTNER", 63, &RepStrFuncSpPerson},
        {"$ihm_EHEPARTNER", 64, &RepStrFuncSpPerson},
        {"$Ihn_EHEPARTNER", 65, &RepStrFuncSpPerson},
        {"$ihn_EHEPARTNER", 66, &RepStrFuncSpPerson},
        {"$Er_STEUERPFLICHTIGER", 67, &RepStrFuncSpPerson},
        {"$er_STEUERPFLICHTIGER", 68, &RepStrFuncSpPerson},
        {"$Er_EHEPARTNER", 69, &RepStrFuncSpPerson},
        {"$er_EHEPARTNER", 70, &RepStrFuncSpPerson},
        {"$Sein_STEUERPFLICHTIGER", 71, &RepStrFuncSpPerson},
        {"$sein_STEUERPFLICHTIGER", 72, &RepStrFuncSpPerson},
        {"$Sein_EHEPARTNER", 73, &RepStrFuncSpPerson},
        {"$sein_EHEPARTNER", 74, &RepStrFuncSpPerson},
        {"$EHEPARTNERS_UNBESTIMMT", 75, &RepStrFuncSpPerson},
        {"$EHEPARTNERN_UNBESTIMMT", 76, &RepStrFuncSpPerson},
        {"$EHEPARTNER_UNBESTIMMT", 77, &RepStrFuncSpPerson},
        {"$EHEPARTNER", 44, &RepStrFuncSpPerson},
        {"$GET_ANGEPASSTEVORLAGEN_DIRECTORY", 3, &RepStrFuncSpPerson},
        {"$GET_BRIEFE_DIRECTORY", 6, &RepStrFuncSpPerson},
        {"$GETGEMERKTESTEUER", 3, &RepStrFuncSpGetSteuer},
        {"$GETNEUJAHRSTEUER", -1, &RepStrFuncSpGetSteuer},
        {"$GETSTEUER", 0, &RepStrFuncSpGetSteuer},
        {"$GETVORJAHR", 1, &RepStrFuncSpGetSteuer},
        {"$GETVORVORJAHR", 2, &RepStrFuncSpGetSteuer},
        {"$GETVORAUSZAHLUNGHINT", 4, &RepStrFuncSpVorauszahlungHint},
        {"$GETERSTATTUNG", 100, &RepStrFuncSpGetErstattung},
        {"$GETFBSTEUER", 1, &RepStrFuncSpGetFbSteuer},
        {"$GETBESCHEID", 0, &RepStrFuncSpGetBescheid},
        {"$FORMATBESCHEIDSTR", 1, &RepStrFuncSpGetBescheid},
        {"$GETBESCHEIDERLAEUTERUNGEN", 2, &RepStrFuncSpGetBescheid},
        {"$BESCHEIDPRUEFERLINE", 0, &RepStrFuncSpBescheidPrueferLine},
        {"$LASTDIALOG", 1, &RepStrFuncSpTitel},
        {"$DOPPELTEIDS", 2, &RepStrFuncSpTitel},
        {"$DBTITEL", 21, &RepStrFuncSpTitel},
        {"$NAVITITEL", 24, &RepStrFuncSpTitel},
        {"$DLGTITLE", 30, &RepStrFuncSpTitel},
        {"$GETKONT", 1, &RepStrFuncSpGetKont},
        {"$KONTDBCONNECTIONID", 2, &RepStrFuncSpGetKont},
        {"$GETFABU", 1, &RepStrFuncSpGetFabu},
        {"$ISEKVCONNECT", 1, &RepStrFuncSpEkv},
        {"$GETEKVMANDANT", 2, &RepStrFuncSpEkv},
        {"$GETFENKOSMNAVIIMAGE", 14, &RepStrFuncSpNaviImage},
        {"$GETNAVIGATIONICON", 22, &RepStrFuncSpNaviImage},
        {"$HTMLAGBDIALOG", 6, &RepStrFuncSpDialog},
        {"$HTMLAUSBILDUNGSFREIBETRAGDIALOG", 8, &RepStrFuncSpDialog},
        {"$HTMLSCHULGELDDIALOG", 9, &RepStrFuncSpDialog},
        {"$HTMLKBKDIALOG", 10, &RepStrFuncSpDialog},
        {"$HTMLENTLASTUNGSBETRAGDIALOG", 11, &RepStrFuncSpDialog},
        {"$TRUNCATETEXT", 12, &RepStrFuncSpDialog},
        {"$TRUNCATEVAR", 13, &RepStrFuncSpDialog},
        {"$GETABGABECHOICE", 14, &RepStrFuncSpDialog},
        {"$GETFALLUUID", 15, &RepStrFuncSpDialog},
        {"$GETABGABEFRISTTITLE", 16, &RepStrFuncSpDialog},
        {"$GETABGABEFRISTTEXT", 17, &RepStrFuncSpDialog},
        {"$GETABGABEFRISTGRUENDE", 18, &RepStrFuncSpDialog},
        {"$GETNOTIZENRTF", 1, &RepStrFuncNotizen},
        {"$LHVKUERZEL", 0, &RepStrFuncSpLhvKuerzel},
        {"$GENERATEETIN", 78, &RepStrFuncSpPerson},
        {"$PERSONICON", 80, &RepStrFuncSpPerson},
        {"$NIMBRA_ACCOUNTNAME", 1, &RepStrFuncSpNimbraAccountName},
        {"$GET_NEWSBLOCKWISE", 1, &RepStrFuncSpNews},
        {"$GET_NEWS_LISTED", 2, &RepStrFuncSpNews},
        {"$GET_ERICFELD_MAXLENGTH", 500, &RepStrFuncElster},
        {"$GET_TEXT_ELSTER_SIG_BELEGE_NOTWENDIG", 2000, &RepStrFuncElster},
        {"$LAST_ELSTERABGABE_PROPERTY", 5000, &RepStrFuncElster},
        {"$LAST_FORMULARABGABE_PROPERTY", 5100, &RepStrFuncElster},
        {"$LAST_ABGABE_PROPERTY", 5200, &RepStrFuncElster},
};

// The list registers at static initialisation, before main.
const kxReplaceRegFuncList g_defVarkel("001_DefVarkel", &registerReplaceFunctions);

Steuer* caseOf(DatenBase* db)
{
    return db ? dynamic_cast<Steuer*>(db) : nullptr;
}

} // namespace

const RepdefMacro* repdefMacros(int* count)
{
    if (count)
        *count = int(sizeof(kMacros) / sizeof(kMacros[0]));
    return kMacros;
}

void registerReplaceFunctions(ReplaceDefBase& table)
{
    for (const RepdefMacro& m : kMacros)
        table.add(QLatin1String(m.name), m.handler, m.action, RepNode::DEPEND_ALL, false, true);
}

ProjektIndex projektIndexFromNode(RepNode* node)
{
    if (!node)
        return ProjektIndex::activeIndex();
    Steuer* steuer = nullptr;
    if (DatenBase* db = node->getDBPtr())
        steuer = caseOf(db->GetRootPtr());
    if (!steuer && node->getPS())
        steuer = caseOf(node->getPS()->getBasePtr());
    if (steuer) {
        for (int slot = 0; slot < ProjektIndex::SlotCount; ++slot)
            if (GetSteuerPtr(ProjektIndex(slot)) == steuer)
                return ProjektIndex(slot);
    }
    return ProjektIndex::activeIndex();
}

QString kontDbConnectionId(const QString&, bool, int& resultType)
{
    resultType = ERG_ZAHL;
    return QString::number(5);
}

// The handlers of the title and icon macros are in repdefsp_titel.cpp,
// those of the notes, news, logbook and accounts in repdefsp_module.cpp.

// ---- built-in unit test of the report functions ("-TEST=UNITTEST")

#include <platform/core/datenbase.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/kxunittest.h>

namespace {

class ReplaceDefVarkelTest : public kxScratchCaseTest
{
public:
    ReplaceDefVarkelTest() : kxScratchCaseTest("ReplaceDefVarkelTest", __FILE__) {}

protected:
    void checks() override
    {
        QUON_UNIT_CHECK(kx_execute( QString( KltSL( "set(Aa_[M]\\Aa0001_\\aa1_Geburtsdatum,%1)" ) ).arg( KltSL( "05.07.1967" ) ) ));
        parseStruct ps(QStringLiteral("Aa_[M]\\Aa0001_"), nullptr, nullptr, 2, QString());
        const QString testStr = kx_replaceMacroText(QStringLiteral("$DBTITEL"), &ps, nullptr);
        QUON_UNIT_CHECK(testStr == "Persönliche Daten - Steuerpflichtiger");
    }
};
const ReplaceDefVarkelTest g_replaceDefVarkelTest;

} // namespace

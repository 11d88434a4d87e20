#pragma once
// The assistant functions that form, interview and navigation texts call by
// name (getSteuer, isMainFilter, countThemesFilled, ...): one parser-function
// plug-in, the dispatch from name to function body, and the helpers the
// function bodies share.
//
// Registration (the application's local initialisation):
//   if (auto* f = kxParserfunctionFactory::getParserfunctionFactory())
//       if (!f->getFunction("AssiUserFunc", 3))
//           f->addFunction("AssiUserFunc", new AssiUserParserfunction, 3);
#include <platform/core/datenbase.h>
#include <platform/core/identifikator.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserfunction.h>
#include <steuer/parserfunctionnames.h>

#include <QString>

class Variable;

namespace KLT {
class ZorvanePlugin;
}

class AssiUserParserfunction : public kxParserfunction
{
public:
    ~AssiUserParserfunction() override;
    int parse(const QString& name, const QString& args, QString& result, int& resultType,
              parseStruct* ps) override;

    // The case a call works on: the case whose data the parse context's base
    // object belongs to, else the active case.
    static ProjektIndex caseIndex(const parseStruct* ps);
};

// One call of an assistant function, as the function bodies get it.
struct AssiCall {
    int id;
    const QString& name;
    const QString& args;
    QString& result;
    int& resultType;
    parseStruct* ps;
    ProjektIndex index;

    // The answers "0" and "1" with result type 1; the body then returns 1.
    int answer0();
    int answer1();
    int answerCount(qint64 count);
    // A variable name the computation does not know: recorded for the check
    // (argument text and " unbekannt bei " with the function name) while the
    // context collects check errors, else logged with `logMessage`. The
    // answer is "0" with result type 1.
    int unknownVariable(const QString& logMessage);
};

// A function body: 1 when it answered, 0 when it leaves the call unhandled.
using AssiFunctionBody = int (*)(AssiCall& call);
// The body of an id, null while it has none (the call is then not handled).
AssiFunctionBody assiFunctionBody(int id);

namespace Besitzer {
// The person a text names: "1"/"M" the taxpayer, "2"/"F" the spouse,
// "3"/"B" both, "0" none; anything else gives the default.
BesitzerType fromString(const QString& text, BesitzerType defaultValue);
} // namespace Besitzer

// The owner keyword rule: "AUTOBESITZER" follows the print choice when both
// returns are filed, any other keyword is read with Besitzer::fromString.
BesitzerType besitzerFromKeyword(BesitzerType defaultValue, const QString& keyword, const ProjektIndex& index);

// The value of a tax variable as text with its result type; "0"/1 for none.
// Numbers are formatted with StringHelper::getNumWithFlags((flags & 0xF) | 0x2000).
void getVariableValue(Variable* var, QString& result, int& resultType, unsigned flags);

// The logbook's and the chart of accounts' own parsers.
QString callFabuParser(const QString& key, bool flag, int& resultType);
QString callKontParser(const QString& key, bool flag, int& resultType);

// The booking factory's plug-in of the type when it is the banking plug-in.
KLT::ZorvanePlugin* getZorvanePlugin(int bookingPluginType);

// The record at `path` below `db` when it is of that class, else null.
DatenBase* getSts0003(DatenBase* db, const QString& path, bool create, bool quiet, bool markCreated,
                      bool fromRoot);
DatenBase* getAa0001(DatenBase* db, const QString& path, bool create, bool quiet, bool markCreated,
                     bool fromRoot);

// What the assistant functions need from modules above or beside them. The
// modules register these when they start; unset, each answers its default.
struct AssiHooks {
    // Both spouses file a return (the person list's choice). Default false.
    bool (*beideErklaerungenAbgabe)(const ProjektIndex& index) = nullptr;
    // The logbook module's parser; set while the module exists.
    void (*fabuParser)(const QString& key, bool flag, QString& text, int& resultType) = nullptr;
    // The chart-of-accounts module's parser; set while the module exists.
    void (*kontParser)(const ProjektIndex& index, const QString& key, bool flag, QString& text,
                       int& resultType) = nullptr;
    // The booking factory's plug-in of a type when it is the banking plug-in.
    KLT::ZorvanePlugin* (*zorvanePlugin)(int bookingPluginType) = nullptr;
};
AssiHooks& assiHooks();

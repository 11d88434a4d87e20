#pragma once
// The program's report text macros: the list "001_DefVarkel" of 109 "$"
// macros and their handlers. The list registers itself at static
// initialisation; the report engine calls a handler each time it meets one
// of its macros. Nothing in the program calls them directly.
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>

#include <QString>

#include <functional>

// Adds the 109 macros, in table order, to a replace table the engine builds.
void registerReplaceFunctions(ReplaceDefBase& table);

// One row of the macro table.
struct RepdefMacro {
    const char* name;
    int action;
    kxReplaceHandler handler;
};
// The macro table in registration order.
const RepdefMacro* repdefMacros(int* count);

// The handlers. Several macros share one; the handler tells them apart by
// the node's action code. A handler leaves the node as the engine gave it
// for every macro whose work it does not do.
void RepStrFuncElster(RepNode* node, const QString& parameter);
void RepStrFuncNotizen(RepNode* node, const QString& parameter);
void RepStrFuncSpBescheidPrueferLine(RepNode* node, const QString& parameter);
void RepStrFuncSpDialog(RepNode* node, const QString& parameter);
void RepStrFuncSpEkv(RepNode* node, const QString& parameter);
// The association connector as the two macros see it: whether it is
// connected, and its client information for a client. Filled by the program
// at start-up; without it nothing is connected.
struct RepEkvConnector {
    std::function<bool()> isConnected;
    std::function<QString(int client)> mandantInfo;
};
void setRepEkvConnector(RepEkvConnector connector);
void RepStrFuncSpGetBescheid(RepNode* node, const QString& parameter);
void RepStrFuncSpGetErstattung(RepNode* node, const QString& parameter);
void RepStrFuncSpGetFabu(RepNode* node, const QString& parameter);
void RepStrFuncSpGetFbSteuer(RepNode* node, const QString& parameter);
void RepStrFuncSpGetKont(RepNode* node, const QString& parameter);
void RepStrFuncSpGetSteuer(RepNode* node, const QString& parameter);
void RepStrFuncSpLhvKuerzel(RepNode* node, const QString& parameter);
void RepStrFuncSpNaviImage(RepNode* node, const QString& parameter);
void RepStrFuncSpNews(RepNode* node, const QString& parameter);
void RepStrFuncSpNimbraAccountName(RepNode* node, const QString& parameter);
void RepStrFuncSpPerson(RepNode* node, const QString& parameter);
void RepStrFuncSpTitel(RepNode* node, const QString& parameter);
void RepStrFuncSpVorauszahlungHint(RepNode* node, const QString& parameter);

// The summary boxes and truncation macros of RepStrFuncSpDialog (action
// codes 6 and 8 to 13); false for any other code.
bool repdefSummaryDialog(RepNode* node, const QString& parameter);

// The case data macros of RepStrFuncSpPerson ("$OWNERNAME",
// "$LASTPRINTTIMESTAMP", "$PERSONICONNAME", "$GETBUNDESLAND"); false for
// any other action code.
bool repdefCaseData(RepNode* node, const QString& parameter, const ProjektIndex& index);

// The project index of the case that the node's text belongs to; the active
// case's index when the node names none.
ProjektIndex projektIndexFromNode(RepNode* node);

// The answer of "$KONTDBCONNECTIONID": "5", a number, whatever the key.
QString kontDbConnectionId(const QString& key, bool flag, int& resultType);

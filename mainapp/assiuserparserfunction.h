#pragma once
// The assistant functions that form texts call by name ("AssiUserFunc").
// For now it knows none of them: every name answers 0, so the expression
// engine goes on to the next plug-in. The assistant functions fill it in.
#include <platform/core/parserfunction.h>

class AssiUserParserfunction : public kxParserfunction
{
public:
    AssiUserParserfunction() = default;
    ~AssiUserParserfunction() override;
    int parse(const QString& name, const QString& args, QString& result, int& resultType, parseStruct* ps) override;
};

// The platform's plug-in for the annex database functions ("AnlagenDB2_UserFunc").
// For now it knows none of them and answers 0 for every name.
class AnlagenDB2Parserfunction : public kxParserfunction
{
public:
    AnlagenDB2Parserfunction() = default;
    ~AnlagenDB2Parserfunction() override;
    int parse(const QString& name, const QString& args, QString& result, int& resultType, parseStruct* ps) override;
};

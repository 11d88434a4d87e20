#pragma once
// The platform's plug-in for the annex database functions ("AnlagenDB2_UserFunc").
// The program's form set calls none of them, so it answers 0 for every name
// and the expression engine goes on to the next plug-in.
#include <platform/expressions/parserfunction.h>

class AnlagenDB2Parserfunction : public kxParserfunction
{
public:
    AnlagenDB2Parserfunction() = default;
    ~AnlagenDB2Parserfunction() override;
    int parse(const QString& name, const QString& args, QString& result, int& resultType, parseStruct* ps) override;
};

#pragma once
// The platform's plug-in for the annex database functions ("AnlagenDB2_UserFunc").
// For now it knows none of them and answers 0 for every name, so the
// expression engine goes on to the next plug-in.
#include <platform/expressions/parserfunction.h>

class AnlagenDB2Parserfunction : public kxParserfunction
{
public:
    AnlagenDB2Parserfunction() = default;
    ~AnlagenDB2Parserfunction() override;
    int parse(const QString& name, const QString& args, QString& result, int& resultType, parseStruct* ps) override;
};

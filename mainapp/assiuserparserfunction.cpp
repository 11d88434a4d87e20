/*
 * Both plug-ins answer 0 for every name and leave result and resultType untouched, so callers must
 * not read them.
 */
#include "assiuserparserfunction.h"

AssiUserParserfunction::~AssiUserParserfunction() = default;

int AssiUserParserfunction::parse(const QString&, const QString&, QString&, int&, parseStruct*)
{
    return 0;
}

AnlagenDB2Parserfunction::~AnlagenDB2Parserfunction() = default;

int AnlagenDB2Parserfunction::parse(const QString&, const QString&, QString&, int&, parseStruct*)
{
    return 0;
}

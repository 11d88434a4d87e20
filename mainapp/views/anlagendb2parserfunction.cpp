/*
 * Answers 0 to every call and leaves result and resultType untouched.
 */
#include <mainapp/views/anlagendb2parserfunction.h>

AnlagenDB2Parserfunction::~AnlagenDB2Parserfunction() = default;

int AnlagenDB2Parserfunction::parse(const QString&, const QString&, QString&, int&, parseStruct*)
{
    return 0;
}

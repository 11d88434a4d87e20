#pragma once
// The ELSTER assessment retrieval test of the test mode
// ("ElsterBescheidabholung"): the assessments of the filed case retrieved
// through the ELSTER spool and, for a person with sending-service data,
// through the sending service with the test account beside the case; then
// per person a dump of the assessments the case holds compared with its
// reference "Referenz/<base><person>.txt" (docs/formats.md, "Assessment
// dump"). Findings are log lines; the options it switches are put back as
// they were on every way out, except "ElsterShowSupportInfo" (left at 1)
// and the test user mark (1 or 0, as the other ELSTER tests).
#include <QHash>
#include <QString>

class ElsterBDS;
class Varlist;

void testElsterBescheidabholung(const QString& caseFile);

// The variables of the assessment at list position number (from 1), name
// to value text; a name given twice keeps the later value.
QHash<QString, QString> kx_bescheidDumpVariablen(const ElsterBDS& bds, int number);
// The person's dump (1 taxpayer, 2 spouse, 3 both: the taxpayer's list)
// into list; the number of variables added.
int kx_bescheidDump(int person, Varlist& list);
// The same, naming the case file in the line of a faulty assessment.
int kx_bescheidDump(int person, Varlist& list, const QString& caseFile);
// The text ending the dump's file names for a person: "_Stpfl", "_Ehegatte"
// or "_Beide", as the other tests of the test mode name their files.
QString kx_bescheidPersonText(int person);

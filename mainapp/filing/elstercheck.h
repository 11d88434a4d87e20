#pragma once
// The ELSTER check and preview test of the test mode ("ElsterCheckOhne"):
// the active case's ELSTER data prepared as for a submission, validated and
// previewed, nothing sent. With a VAT advance return it checks that return,
// without one the annual returns of the case, one pass per filing person.
// Every finding is a log line. The options it switches come back as they
// were on every way out, except "ElsterShowSupportInfo" (left at 1) and the
// test user mark (1 or 0, see ElsterTestPreamble).
class Va0000_;

void testElsterPruefung(Va0000_* va);

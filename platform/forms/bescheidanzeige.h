#pragma once
// The person's ELSTER assessment on the assessment page.
class DatenBase;

// The person's (0 taxpayer, 1 spouse) current ELSTER assessment as the
// page "Steuerbescheid" lists it: its date and figures (taxable income,
// income tax, solidarity surcharge, church tax) in the person's assessment
// table, made when missing. False when the person has no ELSTER assessment.
bool kx_zeigeElsterBescheid(DatenBase& caseRoot, int personIndex);

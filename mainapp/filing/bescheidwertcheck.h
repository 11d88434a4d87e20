#pragma once
// The assessment value check of the developer slot checkELSTERBescheid:
// the records of the current ELSTER assessment of each person whose value
// text is empty or "0" (compared as text: "0.00" or " 0" are not).
#include <platform/core/projektindex.h>

#include <QStringList>

// "Mann - Nummer: <id> WertText: <text>" for the taxpayer's flagged
// records, then "Frau - ..." for the spouse's, each in record order.
QStringList kx_falscheBescheidwerte(ProjektIndex caseIndex);

#pragma once
// The takeover of the cash book's sums into the forms of the same case: the
// VAT pre-return, the annual VAT return, the recapitulative statement, the
// trade-tax return and the income-surplus statement. Which account feeds
// which line is one table (eurtakeover.cpp, docs/formats.md "Cash book").
#include <platform/core/projektindex.h>

#include <QString>

namespace EurTakeover {

// One line of a form the cash book feeds.
struct Line {
    QString record;    // data path of the form's record
    QString variable;
    qint64 cents = 0;
};

// The lines of the form of cmd (1219 to 1223, 1225) from the cash book of
// the case in the slot; lines whose accounts hold nothing are left out.
QList<Line> linesFor(ProjektIndex slot, int cmd);

// Writes the lines of the form of cmd into the case and answers how many
// values were taken over; -1 without a cash book or for a command without a
// form. The second argument and the embedded flag are kept for the
// callers' form (the VAT pre-return embedded in the cash book takes the same
// values).
int UebernahmeUstGst(ProjektIndex slot, int cmd, int, bool embedded);

} // namespace EurTakeover

#pragma once
// The previous-year comparison of the income-surplus accounting: the sums
// of the cash book's bookings of the tax year beside those of the year
// before (revenue, expenses, input tax, profit) in the comparison report
// of the case (record "Kont_[M]\Ausw002_").
#include <platform/accounting/kontverify.h>

class KontoGlobal;
class QWidget;
class Steuer;

namespace EurVorjahr {

extern const char* const RecordPath;  // "Kont_[M]\Ausw002_"
extern const char* const DialogPath;  // "KONT_B[M]\AUSW002[9](10)"

// Writes the comparison of the cash book's year and the year before into
// the case; false without a case or a cash book.
bool vergleichen(Steuer* steuer, KontoGlobal* book);

} // namespace EurVorjahr

// The balance carry-over assistant; kind 2 is the previous-year
// comparison: asks, compares and answers nonzero when it ran.
int kx_eurSaldoVortragAssi(int kind);

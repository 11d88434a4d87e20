#pragma once
// What the cash book's bookings of one VAT period give the advance return:
// the sums by meaning of the bookings dated within the period (reversals on
// their own day), and the return's lines from them. Revenue is booked as
// the money received, tax included: the base of a rate is the received sum
// less its tax, in whole euros; input tax is booked on its own account.
#include "kontverify.h"

#include <QDate>

class KontoGlobal;

namespace UStVAZeitraum {

// The sums of the bookings from von to bis, both included.
EurGewinn::Summen summen(KontoGlobal* book, const QDate& von, const QDate& bis);

// The lines of an advance return, in cents.
struct Werte {
    qint64 kz81 = 0;  // base at 19 %, whole euros
    qint64 kz86 = 0;  // base at 7 %, whole euros
    qint64 kz41 = 0;  // EU deliveries (tax-free)
    qint64 kz66 = 0;  // input tax paid
};
Werte werte(const EurGewinn::Summen& s);

// The base of a gross sum at the rate (per cent), cut to whole euros.
qint64 bemessungsgrundlage(qint64 bruttoCents, int satz);

} // namespace UStVAZeitraum

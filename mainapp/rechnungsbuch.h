#pragma once
// The invoice book of a cash-basis case: the invoices written (records
// "Kont_[M]\Rebu0001_{n}"), each booked into the cash book as revenue on
// the day it was paid, once. Booked invoices keep the id of their booking.
#include <QStringList>

class KontoGlobal;
class QWidget;
class Steuer;

namespace Rechnungsbuch {

// The paid invoices not booked yet.
int offene(Steuer* steuer);
// Books every paid invoice not booked yet: the gross amount on its revenue
// account (empty: revenue at 19 % of the chart) against the chart's bank
// account, on the day of payment. Answers the number booked; an invoice
// the cash book refuses (a day in the locked period) is named in refused.
int verbuchen(Steuer* steuer, KontoGlobal* book, QStringList* refused);

// The posting assistant: 0 when nothing was booked (nothing due, or the
// user declined), 1 when invoices were booked.
int assistent(QWidget* parent, Steuer* steuer, KontoGlobal* book);

} // namespace Rechnungsbuch

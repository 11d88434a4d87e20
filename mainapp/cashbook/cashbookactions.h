#pragma once
// The main window's work on the cash book and the logbook, kept apart from
// the window so it can be tested without one: the lock date after a VAT
// pre-return, the texts of the booking aids and of the takeover into the
// forms, the booking-template store and the annual closing.
#include <mainapp/commands/commandrouting.h>
#include <platform/core/zdate.h>

#include <QString>

class KontoGlobal;
class QWidget;

namespace CashBookActions {

// After a VAT pre-return of the month (1-12) or quarter (1-4; 0 for a
// monthly return): the cash book's lock date moves to the period's end and
// the user is told; from the VAT pre-return mode only the notice to lock in
// the income-surplus accounting. A month or quarter out of range is logged
// and changes nothing. Answers the lock date set (badDate when none).
zDate festschreibenNachUstVA(QWidget* parent, KontoGlobal* book, int monat, int quartal, bool modeVa);

// "Es wurden 12 Kostenbuchungen erzeugt." and its kin: singular for 1, the
// plural text for more, empty for 0 or less.
QString countText(int n, const QString& singular, const QString& pluralRest);

// The form named in the takeover's result text, by command id.
QString formName(int cmd);
// The takeover's result text for n values into the form of cmd; empty for
// a negative n.
QString uebernahmeText(int cmd, int n);

// The annual closing of the income-surplus accounting (id 1216 from 2010
// on): asks and closes the year of the cash book. Answers 1 when closed.
int eurJahresabschluss(QWidget* parent, KontoGlobal* book);
// Locking the bookings (id 1217): asks for the last day to lock (the end of
// the last month before today within the tax year) and locks. 1 when set.
int eurFestschreibung(QWidget* parent, KontoGlobal* book);

// ---- the cash-book commands of the command switch, each with its
// questions and messages; each answers 1 when it changed or wrote something.
// 1213: the whole cash book written to a file the user names.
int exportKasse(QWidget* parent, KontoGlobal* book);
// 1214: a cash book file read into the case, after asking (it replaces the
// case's cash book).
int importKasse(QWidget* parent, KontoGlobal* book);
// 1215 and 1245: the bookings as a CSV file, and bookings added from one.
int exportKassenbuchungen(QWidget* parent, KontoGlobal* book);
int importKassenbuchungen(QWidget* parent, KontoGlobal* book);
// 1248: the year closing, after asking; refused while turnovers are open.
int kassenabschluss(QWidget* parent, KontoGlobal* book);
// 1249: a closed year released, after asking.
int kasseFreigeben(QWidget* parent, KontoGlobal* book);
// 1259 (mode 0: the money accounts without a carry-forward yet) and 1261
// (mode 1: every money account): the carry-forward balances asked per
// account and stored.
int saldoVortraegeNachtragen(QWidget* parent, KontoGlobal* book, int mode);
// 1260: the open turnovers booked by the categorisation engine's suggestion.
int umsatzUebernahme(QWidget* parent, KontoGlobal* book);
// The row of the command switch: one of the ids above; without a cash book
// the user is told and 0 answered.
int runCashBookCommand(QWidget* parent, KontoGlobal* book, int id);

// The booking templates of the active case's cash book.
class TemplateStore : public CommandRouting::BookingTemplateStore
{
public:
    int refillBuchungsvorlagen() override;
    int deleteBuchungsvorlagen() override;
    QString getKontenplanName() const override;
};

} // namespace CashBookActions

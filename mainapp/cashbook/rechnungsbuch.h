#pragma once
// The invoice book of a cash-basis case: the invoices written (records
// "Kont_[M]\Rebu0001_{n}"), each booked into the cash book as revenue on
// the day it was paid, once. Booked invoices keep the id of their booking.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class KontoGlobal;
class QWidget;
class Steuer;

namespace Rechnungsbuch {

// An invoice of the book as it stands: its day, the day it was paid (null
// while open), the gross amount, its revenue account (empty: revenue at 19 %
// of the chart) and the cash-book booking of its payment (0 none).
struct Rechnung {
    QString nummer;
    QDate datum;
    QDate bezahlt;
    qint64 betragCent = 0;
    QString konto;
    int buchungId = 0;
};
QList<Rechnung> alle(Steuer* steuer);
// The revenue account an invoice is booked on in the book's chart.
QString erloeskonto(const Rechnung& r, KontoGlobal* book);

// An invoice not paid yet: its record's number ({n}) and what the user
// reads of it ("2019-010 vom 01.04.2019, Galerie Nord, 595,00 €").
struct Unbezahlt {
    int id = 0;
    QString text;
};
QList<Unbezahlt> unbezahlte(Steuer* steuer);
// The details of the invoice of record {id} as HTML (number, day, customer,
// amount, paid or open), the texts of the case escaped; empty for none.
QString details(Steuer* steuer, int id);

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

// A customer of the invoice book: the name its invoices carry, how many
// there are, their total and the day of the last one; and what the book's
// table of customers knows of it (its number, address, mail and phone).
struct Kunde {
    QString name;
    int rechnungen = 0;
    qint64 summeCent = 0;
    QDate letzteRechnung;
    QString nummer;
    QString zusatz;
    QString strasse;
    QString plz;
    QString ort;
    QString land;
    QString email;
    QString telefon;
};
// The customers of the book's table in its order, then those only its
// invoices name, in the order of their first invoice; names compared
// without case and surrounding blanks.
QList<Kunde> kunden(Steuer* steuer);
// The customers for a serial letter: CSV, ";" separated, UTF-8 with a
// byte-order mark, a heading row. A cell that a spreadsheet would read as a
// formula (=, +, -, @ first) is written with a leading apostrophe.
QByteArray kundenCsv(const QList<Kunde>& kunden);
// The customers as contacts: a vCard 3.0 file, one card per customer (with
// its address, mail and phone where the table has them).
QByteArray kundenVCard(const QList<Kunde>& kunden);

// The named actions: ask where, write the file, say what was written
// (a case without customers says so and writes nothing).
void exportKundenFuerSerienbriefe(QWidget* parent, Steuer* steuer);
void exportKundenAlsKontakte(QWidget* parent, Steuer* steuer);

} // namespace Rechnungsbuch

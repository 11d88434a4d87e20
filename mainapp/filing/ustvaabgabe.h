#pragma once
// The VAT advance returns of a case (records "Va_[M]\Va0010_{n}", one per
// period): their values as entered or taken from the cash book's bookings
// of the period, the ELSTER data set they give, and the filing from the
// page's button: sent signed, the receipt shown and kept in the case, the
// period's bookings locked afterwards.
#include <platform/core/identifikator.h>

#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class DatenBase;
class FormularTypeBase;
class KontoGlobal;
class QWidget;
class Steuer;
class kltElsterTaxData;

namespace UStVAAbgabe {

extern const char* const RecordPath;  // "Va_[M]\Va0010_"
extern const char* const NodePath;    // "VA[M]\VA0010"
// The recapitulative statements ("Va_[M]\Va0040_{n}") are filed the same way.
extern const char* const ZMRecordPath;  // "Va_[M]\Va0040_"
extern const char* const ZMNodePath;    // "VA[M]\VA0040"

// The wage-tax registrations ("Va_[M]\Lsta0001_{n}") as well.
extern const char* const LStARecordPath;  // "Va_[M]\Lsta0001_"
extern const char* const LStANodePath;    // "VA[M]\LSTA0001"

// Whether the record is a recapitulative statement, a wage-tax
// registration (else an advance return).
bool isZM(const DatenBase* record);
bool isLStA(const DatenBase* record);

struct Werte {
    int zeitraum = 0;               // 1-12 a month, 41-44 a quarter
    QString steuernummer;
    QMap<QString, qint64> kennzahlen;  // cents by line number
    bool korrigiert = false;
};

// The values of a return record; a missing tax number comes from the
// case's tax-office data (Ad0031_ of the case, then of the accounting).
Werte lesen(const DatenBase* record);

// The advance payment the record's values give (Kz. 83), in cents.
qint64 vorauszahlung(const DatenBase* record);

// Whether the books' case is taxed on agreed amounts (Soll), as its set-up
// says; otherwise on amounts received (Ist).
bool istSollversteuerung(KontoGlobal* book);

// How taxation on agreed amounts changes the sales of a span of days: the
// invoices of the invoice book count on their own day (the day of the
// invoice; a part received before it on the day it was received), the
// cash-book bookings of their payments not at all. A payment is the one the
// invoice book booked, or a receipt whose document number is the invoice's
// number (an invoice paid in parts). Sales booked without an invoice keep
// the day of their booking, which the notes tell.
struct Sollumsaetze {
    QSet<int> ohne;                 // bookings of invoice payments (and their reversals)
    QMap<int, qint64> dazu;         // invoices' gross amounts of the span by VAT key
    QMap<int, qint64> weg;          // gross of the left-out bookings of the span by VAT key
    int rechnungen = 0;             // invoices counted in the span
    int unbezahlt = 0;              //   of them not paid yet
    int ohneDatum = 0;              // invoices with neither day, counted nowhere
    int ohneRechnung = 0;           // sales of the span booked without an invoice
    int ohneSatz = 0;               // invoices of the span on an account without a rate (EU deliveries,
                                    // tax-free sales): still counted by the day of payment
    int teilzahlungen = 0;
};
Sollumsaetze sollumsaetze(KontoGlobal* book, const QDate& von, const QDate& bis);

// What the cash book's bookings of the period give the return, in cents by
// line: 81 and 86 the bases (whole euros) of the sales by their VAT keys, 41
// the EU deliveries, 66 the input tax of the keyed expenses and of the input
// tax account; with taxation on agreed amounts the sales as sollumsaetze
// says. What the user must know about the figures (German sentences) goes
// to notes. Empty without a period or a book, and when the book's VAT
// figures cannot be read (the book's lastError says why).
QMap<QString, qint64> ausBuchungen(KontoGlobal* book, int zeitraum, QStringList* notes = nullptr);

// The cash book's bookings of the record's period written into its lines
// (a line the period leaves empty is cleared). Answers the number of lines
// with a value; -1 without a period or a cash book, -2 when the book's VAT
// figures cannot be read (nothing changed either way).
int uebernahme(DatenBase* record, KontoGlobal* book, QStringList* notes = nullptr);

// The same from a cash-basis case file the user names (for a VAT return
// kept in a case apart): the file is read beside the open case, never
// opened in its place. -1 with *fehler (German) when the file cannot be
// read, is no cash-basis case, or keeps the books of another year.
int uebernahmeAusDatei(DatenBase* record, const QString& path, QString* fehler, QStringList* notes = nullptr);

// What is missing for filing (German lines); empty when it can be filed.
QStringList fehlendes(const DatenBase* record);

// The forms to file into ids (the return's form); false when the record
// cannot be filed (the missing values are logged).
bool initAbgabe(const DatenBase* record, declSlist<Identifikator>& ids);
// The data object of the record's return (owned by the caller).
kltElsterTaxData* buildElsterData(const DatenBase* record);

// The record a page of the returns (or of the statements) stands for: an
// instance's page its record, the list's page the last one; null when the
// case has none.
DatenBase* recordOfPage(Steuer* steuer, const QString& dlgPath);

// The return the menu's electronic filing sends: the one of the page shown
// (dlgPath), else the newest not yet filed, else the newest; null when the
// case has none.
DatenBase* recordZumSenden(Steuer* steuer, const QString& dlgPath);

// What the case keeps once the office took the return: ticket and day in
// the record, the period's bookings locked (advance returns only); with
// showReport the transmission report is shown.
void nachVersand(QWidget* parent, DatenBase* record, kltElsterTaxData& data, bool showReport);

// The page buttons. Taking over tells how many values came; filing asks
// for the certificate's PIN, sends, shows the receipt, notes ticket and day
// in the record and asks the main window to lock the period's bookings.
// Both answer true when done. Without a chosen certificate the page's
// filing goes through the filing wizard (sendenMitAssistent), which offers
// the certificate file and the test certificate of the local tax office.
bool uebernehmen(QWidget* parent, DatenBase* record);
bool senden(QWidget* parent, DatenBase* record);

// The filing wizard of the return (check of the values, certificate: the one
// sent with last, a file, a test certificate the local office issues; send),
// in a frame of its own; the case notes the filing. True when it was sent.
// The road of the menu's electronic filing, and of the page's button while
// no certificate is chosen.
bool sendenMitAssistent(QWidget* parent, DatenBase* record);

} // namespace UStVAAbgabe

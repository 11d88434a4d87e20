#pragma once
// What the cash book's bookings of one quarter give the one-stop-shop
// declaration: the sales to consumers taxable in another member state,
// summed by member state and rate. Such a sale is booked on an account of
// tax key 7 with the member state and its rate on the booking
// (KontoBuchung::euLand, euSatz); the money received includes that state's
// VAT, so the base is the received sum less its tax, to the cent.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class KontoGlobal;

namespace OssMeldung {

// The tax key of the charts that marks such accounts.
constexpr int Steuerschluessel = 7;

// The other member states (ISO codes, Greece "EL"), in code order, and
// their German names; empty for a code that is none.
const QStringList& mitgliedstaaten();
QString landName(const QString& code);

// One line of the declaration.
struct Zeile {
    QString land;                  // member state code
    int satz = 0;                  // rate in hundredths of a per cent
    qint64 bemessungsgrundlage = 0; // cents
    qint64 steuer = 0;             // cents
    int buchungen = 0;             // bookings summed
};

// The lines from the bookings dated von to bis (both included) that carry
// a member state, by state and rate in that order; reversals on their own
// day. A state and rate whose bookings cancel out give no line.
QList<Zeile> zeilen(KontoGlobal* book, const QDate& von, const QDate& bis);

// The first and last day of a quarter (1 to 4) of a year.
QDate quartalsbeginn(int jahr, int quartal);
QDate quartalsende(int jahr, int quartal);

// "20 %", "5,5 %".
QString satzText(int satz);

} // namespace OssMeldung

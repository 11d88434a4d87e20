#pragma once
// The profit of the income-surplus accounting as the cash book's bookings
// give it, by what the accounts of the cash book's chart stand for in the
// forms, and where the income-surplus statement of the case keeps its
// values (docs/formats.md, "Cash book checks"). The takeover into the forms
// and the test mode's profit check both sum by these rules, so a statement
// taken over from unchanged bookings always agrees with them.
//
// The checks themselves are members of the accounting classes:
// Kont_::testCompGewinn (kontjournal.h) and KontoGlobal::verifyBuchungen
// (kontoglobal.h), both in kontverify.cpp. GUI thread only.
#include <platform/core/eurotype.h>

#include <QMap>
#include <QString>

class KontoGlobal;

namespace EurGewinn {

// What an account stands for in the forms.
enum class Art {
    Erloese19,    // revenue at 19 %
    Erloese7,     // revenue at 7 %
    EuLieferung,  // EU deliveries
    ErloeseSonstige, // other revenue (tax-free, small business, asset sales, private use)
    Vorsteuer,    // input tax paid
    Ausgabe,      // business expenses
    Geldkonto,    // cash and bank: the money side of every booking
    Sonstige,     // in no line of the forms (private deposits, ...)
};

// The account's meaning in the chart the cash book books on: "SKR04", any
// other name SKR03. An account that is not a whole number is Sonstige.
Art artOf(const QString& chart, const QString& account);
// Whether the text is an account number (digits only, at most nine).
bool isKontonummer(const QString& account);

// The sums of the bookings by meaning, in cents; expenses and input tax
// paid positive.
struct Summen {
    qint64 erloese19 = 0;
    qint64 erloese7 = 0;
    qint64 euLieferung = 0;
    qint64 erloeseSonstige = 0;
    qint64 vorsteuer = 0;
    qint64 ausgaben = 0;
    qint64 einnahmen() const { return erloese19 + erloese7 + euLieferung + erloeseSonstige; }
    // The profit of the income-surplus accounting: revenue less expenses.
    qint64 gewinn() const { return einnahmen() - ausgaben; }
};

// Sums per account (KontoGlobal::kontenSummen) by meaning.
Summen summenOf(const QString& chart, const QMap<QString, EuroType>& perAccount);
// The sums of the cash book's bookings, reversals included.
Summen summenOf(KontoGlobal* book);

// The income-surplus statement in the case's accounting data and its values.
extern const char* const FormRecord;        // "Kont_[M]\Eur0001_"
extern const char* const FormEinnahmen;     // "eur_Betriebseinnahmen"
extern const char* const FormVorsteuer;     // "eur_Vorsteuer"
extern const char* const FormAusgaben;      // "eur_Betriebsausgaben"
extern const char* const FormGewinn;        // "eur_Gewinn"

// The journal the booked turnovers are looked for in (KontoGlobal::verifyBuchungen).
extern const char* const Journal;           // "eurVerbucht"

} // namespace EurGewinn

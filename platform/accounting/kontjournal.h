#pragma once
// The journal of the cash book as the accounting exports read it, the totals
// and balances list, the VAT figures by line of the VAT return and the
// company master data of the case (docs/formats.md, "Cash book journal").
//
// The journal is two views over the bookings ("eurBuchung"), made on the
// cash book's connection for that connection only (TEMP), so nothing is
// stored in the case and old cash books need no new schema:
//   eurVerbucht: Buchungsnummer, Belegdatum, Buchungsdatum (both the
//                booking's own date), Erfassungsdatum (the day it was
//                entered), Belegnummer, Storno, Storniert — one row per booking;
//   eurVerbuchtBuchungszeilen: ID, Buchungsnummer, Buchungstext, Konto,
//                Gegenkonto, Betrag (cents, not negative), Haben (1: the
//                account is credited), Steuerschluessel (the account's key
//                in the chart; 999999 when it has none).
// The chart's "eurKontenplan" and "eurSteuerschluessel" are read through the
// same connection. GUI thread only.
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>

#include <QMap>
#include <QString>
#include <QStringList>

class KontoGlobal;
class QSqlDatabase;

// The tax key of a journal line whose account carries none; the chart's
// "eurSteuerschluessel" row 0 stands for it.
constexpr int KeinSteuerschluessel = 999999;

// One line of the VAT return: its number (Kennziffer) and the amount.
struct kxUStKennziffer {
    unsigned long kennziffer = 0;
    EuroType betrag;
};

// The company master data of the case: the accounting's master record
// "KONT[M]\STAMM001" (variables Name, Betrieb, Strasse, PLZ, Ort, Telefon).
struct Stamm001_ {
    QString unternehmerName;
    QString firmenName;
    QString strasseNr;
    QString plz;
    QString ort;
    QString telefon;
};

// The accounting of one case.
class Kont_
{
public:
    explicit Kont_(ProjektIndex slot) : m_slot(slot) {}

    // The company master data; null when the case has no master record.
    // The pointer stays valid until the next call on this object.
    const Stamm001_* GetStamm001_Ptr(int which);

    // The VAT figures of the case in slot: per line of the VAT return the net
    // amount of the bookings on accounts whose tax key belongs to that line
    // (81 sales at 19 %, 86 sales at 7 %), the gross booked amount divided by
    // (1 + rate). False when the case has no cash book or it is not readable;
    // true with an empty map when no booking belongs to a line. The three
    // further arguments are kept for the callers' form.
    static bool GetUmsaetzeFuer(ProjektIndex slot, QMap<unsigned long, kxUStKennziffer>& out, int = 0, int = 0,
                                int = 0);

    // The line of the VAT return a tax key of the chart feeds; 0 for none.
    static unsigned long kennzifferOf(int steuerschluessel);

    // The profit of the income-surplus statement ("Kont_[M]\Eur0001_",
    // eur_Gewinn; none counts as 0) compared with the profit of the cash
    // book's bookings (kontverify.h), and the statement's profit with its own
    // revenue less expenses when it holds them. A difference is logged as an
    // error naming both values; true when there is none (kontverify.cpp).
    bool testCompGewinn();

private:
    ProjektIndex m_slot;
    Stamm001_ m_stamm;
};

// The accounting of the slot's case; null without a case.
Kont_* GetKont_Ptr(ProjektIndex slot);

// The totals and balances list of the active case's cash book.
class Saldenliste2
{
public:
    explicit Saldenliste2(ProjektIndex slot = ProjektIndex::activeIndex()) : m_slot(slot) {}

    // One record per account that bookings touch, ordered by account number:
    // KontoNummer;KontenName;AnfangssaldoSoll;AnfangssaldoHaben;
    // BuchungsSummeSoll;BuchungsSummeHaben;SaldoSoll;SaldoHaben, the name
    // between double quotes (a quote inside doubled), the amounts with a
    // decimal comma and two places, each record ended by "\n". The cash book
    // has no opening balances (cash-basis accounting): both are 0,00. A line
    // debits its account and credits its counter-account when not Haben, the
    // other way round when Haben. Replaces records when there is at least
    // one; answers the number of records, -1 when the cash book is not
    // readable (records left as they were).
    int Print2CSV(QString& records);

private:
    ProjektIndex m_slot;
};

namespace KontJournal {
// The statements that make the journal views on a connection (also for the
// sqlite3 shell with the chart attached as "kontenplan").
QStringList viewStatements();
// Makes the views on the cash book's connection when missing; false (logged)
// on failure.
bool ensureViews(QSqlDatabase& db);
// The cash book's connection with the journal views; null when there is none.
QSqlDatabase* connection(KontoGlobal* book);
} // namespace KontJournal

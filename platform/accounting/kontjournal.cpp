/*
 * Derives accounting figures from the bookings with SQL: a totals and balances list as CSV records
 * and the net turnover per line of the VAT return. Both go through KontJournal::connection, which
 * makes two TEMP views on the cash book's connection before the query runs; the SQL also joins the
 * chart, so a schema named kontenplan has to be attached by then. Sums come out of the database as
 * integer cents and become text or net amounts only afterwards. Kont_ objects are kept per slot
 * and made at first use, while the figures are queried anew on each call.
 */
#include "kontjournal.h"

#include "kontoglobal.h"

#include <platform/core/datenbase.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <map>
#include <memory>

namespace {

// A TEMP view may refer to other schemas, here main and kontenplan, which a view stored in main
// could not. The sign of the booked amount carries the direction: 11900 becomes Betrag 11900 with
// Haben 1, -5000 becomes 5000 with Haben 0. The tax key is the booking's own, else the account's,
// else 999999; NULLIF turns a 0 into NULL so that COALESCE moves on. The LEFT JOIN keeps bookings
// whose account the chart does not list.
const char* const JournalViews[] = {
    "CREATE TEMP VIEW IF NOT EXISTS eurVerbucht AS SELECT "
    "BuchungID AS Buchungsnummer, Datum AS Belegdatum, Datum AS Buchungsdatum, "
    "CASE WHEN length(Erfasst) >= 10 THEN substr(Erfasst, 1, 10) ELSE Datum END AS Erfassungsdatum, "
    "Beleg AS Belegnummer, (StornoVon <> 0) AS Storno, (Storniert <> 0) AS Storniert "
    "FROM main.eurBuchung",
    "CREATE TEMP VIEW IF NOT EXISTS eurVerbuchtBuchungszeilen AS SELECT "
    "b.BuchungID AS ID, b.BuchungID AS Buchungsnummer, b.Buchungstext AS Buchungstext, "
    "CAST(b.Konto AS INTEGER) AS Konto, CAST(b.Gegenkonto AS INTEGER) AS Gegenkonto, "
    "abs(b.Betrag) AS Betrag, (b.Betrag > 0) AS Haben, "
    "COALESCE(NULLIF(b.Steuerschluessel, 0), NULLIF(kp.Steuerschluessel, 0), 999999) AS Steuerschluessel "
    "FROM main.eurBuchung b LEFT JOIN kontenplan.eurKontenplan kp ON kp.Nummer = CAST(b.Konto AS INTEGER)",
};

// Debits and credits per account: a line debits its account and credits its
// counter-account unless it is Haben.
const char* const AccountTotals =
    "SELECT t.Konto, COALESCE(kp.Bezeichnung, ''), SUM(t.Soll), SUM(t.Haben) FROM ("
    " SELECT Konto, CASE WHEN Haben THEN 0 ELSE Betrag END AS Soll, CASE WHEN Haben THEN Betrag ELSE 0 END AS Haben"
    " FROM eurVerbuchtBuchungszeilen"
    " UNION ALL"
    " SELECT Gegenkonto, CASE WHEN Haben THEN Betrag ELSE 0 END, CASE WHEN Haben THEN 0 ELSE Betrag END"
    " FROM eurVerbuchtBuchungszeilen) t"
    " LEFT JOIN kontenplan.eurKontenplan kp ON kp.Nummer = t.Konto"
    " GROUP BY t.Konto ORDER BY t.Konto";

// Gross amounts per tax key of the booked accounts, with the key's rate.
const char* const VatTotals =
    "SELECT ss.Steuerschluessel, ss.Satz, SUM(b.Betrag) FROM main.eurBuchung b"
    " LEFT JOIN kontenplan.eurKontenplan kp ON kp.Nummer = CAST(b.Konto AS INTEGER)"
    " JOIN kontenplan.eurSteuerschluessel ss"
    "   ON ss.Steuerschluessel = COALESCE(NULLIF(b.Steuerschluessel, 0), kp.Steuerschluessel, 0)"
    " WHERE ss.Steuerschluessel <> 0 GROUP BY ss.Steuerschluessel, ss.Satz";

QString amount(qint64 cents)
{
    return EuroType::fromCents(cents).getText(2, 0);
}

QString quoted(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // Line breaks become blanks so that a record stays on one line; the pair "\r\n" goes first, or
    // it would leave two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString variable(const DatenBase* record, const char* name)
{
    const Variable* v = record->getVar(QString::fromLatin1(name));
    return v ? v->value().toQString().trimmed() : QString();
}

// Owns the Kont_ objects. The array is local to this file and nothing here empties a place, so a
// pointer from GetKont_Ptr stays valid until the program ends.
std::array<std::unique_ptr<Kont_>, ProjektIndex::SlotCount>& accounts()
{
    static std::array<std::unique_ptr<Kont_>, ProjektIndex::SlotCount> all;
    return all;
}

} // namespace

namespace KontJournal {

QStringList viewStatements()
{
    QStringList out;
    for (const char* sql : JournalViews)
        out << QString::fromLatin1(sql);
    return out;
}

bool ensureViews(QSqlDatabase& db)
{
    QSqlQuery q(db);
    // IF NOT EXISTS in the statements lets callers come here before each query; a view already
    // there is kept as it is.
    for (const QString& sql : viewStatements())
        if (!q.exec(sql)) {
            kx_logError(QStringLiteral("Kassenbuch: das Journal lässt sich nicht bilden: %1").arg(q.lastError().text()));
            return false;
        }
    return true;
}

QSqlDatabase* connection(KontoGlobal* book)
{
    QSqlDatabase* db = book ? book->GetDBConnectKonto_Ptr() : nullptr;
    return db && ensureViews(*db) ? db : nullptr;
}

} // namespace KontJournal

const Stamm001_* Kont_::GetStamm001_Ptr(int)
{
    Steuer* steuer = GetSteuerPtr(m_slot);
    const DatenBase* record = steuer ? steuer->findDB(QStringLiteral("KONT[M]\\STAMM001")) : nullptr;
    if (!record)
        return nullptr;
    m_stamm.unternehmerName = variable(record, "Name");
    m_stamm.firmenName = variable(record, "Betrieb");
    m_stamm.strasseNr = variable(record, "Strasse");
    m_stamm.plz = variable(record, "PLZ");
    m_stamm.ort = variable(record, "Ort");
    m_stamm.telefon = variable(record, "Telefon");
    return &m_stamm;
}

unsigned long Kont_::kennzifferOf(int steuerschluessel)
{
    // Keys without a line of their own give 0, which GetUmsaetzeFuer takes as the sign to skip the
    // row.
    switch (steuerschluessel) {
    case 1: return 81; // Umsatzsteuer 19 %
    case 2: return 86; // Umsatzsteuer 7 %
    default: return 0;
    }
}

bool Kont_::GetUmsaetzeFuer(ProjektIndex slot, QMap<unsigned long, kxUStKennziffer>& out, int, int, int)
{
    if (!GetSteuerPtr(slot))
        return false;
    QSqlDatabase* db = KontJournal::connection(GetKontoGlobal(slot));
    if (!db)
        return false;
    QSqlQuery q(*db);
    if (!q.exec(QString::fromLatin1(VatTotals))) {
        kx_logError(QStringLiteral("Kassenbuch: die Umsatzsteuerzahlen sind nicht lesbar: %1").arg(q.lastError().text()));
        return false;
    }
    while (q.next()) {
        const unsigned long kz = kennzifferOf(q.value(0).toInt());
        if (kz == 0)
            continue;
        // Net of the gross amount: gross * 100 / (100 + rate), in cents.
        const double rate = q.value(1).toDouble();
        const qint64 gross = q.value(2).toLongLong();
        // A gross sum of 11900 at rate 19 gives 11900 * 100 / 119 = 10000. The rounding happens
        // once per tax key on the sum, not per booking.
        const qint64 net = qRound64(double(gross) * 100.0 / (100.0 + rate));
        // operator[] makes a missing entry with amount zero, and the net amount is added to what
        // is there. out is not cleared, so pass an empty map to get the figures of one case alone.
        kxUStKennziffer& line = out[kz];
        line.kennziffer = kz;
        line.betrag = EuroType::fromCents(line.betrag.cents() + net);
    }
    return true;
}

Kont_* GetKont_Ptr(ProjektIndex slot)
{
    // The range check comes first because the slot indexes a fixed array. The case is asked for on
    // each call, so an object kept from earlier is not handed out once the slot has no case.
    if (slot.slot() < 0 || slot.slot() >= ProjektIndex::SlotCount || !GetSteuerPtr(slot))
        return nullptr;
    std::unique_ptr<Kont_>& k = accounts()[slot.slot()];
    if (!k)
        k = std::make_unique<Kont_>(slot);
    return k.get();
}

int Saldenliste2::Print2CSV(QString& records)
{
    QSqlDatabase* db = GetSteuerPtr(m_slot) ? KontJournal::connection(GetKontoGlobal(m_slot)) : nullptr;
    if (!db)
        return -1;
    QSqlQuery q(*db);
    q.setForwardOnly(true);
    if (!q.exec(QString::fromLatin1(AccountTotals))) {
        kx_logError(QStringLiteral("Kassenbuch: die Summen- und Saldenliste ist nicht lesbar: %1").arg(q.lastError().text()));
        return -1;
    }
    QString out;
    int n = 0;
    const QString zero = amount(0);
    while (q.next()) {
        const qint64 soll = q.value(2).toLongLong();
        const qint64 haben = q.value(3).toLongLong();
        // At most one of the two balance columns is filled: Soll 50000 and Haben 11900 give 38100
        // under SaldoSoll and 0 under SaldoHaben; the other way round, 38100 stands under
        // SaldoHaben.
        const qint64 saldo = soll - haben;
        out += q.value(0).toString() + QLatin1Char(';') + quoted(q.value(1).toString()) + QLatin1Char(';') + zero
               + QLatin1Char(';') + zero + QLatin1Char(';') + amount(soll) + QLatin1Char(';') + amount(haben)
               + QLatin1Char(';') + amount(saldo > 0 ? saldo : 0) + QLatin1Char(';') + amount(saldo < 0 ? -saldo : 0)
               + QLatin1Char('\n');
        ++n;
    }
    if (n > 0)
        records = out;
    return n;
}

bool KontoGlobal::isFestschreibungMoeglich()
{
    // Something to lock: a booking after the lock date.
    QSqlDatabase* db = GetDBConnectKonto_Ptr();
    if (!db)
        return false;
    // ISO dates sort as text in calendar order, so a string comparison finds the bookings after
    // the lock; one on the lock date itself is locked already and does not count.
    const zDate lock = getFestgeschriebenBis();
    QSqlQuery q(*db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM main.eurBuchung WHERE Datum > ?"));
    q.addBindValue(lock.isValid() ? lock.toQDate().toString(Qt::ISODate) : QStringLiteral(""));
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

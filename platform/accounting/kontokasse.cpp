// The cash book's work beyond single bookings: the chart's accounts and
// balances, turnovers booked by the categorisation engine's suggestion, the
// cash export and import, the year closing with its release, the
// carry-forward balances and the form functions' parser.
#include "kontenplan.h"
#include "kontoglobal.h"
#include "kontosql.h"
#include "kontverify.h"

#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/eurotype.h>
#include <platform/core/varlist.h>
#include <platform/expressions/parserfunction.h>
#include <platform/system/log.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QTextStream>

namespace {

// The account number is bound as text and cast, so "0400" finds the same row as "400". One
// statement serves two callers: kontoBezeichnung reads column 0, kontoSteuerschluessel column 1.
const char* const KontoInfo =
    "SELECT Bezeichnung, Steuerschluessel FROM kontenplan.eurKontenplan WHERE Nummer = CAST(? AS INTEGER)";
const char* const Geldkonten =
    "SELECT Nummer, Geldkonto FROM kontenplan.eurKontenplan WHERE Geldkonto <> 0 ORDER BY Nummer";
// SUM over no rows is NULL in SQL; COALESCE turns it into 0, so an account without bookings reads
// as a zero balance.
const char* const SaldoAlsKonto = "SELECT COALESCE(SUM(Betrag), 0) FROM eurBuchung WHERE Konto = ?";
const char* const SaldoAlsGegenkonto = "SELECT COALESCE(SUM(Betrag), 0) FROM eurBuchung WHERE Gegenkonto = ?";
// The key written on the booking wins. NULLIF turns its 0 into NULL, so COALESCE moves on to the
// account's key and then to 0. The LEFT JOIN keeps a booking whose account is not in the chart as
// long as it has a key of its own; the inner JOIN drops bookings whose key has no row in the key
// table. ustSummen reads the columns by position: key, rate, amount, booking id.
const char* const SteuerDerBuchungen =
    "SELECT COALESCE(NULLIF(b.Steuerschluessel, 0), kp.Steuerschluessel, 0), ss.Satz, b.Betrag, b.BuchungID "
    "FROM main.eurBuchung b "
    "LEFT JOIN kontenplan.eurKontenplan kp ON kp.Nummer = CAST(b.Konto AS INTEGER) "
    "JOIN kontenplan.eurSteuerschluessel ss "
    "  ON ss.Steuerschluessel = COALESCE(NULLIF(b.Steuerschluessel, 0), kp.Steuerschluessel, 0) "
    "WHERE b.Datum >= ? AND b.Datum <= ?";
const char* const SatzDesSchluessels = "SELECT Satz FROM kontenplan.eurSteuerschluessel WHERE Steuerschluessel = ?";
// Bookings on accounts that are not in the chart, or that have category 0 there, drop out and feed
// no line.
const char* const EurZeilen =
    "SELECT kp.Kategorie, SUM(b.Betrag) FROM main.eurBuchung b "
    "JOIN kontenplan.eurKontenplan kp ON kp.Nummer = CAST(b.Konto AS INTEGER) "
    "WHERE kp.Kategorie <> 0 AND b.Datum >= ? AND b.Datum <= ? GROUP BY kp.Kategorie ORDER BY kp.Kategorie";
// Verbucht is 0 while a turnover waits and holds the id of its booking afterwards (see
// UmsatzVerbucht).
const char* const OffeneUmsaetze =
    "SELECT UmsatzID, Konto, Datum, Valuta, Betrag, Gegenpartei, IBAN, Verwendungszweck, Kategorie, Importart "
    "FROM eurUmsatz WHERE Verbucht = 0 ORDER BY UmsatzID";
const char* const OffenerUmsatz = "SELECT Datum, Betrag FROM eurUmsatz WHERE UmsatzID = ? AND Verbucht = 0";
// The condition Verbucht = 0 keeps a turnover that is already booked from being tied to a second
// booking: the update then changes no row, which umsatzVerbuchen notices by the row count.
const char* const UmsatzVerbucht = "UPDATE eurUmsatz SET Verbucht = ? WHERE UmsatzID = ? AND Verbucht = 0";
const char* const InfoMitPraefix = "SELECT Schluessel, Wert FROM eurInfo WHERE Schluessel LIKE ? ORDER BY Schluessel";
// The columns stand in the order of bookingKey's parameters; addBuchungen passes them on by
// position.
const char* const BuchungsSchluessel = "SELECT Datum, Betrag, Konto, Gegenkonto, Buchungstext FROM eurBuchung";

// Prefixes of "eurInfo" keys: the account number follows and the value is the amount in cents as
// text. A balance of 619.00 on 1200 is stored as "Saldovortrag:1200" with "61900".
// amountsWithPrefix reads these rows back.
const QString Saldovortrag = QStringLiteral("Saldovortrag:");
const QString Schlusssaldo = QStringLiteral("Schlusssaldo:");

// The header of the bookings CSV; the import expects it as it stands.
const QString CsvHeader =
    QStringLiteral("Buchungsnummer;Datum;Betrag;Konto;Gegenkonto;Steuerschluessel;Beleg;Buchungstext");

// Hands out a reference, so setKategorieVorschlag can assign through it. The hook is shared by the
// cash books of every slot.
KontoGlobal::KategorieVorschlag& vorschlagHook()
{
    // A local static is set up on the first call, so the hook can be installed without depending
    // on the order in which globals are initialised.
    static KontoGlobal::KategorieVorschlag hook = nullptr;
    return hook;
}

// ISO text sorts in the order of the days, which is what lets the statements compare Datum with >=
// and <= as strings.
QString iso(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("");
}

// Doubles inner quotes as csvFields expects and turns line breaks into blanks, because the import
// splits the file at "\n" before it looks at quotes. The text Miete "Mai" is written as "Miete
// ""Mai""". A text changed this way still matches its stored booking, since bookingKey collapses
// white space.
QString csvField(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// One line of a semicolon CSV with double-quoted fields; false for a quote
// left open.
bool csvFields(const QString& line, QStringList& out)
{
    out.clear();
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote character; the second is
                // skipped so that it does not end the quoted part.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote may open in the middle of a field: ab"c;d" reads as the one field abc;d,
            // because a semicolon inside quotes does not separate.
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no semicolon after it and is added here. A line ending in ";" therefore
    // yields an empty last field, and an empty line yields one empty field.
    out << field;
    return !quoted;
}

// Two bookings count as equal when these strings are equal. Stored rows and rows from a file must
// both pass through here, so that trimming and collapsed blanks treat them alike.
QString bookingKey(const QDate& day, qint64 cents, const QString& konto, const QString& gegen, const QString& text)
{
    // The control character 0x1f does not occur in ordinary text, so neighbouring fields cannot
    // run together: accounts "12" and "3" differ from "1" and "23".
    const QChar sep(0x1f);
    return iso(day) + sep + QString::number(cents) + sep + konto.trimmed() + sep + gegen.trimmed() + sep
           + text.simplified();
}

// The chart's account for a range of the engine's categories, SKR03 and
// SKR04. Private spending (health, taxes on income, maintenance) is a
// private withdrawal; a cash withdrawal moves money to the cash account.
struct KategorieKonto {
    // Both bounds belong to the range.
    int von;
    int bis;
    const char* skr03;
    const char* skr04;
};
// These two are markers, not account numbers. kontoFuerKategorie compares them by pointer, so a
// table row must name the constant itself; a separate literal with the same letters need not
// match.
const char* const Privat = "privat";
const char* const Kasse = "kasse";
// The first row containing the category decides; the ranges do not overlap. Gaps such as 2030000
// to 2059999 or 2070000 to 2079999 are left to the general expense account at the end of
// kontoFuerKategorie. A new row needs an account for both charts.
const KategorieKonto KategorieKonten[] = {
    {2010000, 2010511, "4210", "6310"}, // rent
    {2010512, 2019999, "4240", "6325"}, // service charges and utilities
    {2020000, 2029999, "4360", "6400"}, // insurance
    {2060000, 2069999, "4970", "6855"}, // bank fees
    {2080000, 2089999, Kasse, Kasse},   // cash withdrawal
    {2090000, 2099999, Privat, Privat}, // health
    {2100000, 2100511, "4930", "6815"}, // work equipment
    {2100512, 2100999, "4945", "6821"}, // further training
    {2101000, 2101279, "4940", "6820"}, // books and journals
    {2101280, 2101535, "4920", "6805"}, // telephone
    {2101536, 2101791, "4950", "6825"}, // tax advice: legal and advisory costs
    {2101792, 2109999, "4920", "6805"}, // further work costs as telephone, as before
    {2110000, 2110255, "4530", "6530"}, // parking
    {2110256, 2111023, "4670", "6670"}, // fares: local transport, train, flight
    {2111024, 2119999, "4676", "6680"}, // hotel
    {2120000, 2120511, Privat, Privat}, // taxes on income
    {2120512, 2120767, "4510", "7685"}, // vehicle tax
    {2120768, 2139999, Privat, Privat}, // levies and maintenance
};

} // namespace

// ---------------------------------------------------------------- accounts

QString KontoGlobal::kontoBezeichnung(const QString& konto)
{
    // The number check comes before the query because SQLite's CAST turns text such as "12ab" into
    // 12, which could find a foreign account.
    if (!open() || !EurGewinn::isKontonummer(konto.trimmed()))
        return QString();
    QSqlQuery q(m_db);
    return KontoSql::run(q, KontoInfo, {konto.trimmed()}) && q.next() ? q.value(0).toString() : QString();
}

int KontoGlobal::kontoSteuerschluessel(const QString& konto)
{
    // The answer 0 stands for several cases alike: no cash book, no account number, an account not
    // in the chart, or one without a VAT key.
    if (!open() || !EurGewinn::isKontonummer(konto.trimmed()))
        return 0;
    QSqlQuery q(m_db);
    return KontoSql::run(q, KontoInfo, {konto.trimmed()}) && q.next() ? q.value(1).toInt() : 0;
}

QStringList KontoGlobal::geldkonten()
{
    QStringList out;
    if (!open())
        return out;
    QSqlQuery q(m_db);
    if (KontoSql::run(q, Geldkonten))
        while (q.next())
            out << q.value(0).toString();
    // When the chart names no money account or cannot be queried, the two fixed accounts stand in,
    // so the year closing still has balances to note. If the cash book itself does not open, the
    // list stays empty.
    if (out.isEmpty())
        out << kasseKonto() << bankKonto();
    return out;
}

// The number is fixed per chart and not looked up; a chart name that does not normalise to SKR04
// is treated as SKR03. bankKonto follows the same rule.
QString KontoGlobal::kasseKonto()
{
    return Kontenplan::normalized(getKontenplanName()) == Kontenplan::Skr04 ? QStringLiteral("1600")
                                                                             : QStringLiteral("1000");
}

QString KontoGlobal::bankKonto()
{
    return Kontenplan::normalized(getKontenplanName()) == Kontenplan::Skr04 ? QStringLiteral("1800")
                                                                             : QStringLiteral("1200");
}

bool KontoGlobal::isGeldkonto(const QString& konto)
{
    // Decided from the chart's name and the account number by EurGewinn::artOf, without the
    // Geldkonten query that fills geldkonten().
    return EurGewinn::artOf(Kontenplan::normalized(getKontenplanName()), konto.trimmed()) == EurGewinn::Art::Geldkonto;
}

EuroType KontoGlobal::kontoSaldo(const QString& konto)
{
    const QString k = konto.trimmed();
    if (!open() || k.isEmpty())
        return EuroType::fromCents(0);
    // A query that fails counts as 0 here, so the caller cannot tell it from an account without
    // bookings.
    auto sum = [&](const char* sql) -> qint64 {
        QSqlQuery q(m_db);
        return KontoSql::run(q, sql, {k}) && q.next() ? q.value(0).toLongLong() : 0;
    };
    // For income and expense accounts the stored sign is already the wanted one, and a
    // carry-forward does not apply.
    if (!isGeldkonto(k))
        return EuroType::fromCents(sum(SaldoAlsKonto));
    // Money comes in on the counter-account of a booking with a positive amount.
    const qint64 vortrag = saldovortraege().value(k, EuroType::fromCents(0)).cents();
    // Amounts booked on the money account itself count with the opposite sign. A withdrawal of
    // -200.00 on 1000 against 1200 lowers the bank by 200.00 through the first sum and raises the
    // cash by 200.00 through the second. With a carry-forward of 1000.00, a sale of 119.00 and
    // rent of -500.00 against the bank, the bank stands at 619.00.
    return EuroType::fromCents(vortrag + sum(SaldoAlsGegenkonto) - sum(SaldoAlsKonto));
}

QMap<int, EuroType> KontoGlobal::ustSummen(const QDate& von, const QDate& bis)
{
    return ustSummen(von, bis, {}, {});
}

QMap<int, EuroType> KontoGlobal::ustSummen(const QDate& von, const QDate& bis, const QSet<int>& ohne,
                                           const QMap<int, qint64>& weitereBrutto)
{
    QMap<int, EuroType> out;
    // An empty map is also the normal answer for a period without taxed bookings. Callers tell a
    // failure by lastError, so an older message must go first.
    m_lastError.clear();
    if (!open())
        return out;
    // The keys' rates are the chart's: without it every sum would read 0.
    if (Kontenplan::databaseFile(getKontenplanName()).isEmpty()) {
        fail(QStringLiteral("Der Kontenplan %1 fehlt in der Installation des Programms")
                 .arg(Kontenplan::normalized(getKontenplanName())),
             QString());
        return out;
    }
    QSqlQuery q(m_db);
    if (!KontoSql::run(q, SteuerDerBuchungen, {iso(von), iso(bis)})) {
        fail(QStringLiteral("Die Umsatzsteuerzahlen sind nicht lesbar"), q.lastError().text());
        return out;
    }
    // The gross sums per key and rate; the tax is taken from each sum, so a
    // rate's base is the sum received less its tax.
    QMap<QPair<int, double>, qint64> gross;
    // Sums gross amounts first and splits off the tax later, so rounding happens once per key and
    // rate and not once per booking.
    while (q.next()) {
        // Column 3 is the booking id; the ids left out are those whose sale the caller counts on
        // another day through weitereBrutto.
        if (ohne.contains(q.value(3).toInt()))
            continue;
        gross[qMakePair(q.value(0).toInt(), q.value(1).toDouble())] += q.value(2).toLongLong();
    }
    // The added sales join the bookings' sums under the same key and rate before the tax is split
    // off. A key the chart does not know gets rate 0 and is passed over in the loop below.
    for (auto it = weitereBrutto.constBegin(); it != weitereBrutto.constEnd(); ++it)
        gross[qMakePair(it.key(), steuersatz(it.key()))] += it.value();
    qint64 sales19 = 0, sales7 = 0, input = 0;
    for (auto it = gross.constBegin(); it != gross.constEnd(); ++it) {
        const int key = it.key().first;
        const double rate = it.key().second;
        const qint64 sum = it.value();
        // Without a rate there is no tax to split off; such sums reach none of the three lines.
        if (rate <= 0)
            continue;
        // The amount is gross, so the net is its share 100 / (100 + rate): 23800 cents at 19 %
        // give 23800 * 100 / 119 = 20000 cents.
        const qint64 net = qRound64(double(sum) * 100.0 / (100.0 + rate));
        switch (key) {
        case 1: sales19 += net; break;
        case 2: sales7 += net; break;
        // Input tax: the tax part of the (negative) gross amount paid.
        case 3:
        // Expenses are negative, so the sign is turned to report input tax as a positive amount:
        // -11900 cents at 19 % have a net of -10000, the tax part is -1900, and 1900 is added.
        case 4: input += -(sum - net); break;
        default: break;
        }
    }
    // A line whose sum is 0 is left out of the map, so callers must read a missing line as 0.
    if (sales19 != 0)
        out.insert(81, EuroType::fromCents(sales19));
    if (sales7 != 0)
        out.insert(86, EuroType::fromCents(sales7));
    if (input != 0)
        out.insert(66, EuroType::fromCents(input));
    return out;
}

double KontoGlobal::steuersatz(int schluessel)
{
    // Key 0 means no key and needs no query; ustSummen relies on the 0 answered here to skip such
    // amounts.
    if (schluessel <= 0 || !open())
        return 0;
    QSqlQuery q(m_db);
    if (!KontoSql::run(q, SatzDesSchluessels, {schluessel}) || !q.next())
        return 0;
    return q.value(0).toDouble();
}

QMap<int, EuroType> KontoGlobal::eurZeilen(const QDate& von, const QDate& bis)
{
    QMap<int, EuroType> out;
    if (!open())
        return out;
    QSqlQuery q(m_db);
    if (!KontoSql::run(q, EurZeilen, {iso(von), iso(bis)})) {
        fail(QStringLiteral("Die Zeilen der Einnahmenüberschussrechnung sind nicht lesbar"), q.lastError().text());
        return out;
    }
    // GROUP BY gives one row per category, so insert overwrites nothing.
    while (q.next())
        out.insert(q.value(0).toInt(), EuroType::fromCents(q.value(1).toLongLong()));
    return out;
}

bool KontoGlobal::getUstPflicht()
{
    // A missing case, record or variable ends in false, the same answer as a stored value other
    // than "1".
    if (Steuer* steuer = GetSteuerPtr(m_slot))
        if (const DatenBase* record = steuer->findDB(QStringLiteral("KONT[M]\\STAMM001")))
            if (const Variable* v = record->getVar(QStringLiteral("UStPflicht")))
                return v->value().toQString().trimmed() == QLatin1String("1");
    return false;
}

// ---------------------------------------------------------------- turnovers

QList<STBStruct> KontoGlobal::offeneUmsaetze()
{
    QList<STBStruct> out;
    // A failure leaves the list empty, like a cash book with nothing waiting; it shows in
    // lastError, which verbucheOffeneUmsaetze clears before the call and checks after it.
    readRows(OffeneUmsaetze, {}, QStringLiteral("Die Umsätze des Kassenbuchs sind nicht lesbar"),
             [&out](const QSqlQuery& q) { out << KontoSql::umsatzOf(q); });
    return out;
}

int KontoGlobal::umsatzVerbuchen(unsigned long key, const QString& konto, const QString& gegenkonto,
                                 const QString& text, int steuerschluessel)
{
    m_lastError.clear();
    if (!open())
        return -1;
    // The turnover is read, booked and marked inside one change, so a booking cannot be stored
    // without its turnover being marked. From here on, each way out must roll back or commit.
    if (!beginChange())
        return -1;
    QSqlQuery q(m_db);
    // The statement finds open turnovers alone, so an unknown key and a booked turnover both end
    // here without a row.
    if (!KontoSql::run(q, OffenerUmsatz, {qulonglong(key)}) || !q.next()) {
        fail(QStringLiteral("Der Umsatz %1 ist unbekannt oder schon verbucht").arg(key), q.lastError().text());
        m_db.rollback();
        return -1;
    }
    KontoBuchung b;
    b.datum = QDate::fromString(q.value(0).toString(), Qt::ISODate);
    b.betrag = EuroType::fromCents(q.value(1).toLongLong());
    // The values are copied; finish() releases the SELECT before the same connection writes the
    // booking.
    q.finish();
    b.konto = konto.trimmed();
    b.gegenkonto = gegenkonto.trimmed();
    b.text = text;
    b.steuerschluessel = steuerschluessel;
    b.umsatz = key;
    if (isFestgeschrieben(b.datum)) {
        fail(QStringLiteral("Der Umsatz vom %1 liegt im festgeschriebenen Zeitraum")
                 .arg(b.datum.toString(QStringLiteral("dd.MM.yyyy"))),
             QString());
        m_db.rollback();
        return -1;
    }
    const int id = insertBuchung(b);
    QSqlQuery mark(m_db);
    // Exactly one row must change. Otherwise the turnover was not marked and the new booking has
    // to go as well.
    if (id < 0 || !KontoSql::run(mark, UmsatzVerbucht, {id, qulonglong(key)}) || mark.numRowsAffected() != 1) {
        // insertBuchung may have noted a more exact reason, which is kept; the general message
        // fills in when there is none.
        if (m_lastError.isEmpty())
            fail(QStringLiteral("Der Umsatz %1 ließ sich nicht verbuchen").arg(key), mark.lastError().text());
        m_db.rollback();
        return -1;
    }
    return commitChange() ? id : -1;
}

QString KontoGlobal::kontoFuerKategorie(const QString& kategorie, const EuroType& betrag)
{
    const bool skr04 = Kontenplan::normalized(getKontenplanName()) == Kontenplan::Skr04;
    // Four-digit account numbers and the engine's seven-digit category numbers arrive through the
    // same text; the length tells them apart.
    const QString given = kategorie.trimmed();
    // An account of the chart given as the category is taken as it stands.
    if (EurGewinn::isKontonummer(given) && given.size() == 4 && !kontoBezeichnung(given).isEmpty())
        return given;
    // An amount of 0 is treated like money going out.
    const bool income = betrag.cents() > 0;
    bool ok = false;
    const int id = given.toInt(&ok);
    // The table is consulted for money going out. Money coming in goes to the revenue account
    // whatever its category number says, unless a chart account was given. For -4.90 with category
    // 2060005 the bank fee row matches: 4970 in SKR03, 6855 in SKR04.
    if (ok && !income)
        for (const KategorieKonto& k : KategorieKonten)
            if (id >= k.von && id <= k.bis) {
                const char* konto = skr04 ? k.skr04 : k.skr03;
                // Compared by address with the marker constant, see Kasse and Privat above.
                if (konto == Kasse)
                    return kasseKonto();
                if (konto == Privat)
                    return skr04 ? QStringLiteral("2100") : QStringLiteral("1800");
                return QString::fromLatin1(konto);
            }
    if (income)
        return skr04 ? QStringLiteral("4400") : QStringLiteral("8400");
    // Reached for category texts that are no number, such as a plain word or an empty one, and for
    // numbers in a gap of the table.
    return skr04 ? QStringLiteral("6300") : QStringLiteral("4900");
}

void KontoGlobal::setKategorieVorschlag(KategorieVorschlag hook)
{
    // A later call replaces the hook; nullptr switches the suggestions off.
    vorschlagHook() = hook;
}

int KontoGlobal::verbucheOffeneUmsaetze()
{
    m_lastError.clear();
    const QList<STBStruct> rows = offeneUmsaetze();
    // Without this check an unreadable cash book would look like one with nothing to book and
    // answer 0.
    if (!m_lastError.isEmpty())
        return -1;
    if (rows.isEmpty())
        return 0;
    // Looks at each day before the engine is asked and before the change begins, so one turnover
    // in the locked period stops the run with nothing written.
    for (const STBStruct& row : rows)
        if (isFestgeschrieben(row.datum)) {
            fail(QStringLiteral("Der Umsatz vom %1 über %2 liegt im festgeschriebenen Zeitraum; es wurde nichts "
                                "verbucht")
                     .arg(row.datum.toString(QStringLiteral("dd.MM.yyyy")),
                          moneyText(row.betrag)),
                 QString());
            return -1;
        }
    // Without a hook the list is empty, and turnovers without a category of their own go to the
    // general revenue or expense account.
    const QStringList suggested = vorschlagHook() ? vorschlagHook()(rows) : QStringList();
    const QString bank = bankKonto();
    if (!beginChange())
        return -1;
    int n = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const STBStruct& row = rows.at(i);
        // value(i) answers an empty text when the engine returned fewer suggestions than there are
        // turnovers, so a short list does no harm.
        const QString kategorie = row.kategorie.trimmed().isEmpty() ? suggested.value(i) : row.kategorie;
        KontoBuchung b;
        b.datum = row.datum;
        b.betrag = row.betrag;
        b.konto = kontoFuerKategorie(kategorie, row.betrag);
        b.gegenkonto = bank;
        // The counterpart and the first line of the purpose: "Stadtwerke" with "Abschlag
        // Mai\nKunde 12" becomes "Stadtwerke Abschlag Mai". The outer trimmed() removes the
        // joining blank when one of the two is empty. The VAT key stays 0, so the account's own
        // key applies.
        b.text = (row.gegenpartei.simplified() + QLatin1Char(' ')
                  + row.verwendungszweck.section(QLatin1Char('\n'), 0, 0).simplified())
                     .trimmed();
        b.umsatz = row.key;
        const int id = insertBuchung(b);
        QSqlQuery mark(m_db);
        if (id < 0 || !KontoSql::run(mark, UmsatzVerbucht, {id, qulonglong(row.key)})) {
            if (m_lastError.isEmpty())
                fail(QStringLiteral("Der Umsatz %1 ließ sich nicht verbuchen").arg(row.key), mark.lastError().text());
            // Undoes the bookings and marks of the turnovers handled earlier in this loop too.
            m_db.rollback();
            return -1;
        }
        ++n;
    }
    return commitChange() ? n : -1;
}

// ---------------------------------------------------------------- export and import

bool KontoGlobal::exportKasse(const QString& file)
{
    m_lastError.clear();
    if (!open())
        return false;
    QFile source(m_path);
    // QSaveFile writes beside the target and puts the new file in place on commit(), so a failed
    // export leaves an existing file as it was.
    QSaveFile target(file);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Das Kassenbuch ist nicht lesbar"), source.errorString());
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        fail(QStringLiteral("Die Datei %1 ließ sich nicht schreiben").arg(file), target.errorString());
        return false;
    }
    return true;
}

bool KontoGlobal::importKasse(const QString& file)
{
    m_lastError.clear();
    Steuer* steuer = GetSteuerPtr(m_slot);
    // The slot may hold another case by now; the serial shows whether it is still the one this
    // object was made for.
    if (!steuer || steuer->serial() != m_caseSerial) {
        fail(QStringLiteral("Der Fall des Kassenbuchs ist nicht mehr geöffnet"), QString());
        return false;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Die Datei %1 ist nicht lesbar").arg(file), in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    // An SQLite database begins with this text, so other files are refused before the database
    // driver sees them.
    if (!bytes.startsWith("SQLite format 3")) {
        fail(QStringLiteral("Die Datei %1 ist kein Kassenbuch").arg(QFileInfo(file).fileName()), QString());
        return false;
    }
    // The file is checked through a connection of its own before it replaces anything.
    int version = -1;
    // The start values stand for "not found": version -1 is refused below, while year 0 means the
    // file names no tax year and passes the year check.
    int year = 0;
    {
        const QString name = m_connection + QStringLiteral("-import");
        {
            // Qt asks that no QSqlDatabase or QSqlQuery of a connection is alive when
            // removeDatabase is called. The inner block ends their lifetime first.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            // Opened for reading alone, so the check neither changes the user's file nor creates
            // one.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                if (KontoSql::run(q, "SELECT Wert FROM eurInfo WHERE Schluessel = ?", {QStringLiteral("Schemaversion")})
                    && q.next())
                    version = q.value(0).toInt();
                if (KontoSql::run(q, "SELECT Wert FROM eurInfo WHERE Schluessel = ?", {QStringLiteral("Steuerjahr")})
                    && q.next())
                    year = q.value(0).toInt();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Older schemas from 1 up to the current version are accepted; a newer one could hold tables
    // or columns unknown here.
    if (version < 1 || version > SchemaVersion) {
        fail(QStringLiteral("Die Datei %1 ist kein Kassenbuch, das dieses Programm lesen kann")
                 .arg(QFileInfo(file).fileName()),
             QString());
        return false;
    }
    const int ownYear = getSteuerjahr();
    if (year > 0 && year != ownYear) {
        fail(QStringLiteral("Das Kassenbuch der Datei gehört zum Jahr %1, dieser Fall zum Jahr %2").arg(year).arg(ownYear),
             QString());
        return false;
    }
    // The case's present document is kept in memory until the new one has opened, so it can be put
    // back.
    QByteArray before;
    bool had = false;
    for (const CaseDocument& doc : steuer->documents())
        if (doc.uuid == DocumentId) {
            before = doc.data;
            had = true;
        }
    // Overwrites the document with the fixed id or appends it when the case has none yet, so the
    // case does not get a second cash book.
    auto putDocument = [&](const QByteArray& data) {
        for (CaseDocument& doc : steuer->documents())
            if (doc.uuid == DocumentId) {
                doc.data = data;
                return;
            }
        steuer->documents().append(CaseDocument{DocumentId, DocumentName, data});
    };
    // The old database must be closed before the document is exchanged; the open() that follows
    // then builds its working file from the new bytes.
    Clear();
    putDocument(bytes);
    if (!open()) {
        // Back to the cash book the case had.
        const QString why = m_lastError;
        // The reason is saved first, so that it survives the clean-up and reaches the caller.
        if (had) {
            putDocument(before);
        } else {
            // The case had no cash book before, so the document added above is removed again.
            // Walking backwards keeps removeAt from shifting entries still to be visited.
            QList<CaseDocument>& docs = steuer->documents();
            for (int i = docs.size() - 1; i >= 0; --i)
                if (docs.at(i).uuid == DocumentId)
                    docs.removeAt(i);
        }
        // Drops what the failed opening left behind; the next use starts from the restored
        // document.
        Clear();
        m_lastError = why;
        return false;
    }
    // An older schema was brought up to date on opening.
    return storeIntoCase();
}

int KontoGlobal::exportKassenbuchungen(const QString& file)
{
    m_lastError.clear();
    const QList<KontoBuchung> all = buchungen();
    // An empty list may be a cash book without bookings, which is a valid export of the header
    // alone, or a failed read. The error text and the connection tell the two apart.
    if (!m_lastError.isEmpty() || !m_db.isOpen())
        return -1;
    QString out = CsvHeader + QLatin1Char('\n');
    // The eight fields follow the order of CsvHeader, and importKassenbuchungen reads them by
    // position. Receipt and text are free text that may hold semicolons, so these two are quoted.
    for (const KontoBuchung& b : all)
        out += QString::number(b.id) + QLatin1Char(';') + b.datum.toString(QStringLiteral("dd.MM.yyyy"))
               + QLatin1Char(';') + b.betrag.getText(2, 0) + QLatin1Char(';') + b.konto + QLatin1Char(';')
               + b.gegenkonto + QLatin1Char(';') + QString::number(b.steuerschluessel) + QLatin1Char(';')
               + csvField(b.beleg) + QLatin1Char(';') + csvField(b.text) + QLatin1Char('\n');
    QSaveFile target(file);
    // Converted before writing because write() counts bytes: an umlaut is one character but two
    // bytes in UTF-8.
    const QByteArray bytes = out.toUtf8();
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        fail(QStringLiteral("Die Datei %1 ließ sich nicht schreiben").arg(file), target.errorString());
        return -1;
    }
    return all.size();
}

int KontoGlobal::importKassenbuchungen(const QString& file)
{
    m_lastError.clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Die Datei %1 ist nicht lesbar").arg(file), in.errorString());
        return -1;
    }
    // 64 MiB (67108864 bytes), checked before the whole file is read into memory.
    if (in.size() > 64 * 1024 * 1024) {
        fail(QStringLiteral("Die Datei %1 ist zu groß für eine Buchungsdatei").arg(file), QString());
        return -1;
    }
    // Splitting at line breaks before parsing works because csvField writes none inside a field.
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    // trimmed() also takes off the "\r" of a file with Windows line ends; apart from outer blanks
    // the header must match exactly.
    if (lines.value(0).trimmed() != CsvHeader) {
        fail(QStringLiteral("Die Datei %1 ist keine Buchungsdatei des Kassenbuchs (die erste Zeile muss \"%2\" "
                            "lauten)")
                 .arg(QFileInfo(file).fileName(), CsvHeader),
             QString());
        return -1;
    }
    if (!open())
        return -1;
    const int year = getSteuerjahr();
    QList<KontoBuchung> rows;
    // Starts behind the header. Blank lines are skipped but still counted, so i + 1 in a message
    // is the line number an editor shows.
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList f;
        // Notes the message and returns -1, so a check can leave with "return bad(...)". Rows are
        // merely collected in this loop, so there is nothing to undo.
        auto bad = [&](const QString& why) {
            fail(QStringLiteral("Zeile %1 der Buchungsdatei: %2; es wurde nichts übernommen").arg(i + 1).arg(why),
                 QString());
            return -1;
        };
        // Field 0, the booking number, must be present but is not read; an imported booking is
        // stored as a new one.
        if (!csvFields(line, f) || f.size() != 8)
            return bad(QStringLiteral("sie hat nicht acht Felder"));
        KontoBuchung b;
        b.datum = QDate::fromString(f.at(1).trimmed(), QStringLiteral("dd.MM.yyyy"));
        bool ok = false;
        b.betrag = EuroType::fromText(f.at(2).trimmed(), &ok);
        if (!b.datum.isValid())
            return bad(QStringLiteral("das Datum \"%1\" ist kein Tag").arg(f.at(1)));
        if (!ok || b.betrag.isNull())
            return bad(QStringLiteral("der Betrag \"%1\" ist keine Zahl").arg(f.at(2)));
        if (b.datum.year() != year)
            return bad(QStringLiteral("der %1 liegt nicht im Jahr %2").arg(f.at(1)).arg(year));
        if (isFestgeschrieben(b.datum))
            return bad(QStringLiteral("der %1 liegt im festgeschriebenen Zeitraum").arg(f.at(1)));
        b.konto = f.at(3).trimmed();
        b.gegenkonto = f.at(4).trimmed();
        if (!EurGewinn::isKontonummer(b.konto) || !EurGewinn::isKontonummer(b.gegenkonto))
            return bad(QStringLiteral("Konto und Gegenkonto müssen Kontonummern sein"));
        // toInt answers 0 for an empty field, and key 0 leaves the account's own VAT key in force.
        b.steuerschluessel = f.at(5).trimmed().toInt();
        b.beleg = f.at(6);
        b.text = f.at(7);
        rows << b;
    }
    // Duplicates are sorted out there, and the change is opened and committed there. The result
    // can therefore be smaller than the number of rows read.
    return addBuchungen(rows);
}

int KontoGlobal::addBuchungen(const QList<KontoBuchung>& rows, const QList<int>& lines)
{
    m_lastError.clear();
    if (!open())
        return -1;
    const int year = getSteuerjahr();
    // Checks the whole list before the change begins, so a bad booking at the end stops the run
    // before the first one is written.
    for (int i = 0; i < rows.size(); ++i) {
        const KontoBuchung& b = rows.at(i);
        // Line numbers are used when there is one per booking; with a list of another length the
        // message does without.
        const QString where = lines.size() == rows.size() ? QStringLiteral("Zeile %1: ").arg(lines.at(i)) : QString();
        const QString day = b.datum.toString(QStringLiteral("dd.MM.yyyy"));
        if (!b.isValid()) {
            fail(where + QStringLiteral("Die Buchung hat kein gültiges Datum oder keinen Betrag; es wurde nichts übernommen"), QString());
            return -1;
        }
        if (b.datum.year() != year) {
            fail(where + QStringLiteral("Der %1 liegt nicht im Jahr %2 des Kassenbuchs; es wurde nichts übernommen").arg(day).arg(year),
                 QString());
            return -1;
        }
        if (isFestgeschrieben(b.datum)) {
            fail(where + QStringLiteral("Der %1 liegt im festgeschriebenen Zeitraum; es wurde nichts übernommen").arg(day), QString());
            return -1;
        }
    }
    // A booking the cash book has already (the same file read again) is not added twice.
    QHash<QString, int> stored;
    {
        // Counts how often each key is stored. The block ends the query's life before the change
        // begins.
        QSqlQuery q(m_db);
        if (!KontoSql::run(q, BuchungsSchluessel)) {
            fail(QStringLiteral("Die Buchungen des Kassenbuchs sind nicht lesbar"), q.lastError().text());
            return -1;
        }
        while (q.next())
            ++stored[bookingKey(QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toLongLong(),
                                q.value(2).toString(), q.value(3).toString(), q.value(4).toString())];
    }
    if (!beginChange())
        return -1;
    int added = 0;
    QHash<QString, int> brought;
    for (const KontoBuchung& b : rows) {
        const QString k = bookingKey(b.datum, b.betrag.cents(), b.konto, b.gegenkonto, b.text);
        // Skips as many equal bookings as the cash book already holds. With one coffee of 3.50
        // stored and two in the file, the first gives 1 <= 1 and is skipped, the second gives 2 >
        // 1 and is added. Reading the file again then adds nothing.
        if (++brought[k] <= stored.value(k))
            continue;
        if (insertBuchung(b) < 0) {
            m_db.rollback();
            return -1;
        }
        ++added;
    }
    // With nothing added the change is rolled back instead of committed, because a commit would
    // copy the database into the case and mark it as needing a save.
    if (added == 0) {
        m_db.rollback();
        return 0;
    }
    return commitChange() ? added : -1;
}

// ---------------------------------------------------------------- closing and carry-forward

bool KontoGlobal::kassenabschluss()
{
    m_lastError.clear();
    if (!open())
        return false;
    const int year = getSteuerjahr();
    // Must come before the toggle further down, which would reopen a year that is already closed.
    if (isJahresabschluss()) {
        fail(QStringLiteral("Der Jahresabschluss %1 ist bereits durchgeführt").arg(year), QString());
        return false;
    }
    const int waiting = countOffeneUmsaetze();
    // A negative count means the turnovers could not be counted; that too refuses the closing,
    // with the reason passed on.
    if (waiting != 0) {
        fail(waiting < 0 ? lastError()
                         : (waiting == 1 ? QStringLiteral("Ein Umsatz wartet noch auf seine Verbuchung")
                                         : QStringLiteral("%1 Umsätze warten noch auf ihre Verbuchung").arg(waiting)),
             QString());
        return false;
    }
    // The balances are worked out for the money accounts before the first row is written.
    // kontoSaldo includes the carry-forward, so these are true closing balances.
    QMap<QString, EuroType> closing;
    for (const QString& konto : geldkonten())
        closing.insert(konto, kontoSaldo(konto));
    for (auto it = closing.constBegin(); it != closing.constEnd(); ++it)
        if (!setInfo(Schlusssaldo + it.key(), QString::number(it.value().cents())))
            return false;
    // The toggle reports that the state changed but not in which direction, so the state is asked
    // again.
    if (toggleJahresabschluss() == 0 || !isJahresabschluss()) {
        if (m_lastError.isEmpty())
            fail(QStringLiteral("Der Jahresabschluss ließ sich nicht speichern"), QString());
        return false;
    }
    kx_logInfo(QStringLiteral("Kassenbuch: Jahresabschluss %1 durchgeführt").arg(year));
    return true;
}

bool KontoGlobal::kasseFreigeben()
{
    m_lastError.clear();
    if (!open())
        return false;
    // On a year still open the toggle would close it, so that case is refused first.
    if (!isJahresabschluss()) {
        fail(QStringLiteral("Das Jahr %1 ist nicht abgeschlossen").arg(getSteuerjahr()), QString());
        return false;
    }
    // The noted closing balances are not removed here; a new closing writes its own values under
    // the same keys.
    return toggleJahresabschluss() != 0 && !isJahresabschluss();
}

namespace {

QMap<QString, EuroType> amountsWithPrefix(QSqlDatabase& db, const QString& prefix)
{
    QMap<QString, EuroType> out;
    QSqlQuery q(db);
    // A failed query gives an empty map, the same as a cash book without such rows.
    if (!KontoSql::run(q, InfoMitPraefix, {prefix + QLatin1Char('%')}))
        return out;
    while (q.next()) {
        bool ok = false;
        const qint64 cents = q.value(1).toLongLong(&ok);
        // Leaves out values that are not whole numbers. Cutting off the prefix leaves the account:
        // "Schlusssaldo:1200" without its first 13 characters is "1200".
        if (ok)
            out.insert(q.value(0).toString().mid(prefix.size()), EuroType::fromCents(cents));
    }
    return out;
}

} // namespace

QMap<QString, EuroType> KontoGlobal::schlusssalden()
{
    return open() ? amountsWithPrefix(m_db, Schlusssaldo) : QMap<QString, EuroType>();
}

QMap<QString, EuroType> KontoGlobal::saldovortraege()
{
    return open() ? amountsWithPrefix(m_db, Saldovortrag) : QMap<QString, EuroType>();
}

bool KontoGlobal::setSaldovortrag(const QString& konto, const EuroType& betrag)
{
    m_lastError.clear();
    const QString k = konto.trimmed();
    if (!open())
        return false;
    // kontoSaldo adds a carry-forward for money accounts alone, so on another account the value
    // would have no effect.
    if (!isGeldkonto(k)) {
        fail(QStringLiteral("Das Konto %1 ist kein Geldkonto; nur Kasse und Bank haben einen Saldovortrag").arg(k),
             QString());
        return false;
    }
    const int year = getSteuerjahr();
    // The carry-forward is the balance at the start of the year. Once 1 January is locked,
    // changing it would shift the balances of locked days.
    if (isJahresabschluss() || isFestgeschrieben(QDate(year, 1, 1))) {
        fail(QStringLiteral("Die Buchungen des Jahres %1 sind festgeschrieben; der Saldovortrag lässt sich nicht mehr "
                            "ändern")
                 .arg(year),
             QString());
        return false;
    }
    // Stored as an absolute amount in cents that replaces the earlier one; a null amount is stored
    // as 0.
    return setInfo(Saldovortrag + k, QString::number(betrag.isNull() ? 0 : betrag.cents()));
}

// ---------------------------------------------------------------- the form functions' parser

void KontoGlobal::kontParser(const QString& key, bool, QString& text, int& resultType)
{
    text.clear();
    // Set first, so a key that matches no branch below leaves with empty text and the unknown
    // type.
    resultType = ERG_UNBEKANNT;
    const QString k = key.trimmed();
    // Upper case makes the names independent of how a form writes them: "saldo: 1200" gives SALDO
    // with the argument 1200.
    const QString name = k.section(QLatin1Char(':'), 0, 0).trimmed().toUpper();
    const QString arg = k.section(QLatin1Char(':'), 1).trimmed();
    auto number = [&](const EuroType& v) {
        text = v.getText(2, 0);
        resultType = ERG_ZAHL;
    };
    if (EurGewinn::isKontonummer(k)) {
        number(kontoSaldo(k));
    } else if (name == QLatin1String("SALDO") && EurGewinn::isKontonummer(arg)) {
        number(kontoSaldo(arg));
    } else if (name == QLatin1String("NAME") && EurGewinn::isKontonummer(arg)) {
        text = kontoBezeichnung(arg);
        resultType = ERG_TEXT;
    } else if (name == QLatin1String("GEWINN") || name == QLatin1String("EINNAHMEN")
               || name == QLatin1String("AUSGABEN")) {
        // Profit, income and expenses come from the same set of sums, so the three values agree
        // with one another.
        const EurGewinn::Summen s = EurGewinn::summenOf(this);
        number(EuroType::fromCents(name == QLatin1String("GEWINN")      ? s.gewinn()
                                   : name == QLatin1String("EINNAHMEN") ? s.einnahmen()
                                                                        : s.ausgaben));
    } else if (name == QLatin1String("OFFENE_UMSAETZE")) {
        // countOffeneUmsaetze answers a negative number on failure; the form gets 0 then.
        text = QString::number(qMax(0, countOffeneUmsaetze()));
        resultType = ERG_ZAHL;
    } else if (name == QLatin1String("FESTGESCHRIEBEN")) {
        const zDate lock = getFestgeschriebenBis();
        text = lock.isValid() ? lock.getString() : QString();
        resultType = ERG_TEXT;
    }
}

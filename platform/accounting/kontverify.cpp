// The profit rules of the income-surplus accounting and the test mode's two
// checks over the cash book: the profit of the statement against the
// bookings, and the bookings' account assignment with the booked turnovers
// against the journal.
#include "kontverify.h"

#include "kontjournal.h"
#include "kontoglobal.h"

#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace EurGewinn {

// Record and field names shared by updateStatus, which writes the statement, and testCompGewinn,
// which reads it back. Both sides take them from here, so that a rename cannot leave the test
// looking at other fields than those written.
const char* const FormRecord = "Kont_[M]\\Eur0001_";
const char* const FormEinnahmen = "eur_Betriebseinnahmen";
const char* const FormVorsteuer = "eur_Vorsteuer";
const char* const FormAusgaben = "eur_Betriebsausgaben";
const char* const FormGewinn = "eur_Gewinn";
// The one journal name verifyBuchungen accepts. The query StandingBookings spells the table out
// itself, so a change here does not redirect it.
const char* const Journal = "eurVerbucht";

bool isKontonummer(const QString& account)
{
    // Nine digits at most keep the later toInt in range: 999999999 still fits a 32-bit int, while
    // ten digits might not.
    if (account.isEmpty() || account.size() > 9)
        return false;
    // Compares with plain ASCII digits, so a sign, an inner blank or a digit of another script is
    // refused. Leading zeros pass, and artOf drops them: "08400" is read as 8400.
    for (const QChar c : account)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Classifies by number alone. Single accounts must be tested before the ranges that contain them:
// under SKR04, 4400 also lies in 4000 to 4999 and would end as ErloeseSonstige if the range came
// first.
Art artOf(const QString& chart, const QString& account)
{
    if (!isKontonummer(account))
        return Art::Sonstige;
    const int n = account.toInt();
    // Only SKR04, in either case, has a table of its own; every other name, the empty one
    // included, falls through to the second table. The same number can change its class: 4400 is
    // Erloese19 here and Ausgabe below.
    if (chart.compare(QLatin1String("SKR04"), Qt::CaseInsensitive) == 0) {
        if (n == 4400)
            return Art::Erloese19;
        if (n == 4300)
            return Art::Erloese7;
        if (n == 4125)
            return Art::EuLieferung;
        if (n == 1406)
            return Art::Vorsteuer;
        // The gaps between the ranges are not expenses: 7000 to 7299 and 7400 to 7599 end as
        // Sonstige.
        if ((n >= 5000 && n <= 6999) || (n >= 7300 && n <= 7399) || (n >= 7600 && n <= 7699))
            return Art::Ausgabe;
        if (n >= 4000 && n <= 4999)
            return Art::ErloeseSonstige;
        // Cash 1600, postal giro 1700, banks 1800 on, money in transit 1460.
        if ((n >= 1600 && n <= 1899) || n == 1460)
            return Art::Geldkonto;
        return Art::Sonstige;
    }
    if (n == 8400)
        return Art::Erloese19;
    if (n == 8300)
        return Art::Erloese7;
    if (n == 8125)
        return Art::EuLieferung;
    if (n == 1576)
        return Art::Vorsteuer;
    if ((n >= 3000 && n <= 4999) || (n >= 2100 && n <= 2149))
        return Art::Ausgabe;
    if (n >= 8000 && n <= 8999)
        return Art::ErloeseSonstige;
    // Cash 1000, postal giro 1100, banks 1200 on, money in transit 1360.
    if ((n >= 1000 && n <= 1299) || n == 1360)
        return Art::Geldkonto;
    return Art::Sonstige;
}

// Folds the balances per account into the sums of the statement, in whole cents so that nothing is
// rounded. The members are added to without being set here, so they have to start at zero by
// Summen's own defaults.
Summen summenOf(const QString& chart, const QMap<QString, EuroType>& perAccount)
{
    Summen s;
    for (auto it = perAccount.constBegin(); it != perAccount.constEnd(); ++it) {
        const qint64 cents = it.value().cents();
        switch (artOf(chart, it.key())) {
        case Art::Erloese19: s.erloese19 += cents; break;
        case Art::Erloese7: s.erloese7 += cents; break;
        case Art::EuLieferung: s.euLieferung += cents; break;
        case Art::ErloeseSonstige: s.erloeseSonstige += cents; break;
        // Input tax and expenses change sign, so that money spent appears as a positive sum: a
        // balance of -5000 cents on an expense account adds 5000 to ausgaben. A refund with a
        // positive balance lowers it.
        case Art::Vorsteuer: s.vorsteuer -= cents; break;
        case Art::Ausgabe: s.ausgaben -= cents; break;
        // Money accounts are the other side of a booking and must not count towards the profit.
        // Without a default label, the compiler can warn when Art gains a value that is not
        // handled here.
        case Art::Geldkonto:
        case Art::Sonstige: break;
        }
    }
    return s;
}

Summen summenOf(KontoGlobal* book)
{
    return book ? summenOf(book->getKontenplanName(), book->kontenSummen()) : Summen();
}

} // namespace EurGewinn

namespace {

using EurGewinn::Art;

QString tag(const QDate& day)
{
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("(ohne Datum)");
}

// A value of the statement in cents; a missing record or value is 0.
qint64 formValue(const DatenBase* record, const char* name, bool* present = nullptr)
{
    // A null record is allowed, so callers can pass the result of a failed lookup straight in. The
    // present flag lets them tell a stored 0 from a missing value, which the return value alone
    // cannot.
    const Variable* v = record ? record->getVar(QString::fromLatin1(name)) : nullptr;
    const bool there = v && v->value().isNotEmptyValue();
    if (present)
        *present = there;
    return there ? v->value().toEuro().cents() : 0;
}

// What is wrong with a booking's accounts.
QStringList kontoFehler(const KontoBuchung& b, const QString& chart)
{
    // Collects all faults instead of stopping at the first. Only the counter account has to be a
    // money account; for the account itself a valid number is enough.
    QStringList out;
    const QString konto = b.konto.trimmed();
    const QString gegen = b.gegenkonto.trimmed();
    if (konto.isEmpty())
        out << QStringLiteral("ohne Konto");
    else if (!EurGewinn::isKontonummer(konto))
        out << QStringLiteral("Konto \"%1\" ist keine Kontonummer").arg(konto);
    // The order matters: artOf also returns Sonstige for text that is no number, so without the
    // earlier branches such text would be reported as a wrong kind of account.
    if (gegen.isEmpty())
        out << QStringLiteral("ohne Gegenkonto");
    else if (!EurGewinn::isKontonummer(gegen))
        out << QStringLiteral("Gegenkonto \"%1\" ist keine Kontonummer").arg(gegen);
    else if (EurGewinn::artOf(chart, gegen) != Art::Geldkonto)
        out << QStringLiteral("Gegenkonto %1 ist kein Geldkonto (Kasse, Bank) des Kontenrahmens %2")
                   .arg(gegen, chart.isEmpty() ? QStringLiteral("SKR03") : chart);
    // Reported in addition to the faults above. The test for empty keeps two missing accounts from
    // counting as equal ones.
    if (!konto.isEmpty() && konto == gegen)
        out << QStringLiteral("Konto und Gegenkonto sind gleich (%1)").arg(konto);
    return out;
}

// What is wrong with a booking as a reversal or a reversed booking.
QStringList stornoFehler(const KontoBuchung& b, const QHash<int, KontoBuchung>& byId,
                         const QHash<int, int>& reversalOf)
{
    QStringList out;
    if (b.stornoVon != 0) {
        const auto original = byId.constFind(b.stornoVon);
        if (original == byId.constEnd())
            out << QStringLiteral("storniert die Buchung %1, die es nicht gibt").arg(b.stornoVon);
        else {
            // A reversal has to cancel its original to the cent: 11900 needs -11900.
            if (original->betrag.cents() != -b.betrag.cents())
                out << QStringLiteral("hebt die Buchung %1 über %2 nicht auf")
                           .arg(b.stornoVon)
                           .arg(moneyText(EuroType::fromCents(original->betrag.cents())));
            if (!original->storniert)
                out << QStringLiteral("storniert die Buchung %1, die nicht als storniert markiert ist").arg(b.stornoVon);
        }
    }
    // The opposite direction of the check above: a mark without a booking that points back to this
    // one.
    if (b.storniert && !reversalOf.contains(b.id))
        out << QStringLiteral("ist als storniert markiert, hat aber keine Stornobuchung");
    return out;
}

// The columns are read by position in verifyBuchungen, so their order is fixed. Sorting by
// UmsatzID makes the result repeatable: if three turnovers share two bookings, the one with the
// highest number is reported.
const char* const BookedTurnovers =
    "SELECT UmsatzID, Konto, Datum, Betrag, Gegenpartei FROM eurUmsatz WHERE Verbucht <> 0 ORDER BY UmsatzID";
// The journal's bookings that stand (neither reversals nor reversed) with
// their signed amounts; the chart of accounts is not needed for them.
const char* const StandingBookings =
    "SELECT v.Belegdatum, b.Betrag FROM eurVerbucht v JOIN main.eurBuchung b ON b.BuchungID = v.Buchungsnummer "
    "WHERE v.Storno = 0 AND v.Storniert = 0";

} // namespace

bool Kont_::testCompGewinn()
{
    Steuer* steuer = GetSteuerPtr(m_slot);
    KontoGlobal* book = steuer ? GetKontoGlobal(m_slot) : nullptr;
    if (!book) {
        kx_logError(QStringLiteral("testCompGewinn: kein Fall geöffnet"));
        return false;
    }
    if (!book->GetDBConnectKonto_Ptr()) {
        kx_logError(QStringLiteral("testCompGewinn: das Kassenbuch ist nicht lesbar: %1").arg(book->lastError()));
        return false;
    }
    const EurGewinn::Summen s = EurGewinn::summenOf(book);
    // The record may be missing; its profit then counts as 0, which agrees only with bookings
    // whose profit is 0 too.
    const DatenBase* form = steuer->findDB(QString::fromLatin1(EurGewinn::FormRecord));
    const qint64 gewinn = formValue(form, EurGewinn::FormGewinn);
    bool ok = true;
    if (gewinn != s.gewinn()) {
        kx_logError(QStringLiteral("testCompGewinn: Gewinn laut Buchungen %1, laut Einnahmen-Überschuss-Rechnung %2")
                        .arg(moneyText(EuroType::fromCents(s.gewinn())), moneyText(EuroType::fromCents(gewinn))));
        ok = false;
    }
    bool hatEinnahmen = false;
    bool hatAusgaben = false;
    const qint64 einnahmen = formValue(form, EurGewinn::FormEinnahmen, &hatEinnahmen);
    const qint64 ausgaben = formValue(form, EurGewinn::FormAusgaben, &hatAusgaben);
    // Checks the statement against itself, and runs even if the first comparison failed, so that
    // both faults reach the log. It is skipped when neither total is present; if just one is, the
    // other counts as 0.
    if ((hatEinnahmen || hatAusgaben) && einnahmen - ausgaben != gewinn) {
        kx_logError(QStringLiteral("testCompGewinn: in der Einnahmen-Überschuss-Rechnung ist der Gewinn %1 nicht "
                                   "Betriebseinnahmen %2 abzüglich Betriebsausgaben %3")
                        .arg(moneyText(EuroType::fromCents(gewinn)), moneyText(EuroType::fromCents(einnahmen)), moneyText(EuroType::fromCents(ausgaben))));
        ok = false;
    }
    return ok;
}

// Returns the number of faulty bookings and turnovers, 0 if all agree, or -1 if the check could
// not be carried out. An empty konto means all accounts.
int KontoGlobal::verifyBuchungen(const QString& konto, const QString& journal)
{
    if (journal != QLatin1String(EurGewinn::Journal)) {
        kx_logError(QStringLiteral("verifyBuchungen: unbekanntes Journal \"%1\"").arg(journal));
        return -1;
    }
    QSqlDatabase* db = KontJournal::connection(this);
    if (!db) {
        kx_logError(QStringLiteral("verifyBuchungen: das Kassenbuch ist nicht lesbar: %1").arg(lastError()));
        return -1;
    }
    // buchungen() returns only a list, and an empty one may be a valid result, so failure is
    // recognised by the error text. An old text left standing would be taken for a new failure.
    m_lastError.clear();
    const QList<KontoBuchung> all = buchungen();
    if (!m_lastError.isEmpty()) {
        kx_logError(QStringLiteral("verifyBuchungen: die Buchungen sind nicht lesbar: %1").arg(m_lastError));
        return -1;
    }
    const QString chart = getKontenplanName();
    const QString only = konto.trimmed();
    // Both indexes are built over all bookings before the account filter applies; otherwise a
    // reversal whose partner lies on another account would be reported as having none.
    QHash<int, KontoBuchung> byId;
    QHash<int, int> reversalOf;
    for (const KontoBuchung& b : all) {
        byId.insert(b.id, b);
        if (b.stornoVon != 0)
            reversalOf.insert(b.stornoVon, b.id);
    }
    int bad = 0;
    int checked = 0;
    for (const KontoBuchung& b : all) {
        if (!only.isEmpty() && b.konto.trimmed() != only && b.gegenkonto.trimmed() != only)
            continue;
        ++checked;
        const QStringList faults = kontoFehler(b, chart) + stornoFehler(b, byId, reversalOf);
        if (faults.isEmpty())
            continue;
        // Counts the booking once, however many faults it has.
        ++bad;
        kx_logError(QStringLiteral("verifyBuchungen: Buchung %1 vom %2 über %3: %4")
                        .arg(b.id)
                        .arg(tag(b.datum), moneyText(EuroType::fromCents(b.betrag.cents())), faults.join(QStringLiteral("; "))));
    }

    // Each booked turnover takes one standing booking of its day and amount.
    QSqlQuery q(*db);
    // Has to be set before exec to take effect; both results are read just once, from front to
    // back.
    q.setForwardOnly(true);
    if (!q.exec(QString::fromLatin1(StandingBookings))) {
        kx_logError(QStringLiteral("verifyBuchungen: das Journal %1 ist nicht lesbar: %2").arg(journal, q.lastError().text()));
        return -1;
    }
    // Counts the standing bookings per day and amount. Two of -4999 cents on 2024-03-05 give the
    // key "2024-03-05|-4999" the count 2. The day is compared as stored text, so both tables must
    // write it alike.
    QHash<QString, int> standing;
    while (q.next())
        ++standing[q.value(0).toString() + QLatin1Char('|') + QString::number(q.value(1).toLongLong())];
    // Running the query again discards the previous result, so the bookings must have been read
    // out completely by now.
    if (!q.exec(QString::fromLatin1(BookedTurnovers))) {
        kx_logError(QStringLiteral("verifyBuchungen: die Umsätze sind nicht lesbar: %1").arg(q.lastError().text()));
        return -1;
    }
    int turnovers = 0;
    while (q.next()) {
        if (!only.isEmpty() && q.value(1).toString().trimmed() != only)
            continue;
        ++turnovers;
        const QString day = q.value(2).toString();
        const qint64 cents = q.value(3).toLongLong();
        // A key that is not there yet is inserted with 0, so a turnover without any booking takes
        // the same path as one whose bookings are used up. The reference lets the decrement below
        // reach the table: with one booking, a second equal turnover finds 0 and is reported.
        int& left = standing[day + QLatin1Char('|') + QString::number(cents)];
        if (left > 0) {
            --left;
            continue;
        }
        ++bad;
        // The texts go in through one arg call, so a percent sign with a digit in the
        // counterparty's name is not taken for a placeholder.
        kx_logError(QStringLiteral("verifyBuchungen: Umsatz %1 vom %2 über %3 (%4) ist als verbucht markiert, steht "
                                   "aber nicht im Journal %5")
                        .arg(q.value(0).toULongLong())
                        .arg(tag(QDate::fromString(day, Qt::ISODate)), moneyText(EuroType::fromCents(cents)), q.value(4).toString(), journal));
    }
    kx_logInfo(QStringLiteral("verifyBuchungen: %1 Buchungen und %2 verbuchte Umsätze geprüft, %3 nicht stimmig")
                   .arg(checked)
                   .arg(turnovers)
                   .arg(bad));
    return bad;
}

// Recomputes the sums from the bookings and writes them into the statement, the counterpart to
// testCompGewinn. The text only goes into the log line.
bool KontoGlobal::updateStatus(const QString& text)
{
    Steuer* steuer = GetSteuerPtr(slot());
    if (!steuer || !GetDBConnectKonto_Ptr())
        return false;
    const EurGewinn::Summen s = EurGewinn::summenOf(this);
    DatenBase* form = steuer->GetDB(QString::fromLatin1(EurGewinn::FormRecord), true);
    if (!form)
        return false;
    const struct {
        const char* name;
        qint64 cents;
    } values[] = {{EurGewinn::FormEinnahmen, s.einnahmen()},
                  {EurGewinn::FormVorsteuer, s.vorsteuer},
                  {EurGewinn::FormAusgaben, s.ausgaben},
                  {EurGewinn::FormGewinn, s.gewinn()}};
    for (const auto& v : values)
        if (Variable* var = form->getVar(QString::fromLatin1(v.name), QString(), true))
            var->setValue(DatenTyp(EuroType::fromCents(v.cents)));
    kx_logInfo(QStringLiteral("Kassenbuch: Einnahmen-Überschuss-Rechnung aktualisiert, Gewinn %1%2")
                   .arg(moneyText(EuroType::fromCents(s.gewinn())), text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(text)));
    return true;
}

// Bookings, the lock date, templates with the regular bookings and the
// annual closing of the cash book (schema version 2, docs/formats.md).
#include "kontenplan.h"
#include "kontoglobal.h"
#include "kontosql.h"

#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Keys of rows in eurInfo. Stored cash books hold these texts, so a changed key no longer finds
// the value saved under the old one.
const QString Festgeschrieben = QStringLiteral("FestgeschriebenBis");
const QString Steuerjahr = QStringLiteral("Steuerjahr");
const QString KontenplanKey = QStringLiteral("Kontenplan");
const QString Jahresabschluss = QStringLiteral("Jahresabschluss");

const char* const ReadInfo = "SELECT Wert FROM eurInfo WHERE Schluessel = ?";
const char* const WriteInfo = "INSERT OR REPLACE INTO eurInfo (Schluessel, Wert) VALUES (?, ?)";
// insertBuchung binds fourteen values by position. Storniert is the fixed 0 between StornoVon and
// Erfasst, so a new row starts as not reversed.
const char* const InsertBuchung =
    "INSERT INTO eurBuchung (Datum, Betrag, Konto, Gegenkonto, Buchungstext, VorlageID, Faellig, StornoVon, "
    "Storniert, Erfasst, Beleg, Steuerschluessel, UmsatzID, EuLand, EuSatz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)";
// The column order is a contract with buchungOf, which reads by index 0 to 14; the macro makes the
// three selects share it. Put a new column at the end, or the indexes behind it shift.
#define BUCHUNG_COLUMNS                                                                                        \
    "SELECT BuchungID, Datum, Betrag, Konto, Gegenkonto, Buchungstext, VorlageID, Faellig, StornoVon, Storniert, " \
    "Beleg, Steuerschluessel, UmsatzID, EuLand, EuSatz FROM eurBuchung "
const char* const SelectBuchungen = BUCHUNG_COLUMNS "ORDER BY BuchungID";
// Both ends belong to the range; comparing as text works because dates are stored in ISO form.
const char* const SelectBuchungenVonBis = BUCHUNG_COLUMNS "WHERE Datum >= ? AND Datum <= ? ORDER BY Datum, BuchungID";
const char* const SelectBuchung = BUCHUNG_COLUMNS "WHERE BuchungID = ?";
#undef BUCHUNG_COLUMNS
// VorlageID and Faellig are left out on purpose of the due-day check: a booking moved to another
// date still counts as made for its original due day. UmsatzID, Erfasst and the reversal columns
// also stay as stored.
const char* const UpdateBuchung =
    "UPDATE eurBuchung SET Datum = ?, Betrag = ?, Konto = ?, Gegenkonto = ?, Buchungstext = ?, Beleg = ?, "
    "Steuerschluessel = ?, EuLand = ?, EuSatz = ? WHERE BuchungID = ?";
const char* const MarkStorniert = "UPDATE eurBuchung SET Storniert = 1 WHERE BuchungID = ?";
const char* const DeleteBuchung = "DELETE FROM eurBuchung WHERE BuchungID = ?";
// Reversed bookings need no filter: the reversal has the same account and date with the opposite
// sign, so 5000 and -5000 add up to nothing here and in the query by range.
const char* const Summen = "SELECT Konto, SUM(Betrag) FROM eurBuchung GROUP BY Konto ORDER BY Konto";
const char* const SummenVonBis =
    "SELECT Konto, SUM(Betrag) FROM eurBuchung WHERE Datum >= ? AND Datum <= ? GROUP BY Konto ORDER BY Konto";
const char* const InsertVorlage =
    "INSERT INTO eurVorlage (Bezeichnung, Konto, Gegenkonto, Betrag, Buchungstext, Intervall, Beginn, Ende, "
    "Erinnerung, Standard) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const SelectVorlagen =
    "SELECT VorlageID, Bezeichnung, Konto, Gegenkonto, Betrag, Buchungstext, Intervall, Beginn, Ende, Erinnerung, "
    "Standard FROM eurVorlage ORDER BY VorlageID";
// Intervall 0 marks a plain template; regular bookings have an interval above 0 and survive this.
const char* const DeletePlainVorlagen = "DELETE FROM eurVorlage WHERE Intervall = 0";
// This query and the next tell which due days of a template are done: bookings are found in
// eurBuchung, reminders in eurErinnerung.
const char* const BookedDays = "SELECT Faellig FROM eurBuchung WHERE VorlageID = ?";
const char* const NotedDays = "SELECT Faellig FROM eurErinnerung WHERE VorlageID = ?";
const char* const InsertErinnerung = "INSERT INTO eurErinnerung (VorlageID, Faellig, Gemeldet) VALUES (?, ?, ?)";
const char* const SelectErinnerungen = "SELECT VorlageID, Faellig FROM eurErinnerung ORDER BY Faellig, VorlageID";

QString iso(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("");
}

QDate fromIso(const QVariant& v)
{
    // Text that is no ISO date comes back as an invalid QDate, the counterpart of what iso writes
    // for a day not set.
    return QDate::fromString(v.toString(), Qt::ISODate);
}

QString text(const QString& s)
{
    // QtSql binds a null QString as SQL NULL; an empty but non-null one is bound as text.
    return s.isNull() ? QStringLiteral("") : s;
}

KontoBuchung buchungOf(const QSqlQuery& q)
{
    KontoBuchung b;
    b.id = q.value(0).toInt();
    b.datum = fromIso(q.value(1));
    b.betrag = EuroType::fromCents(q.value(2).toLongLong());
    b.konto = q.value(3).toString();
    b.gegenkonto = q.value(4).toString();
    b.text = q.value(5).toString();
    b.vorlage = q.value(6).toInt();
    b.faellig = fromIso(q.value(7));
    b.stornoVon = q.value(8).toInt();
    b.storniert = q.value(9).toInt() != 0;
    b.beleg = q.value(10).toString();
    b.steuerschluessel = q.value(11).toInt();
    b.umsatz = q.value(12).toULongLong();
    b.euLand = q.value(13).toString();
    b.euSatz = q.value(14).toInt();
    return b;
}

// The indexes 0 to 10 follow the column order of SelectVorlagen; change both together.
KontoVorlage vorlageOf(const QSqlQuery& q)
{
    KontoVorlage v;
    v.id = q.value(0).toInt();
    v.bezeichnung = q.value(1).toString();
    v.konto = q.value(2).toString();
    v.gegenkonto = q.value(3).toString();
    v.betrag = EuroType::fromCents(q.value(4).toLongLong());
    v.text = q.value(5).toString();
    v.intervall = q.value(6).toInt();
    v.beginn = fromIso(q.value(7));
    v.ende = fromIso(q.value(8));
    v.erinnerung = q.value(9).toInt() != 0;
    v.standard = q.value(10).toInt() != 0;
    return v;
}

// insert would replace an entry with the same key. No amount is lost, because the queries group by
// Konto and yield each account once.
void addSumme(QMap<QString, EuroType>& out, const QSqlQuery& q)
{
    out.insert(q.value(0).toString(), EuroType::fromCents(q.value(1).toLongLong()));
}

const QString BuchungenUnlesbar = QStringLiteral("Die Buchungen des Kassenbuchs sind nicht lesbar");

// The standard templates of the two charts the start wizard offers.
struct Standard {
    // Read as UTF-8 by refillBuchungsvorlagen because of the umlauts; the account numbers are
    // plain digits and read as Latin-1.
    const char* bezeichnung;
    const char* konto;
    const char* gegenkonto;
};

// These arrays live in this file's unnamed namespace and are not Kontenplan::Skr03 and Skr04,
// which are chart names. Both hold the same templates, with the account numbers of their chart.
const Standard Skr03[] = {
    {"Büromaterial", "4930", "1200"},
    {"Porto", "4910", "1200"},
    {"Telefon", "4920", "1200"},
    {"Miete", "4210", "1200"},
    {"Erlöse 19 % USt", "8400", "1200"},
};
const Standard Skr04[] = {
    {"Büromaterial", "6815", "1800"},
    {"Porto", "6800", "1800"},
    {"Telefon", "6805", "1800"},
    {"Miete", "6310", "1800"},
    {"Erlöse 19 % USt", "4400", "1800"},
};

// The due days of a regular booking from its first day, every interval
// months (the day of the month kept as far as the month has it), up to last.
QList<QDate> dueDays(const KontoVorlage& v, const QDate& last)
{
    QList<QDate> out;
    // An interval of 0 would yield the first day again and again, and the loop below would not
    // end.
    if (v.intervall <= 0 || !v.beginn.isValid())
        return out;
    for (int k = 0;; ++k) {
        // Counted from beginn each time and not from the day before, so a short month does not
        // shift the rest: monthly from 31 January 2023 gives 28 February and then 31 March, where
        // stepping on from 28 February would give 28 March.
        const QDate day = v.beginn.addMonths(k * v.intervall);
        // The days only rise, so the first one past last or past ende closes the series. An
        // invalid ende means the series has no end of its own.
        if (!day.isValid() || day > last || (v.ende.isValid() && day > v.ende))
            break;
        out << day;
    }
    return out;
}

} // namespace

// Answers empty for a key not stored as well as for a book that does not open or a failed read;
// callers treat an empty answer as "not set".
QString KontoGlobal::info(const QString& key)
{
    if (!open())
        return QString();
    QSqlQuery q(m_db);
    if (!KontoSql::run(q, ReadInfo, {key})) {
        fail(QStringLiteral("Die Einstellungen des Kassenbuchs sind nicht lesbar"), q.lastError().text());
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}

bool KontoGlobal::setInfo(const QString& key, const QString& value)
{
    if (!open())
        return false;
    QSqlQuery q(m_db);
    if (!KontoSql::run(q, WriteInfo, {key, text(value)})) {
        fail(QStringLiteral("Die Einstellung %1 lässt sich nicht speichern").arg(key), q.lastError().text());
        return false;
    }
    // The row is written by now, so the answer depends on storeIntoCase alone.
    return storeIntoCase();
}

// Closes the transaction of a change. Callers roll back by themselves for errors before this call;
// from here on a failed commit is rolled back here.
bool KontoGlobal::commitChange()
{
    if (!m_db.commit()) {
        fail(QStringLiteral("Das Kassenbuch lässt sich nicht ändern"), m_db.lastError().text());
        m_db.rollback();
        return false;
    }
    // Runs after the commit, when a rollback can no longer undo the change; a failure is therefore
    // answered with Clear.
    if (!storeIntoCase()) {
        Clear();
        return false;
    }
    return true;
}

int KontoGlobal::getSteuerjahr()
{
    bool ok = false;
    // The first usable source wins: the cash book's own entry, then the variable Jahr of the
    // case's master record, then GlobalInst. ok keeps a missing or unreadable entry from passing
    // as a year.
    const int own = info(Steuerjahr).toInt(&ok);
    if (ok && own > 0)
        return own;
    // The year the start wizard wrote into the case's master record.
    if (Steuer* steuer = GetSteuerPtr(m_slot))
        if (const DatenBase* record = steuer->findDB(QStringLiteral("KONT[M]\\STAMM001")))
            if (const Variable* v = record->getVar(QStringLiteral("Jahr"))) {
                const int year = v->value().toQString().toInt(&ok);
                if (ok && year > 1900)
                    return year;
            }
    return GlobalInst::instance().getSteuerjahr_4(0);
}

bool KontoGlobal::setSteuerjahr(int year)
{
    return setInfo(Steuerjahr, QString::number(year));
}

QString KontoGlobal::getKontenplanName()
{
    // The own entry goes before the master record, as in getSteuerjahr, but without any source the
    // answer is empty. The name comes back as stored, not normalized.
    const QString own = info(KontenplanKey);
    if (!own.isEmpty())
        return own;
    if (Steuer* steuer = GetSteuerPtr(m_slot))
        if (const DatenBase* record = steuer->findDB(QStringLiteral("KONT[M]\\STAMM001")))
            if (const Variable* v = record->getVar(QStringLiteral("Kontenrahmen")))
                return v->value().toQString().trimmed();
    return QString();
}

bool KontoGlobal::setKontenplanName(const QString& name)
{
    if (!setInfo(KontenplanKey, name))
        return false;
    // The chart's tables follow the choice at once.
    Kontenplan::attach(m_db, name);
    // A chart that cannot be attached is logged by attach and does not undo the stored choice.
    return true;
}

QString KontoGlobal::getDatenuebernahmeUID()
{
    return info(QStringLiteral("DatenuebernahmeUID"));
}

bool KontoGlobal::setDatenuebernahmeUID(const QString& uid)
{
    return setInfo(QStringLiteral("DatenuebernahmeUID"), uid);
}

bool KontoGlobal::updateImportBankverbindung(const QString& key, const zDate& date, const EuroType& amount)
{
    if (key.isEmpty() || !date.isValid())
        return false;
    // Each key has an entry of its own. 15 March 2024 with 1234,56 is stored as
    // "2024-03-15;123456": cents need no decimal sign, and the date has no semicolon that could
    // disturb the split.
    return setInfo(QStringLiteral("ImportBankverbindung:") + key,
                   date.toQDate().toString(Qt::ISODate) + QLatin1Char(';') + QString::number(amount.cents()));
}

bool KontoGlobal::importBankverbindung(const QString& key, QDate& date, EuroType& amount)
{
    const QString value = info(QStringLiteral("ImportBankverbindung:") + key);
    // Takes apart what updateImportBankverbindung wrote. Both outputs are overwritten in any case:
    // without an entry the date is invalid, the amount 0 and the answer false.
    date = QDate::fromString(value.section(QLatin1Char(';'), 0, 0), Qt::ISODate);
    bool ok = false;
    const qint64 cents = value.section(QLatin1Char(';'), 1).toLongLong(&ok);
    amount = EuroType::fromCents(ok ? cents : 0);
    return date.isValid() && ok;
}

zDate KontoGlobal::getFestgeschriebenBis(QSqlDatabase*)
{
    const QDate day = QDate::fromString(info(Festgeschrieben), Qt::ISODate);
    // badDate stands for "nothing locked"; callers test isValid before they compare.
    return day.isValid() ? zDate(day) : zDate::badDate();
}

bool KontoGlobal::setFestgeschriebenBis(const zDate& date, QSqlDatabase*, bool log)
{
    if (!date.isValid()) {
        fail(QStringLiteral("Kein gültiges Festschreibungsdatum"), QString());
        return false;
    }
    const zDate current = getFestgeschriebenBis();
    if (current.isValid() && date < current) {
        // Locked bookings stay locked.
        fail(QStringLiteral("Die Festschreibung bis %1 lässt sich nicht auf %2 zurücknehmen")
                 .arg(current.getString(), date.getString()),
             QString());
        return false;
    }
    // Setting the date already in force succeeds without writing or logging anything.
    if (current == date)
        return true;
    if (!setInfo(Festgeschrieben, iso(date.toQDate())))
        return false;
    if (log)
        kx_logInfo(QStringLiteral("Kassenbuch: Buchungen bis einschließlich %1 festgeschrieben").arg(date.getString()));
    return true;
}

bool KontoGlobal::isFestgeschrieben(const QDate& day)
{
    const zDate lock = getFestgeschriebenBis();
    // The lock date itself is locked. Without a lock, or for an invalid day, nothing counts as
    // locked.
    return lock.isValid() && day.isValid() && day <= lock.toQDate();
}

// Neither opens nor commits a transaction and does not test the lock date; both are up to the
// caller. The time of entry is taken from the clock here, not from b, so a reversal and a
// correction carry the moment they were made.
int KontoGlobal::insertBuchung(const KontoBuchung& b)
{
    QSqlQuery q(m_db);
    if (!KontoSql::run(q, InsertBuchung,
                       {iso(b.datum), b.betrag.cents(), text(b.konto), text(b.gegenkonto), text(b.text), b.vorlage,
                        iso(b.faellig), b.stornoVon, DateHelper::now().toQDateTime().toString(Qt::ISODate),
                        text(b.beleg), b.steuerschluessel, qulonglong(b.umsatz), text(b.euLand), b.euSatz})) {
        fail(QStringLiteral("Eine Buchung ließ sich nicht speichern"), q.lastError().text());
        return -1;
    }
    return q.lastInsertId().toInt();
}

// After true, each way out of the caller has to pass through commitChange or m_db.rollback, or the
// transaction stays open.
bool KontoGlobal::beginChange()
{
    if (m_db.transaction())
        return true;
    fail(QStringLiteral("Das Kassenbuch lässt sich nicht ändern"), m_db.lastError().text());
    return false;
}

// The common gate of changing and deleting: fills old with the stored booking and lets the caller
// go on only when that booking is not part of a reversal.
bool KontoGlobal::changeableBuchung(int id, KontoBuchung& old)
{
    if (!open())
        return false;
    QSqlQuery q(m_db);
    if (!KontoSql::run(q, SelectBuchung, {id}) || !q.next()) {
        fail(QStringLiteral("Die Buchung %1 gibt es nicht").arg(id), q.lastError().text());
        return false;
    }
    old = buchungOf(q);
    // A reversed booking and its reversal belong together and cancel out; changing or removing one
    // of them would leave the other without its counterpart.
    if (old.storniert || old.stornoVon != 0) {
        fail(QStringLiteral("Die Buchung %1 ist storniert oder eine Stornobuchung").arg(id), QString());
        return false;
    }
    return true;
}

// Needs the caller's transaction, because it writes twice: the reversing row and the mark on the
// old one. It goes through insertBuchung and not addBuchung, which would refuse the locked date
// that the reversal takes over from old.
bool KontoGlobal::stornieren(const KontoBuchung& old)
{
    KontoBuchung reversal = old;
    // Date, accounts and tax key stay as in old and only the sign turns, so 11900 is met by -11900
    // on the same day and account.
    reversal.betrag = EuroType::fromCents(-old.betrag.cents());
    reversal.text = QStringLiteral("Storno: ") + old.text;
    // Without template and due day the reversal does not pass for a regular booking. The old row
    // keeps both, so its due day stays done and is not booked again.
    reversal.vorlage = 0;
    reversal.faellig = QDate();
    reversal.stornoVon = old.id;
    if (insertBuchung(reversal) < 0)
        return false;
    QSqlQuery mark(m_db);
    // When the mark fails, the reversal is already inserted; false makes the caller roll both
    // back.
    if (KontoSql::run(mark, MarkStorniert, {old.id}))
        return true;
    fail(QStringLiteral("Die Buchung %1 ließ sich nicht stornieren").arg(old.id), mark.lastError().text());
    return false;
}

// Answers the new booking's number, or -1 with nothing booked. The checks all stand before
// beginChange, so their early returns need no rollback.
int KontoGlobal::addBuchung(const KontoBuchung& b)
{
    m_lastError.clear();
    if (!b.isValid()) {
        fail(QStringLiteral("Die Buchung hat kein gültiges Datum oder keinen Betrag"), QString());
        return -1;
    }
    if (!open())
        return -1;
    if (isFestgeschrieben(b.datum)) {
        fail(QStringLiteral("Der %1 liegt im festgeschriebenen Zeitraum").arg(b.datum.toString(QStringLiteral("dd.MM.yyyy"))),
             QString());
        return -1;
    }
    if (!beginChange())
        return -1;
    const int id = insertBuchung(b);
    if (id < 0) {
        m_db.rollback();
        return -1;
    }
    return commitChange() ? id : -1;
}

// Answers the number of the booking that now holds the change: id itself when it was changed in
// place, a new number when the old one was locked, -1 on failure.
int KontoGlobal::changeBuchung(int id, const KontoBuchung& changed)
{
    m_lastError.clear();
    if (!changed.isValid()) {
        fail(QStringLiteral("Die Buchung hat kein gültiges Datum oder keinen Betrag"), QString());
        return -1;
    }
    KontoBuchung old;
    if (!changeableBuchung(id, old))
        return -1;
    const bool locked = isFestgeschrieben(old.datum);
    // An unlocked booking is changed in place, so it must not be moved into the locked period.
    if (!locked && isFestgeschrieben(changed.datum)) {
        fail(QStringLiteral("Der %1 liegt im festgeschriebenen Zeitraum")
                 .arg(changed.datum.toString(QStringLiteral("dd.MM.yyyy"))),
             QString());
        return -1;
    }
    if (!beginChange())
        return -1;
    int result = id;
    if (locked) {
        // The locked booking stays as it is: reversed, and the change is a new booking.
        // Reversal and new booking are entries of their own (with the day
        // they were made), so the locked entry and the correction both stay.
        KontoBuchung fresh = changed;
        // changed may still carry the origin of the old booking. Cleared, the correction counts
        // neither as the due booking of a template nor as a reversal.
        fresh.vorlage = 0;
        fresh.faellig = QDate();
        fresh.stornoVon = 0;
        // The new booking is inserted only after the reversal succeeded, and a failure of either
        // takes back both.
        if (!stornieren(old) || (result = insertBuchung(fresh)) < 0) {
            m_db.rollback();
            return -1;
        }
    } else {
        QSqlQuery u(m_db);
        if (!KontoSql::run(u, UpdateBuchung,
                           {iso(changed.datum), changed.betrag.cents(), text(changed.konto), text(changed.gegenkonto),
                            text(changed.text), text(changed.beleg), changed.steuerschluessel, text(changed.euLand),
                            changed.euSatz, id})) {
            fail(QStringLiteral("Die Buchung %1 ließ sich nicht ändern").arg(id), u.lastError().text());
            m_db.rollback();
            return -1;
        }
    }
    return commitChange() ? result : -1;
}

bool KontoGlobal::deleteBuchung(int id)
{
    m_lastError.clear();
    KontoBuchung old;
    if (!changeableBuchung(id, old))
        return false;
    if (!beginChange())
        return false;
    // A locked booking is reversed and not removed, so true does not mean that the row is gone.
    if (isFestgeschrieben(old.datum)) {
        if (!stornieren(old)) {
            m_db.rollback();
            return false;
        }
    } else {
        // The due day goes with the row: a booking made from a template counts as not yet made
        // again, and regelmaessigBuchen can create it anew.
        QSqlQuery d(m_db);
        if (!KontoSql::run(d, DeleteBuchung, {id})) {
            fail(QStringLiteral("Die Buchung %1 ließ sich nicht löschen").arg(id), d.lastError().text());
            m_db.rollback();
            return false;
        }
    }
    return commitChange();
}

QList<KontoBuchung> KontoGlobal::buchungen()
{
    QList<KontoBuchung> out;
    // Cleared first, so a message found after the call stems from this read and an empty list can
    // be told from an unreadable book.
    m_lastError.clear();
    readRows(SelectBuchungen, {}, BuchungenUnlesbar,
             [&out](const QSqlQuery& q) { out << buchungOf(q); });
    return out;
}

QList<KontoBuchung> KontoGlobal::buchungen(const QDate& von, const QDate& bis)
{
    QList<KontoBuchung> out;
    m_lastError.clear();
    readRows(SelectBuchungenVonBis, {iso(von), iso(bis)}, BuchungenUnlesbar,
             [&out](const QSqlQuery& q) { out << buchungOf(q); });
    return out;
}

QMap<QString, EuroType> KontoGlobal::kontenSummen(const QDate& von, const QDate& bis)
{
    QMap<QString, EuroType> out;
    readRows(SummenVonBis, {iso(von), iso(bis)}, BuchungenUnlesbar, [&out](const QSqlQuery& q) { addSumme(out, q); });
    return out;
}

QMap<QString, EuroType> KontoGlobal::kontenSummen()
{
    QMap<QString, EuroType> out;
    readRows(Summen, {}, BuchungenUnlesbar, [&out](const QSqlQuery& q) { addSumme(out, q); });
    return out;
}

int KontoGlobal::addVorlage(const KontoVorlage& v)
{
    m_lastError.clear();
    // Interval 0 is a plain template and needs no first day; above 0 the first day is required,
    // because dueDays counts from it.
    if (v.intervall < 0 || (v.intervall > 0 && !v.beginn.isValid())) {
        fail(QStringLiteral("Eine regelmäßige Buchung braucht ein Intervall und einen ersten Termin"), QString());
        return -1;
    }
    if (!open())
        return -1;
    QSqlQuery q(m_db);
    if (!KontoSql::run(q, InsertVorlage,
                       {text(v.bezeichnung), text(v.konto), text(v.gegenkonto), v.betrag.cents(), text(v.text),
                        v.intervall, iso(v.beginn), iso(v.ende), v.erinnerung ? 1 : 0, v.standard ? 1 : 0})) {
        fail(QStringLiteral("Die Vorlage ließ sich nicht speichern"), q.lastError().text());
        return -1;
    }
    const int id = q.lastInsertId().toInt();
    return storeIntoCase() ? id : -1;
}

QList<KontoVorlage> KontoGlobal::vorlagen()
{
    QList<KontoVorlage> out;
    // m_lastError is not cleared here. regelmaessigBuchen clears it beforehand and looks at it
    // afterwards to tell a failed read from a book without templates.
    readRows(SelectVorlagen, {}, QStringLiteral("Die Vorlagen des Kassenbuchs sind nicht lesbar"),
             [&out](const QSqlQuery& q) { out << vorlageOf(q); });
    return out;
}

// Kind 1 notes reminders, 0 and 2 make bookings. The work of one call is a single transaction, so
// an error takes back what earlier templates produced. Calling again creates nothing twice,
// because days already booked or noted are passed over. Answers the number made; 0 stands for
// nothing due as well as for failure.
int KontoGlobal::regelmaessigBuchen(int kind, int)
{
    m_lastError.clear();
    if (kind < 0 || kind > 2 || !open())
        return 0;
    const bool reminders = kind == 1;
    const QDate today = DateHelper::today().toQDate();
    const QDate yearEnd(getSteuerjahr(), 12, 31);
    // The earlier of today and the end of the tax year. With tax year 2024, a call on 10 March
    // 2024 goes up to that day, one on 10 March 2025 only up to 31 December 2024.
    const QDate last = today < yearEnd ? today : yearEnd;
    const QList<KontoVorlage> all = vorlagen();
    if (!m_lastError.isEmpty())
        return 0;
    if (!beginChange())
        return 0;
    int made = 0;
    int skipped = 0;
    for (const KontoVorlage& v : all) {
        // A regular booking without an amount books nothing.
        if (v.intervall <= 0 || v.erinnerung != reminders || (!reminders && v.betrag.cents() == 0))
            continue;
        QSqlQuery done(m_db);
        if (!KontoSql::run(done, reminders ? NotedDays : BookedDays, {v.id})) {
            fail(QStringLiteral("Die regelmäßigen Buchungen sind nicht lesbar"), done.lastError().text());
            m_db.rollback();
            return 0;
        }
        // Holds the ISO text as stored in Faellig, so the test below compares iso(day) with it and
        // needs no parsing.
        QSet<QString> doneDays;
        while (done.next())
            doneDays.insert(done.value(0).toString());
        for (const QDate& day : dueDays(v, last)) {
            // dueDays starts at the template's first day, which may lie in an earlier year.
            // Monthly from 15 November 2023 with tax year 2024, the two days of 2023 are passed
            // over and 15 January 2024 is the first one made.
            if (day.year() != yearEnd.year() || doneDays.contains(iso(day)))
                continue;
            // Reminders book nothing, so the lock date does not matter to them and this branch
            // stands before that test.
            if (reminders) {
                QSqlQuery note(m_db);
                if (!KontoSql::run(note, InsertErinnerung,
                                   {v.id, iso(day), DateHelper::now().toQDateTime().toString(Qt::ISODate)})) {
                    fail(QStringLiteral("Eine Erinnerung ließ sich nicht speichern"), note.lastError().text());
                    m_db.rollback();
                    return 0;
                }
                ++made;
                continue;
            }
            if (isFestgeschrieben(day)) {
                // A skipped day leaves no row behind, so a later run meets it again and counts it
                // again.
                ++skipped;
                continue;
            }
            KontoBuchung b;
            b.datum = day;
            b.betrag = v.betrag;
            b.konto = v.konto;
            b.gegenkonto = v.gegenkonto;
            b.text = v.text.isEmpty() ? v.bezeichnung : v.text;
            b.vorlage = v.id;
            // Kept apart from datum, which the user may change later; BookedDays looks at this day
            // only.
            b.faellig = day;
            if (insertBuchung(b) < 0) {
                m_db.rollback();
                return 0;
            }
            ++made;
        }
    }
    if (skipped > 0)
        kx_logWarning(QStringLiteral("Kassenbuch: %1 fällige regelmäßige Buchungen liegen im festgeschriebenen "
                                     "Zeitraum und wurden nicht erzeugt")
                          .arg(skipped));
    // Nothing was written, so a rollback is enough to end the transaction and storeIntoCase is
    // spared.
    if (made == 0) {
        m_db.rollback();
        return 0;
    }
    return commitChange() ? made : 0;
}

// Asks without writing what regelmaessigBuchen would find to do, with the same last day, tax year
// and done days. Keep the conditions of both in step, or this announces work that the other does
// not do.
bool KontoGlobal::hasDueData(bool reminders)
{
    if (!open())
        return false;
    const QDate today = DateHelper::today().toQDate();
    const QDate yearEnd(getSteuerjahr(), 12, 31);
    const QDate last = today < yearEnd ? today : yearEnd;
    for (const KontoVorlage& v : vorlagen()) {
        // With reminders true both kinds count, with false only bookings. A booking without an
        // amount is left out, as it would not be made; a reminder needs none.
        if (v.intervall <= 0 || (v.erinnerung && !reminders) || (!v.erinnerung && v.betrag.cents() == 0))
            continue;
        QSqlQuery done(m_db);
        if (!KontoSql::run(done, v.erinnerung ? NotedDays : BookedDays, {v.id}))
            return false;
        QSet<QString> doneDays;
        while (done.next())
            doneDays.insert(done.value(0).toString());
        // The first open day settles the answer. A locked day counts for a reminder but not for a
        // booking, which would be skipped there.
        for (const QDate& day : dueDays(v, last))
            if (day.year() == yearEnd.year() && !doneDays.contains(iso(day))
                && (v.erinnerung || !isFestgeschrieben(day)))
                return true;
    }
    return false;
}

QList<QPair<int, QDate>> KontoGlobal::erinnerungen()
{
    QList<QPair<int, QDate>> out;
    readRows(SelectErinnerungen, {}, QStringLiteral("Die Erinnerungen des Kassenbuchs sind nicht lesbar"),
             [&out](const QSqlQuery& q) { out << qMakePair(q.value(0).toInt(), fromIso(q.value(1))); });
    return out;
}

int KontoGlobal::refillBuchungsvorlagen()
{
    m_lastError.clear();
    const QString chart = getKontenplanName().toUpper();
    const Standard* begin = nullptr;
    const Standard* end = nullptr;
    if (chart == QLatin1String("SKR03")) {
        begin = std::begin(Skr03);
        end = std::end(Skr03);
    } else if (chart == QLatin1String("SKR04")) {
        begin = std::begin(Skr04);
        end = std::end(Skr04);
    } else {
        // -1 tells an unset or unknown chart from 0, which stands for a failure while storing.
        return -1;
    }
    if (!open() || !m_db.transaction())
        return 0;
    QSqlQuery q(m_db);
    int n = 0;
    for (const Standard* s = begin; s != end; ++s) {
        const QString name = QString::fromUtf8(s->bezeichnung);
        // Amount and interval 0 make these plain templates, which deleteBuchungsvorlagen removes;
        // the last value marks them as Standard. Templates already present are not looked at, so a
        // second call without deleting adds the same set again.
        if (!KontoSql::run(q, InsertVorlage,
                           {name, QString::fromLatin1(s->konto), QString::fromLatin1(s->gegenkonto), 0, name,
                            0, QStringLiteral(""), QStringLiteral(""), 0, 1})) {
            fail(QStringLiteral("Die Standardvorlagen ließen sich nicht speichern"), q.lastError().text());
            m_db.rollback();
            return 0;
        }
        ++n;
    }
    return commitChange() ? n : 0;
}

int KontoGlobal::deleteBuchungsvorlagen()
{
    m_lastError.clear();
    if (!open())
        return 0;
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(DeletePlainVorlagen))) {
        fail(QStringLiteral("Die Vorlagen ließen sich nicht löschen"), q.lastError().text());
        return 0;
    }
    // The 1 means success, not a number of rows; it also comes when there was no plain template to
    // delete.
    return storeIntoCase() ? 1 : 0;
}

bool KontoGlobal::isJahresabschluss()
{
    // A missing entry counts as not closed, the same as a stored "0".
    return info(Jahresabschluss) == QLatin1String("1");
}

int KontoGlobal::toggleJahresabschluss()
{
    m_lastError.clear();
    if (!open())
        return 0;
    // Reopening resets only the flag. The lock date stays, as setFestgeschriebenBis does not move
    // it back.
    if (isJahresabschluss())
        return setInfo(Jahresabschluss, QStringLiteral("0")) ? 1 : 0;
    // Closing the year locks every booking of it.
    const zDate yearEnd(31, 12, getSteuerjahr());
    const zDate lock = getFestgeschriebenBis();
    // The lock only moves forward: with tax year 2024, a lock on 30 September 2024 goes to 31
    // December 2024, while a later one stays. It is set before the flag, so when locking fails the
    // year is not marked as closed.
    if ((!lock.isValid() || lock < yearEnd) && !setFestgeschriebenBis(yearEnd, nullptr, true))
        return 0;
    return setInfo(Jahresabschluss, QStringLiteral("1")) ? 1 : 0;
}

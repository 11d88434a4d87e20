/*
 * Turns the sums of a case's cash book into form values, either as a list of lines or written
 * straight into the case's records. Both entry points pick the form by the command number and
 * share one helper that settles which advance return and period apply. For most commands the
 * writer walks the list built by linesFor, so the two agree by construction. The advance return
 * goes through UStVAAbgabe instead, which fills the record itself. Amounts stay in integer cents
 * until they are stored.
 */
#include <mainapp/caseopen/eurtakeover.h>

#include <mainapp/filing/ustvaabgabe.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/accounting/ustvazeitraum.h>
#include <platform/core/datenbase.h>
#include <platform/core/varlist.h>
#include <platform/elster/ustvadata.h>
#include <platform/system/log.h>

namespace EurTakeover {

namespace {

// The advance return the pre-return takeover fills: the case's latest, else
// (with create) a new one for the quarter of the year's last booking.
DatenBase* voranmeldung(Steuer* steuer, KontoGlobal* book, bool create, QString* path, int* zeitraum)
{
    const QList<DatenBase*> records =
        kxFormPaths::instancesOf(steuer, QLatin1String(UStVAAbgabe::RecordPath), kxRepeat::Instance);
    // An existing return keeps its own period, whatever the dates of the bookings say.
    if (!records.isEmpty()) {
        *path = records.last()->GetPath();
        *zeitraum = UStVAAbgabe::lesen(records.last()).zeitraum;
        return records.last();
    }
    const int jahr = book->getSteuerjahr();
    QDate last;
    // A null QDate sorts before every valid one, so the first booking of the tax year replaces it.
    // Without such a booking the period stays 0. A last booking in May gives 40 + (5 + 2) / 3 =
    // 42, one in December 44.
    for (const KontoBuchung& b : book->buchungen())
        if (b.datum.year() == jahr && b.datum > last)
            last = b.datum;
    *zeitraum = last.isValid() ? 40 + (last.month() + 2) / 3 : 0;
    *path = QLatin1String(UStVAAbgabe::RecordPath) + QStringLiteral("{1}");
    // Path and period are already set here, so a caller that must not create anything can still
    // name the lines of a record that does not exist yet.
    if (!create || !*zeitraum)
        return nullptr;
    DatenBase* record = steuer->GetDB(*path, true);
    // uebernahme is handed no period, so a new record has to carry it before that call.
    if (record)
        record->getVar(QStringLiteral("va10_Zeitraum"), QString(), true)->setValue(DatenTyp(*zeitraum));
    return record;
}

} // namespace

// Reads without creating records: the helper is called with create off. An empty list can mean no
// book, an unsupported command, no usable period or only zero sums.
QList<Line> linesFor(ProjektIndex slot, int cmd)
{
    QList<Line> out;
    KontoGlobal* book = GetKontoGlobal(slot);
    if (!book)
        return out;
    // The same sums the test mode's profit check recomputes.
    const EurGewinn::Summen s = EurGewinn::summenOf(book);
    auto add = [&out](const char* record, const char* variable, qint64 cents) {
        if (cents != 0)
            out << Line{QString::fromLatin1(record), QString::fromLatin1(variable), cents};
    };
    switch (cmd) {
    case 1219:
        add("Ust_[M]\\Zm0001_", "zm_Summe", s.euLieferung);
        break;
    case 1220:
    case 1225: {
        // The advance return of a period: its lines from the period's bookings.
        Steuer* steuer = GetSteuerPtr(slot);
        QString path;
        int zeitraum = 0;
        voranmeldung(steuer, book, false, &path, &zeitraum);
        if (!UStVA::isZeitraum(zeitraum))
            break;
        // The same lines the return's own takeover writes.
        const QMap<QString, qint64> w = UStVAAbgabe::ausBuchungen(book, zeitraum);
        const QByteArray record = path.toUtf8();
        // A key absent from the map yields 0, which add then drops. The joined name is a
        // temporary, but add copies it into a QString before it goes away.
        for (const char* kz : {"81", "86", "41", "66"})
            add(record.constData(), QByteArray("va10_Kz").append(kz).constData(), w.value(QLatin1String(kz)));
        break;
    }
    case 1221: {
        // Taxed on agreed amounts, the year's invoices count instead of their payments.
        qint64 mehr19 = 0, mehr7 = 0;
        if (UStVAAbgabe::istSollversteuerung(book)) {
            const int jahr = book->getSteuerjahr();
            const UStVAAbgabe::Sollumsaetze soll = UStVAAbgabe::sollumsaetze(book, QDate(jahr, 1, 1), QDate(jahr, 12, 31));
            // The correction is added to the sums, not put in their place: with 100000 cents in
            // erloese19, 50000 in dazu and 20000 in weg, the line becomes 130000.
            mehr19 = soll.dazu.value(1) - soll.weg.value(1);
            mehr7 = soll.dazu.value(2) - soll.weg.value(2);
        }
        add("Ust_[M]\\Ust0001_", "ust_Umsaetze19", s.erloese19 + mehr19);
        add("Ust_[M]\\Ust0001_", "ust_Umsaetze7", s.erloese7 + mehr7);
        add("Ust_[M]\\Ust0001_", "ust_EuLieferungen", s.euLieferung);
        add("Ust_[M]\\Ust0001_", "ust_Vorsteuer", s.vorsteuer);
        break;
    }
    case 1222:
        add("Gst_[M]\\Gst0001_", "gst_Gewinn", s.gewinn());
        break;
    case 1223:
        add(EurGewinn::FormRecord, EurGewinn::FormEinnahmen, s.einnahmen());
        add(EurGewinn::FormRecord, EurGewinn::FormVorsteuer, s.vorsteuer);
        add(EurGewinn::FormRecord, EurGewinn::FormAusgaben, s.ausgaben);
        add(EurGewinn::FormRecord, EurGewinn::FormGewinn, s.gewinn());
        break;
    default:
        break;
    }
    return out;
}

int UebernahmeUstGst(ProjektIndex slot, int cmd, int, bool)
{
    Steuer* steuer = GetSteuerPtr(slot);
    // Checked up front so that -1 stays distinct from 0, which means the command was valid but
    // nothing was taken over.
    if (!steuer || !GetKontoGlobal(slot) || !((cmd >= 1219 && cmd <= 1223) || cmd == 1225))
        return -1;
    if (cmd == 1220 || cmd == 1225) {
        QString path;
        int zeitraum = 0;
        DatenBase* record = voranmeldung(steuer, GetKontoGlobal(slot), true, &path, &zeitraum);
        // No record means there is neither a return nor a booking in the tax year. A negative
        // result is raised to 0 to keep it apart from the -1 above.
        return record ? qMax(0, UStVAAbgabe::uebernahme(record, GetKontoGlobal(slot))) : 0;
    }
    int n = 0;
    for (const Line& line : linesFor(slot, cmd)) {
        DatenBase* record = steuer->GetDB(line.record, true);
        Variable* v = record ? record->getVar(line.variable, QString(), true) : nullptr;
        // A line that cannot be created is logged and not counted; the remaining lines are still
        // written.
        if (!v) {
            kx_logError(QStringLiteral("Übernahme aus dem Kassenbuch: %1\\%2 nicht anlegbar").arg(line.record, line.variable));
            continue;
        }
        v->setValue(DatenTyp(EuroType::fromCents(line.cents)));
        ++n;
    }
    // The case is marked for saving only if a value was really set.
    if (n > 0)
        steuer->SetSichernNoetig();
    return n;
}

} // namespace EurTakeover

/*
 * Turns the return records of a case (VAT advance return, EC sales list, wage tax return) into
 * checked values, fills the VAT return from the cash book and files each of them through ELSTER.
 * The reading functions give plain structs that the check in fehlendes and the transmission in
 * buildElsterData share, so what was checked is what is sent. Cash book figures take a path of
 * their own: ausBuchungen sums them, uebernahme writes them into the record. Both ways of sending
 * end in nachVersand, which notes ticket and time in the record; recordZumSenden later relies on
 * that ticket to find a return not yet filed.
 */
#include <mainapp/filing/ustvaabgabe.h>

#include <mainapp/cashbook/rechnungsbuch.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/ustvazeitraum.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/elsterkrypto.h>
#include <platform/elster/ustvadata.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>
#include <QVector>

namespace UStVAAbgabe {

// The record paths find the data in the case, the node paths name the pages in the navigation.
// recordOfPage maps a page to its record path, so a new kind of return needs both and a branch
// there.
const char* const RecordPath = "Va_[M]\\Va0010_";
const char* const NodePath = "VA[M]\\VA0010";
const char* const ZMRecordPath = "Va_[M]\\Va0040_";
const char* const ZMNodePath = "VA[M]\\VA0040";
const char* const LStARecordPath = "Va_[M]\\Lsta0001_";
const char* const LStANodePath = "VA[M]\\LSTA0001";

namespace {

// initAbgabe hands one of these numbers to the Identifikator, chosen by the class of the record.
constexpr int FormNr = 2041;
constexpr int ZMFormNr = 2044;
constexpr int LStAFormNr = 2045;

struct LStA {
    int zeitraum = 0;
    QString steuernummer;
    QMap<QString, qint64> kennzahlen;
};

LStA lesenLStA(const DatenBase* record);

struct ZM {
    int zeitraum = 0;
    QString ustIdNr;
    QList<UStVA::ZMZeile> zeilen;
};

// Reads the up to three customer rows of the sales list. A null record or a missing variable gives
// 0 or an empty text, which is left to UStVA::pruefenZM to judge.
ZM lesenZM(const DatenBase* record)
{
    ZM z;
    const Variable* zr = record ? record->getVar(QStringLiteral("zm40_Zeitraum")) : nullptr;
    z.zeitraum = zr ? zr->toInt() : 0;
    const Variable* id = record ? record->getVar(QStringLiteral("zm40_UStIdNr")) : nullptr;
    z.ustIdNr = id ? id->toQString().trimmed() : QString();
    for (int n = 1; record && n <= 3; ++n) {
        const Variable* kunde = record->getVar(QStringLiteral("zm40_UStIdNr%1").arg(n));
        const Variable* betrag = record->getVar(QStringLiteral("zm40_Betrag%1").arg(n));
        const Variable* art = record->getVar(QStringLiteral("zm40_Art%1").arg(n));
        const QString k = kunde ? kunde->toQString().trimmed() : QString();
        const qint64 c = betrag && betrag->isNotEmptyValue() ? betrag->toEuro().cents() : 0;
        // Only a row with neither customer nor amount is dropped; a half-filled one stays so that
        // the check sees it. With rows 1 and 3 filled the list has two entries, so an index in it
        // is not the number of the field.
        if (k.isEmpty() && c == 0)
            continue;
        z.zeilen << UStVA::ZMZeile{k, c, art ? art->toInt() : 0};
    }
    return z;
}

// The record's variable of a line of the return ("va10_Kz81").
QString variableOf(const char* kz)
{
    return QStringLiteral("va10_Kz") + QLatin1String(kz);
}

QString text(const DatenBase* record, const char* name)
{
    const Variable* v = record ? record->getVar(QLatin1String(name)) : nullptr;
    return v ? v->toQString().trimmed() : QString();
}

// Gives 0 for a missing variable, an empty one and an entered zero alike; callers cannot tell
// these apart and treat each as nothing entered.
qint64 cents(const DatenBase* record, const char* name)
{
    const Variable* v = record ? record->getVar(QLatin1String(name)) : nullptr;
    return v && v->isNotEmptyValue() ? v->toEuro().cents() : 0;
}

// Climbs the parent pointers to the root of the record. The result is null when there is no record
// or the root is not a Steuer, so callers have to check it.
Steuer* caseOf(const DatenBase* record)
{
    const DatenBase* top = record;
    while (top && top->GetParentPtr())
        top = top->GetParentPtr();
    return dynamic_cast<Steuer*>(const_cast<DatenBase*>(top));
}

// The first number that is not empty wins: the Ad_ path is tried before the Kont_ path, and within
// each the "Mann" field before "Beide". A path that finds no record is harmless, as text() accepts
// null.
QString steuernummerDesFalls(const DatenBase* record)
{
    Steuer* steuer = caseOf(record);
    if (!steuer)
        return QString();
    for (const char* path : {"Ad_[M]\\Ad0031_", "Kont_[M]\\Ad0031_"}) {
        const DatenBase* amt = steuer->findDB(QLatin1String(path));
        for (const char* name : {"ad31_Steuernummer.Mann", "ad31_Steuernummer.Beide"}) {
            const QString nr = text(amt, name);
            if (!nr.isEmpty())
                return nr;
        }
    }
    return QString();
}

// A record outside a case, or a case whose year is still 0, falls back to the year of the program.
int jahrOf(const DatenBase* record)
{
    const Steuer* steuer = caseOf(record);
    return steuer && steuer->getSteuerjahr() ? steuer->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
}

} // namespace

// The kind of a return is told by its class name alone. A null record is neither this nor a wage
// tax return, so code that asks both goes on to treat it as a VAT return.
bool isZM(const DatenBase* record)
{
    return record && record->getClassName() == QLatin1String("Va0040_");
}

bool isLStA(const DatenBase* record)
{
    return record && record->getClassName() == QLatin1String("Lsta0001_");
}

namespace {

LStA lesenLStA(const DatenBase* record)
{
    LStA l;
    const Variable* z = record ? record->getVar(QStringLiteral("lsta_Zeitraum")) : nullptr;
    l.zeitraum = z ? z->toInt() : 0;
    l.steuernummer = text(record, "lsta_Steuernummer");
    if (l.steuernummer.isEmpty())
        l.steuernummer = steuernummerDesFalls(record);
    // A count, not an amount: it is read with toInt and stored without conversion to cents, and 0
    // or less leaves the line out.
    const Variable* n = record ? record->getVar(QStringLiteral("lsta_Kz86")) : nullptr;
    if (n && n->toInt() > 0)
        l.kennzahlen.insert(QStringLiteral("86"), n->toInt());
    // Lines of 0 stay out of the map, negative amounts go in. The Latin-1 text is a temporary that
    // lives until cents() has returned, so its pointer must not be kept beyond the call.
    for (const char* kz : {"42", "49", "47", "48"})
        if (const qint64 c = cents(record, QStringLiteral("lsta_Kz%1").arg(QLatin1String(kz)).toLatin1().constData()))
            l.kennzahlen.insert(QLatin1String(kz), c);
    return l;
}

} // namespace

// Collects the values of a VAT return for the check, the prepayment and the transmission. Lines
// that are empty or 0 are absent from the map, and the tax number entered in the return goes
// before the one of the case.
Werte lesen(const DatenBase* record)
{
    Werte w;
    const Variable* z = record ? record->getVar(QStringLiteral("va10_Zeitraum")) : nullptr;
    w.zeitraum = z ? z->toInt() : 0;
    w.steuernummer = text(record, "va10_Steuernummer");
    if (w.steuernummer.isEmpty())
        w.steuernummer = steuernummerDesFalls(record);
    for (const UStVA::Kennzahl& l : UStVA::kennzahlen())
        if (const qint64 c = cents(record, variableOf(l.kz).toLatin1().constData()))
            w.kennzahlen.insert(QLatin1String(l.kz), c);
    const Variable* k = record ? record->getVar(QStringLiteral("va10_Berichtigt")) : nullptr;
    w.korrigiert = k && k->toInt() == 1;
    return w;
}

// Looks in the case that holds the book, not in the active one, since the book may come from a
// file loaded into another slot. A missing master record or any other text than "Soll" means
// taxation on amounts received.
bool istSollversteuerung(KontoGlobal* book)
{
    Steuer* steuer = book ? GetSteuerPtr(book->slot()) : nullptr;
    const DatenBase* master = steuer ? steuer->findDB(QStringLiteral("KONT[M]\\STAMM001")) : nullptr;
    const Variable* v = master ? master->getVar(QStringLiteral("Besteuerungsart")) : nullptr;
    return v && v->toQString().trimmed().compare(QLatin1String("Soll"), Qt::CaseInsensitive) == 0;
}

// Works out how the bookings have to be corrected when tax arises with the invoice. "ohne"
// collects the ids of bookings to leave out, "dazu" the gross cents to add per VAT key, "weg" the
// amounts which the exclusions take out of the period; the counters feed the notes in
// ausBuchungen. First payments are matched to invoices, then each invoice is spread over its days,
// and last the remaining bookings of the period are counted.
Sollumsaetze sollumsaetze(KontoGlobal* book, const QDate& von, const QDate& bis)
{
    Sollumsaetze out;
    if (!book)
        return out;
    Steuer* steuer = GetSteuerPtr(book->slot());
    const QList<KontoBuchung> all = book->buchungen();
    const QList<Rechnungsbuch::Rechnung> invoices = Rechnungsbuch::alle(steuer);
    // The invoice a receipt pays: the one the invoice book booked it for, or
    // the one whose number the receipt carries as its document number (a
    // part payment booked by hand). Only sales at a rate move to the
    // invoice; the payment of any other (EU deliveries, tax-free sales)
    // stays where it was booked.
    QVector<bool> rated(invoices.size());
    // Holds only invoices at a rate, by case-folded number. When two invoices share a number the
    // first one keeps it, so a payment is never counted for both.
    QHash<QString, int> byNumber;
    for (int i = 0; i < invoices.size(); ++i) {
        const int key = book->kontoSteuerschluessel(Rechnungsbuch::erloeskonto(invoices.at(i), book));
        rated[i] = key == 1 || key == 2;
        const QString number = invoices.at(i).nummer.toCaseFolded();
        if (rated[i] && !number.isEmpty() && !byNumber.contains(number))
            byNumber.insert(number, i);
    }
    // Runs parallel to the invoices: entry i lists day and cents of the payments found for invoice
    // i.
    QVector<QList<QPair<QDate, qint64>>> payments(invoices.size());
    // Goes through the bookings of the whole book, not just the period: a deposit received in an
    // earlier period must lower what is still taxed on the invoice's day. Reversals, reversed
    // bookings and amounts of 0 or less are no payments.
    for (const KontoBuchung& b : all) {
        if (b.stornoVon > 0 || b.storniert || b.betrag.cents() <= 0)
            continue;
        int of = -1;
        // The booking id recorded in the invoice book goes before the document number, which is
        // only text typed by hand and is tried when no id matches.
        for (int i = 0; i < invoices.size() && of < 0; ++i)
            if (rated[i] && invoices.at(i).buchungId == b.id)
                of = i;
        if (of < 0 && !b.beleg.trimmed().isEmpty())
            of = byNumber.value(b.beleg.trimmed().toCaseFolded(), -1);
        if (of < 0)
            continue;
        // Left out whatever its day, so the payment is not taxed a second time in the period in
        // which the money came in.
        out.ohne.insert(b.id);
        payments[of] << qMakePair(b.datum, b.betrag.cents());
    }
    for (int i = 0; i < invoices.size(); ++i) {
        const Rechnungsbuch::Rechnung& r = invoices.at(i);
        // Also needed for a booking the loop above passed over, such as a reversed one: its id
        // must be in the set before the reversals are matched against it further down.
        if (r.buchungId > 0 && rated[i])
            out.ohne.insert(r.buchungId);
        // The tax arises with the supply, which the invoice's day stands
        // for; what is received before it brings the tax on that part
        // forward to the day it was received (§ 13 (1) no. 1 a UStG).
        // An invoice without its day is taxed as it was paid.
        QList<QPair<QDate, qint64>> parts;
        // Example: an invoice of 1,190.00 dated 10 March, with 500.00 received on 20 February and
        // 690.00 on 5 April, gives the parts 500.00 on 20 February and 690.00 on 10 March. The
        // April payment adds nothing, as the invoice's day has already taxed it. A payment on the
        // invoice's own day is no deposit, because the comparison is strict.
        QDate tag = r.datum;
        qint64 vorher = 0;
        for (const auto& p : payments.at(i))
            if (!tag.isValid() || p.first < tag) {
                parts << p;
                vorher += p.second;
            }
        // With no booking found, the paid date of the invoice book stands in, either as an earlier
        // day for the whole amount or as the day of an invoice that has none.
        if (payments.at(i).isEmpty() && r.bezahlt.isValid() && (!tag.isValid() || r.bezahlt < tag))
            tag = r.bezahlt;
        // Neither a day nor a payment, so the invoice belongs to no known period. It is counted
        // for every period asked for, until a date is entered.
        if (!tag.isValid() && parts.isEmpty()) {
            ++out.ohneDatum;
            continue;
        }
        // What the deposits left over falls on the invoice's day. Deposits that reach or exceed
        // the invoice amount leave no such part.
        if (tag.isValid() && r.betragCent - vorher > 0)
            parts << qMakePair(tag, r.betragCent - vorher);
        qint64 imZeitraum = 0;
        bool counted = false;
        // Both ends of the period count as inside, so the last day of a month belongs to that
        // month.
        for (const auto& p : parts)
            if (p.first >= von && p.first <= bis) {
                imZeitraum += p.second;
                counted = true;
            }
        if (!counted)
            continue;
        // An invoice on an account without a rate is only counted for the note. Its payment was
        // never put into "ohne" and so is still summed on the day it was booked.
        if (!rated[i]) {
            ++out.ohneSatz;
            continue;
        }
        // The key can only be 1 or 2 here, and the amount added is gross, like the bookings it
        // replaces.
        const int key = book->kontoSteuerschluessel(Rechnungsbuch::erloeskonto(r, book));
        out.dazu[key] += imZeitraum;
        ++out.rechnungen;
        qint64 gezahlt = 0;
        for (const auto& p : payments.at(i))
            gezahlt += p.second;
        // Open means neither marked as paid nor covered by its payments: 50.00 received on an
        // invoice of 119.00 still counts as unpaid.
        if (!r.bezahlt.isValid() && gezahlt < r.betragCent)
            ++out.unbezahlt;
        // Without a booking id in the invoice book the payments were found by their document
        // number, which is what the note about them tells the user.
        if (!payments.at(i).isEmpty() && r.buchungId == 0)
            out.teilzahlungen += payments.at(i).size();
    }
    // A reversal of an invoice's payment goes with it.
    for (const KontoBuchung& b : all)
        if (b.stornoVon > 0 && out.ohne.contains(b.stornoVon))
            out.ohne.insert(b.id);
    // Runs after "ohne" is complete, because it sorts the period's bookings by it. A key set in
    // the booking itself goes before the key of its account. Receipts at a rate that belong to no
    // invoice are counted so that the user can check the day of their supply.
    for (const KontoBuchung& b : all) {
        if (b.datum < von || b.datum > bis)
            continue;
        const int key = b.steuerschluessel != 0 ? b.steuerschluessel : book->kontoSteuerschluessel(b.konto);
        if (out.ohne.contains(b.id))
            out.weg[key] += b.betrag.cents();
        else if ((key == 1 || key == 2) && b.betrag.cents() > 0 && b.stornoVon == 0)
            ++out.ohneRechnung;
    }
    return out;
}

namespace {

// Only the plural text carries the %1 for the number; the singular one is returned as it stands.
QString anzahl(int n, const QString& eins, const QString& mehr)
{
    return n == 1 ? eins : mehr.arg(n);
}

} // namespace

QMap<QString, qint64> ausBuchungen(KontoGlobal* book, int zeitraum, QStringList* notes)
{
    QMap<QString, qint64> out;
    if (!book || !UStVA::isZeitraum(zeitraum))
        return out;
    const int jahr = book->getSteuerjahr();
    const QDate von = UStVA::beginn(zeitraum, jahr), bis = UStVA::ende(zeitraum, jahr);
    // Sales and input tax by the VAT keys of the bookings (money received
    // and paid, tax included): the bases cut to whole euros. Taxed on agreed
    // amounts, the invoices count on their own days instead of their payments.
    QMap<int, EuroType> keys;
    QStringList said;
    if (istSollversteuerung(book)) {
        const Sollumsaetze soll = sollumsaetze(book, von, bis);
        // Passes on the exclusions and additions of the invoices, so that the sums come from one
        // calculation whichever way the tax arises.
        keys = book->ustSummen(von, bis, soll.ohne, soll.dazu);
        // Leaves before any note is handed out, with the map still empty, so the caller sees the
        // failure instead of four zeros.
        if (!book->lastError().isEmpty())
            return out;
        said << (soll.rechnungen == 0
                     ? QStringLiteral("Versteuerung nach vereinbarten Entgelten: im Rechnungsbuch steht keine Rechnung dieses "
                                      "Zeitraums.")
                     : anzahl(soll.rechnungen,
                       QStringLiteral("Versteuerung nach vereinbarten Entgelten: eine Rechnung des Rechnungsbuchs ist mit "
                                      "ihrem Rechnungsdatum angesetzt"),
                       QStringLiteral("Versteuerung nach vereinbarten Entgelten: %1 Rechnungen des Rechnungsbuchs sind mit "
                                      "ihrem Rechnungsdatum angesetzt"))
                    + (soll.unbezahlt > 0 ? QStringLiteral(" (davon %1 noch nicht bezahlt).").arg(soll.unbezahlt)
                                          : QStringLiteral(".")));
        if (soll.ohneRechnung > 0)
            said << anzahl(soll.ohneRechnung,
                           QStringLiteral("Eine Einnahme des Kassenbuchs geht auf keine Rechnung des Rechnungsbuchs zurück; "
                                          "für sie ist der Tag der Zahlung als Tag der Leistung angesetzt."),
                           QStringLiteral("%1 Einnahmen des Kassenbuchs gehen auf keine Rechnung des Rechnungsbuchs zurück; "
                                          "für sie ist der Tag der Zahlung als Tag der Leistung angesetzt."))
                        + QStringLiteral(" Wurde eine Leistung in einem früheren Zeitraum erbracht, gehört ihre Umsatzsteuer "
                                         "in dessen Voranmeldung: bitte erfassen Sie die Rechnung dazu im Rechnungsbuch.");
        if (soll.teilzahlungen > 0)
            said << anzahl(soll.teilzahlungen,
                           QStringLiteral("Eine Zahlung des Kassenbuchs trägt die Nummer einer Rechnung als Beleg; sie ist "
                                          "mit dieser Rechnung versteuert, eine Anzahlung vor dem Rechnungsdatum im Zeitraum "
                                          "ihres Eingangs."),
                           QStringLiteral("%1 Zahlungen des Kassenbuchs tragen die Nummer einer Rechnung als Beleg; sie sind "
                                          "mit ihrer Rechnung versteuert, Anzahlungen vor dem Rechnungsdatum im Zeitraum "
                                          "ihres Eingangs."));
        if (soll.ohneSatz > 0)
            said << anzahl(soll.ohneSatz,
                           QStringLiteral("Eine Rechnung auf einem Konto ohne Steuersatz (z. B. innergemeinschaftliche "
                                          "Lieferung) ist mit dem Tag ihrer Zahlung angesetzt."),
                           QStringLiteral("%1 Rechnungen auf Konten ohne Steuersatz (z. B. innergemeinschaftliche "
                                          "Lieferungen) sind mit dem Tag ihrer Zahlung angesetzt."));
        if (soll.ohneDatum > 0)
            said << anzahl(soll.ohneDatum,
                           QStringLiteral("Eine Rechnung ohne Rechnungsdatum ist nicht angesetzt."),
                           QStringLiteral("%1 Rechnungen ohne Rechnungsdatum sind nicht angesetzt."));
    } else {
        keys = book->ustSummen(von, bis);
        if (!book->lastError().isEmpty())
            return out;
        // Taxed on amounts received, a paid invoice counts once its payment is booked.
        int ungebucht = 0;
        // These invoices are missing from the sums, which know only bookings. The other branch
        // needs no such count, since there an invoice counts without being booked.
        for (const Rechnungsbuch::Rechnung& r : Rechnungsbuch::alle(GetSteuerPtr(book->slot())))
            if (r.buchungId == 0 && r.bezahlt.isValid() && r.bezahlt >= von && r.bezahlt <= bis)
                ++ungebucht;
        if (ungebucht > 0)
            said << anzahl(ungebucht,
                           QStringLiteral("Eine in diesem Zeitraum bezahlte Rechnung ist noch nicht gebucht und fehlt in den "
                                          "Werten."),
                           QStringLiteral("%1 in diesem Zeitraum bezahlte Rechnungen sind noch nicht gebucht und fehlen in "
                                          "den Werten."))
                    + QStringLiteral(" Bitte verbuchen Sie zuerst die Rechnungen (Buchungshilfen > Rechnungen verbuchen).");
    }
    if (notes)
        *notes << said;
    // EU deliveries and input tax booked on its own account, by account.
    const UStVAZeitraum::Werte konten = UStVAZeitraum::werte(UStVAZeitraum::summen(book, von, bis));
    out.insert(QStringLiteral("81"), keys.value(81).cents() / 100 * 100);
    out.insert(QStringLiteral("86"), keys.value(86).cents() / 100 * 100);
    out.insert(QStringLiteral("41"), konten.kz41);
    out.insert(QStringLiteral("66"), keys.value(66).cents() + konten.kz66);
    return out;
}

// Returns how many lines received a value, -1 when the record, the book or a valid period is
// missing, and -2 when the figures could not be read. In both failures the record stays untouched.
int uebernahme(DatenBase* record, KontoGlobal* book, QStringList* notes)
{
    const Werte w = lesen(record);
    if (!record || !book || !UStVA::isZeitraum(w.zeitraum))
        return -1;
    const QMap<QString, qint64> werte = ausBuchungen(book, w.zeitraum, notes);
    // Figures that cannot be read change no line: zeros would be filed as if true.
    if (werte.isEmpty())
        return -2;
    // The lines the bookings give; the others stay as entered.
    int n = 0;
    // A line that comes out as 0 is emptied, so that the figure of an earlier takeover does not
    // stay behind; it is not part of the number returned.
    for (auto it = werte.constBegin(); it != werte.constEnd(); ++it) {
        Variable* var = record->getVar(variableOf(it.key().toLatin1().constData()), QString(), true);
        if (!var)
            continue;
        if (it.value() != 0) {
            var->setValue(DatenTyp(EuroType::fromCents(it.value())));
            ++n;
        } else {
            var->setValue(DatenTyp());
        }
    }
    // Needed even when n is 0, because emptied lines change the record too.
    record->SetSichernNoetig();
    return n;
}

// Puts the case of the file into a free slot for the time of the takeover, runs uebernahme on its
// cash book and removes it again. Any failure comes back as -1 with its reason in "fehler"; the -2
// of uebernahme does not reach the caller.
int uebernahmeAusDatei(DatenBase* record, const QString& path, QString* fehler, QStringList* notes)
{
    const auto refuse = [fehler](const QString& why) {
        if (fehler)
            *fehler = why;
        return -1;
    };
    const QString name = QDir::toNativeSeparators(path);
    CaseFile::LoadResult loaded = CaseFile::readCase(path);
    if (loaded.error != DB_ERROR(0) || !loaded.steuer)
        return refuse(QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(name));
    // Either sign is enough: the mode bit in the header of the file or the master record of the
    // books in the case.
    if (!(loaded.header.modi & quint32(PROGRAM_MODE::EUE))
        && !loaded.steuer->findDB(QStringLiteral("KONT[M]\\STAMM001")))
        return refuse(QStringLiteral("Die Datei %1 ist keine Einnahmen-Überschuss-Rechnung.").arg(name));
    const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
    if (!slot.isValid())
        return refuse(QStringLiteral("Die Datei %1 kann neben dem offenen Fall nicht gelesen werden.").arg(name));
    // The slot takes over the case here, so loaded.steuer must not be used below.
    kx_setSteuerPtr(slot, std::move(loaded.steuer));
    int n = -1;
    QString why, fehlerText;
    if (KontoGlobal* book = GetKontoGlobal(slot)) {
        // Taken from the return, not from the file: the period holds only month or quarter, so
        // books of another year would fill in figures that look right.
        const int jahr = jahrOf(record);
        if (book->getSteuerjahr() != jahr)
            why = QStringLiteral("Das Kassenbuch der Datei %1 gehört zum Jahr %2, diese Voranmeldung zum Jahr %3.")
                      .arg(name)
                      .arg(book->getSteuerjahr())
                      .arg(jahr);
        else if (book->buchungen().isEmpty() && !book->lastError().isEmpty())
            why = QStringLiteral("Das Kassenbuch der Datei %1 ist nicht lesbar: %2").arg(name, book->lastError());
        else
            n = uebernahme(record, book, notes);
        // Copied now, since the book is not to be used once its slot has been deleted.
        if (n == -2)
            fehlerText = book->lastError();
    } else {
        why = QStringLiteral("Die Datei %1 enthält kein Kassenbuch.").arg(name);
    }
    // The file's case goes again; the open case stays as it was.
    DeleteSteuerPtr(true, slot);
    GetKontoGlobal(slot);
    if (n == -2)
        why = QStringLiteral("Die Umsatzsteuerzahlen des Kassenbuchs der Datei %1 sind nicht lesbar: %2. Es wurde nichts "
                             "übernommen.")
                  .arg(name, fehlerText);
    // With a book at hand and no reason set, -1 came from uebernahme itself, for want of a period.
    if (n < 0 && why.isEmpty())
        why = QStringLiteral("Bitte wählen Sie zuerst den Voranmeldungszeitraum (Monat oder Quartal).");
    return n < 0 ? refuse(why) : n;
}

// Worked out from the fields as they stand now and not stored, so it follows each change of the
// lines.
qint64 vorauszahlung(const DatenBase* record)
{
    return UStVA::vorauszahlung(lesen(record).kennzahlen);
}

// An empty list means ready to file. The texts go to the user as they are, and initAbgabe, senden
// and the wizard share this one check.
QStringList fehlendes(const DatenBase* record)
{
    QStringList out;
    if (!record)
        return {QStringLiteral("Es ist keine Umsatzsteuer-Voranmeldung angelegt.")};
    if (isZM(record)) {
        const ZM z = lesenZM(record);
        for (const UStVA::Fehler& f : UStVA::pruefenZM(z.zeitraum, z.ustIdNr, z.zeilen))
            out << f.text;
        return out;
    }
    if (isLStA(record)) {
        const LStA l = lesenLStA(record);
        for (const UStVA::Fehler& f : UStVA::pruefenLStA(l.zeitraum, l.steuernummer, l.kennzahlen))
            out << f.text;
        return out;
    }
    const Werte w = lesen(record);
    for (const UStVA::Fehler& f : UStVA::pruefen(w.zeitraum, w.steuernummer, w.kennzahlen))
        out << f.text;
    return out;
}

// Adds the form to the list only when nothing is missing; otherwise the list stays as it was and
// each reason goes to the log.
bool initAbgabe(const DatenBase* record, declSlist<Identifikator>& ids)
{
    const QStringList missing = fehlendes(record);
    for (const QString& m : missing)
        kx_logWarning(QStringLiteral("Umsatzsteuer-Voranmeldung: %1").arg(m));
    if (!missing.isEmpty())
        return false;
    ids.push_back(new Identifikator(isZM(record) ? ZMFormNr : isLStA(record) ? LStAFormNr : FormNr, 0, BESITZER_STPFL, 1, 0));
    return true;
}

// The caller owns the object returned; both senders put it into a unique_ptr at once.
kltElsterTaxData* buildElsterData(const DatenBase* record)
{
    const Werte w = lesen(record);
    Steuer* steuer = caseOf(record);
    ProjektIndex slot = ProjektIndex::activeIndex();
    // The transmission data want the slot of the case, which the record does not know, so it is
    // searched by pointer. A record without a case uses the active slot.
    for (int i = 0; steuer && i < ProjektIndex::SlotCount; ++i)
        if (GetSteuerPtr(ProjektIndex(i)) == steuer)
            slot = ProjektIndex(i);
    kltElsterTaxData* data = nullptr;
    if (isZM(record)) {
        const ZM z = lesenZM(record);
        data = new kltElsterZMData(z.zeitraum, z.ustIdNr, z.zeilen, slot);
    } else if (isLStA(record)) {
        const LStA l = lesenLStA(record);
        data = new kltElsterLStAData(l.zeitraum, l.steuernummer, l.kennzahlen, slot);
    } else {
        data = new kltElsterUStVAData(w.zeitraum, w.steuernummer, w.kennzahlen, w.korrigiert, slot);
    }
    data->setJahr(jahrOf(record));
    return data;
}

DatenBase* recordOfPage(Steuer* steuer, const QString& dlgPath)
{
    if (!steuer)
        return nullptr;
    // Compares only the beginning, so that a page with an instance number such as "{2}" still
    // matches. Any page that is not one of the other two kinds is taken as a VAT return.
    const char* path = dlgPath.startsWith(QLatin1String(ZMNodePath))     ? ZMRecordPath
                       : dlgPath.startsWith(QLatin1String(LStANodePath)) ? LStARecordPath
                                                                         : RecordPath;
    const QList<DatenBase*> records = kxFormPaths::instancesOf(steuer, QLatin1String(path), kxRepeat::Instance);
    if (records.isEmpty())
        return nullptr;
    // "VA[M]\VA0010{2}": the second return of the case.
    const int open = dlgPath.lastIndexOf(QLatin1Char('{'));
    bool ok = false;
    // For "VA[M]\VA0010{2}" the text after the brace is "2}", without its last character "2",
    // which picks records.at(1). No brace, no number or one beyond the records leads to the last
    // record.
    const int n = open > 0 ? dlgPath.mid(open + 1).chopped(1).toInt(&ok) : 0;
    if (ok && n >= 1 && n <= records.size())
        return records.at(n - 1);
    return records.last();
}

// Takes the figures from the cash book of the active case or, when that is no cash-basis case,
// from a file the user picks. True means the takeover ran, even if it gave no values; cancelling
// and failures give false.
bool uebernehmen(QWidget* parent, DatenBase* record)
{
    if (!record) {
        kltMessageHinweis(parent, QStringLiteral("Bitte legen Sie zuerst eine Voranmeldung an und wählen Sie ihren Zeitraum."),
                          false, QStringLiteral("Umsatzsteuer-Voranmeldung"));
        return false;
    }
    Steuer* steuer = caseOf(record);
    // A null book is no error here but the sign to ask for a file.
    KontoGlobal* book = steuer && KLT::Project::isModiActive(PROGRAM_MODE::EUE)
                            ? GetKontoGlobal(ProjektIndex::activeIndex())
                            : nullptr;
    QStringList notes;
    int n = -1;
    QString quelle;
    if (!book) {
        // The books are kept in a cash-basis case of their own: the user names its file.
        if (!UStVA::isZeitraum(lesen(record).zeitraum)) {
            kltMessageHinweis(parent, QStringLiteral("Bitte wählen Sie zuerst den Voranmeldungszeitraum (Monat oder Quartal)."),
                              false, QStringLiteral("Umsatzsteuer-Voranmeldung"));
            return false;
        }
        const QString path = KltServices::Interaction::getOpenFileName(
            parent, QStringLiteral("Einnahmen-Überschuss-Rechnung mit dem Kassenbuch wählen"), QString(),
            QStringLiteral("Einnahmen-Überschuss-Rechnung (*.quoneur);;Alle Dateien (*)"));
        if (path.isEmpty())
            return false;
        QString fehler;
        n = uebernahmeAusDatei(record, path, &fehler, &notes);
        if (n < 0) {
            kltMessageError(parent, KltServices::literalText(fehler), false, QStringLiteral("Umsatzsteuer-Voranmeldung"));
            return false;
        }
        quelle = QStringLiteral(" der Datei %1").arg(KltServices::literalText(QFileInfo(path).fileName()));
    } else {
        n = uebernahme(record, book, &notes);
        if (n == -2) {
            kltMessageError(parent,
                            QStringLiteral("Die Umsatzsteuerzahlen des Kassenbuchs sind nicht lesbar: %1. Es wurde nichts "
                                           "übernommen.")
                                .arg(KltServices::literalText(book->lastError())),
                            false, QStringLiteral("Umsatzsteuer-Voranmeldung"));
            return false;
        }
    }
    // Only the missing period of the open case's own book is left at this point; the file branch
    // has already reported its failures and returned.
    if (n < 0) {
        kltMessageHinweis(parent, QStringLiteral("Bitte wählen Sie zuerst den Voranmeldungszeitraum (Monat oder Quartal)."),
                          false, QStringLiteral("Umsatzsteuer-Voranmeldung"));
        return false;
    }
    const QString zeitraum = UStVA::zeitraumText(lesen(record).zeitraum, jahrOf(record)) + quelle;
    QString text = n == 0   ? QStringLiteral("Die Buchungen für %1 ergeben keine Werte der Voranmeldung.").arg(zeitraum)
                   : n == 1 ? QStringLiteral("Es wurde ein Wert aus den Buchungen für %1 übernommen.").arg(zeitraum)
                            : QStringLiteral("Es wurden %1 Werte aus den Buchungen für %2 übernommen.").arg(n).arg(zeitraum);
    if (!notes.isEmpty()) {
        QString items;
        // The notes are escaped because the message is shown as markup and the list tags are added
        // around them.
        for (const QString& note : notes)
            items += QStringLiteral("<li>%1</li>").arg(note.toHtmlEscaped());
        text += QStringLiteral("<ul>%1</ul>").arg(items);
    }
    kltMessageHinweis(parent, text, false, QStringLiteral("Umsatzsteuer-Voranmeldung"));
    return true;
}

// Sends directly when a certificate is at hand and leaves the rest to the wizard. Incomplete
// returns are refused with the list of what is missing, before any certificate is asked for.
bool senden(QWidget* parent, DatenBase* record)
{
    const QStringList missing = fehlendes(record);
    if (!missing.isEmpty()) {
        QString items;
        for (const QString& m : missing)
            items += QStringLiteral("<li>%1</li>").arg(m.toHtmlEscaped());
        const QString was = isZM(record)     ? QStringLiteral("Zusammenfassende Meldung")
                            : isLStA(record) ? QStringLiteral("Lohnsteuer-Anmeldung")
                                             : QStringLiteral("Umsatzsteuer-Voranmeldung");
        kltMessageHinweis(parent, QStringLiteral("Die %1 kann noch nicht übermittelt werden:<ul>%2</ul>").arg(was, items),
                          false, was);
        return false;
    }
    kltElsterCertificate zertifikat = kltElsterCertificateInfo::getCertificate(false, -1, false);
    // The office takes returns only signed: without a certificate chosen the
    // filing wizard leads to one, as the menu's filing does.
    if (zertifikat.isEmpty())
        return sendenMitAssistent(parent, record);
    std::unique_ptr<kltElsterTaxData> data(buildElsterData(record));
    kltElsterTaxGui gui(parent);
    // A failed sending leaves the record as it was, without a ticket, so recordZumSenden still
    // offers the return.
    if (!gui.send(*data, zertifikat))
        return false;
    nachVersand(parent, record, *data, true);
    return true;
}

bool sendenMitAssistent(QWidget* parent, DatenBase* record)
{
    if (!record)
        return false;
    std::unique_ptr<kltElsterTaxData> data(buildElsterData(record));
    // The title must be read before the data move into the wizard, after which the pointer here is
    // empty.
    const QString titel = data->titel() + QStringLiteral(" per ELSTER übermitteln");
    QDialog frame(parent);
    frame.setWindowTitle(titel);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The wizard gets the check as a function, so it judges the record as it is at the time of the
    // call. The record must therefore outlive the dialog.
    auto* wizard = new KLT::ElsterabgabeWizard(QStringLiteral("ElsterAbgabe"), titel, std::move(data),
                                               [record] { return fehlendes(record); }, &frame);
    layout->addWidget(wizard);
    // The case notes the filing while the wizard still holds its answer.
    QPointer<QWidget> owner(parent);
    // The parent is held by a QPointer and arrives as null if it was destroyed meanwhile. The
    // report window is not opened on this path.
    QObject::connect(wizard, &KLT::ElsterabgabeWizard::wizardClosingSuccessfully, &frame, [owner, wizard, record] {
        nachVersand(owner, record, wizard->wizardData()->data(), false);
    });
    QObject::connect(wizard, &KLT::Wizard::finished, &frame, &QDialog::accept);
    QObject::connect(wizard, &KLT::Wizard::cancelled, &frame, &QDialog::reject);
    frame.resize(760, 520);
    wizard->start();
    // Reaching the end of the wizard is not enough: the return counts as sent only if the wizard's
    // data say so as well.
    return KltServices::Interaction::execDialog(&frame) == QDialog::Accepted && wizard->wizardData()->gesendet;
}

// Must run only after a successful sending, as it writes ticket and time without looking at the
// result. It then shows the report if asked to and, for a VAT return, has the period of the cash
// book locked.
void nachVersand(QWidget* parent, DatenBase* record, kltElsterTaxData& data, bool showReport)
{
    // The filing stays with the return; the record and its documents are
    // the transport's, in the case.
    const ElsterAPI::SendingResponseData antwort = data.getSendingResponse();
    // The three kinds keep the same two fields under their own prefix, so the prefix has to match
    // the class of the record.
    const QString prefix = isZM(record) ? QStringLiteral("zm40_") : isLStA(record) ? QStringLiteral("lsta_") : QStringLiteral("va10_");
    record->getVar(prefix + QStringLiteral("Ticket"), QString(), true)->setValue(DatenTyp(antwort.ticket));
    record->getVar(prefix + QStringLiteral("Uebermittelt"), QString(), true)
        ->setValue(DatenTyp(antwort.zeit.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    record->SetSichernNoetig();

    // The receipt: the transmission report of the office's answer.
    const QString bericht = antwort.sendebericht.getPath();
    PdfDokument doc(bericht, 0, 1, 0);
    if (showReport && doc.isValid()) {
        for (int kind = 0; kind < 3; ++kind)
            doc.setTitel(kind, QStringLiteral("Sendebericht ") + data.titel());
        auto* window = new kxDokumentVorschau(parent, {doc}, 18);
        // The window is shown without waiting and nobody here keeps its pointer, so it has to
        // delete itself on closing.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("ELSTER Sendebericht"));
        window->show();
    }
    if (isZM(record) || isLStA(record))
        return;
    const Werte w = lesen(record);
    // The cash book's period is locked when the bookings live in this case.
    const bool modeVa = !KLT::Project::isModiActive(PROGRAM_MODE::EUE);
    // The method is found by its name at run time. Renaming it or changing its parameters from
    // int, int, bool breaks the call without an error from the compiler.
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "festschreibungsdatumSetzenNachUstVA", Q_ARG(int, UStVA::monat(w.zeitraum)),
                                  Q_ARG(int, UStVA::quartal(w.zeitraum)), Q_ARG(bool, modeVa));
}

// Picks the return for a send command given on any page. On the page of a return it is that page's
// record; elsewhere it is the last VAT return without a ticket or, when each has one, simply the
// last.
DatenBase* recordZumSenden(Steuer* steuer, const QString& dlgPath)
{
    if (!steuer)
        return nullptr;
    // Cuts off the instance number for the comparison, so "VA[M]\VA0010{2}" equals the node path;
    // recordOfPage still gets the full path and needs the number.
    const QString node = dlgPath.section(QLatin1Char('{'), 0, 0);
    if (node == QLatin1String(NodePath) || node == QLatin1String(ZMNodePath) || node == QLatin1String(LStANodePath))
        return recordOfPage(steuer, dlgPath);
    const QList<DatenBase*> records = kxFormPaths::instancesOf(steuer, QLatin1String(RecordPath), kxRepeat::Instance);
    for (int i = records.size() - 1; i >= 0; --i)
        if (text(records.at(i), "va10_Ticket").isEmpty())
            return records.at(i);
    return records.isEmpty() ? nullptr : records.last();
}

} // namespace UStVAAbgabe

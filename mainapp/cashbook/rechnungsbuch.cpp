/*
 * Reads the invoice records of a case, books the paid ones into the cash book and exports their
 * customers. Lists, details, counts and bookings start from the records rechnungen() finds. An
 * invoice is due for booking while isOffen() holds; verbuchen() ends that by writing a booking id
 * into re_BuchungID, so a later run passes it over. assistent() puts the question and the result
 * message around verbuchen(). For the exports, kunden() merges the customer table with the names
 * on the invoices, a formatter turns the list into bytes, and schreiben() asks for the path and
 * writes them.
 */
#include <mainapp/cashbook/rechnungsbuch.h>

#include <mainapp/cashbook/rechnungsbuchstamm.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/formpaths.h>
#include <platform/core/varlist.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace Rechnungsbuch {

namespace {

const QString RecordPath = QStringLiteral("Kont_[M]\\Rebu0001_");
const QString Titel = QStringLiteral("Rechnungen verbuchen");

// A variable the record lacks reads as an empty text, the same as a blank one, so callers test
// only isEmpty().
QString text(const DatenBase* r, const char* name)
{
    const Variable* v = r->getVar(QLatin1String(name));
    return v ? v->toQString().trimmed() : QString();
}

// An invalid date stands for "not paid"; callers decide with isValid().
QDate bezahlt(const DatenBase* r)
{
    const Variable* v = r->getVar(QStringLiteral("re_Bezahlt"));
    return v && v->isNotEmptyValue() ? v->toZDate().toQDate() : QDate();
}

// Due for booking means paid, with an amount, and without a booking id above 0. offene() and
// verbuchen() share this test, so the number the user is asked about matches the invoices the loop
// takes up.
bool isOffen(const DatenBase* r)
{
    const Variable* b = r->getVar(QStringLiteral("re_Betrag"));
    const Variable* id = r->getVar(QStringLiteral("re_BuchungID"));
    return bezahlt(r).isValid() && b && b->isNotEmptyValue() && !(id && id->toInt() > 0);
}

// Without a case the list is empty, so the functions that loop over it need no null check of their
// own. The records come as non-const pointers because verbuchen() writes the booking id back into
// them.
QList<DatenBase*> rechnungen(Steuer* steuer)
{
    return steuer ? kxFormPaths::instancesOf(steuer, RecordPath, kxRepeat::Instance) : QList<DatenBase*>{};
}

} // namespace

QList<Rechnung> alle(Steuer* steuer)
{
    QList<Rechnung> out;
    for (const DatenBase* r : rechnungen(steuer)) {
        Rechnung x;
        x.nummer = text(r, "re_Nummer");
        if (const Variable* d = r->getVar(QStringLiteral("re_Datum")); d && d->isNotEmptyValue())
            x.datum = d->toZDate().toQDate();
        x.bezahlt = bezahlt(r);
        if (const Variable* b = r->getVar(QStringLiteral("re_Betrag")); b && b->isNotEmptyValue())
            x.betragCent = b->toEuro().cents();
        x.konto = text(r, "re_Konto");
        // A negative id is shown as 0, in line with isOffen(), which takes only ids above 0 as
        // booked.
        if (const Variable* id = r->getVar(QStringLiteral("re_BuchungID")))
            x.buchungId = qMax(0, id->toInt());
        // Records with no amount, or an amount of zero, are left out of the list, whatever else
        // they hold.
        if (x.betragCent != 0)
            out << x;
    }
    return out;
}

namespace {

// The number n of a record "...Rebu0001_{n}", 0 for none.
int recordId(const DatenBase* r)
{
    // The last pair of braces counts, as the number stands at the end of the path:
    // "Kont_[M]\Rebu0001_{12}" gives 12. Text that is no number gives 0 through toInt(), the same
    // answer as missing braces.
    const QString path = r->GetPath();
    const int open = path.lastIndexOf(QLatin1Char('{'));
    const int close = path.lastIndexOf(QLatin1Char('}'));
    return open >= 0 && close > open ? path.mid(open + 1, close - open - 1).toInt() : 0;
}

QString betragText(const DatenBase* r)
{
    const Variable* b = r->getVar(QStringLiteral("re_Betrag"));
    return b && b->isNotEmptyValue() ? moneyText(b->toEuro()) : QString();
}

QString datumText(const DatenBase* r, const char* name)
{
    const Variable* d = r->getVar(QLatin1String(name));
    return d && d->isNotEmptyValue() ? d->toZDate().toQDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

QList<Unbezahlt> unbezahlte(Steuer* steuer)
{
    QList<Unbezahlt> out;
    for (const DatenBase* r : rechnungen(steuer)) {
        const Variable* b = r->getVar(QStringLiteral("re_Betrag"));
        // A record without a usable number is left out, since details() could not find it again by
        // its id.
        if (bezahlt(r).isValid() || !b || !b->isNotEmptyValue() || recordId(r) <= 0)
            continue;
        QStringList parts;
        // The " vom " belongs to the day and goes with it, so an invoice without a date shows its
        // number alone.
        parts << text(r, "re_Nummer") + (datumText(r, "re_Datum").isEmpty() ? QString() : QStringLiteral(" vom ") + datumText(r, "re_Datum"));
        if (!text(r, "re_Kunde").isEmpty())
            parts << text(r, "re_Kunde");
        parts << betragText(r);
        out << Unbezahlt{recordId(r), parts.join(QStringLiteral(", "))};
    }
    return out;
}

QString details(Steuer* steuer, int id)
{
    for (const DatenBase* r : rechnungen(steuer)) {
        if (recordId(r) != id)
            continue;
        // A row without a value vanishes altogether, so the table has no empty lines. Only the
        // value is escaped; the labels are fixed texts of this function.
        const auto row = [](const QString& label, const QString& value) {
            return value.isEmpty() ? QString()
                                   : QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(label, KltServices::literalText(value));
        };
        const QString paid = datumText(r, "re_Bezahlt");
        return QStringLiteral("<table>") + row(QStringLiteral("Rechnung:"), text(r, "re_Nummer"))
               + row(QStringLiteral("vom:"), datumText(r, "re_Datum")) + row(QStringLiteral("Kunde:"), text(r, "re_Kunde"))
               + row(QStringLiteral("Betrag:"), betragText(r))
               + row(QStringLiteral("Bezahlt:"), paid.isEmpty() ? QStringLiteral("noch offen") : QStringLiteral("am ") + paid)
               + QStringLiteral("</table>");
    }
    return QString();
}

QString erloeskonto(const Rechnung& r, KontoGlobal* book)
{
    // The account named on the invoice wins over the chart. Otherwise SKR04 gives 4400, and any
    // other chart, or no book at all, gives 8400. verbuchen() makes the same choice itself, so a
    // change here has to be made there too.
    if (!r.konto.isEmpty())
        return r.konto;
    const bool skr04 = book && book->getKontenplanName().compare(QLatin1String("SKR04"), Qt::CaseInsensitive) == 0;
    return skr04 ? QStringLiteral("4400") : QStringLiteral("8400");
}

int offene(Steuer* steuer)
{
    int n = 0;
    for (const DatenBase* r : rechnungen(steuer))
        n += isOffen(r) ? 1 : 0;
    return n;
}

int verbuchen(Steuer* steuer, KontoGlobal* book, QStringList* refused)
{
    // Without a book nothing is booked, and refused stays as it was.
    if (!book)
        return 0;
    const bool skr04 = book->getKontenplanName().compare(QLatin1String("SKR04"), Qt::CaseInsensitive) == 0;
    // Taken once before the loop, so bookings added in this run do not count as part payments of
    // later invoices.
    const QList<KontoBuchung> booked = book->buchungen();
    int n = 0;
    for (DatenBase* r : rechnungen(steuer)) {
        if (!isOffen(r))
            continue;
        // Parts of it the user booked by hand with the invoice's number as
        // their document are paid already; what is left is booked.
        const QString nummer = text(r, "re_Nummer");
        qint64 teile = 0;
        int letzterTeil = 0;
        for (const KontoBuchung& k : booked)
            if (!nummer.isEmpty() && k.stornoVon == 0 && !k.storniert && k.betrag.cents() > 0
                && k.beleg.trimmed().compare(nummer, Qt::CaseInsensitive) == 0) {
                teile += k.betrag.cents();
                letzterTeil = k.id;
            }
        // isOffen() has already made sure that re_Betrag is there and filled. Example: an invoice
        // of 595,00 with parts of 200,00 and 300,00 booked by hand leaves 59500 - 50000 = 9500
        // cents, so 95,00 is booked.
        const qint64 rest = r->getVar(QStringLiteral("re_Betrag"))->toEuro().cents() - teile;
        if (rest <= 0) {
            // Paid in full by hand: the record takes the id of the last matching part, which makes
            // it count as booked without a new booking. It does not add to the number returned.
            r->getVar(QStringLiteral("re_BuchungID"), QString(), true)->setValue(DatenTyp(letzterTeil));
            r->SetSichernNoetig();
            continue;
        }
        KontoBuchung b;
        b.datum = bezahlt(r);
        b.betrag = EuroType::fromCents(rest);
        b.konto = text(r, "re_Konto").isEmpty() ? (skr04 ? QStringLiteral("4400") : QStringLiteral("8400")) : text(r, "re_Konto");
        b.gegenkonto = skr04 ? QStringLiteral("1800") : QStringLiteral("1200");
        // Both texts go into one arg() call, which replaces in a single pass; chained calls would
        // also replace a "%2" that happens to stand in the invoice number.
        b.text = QStringLiteral("Rechnung %1, %2").arg(nummer, text(r, "re_Kunde"));
        // The invoice number as document ties the booking to the invoice, in the same field the
        // search for parts above compares.
        b.beleg = nummer;
        const int id = book->addBuchung(b);
        // A refused invoice keeps its record unchanged, so it stays due and is tried again in the
        // next run. The reason is read at once, before another booking can replace it.
        if (id <= 0) {
            if (refused)
                *refused << QStringLiteral("Rechnung %1: %2").arg(text(r, "re_Nummer"), book->lastError());
            continue;
        }
        r->getVar(QStringLiteral("re_BuchungID"), QString(), true)->setValue(DatenTyp(id));
        r->SetSichernNoetig();
        ++n;
    }
    return n;
}

int assistent(QWidget* parent, Steuer* steuer, KontoGlobal* book)
{
    const int offen = offene(steuer);
    // A missing book gets the same message as a case with nothing due, so verbuchen() is reached
    // only with a book.
    if (!book || offen == 0) {
        kltMessageHinweis(parent, QStringLiteral("Es sind keine bezahlten Rechnungen zu verbuchen."), false, Titel);
        return 0;
    }
    kltMessageQuestion ask(parent,
                           offen == 1 ? QStringLiteral("Eine bezahlte Rechnung ist noch nicht gebucht. Jetzt verbuchen?")
                                      : QStringLiteral("%1 bezahlte Rechnungen sind noch nicht gebucht. Jetzt verbuchen?").arg(offen),
                           false, Titel);
    if (!ask.isYes())
        return 0;
    QStringList refused;
    const int n = verbuchen(steuer, book, &refused);
    // The number can be lower than the one asked about, even 0, when invoices were refused or
    // already covered by parts booked by hand.
    QString meldung = n == 1 ? QStringLiteral("Es wurde eine Rechnung verbucht.")
                             : QStringLiteral("Es wurden %1 Rechnungen verbucht.").arg(n);
    if (!refused.isEmpty()) {
        QString items;
        // The message is built as HTML, and the reasons carry customer data such as the invoice
        // number, so they are escaped before they go into the list.
        for (const QString& r : refused)
            items += QStringLiteral("<li>%1</li>").arg(r.toHtmlEscaped());
        meldung += QStringLiteral("<p>Nicht verbucht:</p><ul>%1</ul>").arg(items);
    }
    kltMessageHinweis(parent, meldung, false, Titel);
    return n > 0 ? 1 : 0;
}

QList<Kunde> kunden(Steuer* steuer)
{
    QList<Kunde> out;
    // Customers of the table come in with no invoices, and the second loop adds counts and sums.
    // One without invoices therefore stays in the list with zeros.
    for (const KundenEintrag& k : kundenTabelle(steuer)) {
        Kunde x;
        x.name = k.name.simplified();
        x.nummer = k.nummer;
        x.zusatz = k.zusatz;
        x.strasse = k.strasse;
        x.plz = k.plz;
        x.ort = k.ort;
        x.land = k.land;
        x.email = k.email;
        x.telefon = k.telefon;
        // A name the table holds twice (two numbers) is one customer for its invoices.
        const bool known = std::any_of(out.cbegin(), out.cend(), [&](const Kunde& o) {
            return o.name.compare(x.name, Qt::CaseInsensitive) == 0 && o.nummer == x.nummer;
        });
        if (!known)
            out << x;
    }
    for (const DatenBase* r : rechnungen(steuer)) {
        // simplified() also folds blanks inside the name, here as for the table above, so "Galerie
        // Nord" and "galerie nord" meet as one customer.
        const QString name = text(r, "re_Kunde").simplified();
        if (name.isEmpty())
            continue;
        // The first match takes the invoice. Where the table has one name under two numbers, all
        // its invoices count for the entry that stands first.
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const Kunde& k) { return k.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (it == out.end()) {
            // The values go by position into name, rechnungen, summeCent and letzteRechnung, so
            // these must remain the first four fields of Kunde, in this order.
            out.append(Kunde{name, 0, 0, QDate()});
            // append() may move the list's storage, so the iterator is fetched anew before it is
            // used below.
            it = out.end() - 1;
        }
        // Paid and unpaid invoices count alike. One without an amount or a day still adds to the
        // number, but not to the sum or the last day.
        ++it->rechnungen;
        if (const Variable* b = r->getVar(QStringLiteral("re_Betrag")); b && b->isNotEmptyValue())
            it->summeCent += b->toEuro().cents();
        if (const Variable* d = r->getVar(QStringLiteral("re_Datum")); d && d->isNotEmptyValue()) {
            const QDate day = d->toZDate().toQDate();
            if (day.isValid() && (!it->letzteRechnung.isValid() || day > it->letzteRechnung))
                it->letzteRechnung = day;
        }
    }
    return out;
}

namespace {

QString csvCell(QString cell)
{
    // No formula from outside text reaches a spreadsheet.
    if (!cell.isEmpty() && QStringLiteral("=+-@").contains(cell.at(0)))
        cell.prepend(QLatin1Char('\''));
    // Quoting comes after the apostrophe, so that it ends up inside the quotes: =1;2 becomes
    // "'=1;2". Quotes within the cell are doubled, as CSV readers expect.
    if (cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n')))
        cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return cell;
}

QString vcardText(QString text)
{
    // The backslash has to be first; later it would double the backslashes the other replacements
    // put in, and a comma would come out as "\\," instead of "\,".
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char(','), QStringLiteral("\\,"))
        .replace(QLatin1Char(';'), QStringLiteral("\\;"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

bool schreiben(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
               const QByteArray& bytes, QString* path)
{
    *path = KltServices::Interaction::getSaveFileName(
        parent, title, QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(suggested),
        filter);
    // An empty path means the user cancelled the dialog; callers get false without an error
    // message.
    if (path->isEmpty())
        return false;
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed
    // write leaves an existing file of that name as it was. The checks run in order, and commit()
    // is reached only after all bytes were taken.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        kltMessageError(parent, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                                    .arg(KltServices::literalText(QDir::toNativeSeparators(*path)), KltServices::literalText(file.errorString())),
                        false, QStringLiteral("Fehler"));
        return false;
    }
    return true;
}

} // namespace

QByteArray kundenCsv(const QList<Kunde>& kunden)
{
    // The headings must stay in step with the loop below: four columns written one by one, then
    // the eight of the inner list in its order.
    QString out = QStringLiteral("Kunde;Rechnungen;Rechnungsbetrag;Letzte Rechnung;Kundennummer;Zusatz;Straße;PLZ;Ort;Land;"
                                 "E-Mail;Telefon\r\n");
    for (const Kunde& k : kunden) {
        // Count, sum and day are made here and need no quoting. csvCell() would also turn a
        // negative sum into text by its leading apostrophe.
        out += csvCell(k.name) + QLatin1Char(';') + QString::number(k.rechnungen) + QLatin1Char(';')
               + EuroType::fromCents(k.summeCent).getText(2, 0) + QLatin1Char(';')
               + (k.letzteRechnung.isValid() ? k.letzteRechnung.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        // Each separator comes before its cell, as the day above ends without one. A phone number
        // such as +49 30 gets the apostrophe as well.
        for (const QString& cell : {k.nummer, k.zusatz, k.strasse, k.plz, k.ort, k.land, k.email, k.telefon})
            out += QLatin1Char(';') + csvCell(cell);
        out += QStringLiteral("\r\n");
    }
    // The byte-order mark lets spreadsheets recognise UTF-8; without it some would show the "ß" of
    // the headings and umlauts in names wrongly.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray kundenVCard(const QList<Kunde>& kunden)
{
    QString out;
    for (const Kunde& k : kunden) {
        // One arg() fills every %1, so the same name serves as FN, as the first part of N and as
        // ORG. vCard lines end in CR LF.
        out += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%1\r\nN:%1;;;;\r\nORG:%1\r\n").arg(vcardText(k.name));
        if (!k.strasse.isEmpty() || !k.plz.isEmpty() || !k.ort.isEmpty() || !k.land.isEmpty())
            // Post office box, extended address, street, locality, region, postcode, country.
            out += QStringLiteral("ADR;TYPE=WORK:;%1;%2;%3;;%4;%5\r\n")
                       .arg(vcardText(k.zusatz), vcardText(k.strasse), vcardText(k.ort), vcardText(k.plz), vcardText(k.land));
        if (!k.email.isEmpty())
            out += QStringLiteral("EMAIL;TYPE=INTERNET:%1\r\n").arg(vcardText(k.email));
        if (!k.telefon.isEmpty())
            out += QStringLiteral("TEL;TYPE=WORK,VOICE:%1\r\n").arg(vcardText(k.telefon));
        out += QStringLiteral("NOTE:Kunde aus dem Rechnungsbuch\\, %1 Rechnung(en)\r\nEND:VCARD\r\n").arg(k.rechnungen);
    }
    return out.toUtf8();
}

namespace {

// The customers of the invoice book written to a file the user chooses, with
// the count and the file named afterwards; hint says what to do with it.
void exportKunden(QWidget* parent, Steuer* steuer, const QString& title, const QString& fileName, const QString& filter,
                  QByteArray (*format)(const QList<Kunde>&), const QString& hint)
{
    const QList<Kunde> list = kunden(steuer);
    // Checked before the dialog, so the user is not asked for a file that would hold no customer.
    if (list.isEmpty()) {
        kltMessageHinweis(parent, QStringLiteral("Im Rechnungsbuch dieses Falls stehen keine Kunden."), false,
                          QStringLiteral("Hinweis"));
        return;
    }
    QString path;
    // Cancelling and failing both end here without a further message, since schreiben() has
    // already reported a failure.
    if (!schreiben(parent, title, fileName, filter, format(list), &path))
        return;
    // The path is filled in last, so a "%" followed by a digit in a folder name is not taken for a
    // placeholder.
    kltMessageHinweis(parent,
                      QStringLiteral("%1 Kunden wurden in die Datei %2 geschrieben. ")
                              .arg(list.size())
                              .arg(KltServices::literalText(QDir::toNativeSeparators(path)))
                          + hint,
                      false, QStringLiteral("Hinweis"));
}

} // namespace

void exportKundenFuerSerienbriefe(QWidget* parent, Steuer* steuer)
{
    exportKunden(parent, steuer, QStringLiteral("Kunden für Serienbriefe speichern"), QStringLiteral("Kunden.csv"),
                 QStringLiteral("CSV-Dateien (*.csv)"), kundenCsv,
                 QStringLiteral("Wählen Sie sie in Ihrer Textverarbeitung als Datenquelle des Serienbriefs."));
}

void exportKundenAlsKontakte(QWidget* parent, Steuer* steuer)
{
    exportKunden(parent, steuer, QStringLiteral("Kunden für das Adressprogramm speichern"), QStringLiteral("Kunden.vcf"),
                 QStringLiteral("Kontaktdateien (*.vcf)"), kundenVCard,
                 QStringLiteral("Öffnen oder importieren Sie die Datei in Ihrem Adressprogramm."));
}

} // namespace Rechnungsbuch

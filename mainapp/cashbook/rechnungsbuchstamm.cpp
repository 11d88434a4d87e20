/*
 * Imports customers or articles from a CSV file into the invoice book and reads both tables back
 * as plain structs. A column table describes each kind: which headings name a field and how its
 * cells are checked. The import runs in two passes over the file: the first turns rows into
 * checked values and stops at the first bad cell, the second matches those values to stored
 * records, writes what differs and tallies the outcome. The dialog function around it picks the
 * file, hands over its bytes and turns the tallies or the error into a message.
 */
#include <mainapp/cashbook/rechnungsbuchstamm.h>

#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/germanamount.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/core/varlist.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxnaviview.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVector>

#include <cmath>

namespace Rechnungsbuch {

namespace {

// Both are prefixes: the instance part of a record's path comes from kxFormPaths, which gets them
// for listing records and for finding the next free path.
const QString KundenPfad = QStringLiteral("Kont_[M]\\Rebk0001_");
const QString ArtikelPfad = QStringLiteral("Kont_[M]\\Reba0001_");

// Chooses the check a cell goes through in importiereCsv and the map it lands in: Betrag becomes
// cents, Satz a per cent figure, while Konto is checked as digits but kept as text.
enum class Wert { Text, Betrag, Satz, Konto };

// A column of the file: the field it fills, the names a heading may give
// it (compared by normalName) and what it holds.
struct Spalte {
    const char* feld;
    QStringList namen;
    Wert wert;
    const char* titel;  // the column as the user's messages name it
};

// The order matters: importiereCsv takes index 0 as the name and index 1 as the number when it
// matches records, so new columns belong after these two. The heading names must be written the
// way normalName returns them, because they are compared exactly; "Kd-Nr" as an entry here would
// never match. The lists are static, so the returned reference stays valid.
const QList<Spalte>& spalten(Stammdaten art)
{
    // The first column is the entry's name, which every row must have.
    static const QList<Spalte> kunden = {
        {"rk_Name", {"name", "firma", "kunde", "kundenname", "namefirma", "firmenname", "name1"}, Wert::Text, "Name"},
        {"rk_Nummer", {"kundennummer", "kundennr", "kdnr", "nummer", "nr"}, Wert::Text, "Kundennummer"},
        {"rk_Zusatz", {"zusatz", "namenszusatz", "ansprechpartner", "name2"}, Wert::Text, "Zusatz"},
        {"rk_Strasse", {"strasse", "strasseundhausnummer", "strassehausnummer", "anschrift", "adresse"}, Wert::Text,
         "Straße"},
        {"rk_Plz", {"plz", "postleitzahl"}, Wert::Text, "PLZ"},
        {"rk_Ort", {"ort", "stadt", "wohnort"}, Wert::Text, "Ort"},
        {"rk_Land", {"land", "staat"}, Wert::Text, "Land"},
        {"rk_Email", {"email", "mail", "emailadresse"}, Wert::Text, "E-Mail"},
        {"rk_Telefon", {"telefon", "tel", "telefonnummer"}, Wert::Text, "Telefon"},
        {"rk_UstId", {"ustidnr", "ustid", "umsatzsteuerid", "umsatzsteueridentifikationsnummer"}, Wert::Text,
         "USt-IdNr."},
    };
    static const QList<Spalte> artikel = {
        {"ra_Bezeichnung", {"bezeichnung", "artikel", "artikelbezeichnung", "beschreibung", "leistung", "name"},
         Wert::Text, "Bezeichnung"},
        {"ra_Nummer", {"artikelnummer", "artikelnr", "artnr", "nummer", "nr"}, Wert::Text, "Artikelnummer"},
        {"ra_Einheit", {"einheit", "mengeneinheit"}, Wert::Text, "Einheit"},
        {"ra_Preis", {"preis", "einzelpreis", "nettopreis", "preisnetto", "einzelpreisnetto", "vkpreis", "verkaufspreis"},
         Wert::Betrag, "Preis"},
        {"ra_Steuersatz",
         {"steuersatz", "steuersatzin", "ust", "ustsatz", "mwst", "mwstsatz", "umsatzsteuer", "umsatzsteuersatz"},
         Wert::Satz, "Steuersatz"},
        {"ra_Konto", {"erlöskonto", "erloeskonto", "konto"}, Wert::Konto, "Erlöskonto"},
    };
    return art == Stammdaten::Kunden ? kunden : artikel;
}

// A heading's name as the columns are known: small letters and digits
// only, "ß" as "ss" ("E-Mail" "email", "Kunden-Nr." "kundennr").
QString normalName(QString name)
{
    // "Straße und Hausnummer" becomes "strasseundhausnummer" and "Steuersatz in %" becomes
    // "steuersatzin". Umlauts are letters and stay, which is why "erlöskonto" and "erloeskonto"
    // are both listed. A cell of signs only gives an empty name.
    name = name.toLower().replace(QChar(0xDF), QStringLiteral("ss"));
    QString out;
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

QString text(const DatenBase* r, const char* name)
{
    // A missing variable and an empty one both give an empty string, so callers need not tell them
    // apart.
    const Variable* v = r->getVar(QLatin1String(name));
    return v && v->isNotEmptyValue() ? v->toQString().trimmed() : QString();
}

// Names and numbers are compared without case and surplus blanks.
QString schluessel(const QString& s)
{
    // " Müller  GmbH" and "müller gmbh" give the same key. Use it for comparing only; what is
    // stored keeps its own spelling.
    return s.simplified().toCaseFolded();
}

// "12,50", "1.234,56", "12" (the book's German form, a trailing "€" or
// "EUR" allowed) or "12.50" (one point and one or two decimals, as some
// programs write) in cents.
bool preis(const QString& cell, qint64& cents)
{
    // The German reading goes first. The point form below takes at most two decimals, so "1.234"
    // can never pass there as 1 euro 23.
    if (KLT::isGermanAmount(cell, cents))
        return true;
    // The sign has its own group so that it survives a zero before the point: "-0.50" has 0 euros,
    // and the minus would be lost if it were read with them.
    static const QRegularExpression point(QStringLiteral("^(-?)(\\d+)\\.(\\d{1,2})\\s*(?:€|EUR)?$"));
    const QRegularExpressionMatch m = point.match(cell.trimmed());
    if (!m.hasMatch())
        return false;
    bool ok = false;
    // The conversion fails for more digits than 64 bits hold, and the upper bound keeps the
    // multiplication by 100 below from overflowing.
    const qint64 euro = m.captured(2).toLongLong(&ok);
    if (!ok || euro > 999999999999LL)
        return false;
    // A single decimal means tens of cents: in "12.5" the "5" is filled up to "50", which gives 12
    // * 100 + 50 = 1250 cents.
    const qint64 cent = m.captured(3).leftJustified(2, QLatin1Char('0')).toLongLong();
    cents = (euro * 100 + cent) * (m.captured(1).isEmpty() ? 1 : -1);
    return true;
}

// "19", "7,0", "19 %", "10.7" in per cent, 0 to 100.
bool satz(const QString& cell, double& rate)
{
    QString t = cell.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    t = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    // The pattern admits no sign, so negative rates fail here. "100.5" still fits it and is turned
    // down by the range check at the end.
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}(\\.\\d{1,2})?$"));
    if (!number.match(t).hasMatch())
        return false;
    rate = t.toDouble();
    return rate >= 0 && rate <= 100;
}

// One row of the file, checked: the value of each column it fills.
struct Zeile {
    // A field without an entry in any of the maps had an empty cell or no column in the file; the
    // import then leaves the stored value as it is.
    int line = 0;
    QHash<QString, QString> texte;  // field -> text (texts and accounts)
    QHash<QString, qint64> betraege;
    QHash<QString, double> saetze;
};

int instanceId(const DatenBase* r)
{
    const QString path = r->GetPath();
    const int open = path.lastIndexOf(QLatin1Char('{'));
    const int close = path.lastIndexOf(QLatin1Char('}'));
    return open >= 0 && close > open ? path.mid(open + 1, close - open - 1).toInt() : 0;
}

// Sets the field when the value is another; true when it changed.
bool setzen(DatenBase* r, const QString& feld, const DatenTyp& value, bool same)
{
    // The caller decides what counts as the same, since texts, amounts and rates are each compared
    // differently.
    if (same)
        return false;
    r->getVar(feld, QString(), true)->setValue(value);
    return true;
}

} // namespace

QString stammPfad(Stammdaten art)
{
    return art == Stammdaten::Kunden ? KundenPfad : ArtikelPfad;
}

// Without a case the table is empty. The entries come in the order in which instancesOf delivers
// the records.
QList<KundenEintrag> kundenTabelle(Steuer* steuer)
{
    QList<KundenEintrag> out;
    if (!steuer)
        return out;
    for (const DatenBase* r : kxFormPaths::instancesOf(steuer, KundenPfad, kxRepeat::Instance)) {
        KundenEintrag k;
        k.name = text(r, "rk_Name");
        // A record without a name is no entry of the table. The import keeps to the same rule and
        // refuses rows without one.
        if (k.name.isEmpty())
            continue;
        k.nummer = text(r, "rk_Nummer");
        k.zusatz = text(r, "rk_Zusatz");
        k.strasse = text(r, "rk_Strasse");
        k.plz = text(r, "rk_Plz");
        k.ort = text(r, "rk_Ort");
        k.land = text(r, "rk_Land");
        k.email = text(r, "rk_Email");
        k.telefon = text(r, "rk_Telefon");
        k.ustId = text(r, "rk_UstId");
        out << k;
    }
    return out;
}

// Built like kundenTabelle, with the designation in the part of the name: records lacking it are
// left out.
QList<ArtikelEintrag> artikelTabelle(Steuer* steuer)
{
    QList<ArtikelEintrag> out;
    if (!steuer)
        return out;
    for (const DatenBase* r : kxFormPaths::instancesOf(steuer, ArtikelPfad, kxRepeat::Instance)) {
        ArtikelEintrag a;
        a.bezeichnung = text(r, "ra_Bezeichnung");
        if (a.bezeichnung.isEmpty())
            continue;
        a.nummer = text(r, "ra_Nummer");
        a.einheit = text(r, "ra_Einheit");
        // The flag, not the amount, tells whether there is a price: an article stored with 0,00
        // has preisCent 0 and hatPreis true, one without a price has 0 and false. The rate below
        // works the same way.
        if (const Variable* p = r->getVar(QStringLiteral("ra_Preis")); p && p->isNotEmptyValue()) {
            a.preisCent = p->toEuro().cents();
            a.hatPreis = true;
        }
        if (const Variable* s = r->getVar(QStringLiteral("ra_Steuersatz")); s && s->isNotEmptyValue()) {
            a.steuersatz = s->toDouble();
            a.hatSatz = true;
        }
        a.konto = text(r, "ra_Konto");
        out << a;
    }
    return out;
}

// Each early return carries a German text in result.error, and that text is what makes ok() false.
// For a fault in a row, result.line gives its place in the file as well.
StammImport importiereCsv(Steuer* steuer, Stammdaten art, const QByteArray& bytes)
{
    StammImport result;
    const bool kunden = art == Stammdaten::Kunden;
    const QList<Spalte>& known = spalten(art);
    const QString nameTitel = QString::fromUtf8(known.first().titel);
    if (!steuer) {
        result.error = QStringLiteral("Es ist kein Fall geöffnet.");
        return result;
    }
    // The two lists run in parallel: lines holds the file's line for the row at the same index,
    // which can differ from the index, and error messages quote it.
    QList<QStringList> rows;
    QList<int> lines;
    if (!KLT::BankCsvReader::rows(bytes, rows, lines, result.encoding, result.error))
        return result;

    // The heading: the first row naming the entry's name column.
    int heading = -1;
    // Holds for each known column its position in the file's rows, -1 for a column the file does
    // not have.
    QVector<int> columnOf(known.size(), -1);
    for (int i = 0; i < rows.size() && heading < 0; ++i) {
        // Starts afresh for every row, so that a chance match in a title line above the heading
        // does not carry over.
        QVector<int> found(known.size(), -1);
        QStringList unused;
        for (int c = 0; c < rows.at(i).size(); ++c) {
            const QString name = normalName(rows.at(i).at(c));
            bool taken = false;
            // A known column takes the first cell that names it. With both "Artikel" and
            // "Bezeichnung" in the heading, the left one fills ra_Bezeichnung and the other is
            // reported as not read.
            for (int k = 0; k < known.size() && !taken && !name.isEmpty(); ++k)
                if (found[k] < 0 && known.at(k).namen.contains(name)) {
                    found[k] = c;
                    taken = true;
                }
            if (!taken && !rows.at(i).at(c).trimmed().isEmpty())
                unused << rows.at(i).at(c).trimmed();
        }
        // Only the name column decides. Rows above the heading are passed over, so a file may
        // begin with title lines.
        if (found.first() >= 0) {
            heading = i;
            columnOf = found;
            result.nichtGelesen = unused;
        }
    }
    if (heading < 0) {
        result.error = rows.isEmpty()
                           ? QStringLiteral("Die Datei ist leer.")
                           : QStringLiteral("Die Datei hat keine Kopfzeile mit der Spalte \"%1\" (die Spalten werden durch "
                                            "\";\" getrennt). Ist es eine Datei mit %2?")
                                 .arg(kunden ? QStringLiteral("Name") : QStringLiteral("Bezeichnung"),
                                      kunden ? QStringLiteral("Kunden") : QStringLiteral("Artikeln"));
        return result;
    }

    // Every row is checked before anything is stored.
    QList<Zeile> zeilen;
    for (int i = heading + 1; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        // Gives an empty string both for a column the file lacks and for a row that ends before
        // that column, so short rows are no error.
        const auto cell = [&](int k) {
            const int c = columnOf.at(k);
            return c >= 0 && c < row.size() ? row.at(c).simplified() : QString();
        };
        // All cells count here, also those of columns not read. A row with text only in such a
        // column is therefore not blank and fails at the name check below.
        bool empty = true;
        for (const QString& f : row)
            empty = empty && f.trimmed().isEmpty();
        if (empty)
            continue;
        Zeile z;
        z.line = lines.value(i);
        const auto fail = [&](const QString& what) {
            result.error = QStringLiteral("Zeile %1: %2").arg(z.line).arg(what);
            result.line = z.line;
        };
        if (cell(0).isEmpty()) {
            fail(QStringLiteral("Die Spalte \"%1\" ist leer.").arg(nameTitel));
            return result;
        }
        for (int k = 0; k < known.size(); ++k) {
            const QString value = cell(k);
            // An empty cell is skipped instead of stored as empty, so an import can fill or change
            // a field but never clear it.
            if (value.isEmpty())
                continue;
            const Spalte& s = known.at(k);
            const QString feld = QString::fromLatin1(s.feld);
            const QString titel = QString::fromUtf8(s.titel);
            switch (s.wert) {
            case Wert::Text:
                z.texte.insert(feld, value);
                break;
            case Wert::Betrag: {
                // Kept as whole cents, so that the later comparison with the stored price is
                // exact.
                qint64 cents = 0;
                if (!preis(value, cents)) {
                    fail(QStringLiteral("In der Spalte \"%1\" steht \"%2\", kein Betrag wie \"12,50\".").arg(titel, value));
                    return result;
                }
                z.betraege.insert(feld, cents);
                break;
            }
            case Wert::Satz: {
                double rate = 0;
                if (!satz(value, rate)) {
                    fail(QStringLiteral("In der Spalte \"%1\" steht \"%2\", kein Steuersatz wie \"19\" oder \"7 %\".")
                             .arg(titel, value));
                    return result;
                }
                z.saetze.insert(feld, rate);
                break;
            }
            case Wert::Konto: {
                // Four to eight digits and nothing else. The account stays text, so a leading zero
                // is not lost.
                static const QRegularExpression digits(QStringLiteral("^\\d{4,8}$"));
                if (!digits.match(value).hasMatch()) {
                    fail(QStringLiteral("In der Spalte \"%1\" steht \"%2\", keine Kontonummer wie \"8400\".").arg(titel, value));
                    return result;
                }
                z.texte.insert(feld, value);
                break;
            }
            }
        }
        zeilen << z;
    }

    // Known entries by number, else by name; each file row counted once per entry.
    const QString pfad = stammPfad(art);
    const QString nameFeld = QString::fromLatin1(known.at(0).feld);
    const QString nummerFeld = QString::fromLatin1(known.at(1).feld);
    // Read once and extended by each record added below. A later row with the same number thus
    // finds the entry an earlier row created and does not create a second one.
    QList<DatenBase*> records = kxFormPaths::instancesOf(steuer, pfad, kxRepeat::Instance);
    enum class Stand { Neu, Geaendert, Unveraendert };
    // One state per record, not per row, because several rows may lead to the same entry.
    QHash<DatenBase*, Stand> stand;
    QList<DatenBase*> order;
    for (const Zeile& z : zeilen) {
        const QString nummer = schluessel(z.texte.value(nummerFeld));
        const QString name = schluessel(z.texte.value(nameFeld));
        DatenBase* record = nullptr;
        // The number outranks the name: a row with a known number changes that entry even if the
        // name differs, and the new name is then stored. The first match wins.
        if (!nummer.isEmpty())
            for (DatenBase* r : records)
                if (schluessel(text(r, known.at(1).feld)) == nummer) {
                    record = r;
                    break;
                }
        // The name alone decides only while one side has no number. A row "1002; Müller" does not
        // touch a stored Müller with number 1001 and becomes a new entry, but it does match a
        // stored Müller without a number, who then gets 1002.
        if (!record)
            for (DatenBase* r : records)
                if (schluessel(text(r, known.at(0).feld)) == name
                    && (nummer.isEmpty() || text(r, known.at(1).feld).isEmpty())) {
                    record = r;
                    break;
                }
        bool changed = false;
        if (!record) {
            record = steuer->GetDB(kxFormPaths::nextInstancePath(steuer, pfad, kxRepeat::Instance), true);
            if (!record) {
                result.error = QStringLiteral("Zeile %1: Der Eintrag konnte im Fall nicht angelegt werden.").arg(z.line);
                result.line = z.line;
                return result;
            }
            records << record;
            // Entered before the fields are written, so that the values written below do not turn
            // a new entry into a changed one.
            stand.insert(record, Stand::Neu);
        }
        for (auto it = z.texte.cbegin(); it != z.texte.cend(); ++it) {
            // Texts other than the name are compared exactly: a number stored as "ab-1" and read
            // as "AB-1" matched the record but is rewritten and counts as a change. For a new
            // record the stored text is empty, so each value is written.
            const QString stored = text(record, it.key().toLatin1().constData());
            // The name the entry was found by keeps its spelling.
            const bool same = stored == it.value() || (it.key() == nameFeld && schluessel(stored) == schluessel(it.value()));
            changed |= setzen(record, it.key(), DatenTyp(it.value()), same);
        }
        for (auto it = z.betraege.cbegin(); it != z.betraege.cend(); ++it) {
            // An absent price never counts as the same, so a price of 0 from the file is still
            // stored.
            const Variable* v = record->getVar(it.key());
            changed |= setzen(record, it.key(), DatenTyp(EuroType::fromCents(it.value())),
                              v && v->isNotEmptyValue() && v->toEuro().cents() == it.value());
        }
        for (auto it = z.saetze.cbegin(); it != z.saetze.cend(); ++it) {
            const Variable* v = record->getVar(it.key());
            // Rates have at most two decimals, so two different ones lie at least 0.01 apart. Half
            // of that absorbs rounding in the stored double without hiding a real change.
            changed |= setzen(record, it.key(), DatenTyp(it.value()),
                              v && v->isNotEmptyValue() && std::abs(v->toDouble() - it.value()) < 0.005);
        }
        // A record's state only moves from unchanged to changed. A second row that brings nothing
        // new does not reset it, and a new entry stays new whatever later rows change.
        if (!stand.contains(record))
            stand.insert(record, changed ? Stand::Geaendert : Stand::Unveraendert);
        else if (changed && stand.value(record) == Stand::Unveraendert)
            stand.insert(record, Stand::Geaendert);
        if (!order.contains(record))
            order << record;
        // Only records that received a value are marked, so reading the same file again marks
        // none.
        if (changed)
            record->SetSichernNoetig();
    }
    // Counting goes over the records met, so three rows of which two hit the same entry add up to
    // 2 in gelesen().
    for (DatenBase* r : order) {
        switch (stand.value(r)) {
        case Stand::Neu:
            ++result.neu;
            break;
        case Stand::Geaendert:
            ++result.geaendert;
            break;
        case Stand::Unveraendert:
            ++result.unveraendert;
            break;
        }
    }
    return result;
}

namespace {

// "Artikel" has the same form in singular and plural, "Kunde" has not. There is no wording for
// zero, as csvImport returns before asking for it.
QString anzahl(int n, Stammdaten art)
{
    if (art == Stammdaten::Kunden)
        return n == 1 ? QStringLiteral("ein Kunde") : QStringLiteral("%1 Kunden").arg(n);
    return n == 1 ? QStringLiteral("ein Artikel") : QStringLiteral("%1 Artikel").arg(n);
}

} // namespace

// Both conditions on the case are checked before the file dialog opens, so the user does not
// choose a file in vain.
void csvImport(QWidget* parent, Steuer* steuer, Stammdaten art)
{
    const bool kunden = art == Stammdaten::Kunden;
    const QString titel = kunden ? QStringLiteral("Kunden importieren") : QStringLiteral("Artikel importieren");
    const QString was = kunden ? QStringLiteral("Kunden") : QStringLiteral("Artikel");
    if (!steuer) {
        kltMessageHinweis(parent,
                          QStringLiteral("Öffnen Sie zuerst die Einnahmenüberschussrechnung, in deren Rechnungsbuch die %1 "
                                         "übernommen werden sollen.")
                              .arg(was),
                          false, titel);
        return;
    }
    if (!KLT::Project::isModiActive(EUE)) {
        kltMessageHinweis(parent,
                          QStringLiteral("%1 werden in das Rechnungsbuch einer Einnahmenüberschussrechnung übernommen. "
                                         "Öffnen Sie dazu die Einnahmenüberschussrechnung.")
                              .arg(was),
                          false, titel);
        return;
    }
    QuonIni ini;
    const QString key = QStringLiteral("LastRebCsvFile");
    // Customers and articles share this key, so the dialog for one kind opens in the folder last
    // used for either. Without an entry it starts in the documents folder.
    const QString last = ini.getString(key);
    const QString dir = last.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                       : QFileInfo(last).absolutePath();
    const QString path = KltServices::Interaction::getOpenFileName(
        parent, kunden ? QStringLiteral("Datei mit Kunden auswählen") : QStringLiteral("Datei mit Artikeln auswählen"), dir,
        QStringLiteral("CSV-Dateien (*.csv *.txt);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    // Remembered before the file is read: even if reading fails, the next dialog opens in this
    // folder.
    ini.writeString(key, path);
    // The messages carry markup such as "<br/>", so texts from outside (path, error, headings)
    // pass through literalText before they are inserted.
    const QString datei = KltServices::literalText(QDir::toNativeSeparators(path));
    QByteArray bytes;
    QString error;
    if (!KLT::BankCsvReader::readBytes(path, bytes, error)) {
        kltMessageError(parent, QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden: %2").arg(datei, KltServices::literalText(error)),
                        false, titel);
        return;
    }
    const StammImport r = importiereCsv(steuer, art, bytes);
    if (!r.ok()) {
        kltMessageError(parent,
                        QStringLiteral("Aus der Datei \"%1\" wurden keine %2 übernommen.<br/>%3")
                            .arg(datei, was, KltServices::literalText(r.error)),
                        false, titel);
        return;
    }
    // A heading without rows below it is no error for importiereCsv, so it gets a hint of its own
    // here.
    if (r.gelesen() == 0) {
        kltMessageHinweis(parent, QStringLiteral("Die Datei \"%1\" enthält unter ihrer Kopfzeile keine %2.").arg(datei, was),
                          false, titel);
        return;
    }
    // Counts of zero are left out: 2 new and 1 changed customers read "3 Kunden übernommen (2 neu,
    // 1 geändert)".
    QStringList teile;
    if (r.neu)
        teile << QStringLiteral("%1 neu").arg(r.neu);
    if (r.geaendert)
        teile << QStringLiteral("%1 geändert").arg(r.geaendert);
    if (r.unveraendert)
        teile << QStringLiteral("%1 unverändert").arg(r.unveraendert);
    QString meldung = QStringLiteral("Aus der Datei \"%1\" wurden %2 übernommen (%3). Sie stehen in der Navigation unter "
                                     "\"Buchhaltung\" > \"%4\".")
                          .arg(datei, anzahl(r.gelesen(), art), teile.join(QStringLiteral(", ")), was);
    if (!r.nichtGelesen.isEmpty())
        meldung += QStringLiteral("<br/>Nicht eingelesene Spalten der Datei: %1")
                       .arg(KltServices::literalText(r.nichtGelesen.join(QStringLiteral(", "))));
    // The navigation lists the entries now in the book.
    kx_rebuildNaviTree();
    // The cast gives null when the main widget is of another kind; then only the tree is rebuilt
    // and the view is left alone.
    if (auto* window = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget()))
        window->rebuildNaviView();
    kltMessageHinweis(parent, meldung, false, titel);
}

} // namespace Rechnungsbuch

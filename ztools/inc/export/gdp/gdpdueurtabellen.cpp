// The six tables of the income-surplus accounting.
#include "gdpduexportsettings.h"
#include "gdpduindex.h"
#include "gdpdutabellen.h"
#include "gdpdutablefile.h"

#include <platform/accounting/kontjournal.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/core/address.h>
#include <platform/core/bundesland.h>
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/varlist.h>

#include <QMap>

namespace {



// Looked up on each call, so a query runs against the books of whichever project is active at that
// moment.
QSqlDatabase* eurConnection()
{
    return KontJournal::connection(GetKontoGlobal(ProjektIndex::activeIndex()));
}

// In these column lists the second string is the name the query returns and must match its SELECT
// list or alias; the first may differ from it, as "Kontonummer" and "Konto" do in the ledger
// table.
const QList<GdpduColumn>& kontenplanColumns()
{
    static const QList<GdpduColumn> c = {
        {"Nummer", "Nummer", GdpduForm::Number, "Numeric"},
        {"Bezeichnung", "Bezeichnung", GdpduForm::Text, "AlphaNumeric"},
    };
    return c;
}

// Exports the extended text under the plain heading "Buchungstext", so reversals can be recognised
// in the table. The query also returns Storno and Storniert, which have no column here.
const QList<GdpduColumn>& buchungslisteColumns()
{
    static const QList<GdpduColumn> c = {
        {"Belegdatum", "Belegdatum", GdpduForm::Date, "Date"},
        {"Buchungsdatum", "Buchungsdatum", GdpduForm::Date, "Date"},
        {"Erfassungsdatum", "Erfassungsdatum", GdpduForm::Date, "Date"},
        {"Buchungsnummer", "Buchungsnummer", GdpduForm::Number, "Numeric"},
        {"Belegnummer", "Belegnummer", GdpduForm::Text, "AlphaNumeric"},
        {"Buchungstext", "BuchungstextErweitert", GdpduForm::Text, "AlphaNumeric"},
        {"Konto", "Konto", GdpduForm::Number, "Numeric"},
        {"Gegenkonto", "Gegenkonto", GdpduForm::Number, "Numeric"},
        {"Betrag", "Betrag", GdpduForm::Cents, "Numeric>Accuracy:2"},
        {"SollHaben", "SollHaben", GdpduForm::Text, "AlphaNumeric"},
    };
    return c;
}

// The account's number and name are repeated on each row, since the table is a flat list of
// booking lines. The tax key name the query returns is not among the columns.
const QList<GdpduColumn>& sachkontenColumns()
{
    static const QList<GdpduColumn> c = {
        {"Kontonummer", "Konto", GdpduForm::Number, "Numeric"},
        {"Kontobezeichnung", "Bezeichnung", GdpduForm::Text, "AlphaNumeric"},
        {"Buchungsdatum", "Buchungsdatum", GdpduForm::Date, "Date"},
        {"Erfassungsdatum", "Erfassungsdatum", GdpduForm::Date, "Date"},
        {"Buchungsnummer", "Buchungsnummer", GdpduForm::Number, "Numeric"},
        {"Belegnummer", "Belegnummer", GdpduForm::Text, "AlphaNumeric"},
        {"Buchungstext", "Buchungstext", GdpduForm::Text, "AlphaNumeric"},
        {"Gegenkonto", "Gegenkonto", GdpduForm::Number, "Numeric"},
        {"Buchungsbetrag", "Betrag", GdpduForm::Cents, "Numeric>Accuracy:2"},
        {"SollHaben", "SollHaben", GdpduForm::Text, "AlphaNumeric"},
    };
    return c;
}


} // namespace

// The order is part of the contract: gdpdu_exportEurTabellen picks the names by position, so a new
// or moved entry has to be changed there as well.
QStringList gdpdu_eurFileBases()
{
    return {QStringLiteral("Firmenstammblatt"), QStringLiteral("Kontenplan"), QStringLiteral("Buchungsliste"),
            QStringLiteral("SuSaliste"), QStringLiteral("Sachkonten"), QStringLiteral("Umsatzsteuerjahresaufstellung")};
}

QString gdpdu_eurYearSuffix()
{
    // The last two digits of the tax year, so 2021 gives "21". Without books the suffix falls back
    // to "19".
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    if (!book)
        return QStringLiteral("19");
    return QString::number(book->getSteuerjahr()).right(2);
}

// The unnamed last parameter is not used. It gives this function the same signature as its
// siblings, which viaWriter in the export needs.
int gdpdu_buildKontenplan(QString& header, QString& types, QString& records, int)
{
    GdpduTableText t;
    // Only active accounts are listed here, while the ledger query has no such filter, so an
    // account taken out of use still shows its bookings there.
    const int r = gdpdu_buildFromQuery(eurConnection(),
                                       QStringLiteral("SELECT Nummer, Bezeichnung ") + QStringLiteral("   FROM eurKontenplan")
                                           + QStringLiteral("   WHERE (eurKontenplan.Aktiv <> 0)")
                                           + QStringLiteral("   ORDER BY eurKontenplan.Nummer"),
                                       {}, kontenplanColumns(), t);
    header = t.header;
    types = t.types;
    records = t.records;
    return r;
}

int gdpdu_buildBuchungsliste(QString& header, QString& types, QString& records, int)
{
    const QString concat = QStringLiteral("||");
    // One row per booking line, with the header data of its booking repeated. A line text "Miete"
    // becomes "Storno: Miete" when the booking is a reversal, "Storniert: Miete" when it was
    // reversed, and stays "Miete" otherwise; Storno is tested first and wins when both are set.
    // Haben other than 0 gives "H", anything else "S". The line id as last sort key keeps the
    // lines of one booking in a fixed order.
    const QString sql =
        QStringLiteral("SELECT Belegdatum, Buchungsdatum, Erfassungsdatum, b.Buchungsnummer AS Buchungsnummer, b.Belegnummer AS "
                       "Belegnummer ,bz.Buchungstext AS Buchungstext, Konto, Gegenkonto, bz.Betrag AS Betrag, "
                       "IIF((Haben<>0),('H'),('S')) AS SollHaben, ")
        + QStringLiteral(" b.Storno AS Storno, b.Storniert AS Storniert, ") + QStringLiteral(" IIf(b.Storno<>0,'Storno: '")
        + concat + QStringLiteral("bz.Buchungstext,IIf(b.Storniert,'Storniert: '") + concat
        + QStringLiteral("bz.Buchungstext,bz.Buchungstext)) AS BuchungstextErweitert ")
        + QStringLiteral("   FROM eurVerbucht b, eurVerbuchtBuchungszeilen bz ")
        + QStringLiteral("  WHERE b.Buchungsnummer=bz.Buchungsnummer ")
        + QStringLiteral("ORDER BY b.Belegdatum, bz.Buchungsnummer, bz.ID ");
    GdpduTableText t;
    const int r = gdpdu_buildFromQuery(eurConnection(), sql, {}, buchungslisteColumns(), t);
    header = t.header;
    types = t.types;
    records = t.records;
    return r;
}

int gdpdu_buildSachkonten(QString& header, QString& types, QString& records, int)
{
    // The joins drop a line that finds no partner, so each line needs its account in the chart and
    // a row for its tax key. Lines with key 999999 are paired with the row of key 0 for this
    // reason; without that branch they would need a row 999999 of their own to appear. The text is
    // the plain line text, without the reversal marks of the booking list.
    const QString sql =
        QStringLiteral("SELECT bz.Konto, kp.Bezeichnung AS Bezeichnung, Buchungsdatum, Erfassungsdatum, b.Buchungsnummer AS "
                       "Buchungsnummer, b.Belegnummer AS Belegnummer ,bz.Buchungstext AS Buchungstext, Gegenkonto, "
                       "ss.Bezeichnung AS Steuerschluessel, bz.Betrag AS Betrag, IIF((Haben<>0),('H'),('S')) AS "
                       "SollHaben")
        + QStringLiteral("   FROM eurVerbucht b, eurVerbuchtBuchungszeilen bz, eurKontenplan kp, eurSteuerschluessel ss")
        + QStringLiteral("   WHERE b.Buchungsnummer=bz.Buchungsnummer AND kp.Nummer=bz.Konto AND "
                         "(bz.Steuerschluessel=ss.Steuerschluessel OR (bz.Steuerschluessel=999999 AND  "
                         "ss.Steuerschluessel=0 ))")
        + QStringLiteral("   ORDER BY bz.Konto, Buchungsdatum, bz.Buchungsnummer, bz.ID");
    GdpduTableText t;
    const int r = gdpdu_buildFromQuery(eurConnection(), sql, {}, sachkontenColumns(), t);
    header = t.header;
    types = t.types;
    records = t.records;
    return r;
}

int gdpdu_buildSuSaliste(QString& header, QString& types, QString& records)
{
    // Eight headings, eight types and the seven separators of the empty record below belong
    // together; a new column changes all three.
    header = QStringLiteral("KontoNummer;KontenName;AnfangssaldoSoll;AnfangssaldoHaben;BuchungsSummeSoll;"
                            "BuchungsSummeHaben;SaldoSoll;SaldoHaben");
    types = QStringLiteral("Numeric;AlphaNumeric;Numeric>Accuracy:2;Numeric>Accuracy:2;Numeric>Accuracy:2;"
                           "Numeric>Accuracy:2;Numeric>Accuracy:2;Numeric>Accuracy:2");
    // The empty record stands when the list has no account.
    records = QStringLiteral(";;;;;;;\n");
    // The list fills the records itself and its result is passed on. No year is taken, so the
    // active project's books are the source.
    Saldenliste2 list(ProjektIndex::activeIndex());
    return list.Print2CSV(records);
}

namespace {

// The company of the books: the set-up's master record, an address it lacks
// from the taxpayer's own in the case, the state from the postcode.
struct Firma {
    // Stays false when there is no master record; the other fields are then empty and the data
    // sheet writes blanks instead.
    bool known = false;
    QString name, firma, street, plz, ort, state, telefon;
};

Firma firma()
{
    Firma f;
    // Both the books and their first master record may be missing, so each pointer is tested
    // before it is used.
    Kont_* kont = GetKont_Ptr(ProjektIndex::activeIndex());
    const Stamm001_* stamm = kont ? kont->GetStamm001_Ptr(0) : nullptr;
    if (!stamm)
        return f;
    f.known = true;
    f.name = stamm->unternehmerName;
    f.firma = stamm->firmenName;
    f.street = stamm->strasseNr;
    f.plz = stamm->plz;
    f.ort = stamm->ort;
    f.telefon = stamm->telefon;
    // The fallback applies only when street, postcode and town are all empty. A partly filled
    // address is kept as it is, so parts of two different addresses are never mixed.
    if (f.street.isEmpty() && f.plz.isEmpty() && f.ort.isEmpty()) {
        const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        const DatenBase* person = steuer ? steuer->findDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
        // Gives an empty string when the case, the person or the variable is missing, so the lines
        // below need no checks of their own.
        auto value = [person](const char* var) {
            const Variable* v = person ? person->getVar(QString::fromLatin1(var)) : nullptr;
            return v ? v->value().toQString().trimmed() : QString();
        };
        // The trim removes the joining blank when one half is missing: "Ringstraße" and "5" give
        // "Ringstraße 5", a street alone stays without a trailing blank.
        f.street = (value("aa1_Strasse") + QLatin1Char(' ') + value("aa1_Hausnummer")).trimmed();
        f.plz = value("aa1_PLZ");
        f.ort = value("aa1_Ort");
        // The person's name is a fallback inside the fallback: it is taken only when the address
        // had to come from the case as well.
        if (f.name.isEmpty())
            f.name = (value("aa1_Vorname") + QLatin1Char(' ') + value("aa1_Name")).trimmed();
    }
    // The lookup writes to a separate variable, so a town from the records wins over the one
    // belonging to the postcode. The state has no other source and stays empty when the postcode
    // leads to none.
    QString town;
    bundeslandTYPE land = KEINBUNDESLAND;
    KLT::Address::getOrtUndLandFromPlz(f.plz, town, land);
    if (f.ort.isEmpty())
        f.ort = town;
    // The state by its name, not by the program's number of it.
    f.state = land == KEINBUNDESLAND ? QString() : KLT::global::MapBundeslandTypeToBundeslandName(int(land), true);
    return f;
}

} // namespace

void gdpdu_dataSupplier(QString& name, QString& location)
{
    // The business name goes first, the owner's name stands in when there is none. Street and town
    // are joined by a comma only when both exist: "Weg 1", "10115" and "Berlin" give "Weg 1, 10115
    // Berlin", without a street just "10115 Berlin".
    const Firma f = firma();
    name = f.firma.isEmpty() ? f.name : f.firma;
    const QString town = (f.plz + QLatin1Char(' ') + f.ort).trimmed();
    location = f.street.isEmpty() ? town : town.isEmpty() ? f.street : f.street + QStringLiteral(", ") + town;
}

void gdpdu_buildFirmenstammblatt(QString& header, QString& types, QString& records)
{
    header = QStringLiteral("UnternehmerName;FirmenName;StrasseNr;PLZ;Ort;Bundesland;Telefonnummer;Waehrung;"
                            "Gewinnermittlungsart;Grundkontenplan");
    // This table has no list of types; clearing removes whatever the caller's string held.
    types.clear();
    const Firma f = firma();
    if (!f.known) {
        // Seven separators stand for the seven company fields. The three fields added below follow
        // in both cases, so a record has the ten fields of the header with or without a known
        // company.
        records = QStringLiteral(";;;;;;;");
    } else {
        records = gdpdu_quoted(f.name) + QLatin1Char(';') + gdpdu_quoted(f.firma) + QLatin1Char(';')
                  + gdpdu_quoted(f.street) + QLatin1Char(';') + gdpdu_quoted(f.plz) + QLatin1Char(';')
                  + gdpdu_quoted(f.ort) + QLatin1Char(';') + gdpdu_quoted(f.state) + QLatin1Char(';')
                  + gdpdu_quoted(f.telefon) + QLatin1Char(';');
    }
    // The default holds when there are no books or when their chart has no name.
    QString chart = QStringLiteral("EKR03");
    if (KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex())) {
        const QString name = book->getKontenplanName();
        if (!name.isEmpty())
            chart = name;
    }
    records += gdpdu_quoted(QStringLiteral("EUR")) + QLatin1Char(';')
               + gdpdu_quoted(QStringLiteral("EinnahmenÜberschussrechnung")) + QLatin1Char(';') + gdpdu_quoted(chart);
}

// Builds header, types and record side by side, one column at a time, each ending in a semicolon.
// The three strings must grow together, or values would end up under the wrong heading.
bool gdpdu_buildUmsatzsteuer(QString& header, QString& types, QString& records, int yearIndex)
{
    header.clear();
    types.clear();
    records.clear();
    // Slot 1 holds the other year's case; the year of the case in hand is the active one.
    const ProjektIndex slot = yearIndex == 0 ? ProjektIndex(1) : ProjektIndex::activeIndex();
    QMap<unsigned long, kxUStKennziffer> lines;
    // The texts are cleared before this point, so a failed lookup leaves no old content behind
    // along with the false result.
    if (!Kont_::GetUmsaetzeFuer(slot, lines, 0, 0, 0))
        return false;
    // The lines of the sales at 19 % and 7 % always stand, with 0,00 when
    // nothing was booked on them, so a selected statement is always written.
    for (unsigned long k : {81ul, 86ul})
        if (!lines.contains(k))
            lines.insert(k, kxUStKennziffer{k, EuroType::fromCents(0)});
    // The map is sorted by key, so the columns come in rising order and the two lines inserted
    // above take their place among the others.
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const unsigned long k = it.value().kennziffer;
        if (k == 0)
            continue;
        // The base in whole euros (towards zero), the tax of it.
        const qint64 euros = it.value().betrag.cents() / 100;
        // Going through whole euros drops the cents before the tax is worked out: 123456 cents
        // become 1234 euros, and at 19 % the tax is 234.46, not 19 % of 1234.56.
        const EuroType base = EuroType::fromCents(euros * 100);
        header += QStringLiteral("BemGrdlg_%1;").arg(k);
        types += QStringLiteral("Numeric>Accuracy:2;");
        records += base.getText(2, 0) + QLatin1Char(';');
        // A rate of 0 marks a line without a tax column, so a number not listed here exports its
        // base only. To give a further line a tax, add its number to this choice.
        double rate = 0.0;
        if (k == 51 || k == 97)
            rate = 0.16;
        else if (k == 86 || k == 93)
            rate = 0.07;
        else if (k == 81)
            rate = 0.19;
        if (rate > 0.0) {
            header += QStringLiteral("Steuer_%1;").arg(k);
            types += QStringLiteral("Numeric>Accuracy:2;");
            records += (base * rate).getText(2, 0) + QLatin1Char(';');
        }
    }
    // The deductible input tax of the year: of the expenses by their VAT keys
    // and as booked on the input-tax account, as the advance returns take it.
    qint64 vorsteuer = 0;
    // Without books in this slot the sum stays 0, and the column below is still written. Both
    // parts are added in cents, so no rounding comes in.
    if (KontoGlobal* book = GetKontoGlobal(slot, false)) {
        const int year = book->getSteuerjahr();
        vorsteuer = book->ustSummen(QDate(year, 1, 1), QDate(year, 12, 31)).value(66).cents()
                    + EurGewinn::summenOf(book).vorsteuer;
    }
    header += QStringLiteral("Vorsteuer_66;");
    types += QStringLiteral("Numeric>Accuracy:2;");
    records += EuroType::fromCents(vorsteuer).getText(2, 0) + QLatin1Char(';');
    // A statement without any line has no column the index could describe.
    if (header.isEmpty())
        return false;
    // Removes the separator after the last column from each of the three strings, which keeps
    // their field counts equal.
    header.chop(1);
    types.chop(1);
    records.chop(1);
    return true;
}

int gdpdu_exportEurTabellen(const GDPDUExportSettings& settings, int yearIndex, QProgressBar* progress,
                            kxDomDocumentExportTree* tree)
{
    const QStringList bases = gdpdu_eurFileBases();
    // Turns a builder with three output strings and a year into the callback a job expects. The
    // function pointer and the year are captured by value, because the callback outlives this call
    // of the lambda.
    auto viaWriter = [yearIndex](int (*build)(QString&, QString&, QString&, int)) {
        return [build, yearIndex](GdpduTableText& t) {
            build(t.header, t.types, t.records, yearIndex);
            return true;
        };
    };
    // The jobs stand in the order of the file names. The data sheet and the balance list have
    // other signatures and get callbacks of their own. The sales tax table is the only one that
    // passes a false result on, when its figures could not be fetched.
    const QList<GdpduTableJob> jobs = {
        {bases.at(0), QStringLiteral("Firmenstammblatt"), QStringLiteral("Firmenstammblatt"),
         [](GdpduTableText& t) {
             gdpdu_buildFirmenstammblatt(t.header, t.types, t.records);
             return true;
         }},
        {bases.at(1), QStringLiteral("Kontenplan"), QStringLiteral("Kontenplan"), viaWriter(&gdpdu_buildKontenplan)},
        {bases.at(2), QStringLiteral("Buchungsliste"), QStringLiteral("Buchungsliste"),
         viaWriter(&gdpdu_buildBuchungsliste)},
        {bases.at(3), QStringLiteral("SuSaliste"), QStringLiteral("Summen- und Saldenliste"),
         [](GdpduTableText& t) {
             gdpdu_buildSuSaliste(t.header, t.types, t.records);
             return true;
         }},
        {bases.at(4), QStringLiteral("Sachkonten"), QStringLiteral("Sachkonten"), viaWriter(&gdpdu_buildSachkonten)},
        {bases.at(5), QStringLiteral("Umsatzsteuerjahresaufstellung"), QStringLiteral("Umsatzsteuerjahresaufstellung"),
         [yearIndex](GdpduTableText& t) { return gdpdu_buildUmsatzsteuer(t.header, t.types, t.records, yearIndex); }},
    };
    // The year goes into the ending, for example "21.txt" for the tax year 2021. It comes from the
    // active project's books, whatever yearIndex says.
    return gdpdu_runTables(settings, progress, tree, gdpdu_eurYearSuffix() + QStringLiteral(".txt"), jobs,
                           gdpdu_eurFileWriter());
}

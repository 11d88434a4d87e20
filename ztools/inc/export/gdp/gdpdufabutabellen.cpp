// The ten tables of the logbook for one export year.
#include "gdpduexportsettings.h"
#include "gdpduindex.h"
#include "gdpdutabellen.h"
#include "gdpdutablefile.h"

#include <platform/logbook/fabuglobal.h>

#include <QDate>

namespace {

// The names contain umlauts, so the bytes must be read as UTF-8; reading them as Latin-1 would
// garble words such as "Fahrtätigkeit".
QStringList texts(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* t : list)
        out << QString::fromUtf8(t);
    return out;
}

// The column lists keep a pointer to this list, so it has to be a static object that outlives the
// call; a list returned by value would leave them nothing lasting to point to. The same holds for
// the four functions below.
const QStringList& fahrtArten()
{
    static const QStringList t = texts({"Dienstreise", "Einsatzwechseltätigkeit", "Fahrtätigkeit", "Privatfahrt",
                                        "Fahrt zur Arbeit", "Fahrt von der Arbeit", "Fahrt zum doppelten Haushalt",
                                        "Fahrt vom doppelten Haushalt", "Privatfahrt(mit Details)"});
    return t;
}
const QStringList& fahrzeugArten()
{
    static const QStringList t = texts({"Pkw", "Motorrad", "Motorroller", "Moped", "Mofa", "Fahrrad"});
    return t;
}
const QStringList& anschaffungsArten()
{
    static const QStringList t = texts({"gekauft", "geleast", "gemietet"});
    return t;
}
const QStringList& kostenArten()
{
    static const QStringList t = texts({"nicht gesetzt", "AfA & Betriebsstoffe", "Reparaturen & Inspektionen", "Pflege",
                                        "Steuer", "Versicherungen", "Leasingrate", "Zinsen", "Sonstiges", "Benzin",
                                        "Miete"});
    return t;
}
const QStringList& ortArten()
{
    static const QStringList t = texts({"Sonstige", "Arbeitsstätte", "Wohnort"});
    return t;
}

// Short names that keep the column lists readable. The form and the declared type beside it are
// chosen separately: cents (C) and decimal values (N2) are both declared as Num2, and enum values
// (E) are declared as AN because they are paired with lists of words.
constexpr GdpduForm N = GdpduForm::Number;
constexpr GdpduForm N2 = GdpduForm::Decimal2;
constexpr GdpduForm C = GdpduForm::Cents;
constexpr GdpduForm T = GdpduForm::Text;
constexpr GdpduForm D = GdpduForm::Date;
constexpr GdpduForm E = GdpduForm::Enum;
const char* const AN = "AlphaNumeric";
const char* const Num = "Numeric";
const char* const Num2 = "Numeric>Accuracy:2";
const char* const Dat = "Date";

// Null when there is no logbook object. The callers here do not test for that but pass the pointer
// on to gdpdu_buildFromQuery.
QSqlDatabase* fabuConnection()
{
    FabuGlobal* fabu = GetFabuGlobal(1);
    return fabu ? fabu->GetDBConnectFabu_Ptr() : nullptr;
}

// The year as two bounds: from 1 January (included) to the next 1 January
// (excluded), so a stored day with a time of day on 31 December counts too.
QVariantList yearBounds(int year)
{
    // The order must match the two placeholders of the queries, first the >= bound, then the <
    // bound. For 2024 this gives "2024-01-01" and "2025-01-01"; ISO text sorts like the dates, so
    // "2024-12-31T18:30" still lies below the second bound.
    return {QDate(year, 1, 1).toString(Qt::ISODate), QDate(year + 1, 1, 1).toString(Qt::ISODate)};
}

// Shared last step of the table builders: runs the query on the logbook connection and splits the
// resulting table text into the three strings. They are overwritten whatever the result is, and
// the result is handed back unchanged.
int build(const QString& sql, const QVariantList& binds, const QList<GdpduColumn>& columns, QString& header,
          QString& types, QString& records)
{
    GdpduTableText t;
    const int r = gdpdu_buildFromQuery(fabuConnection(), sql, binds, columns, t);
    header = t.header;
    types = t.types;
    records = t.records;
    return r;
}

} // namespace

// The order is binding, because gdpdu_exportFabuTabellen pairs these names with its builders by
// position. Spelling and order also agree with the logbook names that GDPDUExportSettings::init
// puts into the settings, so a change belongs in both places.
QStringList gdpdu_fabuTableNames()
{
    return {QStringLiteral("Fahrten"), QStringLiteral("Fahrer"), QStringLiteral("Fahrzeuge"),
            QStringLiteral("Geschaeftspartner"), QStringLiteral("Kostentenarten"), QStringLiteral("Kosten"),
            QStringLiteral("Orte"), QStringLiteral("Routen"), QStringLiteral("Tanken"), QStringLiteral("Zwecke")};
}

// Subtracts instead of cutting off digits, so there is no leading zero: 2024 gives "24" and 2005
// gives "5".
QString gdpdu_fabuYearSuffix(int year)
{
    return QString::number(year - 2000);
}

int gdpdu_buildFahrten(QString& header, QString& types, QString& records, int year)
{
    // Each entry gives the exported column name first and the name in the query result second.
    // They differ where the query uses an alias, as with FahrzeugID read from fzgID and Art read
    // from myArt.
    static const QList<GdpduColumn> columns = {
        {"FahrtID", "FahrtID", N, Num},
        {"FahrzeugID", "fzgID", N, Num},
        {"FahrerID", "FahrerID", N, Num},
        {"Art", "myArt", E, AN, &fahrtArten()},
        {"Start", "Start", T, AN},
        {"Ziel", "Ziel", T, AN},
        {"Ueber", "Ueber", T, AN},
        {"Geschaeftspartner", "Geschaeftspartner", T, AN},
        {"Zweck", "Zweck", T, AN},
        {"DatumAbfahrt", "DatumAbfahrt", D, AN},
        {"ZeitAbfahrt", "ZeitAbfahrt", T, AN},
        {"KilometerstandAbfahrt", "KilometerstandAbfahrt", N, Num},
        {"DatumAnkunft", "DatumAnkunft", D, AN},
        {"ZeitAnkunft", "ZeitAnkunft", T, AN},
        {"KilometerstandAnkunft", "KilometerstandAnkunft", N, Num},
        {"Erfassungsdatum", "Erfassungsdatum", D, AN},
        {"geloescht", "geloescht", N, Num},
        {"LetzteAenderung", "LetzteAenderung", D, AN},
    };
    // Both tables have FahrzeugID and Art, so these need a prefix, and the aliases make clear
    // which one is exported. The join keeps only trips whose vehicle exists and has geschuetzt =
    // 1. Trips marked geloescht are not filtered out but carry the mark in a column of their own.
    // The year is decided by the departure date, so a trip from 31 December to 1 January belongs
    // to the year it began in.
    const QString sql = QStringLiteral(
        "SELECT FahrtID, a.FahrzeugID AS fzgID, b.FahrzeugID, b.geschuetzt, FahrerID, a.Art AS myArt, Start, Ziel, "
        "Ueber, Geschaeftspartner, Zweck, DatumAbfahrt, ZeitAbfahrt, KilometerstandAbfahrt, DatumAnkunft, "
        "ZeitAnkunft, KilometerstandAnkunft, Erfassungsdatum, geloescht, LetzteAenderung "
        "FROM fabuFahrten a, fabuFahrzeuge b "
        "WHERE a.FahrzeugID = b.FahrzeugID AND b.geschuetzt = 1 AND DatumAbfahrt >= ? AND DatumAbfahrt < ? "
        "ORDER BY FahrtID");
    return build(sql, yearBounds(year), columns, header, types, records);
}

// Takes no year: drivers are exported in full, so a FahrerID in a trip of any year can be looked
// up. The other builders without a year parameter work the same way.
int gdpdu_buildFahrer(QString& header, QString& types, QString& records)
{
    static const QList<GdpduColumn> columns = {
        {"FahrerID", "FahrerID", N, Num}, {"Name", "Name", T, AN}, {"Vorname", "Vorname", T, AN},
        {"Strasse", "Strasse", T, AN},    {"Plz", "Plz", T, AN},   {"Ort", "Ort", T, AN},
    };
    return build(QStringLiteral("SELECT FahrerID, Name, Vorname, Strasse, Plz, Ort FROM fabuFahrer ORDER BY FahrerID"),
                 {}, columns, header, types, records);
}

// Exports all vehicles, including those with geschuetzt other than 1 whose trips
// gdpdu_buildFahrten leaves out; the geschuetzt column lets a reader tell them apart.
int gdpdu_buildFahrzeuge(QString& header, QString& types, QString& records)
{
    // Listenpreis, Kosten and Rate are read as cents, unlike the tax rates and fuel amounts of
    // other tables, which use the decimal form. Swapping the two forms would change the exported
    // value although the declared type stays the same.
    static const QList<GdpduColumn> columns = {
        {"FahrzeugID", "FahrzeugID", N, Num},
        {"Kennzeichen", "Kennzeichen", T, AN},
        {"Art", "Art", E, AN, &fahrzeugArten()},
        {"Marke", "Marke", T, AN},
        {"Listenpreis", "Listenpreis", C, Num2},
        {"Vorsteuerabzug", "Vorsteuerabzug", N, Num},
        {"Leasing", "Leasing", N, Num},
        {"Datum", "Datum", D, Dat},
        {"Kosten", "Kosten", C, Num2},
        {"Dauer", "Dauer", N, Num},
        {"Rate", "Rate", C, Num2},
        {"HalterID", "HalterID", N, Num},
        {"StandardFahrerID", "StandardFahrerID", N, Num},
        {"geschuetzt", "geschuetzt", N, Num},
        {"Anfangskilometerstand", "Anfangskilometerstand", N, Num},
        {"umsatzsteuerpflichtig", "umsatzsteuerpflichtig", N, Num},
        {"Anschaffungsart", "AnschaffungsArt", E, AN, &anschaffungsArten()},
        {"Treibstoffart1", "Treibstoffart1", T, AN},
        {"Treibstoffeinheit1", "Treibstoffeinheit1", T, AN},
        {"Treibstoffart2", "Treibstoffart2", T, AN},
        {"Treibstoffeinheit2", "Treibstoffeinheit2", T, AN},
    };
    return build(QStringLiteral(
                     "SELECT FahrzeugID, Kennzeichen, Art, Marke, Listenpreis, Vorsteuerabzug, Leasing, Datum, Kosten, "
                     "Dauer, Rate, HalterID, StandardFahrerID, geschuetzt, Anfangskilometerstand, "
                     "umsatzsteuerpflichtig, Anschaffungsart, Treibstoffart1, Treibstoffeinheit1, Treibstoffart2, "
                     "Treibstoffeinheit2 FROM fabuFahrzeuge ORDER BY FahrzeugID"),
                 {}, columns, header, types, records);
}

// The place is exported as its number only; its name is found through OrtID in the table Orte.
int gdpdu_buildGeschaeftspartner(QString& header, QString& types, QString& records)
{
    static const QList<GdpduColumn> columns = {
        {"GeschaeftspartnerID", "GeschaeftspartnerID", N, Num}, {"Name", "Name", T, AN}, {"OrtID", "OrtID", N, Num}};
    return build(QStringLiteral("SELECT GeschaeftspartnerID, Name, OrtID FROM fabuGeschaeftspartner "
                                "ORDER BY GeschaeftspartnerID"),
                 {}, columns, header, types, records);
}

// Steuersatz is a decimal value and not an amount in cents, hence N2. Art is turned into words by
// the list in kostenArten.
int gdpdu_buildKostenarten(QString& header, QString& types, QString& records)
{
    static const QList<GdpduColumn> columns = {{"KostenartID", "KostenartID", N, Num},
                                               {"Bezeichnung", "Bezeichnung", T, AN},
                                               {"Steuersatz", "Steuersatz", N2, Num2},
                                               {"Art", "Art", E, AN, &kostenArten()}};
    return build(QStringLiteral("SELECT KostenartID, Bezeichnung, Steuersatz, Art FROM fabuKostenarten ORDER BY KostenartID"),
                 {}, columns, header, types, records);
}

// The database column Bezeichnung is exported as Buchungstext, so the alias in the query and the
// second name in the column list must stay the same. Costs are assigned to the year by Datum, and
// there is no join with the vehicles, so the geschuetzt mark plays no part here.
int gdpdu_buildKosten(QString& header, QString& types, QString& records, int year)
{
    static const QList<GdpduColumn> columns = {
        {"KostenID", "KostenID", N, Num},       {"FahrzeugID", "FahrzeugID", N, Num},
        {"Datum", "Datum", D, AN},              {"KostenartID", "KostenartID", N, Num},
        {"Belegnummer", "Belegnummer", N, Num}, {"Buchungstext", "Buchungstext", T, AN},
        {"Betrag", "Betrag", C, Num2},          {"Steuersatz", "Steuersatz", N2, Num2},
        {"Kilometerstand", "Kilometerstand", N, Num}, {"Zusatzinfo", "Zusatzinfo", T, AN},
    };
    // The cost list keeps noted reminders beside the costs; they are no costs.
    return build(QStringLiteral("SELECT KostenID, FahrzeugID, Datum, KostenartID, Belegnummer, Bezeichnung AS "
                                "Buchungstext, Betrag, Steuersatz, Kilometerstand, Zusatzinfo FROM fabuKosten "
                                "WHERE Erinnerung = 0 AND Datum >= ? AND Datum < ? ORDER BY KostenID"),
                 yearBounds(year), columns, header, types, records);
}

// Supplies the places that OrtID in Geschaeftspartner refers to.
int gdpdu_buildOrte(QString& header, QString& types, QString& records)
{
    static const QList<GdpduColumn> columns = {
        {"OrtID", "OrtID", N, Num}, {"Bezeichnung", "Bezeichnung", T, AN}, {"Art", "Art", E, AN, &ortArten()}};
    return build(QStringLiteral("SELECT OrtID, Bezeichnung, Art FROM fabuOrte ORDER BY OrtID"), {}, columns, header,
                 types, records);
}

// Start and Ziel are numbers here, whereas the trips hold them as text, so the two tables need
// different forms for columns of the same name. Ueber is text in both.
int gdpdu_buildRouten(QString& header, QString& types, QString& records)
{
    static const QList<GdpduColumn> columns = {{"RouteID", "RouteID", N, Num},
                                               {"Start", "Start", N, Num},
                                               {"Ziel", "Ziel", N, Num},
                                               {"Ueber", "Ueber", T, AN},
                                               {"Entfernung", "Entfernung", N, Num}};
    return build(QStringLiteral("SELECT RouteID, Start, Ziel, Ueber, Entfernung FROM fabuRouten ORDER BY RouteID"), {},
                 columns, header, types, records);
}

// Menge and Betrag are both declared with two decimals, but Menge is stored as a decimal value and
// Betrag in cents. As with the costs, Datum decides the year and refuellings of all vehicles are
// included.
int gdpdu_buildTanken(QString& header, QString& types, QString& records, int year)
{
    static const QList<GdpduColumn> columns = {
        {"TankenID", "TankenID", N, Num},   {"FahrzeugID", "FahrzeugID", N, Num},
        {"Datum", "Datum", D, AN},          {"Kilometerstand", "Kilometerstand", N, Num},
        {"Menge", "Menge", N2, Num2},       {"Betrag", "Betrag", C, Num2},
        {"Steuersatz", "Steuersatz", N2, Num2}, {"Vollgetankt", "Vollgetankt", N, Num},
        {"Treibstoffart", "Treibstoffart", T, AN},
    };
    return build(QStringLiteral("SELECT TankenID, FahrzeugID, Datum, Kilometerstand, Menge, Betrag, Steuersatz, "
                                "Vollgetankt, Treibstoffart FROM fabuTanken WHERE Datum >= ? AND Datum < ? "
                                "ORDER BY TankenID"),
                 yearBounds(year), columns, header, types, records);
}

// Trips carry their purpose as text, so this list is not needed to read them.
int gdpdu_buildZwecke(QString& header, QString& types, QString& records)
{
    static const QList<GdpduColumn> columns = {{"ZweckID", "ZweckID", N, Num}, {"Zweck", "Zweck", T, AN}};
    return build(QStringLiteral("SELECT ZweckID, Zweck FROM fabuZwecke ORDER BY ZweckID"), {}, columns, header, types,
                 records);
}

// Turns the ten builders into jobs of one common shape and leaves running them to gdpdu_runTables.
// All ten are handed over whatever the user selected; the settings go along with them.
int gdpdu_exportFabuTabellen(const GDPDUExportSettings& settings, int yearIndex, QProgressBar* progress,
                             kxDomDocumentExportTree* tree)
{
    // An index outside the year slots answers 0 without recording a failure here, so to the caller
    // it looks like a run that wrote no table.
    if (yearIndex < 0 || yearIndex >= settings.years.size())
        return 0;
    const int year = settings.years.at(yearIndex)->year;
    using Plain = int (*)(QString&, QString&, QString&);
    using Yearly = int (*)(QString&, QString&, QString&, int);
    // The builders fill three separate strings while a job expects a function on one
    // GdpduTableText, so this wraps one in the other. The function pointer is captured by value,
    // because the wrapper is called after this lambda has returned.
    auto plain = [](Plain f) {
        return [f](GdpduTableText& t) {
            f(t.header, t.types, t.records);
            return true;
        };
    };
    // Same wrapper for the builders that need a year; the year is fixed now, since a job passes
    // nothing but the table text.
    auto yearly = [year](Yearly f) {
        return [f, year](GdpduTableText& t) {
            f(t.header, t.types, t.records, year);
            return true;
        };
    };
    const QStringList names = gdpdu_fabuTableNames();
    // Must have the same length and order as names. The loop below runs to names.size(), so a name
    // added without a builder would read past the end of this array, and two swapped entries would
    // put one table's rows under another's name.
    const std::function<bool(GdpduTableText&)> builds[] = {
        yearly(&gdpdu_buildFahrten), plain(&gdpdu_buildFahrer),   plain(&gdpdu_buildFahrzeuge),
        plain(&gdpdu_buildGeschaeftspartner), plain(&gdpdu_buildKostenarten), yearly(&gdpdu_buildKosten),
        plain(&gdpdu_buildOrte),     plain(&gdpdu_buildRouten),   yearly(&gdpdu_buildTanken),
        plain(&gdpdu_buildZwecke)};
    QList<GdpduTableJob> jobs;
    for (int i = 0; i < names.size(); ++i)
        jobs << GdpduTableJob{names.at(i), names.at(i), names.at(i), builds[i]};
    // The suffix carries the year into the file names: for 2024 it is "24.txt".
    return gdpdu_runTables(settings, progress, tree, gdpdu_fabuYearSuffix(year) + QStringLiteral(".txt"), jobs,
                           gdpdu_fabuFileWriter());
}

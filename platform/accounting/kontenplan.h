#pragma once
// The charts of accounts of income-surplus accounting the user picks, SKR03
// and SKR04: read-only SQLite databases of the program
// ("kontenplan-skr03.sqlite", "kontenplan-skr04.sqlite", made at build time
// from resources/accounting/ and installed in "resources/" beside the
// program). Tables: "eurKontenklassen" (vonKonto, bisKonto, Bezeichnung),
// "eurKontenplan" (Nummer, Kurzbezeichnung, Bezeichnung, Kategorie, Aktiv,
// Miravel, Steuerschluessel, Geldkonto), "eurKategorien" and
// "eurSteuerschluessel" (docs/formats.md, "Chart of accounts"); the last two
// are the same in both.
//
// The cash book's connection (KontoGlobal::GetDBConnectKonto_Ptr) has its
// chart attached under the schema name "kontenplan", so the chart's tables
// are read through that connection by their plain names. GUI thread only.
#include <QSqlDatabase>
#include <QString>

namespace Kontenplan {

// The charts the user can pick.
extern const QString Skr03;  // "SKR03", also for an empty or unknown name
extern const QString Skr04;  // "SKR04"
// The chart a name stands for ("SKR 04", "skr04" are SKR04; anything else SKR03).
QString normalized(const QString& chart);
// The file name of a chart among the program's resource files.
QString fileName(const QString& chart = Skr03);
// The chart file in use: the file a test set (for every chart), else the
// installed one; empty when there is none.
QString databaseFile(const QString& chart = Skr03);
// Test seam: use another chart file (a fixture copy); empty restores the
// installed one. Dropped names are read again on the next lookup.
void setDatabaseFile(const QString& path);

// Attaches the chart to an open connection under "kontenplan" (a chart
// attached before is detached first); false (logged) when there is no chart
// or the attach fails. The path travels as a bound value.
bool attach(QSqlDatabase& db, const QString& chart = Skr03);

// The name of a category, empty for 0 and unknown numbers.
QString kategorieBezeichnung(int kategorie);
// The name of a tax key ("Umsatzsteuer 19 %"), with kurz its short form
// ("USt 19 %"); empty for 0 and unknown keys.
QString steuerschluesselBezeichnung(int schluessel, bool kurz);
// Forgets the names read, so the next lookup reads the chart again.
void reload();

} // namespace Kontenplan

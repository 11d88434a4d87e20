#pragma once
// The chart of accounts of income-surplus accounting: a read-only SQLite
// database of the program ("kontenplan.sqlite", made at build time from
// resources/accounting/kontenplan.sql and installed in "resources/" beside
// the program). Tables: "eurKontenklassen" (vonKonto, bisKonto, Bezeichnung),
// "eurKontenplan" (Nummer, Kurzbezeichnung, Bezeichnung, Kategorie, Aktiv,
// Miravel, Steuerschluessel), "eurKategorien" and "eurSteuerschluessel"
// (docs/formats.md, "Chart of accounts").
//
// The cash book's connection (KontoGlobal::GetDBConnectKonto_Ptr) has the
// chart attached under the schema name "kontenplan", so the chart's tables
// are read through that connection by their plain names. GUI thread only.
#include <QSqlDatabase>
#include <QString>

namespace Kontenplan {

// The file name of the chart among the program's resource files.
QString fileName();
// The chart in use: the file a test set, else the installed one; empty
// when there is none.
QString databaseFile();
// Test seam: use another chart file (a fixture copy); empty restores the
// installed one. Dropped names are read again on the next lookup.
void setDatabaseFile(const QString& path);

// Attaches the chart to an open connection under "kontenplan"; false (logged)
// when there is no chart or the attach fails. The path travels as a bound
// value.
bool attach(QSqlDatabase& db);

// The name of a category, empty for 0 and unknown numbers.
QString kategorieBezeichnung(int kategorie);
// The name of a tax key ("Umsatzsteuer 19 %"), with kurz its short form
// ("USt 19 %"); empty for 0 and unknown keys.
QString steuerschluesselBezeichnung(int schluessel, bool kurz);
// Forgets the names read, so the next lookup reads the chart again.
void reload();

} // namespace Kontenplan

// The logbook's tables beside the vehicles and the cost list: trips,
// drivers, business partners, cost kinds, places, routes, refuelling and
// purposes, and the further columns of vehicles and costs (docs/formats.md,
// "Logbook tables"). Made with the database; an older logbook gets the
// missing tables and columns the next time it is opened for writing.
#include "fabuglobal.h"

#include <platform/system/log.h>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

const char* const CreateTables[] = {
    "CREATE TABLE IF NOT EXISTS fabuFahrten ("
    "FahrtID INTEGER PRIMARY KEY AUTOINCREMENT, FahrzeugID INTEGER NOT NULL DEFAULT 0, "
    "FahrerID INTEGER NOT NULL DEFAULT 0, Art INTEGER NOT NULL DEFAULT 0, Start TEXT NOT NULL DEFAULT '', "
    "Ziel TEXT NOT NULL DEFAULT '', Ueber TEXT NOT NULL DEFAULT '', Geschaeftspartner TEXT NOT NULL DEFAULT '', "
    "Zweck TEXT NOT NULL DEFAULT '', DatumAbfahrt TEXT NOT NULL DEFAULT '', ZeitAbfahrt TEXT NOT NULL DEFAULT '', "
    "KilometerstandAbfahrt INTEGER NOT NULL DEFAULT 0, DatumAnkunft TEXT NOT NULL DEFAULT '', "
    "ZeitAnkunft TEXT NOT NULL DEFAULT '', KilometerstandAnkunft INTEGER NOT NULL DEFAULT 0, "
    "Erfassungsdatum TEXT NOT NULL DEFAULT '', geloescht INTEGER NOT NULL DEFAULT 0, "
    "LetzteAenderung TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS fabuFahrtenAbfahrt ON fabuFahrten (DatumAbfahrt)",
    "CREATE TABLE IF NOT EXISTS fabuFahrer ("
    "FahrerID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '', Vorname TEXT NOT NULL DEFAULT '', "
    "Strasse TEXT NOT NULL DEFAULT '', Plz TEXT NOT NULL DEFAULT '', Ort TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS fabuGeschaeftspartner ("
    "GeschaeftspartnerID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '', "
    "OrtID INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS fabuKostenarten ("
    "KostenartID INTEGER PRIMARY KEY AUTOINCREMENT, Bezeichnung TEXT NOT NULL DEFAULT '', "
    "Steuersatz REAL NOT NULL DEFAULT 0, Art INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS fabuKosten ("
    "KostenID INTEGER PRIMARY KEY AUTOINCREMENT, Datum TEXT NOT NULL, Bezeichnung TEXT NOT NULL DEFAULT '', "
    "Betrag INTEGER NOT NULL DEFAULT 0, VorlageID INTEGER NOT NULL DEFAULT 0, Faellig TEXT NOT NULL DEFAULT '', "
    "Erinnerung INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS fabuOrte ("
    "OrtID INTEGER PRIMARY KEY AUTOINCREMENT, Bezeichnung TEXT NOT NULL DEFAULT '', Art INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS fabuRouten ("
    "RouteID INTEGER PRIMARY KEY AUTOINCREMENT, Start INTEGER NOT NULL DEFAULT 0, Ziel INTEGER NOT NULL DEFAULT 0, "
    "Ueber TEXT NOT NULL DEFAULT '', Entfernung INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS fabuTanken ("
    "TankenID INTEGER PRIMARY KEY AUTOINCREMENT, FahrzeugID INTEGER NOT NULL DEFAULT 0, "
    "Datum TEXT NOT NULL DEFAULT '', Kilometerstand INTEGER NOT NULL DEFAULT 0, Menge REAL NOT NULL DEFAULT 0, "
    "Betrag INTEGER NOT NULL DEFAULT 0, Steuersatz REAL NOT NULL DEFAULT 0, Vollgetankt INTEGER NOT NULL DEFAULT 0, "
    "Treibstoffart TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS fabuZwecke ("
    "ZweckID INTEGER PRIMARY KEY AUTOINCREMENT, Zweck TEXT NOT NULL DEFAULT '')",
};

// Columns added to tables of older logbooks: table, column, definition.
const char* const AddedColumns[][3] = {
    {"fabuFahrzeuge", "Art", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Marke", "TEXT NOT NULL DEFAULT ''"},
    {"fabuFahrzeuge", "Listenpreis", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Vorsteuerabzug", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Leasing", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Datum", "TEXT NOT NULL DEFAULT ''"},
    {"fabuFahrzeuge", "Kosten", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Dauer", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Rate", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "HalterID", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "StandardFahrerID", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "geschuetzt", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Anfangskilometerstand", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "umsatzsteuerpflichtig", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Anschaffungsart", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuFahrzeuge", "Treibstoffart1", "TEXT NOT NULL DEFAULT ''"},
    {"fabuFahrzeuge", "Treibstoffeinheit1", "TEXT NOT NULL DEFAULT ''"},
    {"fabuFahrzeuge", "Treibstoffart2", "TEXT NOT NULL DEFAULT ''"},
    {"fabuFahrzeuge", "Treibstoffeinheit2", "TEXT NOT NULL DEFAULT ''"},
    {"fabuKosten", "FahrzeugID", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuKosten", "KostenartID", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuKosten", "Belegnummer", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuKosten", "Steuersatz", "REAL NOT NULL DEFAULT 0"},
    {"fabuKosten", "Kilometerstand", "INTEGER NOT NULL DEFAULT 0"},
    {"fabuKosten", "Zusatzinfo", "TEXT NOT NULL DEFAULT ''"},
};

} // namespace

bool FabuGlobal::createLogbookTables()
{
    QSqlQuery q(m_db);
    for (const char* sql : CreateTables)
        if (!q.exec(QString::fromLatin1(sql))) {
            kx_logError(QStringLiteral("Fahrtenbuch: Tabellen nicht angelegt: %1").arg(q.lastError().text()));
            return false;
        }
    for (const auto& c : AddedColumns) {
        const QString table = QString::fromLatin1(c[0]);
        const QString column = QString::fromLatin1(c[1]);
        if (m_db.record(table).indexOf(column) >= 0)
            continue;
        // Names and definitions are the constants above.
        if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, QString::fromLatin1(c[2])))) {
            kx_logError(QStringLiteral("Fahrtenbuch: Spalte %1.%2 nicht angelegt: %3").arg(table, column, q.lastError().text()));
            return false;
        }
    }
    return true;
}

// The logbook's tables beside the vehicles' plate: vehicles with their
// details, drivers, places, routes, purposes and trips. Constant SQL only,
// values bound. Readers take what a file holds by column name, so an older
// file with fewer columns still reads.
#include "fabuglobal.h"

#include <platform/system/log.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

const char* const CreateTables[] = {
    "CREATE TABLE IF NOT EXISTS fabuFahrer ("
    "FahrerID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '', Vorname TEXT NOT NULL DEFAULT '', "
    "Strasse TEXT NOT NULL DEFAULT '', Plz TEXT NOT NULL DEFAULT '', Ort TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS fabuOrte ("
    "OrtID INTEGER PRIMARY KEY AUTOINCREMENT, Bezeichnung TEXT NOT NULL DEFAULT '', Art INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS fabuRouten ("
    "RouteID INTEGER PRIMARY KEY AUTOINCREMENT, Start INTEGER NOT NULL DEFAULT 0, Ziel INTEGER NOT NULL DEFAULT 0, "
    "Ueber TEXT NOT NULL DEFAULT '', Entfernung INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS fabuZwecke ("
    "ZweckID INTEGER PRIMARY KEY AUTOINCREMENT, Zweck TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS fabuFahrten ("
    "FahrtID INTEGER PRIMARY KEY AUTOINCREMENT, FahrzeugID INTEGER NOT NULL, FahrerID INTEGER NOT NULL DEFAULT 0, "
    "Art INTEGER NOT NULL DEFAULT 0, Start INTEGER NOT NULL DEFAULT 0, Ziel INTEGER NOT NULL DEFAULT 0, "
    "Ueber TEXT NOT NULL DEFAULT '', Zweck TEXT NOT NULL DEFAULT '', "
    "DatumAbfahrt TEXT NOT NULL, ZeitAbfahrt TEXT NOT NULL DEFAULT '', KilometerstandAbfahrt INTEGER NOT NULL DEFAULT 0, "
    "DatumAnkunft TEXT NOT NULL, ZeitAnkunft TEXT NOT NULL DEFAULT '', KilometerstandAnkunft INTEGER NOT NULL DEFAULT 0, "
    "Erfassungsdatum TEXT NOT NULL DEFAULT '', geloescht INTEGER NOT NULL DEFAULT 0)",
};

// Columns of fabuFahrzeuge that a file of the first form lacks.
const char* const VehicleColumns[][2] = {
    {"Art", "ALTER TABLE fabuFahrzeuge ADD COLUMN Art INTEGER NOT NULL DEFAULT 0"},
    {"Marke", "ALTER TABLE fabuFahrzeuge ADD COLUMN Marke TEXT NOT NULL DEFAULT ''"},
    {"Anfangskilometerstand", "ALTER TABLE fabuFahrzeuge ADD COLUMN Anfangskilometerstand INTEGER NOT NULL DEFAULT 0"},
    {"StandardFahrerID", "ALTER TABLE fabuFahrzeuge ADD COLUMN StandardFahrerID INTEGER NOT NULL DEFAULT 0"},
    {"geschuetzt", "ALTER TABLE fabuFahrzeuge ADD COLUMN geschuetzt INTEGER NOT NULL DEFAULT 1"},
};

const char* const VehicleInfo = "PRAGMA table_info(fabuFahrzeuge)";
const char* const InsertVehicle =
    "INSERT INTO fabuFahrzeuge (Kennzeichen, Art, Marke, Anfangskilometerstand, StandardFahrerID) VALUES (?, ?, ?, ?, ?)";
const char* const InsertDriver = "INSERT INTO fabuFahrer (Name, Vorname, Strasse, Plz, Ort) VALUES (?, ?, ?, ?, ?)";
const char* const InsertPlace = "INSERT INTO fabuOrte (Bezeichnung, Art) VALUES (?, ?)";
const char* const InsertRoute = "INSERT INTO fabuRouten (Start, Ziel, Ueber, Entfernung) VALUES (?, ?, ?, ?)";
const char* const InsertPurpose = "INSERT INTO fabuZwecke (Zweck) VALUES (?)";
const char* const InsertTrip =
    "INSERT INTO fabuFahrten (FahrzeugID, FahrerID, Art, Start, Ziel, Ueber, Zweck, DatumAbfahrt, ZeitAbfahrt, "
    "KilometerstandAbfahrt, DatumAnkunft, ZeitAnkunft, KilometerstandAnkunft, Erfassungsdatum) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const InsertReceipt =
    "INSERT INTO fabuKosten (Datum, Bezeichnung, Betrag, VorlageID, Faellig, Erinnerung) VALUES (?, ?, ?, 0, '', 0)";
const char* const SelectVehicles = "SELECT * FROM fabuFahrzeuge ORDER BY FahrzeugID";
const char* const SelectDrivers = "SELECT * FROM fabuFahrer ORDER BY FahrerID";
const char* const SelectPlaces = "SELECT * FROM fabuOrte ORDER BY OrtID";
const char* const SelectRoutes = "SELECT * FROM fabuRouten ORDER BY RouteID";
const char* const SelectPurposes = "SELECT * FROM fabuZwecke ORDER BY ZweckID";
const char* const SelectTrips = "SELECT * FROM fabuFahrten ORDER BY FahrtID";
const char* const LastReading =
    "SELECT MAX(KilometerstandAnkunft) FROM fabuFahrten WHERE FahrzeugID = ? AND geloescht = 0";
const char* const HasTable = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?";

// A field of the row by name; a column the file lacks answers the default.
QVariant field(const QSqlQuery& q, const char* name)
{
    const int i = q.record().indexOf(QLatin1String(name));
    return i < 0 ? QVariant() : q.value(i);
}
QString text(const QSqlQuery& q, const char* name)
{
    return field(q, name).toString();
}
qint64 number(const QSqlQuery& q, const char* name)
{
    return field(q, name).toLongLong();
}

QDateTime moment(const QString& date, const QString& time)
{
    const QDate d = QDate::fromString(date, Qt::ISODate);
    const QTime t = time.isEmpty() ? QTime(0, 0) : QTime::fromString(time, QStringLiteral("HH:mm"));
    return d.isValid() ? QDateTime(d, t.isValid() ? t : QTime(0, 0)) : QDateTime();
}

bool hasTable(QSqlDatabase& db, const char* table)
{
    QSqlQuery q(db);
    q.prepare(QString::fromLatin1(HasTable));
    q.addBindValue(QString::fromLatin1(table));
    return q.exec() && q.next();
}

// Runs a select over a table that may be missing: false (nothing read) then.
bool select(QSqlDatabase* db, const char* table, const char* sql, QSqlQuery& q)
{
    if (!db || !hasTable(*db, table))
        return false;
    q = QSqlQuery(*db);
    if (!q.exec(QString::fromLatin1(sql))) {
        kx_logError(QStringLiteral("Fahrtenbuch: %1 nicht lesbar: %2").arg(QLatin1String(table), q.lastError().text()));
        return false;
    }
    return true;
}

// A text bound as '' rather than NULL when it is empty.
QString bound(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

int inserted(QSqlQuery& q, const char* what)
{
    if (!q.exec()) {
        kx_logError(QStringLiteral("Fahrtenbuch: %1 nicht angelegt: %2").arg(QLatin1String(what), q.lastError().text()));
        return -1;
    }
    return q.lastInsertId().toInt();
}

} // namespace

bool FabuGlobal::createLogTables()
{
    QSqlQuery q(m_db);
    for (const char* sql : CreateTables) {
        if (!q.exec(QString::fromLatin1(sql))) {
            kx_logError(QStringLiteral("Fahrtenbuch: Tabelle nicht angelegt: %1").arg(q.lastError().text()));
            return false;
        }
    }
    QStringList have;
    if (q.exec(QString::fromLatin1(VehicleInfo)))
        while (q.next())
            have << q.value(1).toString();
    for (const auto& column : VehicleColumns) {
        if (have.contains(QLatin1String(column[0])))
            continue;
        if (!q.exec(QString::fromLatin1(column[1]))) {
            kx_logError(QStringLiteral("Fahrtenbuch: Spalte %1 nicht angelegt: %2")
                            .arg(QLatin1String(column[0]), q.lastError().text()));
            return false;
        }
    }
    return true;
}

QList<FabuGlobal::Fahrzeug> FabuGlobal::fahrzeuge()
{
    QList<Fahrzeug> out;
    QSqlQuery q;
    if (!select(GetDBConnectFabu_Ptr(), "fabuFahrzeuge", SelectVehicles, q))
        return out;
    while (q.next()) {
        Fahrzeug v;
        v.id = int(number(q, "FahrzeugID"));
        v.kennzeichen = text(q, "Kennzeichen");
        v.art = int(number(q, "Art"));
        v.marke = text(q, "Marke");
        v.anfangskilometerstand = number(q, "Anfangskilometerstand");
        v.standardFahrer = int(number(q, "StandardFahrerID"));
        out << v;
    }
    return out;
}

QList<FabuGlobal::Fahrer> FabuGlobal::fahrer()
{
    QList<Fahrer> out;
    QSqlQuery q;
    if (!select(GetDBConnectFabu_Ptr(), "fabuFahrer", SelectDrivers, q))
        return out;
    while (q.next()) {
        Fahrer v;
        v.id = int(number(q, "FahrerID"));
        v.name = text(q, "Name");
        v.vorname = text(q, "Vorname");
        v.strasse = text(q, "Strasse");
        v.plz = text(q, "Plz");
        v.ort = text(q, "Ort");
        out << v;
    }
    return out;
}

QList<FabuGlobal::Ort> FabuGlobal::orte()
{
    QList<Ort> out;
    QSqlQuery q;
    if (!select(GetDBConnectFabu_Ptr(), "fabuOrte", SelectPlaces, q))
        return out;
    while (q.next())
        out << Ort{int(number(q, "OrtID")), text(q, "Bezeichnung"), int(number(q, "Art"))};
    return out;
}

QList<FabuGlobal::Route> FabuGlobal::routen()
{
    QList<Route> out;
    QSqlQuery q;
    if (!select(GetDBConnectFabu_Ptr(), "fabuRouten", SelectRoutes, q))
        return out;
    while (q.next())
        out << Route{int(number(q, "RouteID")), int(number(q, "Start")), int(number(q, "Ziel")), text(q, "Ueber"),
                     number(q, "Entfernung")};
    return out;
}

QList<FabuGlobal::Zweck> FabuGlobal::zwecke()
{
    QList<Zweck> out;
    QSqlQuery q;
    if (!select(GetDBConnectFabu_Ptr(), "fabuZwecke", SelectPurposes, q))
        return out;
    while (q.next())
        out << Zweck{int(number(q, "ZweckID")), text(q, "Zweck")};
    return out;
}

QList<FabuGlobal::Fahrt> FabuGlobal::fahrten()
{
    QList<Fahrt> out;
    QSqlQuery q;
    if (!select(GetDBConnectFabu_Ptr(), "fabuFahrten", SelectTrips, q))
        return out;
    while (q.next()) {
        if (number(q, "geloescht") != 0)
            continue;
        Fahrt f;
        f.id = int(number(q, "FahrtID"));
        f.fahrzeug = int(number(q, "FahrzeugID"));
        f.fahrer = int(number(q, "FahrerID"));
        f.art = int(number(q, "Art"));
        f.start = int(number(q, "Start"));
        f.ziel = int(number(q, "Ziel"));
        f.ueber = text(q, "Ueber");
        f.zweck = text(q, "Zweck");
        f.abfahrt = moment(text(q, "DatumAbfahrt"), text(q, "ZeitAbfahrt"));
        f.ankunft = moment(text(q, "DatumAnkunft"), text(q, "ZeitAnkunft"));
        f.kmAbfahrt = number(q, "KilometerstandAbfahrt");
        f.kmAnkunft = number(q, "KilometerstandAnkunft");
        out << f;
    }
    return out;
}

qint64 FabuGlobal::letzterKilometerstand(const Fahrzeug& fahrzeug)
{
    QSqlDatabase* db = GetDBConnectFabu_Ptr();
    if (!db || !hasTable(*db, "fabuFahrten"))
        return fahrzeug.anfangskilometerstand;
    QSqlQuery q(*db);
    q.prepare(QString::fromLatin1(LastReading));
    q.addBindValue(fahrzeug.id);
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return fahrzeug.anfangskilometerstand;
    return qMax(fahrzeug.anfangskilometerstand, q.value(0).toLongLong());
}

int FabuGlobal::add(const Fahrzeug& v)
{
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertVehicle));
    q.addBindValue(bound(v.kennzeichen));
    q.addBindValue(v.art);
    q.addBindValue(bound(v.marke));
    q.addBindValue(v.anfangskilometerstand);
    q.addBindValue(v.standardFahrer);
    return inserted(q, "Fahrzeug");
}

int FabuGlobal::add(const Fahrer& v)
{
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertDriver));
    q.addBindValue(bound(v.name));
    q.addBindValue(bound(v.vorname));
    q.addBindValue(bound(v.strasse));
    q.addBindValue(bound(v.plz));
    q.addBindValue(bound(v.ort));
    return inserted(q, "Fahrer");
}

int FabuGlobal::add(const Ort& v)
{
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertPlace));
    q.addBindValue(bound(v.bezeichnung));
    q.addBindValue(v.art);
    return inserted(q, "Ort");
}

int FabuGlobal::add(const Route& v)
{
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertRoute));
    q.addBindValue(v.start);
    q.addBindValue(v.ziel);
    q.addBindValue(bound(v.ueber));
    q.addBindValue(v.entfernung);
    return inserted(q, "Route");
}

int FabuGlobal::add(const Zweck& v)
{
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertPurpose));
    q.addBindValue(bound(v.zweck));
    return inserted(q, "Zweck");
}

int FabuGlobal::add(const Fahrt& v)
{
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertTrip));
    q.addBindValue(v.fahrzeug);
    q.addBindValue(v.fahrer);
    q.addBindValue(v.art);
    q.addBindValue(v.start);
    q.addBindValue(v.ziel);
    q.addBindValue(bound(v.ueber));
    q.addBindValue(bound(v.zweck));
    q.addBindValue(bound(v.abfahrt.date().toString(Qt::ISODate)));
    q.addBindValue(bound(v.abfahrt.time().toString(QStringLiteral("HH:mm"))));
    q.addBindValue(v.kmAbfahrt);
    q.addBindValue(bound(v.ankunft.date().toString(Qt::ISODate)));
    q.addBindValue(bound(v.ankunft.time().toString(QStringLiteral("HH:mm"))));
    q.addBindValue(v.kmAnkunft);
    q.addBindValue(QDate::currentDate().toString(Qt::ISODate));
    return inserted(q, "Fahrt");
}

int FabuGlobal::addBeleg(const QDate& datum, const QString& bezeichnung, qint64 cents)
{
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertReceipt));
    q.addBindValue(bound(datum.toString(Qt::ISODate)));
    q.addBindValue(bound(bezeichnung));
    q.addBindValue(cents);
    return inserted(q, "Beleg");
}

bool FabuGlobal::transaction()
{
    return m_db.isValid() && m_db.transaction();
}

bool FabuGlobal::commit()
{
    return m_db.isValid() && m_db.commit();
}

void FabuGlobal::rollback()
{
    if (m_db.isValid())
        m_db.rollback();
}

#pragma once
// The logbook: its SQLite database with the vehicles, drivers, places,
// routes, purposes and trips (docs/formats.md, "Logbook database").
//
// The database file is the one of database slot 25 (GlobalInst: directory
// and file name; no directory: the user's data folder) unless a path is
// set. The connection is opened on first
// use; a missing file is not created by reading, so asking for the plate of
// a case without logbook leaves the disk as it is. Every statement is
// constant SQL; values travel as bound values. GUI thread only.
#include <platform/core/projektindex.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class FabuGlobal
{
public:
    static constexpr int DbSlot = 25;

    explicit FabuGlobal(const QString& databasePath = QString());
    ~FabuGlobal();
    FabuGlobal(const FabuGlobal&) = delete;
    FabuGlobal& operator=(const FabuGlobal&) = delete;

    // The file in use: the set path, else slot 25 of GlobalInst (its file
    // name in its folder, without a folder in the user's data folder).
    QString databasePath() const;
    // The user's data folder, where an unconfigured logbook lives.
    static QString defaultFolder();
    // Another file; closes the connection to the former one.
    void setDatabasePath(const QString& path);

    // The open connection; null when the file does not exist or cannot be
    // opened (logged).
    QSqlDatabase* GetDBConnectFabu_Ptr();

    // Creates the file and the tables of vehicles, drivers, places, routes,
    // purposes and trips when missing (an older file gains the vehicle
    // columns it lacks); false on failure (logged).
    bool createDatabase();
    // Adds a vehicle; its id is answered, -1 on failure (logged).
    int addFahrzeug(const QString& kennzeichen);
    // The plate of the first vehicle (lowest FahrzeugID); empty when there
    // is no database, no vehicle or the plate is empty.
    QString firstKennzeichen();

    void close();
    // Whether the connection to the file is open.
    bool isOpen() const { return m_db.isValid(); }
    // The module's kept state goes (before a takeover replaces the file).
    void Clear() { close(); }

    // ---- vehicles, drivers, places, routes, purposes, trips (fabudaten.cpp)
    struct Fahrzeug {
        int id = 0;
        QString kennzeichen;
        int art = 0;               // 0 Pkw ... 5 Fahrrad
        QString marke;
        qint64 anfangskilometerstand = 0;
        int standardFahrer = 0;    // FahrerID, 0 none
    };
    struct Fahrer {
        int id = 0;
        QString name, vorname, strasse, plz, ort;
    };
    struct Ort {
        int id = 0;
        QString bezeichnung;
        int art = 0;               // 0 Sonstige, 1 Arbeitsstätte, 2 Wohnort
    };
    struct Route {
        int id = 0;
        int start = 0;             // OrtID
        int ziel = 0;              // OrtID
        QString ueber;
        qint64 entfernung = 0;     // km
    };
    struct Zweck {
        int id = 0;
        QString zweck;
    };
    struct Fahrt {
        int id = 0;
        int fahrzeug = 0;
        int fahrer = 0;            // 0 none
        int art = 0;               // 0 Dienstreise ... 8
        int start = 0;             // OrtID
        int ziel = 0;              // OrtID
        QString ueber;
        QString zweck;
        QDateTime abfahrt;
        QDateTime ankunft;
        qint64 kmAbfahrt = 0;
        qint64 kmAnkunft = 0;
    };
    // The tables as stored; a file without the table answers an empty list.
    QList<Fahrzeug> fahrzeuge();
    QList<Fahrer> fahrer();
    QList<Ort> orte();
    QList<Route> routen();
    QList<Zweck> zwecke();
    QList<Fahrt> fahrten();
    // The last odometer reading of the vehicle: the highest arrival reading
    // of its trips not deleted, at least its starting reading.
    qint64 letzterKilometerstand(const Fahrzeug& fahrzeug);
    // Adding (the database must be made with createDatabase): the new id,
    // -1 on failure (logged).
    int add(const Fahrzeug& v);
    int add(const Fahrer& v);
    int add(const Ort& v);
    int add(const Route& v);
    int add(const Zweck& v);
    int add(const Fahrt& v);
    // A receipt of the cost list (no regular cost; the cost tables must be
    // made); its id, -1 on failure.
    int addBeleg(const QDate& datum, const QString& bezeichnung, qint64 cents);
    bool transaction();
    bool commit();
    void rollback();

    // ---- regular costs (faburegelmaessig.cpp)
    // A regular cost of the vehicles (insurance, tax, leasing): from its
    // first due day on, every interval months one entry of the cost list is
    // due and is made once.
    struct KostenVorlage {
        int id = 0;
        QString bezeichnung;
        qint64 cents = 0;
        int intervall = 1;     // months
        QDate beginn;
        QDate ende;            // null: open
        bool erinnerung = false;
    };
    // Adds a regular cost (creating the database when missing); its id, -1
    // on failure (logged).
    int addKostenVorlage(const KostenVorlage& vorlage);
    // kind 0: the automatic run after loading, 2: the regular bookings now
    // (both make the due entries of the cost list up to today), 1: the
    // reminders (notes the due reminders). Answers the number made; 0
    // without logbook or on failure.
    int regelmaessigBuchen(int kind, int interactive);
    // The entries of the cost list: day, text, cents, in day order.
    struct Kosten {
        QDate datum;
        QString bezeichnung;
        qint64 cents = 0;
        int vorlage = 0;
    };
    QList<Kosten> kosten();

    // createDatabase and the cost tables: every table of the logbook. Made
    // before a transaction, as (re)creating reopens the connection.
    bool createCostTables();

private:
    // The GDPdU-relevant tables and columns (fabutabellen.cpp).
    bool createLogbookTables();
    // The assistants' tables (fabudaten.cpp).
    bool createLogTables();
    bool open(bool create);
    // Copies a logbook of the former default place (the working folder)
    // into the data folder when that holds none yet.
    void adoptFormerDefault(const QString& path) const;

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
};

// The logbook of the active case (which 1); any other value answers null.
FabuGlobal* GetFabuGlobal(int which);

namespace KLT::global {
// The vehicle administration of a case slot (kind 0): the logbook of the
// active case; null for any other slot or kind.
FabuGlobal* FV(const ProjektIndex& slot, int kind);
// Lets the vehicle administration's kept state go (mode 1: the connection to
// the logbook, so the next use reads the file of the case now loaded).
void FzgVerwClear(FabuGlobal* fv, int mode);
} // namespace KLT::global

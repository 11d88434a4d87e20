#pragma once
// The logbook: its SQLite database with the vehicles of the case.
//
// The database file is the one of database slot 25 (GlobalInst: directory
// and file name) unless a path is set. The connection is opened on first
// use; a missing file is not created by reading, so asking for the plate of
// a case without logbook leaves the disk as it is. Every statement is
// constant SQL; values travel as bound values. GUI thread only.
#include <QDate>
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

    // The file in use: the set path, else slot 25 of GlobalInst.
    QString databasePath() const;
    // Another file; closes the connection to the former one.
    void setDatabasePath(const QString& path);

    // The open connection; null when the file does not exist or cannot be
    // opened (logged).
    QSqlDatabase* GetDBConnectFabu_Ptr();

    // Creates the file and the logbook's tables (fabutabellen.cpp) when
    // missing; false on failure (logged).
    bool createDatabase();
    // Adds a vehicle; its id is answered, -1 on failure (logged).
    int addFahrzeug(const QString& kennzeichen);
    // The plate of the first vehicle (lowest FahrzeugID); empty when there
    // is no database, no vehicle or the plate is empty.
    QString firstKennzeichen();

    void close();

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

private:
    bool createCostTables();
    bool createLogbookTables();
    bool open(bool create);

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
};

// The logbook of the active case (which 1); any other value answers null.
FabuGlobal* GetFabuGlobal(int which);

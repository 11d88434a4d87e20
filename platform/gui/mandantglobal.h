#pragma once
// The client-management state of the program: the client and case numbers
// the client-management program handed over, its folders, the connection to
// its client database (SQLite, owned by that program) and the rows read
// from it: the client's row of Mandanten, its PersData row and its case row
// of FallAngaben.
//
// The database is opened, never created: the file must exist at an
// absolute path; the connection waits (busy timeout) while the other
// program writes. Dropping the connection drops the rows read through it.
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <optional>

class MandantGlobal
{
public:
    // Name of the connection to the client database.
    static constexpr const char* ConnectionName = "quon-mandantendb";
    // The slot of the database file name among the program's databases.
    static constexpr int DbSlot = 12;
    // Milliseconds a statement waits while the client-management program holds the database.
    static constexpr int BusyTimeoutMs = 5000;

    unsigned long GetMandantNr() const { return m_mandantNr; }
    void SetMandantNr(unsigned long number) { m_mandantNr = number; }
    unsigned long GetFallNr() const { return m_fallNr; }
    void SetFallNr(unsigned long number) { m_fallNr = number; }
    int GetFallJahr() const { return m_fallJahr; }
    void SetFallJahr(int year) { m_fallJahr = year; }
    QString GetMandantenDir() const { return m_mandantenDir; }
    void SetMandantenDir(const QString& dir) { m_mandantenDir = dir; }
    QString GetMandantDir() const { return m_mandantDir; }
    void SetMandantDir(const QString& dir) { m_mandantDir = dir; }
    QString GetFallName() const { return m_fallName; }
    void SetFallName(const QString& name) { m_fallName = name; }
    // The client's number as the client-management program shows it
    // (Mandanten.Nummer), the number in decimal when there is none.
    QString GetMandantNummer();

    // The connection, opened on first use from the clients' folder and the
    // database name of slot 12; null when it cannot be opened (the reason
    // is logged and kept in lastError).
    QSqlDatabase* GetDBConnectMandant_Ptr();
    // Null drops the connection and every row read through it.
    void SetDBConnectMandant_Ptr(std::nullptr_t);
    QString lastError() const { return m_lastError; }

    // The client's Mandanten row: with 0 only when read already, with 1
    // read when needed. Null when there is none.
    const QSqlRecord* GetDataSource(int create);
    // The client's PersData row, likewise.
    const QSqlRecord* GetPersDataSource(int create);
    // The case's FallAngaben row, likewise.
    const QSqlRecord* GetDetailSource(int create);
    // Reads the PersData row again (after the program wrote it).
    void refreshPersData();

    // For tests: back to the start state, connection dropped.
    void reset();

private:
    std::optional<QSqlRecord> readRow(const QString& table, bool withCase);

    unsigned long m_mandantNr = 0;
    unsigned long m_fallNr = 0;
    int m_fallJahr = 0;
    QString m_mandantenDir;
    QString m_mandantDir;
    QString m_fallName;
    QString m_lastError;
    QSqlDatabase m_db;
    bool m_connected = false;
    std::optional<QSqlRecord> m_mandant;
    std::optional<QSqlRecord> m_persData;
    std::optional<QSqlRecord> m_fallAngaben;
    bool m_mandantRead = false;
    bool m_persDataRead = false;
    bool m_fallAngabenRead = false;
};

// The program's client-management state (any argument: the one object).
MandantGlobal* GetMandantGlobal(int create);

/*
 * Opens the client database on demand and keeps one row each of the tables Mandanten, PersData and
 * FallAngaben. The getters go through readRow(), which gets the connection from
 * GetDBConnectMandant_Ptr(), and then answer from the stored row. The pointers they return lead
 * into this object, so they must not be used after the connection is dropped, reset() runs or, for
 * PersData, refreshPersData() is called.
 */
#include "mandantglobal.h"

#include <platform/core/globalinst.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Falls back to m_mandantNr when there is no row, no column "Nummer" or no text in it.
QString MandantGlobal::GetMandantNummer()
{
    if (const QSqlRecord* row = GetDataSource(1)) {
        const int i = row->indexOf(QStringLiteral("Nummer"));
        if (i >= 0 && !row->value(i).toString().isEmpty())
            return row->value(i).toString();
    }
    return QString::number(m_mandantNr);
}

QSqlDatabase* MandantGlobal::GetDBConnectMandant_Ptr()
{
    // An open connection is reused without looking at the directory or the database name again.
    if (m_connected && m_db.isOpen())
        return &m_db;
    const QString name = GlobalInst::instance().GetDB_Name(DbSlot);
    const QString file = QDir(m_mandantenDir).filePath(name);
    const QFileInfo info(file);
    m_lastError.clear();
    if (m_mandantenDir.isEmpty() || name.isEmpty() || !QFileInfo(m_mandantenDir).isAbsolute()) {
        m_lastError = QStringLiteral("Die Mandantendatenbank ist nicht mit vollständigem Pfad angegeben.");
    } else if (!info.isFile()) {
        // Never created here: the client-management program owns it.
        m_lastError = QStringLiteral("Die Mandantendatenbank %1 gibt es nicht.").arg(QDir::toNativeSeparators(file));
    }
    if (!m_lastError.isEmpty()) {
        kx_logWarning(m_lastError);
        return nullptr;
    }
    const QString connection = QString::fromLatin1(ConnectionName);
    // removeDatabase() needs every handle to the connection gone first, so the member is emptied
    // before it here, after a failed open and on closing.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::removeDatabase(connection);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    m_db.setDatabaseName(info.absoluteFilePath());
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!m_db.open()) {
        m_lastError = QStringLiteral("Die Mandantendatenbank %1 lässt sich nicht öffnen: %2")
                          .arg(QDir::toNativeSeparators(file), m_db.lastError().text());
        kx_logWarning(m_lastError);
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
        return nullptr;
    }
    m_connected = true;
    return &m_db;
}

void MandantGlobal::SetDBConnectMandant_Ptr(std::nullptr_t)
{
    // The rows go even without a connection, so the next getter reads afresh.
    m_mandant.reset();
    m_persData.reset();
    m_fallAngaben.reset();
    m_mandantRead = m_persDataRead = m_fallAngabenRead = false;
    if (!m_connected)
        return;
    m_connected = false;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QString::fromLatin1(ConnectionName));
}

std::optional<QSqlRecord> MandantGlobal::readRow(const QString& table, bool withCase)
{
    QSqlDatabase* db = GetDBConnectMandant_Ptr();
    if (!db)
        return std::nullopt;
    QSqlQuery q(*db);
    // A placeholder can stand for a value but not for a table name, so the name is put into the
    // text; the callers here pass fixed names.
    q.prepare(withCase ? QStringLiteral("SELECT * FROM %1 WHERE MandantNr = ? AND FallNr = ?").arg(table)
                       : QStringLiteral("SELECT * FROM %1 WHERE MandantNr = ?").arg(table));
    q.addBindValue(qulonglong(m_mandantNr));
    if (withCase)
        q.addBindValue(qulonglong(m_fallNr));
    if (!q.exec()) {
        kx_logWarning(QStringLiteral("Mandantendatenbank: %1 nicht lesbar: %2").arg(table, q.lastError().text()));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.record();
}

const QSqlRecord* MandantGlobal::GetDataSource(int create)
{
    if (!m_mandantRead && create) {
        m_mandant = readRow(QStringLiteral("Mandanten"), false);
        // If the database could not be opened, the flag stays false and the next call tries again.
        // With a connection, a missing row is remembered as null and not queried anew. With create
        // = 0 nothing is read.
        m_mandantRead = m_connected;
    }
    return m_mandant ? &*m_mandant : nullptr;
}

const QSqlRecord* MandantGlobal::GetPersDataSource(int create)
{
    if (!m_persDataRead && create) {
        m_persData = readRow(QStringLiteral("PersData"), false);
        m_persDataRead = m_connected;
    }
    return m_persData ? &*m_persData : nullptr;
}

const QSqlRecord* MandantGlobal::GetDetailSource(int create)
{
    if (!m_fallAngabenRead && create) {
        m_fallAngaben = readRow(QStringLiteral("FallAngaben"), true);
        m_fallAngabenRead = m_connected;
    }
    return m_fallAngaben ? &*m_fallAngaben : nullptr;
}

void MandantGlobal::refreshPersData()
{
    m_persData.reset();
    m_persDataRead = false;
    GetPersDataSource(1);
}

void MandantGlobal::reset()
{
    // Must come before the assignment, which overwrites m_connected and with it the knowledge that
    // a connection has to be closed.
    SetDBConnectMandant_Ptr(nullptr);
    *this = MandantGlobal();
}

// One object for the whole program, made at the first call; the argument has no effect.
MandantGlobal* GetMandantGlobal(int)
{
    static MandantGlobal global;
    return &global;
}

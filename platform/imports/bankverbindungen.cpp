/*
 * Reads the bank connections of a SQLite account database and hands them out as rows of a TabListe
 * or as text-and-number entries. A caller holds only a connection name: open() registers it with
 * Qt, the fill functions look it up and run their query through it, and close() unregisters it. A
 * single process-wide hook, set once and then called through call(), lets the platform reach such
 * lists without knowing who supplies them.
 */
#include "bankverbindungen.h"

#include <platform/core/datentyp.h>
#include <platform/system/log.h>

#include <QDate>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

int TabListe::appendZeilen(int n)
{
    // New rows take the width set at this moment; a later setColumnCount() does not resize them,
    // so the width is set before rows are appended.
    const int first = m_rows.size();
    for (int i = 0; i < n; ++i)
        m_rows.append(QVector<QVariant>(m_columns));
    return first;
}

void TabListe::set(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return;
    m_rows[row][column] = value;
}

QVariant TabListe::at(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return QVariant();
    return m_rows.at(row).at(column);
}

namespace KLT_Validate {

bool getBLZundKontoFromIBAN(const QString& text, QString& blz, QString& konto)
{
    const QString iban = compactIban(text);
    if (!iban.startsWith(QLatin1String("DE")) || !isIbanValid(iban))
        return false;
    // A German IBAN is "DE", two check digits, eight digits of bank code and ten of account
    // number: DE89370400440532013000 gives 37040044 and 0532013000, which becomes 532013000 below.
    // On failure neither output has been touched.
    blz = iban.mid(4, 8);
    konto = iban.mid(12, 10);
    // Account numbers are kept without their leading zeros.
    while (konto.size() > 1 && konto.startsWith(QLatin1Char('0')))
        konto.remove(0, 1);
    return true;
}

} // namespace KLT_Validate

namespace kxBankverbindungen {

QString open(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        if (why)
            *why = QStringLiteral("Die Kontendatenbank ist nicht vorhanden.");
        return QString();
    }
    // A fresh name per call keeps several open databases apart, since Qt replaces a connection
    // whose name is used again.
    const QString connection = QStringLiteral("quon-konto-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase of a connection left
        // when removeDatabase() runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(info.absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            return connection;
        if (why)
            *why = QStringLiteral("Die Kontendatenbank lässt sich nicht öffnen: %1").arg(db.lastError().text());
    }
    QSqlDatabase::removeDatabase(connection);
    return QString();
}

void close(const QString& connection)
{
    if (connection.isEmpty())
        return;
    {
        // The false keeps Qt from opening a closed connection just to look it up.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

int fillOnline(const QString& connection, int filter, TabListe& table)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM eurBankverbindung"))) {
        kx_logWarning(QStringLiteral("eurBankverbindung: %1").arg(q.lastError().text()));
        // A failed query leaves the table as it was; the count returned here, as at the end,
        // includes rows from before the call.
        return table.rowCount();
    }
    table.setColumnCount(10);
    while (q.next()) {
        const QSqlRecord r = q.record();
        auto text = [&r](const char* name) { return r.value(QString::fromLatin1(name)).toString(); };
        auto number = [&r](const char* name) { return r.value(QString::fromLatin1(name)).toInt(); };
        const int id = number("BankverbindungID");
        if (filter != 0 && id != filter)
            continue;
        QString konto = text("Kontonummer");
        QString blz = text("BLZ");
        const QString iban = text("IBAN").trimmed();
        const int art = number("KontoArt");
        // The IBAN fills in only when both fields are empty, so a stored number or bank code is
        // not overwritten.
        if (!iban.isEmpty() && konto.isEmpty() && blz.isEmpty()) {
            QString b, k;
            if (KLT_Validate::getBLZundKontoFromIBAN(iban, b, k)) {
                blz = b;
                konto = k;
            }
        }
        if (number("OnlineArt") != 2)
            continue;
        const int row = table.appendZeilen(1);
        table.set(row, 0, id);
        table.set(row, 1, text("Bezeichnung"));
        // The kind selects both the identifying number and its code: 2 gives the card number with
        // 303, 3 the user name with 106, anything else the account number with 101.
        table.set(row, 2, art == 2 ? text("Kartennummer") : art == 3 ? text("Benutzername") : konto);
        table.set(row, 3, art == 2 ? 303 : art == 3 ? 106 : 101);
        table.set(row, 4, text("Bank"));
        table.set(row, 5, blz);
        table.set(row, 6, QDate::fromString(text("LetzterImportFW"), Qt::ISODate));
        table.set(row, 7, number("LetzterImportFWID"));
        table.set(row, 8, QStringLiteral("Nein"));
        table.set(row, 9, 1);
    }
    return table.rowCount();
}

int fillListe(const QString& connection, const QString& key, QList<ulqsType>& list)
{
    list.clear();
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    // A null key is bound as SQL NULL, which compares equal to nothing; COALESCE turns it into ''
    // so that it selects all rows like an empty key. The key is bound twice because each
    // placeholder takes its own value.
    q.prepare(QStringLiteral("SELECT BankverbindungID, Bezeichnung FROM eurBankverbindung "
                             "WHERE COALESCE(?, '') = '' OR Bezeichnung = ? ORDER BY BankverbindungID"));
    q.addBindValue(key);
    q.addBindValue(key);
    if (!q.exec()) {
        kx_logWarning(QStringLiteral("eurBankverbindung: %1").arg(q.lastError().text()));
        return 0;
    }
    while (q.next())
        list.append(ulqsType{q.value(1).toString(), q.value(0).toInt()});
    return list.size();
}

namespace {
Hook& hook()
{
    // Built on first use, so setHook() works even when called during static initialisation.
    static Hook h;
    return h;
}
} // namespace

void setHook(Hook h)
{
    hook() = std::move(h);
}

int call(int action, const DatenTyp& value, TabListe* table, QList<ulqsType>& list)
{
    // Invoking an empty std::function would throw, hence the test first.
    return hook() ? hook()(action, value, table, list) : 0;
}

} // namespace kxBankverbindungen

/*
 * Reads a whole table into memory in the constructor and closes the database again before
 * returning. fetch() and getField() then work on the stored rows alone, so the file is not held
 * open while a caller loops. A new object stands before the first row, which is why fetch() has to
 * come before getField().
 */
#include "resourcetable.h"

#include <platform/system/log.h>

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

kxResourceTable::kxResourceTable(const zResId& id)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (!identifier.match(id.table()).hasMatch() || !QFileInfo(id.file()).isFile())
        return;
    // Qt keeps connections in one list by name, and a name used twice would replace the earlier
    // connection. The atomic counter keeps the names apart across threads too.
    static QAtomicInt counter;
    const QString name = QStringLiteral("quon_resource_%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(id.file());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            // The table name is a checked identifier; it cannot be a bound value.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(id.table()))) {
                const QSqlRecord record = q.record();
                for (int i = 0; i < record.count(); ++i)
                    m_columns << record.fieldName(i);
                while (q.next()) {
                    QStringList row;
                    for (int i = 0; i < m_columns.size(); ++i)
                        row << q.value(i).toString();
                    m_rows.append(row);
                }
                m_open = true;
            } else {
                kx_logWarning(QStringLiteral("Ressourcentabelle %1 nicht lesbar: %2").arg(id.table(), q.lastError().text()));
            }
            db.close();
        }
    }
    // The inner block has ended, so the query and the database handle are gone; Qt warns about a
    // connection still in use when it is removed earlier.
    QSqlDatabase::removeDatabase(name);
}

kxResourceTable::~kxResourceTable() = default;

bool kxResourceTable::fetch()
{
    // With 2 rows m_row goes from -1 to 0 and 1; the third call parks it at 2, where getField()
    // returns an empty string, and further calls stay there.
    if (m_row + 1 >= m_rows.size()) {
        m_row = m_rows.size();
        return false;
    }
    ++m_row;
    return true;
}

QString kxResourceTable::getField(const QString& column) const
{
    if (m_row < 0 || m_row >= m_rows.size())
        return QString();
    const int i = m_columns.indexOf(column);
    return i < 0 ? QString() : m_rows.at(m_row).at(i);
}

void kxResourceTable::close()
{
    m_rows.clear();
    m_row = -1;
    m_open = false;
}

#pragma once
// The cash book's one way to run a statement: constant SQL, the values bound
// in order. Private to platform/accounting.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>

namespace KontoSql {

// Prepares sql on the query's connection, binds the values in order and runs
// it; false when preparing or running fails (the query's lastError says why).
inline bool run(QSqlQuery& q, const char* sql, std::initializer_list<QVariant> values = {})
{
    if (!q.prepare(QString::fromLatin1(sql)))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace KontoSql

#pragma once
// The cash book's one way to run a statement: constant SQL, the values bound
// in order. Private to platform/accounting.
#include "kontoglobal.h"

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

// A turnover from a row of UmsatzID, Konto, Datum, Valuta, Betrag,
// Gegenpartei, IBAN, Verwendungszweck, Kategorie, Importart.
inline STBStruct umsatzOf(const QSqlQuery& q)
{
    STBStruct row;
    row.key = q.value(0).toULongLong();
    row.konto = q.value(1).toString();
    row.datum = QDate::fromString(q.value(2).toString(), Qt::ISODate);
    row.valuta = QDate::fromString(q.value(3).toString(), Qt::ISODate);
    row.betrag = EuroType::fromCents(q.value(4).toLongLong());
    row.gegenpartei = q.value(5).toString();
    row.iban = q.value(6).toString();
    row.verwendungszweck = q.value(7).toString();
    row.kategorie = q.value(8).toString();
    row.importart = q.value(9).toInt();
    return row;
}

} // namespace KontoSql

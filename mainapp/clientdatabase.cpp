#include "clientdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ClientDatabase {

ClientNumberText readClientNumberText(const QSqlDatabase& db, int clientNumber)
{
    ClientNumberText r;
    if (!db.isOpen()) {
        r.error = QStringLiteral("Die Mandantendatenbank ist nicht verbunden.");
        return r;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT aa1_Mandantennummer FROM PersData WHERE MandantNr = ?"))) {
        r.error = QStringLiteral("Die Mandantendaten können nicht gelesen werden: %1").arg(q.lastError().text());
        return r;
    }
    q.addBindValue(clientNumber);
    if (!q.exec()) {
        r.error = QStringLiteral("Die Mandantendaten können nicht gelesen werden: %1").arg(q.lastError().text());
        return r;
    }
    if (q.next()) {
        r.found = true;
        r.text = q.value(0).toString();
    }
    return r;
}

} // namespace ClientDatabase

#include "clientdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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

ClientRow readClientRow(const QSqlDatabase& db, int clientNumber)
{
    ClientRow r;
    if (!db.isOpen()) {
        r.error = QStringLiteral("Die Mandantendatenbank ist nicht verbunden.");
        return r;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT * FROM PersData WHERE MandantNr = ?"))) {
        r.error = QStringLiteral("Die Mandantendaten können nicht gelesen werden: %1").arg(q.lastError().text());
        return r;
    }
    q.addBindValue(clientNumber);
    if (!q.exec()) {
        r.error = QStringLiteral("Die Mandantendaten können nicht gelesen werden: %1").arg(q.lastError().text());
        return r;
    }
    if (!q.next())
        return r;
    const QSqlRecord record = q.record();
    auto column = [&record](const char* name) {
        const int i = record.indexOf(QString::fromLatin1(name));
        return i < 0 || record.isNull(i) ? QString() : record.value(i).toString();
    };
    r.found = true;
    r.number = column("aa1_Mandantennummer");
    r.lastName = column("NameMG");
    r.firstName = column("VornameMG");
    r.telephone = column("TelefonMG");
    r.taxNumber = column("SteuernummerMG");
    return r;
}

void mergeRow(ClientFields& fields, const ClientRow& row)
{
    if (!row.found)
        return;
    fields.number = row.number;
    if (fields.name.isEmpty())
        fields.name = joinWithBlank(row.firstName, row.lastName);
    if (fields.telephone.isEmpty())
        fields.telephone = row.telephone;
    if (fields.taxNumber.isEmpty())
        fields.taxNumber = row.taxNumber;
}

QString composeMandantText(const ClientFields& fields)
{
    auto shown = [](const QString& value) { return !value.isEmpty() && value != QLatin1String("<leer>"); };
    QString text = QStringLiteral("<p><b>Name:</b><br>%1</p>").arg(fields.name.toHtmlEscaped());
    text += QStringLiteral("<p><b>Mandanten-Nr.:</b><br>%1</p>").arg(fields.number.toHtmlEscaped());
    if (shown(fields.telephone))
        text += QStringLiteral("<p><b>Telefon-Nr.:</b><br>%1</p>").arg(fields.telephone.toHtmlEscaped());
    if (shown(fields.taxNumber))
        text += QStringLiteral("<p><b>Steuer-Nr.:</b><br>%1</p>").arg(fields.taxNumber.toHtmlEscaped());
    return text;
}

QString joinWithBlank(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QLatin1Char(' ') + second;
}

} // namespace ClientDatabase

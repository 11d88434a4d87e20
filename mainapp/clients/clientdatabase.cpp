#include <mainapp/clients/clientdatabase.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace ClientDatabase {

namespace {
// Runs the statement on the client's row (its number bound); false with the
// error text when the database is not connected or the statement fails.
bool selectClient(QSqlQuery& q, const QSqlDatabase& db, const char* sql, int clientNumber, QString& error)
{
    if (!db.isOpen()) {
        error = QStringLiteral("Die Mandantendatenbank ist nicht verbunden.");
        return false;
    }
    if (!q.prepare(QString::fromLatin1(sql))) {
        error = QStringLiteral("Die Mandantendaten können nicht gelesen werden: %1").arg(q.lastError().text());
        return false;
    }
    q.addBindValue(clientNumber);
    if (!q.exec()) {
        error = QStringLiteral("Die Mandantendaten können nicht gelesen werden: %1").arg(q.lastError().text());
        return false;
    }
    return true;
}
} // namespace

ClientNumberText readClientNumberText(const QSqlDatabase& db, int clientNumber)
{
    ClientNumberText r;
    QSqlQuery q(db);
    if (!selectClient(q, db, "SELECT aa1_Mandantennummer FROM PersData WHERE MandantNr = ?", clientNumber, r.error))
        return r;
    if (q.next()) {
        r.found = true;
        r.text = q.value(0).toString();
    }
    return r;
}

ClientRow readClientRow(const QSqlDatabase& db, int clientNumber)
{
    ClientRow r;
    QSqlQuery q(db);
    if (!selectClient(q, db, "SELECT * FROM PersData WHERE MandantNr = ?", clientNumber, r.error))
        return r;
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

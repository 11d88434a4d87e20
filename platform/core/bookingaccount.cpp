#include "bookingaccount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace KLT {

bool BookingAccounts::fromJSON(const QString& json, BookingAccounts& accounts, const QString& source)
{
    accounts.clear();
    if (json.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        if (!source.isEmpty() && o.value(QStringLiteral("source")).toString() != source)
            continue;
        BookingAccount account(o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString());
        if (!account.isValid())
            return false;
        accounts << account;
    }
    return true;
}

QString BookingAccounts::toJSON() const
{
    QJsonArray list;
    for (const BookingAccount& a : *this)
        list.append(QJsonObject{{QStringLiteral("id"), a.getID()}, {QStringLiteral("name"), a.getName()}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace KLT

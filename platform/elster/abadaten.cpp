/*
 * Converts the account and its sendings to JSON and back, in a stored form with the real access
 * values and a form for editing with masked ones. Both forms go through the same pair of object
 * functions. On the way back the mask is resolved against the values held before, so reading needs
 * the earlier object as well as the text. Reading is all or nothing: one bad value or entry
 * rejects the whole text.
 */
#include "abadaten.h"

#include <platform/core/jsonreader.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace KLT {

namespace {

QString masked(const QString& value)
{
    // An empty value stays empty, so the reader can tell a missing account from a hidden one.
    return value.isEmpty() ? value : ABADaten::maske();
}

// An access value of the edited text: the mask keeps what was held.
bool accessValue(const QJsonObject& o, const char* key, const QString& before, QString& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing or null key clears the value; only the mask itself brings back the earlier one.
    // Any other type than text makes the object bad.
    if (v.isUndefined() || v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString() == ABADaten::maske() ? before : v.toString();
    return true;
}

} // namespace

bool ABADaten::isAbgegeben() const
{
    // A pending return (Ausstehend) counts as well as a transmitted one; objections and entries of
    // unknown status do not.
    for (const ABADatenEntry& e : entries)
        if (e.art == QLatin1String("Abgabe") && e.status != ABADatenEntry::Unbekannt)
            return true;
    return false;
}

QJsonObject ABADaten::toJsonObject(bool mask) const
{
    QJsonArray list;
    for (const ABADatenEntry& e : entries)
        list.append(QJsonObject{{QStringLiteral("id"), e.id},
                                {QStringLiteral("art"), e.art},
                                {QStringLiteral("steuerId"), e.steuerId},
                                {QStringLiteral("jahr"), e.jahr},
                                {QStringLiteral("status"), e.status},
                                {QStringLiteral("zeitpunkt"), e.zeitpunkt.toString(Qt::ISODate)}});
    return QJsonObject{{QStringLiteral("kontoId"), mask ? masked(kontoId) : kontoId},
                       {QStringLiteral("kontoName"), mask ? masked(kontoName) : kontoName},
                       {QStringLiteral("eintraege"), list}};
}

ABADaten ABADaten::fromJsonObject(const QJsonObject& o, const ABADaten& before, bool* ok)
{
    ABADaten d;
    bool good = accessValue(o, "kontoId", before.kontoId, d.kontoId)
                && accessValue(o, "kontoName", before.kontoName, d.kontoName);
    const QJsonValue list = o.value(QStringLiteral("eintraege"));
    // A missing list is accepted and means no entries; a value of another type is not.
    if (!list.isUndefined() && !list.isArray())
        good = false;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject e = v.toObject();
        ABADatenEntry entry;
        entry.id = e.value(QStringLiteral("id")).toString();
        entry.art = e.value(QStringLiteral("art")).toString();
        entry.steuerId = e.value(QStringLiteral("steuerId")).toString();
        entry.jahr = e.value(QStringLiteral("jahr")).toInt();
        entry.status = e.value(QStringLiteral("status")).toInt();
        entry.zeitpunkt = QDateTime::fromString(e.value(QStringLiteral("zeitpunkt")).toString(), Qt::ISODate);
        // An entry needs an id and a status from 0 to 2. A missing status reads as 0 and passes,
        // while 3 fails the whole object. The other fields are taken without a check.
        if (!v.isObject() || entry.id.isEmpty() || entry.status < ABADatenEntry::Unbekannt
            || entry.status > ABADatenEntry::Ausstehend)
            good = false;
        d.entries << entry;
    }
    if (ok)
        *ok = good;
    return good ? d : before;
}

QString ABADaten::toJSON() const
{
    return QString::fromUtf8(QJsonDocument(toJsonObject(true)).toJson(QJsonDocument::Indented));
}

bool ABADaten::fromJSON(const QString& text)
{
    QJsonParseError e;
    const QJsonDocument doc = KLT::JsonReader::document(text, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    bool ok = false;
    // The current object serves as the earlier state, so it may be overwritten only after the
    // result is complete and ok.
    const ABADaten filled = fromJsonObject(doc.object(), *this, &ok);
    if (!ok)
        return false;
    *this = filled;
    return true;
}

} // namespace KLT

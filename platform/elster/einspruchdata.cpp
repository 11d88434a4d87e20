/*
 * Converts the data of an Einspruch to JSON and back and passes them on to the ELSTER data object.
 * Writing leaves out values equal to their defaults where noted, and reading fills in the same
 * defaults, so both sides must be changed together. Reading is strict about a wrong document type,
 * person, date or list of grounds, and reports each refusal through the parse error.
 */
#include "einspruchdata.h"

#include "elstertaxcore.h"

#include <platform/core/jsonreader.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace ElsterAPI {

QJsonObject EinspruchData::toJsonObject() const
{
    QJsonArray gruende;
    for (const BegruendungItem& g : m_gruende) {
        QJsonObject o{{QStringLiteral("titel"), g.titel}, {QStringLiteral("text"), g.text}};
        // Written only when true; fromJson reads a missing entry as false.
        if (g.html)
            o.insert(QStringLiteral("html"), true);
        gruende.append(o);
    }
    QJsonObject o{{QStringLiteral("datenart"), int(DatenartEinspruch)},
                  {QStringLiteral("besitzer"), int(m_besitzer)},
                  {QStringLiteral("steuernummer"), m_steuernummer},
                  {QStringLiteral("bescheiddatum"), m_datum.toString(Qt::ISODate)},
                  {QStringLiteral("aussetzung"), m_aussetzung},
                  {QStringLiteral("gruende"), gruende}};
    // 0 stands for no year, which is also what fromJson takes for a missing entry.
    if (m_jahr != 0)
        o.insert(QStringLiteral("jahr"), m_jahr);
    return o;
}

QByteArray EinspruchData::toJson(QJsonDocument::JsonFormat format) const
{
    return QJsonDocument(toJsonObject()).toJson(format);
}

EinspruchData EinspruchData::fromJson(const QString& json, QJsonParseError* error)
{
    QJsonParseError local;
    // Callers may pass null; the code below then works on the local object and needs no further
    // null tests.
    QJsonParseError& e = error ? *error : local;
    const QJsonDocument doc = KLT::JsonReader::document(json, &e);
    if (e.error != QJsonParseError::NoError)
        return EinspruchData();
    // For JSON that parsed well but has unsuitable content. The caller gets an empty object, never
    // a half-filled one, and can tell it from real data just by the error. The offset 0 is no
    // position in the text.
    auto refuse = [&e] {
        e.error = QJsonParseError::IllegalValue;
        e.offset = 0;
        return EinspruchData();
    };
    if (!doc.isObject())
        return refuse();
    const QJsonObject o = doc.object();
    // A missing type is accepted; one that is present must match.
    if (o.contains(QStringLiteral("datenart")) && o.value(QStringLiteral("datenart")).toInt() != DatenartEinspruch)
        return refuse();
    EinspruchData d;
    // A missing or non-numeric value becomes the taxpayer, while a number outside the range, such
    // as 0 or 4, is refused. The range is tested before the cast so that the enum never holds an
    // unknown person.
    const int besitzer = o.value(QStringLiteral("besitzer")).toInt(BESITZER_STPFL);
    if (besitzer < BESITZER_STPFL || besitzer > BESITZER_BEIDE)
        return refuse();
    d.m_besitzer = BesitzerType(besitzer);
    d.m_jahr = o.value(QStringLiteral("jahr")).toInt(0);
    d.m_steuernummer = o.value(QStringLiteral("steuernummer")).toString();
    const QString datum = o.value(QStringLiteral("bescheiddatum")).toString();
    d.m_datum = QDate::fromString(datum, Qt::ISODate);
    // An empty date is allowed and stays invalid, which toJsonObject writes as an empty text
    // again. A text that is no date, such as "2024-02-30", is refused.
    if (!datum.isEmpty() && !d.m_datum.isValid())
        return refuse();
    d.m_aussetzung = o.value(QStringLiteral("aussetzung")).toBool(false);
    const QJsonValue gruende = o.value(QStringLiteral("gruende"));
    // A missing list means no grounds; an explicit null is not a list and is refused.
    if (!gruende.isUndefined() && !gruende.isArray())
        return refuse();
    for (const QJsonValue& v : gruende.toArray()) {
        const QJsonObject g = v.toObject();
        // One bad entry refuses the whole document, so no ground is dropped unnoticed. Title and
        // text may be empty but must be strings.
        if (!v.isObject() || !g.value(QStringLiteral("titel")).isString() || !g.value(QStringLiteral("text")).isString())
            return refuse();
        d.m_gruende.append({g.value(QStringLiteral("titel")).toString(), g.value(QStringLiteral("text")).toString(),
                            g.value(QStringLiteral("html")).toBool(false)});
    }
    return d;
}

bool EinspruchData::operator==(const EinspruchData& o) const
{
    // The grounds are compared in order, so the same grounds in another sequence are unequal. Two
    // missing dates count as equal.
    return m_besitzer == o.m_besitzer && m_jahr == o.m_jahr && m_steuernummer == o.m_steuernummer
        && m_datum == o.m_datum && m_aussetzung == o.m_aussetzung && m_gruende == o.m_gruende;
}

} // namespace ElsterAPI

kltElsterEinspruchData::kltElsterEinspruchData(const ElsterAPI::EinspruchData& einspruch, ProjektIndex caseIndex)
    : kltElsterEinspruchData(einspruch.getBesitzer(), einspruch.getSteuernummer(), einspruch.getBescheiddatum(),
                             einspruch.getGruende(), einspruch.isAussetzung(), caseIndex)
{
    // The constructor delegated to takes no year, so it is set afterwards. With 0 the setter is
    // not called, and the year that constructor left stays.
    if (einspruch.getJahr() != 0)
        setJahr(einspruch.getJahr());
}

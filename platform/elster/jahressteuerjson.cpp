// The annual data in the JSON form of the transport's data set, and the
// return of given data that the transport sends.
#include "elsterfelder.h"
#include "elstertaxcore.h"
#include "jahressteuerdata.h"

#include <platform/core/datentyp.h>
#include <platform/core/jsonreader.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace ElsterAPI {

namespace {

QJsonArray felderOf(const QList<JahressteuerData::Record>& records)
{
    QJsonArray felder;
    for (const JahressteuerData::Record& r : records)
        felder.append(QJsonObject{{QStringLiteral("kz"), r.kennzahl},
                                  {QStringLiteral("nr"), r.nr},
                                  {QStringLiteral("wert"), r.typWert},
                                  {QStringLiteral("text"), r.wert}});
    return felder;
}

bool readFelder(const QJsonValue& value, QList<JahressteuerData::Record>& out)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonObject f = v.toObject();
        JahressteuerData::Record r;
        r.kennzahl = f.value(QStringLiteral("kz")).toString().trimmed();
        r.nr = f.value(QStringLiteral("nr")).toInt(0);
        r.typWert = f.value(QStringLiteral("wert")).toString();
        bool ok = false;
        const DatenTyp typed = DatenTyp::fromStorageText(r.typWert, &ok);
        if (!v.isObject() || r.kennzahl.isEmpty() || r.nr < 0 || !ok)
            return false;
        r.wert = f.contains(QStringLiteral("text")) ? f.value(QStringLiteral("text")).toString() : typed.toQString();
        out.append(r);
    }
    return true;
}

} // namespace

QByteArray JahressteuerData::toJson(QJsonDocument::JsonFormat format) const
{
    QJsonObject o{{QStringLiteral("datenart"), int(DatenartESt)},
                  {QStringLiteral("jahr"), m_jahr},
                  {QStringLiteral("felder"), felderOf(m_records)}};
    if (!m_steuernummer.isEmpty())
        o.insert(QStringLiteral("steuernummer"), m_steuernummer);
    if (!m_anlagen.isEmpty()) {
        QJsonObject anlagen;
        for (auto it = m_anlagen.cbegin(); it != m_anlagen.cend(); ++it)
            anlagen.insert(it.key(), felderOf(it.value()));
        o.insert(QStringLiteral("anlagen"), anlagen);
    }
    return QJsonDocument(o).toJson(format);
}

JahressteuerData JahressteuerData::fromJson(const QString& json, QJsonParseError* error)
{
    QJsonParseError local;
    QJsonParseError& e = error ? *error : local;
    const QJsonDocument doc = KLT::JsonReader::document(json, &e);
    if (e.error != QJsonParseError::NoError)
        return JahressteuerData();
    auto refuse = [&e] {
        e.error = QJsonParseError::IllegalValue;
        e.offset = 0;
        return JahressteuerData();
    };
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.value(QStringLiteral("datenart")).toInt(DatenartESt) != DatenartESt)
        return refuse();
    JahressteuerData d;
    d.m_jahr = o.value(QStringLiteral("jahr")).toInt(0);
    d.m_steuernummer = o.value(QStringLiteral("steuernummer")).toString();
    if (d.m_jahr <= 0 || !readFelder(o.value(QStringLiteral("felder")), d.m_records))
        return refuse();
    const QJsonValue anlagen = o.value(QStringLiteral("anlagen"));
    if (!anlagen.isUndefined() && !anlagen.isObject())
        return refuse();
    const QJsonObject a = anlagen.toObject();
    for (auto it = a.constBegin(); it != a.constEnd(); ++it)
        if (!readFelder(it.value(), d.m_anlagen[it.key()]))
            return refuse();
    return d;
}

} // namespace ElsterAPI

kltElsterJahressteuerData::kltElsterJahressteuerData(const QList<ElsterAPI::JahressteuerData>& vorgaben,
                                                     ProjektIndex caseIndex, BesitzerType besitzer)
    : kltElsterTaxData(ElsterAPI::DatenartESt, besitzer, caseIndex), m_beide(false), m_request(false),
      m_vorgaben(vorgaben)
{
    if (!vorgaben.isEmpty() && vorgaben.first().getJahr() != 0)
        m_jahr = vorgaben.first().getJahr();
}

bool kltElsterJahressteuerData::buildDatensatz(ElsterErrorList& errors)
{
    if (m_vorgaben.isEmpty())
        return kltElsterTaxData::buildDatensatz(errors);
    const int before = errors.size();
    QJsonArray felder;
    QString steuernummer;
    auto add = [&](const QList<ElsterAPI::JahressteuerData::Record>& records) {
        for (const ElsterAPI::JahressteuerData::Record& r : records) {
            const ElsterFeldInfo info = kltElsterCore::getRecordInfo(r.kennzahl);
            if (!info.isValid()) {
                errors << ElsterErrorZeile(13, QStringLiteral("Die Kennzahl %1 ist unbekannt.").arg(r.kennzahl), r.kennzahl);
                continue;
            }
            const QString feldName = QStringLiteral("%1 (Kennzahl %2)").arg(info.bezeichnung, info.kennzahl);
            if (r.nr >= info.maxWiederholungen)
                errors << ElsterErrorZeile(11, QStringLiteral("Das Feld ist öfter angegeben als erlaubt (höchstens %1-mal).")
                                                   .arg(info.maxWiederholungen),
                                           feldName);
            if (info.maxLaenge > 0 && r.wert.size() > info.maxLaenge)
                errors << ElsterErrorZeile(10, QStringLiteral("Der Wert ist länger als %1 Zeichen.").arg(info.maxLaenge),
                                           feldName);
            felder.append(QJsonObject{{QStringLiteral("kz"), info.kennzahl},
                                      {QStringLiteral("pfad"), info.datenpfad},
                                      {QStringLiteral("nr"), r.nr},
                                      {QStringLiteral("wert"), r.typWert},
                                      {QStringLiteral("text"), r.wert}});
        }
    };
    for (const ElsterAPI::JahressteuerData& d : m_vorgaben) {
        if (d.getJahr() != m_jahr)
            errors << ElsterErrorZeile(14, QStringLiteral("Die Daten des Jahres %1 gehören nicht zur Erklärung %2.")
                                               .arg(d.getJahr())
                                               .arg(m_jahr));
        if (steuernummer.isEmpty())
            steuernummer = d.getSteuernummer();
        add(d.getRecordList());
        for (const auto& anlage : d.getUSBRecordMap())
            add(anlage);
    }
    m_datensatz = QJsonObject{{QStringLiteral("datenart"), m_datenart},
                              {QStringLiteral("jahr"), m_jahr},
                              {QStringLiteral("besitzer"), int(m_besitzer)},
                              {QStringLiteral("felder"), felder}};
    if (!steuernummer.isEmpty())
        m_datensatz.insert(QStringLiteral("steuernummer"), steuernummer);
    if (m_testmerker)
        m_datensatz.insert(QStringLiteral("testmerker"), true);
    return errors.size() == before;
}

kltElsterDatenHandler* kltElsterJahressteuerData::handler()
{
    // A copy of the data object gets a handler of its own.
    if (!m_handler || m_handler->data() != this)
        m_handler = std::make_shared<kltElsterDatenHandler>(this);
    return m_handler.get();
}

void kltElsterDatenHandler::beenden()
{
    if (!m_data)
        return;
    for (kltElsterJahressteuerItem& item : m_data->items()) {
        ElsterAPI::SteuerbescheidKey& key = item.sendResult().bescheidKey;
        for (QString* path : {&key.publicKeyPath, &key.privateKeyPath})
            if (!path->isEmpty()) {
                QFile::remove(*path);
                path->clear();
            }
        key.privateKeyData.fill('\0');
        key.privateKeyData.clear();
    }
}

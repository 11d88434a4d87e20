/*
 * Keeps the filing records of a case as lines of text in its file properties. Each record turns
 * itself into one line of compact JSON and back, and refers to its documents by id, grouped by
 * type and position. The container reads the lines once when it is built, answers queries from
 * that list, and writes the whole text back after each change. Lines it cannot read as records are
 * carried along unchanged. The active case is read and written through the global options, another
 * case directly through its own properties.
 */
#include "abgabe.h"

#include "abgabezaehler.h"

#include <platform/core/documentcontainer.h>
#include <platform/core/jsonreader.h>
#include <platform/core/optionsglobal.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>

kltAbgabeDaten::kltAbgabeDaten() = default;

QString kltAbgabeDaten::vorgangName(int vorgang)
{
    switch (vorgang) {
    case VorgangElster: return QStringLiteral("ELSTER");
    case VorgangFormular: return QStringLiteral("Formular");
    case VorgangBescheidabruf: return QStringLiteral("Bescheidabruf");
    case VorgangStapel: return QStringLiteral("Stapel");
    case VorgangEinspruch: return QStringLiteral("Einspruch");
    case VorgangEinspruchFormular: return QStringLiteral("EinspruchFormular");
    case VorgangElsterAuthentifiziert: return QStringLiteral("ELSTER authentifiziert");
    case VorgangEinspruchAuthentifiziert: return QStringLiteral("Einspruch authentifiziert");
    case VorgangSendedienst: return QStringLiteral("Sendedienst");
    // A kind without a name is shown as its number, so a record with an unfamiliar kind still gets
    // a text.
    default: return QString::number(vorgang);
    }
}

// A new record gets its own id and the current time at once; the id is what update, get and remove
// of the container go by.
kltAbgabeDaten::kltAbgabeDaten(int vorgang, BesitzerType besitzer)
    : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)), m_vorgang(vorgang), m_besitzer(besitzer),
      m_zeitpunkt(QDateTime::currentDateTime())
{
}

bool kltAbgabeDaten::hasFile(int typ, int index) const
{
    // A position holding an empty id counts as having no file.
    return !getDocumentContainerUUID(typ, index).isEmpty();
}

QString kltAbgabeDaten::getDocumentContainerUUID(int typ, int index) const
{
    // value() on both levels gives an empty id for an unknown type or a position out of range,
    // without adding anything.
    return m_dokumente.value(typ).value(index);
}

void kltAbgabeDaten::setFile(int typ, int index, const QString& uuid)
{
    QStringList& list = m_dokumente[typ];
    if (index < 0)
        return;
    // Gaps are filled with empty ids so that the position stays meaningful: index 2 on an empty
    // list gives two empty ids and then the uuid.
    while (list.size() <= index)
        list.append(QString());
    list[index] = uuid;
}

QList<QString> kltAbgabeDaten::allDocumentUUIDs() const
{
    QList<QString> out;
    for (const QStringList& l : m_dokumente)
        for (const QString& u : l)
            if (!u.isEmpty())
                out << u;
    return out;
}

QByteArray kltAbgabeDaten::toJson() const
{
    QJsonObject docs;
    // JSON keys are text, so the type number is written as a string; fromJson turns it back.
    for (auto it = m_dokumente.cbegin(); it != m_dokumente.cend(); ++it)
        docs.insert(QString::number(it.key()), QJsonArray::fromStringList(it.value()));
    // Written for every record, even when empty. The time keeps its milliseconds, which matter for
    // sorting and comparing, and the data record goes as Base64 because JSON text cannot hold
    // arbitrary bytes.
    QJsonObject o{{QStringLiteral("id"), m_id},
                  {QStringLiteral("vorgang"), m_vorgang},
                  {QStringLiteral("besitzer"), int(m_besitzer)},
                  {QStringLiteral("zeitpunkt"), m_zeitpunkt.toString(Qt::ISODateWithMs)},
                  {QStringLiteral("datenart"), m_datenart},
                  {QStringLiteral("jahr"), m_jahr},
                  {QStringLiteral("ticket"), m_ticket},
                  {QStringLiteral("authentifiziert"), m_authentifiziert},
                  {QStringLiteral("medium"), m_medium.getPath()},
                  {QStringLiteral("bescheidschluessel"), m_schluessel},
                  {QStringLiteral("email"), m_email},
                  {QStringLiteral("gedruckt"), m_gedruckt},
                  {QStringLiteral("gesendet"), m_gesendet},
                  {QStringLiteral("titel"), m_titel},
                  {QStringLiteral("sendedienststatus"), m_sendedienstStatus},
                  {QStringLiteral("datensatz"), QString::fromLatin1(m_datensatz.toBase64())},
                  {QStringLiteral("dokumente"), docs}};
    // The fields from here on are written only when they differ from their empty value. Reading a
    // missing key gives that same 0, empty text or false, so nothing is lost.
    const auto insertIfSet = [&o](const char* key, const QString& value) {
        if (!value.isEmpty())
            o.insert(QLatin1String(key), value);
    };
    if (m_status != 0)
        o.insert(QStringLiteral("status"), m_status);
    insertIfSet("beschreibung", m_description);
    insertIfSet("steuernummer", m_steuernummer);
    insertIfSet("person", m_personName);
    insertIfSet("falldatei", m_projectPath);
    insertIfSet("programmversion", m_programmVersion);
    if (m_bescheidRueck)
        o.insert(QStringLiteral("bescheidrueck"), true);
    if (m_bescheidZertifikatTyp != 0)
        o.insert(QStringLiteral("bescheidzertifikattyp"), m_bescheidZertifikatTyp);
    // Compact output is required: the container separates records by line breaks, and those inside
    // a text value are escaped by JSON. The outer "Abgabe" key gives the line the beginning
    // isRecordEntry looks for.
    return QJsonDocument(QJsonObject{{QStringLiteral("Abgabe"), o}}).toJson(QJsonDocument::Compact);
}

kltAbgabeDaten kltAbgabeDaten::fromJson(const QByteArray& json, bool* ok)
{
    QJsonParseError e;
    const QJsonDocument doc = KLT::JsonReader::document(json, &e);
    const QJsonObject o = doc.object().value(QStringLiteral("Abgabe")).toObject();
    // Only the kind, as a number, and the id, as text, must be present; other missing fields take
    // their empty values. Without these two the result is a default record and ok is false.
    const bool good = e.error == QJsonParseError::NoError && doc.isObject()
                      && doc.object().value(QStringLiteral("Abgabe")).isObject()
                      && o.value(QStringLiteral("vorgang")).isDouble() && o.value(QStringLiteral("id")).isString();
    if (ok)
        *ok = good;
    kltAbgabeDaten r;
    if (!good)
        return r;
    r.m_id = o.value(QStringLiteral("id")).toString();
    r.m_vorgang = o.value(QStringLiteral("vorgang")).toInt();
    r.m_besitzer = BesitzerType(o.value(QStringLiteral("besitzer")).toInt());
    r.m_zeitpunkt = QDateTime::fromString(o.value(QStringLiteral("zeitpunkt")).toString(), Qt::ISODateWithMs);
    r.m_datenart = o.value(QStringLiteral("datenart")).toInt();
    r.m_jahr = o.value(QStringLiteral("jahr")).toInt();
    r.m_ticket = o.value(QStringLiteral("ticket")).toString();
    r.m_authentifiziert = o.value(QStringLiteral("authentifiziert")).toBool();
    r.m_medium = ElsterAPI::CertificateMedium(o.value(QStringLiteral("medium")).toString());
    r.m_schluessel = o.value(QStringLiteral("bescheidschluessel")).toString();
    r.m_email = o.value(QStringLiteral("email")).toString();
    r.m_gedruckt = o.value(QStringLiteral("gedruckt")).toBool();
    r.m_gesendet = o.value(QStringLiteral("gesendet")).toBool();
    r.m_titel = o.value(QStringLiteral("titel")).toString();
    r.m_sendedienstStatus = o.value(QStringLiteral("sendedienststatus")).toInt();
    r.m_datensatz = QByteArray::fromBase64(o.value(QStringLiteral("datensatz")).toString().toLatin1());
    r.m_status = o.value(QStringLiteral("status")).toInt();
    r.m_description = o.value(QStringLiteral("beschreibung")).toString();
    r.m_steuernummer = o.value(QStringLiteral("steuernummer")).toString();
    r.m_personName = o.value(QStringLiteral("person")).toString();
    r.m_projectPath = o.value(QStringLiteral("falldatei")).toString();
    r.m_programmVersion = o.value(QStringLiteral("programmversion")).toString();
    r.m_bescheidRueck = o.value(QStringLiteral("bescheidrueck")).toBool();
    r.m_bescheidZertifikatTyp = o.value(QStringLiteral("bescheidzertifikattyp")).toInt();
    const QJsonObject docs = o.value(QStringLiteral("dokumente")).toObject();
    for (auto it = docs.begin(); it != docs.end(); ++it) {
        bool num = false;
        const int typ = it.key().toInt(&num);
        // A key that is no number cannot be a document type and is passed over without rejecting
        // the record.
        if (!num)
            continue;
        QStringList list;
        // Entries that are no text become empty ids rather than being dropped, so the ones after
        // them keep their position.
        for (const QJsonValue& v : it.value().toArray())
            list << v.toString();
        r.m_dokumente.insert(typ, list);
    }
    return r;
}

bool kltAbgabeDaten::operator==(const kltAbgabeDaten& o) const
{
    // Compares the same fields toJson writes. A new field belongs in toJson, fromJson and here, or
    // it gets lost on saving or its changes go unnoticed.
    return m_id == o.m_id && m_vorgang == o.m_vorgang && m_besitzer == o.m_besitzer && m_zeitpunkt == o.m_zeitpunkt
        && m_datenart == o.m_datenart && m_jahr == o.m_jahr && m_ticket == o.m_ticket
        && m_authentifiziert == o.m_authentifiziert && m_medium == o.m_medium && m_schluessel == o.m_schluessel
        && m_email == o.m_email && m_gedruckt == o.m_gedruckt && m_gesendet == o.m_gesendet && m_titel == o.m_titel
        && m_sendedienstStatus == o.m_sendedienstStatus && m_datensatz == o.m_datensatz && m_dokumente == o.m_dokumente
        && m_status == o.m_status && m_description == o.m_description && m_steuernummer == o.m_steuernummer
        && m_personName == o.m_personName && m_projectPath == o.m_projectPath
        && m_programmVersion == o.m_programmVersion && m_bescheidRueck == o.m_bescheidRueck
        && m_bescheidZertifikatTyp == o.m_bescheidZertifikatTyp;
}

// ---- the container

namespace {

QString readKey(ProjektIndex slot, const char* key)
{
    const QString k = QString::fromLatin1(key);
    // The active case is read through the global options. This must match the choice in save, or a
    // container would read from one place and write to another.
    if (slot.slot() == ProjektIndex::activeIndex().slot())
        return kxOptionsGlobal::getOptionData(k, QStringLiteral("FileProperties")).toQString();
    const Steuer* steuer = GetSteuerPtr(slot);
    // A slot without a case reads as empty text, which gives a container without records.
    return steuer ? steuer->fileProperties().value(k).toQString() : QString();
}

bool isRecordEntry(const QString& line)
{
    // A cheap test on the exact start of toJson's output, so other lines are not parsed at all.
    // Even a space after the brace makes a line foreign.
    return line.startsWith(QLatin1String("{\"Abgabe\""));
}

} // namespace

QStringList AbgabeContainer::splitEntries(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

AbgabeContainer::AbgabeContainer(ProjektIndex caseIndex) : m_slot(caseIndex)
{
    // The list is a snapshot: what another container saves later is not seen here, and saving this
    // one writes its own list over it. Build a container shortly before changing something.
    readRecords(readKey(m_slot, Key));
}

AbgabeContainer::AbgabeContainer(const FilePropertiesDict& profile) : m_slot(ProjektIndex::invalid())
{
    // For properties that belong to no open case. The invalid slot makes remove and setAbgabeList
    // refuse.
    readRecords(profile.value(QString::fromLatin1(Key)).toQString());
}

void AbgabeContainer::readRecords(const QString& text)
{
    for (const QString& line : splitEntries(text)) {
        bool ok = false;
        const kltAbgabeDaten r = isRecordEntry(line) ? kltAbgabeDaten::fromJson(line.toUtf8(), &ok) : kltAbgabeDaten();
        if (ok)
            m_records << r;
        else
            m_foreign << line;
    }
}

QList<kltAbgabeDaten> AbgabeContainer::getVorjahrList() const
{
    QList<kltAbgabeDaten> out;
    // Read afresh on each call and kept apart from the case's own records, so save never writes
    // them. Lines that are no records are left out.
    for (const QString& line : splitEntries(readKey(m_slot, KeyVorjahr))) {
        bool ok = false;
        const kltAbgabeDaten r = kltAbgabeDaten::fromJson(line.toUtf8(), &ok);
        if (ok)
            out << r;
    }
    return out;
}

kltAbgabeDaten AbgabeContainer::getLastAbgabe(int vorgang, BesitzerType besitzer) const
{
    return getLastAbgabe(QList<int>{vorgang}, besitzer);
}

kltAbgabeDaten AbgabeContainer::getLastAbgabe(const QList<int>& vorgaenge, BesitzerType besitzer) const
{
    const QList<kltAbgabeDaten> list = getSortedAbgabeList(vorgaenge, besitzer);
    // The sorted list has the newest record first; when none fits, the caller gets a default
    // record.
    return list.isEmpty() ? kltAbgabeDaten() : list.first();
}

QList<kltAbgabeDaten> AbgabeContainer::getSortedAbgabeList(const QList<int>& vorgaenge, BesitzerType besitzer) const
{
    QList<kltAbgabeDaten> out;
    // A record of both persons (a joint return) is a record of each spouse.
    const auto person = [besitzer](BesitzerType of) {
        // BESITZER_KEINER asks for records of any person. The joint rule works one way only:
        // asking for the taxpayer finds joint records, but asking for BESITZER_BEIDE does not find
        // those of a single spouse.
        return besitzer == BESITZER_KEINER || of == besitzer
               || (of == BESITZER_BEIDE && (besitzer == BESITZER_STPFL || besitzer == BESITZER_EHEGATTE));
    };
    for (const kltAbgabeDaten& r : m_records)
        if ((vorgaenge.isEmpty() || vorgaenge.contains(r.getVorgang())) && person(r.getBesitzer()))
            out << r;
    // Newest first; records of the same time keep their stored order, the later one first.
    std::reverse(out.begin(), out.end());
    // Reversing first and sorting stably gives the order for equal times. With A and B stored in
    // that order at 10:00 and C at 9:00, reversing gives C, B, A and sorting gives B, A, C.
    std::stable_sort(out.begin(), out.end(), [](const kltAbgabeDaten& a, const kltAbgabeDaten& b) {
        return a.getZeitpunkt() > b.getZeitpunkt();
    });
    return out;
}

kltAbgabeDaten AbgabeContainer::get(const QString& id) const
{
    for (const kltAbgabeDaten& r : m_records)
        if (r.getId() == id)
            return r;
    // An unknown id gives a default record, not an error.
    return kltAbgabeDaten();
}

bool AbgabeContainer::update(const kltAbgabeDaten& record)
{
    // Refused before the list changes, so a false result means that neither the list nor the case
    // was touched.
    if (record.isEmpty() || record.getId().isEmpty() || !GetSteuerPtr(m_slot))
        return false;
    bool found = false;
    for (kltAbgabeDaten& r : m_records) {
        // A record with a known id is replaced in its place and keeps its stored position; a new
        // one goes to the end, where it counts as the later one among equal times.
        if (r.getId() == record.getId()) {
            r = record;
            found = true;
        }
    }
    if (!found)
        m_records << record;
    save();
    // A sent return counts for the installation's submission count.
    if (record.getVorgang() == kltAbgabeDaten::VorgangElster
        || record.getVorgang() == kltAbgabeDaten::VorgangElsterAuthentifiziert)
        kxAbgabeZaehler::instance().addAbgabe(record.getId());
    return true;
}

bool AbgabeContainer::remove(const QString& id)
{
    if (!m_slot.isValid())
        return false;
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).getId() == id) {
            DocumentContainer docs(m_slot);
            // The documents go first, since their ids are taken from the record that is removed
            // next.
            for (const QString& uuid : m_records.at(i).allDocumentUUIDs())
                docs.remove(uuid);
            m_records.removeAt(i);
            save();
            // Leaving at once is needed as well as enough: removeAt has shifted the later records,
            // and the index no longer fits them.
            return true;
        }
    }
    return false;
}

bool AbgabeContainer::setAbgabeList(const QList<kltAbgabeDaten>& records)
{
    if (!m_slot.isValid() || !GetSteuerPtr(m_slot))
        return false;
    // Replaces everything, the foreign lines included, so the stored text then holds just the
    // given records. Unlike remove, it deletes no documents of records that drop out.
    m_records = records;
    m_foreign.clear();
    save();
    return true;
}

void AbgabeContainer::save()
{
    // Foreign lines are written ahead of the records. Their place among the records is not kept,
    // but their own order and that of the records are.
    QStringList lines = m_foreign;
    for (const kltAbgabeDaten& r : m_records)
        lines << QString::fromUtf8(r.toJson());
    const QString text = lines.join(QLatin1Char('\n'));
    const QString key = QString::fromLatin1(Key);
    Steuer* steuer = GetSteuerPtr(m_slot);
    // The same choice as in readKey: the active case through the global options, another one
    // straight into its properties.
    if (m_slot.slot() == ProjektIndex::activeIndex().slot())
        kxOptionsGlobal::updateOptionData(DatenTyp(text), key, QStringLiteral("FileProperties"));
    else if (steuer)
        steuer->fileProperties().insert(key, DatenTyp(text));
    // Done on both ways of writing, provided the slot has a case.
    if (steuer)
        steuer->SetSichernNoetig();
}

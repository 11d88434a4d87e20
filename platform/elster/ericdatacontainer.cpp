#include "ericdatacontainer.h"

#include "elsterfelder.h"

#include <platform/core/eurotype.h>
#include <platform/core/globalinst.h>
#include <platform/system/log.h>

#include <QJsonArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

kltERiCDataContainer kltERiCDataContainer::fromDatensatz(const QJsonObject& datensatz)
{
    kltERiCDataContainer c;
    for (const QJsonValue& v : datensatz.value(QStringLiteral("felder")).toArray()) {
        const QJsonObject o = v.toObject();
        c.m_felder.append(Feld{o.value(QStringLiteral("kz")).toString(), o.value(QStringLiteral("pfad")).toString(),
                               o.value(QStringLiteral("nr")).toInt(),
                               DatenTyp::fromStorageText(o.value(QStringLiteral("wert")).toString())});
    }
    return c;
}

kltERiCDataContainer kltERiCDataContainer::ofCase(ProjektIndex caseIndex)
{
    ElsterErrorList errors;
    return fromDatensatz(kltElsterCore::buildDatensatz(caseIndex, BESITZER_BEIDE, 1,
                                                       GlobalInst::instance().getSteuerjahr_4(0), errors));
}

QMap<QString, DatenTyp> kltERiCDataContainer::werteNachPfad() const
{
    QMap<QString, DatenTyp> out;
    for (const Feld& f : m_felder) {
        auto it = out.find(f.pfad);
        if (it == out.end())
            out.insert(f.pfad, f.wert);
        else if (it->getTyp() == DatenTyp::EURO_TYPE && f.wert.getTyp() == DatenTyp::EURO_TYPE)
            *it = DatenTyp(it->toEuro() + f.wert.toEuro());
    }
    return out;
}

QByteArray kltERiCDataContainer::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ERiCDaten"));
    for (const Feld& f : m_felder) {
        w.writeStartElement(QStringLiteral("Feld"));
        w.writeAttribute(QStringLiteral("kz"), f.kennzahl);
        w.writeAttribute(QStringLiteral("pfad"), f.pfad);
        w.writeAttribute(QStringLiteral("nr"), QString::number(f.nr));
        w.writeCharacters(f.wert.toStorageText());
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool kltERiCDataContainer::fromXml(const QByteArray& xml, kltERiCDataContainer& out)
{
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("ERiCDaten"))
        return false;
    kltERiCDataContainer c;
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Feld"))
            return false;
        Feld f;
        f.kennzahl = r.attributes().value(QStringLiteral("kz")).toString();
        f.pfad = r.attributes().value(QStringLiteral("pfad")).toString();
        f.nr = r.attributes().value(QStringLiteral("nr")).toInt();
        bool ok = false;
        f.wert = DatenTyp::fromStorageText(r.readElementText(), &ok);
        if (!ok)
            return false;
        c.m_felder.append(f);
    }
    if (r.hasError())
        return false;
    out = c;
    return true;
}

void kltERiCDataContainer::unittest() const
{
    int failed = 0;
    auto check = [&failed](bool ok, const QString& what) {
        if (!ok) {
            ++failed;
            kx_logError(QStringLiteral("kltERiCDataContainer: %1 fehlgeschlagen").arg(what));
        }
    };
    // Every number of the field table is unique and names a case field.
    QStringList seen;
    bool tableOk = true;
    for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle()) {
        tableOk = tableOk && !f.kennzahl.isEmpty() && !f.datenpfad.isEmpty() && !seen.contains(f.kennzahl);
        seen << f.kennzahl;
    }
    check(tableOk, QStringLiteral("Feldtabelle"));
    // Two instances of an amount add up, a text keeps its first instance.
    kltERiCDataContainer probe;
    probe.append({QStringLiteral("0200"), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), 0,
                  DatenTyp(EuroType::fromCents(100000))});
    probe.append({QStringLiteral("0200"), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), 1,
                  DatenTyp(EuroType::fromCents(23456))});
    probe.append({QStringLiteral("0100"), QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), 0,
                  DatenTyp(QStringLiteral("Erika <&>"))});
    const QMap<QString, DatenTyp> werte = probe.werteNachPfad();
    check(werte.value(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn")).toEuro()
              == EuroType::fromCents(123456),
          QStringLiteral("Summe der Instanzen"));
    check(werte.value(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname")).toQString() == QLatin1String("Erika <&>"),
          QStringLiteral("Textwert"));
    kltERiCDataContainer back;
    check(fromXml(probe.toXml(), back) && back.felder() == probe.felder(), QStringLiteral("XML-Rundreise"));
    kltERiCDataContainer none;
    check(!fromXml(QByteArrayLiteral("<anderes/>"), none), QStringLiteral("Ablehnung fremder Daten"));
    // This container itself survives the round trip.
    kltERiCDataContainer self;
    check(fromXml(toXml(), self) && self.felder() == m_felder, QStringLiteral("XML-Rundreise des Fallinhalts"));
    if (failed == 0)
        kx_logInfo(QStringLiteral("kltERiCDataContainer: Selbsttest bestanden"));
}

#include "jahressteuerdata.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ElsterAPI {

namespace {

bool readFeld(QXmlStreamReader& xml, QList<JahressteuerData::Record>& into)
{
    JahressteuerData::Record r;
    r.kennzahl = xml.attributes().value(QLatin1String("kz")).toString().trimmed();
    const QStringRef nr = xml.attributes().value(QLatin1String("nr"));
    bool ok = true;
    r.nr = nr.isEmpty() ? 0 : nr.toInt(&ok);
    r.wert = xml.readElementText().trimmed();
    if (r.kennzahl.isEmpty() || !ok || r.nr < 0)
        return false;
    into << r;
    return true;
}

void writeFelder(QXmlStreamWriter& w, const QList<JahressteuerData::Record>& records)
{
    for (const JahressteuerData::Record& r : records) {
        w.writeStartElement(QStringLiteral("Feld"));
        w.writeAttribute(QStringLiteral("kz"), r.kennzahl);
        if (r.nr)
            w.writeAttribute(QStringLiteral("nr"), QString::number(r.nr));
        w.writeCharacters(r.wert);
        w.writeEndElement();
    }
}

} // namespace

JahressteuerData JahressteuerData::fromXML(const QString& text, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return JahressteuerData();
    };
    JahressteuerData d;
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("ElsterExport"))
        return fail(QStringLiteral("Keine ELSTER-Exportdatei."));
    bool erklaerung = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Erklaerung")) {
            erklaerung = true;
            const QXmlStreamAttributes a = xml.attributes();
            d.m_jahr = a.value(QLatin1String("jahr")).toInt();
            d.m_steuernummer = a.value(QLatin1String("steuernummer")).toString().trimmed();
            d.m_signiert = a.value(QLatin1String("signiert")) == QLatin1String("ja");
            d.m_bescheidabruf = a.value(QLatin1String("bescheidabruf")).toString().trimmed();
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("Feld")) {
                    if (!readFeld(xml, d.m_records))
                        return fail(QStringLiteral("Ein Feld ohne gültige Kennzahl."));
                } else if (xml.name() == QLatin1String("Anlage")) {
                    const QString name = xml.attributes().value(QLatin1String("name")).toString().trimmed();
                    if (name.isEmpty())
                        return fail(QStringLiteral("Eine Anlage ohne Namen."));
                    QList<Record>& list = d.m_anlagen[name];
                    while (xml.readNextStartElement()) {
                        if (xml.name() != QLatin1String("Feld") || !readFeld(xml, list))
                            return fail(QStringLiteral("Ein Feld ohne gültige Kennzahl."));
                    }
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("XML-Fehler in Zeile %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
    if (!erklaerung || d.m_jahr < 1900)
        return fail(QStringLiteral("Die Erklärung nennt kein Jahr."));
    if (error)
        error->clear();
    return d;
}

QString JahressteuerData::toXML() const
{
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ElsterExport"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeTextElement(QStringLiteral("Herkunft"), herkunftText());
    w.writeTextElement(QStringLiteral("ProduktName"), produktName());
    w.writeStartElement(QStringLiteral("Erklaerung"));
    w.writeAttribute(QStringLiteral("art"), QStringLiteral("ESt"));
    w.writeAttribute(QStringLiteral("jahr"), QString::number(m_jahr));
    if (!m_steuernummer.isEmpty())
        w.writeAttribute(QStringLiteral("steuernummer"), m_steuernummer);
    w.writeAttribute(QStringLiteral("signiert"), m_signiert ? QStringLiteral("ja") : QStringLiteral("nein"));
    if (!m_bescheidabruf.isEmpty())
        w.writeAttribute(QStringLiteral("bescheidabruf"), m_bescheidabruf);
    writeFelder(w, m_records);
    for (auto it = m_anlagen.begin(); it != m_anlagen.end(); ++it) {
        w.writeStartElement(QStringLiteral("Anlage"));
        w.writeAttribute(QStringLiteral("name"), it.key());
        writeFelder(w, it.value());
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool JahressteuerData::operator==(const JahressteuerData& o) const
{
    return m_jahr == o.m_jahr && m_steuernummer == o.m_steuernummer && m_signiert == o.m_signiert
        && m_bescheidabruf == o.m_bescheidabruf && m_records == o.m_records && m_anlagen == o.m_anlagen;
}

} // namespace ElsterAPI

/*
 * Turns a retrieved certificate into an XML file and maps between the short kind codes and their
 * German names. Both the export of a real certificate and the making of a sample end in the same
 * private writer, so the two kinds of file cannot drift apart in form. The export first resolves
 * the kind to its code and builds a cleaned file name from it, while the sample starts from a code
 * and fills a certificate with fixed values. One constant table feeds every lookup, and there is
 * no other shared state.
 */
#include "vastbelegxml.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace VaStBelegXml {

namespace {

// The code is read as Latin-1 and the name as UTF-8, so umlauts may stand in the name but not in
// the code.
struct Kind {
    const char* code;
    const char* name;
};

// The kinds the tax office delivers, in the order of the sample files.
const Kind kindTable[] = {
    {"VaSt_Pers1", "Persönliche Daten des Steuerpflichtigen"},
    {"VaSt_Pers2", "Persönliche Daten des Ehegatten"},
    {"VaSt_LStB", "Lohnsteuerbescheinigung"},
    {"VaSt_RBM", "Rentenbezugsmitteilung"},
    {"VaSt_KRV", "Beiträge zur Kranken- und Pflegeversicherung"},
    {"VaSt_RIE", "Altersvorsorgebeiträge (Riester)"},
    {"VaSt_RUE", "Basisrentenbeiträge (Rürup)"},
    {"VaSt_LErsL", "Lohnersatzleistungen"},
    {"VaSt_VWL", "Vermögenswirksame Leistungen"},
    {"VaSt_FSA", "Freistellungsaufträge"},
    {"VaSt_ZUS", "Zusätzliche Altersvorsorge"},
};

// The sign is written apart from the digits because integer division would lose it for small
// amounts: -50 gives 0 whole units, yet must come out as "-0.50". The remainder is padded to two
// digits, so 1205 becomes "12.05".
QString centsText(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

bool write(const QString& path, const kltVaStDaten& beleg, const QString& code, const QString& steuerIdNr, int lfdNr,
           const QString& hash)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // file survives every failed attempt.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("VaStBeleg"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeTextElement(QStringLiteral("Belegart"), code);
    xml.writeTextElement(QStringLiteral("Bezeichnung"), beleg.art);
    xml.writeTextElement(QStringLiteral("LfdNr"), QString::number(lfdNr));
    xml.writeTextElement(QStringLiteral("SteuerIdNr"), steuerIdNr);
    xml.writeTextElement(QStringLiteral("BelegID"), beleg.id);
    xml.writeTextElement(QStringLiteral("Datenuebermittler"), beleg.datenuebermittler);
    xml.writeTextElement(QStringLiteral("Uebermittelt"), beleg.uebermittelt.toString(Qt::ISODate));
    xml.writeTextElement(QStringLiteral("Jahr"), QString::number(beleg.jahr));
    // The owner is stored as the number of its enum value; renumbering that enum would change the
    // meaning of files already written.
    xml.writeTextElement(QStringLiteral("Person"), QString::number(int(beleg.besitzer)));
    xml.writeTextElement(QStringLiteral("Hashwert"), hash);
    xml.writeStartElement(QStringLiteral("Werte"));
    for (const auto& w : beleg.werte) {
        xml.writeStartElement(QStringLiteral("Wert"));
        xml.writeAttribute(QStringLiteral("feld"), w.first);
        xml.writeCharacters(centsText(w.second));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // A stream error skips the commit through the short circuit, and the destructor then discards
    // the temporary file.
    return !xml.hasError() && file.commit();
}

} // namespace

const QStringList& kinds()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList codes = [] {
        QStringList c;
        for (const Kind& k : kindTable)
            c << QString::fromLatin1(k.code);
        return c;
    }();
    return codes;
}

// Takes a code as well as a name, so applying it twice does no harm. An unknown kind comes back as
// free text, which is why fileName has to clean its code too.
QString kindCode(const QString& art)
{
    if (kinds().contains(art))
        return art;
    for (const Kind& k : kindTable)
        if (art == QString::fromUtf8(k.name))
            return QString::fromLatin1(k.code);
    return art;
}

QString kindName(const QString& code)
{
    for (const Kind& k : kindTable)
        if (code == QLatin1String(k.code))
            return QString::fromUtf8(k.name);
    return QString();
}

QString fileName(const QString& code, const QString& steuerIdNr, int lfdNr)
{
    QString id = steuerIdNr;
    // Only digits go into a name; anything else would leave the folder.
    id.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // Each character outside the plain letters, digits and underscore becomes an underscore,
    // umlauts and path separators included: "A/B" gives "A_B".
    QString kind = code;
    kind.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("%1_%2_%3.xml").arg(kind, id.isEmpty() ? QStringLiteral("ohneIdNr") : id).arg(lfdNr);
}

// The number goes into the XML as given and is reduced to digits only in the file name. The same
// kind, number and running number give the same name, so a second export replaces the first.
bool exportBeleg(const kltVaStDaten& beleg, const QString& steuerIdNr, int lfdNr, const QString& folder)
{
    const QString code = kindCode(beleg.art);
    return write(QDir(folder).filePath(fileName(code, steuerIdNr, lfdNr)), beleg, code, steuerIdNr, lfdNr, beleg.hash());
}

bool createSample(const QString& code, const QString& folder)
{
    const QString name = kindName(code);
    if (name.isEmpty())
        return false;
    kltVaStDaten sample;
    sample.id = QStringLiteral("Muster-") + code;
    sample.art = name;
    sample.datenuebermittler = QStringLiteral("Muster-Datenübermittler");
    // 28 February exists in every year, so the date is valid whenever the sample is made.
    sample.uebermittelt = QDate(QDate::currentDate().year(), 2, 28);
    sample.jahr = QDate::currentDate().year() - 1;
    // The value is in cents and appears in the file as "1000.00".
    sample.werte = {{QStringLiteral("Betrag"), 100000}};
    return write(QDir(folder).filePath(QStringLiteral("Muster_%1.xml").arg(code)), sample, code,
                 QStringLiteral("00000000000"), 1, sample.hash());
}

} // namespace VaStBelegXml

/*
 * Resolves German postcodes to a federal state and a town, and splits street lines into parts or
 * joins them again. The lookups read two resource tables on first use and keep them for the rest
 * of the run. All three postcode functions start with regionOf, which checks the form and finds
 * the region by the first two digits, so a postcode it rejects yields neither state nor town. The
 * street functions need no table.
 */
#include "address.h"

#include <platform/system/log.h>

#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// The rows of a table of the program's resources (tab-separated, UTF-8;
// blank lines and lines starting with "#" are none); empty and logged when
// the table is missing.
QList<QStringList> tableRows(const QString& resource, const QString& missing)
{
    // The callers cache the result in a static, so a failed open is not retried and lookups in
    // that table find nothing until the program ends.
    QList<QStringList> rows;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        kx_logWarning(missing);
        return rows;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            rows << line.split(QLatin1Char('\t'));
    }
    return rows;
}

struct Region {
    int land = KEINBUNDESLAND;
    QString ort;
    int hauptland = KEINBUNDESLAND; // the main town's state
};

const QHash<QString, Region>& regionen()
{
    static const QHash<QString, Region> table = [] {
        QHash<QString, Region> t;
        for (const QStringList& cells : tableRows(QStringLiteral(":/platform/core/address/plzregionen.tsv"),
                                                  QStringLiteral("Postleitzahlentabelle fehlt."))) {
            if (cells.size() < 2)
                continue;
            bool ok = false;
            const int land = cells.at(1).toInt(&ok);
            // KEINBUNDESLAND (17) passes because it marks a mixed region, which is in use but has
            // no single state.
            if (!ok || land < BADENWUERTTEMBERG || land > KEINBUNDESLAND)
                continue;
            // A row with state 2 gets main state 2 whatever its fourth column says; a row with 17
            // reads that column, where an absent cell becomes 0 and ends as KEINBUNDESLAND.
            const int haupt = land != KEINBUNDESLAND ? land : cells.value(3).toInt();
            t.insert(cells.at(0), Region{land, cells.value(2),
                                         haupt >= BADENWUERTTEMBERG && haupt < KEINBUNDESLAND ? haupt : int(KEINBUNDESLAND)});
        }
        return t;
    }();
    return table;
}

} // namespace

namespace {

// The region of a five-digit postcode, null when there is none.
const Region* regionOf(const QString& plz)
{
    const QString code = plz.trimmed();
    if (code.size() != 5)
        return nullptr;
    // isDigit also accepts the digits of other scripts; the code-point test narrows them to 0 to
    // 9.
    for (const QChar c : code)
        if (!c.isDigit() || c.unicode() > 127)
            return nullptr;
    const auto it = regionen().constFind(code.left(2));
    return it == regionen().constEnd() ? nullptr : &*it;
}

} // namespace

bundeslandTYPE KLT::Address::landDerRegion(const QString& plz)
{
    const Region* region = regionOf(plz);
    return region ? bundeslandTYPE(region->hauptland) : KEINBUNDESLAND;
}

namespace {

struct Orte {
    int von = 0;
    int bis = 0;
    QString ort;
};

// The ranges of postcodes that belong to one town, in the file's order.
const QList<Orte>& orte()
{
    static const QList<Orte> table = [] {
        QList<Orte> t;
        for (const QStringList& cells : tableRows(QStringLiteral(":/platform/core/address/plzorte.tsv"),
                                                  QStringLiteral("Ortstabelle der Postleitzahlen fehlt."))) {
            bool okVon = false;
            bool okBis = false;
            const Orte o{cells.value(0).toInt(&okVon), cells.value(1).toInt(&okBis), cells.value(2).trimmed()};
            if (cells.size() >= 3 && okVon && okBis && o.von <= o.bis && !o.ort.isEmpty())
                t << o;
        }
        return t;
    }();
    return table;
}

} // namespace

QString KLT::Address::ortDerPlz(const QString& plz)
{
    if (!regionOf(plz))
        return QString();
    const int code = plz.trimmed().toInt();
    // Where ranges overlap, the first row wins. Leading zeros drop out on both sides, so 01067 is
    // compared as 1067.
    for (const Orte& o : orte())
        if (code >= o.von && code <= o.bis)
            return o.ort;
    return QString();
}

bool KLT::Address::getOrtUndLandFromPlz(const QString& plz, QString& ort, bundeslandTYPE& land)
{
    // On a false return ort and land keep the values they came with.
    const Region* it = regionOf(plz);
    if (!it)
        return false;
    land = bundeslandTYPE(it->land);
    if (ort.isEmpty())
        ort = ortDerPlz(plz);
    return true;
}

namespace KLT {

void Address::splitFullStreet(const QString& full, QString& strasse, QString& hausnummer, QString& zusatz,
                              QString& ergaenzung)
{
    // The outputs are cleared before full is read, so full must not refer to one of them.
    strasse.clear();
    hausnummer.clear();
    zusatz.clear();
    ergaenzung.clear();
    QString line = full.simplified();
    const int comma = line.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        ergaenzung = line.mid(comma + 1).trimmed();
        line = line.left(comma).trimmed();
    }
    // The last word that starts with a digit is the house number, what
    // follows it (letters, "-14") its suffix.
    static const QRegularExpression nummer(QStringLiteral("^(.*\\S)\\s+(\\d+)\\s*([^\\d\\s].*|\\s*-\\s*\\d+.*)?$"));
    // The first group is greedy, so "Straße des 17. Juni 135" splits at 135 and not at 17.
    // "Hauptstr. 12-14" gives 12 with the suffix "-14". A bare "12a" has no street before it, does
    // not match and becomes the street.
    const QRegularExpressionMatch m = nummer.match(line);
    if (!m.hasMatch()) {
        strasse = line;
        return;
    }
    strasse = m.captured(1);
    hausnummer = m.captured(2);
    zusatz = m.captured(3).trimmed();
}

QString Address::mergeFullStreetNo(const QString& hausnummer, const QString& zusatz)
{
    if (zusatz.isEmpty())
        return hausnummer;
    // A suffix that starts with a hyphen is set off by a space: 12 and "- 14" give "12 - 14",
    // while 12 and "a" give "12a".
    const bool zahl = zusatz.startsWith(QLatin1Char('-'));
    return zahl ? hausnummer + QLatin1Char(' ') + zusatz : hausnummer + zusatz;
}

QString Address::mergeFullStreet(const QString& strasse, const QString& hausnummer, const QString& zusatz,
                                 const QString& ergaenzung)
{
    QString line = strasse;
    const QString nummer = mergeFullStreetNo(hausnummer, zusatz);
    if (!nummer.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + nummer;
    if (!ergaenzung.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + ergaenzung;
    return line;
}

} // namespace KLT

/*
 * Holds the fixed table of slider categories, fills one record per row from a tax computation, and
 * finds the categories that belong to a topic. SteuerSchieberKategorien walks the table once,
 * creates the records and keys them by variable path; updateAll passes each of them to update. An
 * initial read (recompute false) sets the baseline aktuell, the flags and a change of 0, while a
 * recompute pass keeps that baseline and works out neu or the change against it. The initial read
 * therefore has to come first. The topic lookup returns the same path strings the table uses, so
 * they fit as keys of the map.
 */
#include "steuerschieberkategorien.h"

#include <platform/core/datentyp.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The variable paths become map keys and have to differ from each other. The rows of person 1
// repeat those of person 0 with "[1]" in place of "[0]"; the topic lookup depends on this pairing.
const QList<SteuerSchieberTabellenZeile>& steuerSchieberTabelle()
{
    static const QList<SteuerSchieberTabellenZeile> rows = {
        {"NichtselbstaendigeArbeit[0].Bruttoarbeitslohn", 0, "Bruttoarbeitslohn", "Lohnsteuerkarte[0].delta_Bruttolohn", 0},
        {"NichtselbstaendigeArbeit[0].SummeWerbungskosten", 0, "Werbungskosten",
         "NichtselbstaendigeArbeit[0].Werbungskosten.delta_Werbungskosten", 1},
        {"NichtselbstaendigeArbeit[0].Werbungskosten.WerbungskostenVersorgungsbezuege", 0,
         "Werbungskosten zu den Versorgungsbezüge",
         "NichtselbstaendigeArbeit[0].Werbungskosten.delta_WerbungskostenVersorgungsbezuege", 2},
        {"LandUndForstwirtschaft[0].Einkuenfte", 0, "Land- und Forstwirtschaft", "LandUndForstwirtschaft[0].delta_Ausgaben", 31},
        {"Gewerbebetrieb[0].Einkuenfte", 0, "Gewerbebetrieb", "Gewerbebetrieb[0].delta_Ausgaben", 30},
        {"SelbstaendigeArbeit[0].Einkuenfte", 0, "Selbständige Arbeit", "SelbstaendigeArbeit[0].delta_Ausgaben", 32},
        {"VermietungUndVerpachtung[0].Einkuenfte", 0, "Vermietung- und Verpachtung",
         "VermietungUndVerpachtung[0].delta_AusgabenBebauteGrundstuecke", 33},
        {"SonstigeEinkuenfte[0].Veraeusserungsgeschaefte.ZuBesteuern", 0, "Private Veräußerungsgeschäfte",
         "SonstigeEinkuenfte[0].Veraeusserungsgeschaefte.delta_ZuBesteuern", 4},
        {"SonstigeEinkuenfte[0].Leistungen.ZuBesteuern", 0, "Leistungen", "SonstigeEinkuenfte[0].Leistungen.delta_ZuBesteuern", 3},
        {"NichtselbstaendigeArbeit[1].Bruttoarbeitslohn", 1, "Bruttoarbeitslohn", "Lohnsteuerkarte[1].delta_Bruttolohn", 0},
        {"NichtselbstaendigeArbeit[1].SummeWerbungskosten", 1, "Werbungskosten",
         "NichtselbstaendigeArbeit[1].Werbungskosten.delta_Werbungskosten", 1},
        {"NichtselbstaendigeArbeit[1].Werbungskosten.WerbungskostenVersorgungsbezuege", 1,
         "Werbungskosten zu den Versorgungsbezüge",
         "NichtselbstaendigeArbeit[1].Werbungskosten.delta_WerbungskostenVersorgungsbezuege", 2},
        {"LandUndForstwirtschaft[1].Einkuenfte", 1, "Land- und Forstwirtschaft", "LandUndForstwirtschaft[1].delta_Ausgaben", 31},
        {"Gewerbebetrieb[1].Einkuenfte", 1, "Gewerbebetrieb", "Gewerbebetrieb[1].delta_Ausgaben", 30},
        {"SelbstaendigeArbeit[1].Einkuenfte", 1, "Selbständige Arbeit", "SelbstaendigeArbeit[1].delta_Ausgaben", 32},
        {"VermietungUndVerpachtung[1].Einkuenfte", 1, "Vermietung- und Verpachtung",
         "VermietungUndVerpachtung[1].delta_AusgabenBebauteGrundstuecke", 33},
        {"SonstigeEinkuenfte[1].Veraeusserungsgeschaefte.ZuBesteuern", 1, "Private Veräußerungsgeschäfte",
         "SonstigeEinkuenfte[1].Veraeusserungsgeschaefte.delta_ZuBesteuern", 4},
        {"SonstigeEinkuenfte[1].Leistungen.ZuBesteuern", 1, "Leistungen", "SonstigeEinkuenfte[1].Leistungen.delta_ZuBesteuern", 3},
        {"Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen", 2, "Altersvorsorgeaufwendungen",
         "Sonderausgaben.delta_BeguenstigteAltersvorsorgeaufwendungen", 11},
        {"Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege", 2, "Übrige Vorsorgeaufwendungen",
         "Sonderausgaben.delta_UebrigeVersicherungsbeitraege", 12},
        {"Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand", 2, "Kinderbetreuungskosten",
         "Sonderausgaben.Aktuell.delta_KinderbetreuungskostenPar10Nr5_Aufwand", 41},
        {"Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt", 2, "Spenden für steuerbegünstigte Zwecke",
         "Sonderausgaben.Aktuell.Spenden.delta_Steuerbeguenstigt", 9},
        {"Sonderausgaben.Aktuell.Spenden.Partei", 2, "Parteispenden", "Sonderausgaben.Aktuell.Spenden.delta_Partei", 7},
        {"AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung", 2,
         "Außergewöhnliche Belastungen mit zumutbarer Belastung",
         "AussergewoehnlicheBelastungen.Aktuell.delta_mitZumutbareEigenbelastung", 13},
        {"Par35a.AufwendungenMiniJobsSumme", 2, "Minijobs", "Par35a.delta_AufwendungenMinijobsAufwand", 52},
        {"Par35a.AufwendungenPflegeUndDienstleisterSumme", 2, "Haushaltsnahe Dienstleistungen",
         "Par35a.delta_AufwendungenDienstleisterAufwand", 50},
        {"Par35a.AufwendungenHandwerkerSumme", 2, "Handwerkerleistungen", "Par35a.delta_AufwendungenHandwerkerAufwand", 51},
        {"ZahlungErstattungAbschlusszahlung", 2, "Erstattung(+)/Nachzahlung(-)", "", 0},
    };
    return rows;
}

SteuerSchieberKategorie::SteuerSchieberKategorie(const QString& variable_, int person_, const QString& name_,
                                                 const QString& deltaVariable_, int deltaCode_)
    : variable(variable_), person(person_), name(name_), deltaVariable(deltaVariable_), deltaCode(deltaCode_)
{
}

namespace {

// An unknown variable is logged and comes back as null; the callers then leave the record's
// amounts as they were.
Variable* lookUp(TSteuer* steuer, const QString& variable)
{
    Variable* v = steuer->getVar(variable, QString(), false);
    if (!v)
        klt_logAssert("services/taxslider/core/SteuerSchieberKategorien", __LINE__,
                      QStringLiteral("var Steuervariable (%1) ist unbekannt!").arg(variable));
    return v;
}

} // namespace

void SteuerSchieberKategorie::update(TSteuer* steuer, bool recompute)
{
    // Without a computation the record keeps what it has: zeros and no flags when new, otherwise
    // the last reading.
    if (!steuer)
        return;
    if (!recompute) {
        if (Variable* v = lookUp(steuer, variable)) {
            // Sets the baseline that later recompute passes measure against; they never write
            // aktuell.
            aktuell = neu = v->toDouble();
            aenderung = 0;
        }
    } else if (hasDelta() && !isOhneWirkung() && abzugAusAufwand()) {
        // The change is the expense; the amount shown is what of it is
        // deducted, as the computation takes it.
        if (Variable* v = lookUp(steuer, variable))
            neu = v->toDouble();
    } else if (hasDelta() && !isOhneWirkung()) {
        // The amount follows from the change alone, without reading the variable: 3000 with a
        // change of 500 gives 3500.
        neu = aktuell + aenderung;
    } else if (Variable* v = lookUp(steuer, variable)) {
        // Rows without a delta variable, or whose change has no effect, take their change from the
        // computed result: a refund of 400 that becomes 650 gives a change of 250.
        neu = v->toDouble();
        aenderung = neu - aktuell;
    }
    // Thresholds follow the computation; the flags keep their first reading.
    const int gelesen = steuer->get_delta_Schwellwert(deltaCode, person, schwelle1, schwelle2);
    if (!recompute)
        flags = SteuerSchieberFlags(quint32(gelesen));
    // Has to come last, as it needs the flags and aktuell set above. The old range goes in so that
    // the two-sided case can hand it back unchanged.
    bereich = bereichFuer(flags, aktuell, bereich);
}

double SteuerSchieberKategorie::bereichFuer(SteuerSchieberFlags flags, double aktuell, double bisher)
{
    // Mask 4 together with 1 or 2 (flags 5, 6 or 7): the range is the current amount itself, so it
    // is 0 for an amount of 0.
    if (flags.isFlag(4) && flags.isAnyFlag(1 | 2))
        return aktuell;
    // Mask 4 with neither 1 nor 2 is the two-sided scale, which TaxCategoryData::recompute
    // recognises by the same test.
    if (flags.isFlag(4))
        return bisher;
    // A tenth of the amount, but at least 10000: 50000 gives 10000, 250000 gives 25000. Zero is
    // handled here and gives 10000.
    if (aktuell >= 0)
        return aktuell * 0.1 > 10000 ? aktuell * 0.1 : 10000;
    // The mirror image for negative amounts, so the range keeps their sign: -50000 gives -10000,
    // -250000 gives -25000.
    return aktuell * 0.1 < -10000 ? aktuell * 0.1 : -10000;
}

SteuerSchieberKategorien::SteuerSchieberKategorien(TSteuer* steuer)
{
    // The computation may be null; the records are created all the same, with zero amounts, so
    // that lookups by path still find them.
    for (const SteuerSchieberTabellenZeile& z : steuerSchieberTabelle()) {
        // The display names contain umlauts in plain char literals, hence the decoding as UTF-8.
        auto* k = new SteuerSchieberKategorie(QString::fromUtf8(z.variable), z.person, QString::fromUtf8(z.name),
                                              QString::fromUtf8(z.deltaVariable), z.deltaCode);
        k->update(steuer, false);
        insert(k->variable, k);
    }
}

SteuerSchieberKategorien::~SteuerSchieberKategorien()
{
    // The map holds bare pointers and would not delete the records itself. Pointers obtained from
    // kategorie end here too.
    qDeleteAll(*this);
}

void SteuerSchieberKategorien::updateAll(TSteuer* steuer, bool recompute)
{
    for (SteuerSchieberKategorie* k : qAsConst(*this))
        k->update(steuer, recompute);
}

// Goes through the topic rows in order and takes the first match, so the position of a row
// matters. No match gives an empty list.
QStringList steuerSchieberKategorienFuerThema(const kxPath& path)
{
    struct Thema {
        int teil;  // part of the path, counted from 1
        // Alternative values; one of them has to equal the path part.
        QStringList werte;
        QStringList kategorien;
    };
    // A row with an empty list ends the search without categories. Part 2 "RE" with part 3 "WK_RE"
    // hits the earlier "WK_RE" row, but "RE" with "SPE" stops at the "RE" row and shows nothing.
    static const QList<Thema> themen = {
        {3, {"WK_AN", "WK"}, {"NichtselbstaendigeArbeit[0].SummeWerbungskosten"}},
        {3, {"WK_RE"}, {"NichtselbstaendigeArbeit[0].Werbungskosten.WerbungskostenVersorgungsbezuege"}},
        {3, {"EA"}, {"NichtselbstaendigeArbeit[0].Bruttoarbeitslohn"}},
        {2, {"RE"}, {}},
        {2, {"LF"}, {"LandUndForstwirtschaft[0].Einkuenfte"}},
        {2, {"GE"}, {"Gewerbebetrieb[0].Einkuenfte"}},
        {2, {"FB"}, {"SelbstaendigeArbeit[0].Einkuenfte"}},
        {2, {"VV"}, {"VermietungUndVerpachtung[0].Einkuenfte"}},
        {2, {"KV"}, {}},
        {3, {"AV"}, {"Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen"}},
        {3, {"KBK"}, {"Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand"}},
        {3, {"VORSORGE"}, {"Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege"}},
        {3, {"SPENDEN"}, {"Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt", "Sonderausgaben.Aktuell.Spenden.Partei"}},
        {3, {"SONDER"}, {}},
        {3, {"SPE"}, {"SonstigeEinkuenfte[0].Veraeusserungsgeschaefte.ZuBesteuern"}},
        {3, {"LE"}, {"SonstigeEinkuenfte[0].Leistungen.ZuBesteuern"}},
        {2, {"AB"}, {"AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung"}},
        {2, {"HND"},
         {"Par35a.AufwendungenMiniJobsSumme", "Par35a.AufwendungenPflegeUndDienstleisterSumme",
          "Par35a.AufwendungenHandwerkerSumme"}},
    };
    QStringList result;
    for (const Thema& t : themen) {
        // The length test has to stand first, since it keeps at() inside the path; teil counts
        // from 1, the index from 0.
        if (path.length() < t.teil || !t.werte.contains(path.at(t.teil - 1)))
            continue;
        result = t.kategorien;
        break;
    }
    // Works on the copy in result, so the static rows keep their "[0]". Paths without an index,
    // such as the donations, stay the same for both spouses.
    if (path.getBesitzer() == 2)
        for (QString& k : result)
            k.replace(QStringLiteral("[0]"), QStringLiteral("[1]"));
    return result.mid(0, 3);
}

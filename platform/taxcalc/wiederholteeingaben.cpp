#include "wiederholteeingaben.h"

#include "tsteuer.h"

#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>

#include <QRegularExpression>

#include <algorithm>

namespace TaxCalcEingaben {

namespace {

// A kind of record: its path for the taxpayer ("%1" the person's letter,
// or none for a record of the case), the fields the computation reads with
// the variable's last part, the variable's prefix for instance n and the
// counting variable.
struct Art {
    const char* pfad;
    bool jePerson;
    QList<QPair<const char*, const char*>> felder;  // field, variable
    const char* praefix;                             // "%1" the person, "%2" the instance
    const char* anzahl;                              // "%1" the person; null: the amounts add up
    QStringList stammdaten;                          // fields read by nobody but named
};

const QList<Art>& arten()
{
    static const QList<Art> a = {
        {"R_[%1]\\R0001_",
         true,
         {{"Rentenbetrag", "Rentenbetrag"},
          {"Rentenbeginn", "Rentenbeginn"},
          {"Rentenanpassungsbetrag", "Anpassungsbetrag"},
          {"ErsterVollerJahresbetrag", "ErsterVollerJahresbetrag"},
          {"Krankenversicherung", "Krankenversicherung"},
          {"Pflegeversicherung", "Pflegeversicherung"},
          {"Rentenart", "Rentenart"}},
         "Renten[%1].Rente[%2].",
         "Renten[%1].Anzahl",
         {}},
        {"Ad_[%1]\\Sts0000_\\Sts0003_",
         true,
         {{"Versorgungsbezuege", "Betrag"},
          {"VersorgungBemessungsgrundlage", "Bemessungsgrundlage"},
          {"VersorgungBeginn", "Beginn"},
          {"VersorgungMonate", "Monate"}},
         "Versorgungsbezuege[%1].Bezug[%2].",
         "Versorgungsbezuege[%1].Anzahl",
         {}},
        {"Uh_[M]\\Uh0001_",
         false,
         {{"Monate", "Monate"},
          {"Unterhaltsleistungen", "Unterhaltsleistungen"},
          {"KVPVBeitraege", "KVPVBeitraege"},
          {"EigeneEinkuenfte", "EigeneEinkuenfte"}},
         "Unterhalt.Person[%2].",
         "Unterhalt.Anzahl",
         {QStringLiteral("Name"), QStringLiteral("Verhaeltnis")}},
        // Anlage G: each business with its profit, its trade-tax base amount
        // and its trade tax (the credit of §35 is capped per business).
        {"Ge_[%1]\\Ge0001_",
         true,
         {{"Gewinn", "Gewinn"}, {"Messbetrag", "Messbetrag"}, {"Gewerbesteuer", "Gewerbesteuer"}},
         "Gewerbebetrieb[%1].Betrieb[%2].",
         "Gewerbebetrieb[%1].Anzahl",
         {}},
        {"Fb_[%1]\\Fb0001_", true, {{"Gewinn", "Gewinn"}}, "SelbstaendigeArbeit[%1].", nullptr, {QStringLiteral("Taetigkeit")}},
        // Riester contributions (Anlage AV): one page a person (instance 0).
        {"Av_[%1]\\Av0001_",
         true,
         {{"Beitraege", "Beitraege"},
          {"EinnahmenVorjahr", "EinnahmenVorjahr"},
          {"KinderVor2008", "KinderVor2008"},
          {"KinderAb2008", "KinderAb2008"}},
         "Riester[%1].Vertrag[%2].",
         "Riester[%1].Anzahl",
         {}},
        // The double household: one page a person (instance 0).
        {"Dhh_[%1]\\Dhh0001_",
         true,
         {{"Monate", "Monate"},
          {"Unterkunftskosten", "Unterkunftskosten"},
          {"EntfernungErsteLetzteFahrt", "EntfernungErsteLetzteFahrt"},
          {"EntfernungHeimfahrt", "EntfernungHeimfahrt"},
          {"Heimfahrten", "Heimfahrten"},
          {"VerpflegungTage24", "VerpflegungTage24"},
          {"VerpflegungTage12", "VerpflegungTage12"}},
         "DoppelteHaushaltsfuehrung[%1].Haushalt[%2].",
         "DoppelteHaushaltsfuehrung[%1].Anzahl",
         {QStringLiteral("Beschaeftigungsort")}},
    };
    return a;
}

// A business with a base amount (entered above zero, or worked from a
// profit above the allowance of 24,500 €) but no trade tax entered: the
// credit of §35 takes the trade tax as 3.8 times the base amount, which the
// user is told for that business.
bool fehltGewerbesteuer(const DatenBase* db)
{
    const Variable* gewinnFeld = db->getVar(QStringLiteral("Gewinn"));
    const qint64 gewinn = gewinnFeld && gewinnFeld->isNotEmptyValue() ? gewinnFeld->value().toEuro().cents() : 0;
    const Variable* mb = db->getVar(QStringLiteral("Messbetrag"));
    const bool messbetrag = mb && mb->isNotEmptyValue() ? mb->value().toEuro().cents() > 0 : gewinn / 10000 * 10000 > 2450000;
    const Variable* steuer = db->getVar(QStringLiteral("Gewerbesteuer"));
    return gewinn > 0 && messbetrag && !(steuer && steuer->isNotEmptyValue());
}

QString letter(int person) { return person == 0 ? QStringLiteral("M") : QStringLiteral("F"); }

QString recordPfad(const Art& a, int person)
{
    const QString p = QString::fromLatin1(a.pfad);
    return a.jePerson ? p.arg(letter(person)) : p;
}

} // namespace

QStringList recordArten()
{
    QStringList out;
    for (const Art& a : arten())
        for (int person = 0; person < (a.jePerson ? 2 : 1); ++person)
            out << recordPfad(a, person);
    return out;
}

Ziel zielFuerFeld(const QString& pfad, int nr)
{
    QString record, feld;
    Varlist::SeparatePath(pfad, record, feld, QLatin1Char('\\'), true);
    for (const Art& a : arten())
        for (int person = 0; person < (a.jePerson ? 2 : 1); ++person) {
            if (record != recordPfad(a, person))
                continue;
            for (const auto& [f, v] : a.felder)
                if (feld == QLatin1String(f)) {
                    Ziel z;
                    QString pre = QString::fromLatin1(a.praefix);
                    if (a.jePerson)
                        pre = pre.arg(person);
                    pre.replace(QStringLiteral("%2"), QString::number(nr));
                    z.variable = pre + QLatin1String(v);
                    if (a.anzahl)
                        z.anzahl = a.jePerson ? QString::fromLatin1(a.anzahl).arg(person) : QString::fromLatin1(a.anzahl);
                    z.summe = !a.anzahl;
                    return z;
                }
        }
    return {};
}

bool sammle(Steuer* fall, TSteuer& t, QStringList& benutzt, QStringList& offen)
{
    bool etwas = false;
    if (!fall)
        return etwas;
    const int jahr = t.Grunddaten().getJahr();
    for (const Art& a : arten())
        for (int person = 0; person < (a.jePerson ? 2 : 1); ++person) {
            const QString art = recordPfad(a, person);
            QList<DatenBase*> instanzen = kxFormPaths::instancesOf(fall, art, kxRepeat::Index);
            std::stable_sort(instanzen.begin(), instanzen.end(),
                             [](const DatenBase* x, const DatenBase* y) { return x->key().index < y->key().index; });
            // An empty page (made and left) counts as no instance.
            instanzen.erase(std::remove_if(instanzen.begin(), instanzen.end(), [](const DatenBase* db) { return db->isAllEmpty(); }),
                            instanzen.end());
            int n = 0;
            QMap<QString, qint64> summen;
            for (const DatenBase* db : instanzen) {
                const QString pfad = db->GetPath(0) + QLatin1Char('\\');
                bool liest = false;
                for (const auto& [f, v] : a.felder) {
                    const Variable* var = db->getVar(QLatin1String(f));
                    const Ziel z = zielFuerFeld(art + QLatin1Char('\\') + QLatin1String(f), n);
                    if (!var || !var->isNotEmptyValue())
                        continue;
                    liest = true;
                    etwas = true;
                    benutzt.append(pfad + QLatin1String(f));
                    if (z.summe)
                        summen[z.variable] += var->value().toEuro().cents();
                    else
                        t.setWert(z.variable, var->value());
                }
                for (const QString& f : a.stammdaten)
                    benutzt.append(pfad + f);
                if (art.endsWith(QLatin1String("R0001_"))) {
                    // A pension cannot begin after the tax year: its start is listed.
                    const Variable* beginn = db->getVar(QStringLiteral("Rentenbeginn"));
                    if (beginn && beginn->toInt() > jahr)
                        offen.append(pfad + QStringLiteral("Rentenbeginn"));
                    // A survivor's pension that follows the deceased's own pension
                    // takes its share from an earlier start (§22 Nr. 1 Satz 3
                    // Buchst. a Doppelbuchst. aa Satz 8), which is not computed.
                    const Variable* artFeld = db->getVar(QStringLiteral("Rentenart"));
                    if (artFeld && artFeld->toInt() == 3)
                        offen.append(pfad + QStringLiteral("Rentenart"));
                }
                if (art.endsWith(QLatin1String("Ge0001_")) && fehltGewerbesteuer(db))
                    offen.append(pfad + QStringLiteral("Gewerbesteuer"));
                if (liest && a.anzahl)
                    ++n;
            }
            for (auto it = summen.cbegin(); it != summen.cend(); ++it)
                t.setWert(it.key(), DatenTyp(EuroType::fromCents(it.value())));
            // Counted only where there is one: a case without them keeps the
            // computation's variables as they were.
            if (a.anzahl && n > 0)
                t.setWert(a.jePerson ? QString::fromLatin1(a.anzahl).arg(person) : QString::fromLatin1(a.anzahl), n);
        }
    return etwas;
}

} // namespace TaxCalcEingaben

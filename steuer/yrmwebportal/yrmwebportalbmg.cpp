// The member's income basis ("BMG") for the association's portal: per
// person 31 amounts of the return, each counting only when positive or by
// its absolute value. Where each amount lives: docs/formats.md,
// "Association portal: income basis".
#include "yrmwebportal.h"

#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/taxcalc/zeigesteuer.h>

namespace {

// The kind decides how betragDerZeile reads the text in "wo". A new kind needs its own case there,
// as otherwise its line counts as zero.
enum class Quelle {
    Feld,        // a field of the person's form data ("%1": M or F)
    Paar,        // an amount pair of a shared record, indexed by the person
    Lohnkarten,  // the gross wages of the person's wage cards
    Kapital,     // the capital income of the person's bank records
    Rechnung,    // values of the person's computation ("%1": 0 or 1), each when positive
    Ausland,     // the foreign-income sum
    Objekte,     // the per-property sum of the rental income
    FeldPlusRechnung, // a field plus a computation value when positive
};

// Feld, Paar, Rechnung and FeldPlusRechnung need "wo", and the last needs "zusatz" as well. The
// other kinds have their paths in betragDerZeile and leave both null.
struct Zeile {
    const char* anlage;
    const char* titel;
    bool nurPositiv;
    Quelle quelle;
    const char* wo;      // data path with the field, or computation variables separated by "|"
    const char* zusatz;  // FeldPlusRechnung: the computation variable
};

const QString N = QStringLiteral("N_[%1]\\N0001_\\");

// The order here is the order of the resulting list, and the two index constants below depend on
// it. With nurPositiv false a loss counts by its size, so -500 enters as 500.
const Zeile zeilen[] = {
    {"Anlage AUS", "Einkünfte", true, Quelle::Ausland, nullptr, nullptr},
    {"Anlage KAP", "Erträge aus Beteiligungen", true, Quelle::Paar, "Ek_[M]\\Ek0001_\\ErtraegeBeteiligungen", nullptr},
    {"Anlage KAP", "Kapitalerträge", true, Quelle::Kapital, nullptr, nullptr},
    {"Anlage KAP", "Steuerstundungsmodelle", true, Quelle::Paar, "Ek_[M]\\Ek0001_\\KapSteuerstundungsmodelle", nullptr},
    {"Anlage N", "Andere Lohnersatzleistungen", true, Quelle::Feld, "N_[%1]\\N0001_\\AndereLohnersatzleistungen", nullptr},
    {"Anlage N", "Arbeitslohn in ausländischer Währung", true, Quelle::FeldPlusRechnung,
     "N_[%1]\\N0001_\\ArbeitslohnAuslaendischeWaehrung", "NichtselbstaendigeArbeit[%1].ArbeitslohnAuslandDBA"},
    {"Anlage N", "Bruttoarbeitslohn", true, Quelle::Lohnkarten, nullptr, nullptr},
    {"Anlage N", "Entschädigung / Arbeitslohn für mehrere Jahre", true, Quelle::Feld,
     "N_[%1]\\N0001_\\EntschaedigungMehrereJahre", nullptr},
    {"Anlage N", "Steuerbegünstigte Versorgungsbezüge für mehrere Jahre", true, Quelle::Feld,
     "N_[%1]\\N0001_\\VersorgungsbezuegeMehrereJahre", nullptr},
    {"Anlage N", "Steuerfrei erhaltene Aufwandsentschädigungen", true, Quelle::Feld,
     "N_[%1]\\N0001_\\SteuerfreieAufwandsentschaedigungen", nullptr},
    {"Anlage N", "Steuerfreie Einkünfte nach DBA / ATE", true, Quelle::Feld, "N_[%1]\\N0001_\\SteuerfreiDBA", nullptr},
    {"Anlage N", "Steuerfreie Erstattungen bei doppelter Haushaltsführung", true, Quelle::Feld,
     "N_[%1]\\N0001_\\ErstattungDoppelteHaushaltsfuehrung", nullptr},
    {"Anlage N",
     "Steuerfreie Erstattungen für Verpflegungsmehraufwendungen bei beruflich veranlasster Auswärtstätigkeit", true,
     Quelle::Feld, "N_[%1]\\N0001_\\ErstattungVerpflegungsmehraufwand", nullptr},
    {"Anlage N", "Vom Arbeitgeber gezahlter Fahrkostenersatz", true, Quelle::Feld,
     "N_[%1]\\N0001_\\Fahrkostenersatz", nullptr},
    {"Anlage N-AUS", "BAL, von dem kein Steuerabzug vorgenommen worden ist", true, Quelle::Feld,
     "N_[%1]\\N0001_\\ArbeitslohnOhneSteuerabzug", nullptr},
    {"Anlage R", "Einnahmen aus Leibrenten", true, Quelle::Feld, "R_[%1]\\R0001_\\Rentenbetrag", nullptr},
    {"Anlage R", "Leistungen aus Altersvorsorgeverträgen", true, Quelle::Feld,
     "R_[%1]\\R0002_\\LeistungenAltersvorsorgevertraege", nullptr},
    {"Anlage R", "Sonstiges", true, Quelle::Paar, "Ek_[M]\\Ek0001_\\RSonstiges", nullptr},
    {"Anlage SO", "Abgeordnetenbezüge", true, Quelle::Rechnung,
     "SonstigeEinkuenfte[%1].Abgeordnetenbezuege|SonstigeEinkuenfte[%1].AbgeordnetenVersorgung", nullptr},
    {"Anlage SO", "Andere wiederkehrende Bezüge / Unterhaltsleistungen", true, Quelle::Paar,
     "SO_[M]\\Sos0001_\\WiederkehrendeBezuege", nullptr},
    {"Anlage SO", "Anteile an Einkünften", true, Quelle::Paar, "SO_[M]\\Sos0001_\\AnteileEinkuenfte", nullptr},
    {"Anlage SO", "Gewinn / Verlust aus Grundstücken und grundstücksgleichen Rechten", false, Quelle::Paar,
     "SO_[M]\\Sos0001_\\VeraeusserungGrundstuecke", nullptr},
    {"Anlage SO", "Gewinn / Verlust aus anderen Wirtschaftsgütern", false, Quelle::Paar,
     "SO_[M]\\Sos0001_\\VeraeusserungAndere", nullptr},
    {"Anlage SO", "Leistungen", true, Quelle::Rechnung, "SonstigeEinkuenfte[%1].Leistungen", nullptr},
    {"Anlage SO", "Steuerstundungsmodelle", true, Quelle::Paar, "Ek_[M]\\Ek0001_\\SOSteuerstundungsmodelle", nullptr},
    {"Anlage V", "Andere Einkünfte", false, Quelle::Feld, "V_[%1]\\V0000_\\AndereEinkuenfte", nullptr},
    {"Anlage V", "Anteile an Einkünften", true, Quelle::Paar, "Ek_[M]\\Ek0001_\\VAnteileEinkuenfte", nullptr},
    {"Anlage V", "Höherer Wert aus Einnahmen oder Werbungskosten", false, Quelle::Objekte, nullptr, nullptr},
    {"Anlage ESt 1A", "Ausländische Einkünfte, die nicht der deutschen Einkommensteuer unterliegen", true,
     Quelle::Rechnung, "Progressionsvorbehalt[%1].AuslaendischeEinkuenfte", nullptr},
    {"Anlage ESt 1A", "Einkommensersatzleistungen", true, Quelle::Feld, "N_[%1]\\N0001_\\Einkommensersatzleistungen",
     nullptr},
    {"Anlage ESt 1A", "Summe der nicht der deutschen Einkommensteuer unterliegenden Einkünfte", true,
     Quelle::Rechnung, "Progressionsvorbehalt[%1].SummeNichtDeutsch", nullptr},
};
// Zero-based positions in the table above. Inserting or removing a row before or within the Anlage
// V block means adjusting both, or berechneBMG sets its rental flag from the wrong lines.
constexpr int ErsteVZeile = 25; // lines 26 to 28 are those of Anlage V
constexpr int LetzteVZeile = 27;

// A missing variable gives a null amount rather than zero; addBmgZeile turns a null result into
// zero before it compares.
EuroType feld(Steuer* fall, const QString& pfad)
{
    const Variable* v = fall->getVar(pfad);
    return v ? v->value().toEuro() : EuroType();
}

// Applied to each value before adding, so that a negative one cannot reduce the others.
EuroType positiv(const EuroType& e)
{
    return e.cents() > 0 ? e : EuroType::fromCents(0);
}

// The amounts of every instance of a repeated record of the person (wage
// cards, bank records).
EuroType wiederholt(Steuer* fall, const QString& elternPfad, const QString& name, const QString& feldName)
{
    EuroType summe = EuroType::fromCents(0);
    // A person without the parent record simply has no such amounts, which makes the result zero
    // and not null.
    DatenBase* eltern = fall->GetDB(elternPfad);
    if (!eltern)
        return summe;
    // Looks at the direct children only and skips those of another name or without the field.
    // Amounts are added with their sign; addBmgZeile judges only the total.
    for (const DatenBase* db : eltern->GetChildlist())
        if (db->getName() == name)
            if (const Variable* v = db->getVar(feldName))
                summe = summe + v->value().toEuro();
    return summe;
}

// Used for the counts that limit the loops below; a missing count reads as 0, so the loop does not
// run.
int zahlAus(TSteuer* rechnung, const QString& name)
{
    const Variable* v = rechnung->getVar(name);
    return v ? v->value().toInt() : 0;
}

// Delivers the raw amount of one table line for one person. The result may still be null or
// negative, as the sign rule of the line is applied later in addBmgZeile.
EuroType betragDerZeile(const Zeile& z, Steuer* fall, TSteuer* rechnung, int person)
{
    // The form data tell the persons apart by letter and the computation by number: person 1 is
    // "F" in the first and "1" in the second.
    const QString kennung = person == 0 ? QStringLiteral("M") : QStringLiteral("F");
    const QString index = QString::number(person);
    switch (z.quelle) {
    case Quelle::Feld:
        // For person 1 the path "N_[%1]\N0001_\Fahrkostenersatz" becomes
        // "N_[F]\N0001_\Fahrkostenersatz".
        return feld(fall, QString::fromUtf8(z.wo).arg(kennung));
    case Quelle::Paar:
        // Both persons share the record under "[M]", and only the appended index differs: person 1
        // reads "Ek_[M]\Ek0001_\RSonstiges[1]".
        return feld(fall, QString::fromUtf8(z.wo) + QStringLiteral("[%1]").arg(person));
    case Quelle::Lohnkarten:
        return wiederholt(fall, QStringLiteral("Ad_[%1]\\Sts0000_").arg(kennung), QStringLiteral("Sts0003_"),
                          QStringLiteral("Bruttoarbeitslohn"));
    case Quelle::Kapital:
        return wiederholt(fall, QStringLiteral("Kap_[%1]").arg(kennung), QStringLiteral("Kap0001_"),
                          QStringLiteral("Kapitalertraege"));
    case Quelle::Rechnung: {
        EuroType summe = EuroType::fromCents(0);
        // Each variable is cut at zero on its own: 300 and -100 give 300, not 200.
        for (const QString& name : QString::fromUtf8(z.wo).split(QLatin1Char('|')))
            summe = summe + positiv(rechnung->euro(name.arg(index)));
        return summe;
    }
    case Quelle::FeldPlusRechnung:
        // Only the computed part is cut at zero; the field enters with its sign, so a negative
        // field can lower the line.
        return feld(fall, QString::fromUtf8(z.wo).arg(kennung)) + positiv(rechnung->euro(QString::fromUtf8(z.zusatz).arg(index)));
    case Quelle::Ausland: {
        EuroType summe = EuroType::fromCents(0);
        // The bound keeps a negative count from mattering and stops at 241 entries, indexes 0 to
        // 240.
        const int anzahl = qBound(0, zahlAus(rechnung, QStringLiteral("Ausland[%1].Anzahl").arg(index)), 241);
        for (int i = 0; i < anzahl; ++i) {
            const double wert = rechnung->euro(QStringLiteral("Ausland[%1].Einkuenfte[%2]").arg(index).arg(i)).toDouble();
            if (wert > 0.0)
                summe = summe + EuroType(wert);
        }
        // These three are single values per person, added once after the loop over the entries.
        for (const char* name : {"Progressionsvorbehalt", "Hinzurechnung", "Steuerfrei"})
            summe = summe + positiv(rechnung->euro(QStringLiteral("Ausland[%1].%2").arg(index, QString::fromLatin1(name))));
        // The only part of this sum that keeps its sign. With 1000 so far and -1500 here the line
        // comes to -500, which addBmgZeile drops because the line counts only when positive.
        summe = summe + feld(fall, QStringLiteral("Aus_[%1]\\Aus0000_\\BetragBMG").arg(kennung));
        return summe;
    }
    case Quelle::Objekte: {
        EuroType summe = EuroType::fromCents(0);
        // At most 16 properties are read, indexes 0 to 15.
        const int anzahl = qBound(0, zahlAus(rechnung, QStringLiteral("Vermietung[%1].Anzahl").arg(index)), 16);
        for (int i = 0; i < anzahl; ++i) {
            const QString objekt = QStringLiteral("Vermietung[%1].Objekt[%2].").arg(index).arg(i);
            // The larger side is chosen per property, not on the totals. Income 12000 with costs
            // 15000, and income 8000 with costs 3000, give 15000 + 8000 = 23000, whereas comparing
            // the totals 20000 and 18000 would give only 20000.
            qint64 einnahmen = qAbs(rechnung->euro(objekt + QStringLiteral("Einnahmen")).cents());
            qint64 kosten = qAbs(rechnung->euro(objekt + QStringLiteral("Werbungskosten")).cents());
            summe = summe + EuroType::fromCents(qMax(einnahmen, kosten));
        }
        return summe;
    }
    }
    // Reached only by a kind without a case above.
    return EuroType::fromCents(0);
}

} // namespace

// Returns the new sum and appends the line in the same step, so a sum started at zero with an
// empty list stays equal to the total of the listed amounts. The parameter "zeilen" is that output
// list and hides the table of the same name.
EuroType KLT_YrmWebPortal::addBmgZeile(const EuroType& summe, EuroType betrag, const QString& titel,
                                       const QString& person, const QString& anlage,
                                       QList<KLT_YrmWebPortalBmgZeile>& zeilen, bool nurPositiv)
{
    if (betrag.isNull())
        betrag = EuroType::fromCents(0);
    // Must come before the sign is turned below: -500 in a positive-only line becomes 0 here and
    // is dropped, where otherwise it would be listed as 500.
    if (nurPositiv && betrag.cents() < 0)
        betrag = EuroType::fromCents(0);
    // Zero lines leave no trace in the list, so it holds only what adds to the sum.
    if (betrag.cents() == 0)
        return summe;
    if (betrag.cents() < 0)
        betrag = EuroType::fromCents(-betrag.cents());
    // An empty person, as for a single taxpayer, keeps the bare title without a trailing comma.
    const QString bezeichnung = person.isEmpty() ? titel : titel + QStringLiteral(", ") + person;
    zeilen.append(KLT_YrmWebPortalBmgZeile(anlage, bezeichnung, betrag));
    return summe + betrag;
}

EuroType KLT_YrmWebPortal::berechneBMG(bool& vermietung, QList<KLT_YrmWebPortalBmgZeile>& liste)
{
    // All outputs are reset first, so the early returns below leave an empty list, no rental flag
    // and a zero sum. A caller gets the same result for a case without amounts.
    liste.clear();
    vermietung = false;
    EuroType summe = EuroType::fromCents(0);
    const ProjektIndex slot = ProjektIndex::activeIndex();
    Steuer* fall = GetSteuerPtr(slot);
    // Without an active case there is no holder either, so the one test below covers both.
    ZeigeSteuer* halter = fall ? slot.getSteuerberechnungPtr() : nullptr;
    if (!halter)
        return summe;
    // The flag is set before the computation is requested. The object obtained supplies the
    // computed values, while form fields are read from the case itself.
    halter->setBerechnungNoetig(true);
    TSteuer* rechnung = halter->SteuerBerechnung(true);
    if (!rechnung)
        return summe;
    const bool paar = rechnung->isEhegatten();
    const int personen = paar ? 2 : 1;
    for (int person = 0; person < personen; ++person) {
        TSteuer* eigene = rechnung;
        // For assessment kind 4 each person's values come from a computation of their own, at
        // index 3 or 4. Where that pointer is null the common computation is used. The person
        // index inside the variable names stays the same either way.
        if (rechnung->Grunddaten().IstVeranlagungsartAbgabe(4) && rechnung->MultiSteuerPtr[3 + person])
            eigene = rechnung->MultiSteuerPtr[3 + person];
        // Names are needed only to tell two persons apart; a single one gets an empty text, which
        // addBmgZeile leaves out.
        const QString bezeichnung =
            paar ? kx_replaceMacroText(person == 0 ? QStringLiteral("$STEUERPFLICHTIGER") : QStringLiteral("$EHEPARTNER"),
                                       nullptr, nullptr)
                 : QString();
        EuroType vorV = summe;
        for (int i = 0; i < int(sizeof(zeilen) / sizeof(zeilen[0])); ++i) {
            const Zeile& z = zeilen[i];
            // Remembers the sum just before the first Anlage V line of this person.
            if (i == ErsteVZeile)
                vorV = summe;
            summe = addBmgZeile(summe, betragDerZeile(z, fall, eigene, person), QString::fromUtf8(z.titel), bezeichnung,
                                QString::fromUtf8(z.anlage), liste, z.nurPositiv);
            // addBmgZeile never lowers the sum, so any difference means that an Anlage V line
            // counted: 50000 before and 62000 after sets the flag. Nothing in the loop clears it,
            // so one person with such income is enough.
            if (i == LetzteVZeile && summe.cents() != vorV.cents())
                vermietung = true;
        }
    }
    return summe;
}

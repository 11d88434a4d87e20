#include "berechnung.h"

#include "tarif.h"
#include "tsteuer.h"
#include "weitereeinkuenfte.h"

#include <platform/core/datehelper.h>
#include <platform/core/rentenbesteuerung.h>

#include <algorithm>
#include <vector>

namespace {

QString p(const char* pattern, int person)
{
    return QString::fromLatin1(pattern).arg(person);
}

qint64 cents(const EuroType& e) { return e.cents(); }
EuroType ct(qint64 c) { return EuroType::fromCents(c); }
qint64 euroCut(qint64 c) { return c >= 0 ? c / 100 : -((-c + 99) / 100); }

using Tarif::istKirchenmitglied;

// The variables every computation holds, so that readers find them even
// where this computation has nothing to put in (incomes it does not cover).
void deklariere(TSteuer& t)
{
    static const char* const perPerson[] = {
        "NichtselbstaendigeArbeit[%1].Bruttoarbeitslohn",
        "NichtselbstaendigeArbeit[%1].SummeWerbungskosten",
        "NichtselbstaendigeArbeit[%1].Werbungskosten.WerbungskostenVersorgungsbezuege",
        "NichtselbstaendigeArbeit[%1].Werbungskosten.Abzug",
        "NichtselbstaendigeArbeit[%1].Einkuenfte",
        "LandUndForstwirtschaft[%1].Einkuenfte",
        "Gewerbebetrieb[%1].Einkuenfte",
        "SelbstaendigeArbeit[%1].Einkuenfte",
        "VermietungUndVerpachtung[%1].Einkuenfte",
        "SonstigeEinkuenfte[%1].Veraeusserungsgeschaefte.ZuBesteuern",
        "SonstigeEinkuenfte[%1].Leistungen.ZuBesteuern",
        "Kirchensteuer.Person[%1]",
    };
    static const char* const einmal[] = {
        "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen",
        "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege",
        "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand",
        "Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt",
        "Sonderausgaben.Aktuell.Spenden.Partei",
        "AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung",
        "Par35a.AufwendungenMiniJobsSumme",
        "Par35a.AufwendungenPflegeUndDienstleisterSumme",
        "Par35a.AufwendungenHandwerkerSumme",
        "ZahlungErstattungAbschlusszahlung",
    };
    for (int person = 0; person < 2; ++person)
        for (const char* name : perPerson)
            t.getVar(p(name, person), QString(), true);
    for (const char* name : einmal)
        t.getVar(QString::fromLatin1(name), QString(), true);
    // What-if inputs of the tax slider: every change variable it writes is
    // read by the steps below.
    static const char* const deltaPerson[] = {
        "Lohnsteuerkarte[%1].delta_Bruttolohn",
        "NichtselbstaendigeArbeit[%1].Werbungskosten.delta_Werbungskosten",
        "NichtselbstaendigeArbeit[%1].Werbungskosten.delta_WerbungskostenVersorgungsbezuege",
        "LandUndForstwirtschaft[%1].delta_Ausgaben",
        "Gewerbebetrieb[%1].delta_Ausgaben",
        "SelbstaendigeArbeit[%1].delta_Ausgaben",
        "VermietungUndVerpachtung[%1].delta_AusgabenBebauteGrundstuecke",
        "SonstigeEinkuenfte[%1].Veraeusserungsgeschaefte.delta_ZuBesteuern",
        "SonstigeEinkuenfte[%1].Leistungen.delta_ZuBesteuern",
    };
    static const char* const deltaEinmal[] = {
        "Sonderausgaben.delta_BeguenstigteAltersvorsorgeaufwendungen",
        "Sonderausgaben.delta_UebrigeVersicherungsbeitraege",
        "Sonderausgaben.Aktuell.delta_KinderbetreuungskostenPar10Nr5_Aufwand",
        "Sonderausgaben.Aktuell.Spenden.delta_Steuerbeguenstigt",
        "Sonderausgaben.Aktuell.Spenden.delta_Partei",
        "AussergewoehnlicheBelastungen.Aktuell.delta_mitZumutbareEigenbelastung",
        "Par35a.delta_AufwendungenMinijobsAufwand",
        "Par35a.delta_AufwendungenDienstleisterAufwand",
        "Par35a.delta_AufwendungenHandwerkerAufwand",
    };
    for (int person = 0; person < 2; ++person)
        for (const char* name : deltaPerson)
            t.getVar(p(name, person), QString(), true);
    for (const char* name : deltaEinmal)
        t.getVar(QString::fromLatin1(name), QString(), true);
}

// Where a what-if change of a slider category starts or stops to count, for
// the threshold query (TSteuer::get_delta_Schwellwert): amounts in euros on
// the category's scale, flags as the slider reads them.
void schwelle(TSteuer& t, int code, int person, qint64 s1Cents, qint64 s2Cents, int flags)
{
    const QString pre = QStringLiteral("Schieber.Code%1[%2].").arg(code).arg(person);
    t.setWert(pre + QStringLiteral("Schwelle1"), ct(s1Cents));
    t.setWert(pre + QStringLiteral("Schwelle2"), ct(s2Cents));
    t.setWert(pre + QStringLiteral("Flags"), flags);
}

struct Einheit {
    bool person[2] = {true, false};
    bool splitting = false;
    int anteilGemeinsam = 2;   // shared expenses in halves: 2 all, 1 half (separate assessment)
    // A widowed person assessed alone in the year after the spouse's death:
    // the splitting tariff (§32a(6) Nr. 1), with the surcharge's limit and
    // the reasonable burden of that tariff.
    bool witwensplitting = false;
    // The child's other parent has died: a parent assessed alone has both
    // parents' allowances (§32(6) Satz 3 Nr. 1) and the whole child benefit.
    bool volleFreibetraege = false;
    // The child allowances in twelfths of one parent's share where they go by
    // months (§32(6) Satz 5), 0 where the year's share holds: in a separate
    // assessment of the year of a spouse's death the survivor has the own
    // share for the year and the deceased's from the month of the death
    // (§32(6) Satz 3 Nr. 1), the deceased the own share up to that month.
    int fbZwoelftel = 0;
    bool splittingtarif() const { return splitting || witwensplitting; }
    // One child's allowances in twelfths of one parent's share: both shares
    // for a couple and for a parent whose child's other parent has died.
    int zwoelftel() const { return splitting || volleFreibetraege ? 24 : fbZwoelftel > 0 ? fbZwoelftel : 12; }
};

// The month of the spouse's death when it lies in the computation's year,
// else 0 (see TaxCalc::todesmonatImJahr).
int todesmonat(TSteuer& t)
{
    if (t.getVar(QStringLiteral("Person[0].Familienstand"), QString(), true)->toInt() != 2)
        return 0;
    const zDate tod = t.getVar(QStringLiteral("Person[0].VerwitwetSeit"), QString(), true)->value().toZDate();
    return tod.isValid() && tod.year() == t.Grunddaten().getJahr() ? tod.month() : 0;
}

void setE(TSteuer& t, const QString& name, qint64 c) { t.setWert(name, ct(c)); }

// The pension's taxed part: the rule the duty to file reads as well.
using Rentenbesteuerung::Rententeil;
using Rentenbesteuerung::rententeil;

// §24a: the relief for old age of a person born on `geburt`, in the tax
// year: the share in tenths of a percent and the maximum in whole euros by
// the year after the 64th birthday (2005: 40 %, 1,900 €, falling by 1.6
// points and 76 € a year to 2020, then by 0.8 points and 38 €), nothing for
// a person younger; {0, 0} without a date.
std::pair<qint64, qint64> altersentlastung(const zDate& geburt, int jahr)
{
    if (!geburt.isValid())
        return {0, 0};
    // The 64th year of life is completed the day before the 64th birthday;
    // born on 1 January, that is still in the year before.
    const int erstesJahr = geburt.year() + (geburt.month() == 1 && geburt.day() == 1 ? 64 : 65);
    if (erstesJahr > jahr)
        return {0, 0};
    const int y = std::max(2005, erstesJahr);
    if (y <= 2020)
        return {400 - 16 * (y - 2005), 1900 - 76 * (y - 2005)};
    if (y <= 2040)
        return {160 - 8 * (y - 2020), 760 - 38 * (y - 2020)};
    return {0, 0};
}

// The church-tax rate of a person in percent, 0 when no church member.
int kirchensteuerSatzVon(TSteuer& t, int person)
{
    if (!istKirchenmitglied(t.getVar(p("Person[%1].Religion", person), QString(), true)->toQString()))
        return 0;
    QString plz = t.getVar(p("Person[%1].PLZ", person), QString(), true)->toQString();
    if (plz.trimmed().isEmpty())
        plz = t.getVar(QStringLiteral("Person[0].PLZ"), QString(), true)->toQString();
    return Tarif::kirchensteuerSatz(Tarif::bundeslandAusPLZ(plz));
}

// From the total of incomes to the tariff tax (steps 4 to 8 of
// docs/taxcalc.md); the Günstigerprüfung runs it twice.
struct Tarifteil {
    qint64 gde = 0, freibetrag13 = 0;
    qint64 spenden = 0, spendenAbzug = 0, parteiSA = 0, uebrigeSA = 0, pausch = 0, sonderausgaben = 0;
    qint64 agb = 0, zumutbar = 0, agbAbzug = 0, einkommen = 0;
    qint64 freibetraege = 0, kindergeld = 0, zvE = 0, steuerMit = 0, tarif = 0;
    bool fbAbzug = false;
    bool riester = false;  // the deduction of §10a taken (and the allowance added to the tax)
    std::vector<std::pair<bool, qint64>> kinder;  // per child: allowances deducted, benefit
    std::vector<qint64> ersparnis;                // per child: the tax its allowances save (§31)
    qint64 fbKind = 0;                            // one child's allowances
};

void rechne(TSteuer& t, const Einheit& u)
{
    deklariere(t);
    const int jahr = t.Grunddaten().getJahr();
    // A year whose law the program does not hold is not computed with
    // another year's: the computation says so and stays empty.
    if (!Tarif::tarifBekannt(jahr)) {
        t.setWert(QStringLiteral("Hinweis"),
                  QStringLiteral("Für das Jahr %1 kennt die Einkommensteuerberechnung das Recht nicht; berechnet "
                                 "werden die Jahre %2 bis %3.")
                      .arg(jahr)
                      .arg(Tarif::ersterTarifjahr())
                      .arg(Tarif::letztesTarifjahr()));
        t.setWert(QStringLiteral("Berechnet"), 0);
        return;
    }
    t.setWert(QStringLiteral("Berechnet"), 1);
    const Tarif::Jahreswerte jw = Tarif::jahreswerte(jahr);
    auto e = [&t](const QString& name) { return cents(t.euro(name)); };
    auto e1 = [&e](const char* name) { return e(QString::fromLatin1(name)); };
    auto teil = [&u](qint64 c) { return u.anteilGemeinsam == 2 ? c : c / 2; };
    auto zahl = [&t](const QString& name) { return qint64(t.euro(name).toEuros()); };

    // 1. Wages less work expenses (§19, §9, §9a Nr. 1a), pensions (§22 Nr. 1,
    // §9a Nr. 3), capital income (§20, §20(9)).
    qint64 summeEinkuenfte = 0;
    qint64 lst = 0, soliEinbehalten = 0, kistEinbehalten = 0;
    qint64 kapEStEinbehalten = 0, kapSoliEinbehalten = 0, kapKistEinbehalten = 0;
    qint64 rvAN = 0, rvAG = 0;
    // The wage certificate's health, care and unemployment shares and the
    // church tax withheld: provident and special expenses of their bearer.
    qint64 kvLohn = 0, pvLohn = 0, avLohn = 0, kistLohn = 0;
    qint64 kvRente = 0, pvRente = 0;
    qint64 gewerbe[2] = {0, 0}, lufSumme = 0, positiveEinkuenfte = 0;
    // Each business of a person (Anlage G repeats): its profit without the
    // slider's change (for the trade-tax base amount), and the base amount
    // and trade tax of the assessments the user entered for it (−1: none).
    struct Betrieb {
        qint64 gewinn = 0, messbetragEingabe = -1, gewerbesteuerEingabe = -1;
    };
    std::vector<Betrieb> betriebe[2];
    qint64 gewerbeDelta[2] = {0, 0};
    qint64 lohnMitAG = 0;  // wages of persons whose employer paid towards their pension
    qint64 sdePerson[2] = {0, 0};
    qint64 vuv[2] = {0, 0}, leistungen22[2] = {0, 0}, abgeordnete[2] = {0, 0};
    qint64 altersSatz[2] = {0, 0}, altersHoechst[2] = {0, 0}, alterEntlastung[2] = {0, 0};
    qint64 progression = 0;  // amounts under progression (§32b), cents
    qint64 grenze10_4 = 0;
    qint64 kapErtrag[2] = {0, 0};
    bool guenstigerpruefung = false;
    for (int i = 0; i < 2; ++i) {
        qint64 brutto = 0, wkTats = 0, wkAbzug = 0, eink = 0;
        qint64 rente = 0, renteStpfl = 0, renteWk = 0, renteWkTats = 0, renteEink = 0;
        qint64 luf = 0, gew = 0, frei = 0, spe = 0;
        int anteil = 0;
        TaxCalc::Versorgung vb;
        qint64 aktiv = 0;  // wages without the civil-servant pensions
        if (u.person[i]) {
            brutto = e(p("Lohnsteuerkarte[%1].Bruttolohn", i)) + e(p("Lohnsteuerkarte[%1].delta_Bruttolohn", i));
            const qint64 km = zahl(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Entfernungskm", i));
            const qint64 tage = zahl(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Arbeitstage", i));
            const qint64 fahrt = std::max<qint64>(0, km) * std::max<qint64>(0, tage) * 30;  // 0.30 € per km (§9(1) Nr. 4)
            wkTats = fahrt + e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Arbeitsmittel", i))
                + e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Fortbildungskosten", i))
                + e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Kontofuehrung", i))
                + e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Berufsverbaende", i))
                + e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.WeitereWerbungskosten", i))
                + e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.delta_Werbungskosten", i))
                + TaxCalc::doppelteHaushaltsfuehrung(t, i);  // §9(1) Satz 3 Nr. 5
            wkTats = std::max<qint64>(0, wkTats);
            // Civil-servant pensions in the wages (§19(2)): less the allowance
            // for pensions and its surcharge, and their own lump sum of 102 €
            // (§9a Satz 1 Nr. 1 b, not beyond what is left of them); the
            // lump sum of 1,000 € goes with the other wages.
            vb = TaxCalc::versorgungsbezuege(t, i, jahr);
            aktiv = brutto - vb.bezuege;
            const qint64 vbRest = vb.bezuege - vb.freibetrag - vb.zuschlag;
            const qint64 vbPausch = std::min<qint64>(10200, vbRest);
            // The lump sum of 1,000 € at least, but not beyond the wages (§9a Satz 2).
            wkAbzug = std::max(wkTats, std::min<qint64>(100000, std::max<qint64>(0, aktiv)));
            // Negative wages (a repayment) and work expenses beyond the
            // wages are a loss that reduces the other incomes (§2(3)).
            eink = aktiv - wkAbzug + vbRest - vbPausch;
            if (vb.bezuege) {
                setE(t, p("NichtselbstaendigeArbeit[%1].Versorgungsbezuege", i), vb.bezuege);
                setE(t, p("NichtselbstaendigeArbeit[%1].Versorgungsfreibetrag", i), vb.freibetrag);
                setE(t, p("NichtselbstaendigeArbeit[%1].ZuschlagVersorgungsfreibetrag", i), vb.zuschlag);
                setE(t, p("NichtselbstaendigeArbeit[%1].WerbungskostenPauschbetragVersorgung", i), vbPausch);
            }
            lst += e(p("Lohnsteuerkarte[%1].Lohnsteuer", i));
            soliEinbehalten += e(p("Lohnsteuerkarte[%1].Solidaritaetszuschlag", i));
            kistEinbehalten += e(p("Lohnsteuerkarte[%1].Kirchensteuer", i));
            rvAN += std::max<qint64>(0, e(p("Lohnsteuerkarte[%1].RV_Arbeitnehmeranteil", i)));
            rvAG += std::max<qint64>(0, e(p("Lohnsteuerkarte[%1].RV_Arbeitgeberanteil", i)));
            if (e(p("Lohnsteuerkarte[%1].RV_Arbeitgeberanteil", i)) > 0)
                lohnMitAG += std::max<qint64>(0, brutto);
            // Health insurance of an employee carries the right to sick pay:
            // 4 % of it is no basic cover (§10(1) Nr. 3 Satz 4), cut to cents.
            const qint64 kvAN = std::max<qint64>(0, e(p("Lohnsteuerkarte[%1].KV_Arbeitnehmeranteil", i)));
            kvLohn += kvAN - kvAN * 4 / 100;
            pvLohn += std::max<qint64>(0, e(p("Lohnsteuerkarte[%1].PV_Arbeitnehmeranteil", i)));
            avLohn += std::max<qint64>(0, e(p("Lohnsteuerkarte[%1].AV_Arbeitnehmeranteil", i)));
            kistLohn += std::max<qint64>(0, e(p("Lohnsteuerkarte[%1].Kirchensteuer", i)));

            // Pensions: the taxed part of the year's pension, less the work
            // expenses to it, at least the lump sum of 102 € (§9a Satz 1
            // Nr. 3, not beyond the taxed part).
            // Each pension by its own start year and base (the pension page
            // repeats: Renten[i].Rente[n]; a computation given one pension
            // holds it as Renten[i] itself).
            const int renten = std::max(0, int(zahl(p("Renten[%1].Anzahl", i))));
            qint64 renteBasis = 0, renteFrei = 0;
            for (int n = 0; n < std::max(1, renten); ++n) {
                const QString ein = renten ? p("Renten[%1].Rente", i) + QStringLiteral("[%1].").arg(n) : p("Renten[%1].", i);
                const qint64 betrag = std::max<qint64>(0, e(ein + QStringLiteral("Rentenbetrag")));
                const qint64 beginn = zahl(ein + QStringLiteral("Rentenbeginn"));
                const qint64 anpassung = std::max<qint64>(0, e(ein + QStringLiteral("Anpassungsbetrag")));
                const qint64 erster = std::max<qint64>(0, e(ein + QStringLiteral("ErsterVollerJahresbetrag")));
                // A start after the tax year cannot be (the case lists it): the
                // share of the tax year.
                const Rententeil rt = rententeil(betrag, int(beginn), jahr, anpassung, erster);
                if (n == 0)
                    anteil = rt.anteil;
                rente += betrag;
                renteStpfl += rt.stpfl;
                renteBasis += rt.basis;
                renteFrei += rt.freibetrag;
                // Each pension's parts, where it has an amount.
                if (betrag > 0) {
                    const QString aus = p("SonstigeEinkuenfte[%1].Renten.Rente", i) + QStringLiteral("[%1].").arg(n);
                    setE(t, aus + QStringLiteral("Rentenbetrag"), betrag);
                    t.setWert(aus + QStringLiteral("Rentenbeginn"), int(beginn));
                    t.setWert(aus + QStringLiteral("Besteuerungsanteil"), rt.anteil);
                    setE(t, aus + QStringLiteral("Freibetrag"), rt.freibetrag);
                    setE(t, aus + QStringLiteral("SteuerpflichtigerTeil"), rt.stpfl);
                    // Neither the adjustment amount nor the base year's pension
                    // where the exempt part is fixed from an earlier year: named.
                    const int basisjahr = beginn > 0 && beginn < 2005 ? 2005 : int(beginn) + 1;
                    t.setWert(aus + QStringLiteral("OhneAnpassung"),
                              int(beginn > 0 && jahr > basisjahr && !anpassung && !erster ? 1 : 0));
                }
                // The pension's own health and care contributions (the pension
                // letter's lines): basic cover of §10(1) Nr. 3 in full, with no
                // sick pay to take 4 % off for.
                kvRente += std::max<qint64>(0, e(ein + QStringLiteral("Krankenversicherung")));
                pvRente += std::max<qint64>(0, e(ein + QStringLiteral("Pflegeversicherung")));
            }
            if (rente > 0)
                t.setWert(p("SonstigeEinkuenfte[%1].Renten.Anzahl", i), renten ? renten : 1);
            setE(t, p("SonstigeEinkuenfte[%1].Renten.Bemessungsgrundlage", i), renteBasis);
            setE(t, p("SonstigeEinkuenfte[%1].Renten.Freibetrag", i), renteFrei);
            if (rente > 0) {
                renteWkTats = std::max<qint64>(
                    0, e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.delta_WerbungskostenVersorgungsbezuege", i)));
                renteWk = std::max(renteWkTats, Rentenbesteuerung::werbungskostenPauschbetrag(renteStpfl));
                schwelle(t, 2, i, 10200, 10200, 1);
            } else {
                schwelle(t, 2, i, 0, 0, 16);  // no pension, no work expenses to it
            }
            renteEink = renteStpfl - renteWk;

            // §10(4): 1,900 € for whoever has tax-free contributions to health
            // insurance (employees, pensioners), else 2,800 €.
            // The lower limit too for a person insured with the spouse
            // without contributions of their own (Vorsorge.Eingabe.Mitversichert).
            const bool mitversichert =
                t.getVar(p("Vorsorge.Eingabe.Mitversichert[%1]", i), QString(), true)->toInt() == 1;
            grenze10_4 += (brutto > 0 || rente > 0 || mitversichert) ? 190000 : 280000;

            // Letting (§21): each property's receipts less its costs and its
            // depreciation (§9(1) Nr. 7, §7(4)); the further letting income
            // of the record as it is.
            const int objekte = std::max(0, int(zahl(p("Vermietung[%1].Anzahl", i))));
            for (int n = 0; n < objekte; ++n)
                vuv[i] += e(p("Vermietung[%1].Objekt", i) + QStringLiteral("[%1].Einnahmen").arg(n))
                    - e(p("Vermietung[%1].Objekt", i) + QStringLiteral("[%1].Werbungskosten").arg(n))
                    - e(p("Vermietung[%1].Objekt", i) + QStringLiteral("[%1].AfA").arg(n));
            vuv[i] += e(p("Vermietung[%1].AndereEinkuenfte", i));
            // What-if changes of the slider: more expenses of a kind of
            // income lower it (a loss offsets the other incomes, §2(3)).
            vuv[i] -= e(p("VermietungUndVerpachtung[%1].delta_AusgabenBebauteGrundstuecke", i));
            luf = -e(p("LandUndForstwirtschaft[%1].delta_Ausgaben", i));
            // Trade (§15): the profits of the person's businesses add up; each
            // keeps its base amount and trade tax for the credit of §35 (the
            // business page repeats: Gewerbebetrieb[i].Betrieb[n]; a
            // computation given one business holds it as Gewerbebetrieb[i]).
            const int betriebAnzahl = std::max(0, int(zahl(p("Gewerbebetrieb[%1].Anzahl", i))));
            for (int n = 0; n < std::max(1, betriebAnzahl); ++n) {
                const QString ein = betriebAnzahl ? p("Gewerbebetrieb[%1].Betrieb", i) + QStringLiteral("[%1].").arg(n)
                                                  : p("Gewerbebetrieb[%1].", i);
                Betrieb b;
                b.gewinn = e(ein + QStringLiteral("Gewinn"));
                for (auto [name, ziel] : {std::pair<const char*, qint64*>{"Messbetrag", &b.messbetragEingabe},
                                          {"Gewerbesteuer", &b.gewerbesteuerEingabe}}) {
                    const Variable* v = t.getVar(ein + QLatin1String(name), QString(), false);
                    if (v && v->isNotEmptyValue())
                        *ziel = std::max<qint64>(0, v->value().toEuro().cents());
                }
                gew += b.gewinn;
                setE(t, p("Gewerbebetrieb[%1].Betrieb", i) + QStringLiteral("[%1].Einkuenfte").arg(n), b.gewinn);
                betriebe[i].push_back(b);
            }
            t.setWert(p("Gewerbebetrieb[%1].AnzahlBetriebe", i), int(betriebe[i].size()));
            // The slider's change of the trade income moves the first business.
            gewerbeDelta[i] = e(p("Gewerbebetrieb[%1].delta_Ausgaben", i));
            gew -= gewerbeDelta[i];
            // Anlage S: the profits of the freelance activities (§18), no
            // trade tax and no credit of §35 on them.
            frei = e(p("SelbstaendigeArbeit[%1].Gewinn", i)) - e(p("SelbstaendigeArbeit[%1].delta_Ausgaben", i));
            gewerbe[i] = gew;
            lufSumme += luf;
            for (int code = 30; code <= 33; ++code)
                schwelle(t, code, i, 0, 0, 4);  // two-sided: the income may rise or fall
            // §22 Nr. 3: income from occasional services is taxed only from
            // 256 € (an exemption limit, not an allowance); a loss stays there.
            const qint64 leistungen = e(p("SonstigeEinkuenfte[%1].Leistungen", i))
                + e(p("SonstigeEinkuenfte[%1].Leistungen.delta_ZuBesteuern", i));
            leistungen22[i] = leistungen >= 25600 ? leistungen : 0;
            schwelle(t, 3, i, leistungen >= 25600 ? 0 : 25600 - leistungen, 25600, 1);
            // §23: gains of private sales, taxed only from 600 € a person
            // (an exemption limit, §23(3) Satz 5); a loss offsets only such
            // gains (Satz 7) and stays here.
            const qint64 veraeusserung = e(p("SonstigeEinkuenfte[%1].Veraeusserungsgeschaefte.delta_ZuBesteuern", i));
            spe = veraeusserung >= 60000 ? veraeusserung : 0;
            schwelle(t, 4, i, veraeusserung >= 60000 ? 0 : 60000 - veraeusserung, 60000, 1);
            // §22 Nr. 4: members' pay of parliaments.
            abgeordnete[i] = e(p("SonstigeEinkuenfte[%1].Abgeordnetenbezuege", i));

            // §32b: wage-replacement benefits (the certificate's and the
            // further ones), less the employee lump sum where the wages did
            // not use it up and actual work expenses did not take its place;
            // treaty-exempt wages and foreign income under progression.
            qint64 ersatz = e(p("Lohnsteuerkarte[%1].Lohnersatzleistungen", i))
                + e(p("Lohnersatzleistungen[%1].Einkommensersatzleistungen", i))
                + e(p("Lohnersatzleistungen[%1].AndereLohnersatzleistungen", i));
            qint64 pauschRest = wkTats > 100000 ? 0 : 100000 - std::min<qint64>(100000, std::max<qint64>(0, aktiv));
            if (ersatz > 0) {
                const qint64 ab = std::min(ersatz, pauschRest);
                ersatz -= ab;
                pauschRest -= ab;
            }
            progression += ersatz + e(p("NichtselbstaendigeArbeit[%1].ArbeitslohnAuslandDBA", i))
                + e(p("Ausland[%1].Progressionsvorbehalt", i)) + e(p("Progressionsvorbehalt[%1].AuslaendischeEinkuenfte", i));
            const std::pair<qint64, qint64> ae =
                altersentlastung(t.getVar(p("Person[%1].Geburtsdatum", i), QString(), true)->value().toZDate(), jahr);
            altersSatz[i] = ae.first;
            altersHoechst[i] = ae.second * 100;

            kapErtrag[i] = e(p("Kapitalertraege[%1].Ertraege", i));
            kapEStEinbehalten += e(p("Kapitalertraege[%1].Kapitalertragsteuer", i));
            kapSoliEinbehalten += e(p("Kapitalertraege[%1].Solidaritaetszuschlag", i));
            kapKistEinbehalten += e(p("Kapitalertraege[%1].Kirchensteuer", i));
            if (t.getVar(p("Kapitalertraege[%1].Guenstigerpruefung", i), QString(), true)->toInt() == 1)
                guenstigerpruefung = true;
        }
        if (!u.person[i])  // not in this computation: no change of this person counts
            for (int code : {0, 1, 2, 3, 4, 30, 31, 32, 33})
                schwelle(t, code, i, 0, 0, 16);
        setE(t, p("NichtselbstaendigeArbeit[%1].Bruttoarbeitslohn", i), brutto);
        setE(t, p("NichtselbstaendigeArbeit[%1].SummeWerbungskosten", i), wkTats);
        setE(t, p("NichtselbstaendigeArbeit[%1].Werbungskosten.Abzug", i), wkAbzug);
        setE(t, p("NichtselbstaendigeArbeit[%1].Einkuenfte", i), eink);
        setE(t, p("SonstigeEinkuenfte[%1].Renten.Rentenbetrag", i), rente);
        t.setWert(p("SonstigeEinkuenfte[%1].Renten.Besteuerungsanteil", i), int(anteil));
        setE(t, p("SonstigeEinkuenfte[%1].Renten.SteuerpflichtigerTeil", i), renteStpfl);
        setE(t, p("SonstigeEinkuenfte[%1].Renten.Werbungskosten", i), renteWk);
        setE(t, p("SonstigeEinkuenfte[%1].Renten.Einkuenfte", i), renteEink);
        setE(t, p("NichtselbstaendigeArbeit[%1].Werbungskosten.WerbungskostenVersorgungsbezuege", i), renteWkTats);
        setE(t, p("VermietungUndVerpachtung[%1].Einkuenfte", i), vuv[i]);
        setE(t, p("SonstigeEinkuenfte[%1].Leistungen.ZuBesteuern", i), leistungen22[i]);
        setE(t, p("SonstigeEinkuenfte[%1].Abgeordnetenbezuege.Einkuenfte", i), abgeordnete[i]);
        setE(t, p("LandUndForstwirtschaft[%1].Einkuenfte", i), luf);
        setE(t, p("Gewerbebetrieb[%1].Einkuenfte", i), gew);
        setE(t, p("SelbstaendigeArbeit[%1].Einkuenfte", i), frei);
        setE(t, p("SonstigeEinkuenfte[%1].Veraeusserungsgeschaefte.ZuBesteuern", i), spe);
        const qint64 andere = vuv[i] + leistungen22[i] + abgeordnete[i] + luf + gew + frei + spe;
        // §24a: the share of the wages and of the positive sum of the incomes
        // other than wages and pensions, at most the year's maximum, rounded
        // up to whole euros.
        if (altersSatz[i] > 0) {
            // Civil-servant pensions do not count (§24a Satz 2 Nr. 1).
            const qint64 basis = std::max<qint64>(0, aktiv) + std::max<qint64>(0, andere);
            const qint64 betrag = std::min(basis * altersSatz[i] / 1000, altersHoechst[i]);
            alterEntlastung[i] = (betrag + 99) / 100 * 100;
        }
        setE(t, p("Par24a.Altersentlastungsbetrag[%1]", i), alterEntlastung[i]);
        summeEinkuenfte += eink + renteEink + andere;
        for (qint64 x : {eink, renteEink, vuv[i], leistungen22[i], abgeordnete[i], luf, gew, frei, spe})
            positiveEinkuenfte += std::max<qint64>(0, x);
        sdePerson[i] = eink + renteEink + andere;
    }

    // Capital income less the saver's allowance (§20(9)): 801 € each, a
    // couple's unused part goes to the other (Satz 3); losses stay with
    // capital income (§20(6)) and are not carried here.
    qint64 kapEink[2] = {0, 0};
    qint64 kapEinkSumme = 0;
    for (int i = 0; i < 2; ++i) {
        qint64 pausch = 0;
        if (u.person[i]) {
            const qint64 ertrag = std::max<qint64>(0, kapErtrag[i]);
            const qint64 anderer = u.splitting ? std::max<qint64>(0, kapErtrag[1 - i]) : 0;
            const qint64 frei = 80100 + (u.splitting ? std::max<qint64>(0, 80100 - anderer) : 0);
            pausch = std::min(ertrag, frei);
            kapEink[i] = ertrag - pausch;
        }
        setE(t, p("Kapitalertraege[%1].SummeErtraege", i), u.person[i] ? kapErtrag[i] : 0);
        setE(t, p("Kapitalertraege[%1].SparerPauschbetrag", i), pausch);
        setE(t, p("Kapitalertraege[%1].Einkuenfte", i), kapEink[i]);
        kapEinkSumme += kapEink[i];
    }
    int kistSatz[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        kistSatz[i] = u.person[i] ? kirchensteuerSatzVon(t, i) : 0;
    // The flat tax of §32d(1): 25 %, with church tax (e − 4q) / (4 + k).
    qint64 par32d[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        par32d[i] = kapEink[i] * 100 / (400 + kistSatz[i]);

    // Provident expenses (§10(1) Nr. 2, 3, 3a, §10(3), §10(4)): old-age
    // contributions up to the year's maximum (doubled for a couple) at the
    // year's share, less the employer's tax-free share; basic health and care
    // insurance in full; other insurance only within the limit of §10(4),
    // which basic health insurance uses up first.
    // The provident-expense record: own pension and basic-pension contributions
    // are old-age provision (§10(1) Nr. 2), care insurance is basic (Nr. 3),
    // the rest is other insurance (Nr. 3a).
    const qint64 eigeneAV = e1("Sonderausgaben.Eingabe.Altersvorsorgebeitraege") + e1("Vorsorge.Eingabe.Rentenversicherung")
        + e1("Vorsorge.Eingabe.Ruerup");
    // The slider's what-if changes of the two provident categories are
    // further contributions: own old-age contributions (§10(1) Nr. 2) and
    // other insurance (§10(1) Nr. 3a); they pass the same limits.
    const qint64 altersvorsorge0 = rvAN + rvAG + std::max<qint64>(0, teil(eigeneAV));
    const qint64 altersvorsorge =
        std::max<qint64>(0, altersvorsorge0 + e1("Sonderausgaben.delta_BeguenstigteAltersvorsorgeaufwendungen"));
    const qint64 hoechstAV = jw.hoechstbetragAltersvorsorge * 100 * (u.splitting ? 2 : 1);
    const qint64 avAbzug = std::max<qint64>(0, std::min(altersvorsorge, hoechstAV) * jw.prozentAltersvorsorge / 100 - rvAG);
    const qint64 kv = kvLohn + pvLohn + kvRente + pvRente
        + std::max<qint64>(
            0, teil(e1("Sonderausgaben.Eingabe.Krankenversicherung") + e1("Vorsorge.Eingabe.Pflegeversicherung")));  // §10(1) Nr. 3
    const qint64 weitere0 = avLohn
        + std::max<qint64>(0, teil(e1("Sonderausgaben.Eingabe.WeitereVersicherungen")
                                   + e1("Vorsorge.Eingabe.Arbeitslosenversicherung")
                                   + e1("Vorsorge.Eingabe.Haftpflichtversicherung")
                                   + e1("Vorsorge.Eingabe.Unfallversicherung") + e1("Vorsorge.Eingabe.Lebensversicherung")));
    const qint64 weitere = std::max<qint64>(0, weitere0 + e1("Sonderausgaben.delta_UebrigeVersicherungsbeitraege"));
    const qint64 kvAbzug = std::max(kv, std::min(grenze10_4, kv + weitere));
    // §10(4a), up to 2019: the provident expenses by the law of 2004 (the
    // pre-deduction of the year, reduced by 16 % of the wages with an
    // employer's pension share; then the basic maximum of 1,334 €; then half
    // of the rest up to 667 €; doubled for a couple) when that is more.
    qint64 vorsorgeAlt = 0;
    const qint64 faktor = u.splitting ? 2 : 1;
    if (jw.jahr <= 2019) {
        const qint64 vorweg = std::max<qint64>(0, Tarif::vorwegabzug(jw.jahr) * 100 * faktor - lohnMitAG * 16 / 100);
        qint64 rest = rvAN + kv + weitere;
        const qint64 a = std::min(rest, vorweg);
        rest -= a;
        const qint64 b = std::min(rest, 133400 * faktor);
        rest -= b;
        const qint64 c = std::min(rest / 2, 66700 * faktor);
        vorsorgeAlt = a + b + c;
    }
    const bool altesRecht = vorsorgeAlt > avAbzug + kvAbzug;
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.VorsorgeNeuesRecht"), avAbzug + kvAbzug);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.VorsorgeAltesRecht"), vorsorgeAlt);
    t.setWert(QStringLiteral("Sonderausgaben.Aktuell.GuenstigerAltesRecht"), int(altesRecht ? 1 : 0));
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Altersvorsorgeaufwendungen"), altersvorsorge);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen"), avAbzug);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Krankenversicherung"), kv);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.WeitereVersicherungen"), weitere);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege"), kvAbzug);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.KrankenversicherungRente"), kvRente + pvRente);
    // A change counts as far as the contributions stay within the maximum
    // of §10(3) and the limit of §10(4).
    // Both are measured from the case's own amounts, without the change.
    {
        const qint64 av0 = std::max<qint64>(0, std::min(altersvorsorge0, hoechstAV) * jw.prozentAltersvorsorge / 100 - rvAG);
        const qint64 avRaum = std::max<qint64>(0, hoechstAV - altersvorsorge0);
        schwelle(t, 11, 2, av0 + avRaum, av0 + avRaum, 2);
        const qint64 kv0 = std::max(kv, std::min(grenze10_4, kv + weitere0));
        const qint64 kvRaum = std::max<qint64>(0, grenze10_4 - kv - weitere0);
        schwelle(t, 12, 2, kv0 + kvRaum, kv0 + kvRaum, 2);
    }

    const int kinder = std::max(0, int(zahl(QStringLiteral("Kinder.Anzahl"))));
    const qint64 partei = std::max<qint64>(0, teil(e1("Sonderausgaben.Eingabe.Parteispenden"))
                                                  + e1("Sonderausgaben.Aktuell.Spenden.delta_Partei"));
    const qint64 parteiGrenze = u.splitting ? 330000 : 165000;
    const qint64 partei34g = std::min(partei, parteiGrenze);

    // §24b: the relief for single parents, taken from the sum of incomes
    // (§2(3)). Only for a person neither married nor in a registered
    // partnership (Familienstand 1, 5), outside an assessment as a couple,
    // with a child in the household (ki1_KindHaushaltzuhoerig) and no other
    // adult in it: 1,908 € (2020: 4,008 €) for the first child, 240 € for
    // each further one, a twelfth less for each month without the conditions.
    // The widowed count as single (§24b(3)): in the year of the spouse's
    // death the survivor has the relief from the month of the death on,
    // whether assessed jointly, separately or alone (§24b(4): the month of
    // the death is no full month without the conditions).
    qint64 entlastung = 0;
    const int familienstand = t.getVar(QStringLiteral("Person[0].Familienstand"), QString(), true)->toInt();
    const int tod = todesmonat(t);
    const qint64 monateNachTod = tod > 0 ? 13 - tod : 12;
    const bool alleinstehend = tod > 0 || (!u.splitting && u.anteilGemeinsam == 2 && familienstand != 1 && familienstand != 5);
    if (alleinstehend && u.person[0]
        && !t.getVar(QStringLiteral("Person[0].HaushaltsgemeinschaftVolljaehrige"), QString(), true)->toBool()) {
        QList<qint64> monate;
        for (int k = 0; k < kinder; ++k) {
            if (!t.getVar(QStringLiteral("Kinder.Kind[%1].Haushalt").arg(k), QString(), true)->toBool())
                continue;
            // The relief is claimed on the child's page: "Nein" to "Alleinerziehend"
            // or to "Entlastungsbetrag für Alleinerziehende" claims none.
            if (t.getVar(QStringLiteral("Kinder.Kind[%1].Kein24b").arg(k), QString(), true)->toInt() == 1)
                continue;
            const qint64 m = zahl(QStringLiteral("Kinder.Kind[%1].Monate24b").arg(k));
            monate << std::min(m <= 0 || m > 12 ? 12 : m, monateNachTod);
        }
        std::sort(monate.begin(), monate.end(), std::greater<qint64>());
        for (int k = 0; k < monate.size(); ++k)
            entlastung += (k == 0 ? Tarif::entlastungsbetragAlleinerziehende(jw.jahr) : 240) * 100 * monate[k] / 12;
        if (tod > 0 && !monate.isEmpty())
            t.setWert(QStringLiteral("Par24b.MonateAbTod"), int(monate.first()));
    }
    setE(t, QStringLiteral("Par24b.Entlastungsbetrag"), entlastung);
    setE(t, QStringLiteral("Par32b.Progressionsvorbehalt"), progression);

    // Church tax as a special expense (§10(1) Nr. 4): what the wage
    // certificates show withheld plus what was paid besides, less what was
    // refunded in the year; not below zero (a surplus refund is not added
    // to the income here). Church tax on the flat tax is no special expense.
    const qint64 kirchensteuerSA = std::max<qint64>(
        0, kistLohn + teil(e1("Sonderausgaben.Eingabe.KirchensteuerGezahlt") - e1("Sonderausgaben.Eingabe.KirchensteuerErstattet")));

    // Childcare (§10(1) Nr. 5): two thirds of the costs of each child under
    // 14 at the start of the year, at most 4,000 € a child; school fees
    // (§10(1) Nr. 9): 30 %, at most 5,000 € a child.
    // The slider's what-if change is further costs, taken by the children
    // under 14 in turn as far as each one's maximum leaves room.
    qint64 betreuungSA = 0, schulgeldSA = 0;
    qint64 betreuungDelta = e1("Sonderausgaben.Aktuell.delta_KinderbetreuungskostenPar10Nr5_Aufwand");
    qint64 betreuungRaum = 0, betreuungSA0 = 0;
    int betreuungKinder = 0;
    for (int k = 0; k < kinder; ++k) {
        const QString kind = QStringLiteral("Kinder.Kind[%1].").arg(k);
        qint64 kosten = std::max<qint64>(0, teil(e(kind + QStringLiteral("Betreuungskosten"))));
        if (t.getVar(kind + QStringLiteral("Unter14"), QString(), true)->toInt() == 1) {
            ++betreuungKinder;
            const qint64 raum = std::max<qint64>(0, teil(600000) - kosten);
            betreuungSA0 += std::min<qint64>(kosten * 2 / 3, teil(400000));
            betreuungRaum += raum;
            const qint64 dazu = betreuungDelta >= 0 ? std::min(betreuungDelta, raum) : std::max(betreuungDelta, -kosten);
            kosten += dazu;
            betreuungDelta -= dazu;
            betreuungSA += std::min<qint64>(kosten * 2 / 3, teil(400000));
        }
        const qint64 schulgeld = std::max<qint64>(0, teil(e(kind + QStringLiteral("Schulgeld"))));
        schulgeldSA += std::min<qint64>(schulgeld * 30 / 100, teil(500000));
    }
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand"), betreuungSA);
    // No child under 14: childcare costs do not count.
    schwelle(t, 41, 2, betreuungSA0 + betreuungRaum, betreuungSA0 + betreuungRaum, betreuungKinder ? 2 : 16);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Schulgeld"), schulgeldSA);

    // §33b(3): the lump sum for disabled persons by the degree (50 and
    // more; below 50 it needs conditions not asked), 3,700 € with the marks
    // H or Bl; beside the extraordinary burdens, without a reasonable burden.
    qint64 pausch33b = 0;
    for (int i = 0; i < 2; ++i) {
        if (!u.person[i])
            continue;
        const QString pre = p("Person[%1].", i);
        const int grad = t.getVar(pre + QStringLiteral("GradBehinderung"), QString(), true)->toInt();
        qint64 b = 0;
        if (grad >= 95) b = 1420;
        else if (grad >= 85) b = 1230;
        else if (grad >= 75) b = 1060;
        else if (grad >= 65) b = 890;
        else if (grad >= 55) b = 720;
        else if (grad >= 50) b = 570;
        if (t.getVar(pre + QStringLiteral("MerkzeichenH"), QString(), true)->toInt() == 1
            || t.getVar(pre + QStringLiteral("MerkzeichenBl"), QString(), true)->toInt() == 1)
            b = 3700;
        pausch33b += b * 100;
    }
    setE(t, QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.Behindertenpauschbetrag"), pausch33b);
    // §33a(1): support of needy persons, beside the burdens of §33 without
    // a reasonable burden (half each in a separate assessment).
    const qint64 unterhalt33a = teil(TaxCalc::unterhalt33a(t, jahr));

    // §10a: the Riester deduction of each person in the computation and the
    // allowance due to them.
    qint64 riesterAbzug = 0, riesterZulage = 0;
    for (int i = 0; i < 2; ++i)
        if (u.person[i]) {
            const TaxCalc::Riester ri = TaxCalc::riester(t, i);
            riesterAbzug += ri.abzug;
            riesterZulage += ri.zulage;
        }
    auto tarifteil = [&](qint64 sde, bool mitRiester = false) {
        Tarifteil r;
        r.riester = mitRiester;
        // §13(3): the allowance for farming and forestry, 900 € (couple
        // 1,800 €) up to its income, while the sum of incomes stays within
        // 30,700 € (couple 61,400 €).
        const qint64 faktor13 = u.splitting ? 2 : 1;
        r.freibetrag13 = sde <= 3070000 * faktor13 ? std::clamp<qint64>(lufSumme, 0, 90000 * faktor13) : 0;
        const qint64 gde = sde - entlastung - alterEntlastung[0] - alterEntlastung[1] - r.freibetrag13;
        r.gde = gde;
        // Special expenses (§10, §10b, §10c).
        r.spenden = std::max<qint64>(0, teil(e1("Sonderausgaben.Eingabe.Spenden"))
                                            + e1("Sonderausgaben.Aktuell.Spenden.delta_Steuerbeguenstigt"));
        r.spendenAbzug = std::min(r.spenden, std::max<qint64>(0, gde) * 20 / 100);  // §10b(1): 20 %
        // Party donations beyond those of §34g, up to the same amount (§10b(2)).
        r.parteiSA = std::min(partei - partei34g, parteiGrenze);
        const qint64 kist = kirchensteuerSA;  // §10(1) Nr. 4
        r.pausch = u.splitting ? 7200 : 3600;  // §10c
        r.uebrigeSA = std::max(r.pausch, r.spendenAbzug + r.parteiSA + kist + betreuungSA + schulgeldSA);
        r.sonderausgaben = r.uebrigeSA + (altesRecht ? vorsorgeAlt : avAbzug + kvAbzug) + (mitRiester ? riesterAbzug : 0);

        // Extraordinary burdens less the reasonable burden in steps (§33(3)).
        // Less what was reimbursed (insurers, aid), §33(1).
        r.agb = std::max<qint64>(0, teil(e1("AussergewoehnlicheBelastungen.Eingabe.Aufwendungen")
                                         - e1("AussergewoehnlicheBelastungen.Eingabe.Erstattungen"))
                                        + e1("AussergewoehnlicheBelastungen.Aktuell.delta_mitZumutbareEigenbelastung"));
        int satz[3];
        if (kinder >= 3) { satz[0] = 1; satz[1] = 1; satz[2] = 2; }
        else if (kinder >= 1) { satz[0] = 2; satz[1] = 3; satz[2] = 4; }
        else if (u.splittingtarif()) { satz[0] = 4; satz[1] = 5; satz[2] = 6; }
        else { satz[0] = 5; satz[1] = 6; satz[2] = 7; }
        const qint64 g = std::max<qint64>(0, gde);
        r.zumutbar = std::min<qint64>(g, 1534000) * satz[0] / 100
            + std::clamp<qint64>(g - 1534000, 0, 5113000 - 1534000) * satz[1] / 100
            + std::max<qint64>(0, g - 5113000) * satz[2] / 100;
        r.agbAbzug = std::max<qint64>(0, r.agb - r.zumutbar) + pausch33b + unterhalt33a;
        r.einkommen = gde - r.sonderausgaben - r.agbAbzug;

        // Child allowances against child benefit (§31, §32(6)), child by
        // child from the eldest (whose benefit is the first child's): a
        // child's allowances are deducted when the tax they save exceeds that
        // child's benefit, and then the benefit is added to the tax (§31
        // Satz 4). A couple's computation takes both parents' allowances and
        // the whole benefit, a single parent's one allowance and half of it,
        // a parent whose child's other parent has died both and the whole.
        // By months (§32(6) Satz 5) the benefit set against them goes with
        // the allowances (§31 Satz 4: in the measure of the child allowance).
        const qint64 zwoelftel = u.zwoelftel();
        const qint64 fbKind = (jw.kinderfreibetrag + jw.betreuungsfreibetrag) * 100 * zwoelftel / 12;
        r.fbKind = fbKind;
        auto zvEvon = [](qint64 c) { return std::max<qint64>(0, euroCut(c)); };
        // §32b: the tariff's average rate on the taxable income plus the
        // amounts under progression, to four decimals of a percent, on the
        // taxable income; cut off to whole euros.
        const qint64 progEuro = euroCut(progression);
        auto steuer = [&](qint64 einkommen) {
            const qint64 zvE = zvEvon(einkommen);
            if (progEuro == 0 || zvE == 0)
                return Tarif::einkommensteuer(jahr, zvE, u.splittingtarif()) * 100;
            const qint64 mit = zvE + progEuro;
            if (mit <= 0)
                return qint64(0);
            const qint64 satz = Tarif::einkommensteuer(jahr, mit, u.splittingtarif()) * 1000000 / mit;  // 10^-6
            return zvE * satz / 1000000 * 100;
        };
        qint64 basis = r.einkommen;
        for (int k = 0; k < kinder; ++k) {
            const qint64 kg = (jw.kindergeldJahr[std::min(k, 3)] + jw.kinderbonus) * 100 * zwoelftel / 24;
            const qint64 ersparnis = steuer(basis) - steuer(basis - fbKind);
            const bool abzug = ersparnis > kg;
            r.kinder.emplace_back(abzug, kg);
            r.ersparnis.push_back(ersparnis);
            if (abzug) {
                basis -= fbKind;
                r.freibetraege += fbKind;
                r.kindergeld += kg;
                r.fbAbzug = true;
            }
        }
        // Surcharge and church tax always on the tax with every child's
        // allowances (§51a(2)).
        r.steuerMit = steuer(r.einkommen - qint64(kinder) * fbKind);
        r.zvE = zvEvon(basis);
        r.tarif = steuer(basis);
        return r;
    };

    // Reductions (§34g, §35a) on the tariff tax, not below zero.
    const qint64 hnd = std::max<qint64>(0, teil(e1("Par35a.Eingabe.HaushaltsnaheDienste"))
                                               + e1("Par35a.delta_AufwendungenDienstleisterAufwand"));
    const qint64 hw = std::max<qint64>(0, teil(e1("Par35a.Eingabe.Handwerkerleistungen"))
                                              + e1("Par35a.delta_AufwendungenHandwerkerAufwand"));
    const qint64 mini = std::max<qint64>(0, teil(e1("Par35a.Eingabe.MiniJobs")) + e1("Par35a.delta_AufwendungenMinijobsAufwand"));
    const qint64 par35aWunsch = std::min<qint64>(mini * 20 / 100, 51000) + std::min<qint64>(hnd * 20 / 100, 400000)
        + std::min<qint64>(hw * 20 / 100, 120000);
    // §35: the trade-tax credit. Per business (each of a person's own, as
    // each is assessed for trade tax on its own): the trade-tax base amount
    // times 3.8 (from 2020 on 4.0, §35(1) Satz 1), at most the trade tax
    // actually payable for that business (Satz 5); the businesses' amounts
    // summed, over all at most the share of the tariff tax that the positive
    // business income has in all positive incomes (the
    // Ermäßigungshöchstbetrag, Satz 2). The base amount is the assessment's
    // where it is entered, else worked from the profit (§11 GewStG: cut to
    // whole hundreds, less the allowance of 24,500 €, at 3.5 %); a change of
    // the slider moves the first business's by what it moves the worked
    // amount, and the trade tax entered with it at the same rate. Where the
    // trade tax is not entered it is taken as the credit itself (a rate of
    // 380 % or 400 % and more), and the computation says so.
    const qint64 faktor35 = jahr >= 2020 ? 40 : 38;  // tenths
    auto messbetragAus = [](qint64 gewinn) {
        return std::max<qint64>(0, gewinn / 10000 * 10000 - 2450000) * 35 / 1000;
    };
    qint64 messbetrag = 0, gewerbePositiv = 0, anrechnung35 = 0, gewerbesteuer35 = 0, anrechenbar35 = 0;
    bool gewerbesteuerAngenommen = false;
    int betrieb35 = 0;
    for (int i = 0; i < 2; ++i) {
        if (!u.person[i] || gewerbe[i] <= 0)
            continue;
        gewerbePositiv += gewerbe[i];
        for (int n = 0; n < int(betriebe[i].size()); ++n) {
            const Betrieb& b = betriebe[i][n];
            const qint64 gewinn = b.gewinn - (n == 0 ? gewerbeDelta[i] : 0);
            qint64 mb = messbetragAus(gewinn);
            if (b.messbetragEingabe >= 0)
                mb = std::max<qint64>(0, b.messbetragEingabe + mb - messbetragAus(b.gewinn));
            const qint64 anrechnung = mb * faktor35 / 10;
            qint64 gewst = anrechnung;
            bool angenommen = false;
            if (b.gewerbesteuerEingabe >= 0) {
                gewst = b.gewerbesteuerEingabe;
                if (b.messbetragEingabe > 0 && mb != b.messbetragEingabe)
                    gewst = b.gewerbesteuerEingabe * mb / b.messbetragEingabe;
            } else if (mb > 0) {
                angenommen = true;
            }
            const qint64 anrechenbar = std::min(anrechnung, gewst);
            messbetrag += mb;
            anrechnung35 += anrechnung;
            gewerbesteuer35 += gewst;
            anrechenbar35 += anrechenbar;
            gewerbesteuerAngenommen = gewerbesteuerAngenommen || angenommen;
            // Each business's amounts for the details.
            const QString aus = QStringLiteral("Par35.Betrieb[%1].").arg(betrieb35++);
            t.setWert(aus + QStringLiteral("Person"), i);
            t.setWert(aus + QStringLiteral("Nummer"), n + 1);
            setE(t, aus + QStringLiteral("Gewinn"), gewinn);
            setE(t, aus + QStringLiteral("Messbetrag"), mb);
            setE(t, aus + QStringLiteral("Anrechnungsbetrag"), anrechnung);
            setE(t, aus + QStringLiteral("Gewerbesteuer"), gewst);
            setE(t, aus + QStringLiteral("Anrechenbar"), anrechenbar);
            t.setWert(aus + QStringLiteral("GewerbesteuerAngenommen"), int(angenommen ? 1 : 0));
        }
    }
    t.setWert(QStringLiteral("Par35.Anzahl"), betrieb35);
    setE(t, QStringLiteral("Par35.Anrechenbar"), anrechenbar35);
    setE(t, QStringLiteral("Par35.Messbetrag"), messbetrag);
    setE(t, QStringLiteral("Par35.Anrechnungsbetrag"), anrechnung35);
    setE(t, QStringLiteral("Par35.Gewerbesteuer"), gewerbesteuer35);
    t.setWert(QStringLiteral("Par35.GewerbesteuerAngenommen"), int(gewerbesteuerAngenommen ? 1 : 0));
    t.setWert(QStringLiteral("Par35.Faktor"), int(faktor35));
    struct Ermaessigung {
        qint64 par35 = 0, par34g = 0, par35a = 0, hoechstbetrag35 = 0;
    };
    auto ermaessigung = [&](qint64 tarif) {
        Ermaessigung m;
        if (anrechenbar35 > 0 && positiveEinkuenfte > 0) {
            m.hoechstbetrag35 = std::min(tarif, tarif * gewerbePositiv / positiveEinkuenfte);
            m.par35 = std::min(anrechenbar35, m.hoechstbetrag35);
        }
        m.par34g = std::min(tarif - m.par35, partei34g / 2);
        m.par35a = std::min(tarif - m.par35 - m.par34g, par35aWunsch);
        return m;
    };
    auto festzusetzen = [&](const Tarifteil& r, qint64 flat) {
        const Ermaessigung m = ermaessigung(r.tarif);
        // §2(6), §31 Satz 4; §10a(2): the allowance where its deduction was taken.
        return r.tarif - m.par35 - m.par34g - m.par35a + (r.fbAbzug ? r.kindergeld : 0) + flat + (r.riester ? riesterZulage : 0);
    };

    // Günstigerprüfung (§32d(6)), when asked: capital income goes into the
    // tariff when that gives the lower income tax.
    const qint64 flatSumme = par32d[0] + par32d[1];
    Tarifteil r = tarifteil(summeEinkuenfte);
    // §10a(2): the Riester deduction is taken only where the tax it saves
    // exceeds the allowance, which is then added to the tax.
    if (riesterAbzug > 0) {
        const Tarifteil mit = tarifteil(summeEinkuenfte, true);
        setE(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Steuerersparnis"),
             festzusetzen(r, flatSumme) - festzusetzen(mit, flatSumme) + riesterZulage);
        if (festzusetzen(mit, flatSumme) < festzusetzen(r, flatSumme))
            r = mit;
        setE(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Abzug"), r.riester ? riesterAbzug : 0);
        setE(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Beitraege"), riesterAbzug);
        setE(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Zulage"), riesterZulage);
        t.setWert(QStringLiteral("Sonderausgaben.Aktuell.Par10a.Guenstiger"), int(r.riester ? 1 : 0));
    }
    bool kapImTarif = false;
    if (guenstigerpruefung && kapEinkSumme > 0) {
        const Tarifteil mit = tarifteil(summeEinkuenfte + kapEinkSumme, r.riester);
        // The two taxes the comparison weighs, for the computation's details.
        setE(t, QStringLiteral("Par32d.Vergleich.Tarif"), festzusetzen(mit, 0));
        setE(t, QStringLiteral("Par32d.Vergleich.Abgeltung"), festzusetzen(r, flatSumme));
        if (festzusetzen(mit, 0) < festzusetzen(r, flatSumme)) {
            r = mit;
            kapImTarif = true;
        }
    }
    const qint64 flat[2] = {kapImTarif ? 0 : par32d[0], kapImTarif ? 0 : par32d[1]};
    t.setWert(QStringLiteral("Kapitalertraege.Guenstigerpruefung"), int(guenstigerpruefung ? 1 : 0));
    t.setWert(QStringLiteral("Kapitalertraege.ImTarif"), int(kapImTarif ? 1 : 0));
    setE(t, QStringLiteral("Kapitalertraege.Einkuenfte"), kapEinkSumme);
    setE(t, QStringLiteral("Par32d.Einkommensteuer"), flat[0] + flat[1]);

    setE(t, QStringLiteral("SummeDerEinkuenfte"), r.gde + entlastung + alterEntlastung[0] + alterEntlastung[1]);
    setE(t, QStringLiteral("Par24a.Altersentlastungsbetrag"), alterEntlastung[0] + alterEntlastung[1]);
    setE(t, QStringLiteral("GesamtbetragDerEinkuenfte"), r.gde);  // §2(3): less §§24a, 24b
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt"), r.spenden);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Spenden.Abzug"), r.spendenAbzug);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Spenden.ParteiAbzug"), r.parteiSA);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Kirchensteuer"), kirchensteuerSA);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Pauschbetrag"), r.uebrigeSA == r.pausch ? r.pausch : 0);
    setE(t, QStringLiteral("Sonderausgaben.Summe"), r.sonderausgaben);
    setE(t, QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung"), r.agb);
    setE(t, QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.ZumutbareBelastung"), r.zumutbar);
    setE(t, QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.Abzug"), r.agbAbzug);
    setE(t, QStringLiteral("Einkommen"), r.einkommen);
    setE(t, QStringLiteral("Kinder.Freibetraege"), r.freibetraege);
    setE(t, QStringLiteral("Kinder.Kindergeld"), r.kindergeld);
    t.setWert(QStringLiteral("Kinder.FreibetraegeAbgezogen"), int(r.fbAbzug ? 1 : 0));
    if (!r.kinder.empty())
        setE(t, QStringLiteral("Kinder.FreibetraegeJeKind"), r.fbKind);
    for (size_t k = 0; k < r.kinder.size(); ++k) {
        t.setWert(QStringLiteral("Kinder.Kind[%1].FreibetraegeAbgezogen").arg(k), int(r.kinder[k].first ? 1 : 0));
        setE(t, QStringLiteral("Kinder.Kind[%1].Kindergeld").arg(k), r.kinder[k].second);
        setE(t, QStringLiteral("Kinder.Kind[%1].Steuerersparnis").arg(k), r.ersparnis[k]);
    }
    t.setWert(QStringLiteral("ZuVersteuerndesEinkommen"), EuroType::fromCents(r.zvE * 100));
    setE(t, QStringLiteral("TariflicheEinkommensteuer"), r.tarif);
    // The tariff taken: 0 the basic tariff, 1 splitting of a couple (§32a(5)),
    // 2 splitting of a widowed person (§32a(6) Nr. 1).
    t.setWert(QStringLiteral("Tarif.Splitting"), int(u.splitting ? 1 : u.witwensplitting ? 2 : 0));
    t.setWert(QStringLiteral("Kinder.VolleFreibetraege"), int(u.volleFreibetraege ? 1 : 0));
    // The separate assessment of the year of a death: the months of the
    // survivor's doubled allowances, of the deceased's own.
    if (u.fbZwoelftel > 0 && kinder > 0)
        t.setWert(u.person[0] ? QStringLiteral("Kinder.MonateVerdoppelt") : QStringLiteral("Kinder.MonateBisTod"),
                  int(u.person[0] ? u.fbZwoelftel - 12 : u.fbZwoelftel));

    const Ermaessigung m = ermaessigung(r.tarif);
    setE(t, QStringLiteral("Par13.Freibetrag"), r.freibetrag13);
    setE(t, QStringLiteral("Par35.Ermaessigung"), m.par35);
    setE(t, QStringLiteral("Par35.Hoechstbetrag"), m.hoechstbetrag35);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Spenden.Partei"), partei);
    // Where the slider's changes of the deductions stop counting: donations
    // at 20 % of the total of incomes, party donations at twice the amount
    // of §34g, extraordinary burdens from the reasonable burden on,
    // household services at their maximum costs.
    schwelle(t, 9, 2, std::max<qint64>(0, r.gde) * 20 / 100, std::max<qint64>(0, r.gde) * 20 / 100, 2);
    schwelle(t, 7, 2, 2 * parteiGrenze, 2 * parteiGrenze, 2);
    schwelle(t, 13, 2, r.agb >= r.zumutbar ? 0 : r.zumutbar, r.zumutbar, 1);
    schwelle(t, 52, 2, 255000, 255000, 2);  // 20 % up to 510 €
    schwelle(t, 50, 2, 2000000, 2000000, 2);  // 20 % up to 4,000 €
    schwelle(t, 51, 2, 600000, 600000, 2);  // 20 % up to 1,200 €
    setE(t, QStringLiteral("Par34g.Ermaessigung"), m.par34g);
    setE(t, QStringLiteral("Par35a.AufwendungenPflegeUndDienstleisterSumme"), hnd);
    setE(t, QStringLiteral("Par35a.AufwendungenHandwerkerSumme"), hw);
    setE(t, QStringLiteral("Par35a.AufwendungenMiniJobsSumme"), mini);
    setE(t, QStringLiteral("Par35a.Ermaessigung"), m.par35a);
    setE(t, QStringLiteral("Par35a.NichtAusgeschoepft"), par35aWunsch - m.par35a);
    const qint64 est = festzusetzen(r, flat[0] + flat[1]);
    setE(t, QStringLiteral("FestzusetzendeEinkommensteuer"), est);

    // Surcharge and church tax on the tax with child allowances (§51a(2)),
    // the flat tax included; church tax on the flat tax at the person's rate.
    // The trade-tax credit lowers the surcharge's basis, not the church
    // tax's (§51a(2) Satz 3).
    struct Zuschlaege {
        qint64 basis = 0, soli = 0, kirchensteuer = 0, kistTarif = 0, kist32d = 0;
        qint64 kistBasisTarif = 0, anteilBasis[2] = {0, 0}, kist[2] = {0, 0}, eigene[2] = {0, 0};
        bool gemischt = false, kirche = false;
    };
    const int personen = (u.person[0] ? 1 : 0) + (u.person[1] ? 1 : 0);
    auto zuschlaege = [&](const Tarifteil& x, const qint64 flatTeil[2]) {
        Zuschlaege z;
        const Ermaessigung mx = ermaessigung(x.tarif);
        const qint64 zulage10a = x.riester ? riesterZulage : 0;  // §10a(2): part of the income tax
        const qint64 basisTarif = std::max<qint64>(0, x.steuerMit - mx.par35 - mx.par34g - mx.par35a) + zulage10a;
        z.basis = basisTarif + flatTeil[0] + flatTeil[1];
        z.soli = cents(Tarif::solidaritaetszuschlag(ct(z.basis), u.splittingtarif()));
        // A couple where both are church members: each on half the joint basis.
        // Where only one is (a mixed-faith marriage, the states' church-tax
        // laws): the member's share of the joint basis in proportion to the
        // basic tariff on each spouse's own sum of incomes.
        z.kistBasisTarif = std::max<qint64>(0, x.steuerMit - mx.par34g - mx.par35a) + zulage10a;
        z.anteilBasis[0] = z.anteilBasis[1] = z.kistBasisTarif;
        if (personen == 2) {
            z.anteilBasis[0] = z.anteilBasis[1] = z.kistBasisTarif / 2;
            if ((kistSatz[0] > 0) != (kistSatz[1] > 0)) {
                z.gemischt = true;
                for (int i = 0; i < 2; ++i) {
                    const qint64 sde = sdePerson[i] + (kapImTarif ? kapEink[i] : 0);
                    z.eigene[i] = Tarif::grundtarif(jahr, std::max<qint64>(0, euroCut(sde)));
                }
                const qint64 summe = z.eigene[0] + z.eigene[1];
                for (int i = 0; i < 2; ++i)
                    z.anteilBasis[i] = summe > 0 ? z.kistBasisTarif * z.eigene[i] / summe : z.kistBasisTarif / 2;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (kistSatz[i] <= 0)
                continue;
            const qint64 aufTarif = cents(Tarif::kirchensteuer(ct(z.anteilBasis[i]), kistSatz[i]));
            const qint64 auf32d = cents(Tarif::kirchensteuer(ct(flatTeil[i]), kistSatz[i]));
            z.kist[i] = aufTarif + auf32d;
            z.kistTarif += aufTarif;
            z.kist32d += auf32d;
            z.kirchensteuer += z.kist[i];
            z.kirche = true;
        }
        return z;
    };
    const Zuschlaege zs = zuschlaege(r, flat);
    setE(t, QStringLiteral("BemessungsgrundlageZuschlagsteuern"), zs.basis);
    const qint64 soli = zs.soli;
    setE(t, QStringLiteral("Solidaritaetszuschlag"), soli);
    if (zs.gemischt)
        for (int i = 0; i < 2; ++i)
            setE(t, p("Kirchensteuer.SteuerEigeneEinkuenfte[%1]", i), zs.eigene[i] * 100);
    for (int i = 0; i < 2; ++i) {
        if (kistSatz[i] > 0)
            setE(t, p("Kirchensteuer.Bemessungsgrundlage[%1]", i), zs.anteilBasis[i]);
        setE(t, p("Kirchensteuer.Person[%1]", i), zs.kist[i]);
        t.setWert(p("KiSt.KIST_Monatszahl[%1]", i), int(kistSatz[i] > 0 ? 12 : 0));
    }
    const qint64 kirchensteuer = zs.kirchensteuer;
    setE(t, QStringLiteral("Kirchensteuer"), kirchensteuer);
    setE(t, QStringLiteral("KIStLautTabelle"), zs.kistTarif);
    setE(t, QStringLiteral("KIStLautTabelleNachPar32d"), zs.kist32d);
    t.setWert(QStringLiteral("KirchensteuerKennzeichen"), int(zs.kirche ? 1 : 0));

    // Less what was withheld (§36(2) Nr. 2) and the year's prepayments paid
    // (§36(2) Nr. 1, the church-tax laws and §51a(1) for the surcharge and
    // church tax): positive is a refund. In a separate assessment the
    // couple's prepayments are credited half to each (the odd cent to the
    // taxpayer).
    auto vorauszahlung = [&](const char* name) {
        const qint64 c = std::max<qint64>(0, e(QStringLiteral("Vorauszahlungen.") + QLatin1String(name)));
        if (u.anteilGemeinsam == 2)
            return c;
        return u.person[0] ? c - c / 2 : c / 2;
    };
    const qint64 vzGezahltESt = vorauszahlung("Einkommensteuer");
    const qint64 vzGezahltSoli = vorauszahlung("Solidaritaetszuschlag");
    const qint64 vzGezahltKist = vorauszahlung("Kirchensteuer");
    const qint64 anrESt = lst + kapEStEinbehalten;
    const qint64 anrSoli = soliEinbehalten + kapSoliEinbehalten;
    const qint64 anrKist = kistEinbehalten + kapKistEinbehalten;
    setE(t, QStringLiteral("Anrechnung.Lohnsteuer"), lst);
    setE(t, QStringLiteral("Anrechnung.Kapitalertragsteuer"), kapEStEinbehalten);
    setE(t, QStringLiteral("Anrechnung.Solidaritaetszuschlag"), anrSoli);
    setE(t, QStringLiteral("Anrechnung.Kirchensteuer"), anrKist);
    setE(t, QStringLiteral("Anrechnung.VorauszahlungenEinkommensteuer"), vzGezahltESt);
    setE(t, QStringLiteral("Anrechnung.VorauszahlungenSolidaritaetszuschlag"), vzGezahltSoli);
    setE(t, QStringLiteral("Anrechnung.VorauszahlungenKirchensteuer"), vzGezahltKist);
    setE(t, QStringLiteral("Teilbetrag.Einkommensteuer"), anrESt + vzGezahltESt - est);
    setE(t, QStringLiteral("Teilbetrag.Solidaritaetszuschlag"), anrSoli + vzGezahltSoli - soli);
    setE(t, QStringLiteral("Teilbetrag.Kirchensteuer"), anrKist + vzGezahltKist - kirchensteuer);
    setE(t, QStringLiteral("ZahlungErstattungAbschlusszahlung"),
         (anrESt + anrSoli + anrKist + vzGezahltESt + vzGezahltSoli + vzGezahltKist) - (est + soli + kirchensteuer));

    // Prepayments for the next year (§37): a quarter each on 10 March, June,
    // September and December of the year's income tax less what was
    // withheld (the year's own prepayments do not lower them, §37(3)
    // Satz 2); none under 400 € a year or 100 € a date (§37(5)). Church tax
    // and surcharge follow the income tax's prepayments.
    // The Riester deduction stays out of them (§37(3)): they go by the
    // income tax without it, and without the allowance it adds.
    const int y1 = jahr + 1;
    qint64 estVz = est, soliVz = soli, kistVz = kirchensteuer;
    if (r.riester) {
        const Tarifteil ohne = tarifteil(summeEinkuenfte + (kapImTarif ? kapEinkSumme : 0), false);
        estVz = festzusetzen(ohne, flat[0] + flat[1]);
        const Zuschlaege zOhne = zuschlaege(ohne, flat);
        soliVz = zOhne.soli;
        kistVz = zOhne.kirchensteuer;
        setE(t, QStringLiteral("EStVorausberechnung.EinkommensteuerOhnePar10a"), estVz);
    }
    qint64 vzESt = std::max<qint64>(0, estVz - anrESt);
    if (vzESt < 40000 || vzESt / 4 < 10000)
        vzESt = 0;
    const qint64 vzKist = vzESt ? std::max<qint64>(0, kistVz - anrKist) : 0;
    const qint64 vzSoli = vzESt ? std::max<qint64>(0, soliVz - anrSoli) : 0;
    static const int monate[4] = {3, 6, 9, 12};
    for (int q = 1; q <= 4; ++q) {
        const QString pre = QStringLiteral("EStVorausberechnung.Quartal%1Vorauszahlung").arg(q);
        t.setWert(pre + QStringLiteral("Datum"), DatenTyp(DateHelper::fromDMYtoDate(10, monate[q - 1], y1)));
        setE(t, pre + QStringLiteral("ESt"), vzESt / 4);
        setE(t, pre + QStringLiteral("KiSt"), vzKist / 4);
        setE(t, pre + QStringLiteral("Solz"), vzSoli / 4);
    }
    setE(t, QStringLiteral("EStVorausberechnung.BemessungsgrundlageVorauszahlungESt"), vzESt);
    setE(t, QStringLiteral("EStVorausberechnung.BemessungsgrundlageVorauszahlungKiSt"), vzKist);
    setE(t, QStringLiteral("EStVorausberechnung.BemessungsgrundlageVorauszahlungSolz"), vzSoli);
}

} // namespace

namespace TaxCalc {

int todesmonatImJahr(TSteuer& t)
{
    return todesmonat(t);
}

void waehleVeranlagung(TSteuer& t, bool mitEhegatte)
{
    const int familienstand = t.getVar(QStringLiteral("Person[0].Familienstand"), QString(), true)->toInt();
    const bool verheiratet = familienstand == 1 || familienstand == 5 || todesmonat(t) > 0;
    TGrunddaten& gd = t.Grunddaten();
    gd.setBesondereVeranlagungMoeglich(verheiratet && mitEhegatte);
    const bool einzeln = t.getVar(QStringLiteral("Person[0].Veranlagungsart"), QString(), true)->toInt() == 2;
    gd.setVeranlagungsart(gd.getBesondereVeranlagungMoeglich() ? (einzeln ? 4 : 2) : 1);
}

int todesjahrDesEhegatten(TSteuer& t)
{
    if (t.getVar(QStringLiteral("Person[0].Familienstand"), QString(), true)->toInt() != 2)
        return 0;
    const zDate tod = t.getVar(QStringLiteral("Person[0].VerwitwetSeit"), QString(), true)->value().toZDate();
    return tod.isValid() ? tod.year() : 0;
}

void berechne(TSteuer& t)
{
    for (TSteuer*& alt : t.MultiSteuerPtr) {
        delete alt;
        alt = nullptr;
    }
    TGrunddaten& gd = t.Grunddaten();
    if (!gd.getBesondereVeranlagungMoeglich()) {
        gd.setVeranlagungsart(1);
        // A widowed person alone: in the year after the spouse's death by the
        // splitting tariff (§32a(6) Nr. 1); from that year on with the whole
        // child allowances of a child whose other parent has died (§32(6)
        // Satz 3 Nr. 1).
        Einheit allein;
        const int tod = todesjahrDesEhegatten(t);
        if (tod > 0 && tod < gd.getJahr()) {
            allein.volleFreibetraege = true;
            allein.witwensplitting = tod == gd.getJahr() - 1;
        }
        // Widowed in the year itself but assessed alone (the spouse's data
        // missing): the deceased's share from the month of the death on.
        if (const int monat = todesmonat(t); monat > 0)
            allein.fbZwoelftel = 12 + 13 - monat;
        rechne(t, allein);
        return;
    }
    auto variante = [&t](int kind, const Einheit& u) {
        auto alt = t.deepCopy();
        for (TSteuer*& a : alt->MultiSteuerPtr) {
            delete a;
            a = nullptr;
        }
        alt->Grunddaten().setVeranlagungsart(kind);
        rechne(*alt, u);
        return alt.release();
    };
    Einheit joint;
    joint.person[1] = true;
    joint.splitting = true;
    Einheit mann;
    mann.anteilGemeinsam = 1;
    Einheit frau;
    frau.person[0] = false;
    frau.person[1] = true;
    frau.anteilGemeinsam = 1;
    // Separately in the year of the spouse's death: the allowances by months.
    if (const int tod = todesmonat(t); tod > 0) {
        mann.fbZwoelftel = 12 + 13 - tod;
        frau.fbZwoelftel = tod;
    }
    TSteuer* zusammen = variante(2, joint);
    TSteuer* einzelM = variante(4, mann);
    TSteuer* einzelF = variante(4, frau);
    t.MultiSteuerPtr[0] = zusammen;
    t.MultiSteuerPtr[3] = einzelM;
    t.MultiSteuerPtr[4] = einzelF;
    // The computation itself shows the chosen kind: separate when asked for,
    // else joint.
    if (gd.getVeranlagungsart() == 4) {
        rechne(t, joint);  // fills the per-person values
        const qint64 summe = einzelM->euro(QStringLiteral("ZahlungErstattungAbschlusszahlung")).cents()
            + einzelF->euro(QStringLiteral("ZahlungErstattungAbschlusszahlung")).cents();
        // The taxable income is the sum of the two assessments' own: the
        // joint one is no figure of a separate assessment.
        for (const char* name : {"ZuVersteuerndesEinkommen", "Teilbetrag.Einkommensteuer", "Teilbetrag.Solidaritaetszuschlag",
                                 "Teilbetrag.Kirchensteuer", "FestzusetzendeEinkommensteuer",
                                 "Solidaritaetszuschlag", "Kirchensteuer", "Par32d.Einkommensteuer",
                                 "Anrechnung.VorauszahlungenEinkommensteuer",
                                 "Anrechnung.VorauszahlungenSolidaritaetszuschlag",
                                 "Anrechnung.VorauszahlungenKirchensteuer",
                                 "EStVorausberechnung.Quartal1VorauszahlungESt", "EStVorausberechnung.Quartal1VorauszahlungKiSt",
                                 "EStVorausberechnung.Quartal1VorauszahlungSolz", "EStVorausberechnung.Quartal2VorauszahlungESt",
                                 "EStVorausberechnung.Quartal2VorauszahlungKiSt", "EStVorausberechnung.Quartal2VorauszahlungSolz",
                                 "EStVorausberechnung.Quartal3VorauszahlungESt", "EStVorausberechnung.Quartal3VorauszahlungKiSt",
                                 "EStVorausberechnung.Quartal3VorauszahlungSolz", "EStVorausberechnung.Quartal4VorauszahlungESt",
                                 "EStVorausberechnung.Quartal4VorauszahlungKiSt", "EStVorausberechnung.Quartal4VorauszahlungSolz",
                                 "EStVorausberechnung.BemessungsgrundlageVorauszahlungESt",
                                 "EStVorausberechnung.BemessungsgrundlageVorauszahlungKiSt",
                                 "EStVorausberechnung.BemessungsgrundlageVorauszahlungSolz"}) {
            const QString n = QString::fromLatin1(name);
            t.setWert(n, EuroType::fromCents(einzelM->euro(n).cents() + einzelF->euro(n).cents()));
        }
        t.setWert(QStringLiteral("ZahlungErstattungAbschlusszahlung"), EuroType::fromCents(summe));
        t.setWert(QStringLiteral("KirchensteuerKennzeichen"),
                  std::max(einzelM->getKirchensteuerKennzeichen(), einzelF->getKirchensteuerKennzeichen()));
    } else {
        gd.setVeranlagungsart(2);
        rechne(t, joint);
    }
}

} // namespace TaxCalc

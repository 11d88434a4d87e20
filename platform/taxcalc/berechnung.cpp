#include "berechnung.h"

#include "tarif.h"
#include "tsteuer.h"

#include <algorithm>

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
    // What-if inputs of the tax slider.
    for (int person = 0; person < 2; ++person) {
        t.getVar(p("Lohnsteuerkarte[%1].delta_Bruttolohn", person), QString(), true);
        t.getVar(p("NichtselbstaendigeArbeit[%1].Werbungskosten.delta_Werbungskosten", person), QString(), true);
    }
    for (const char* name : {"Sonderausgaben.Aktuell.Spenden.delta_Steuerbeguenstigt",
                             "Sonderausgaben.Aktuell.Spenden.delta_Partei",
                             "AussergewoehnlicheBelastungen.Aktuell.delta_mitZumutbareEigenbelastung",
                             "Par35a.delta_AufwendungenHandwerkerAufwand",
                             "Par35a.delta_AufwendungenDienstleisterAufwand"})
        t.getVar(QString::fromLatin1(name), QString(), true);
}

struct Einheit {
    bool person[2] = {true, false};
    bool splitting = false;
    int anteilGemeinsam = 2;   // shared expenses in halves: 2 all, 1 half (separate assessment)
};

void setE(TSteuer& t, const QString& name, qint64 c) { t.setWert(name, ct(c)); }

void rechne(TSteuer& t, const Einheit& u)
{
    deklariere(t);
    const int jahr = t.Grunddaten().getJahr();
    const Tarif::Jahreswerte jw = Tarif::jahreswerte(jahr);
    auto e = [&t](const QString& name) { return cents(t.euro(name)); };
    auto e1 = [&e](const char* name) { return e(QString::fromLatin1(name)); };
    auto teil = [&u](qint64 c) { return u.anteilGemeinsam == 2 ? c : c / 2; };

    // 1. Wages less work expenses (§19, §9, §9a Nr. 1a).
    qint64 summeEinkuenfte = 0;
    qint64 lst = 0, soliEinbehalten = 0, kistEinbehalten = 0;
    for (int i = 0; i < 2; ++i) {
        qint64 brutto = 0, wkTats = 0, wkAbzug = 0, eink = 0;
        if (u.person[i]) {
            brutto = e(p("Lohnsteuerkarte[%1].Bruttolohn", i)) + e(p("Lohnsteuerkarte[%1].delta_Bruttolohn", i));
            const qint64 km = t.euro(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Entfernungskm", i)).toEuros();
            const qint64 tage = t.euro(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Arbeitstage", i)).toEuros();
            const qint64 fahrt = std::max<qint64>(0, km) * std::max<qint64>(0, tage) * 30;  // 0.30 € per km (§9(1) Nr. 4)
            wkTats = fahrt + e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.Arbeitsmittel", i))
                + e(p("NichtselbstaendigeArbeit[%1].Werbungskosten.delta_Werbungskosten", i));
            wkTats = std::max<qint64>(0, wkTats);
            // The lump sum of 1,000 € at least, but not beyond the wages (§9a Satz 2).
            wkAbzug = std::max(wkTats, std::min<qint64>(100000, std::max<qint64>(0, brutto)));
            eink = brutto > 0 ? brutto - wkAbzug : 0;
            lst += e(p("Lohnsteuerkarte[%1].Lohnsteuer", i));
            soliEinbehalten += e(p("Lohnsteuerkarte[%1].Solidaritaetszuschlag", i));
            kistEinbehalten += e(p("Lohnsteuerkarte[%1].Kirchensteuer", i));
        }
        setE(t, p("NichtselbstaendigeArbeit[%1].Bruttoarbeitslohn", i), brutto);
        setE(t, p("NichtselbstaendigeArbeit[%1].SummeWerbungskosten", i), wkTats);
        setE(t, p("NichtselbstaendigeArbeit[%1].Werbungskosten.Abzug", i), wkAbzug);
        setE(t, p("NichtselbstaendigeArbeit[%1].Einkuenfte", i), eink);
        summeEinkuenfte += eink;
    }
    setE(t, QStringLiteral("SummeDerEinkuenfte"), summeEinkuenfte);
    const qint64 gde = summeEinkuenfte;  // §2(3): no relief amounts of §§24a, 24b, 13(3) here
    setE(t, QStringLiteral("GesamtbetragDerEinkuenfte"), gde);

    // 2. Special expenses (§10, §10b, §10c).
    const qint64 spenden = std::max<qint64>(0, teil(e1("Sonderausgaben.Eingabe.Spenden"))
                                                   + e1("Sonderausgaben.Aktuell.Spenden.delta_Steuerbeguenstigt"));
    const qint64 spendenAbzug = std::min(spenden, std::max<qint64>(0, gde) * 20 / 100);  // §10b(1): 20 %
    const qint64 kist = std::max<qint64>(0, teil(e1("Sonderausgaben.Eingabe.KirchensteuerGezahlt")));  // §10(1) Nr. 4
    const qint64 kv = std::max<qint64>(0, teil(e1("Sonderausgaben.Eingabe.Krankenversicherung")));  // §10(1) Nr. 3
    const qint64 pausch = u.splitting ? 7200 : 3600;  // §10c
    const qint64 uebrigeSA = std::max(pausch, spendenAbzug + kist);
    const qint64 sonderausgaben = uebrigeSA + kv;
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt"), spenden);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Spenden.Abzug"), spendenAbzug);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Kirchensteuer"), kist);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege"), kv);
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Pauschbetrag"), spendenAbzug + kist < pausch ? pausch : 0);
    setE(t, QStringLiteral("Sonderausgaben.Summe"), sonderausgaben);

    // 3. Extraordinary burdens less the reasonable burden in steps (§33(3)).
    const int kinder = std::max(0, t.euro(QStringLiteral("Kinder.Anzahl")).toEuros() > 0
                                       ? int(t.euro(QStringLiteral("Kinder.Anzahl")).toEuros())
                                       : 0);
    const qint64 agb = std::max<qint64>(0, teil(e1("AussergewoehnlicheBelastungen.Eingabe.Aufwendungen"))
                                               + e1("AussergewoehnlicheBelastungen.Aktuell.delta_mitZumutbareEigenbelastung"));
    int r[3];
    if (kinder >= 3) { r[0] = 1; r[1] = 1; r[2] = 2; }
    else if (kinder >= 1) { r[0] = 2; r[1] = 3; r[2] = 4; }
    else if (u.splitting) { r[0] = 4; r[1] = 5; r[2] = 6; }
    else { r[0] = 5; r[1] = 6; r[2] = 7; }
    const qint64 g = std::max<qint64>(0, gde);
    const qint64 zumutbar = std::min<qint64>(g, 1534000) * r[0] / 100
        + std::clamp<qint64>(g - 1534000, 0, 5113000 - 1534000) * r[1] / 100
        + std::max<qint64>(0, g - 5113000) * r[2] / 100;
    const qint64 agbAbzug = std::max<qint64>(0, agb - zumutbar);
    setE(t, QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung"), agb);
    setE(t, QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.ZumutbareBelastung"), zumutbar);
    setE(t, QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.Abzug"), agbAbzug);

    const qint64 einkommen = gde - sonderausgaben - agbAbzug;
    setE(t, QStringLiteral("Einkommen"), einkommen);

    // 4. Child allowances against child benefit (§31, §32(6)); a couple's
    // computation takes both parents' allowances, a single parent's one.
    const qint64 anteile = u.splitting ? 2 : 1;
    const qint64 freibetraege = qint64(kinder) * anteile * (jw.kinderfreibetrag + jw.betreuungsfreibetrag) * 100;
    qint64 kindergeld = 0;
    for (int k = 0; k < kinder; ++k)
        kindergeld += (jw.kindergeldJahr[std::min(k, 3)] + jw.kinderbonus) * 100;
    if (!u.splitting)
        kindergeld /= 2;
    auto zvEvon = [](qint64 c) { return std::max<qint64>(0, euroCut(c)); };
    const qint64 zvEOhne = zvEvon(einkommen);
    const qint64 zvEMit = zvEvon(einkommen - freibetraege);
    const qint64 steuerOhne = Tarif::einkommensteuer(jahr, zvEOhne, u.splitting) * 100;
    const qint64 steuerMit = Tarif::einkommensteuer(jahr, zvEMit, u.splitting) * 100;
    const bool fbAbzug = kinder > 0 && steuerOhne - steuerMit > kindergeld;
    setE(t, QStringLiteral("Kinder.Freibetraege"), freibetraege);
    setE(t, QStringLiteral("Kinder.Kindergeld"), kindergeld);
    t.setWert(QStringLiteral("Kinder.FreibetraegeAbgezogen"), int(fbAbzug ? 1 : 0));
    const qint64 zvE = fbAbzug ? zvEMit : zvEOhne;
    t.setWert(QStringLiteral("ZuVersteuerndesEinkommen"), EuroType::fromCents(zvE * 100));

    // 5. Tariff and reductions (§32a, §34g, §35a).
    const qint64 tarif = fbAbzug ? steuerMit : steuerOhne;
    setE(t, QStringLiteral("TariflicheEinkommensteuer"), tarif);
    const qint64 partei = std::max<qint64>(0, e1("Sonderausgaben.Aktuell.Spenden.delta_Partei"));
    setE(t, QStringLiteral("Sonderausgaben.Aktuell.Spenden.Partei"), partei);
    qint64 rest = tarif;
    const qint64 par34g = std::min({rest, std::min<qint64>(partei, u.splitting ? 330000 : 165000) / 2});
    rest -= par34g;
    const qint64 hnd = std::max<qint64>(0, teil(e1("Par35a.Eingabe.HaushaltsnaheDienste"))
                                               + e1("Par35a.delta_AufwendungenDienstleisterAufwand"));
    const qint64 hw = std::max<qint64>(0, teil(e1("Par35a.Eingabe.Handwerkerleistungen"))
                                              + e1("Par35a.delta_AufwendungenHandwerkerAufwand"));
    const qint64 par35aWunsch = std::min<qint64>(hnd * 20 / 100, 400000) + std::min<qint64>(hw * 20 / 100, 120000);
    const qint64 par35a = std::min(rest, par35aWunsch);
    rest -= par35a;
    setE(t, QStringLiteral("Par34g.Ermaessigung"), par34g);
    setE(t, QStringLiteral("Par35a.AufwendungenPflegeUndDienstleisterSumme"), hnd);
    setE(t, QStringLiteral("Par35a.AufwendungenHandwerkerSumme"), hw);
    setE(t, QStringLiteral("Par35a.AufwendungenMiniJobsSumme"), 0);
    setE(t, QStringLiteral("Par35a.Ermaessigung"), par35a);
    setE(t, QStringLiteral("Par35a.NichtAusgeschoepft"), par35aWunsch - par35a);
    const qint64 est = rest + (fbAbzug ? kindergeld : 0);  // §2(6), §31 Satz 4
    setE(t, QStringLiteral("FestzusetzendeEinkommensteuer"), est);

    // 6. Surcharge and church tax on the tax with child allowances (§51a(2)).
    const qint64 basis = std::max<qint64>(0, steuerMit - par34g - par35a);
    setE(t, QStringLiteral("BemessungsgrundlageZuschlagsteuern"), basis);
    const qint64 soli = cents(Tarif::solidaritaetszuschlag(ct(basis), u.splitting));
    setE(t, QStringLiteral("Solidaritaetszuschlag"), soli);
    const int personen = (u.person[0] ? 1 : 0) + (u.person[1] ? 1 : 0);
    qint64 kirchensteuer = 0;
    bool kirche = false;
    for (int i = 0; i < 2; ++i) {
        qint64 k = 0;
        if (u.person[i] && istKirchenmitglied(t.getVar(p("Person[%1].Religion", i), QString(), true)->toQString())) {
            QString plz = t.getVar(p("Person[%1].PLZ", i), QString(), true)->toQString();
            if (plz.trimmed().isEmpty())
                plz = t.getVar(QStringLiteral("Person[0].PLZ"), QString(), true)->toQString();
            const int satz = Tarif::kirchensteuerSatz(Tarif::bundeslandAusPLZ(plz));
            // A couple's church tax: each member on half the joint basis.
            k = cents(Tarif::kirchensteuer(ct(personen == 2 ? basis / 2 : basis), satz));
            kirche = true;
        }
        setE(t, p("Kirchensteuer.Person[%1]", i), k);
        kirchensteuer += k;
    }
    setE(t, QStringLiteral("Kirchensteuer"), kirchensteuer);
    t.setWert(QStringLiteral("KirchensteuerKennzeichen"), int(kirche ? 1 : 0));

    // 7. Less what was withheld: positive is a refund.
    setE(t, QStringLiteral("Anrechnung.Lohnsteuer"), lst);
    setE(t, QStringLiteral("Anrechnung.Solidaritaetszuschlag"), soliEinbehalten);
    setE(t, QStringLiteral("Anrechnung.Kirchensteuer"), kistEinbehalten);
    setE(t, QStringLiteral("Teilbetrag.Einkommensteuer"), lst - est);
    setE(t, QStringLiteral("Teilbetrag.Solidaritaetszuschlag"), soliEinbehalten - soli);
    setE(t, QStringLiteral("Teilbetrag.Kirchensteuer"), kistEinbehalten - kirchensteuer);
    setE(t, QStringLiteral("ZahlungErstattungAbschlusszahlung"),
         (lst + soliEinbehalten + kistEinbehalten) - (est + soli + kirchensteuer));
}

} // namespace

namespace TaxCalc {

void berechne(TSteuer& t)
{
    for (TSteuer*& alt : t.MultiSteuerPtr) {
        delete alt;
        alt = nullptr;
    }
    TGrunddaten& gd = t.Grunddaten();
    if (!gd.getBesondereVeranlagungMoeglich()) {
        gd.setVeranlagungsart(1);
        rechne(t, Einheit{});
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
        for (const char* name : {"Teilbetrag.Einkommensteuer", "Teilbetrag.Solidaritaetszuschlag",
                                 "Teilbetrag.Kirchensteuer", "FestzusetzendeEinkommensteuer",
                                 "Solidaritaetszuschlag", "Kirchensteuer"}) {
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

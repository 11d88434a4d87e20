#include "weitereeinkuenfte.h"

#include "tarif.h"
#include "tsteuer.h"

#include <algorithm>

namespace TaxCalc {

namespace {
qint64 cents(TSteuer& t, const QString& name) { return std::max<qint64>(0, t.euro(name).cents()); }
// Read without creating: a case without these inputs keeps its variables.
int ganzzahl(TSteuer& t, const QString& name)
{
    const Variable* v = t.getVar(name, QString(), false);
    return v ? v->toInt() : 0;
}
} // namespace

VersorgungsTabelle versorgungsTabelle(int beginn)
{
    // Up to 2005 40 %, 3,000 € and 900 €; to 2020 1.6 points, 120 € and
    // 36 € less a year; to 2040 0.8 points, 60 € and 18 € a year.
    const int y = std::max(2005, beginn);
    if (y <= 2020)
        return {400 - 16 * (y - 2005), 3000 - 120 * (y - 2005), 900 - 36 * (y - 2005)};
    if (y <= 2040)
        return {160 - 8 * (y - 2020), 1200 - 60 * (y - 2020), 360 - 18 * (y - 2020)};
    return {0, 0, 0};
}

Versorgung versorgungsbezuege(TSteuer& t, int person, int jahr)
{
    Versorgung v;
    const int anzahl = ganzzahl(t, QStringLiteral("Versorgungsbezuege[%1].Anzahl").arg(person));
    int erster = 0;        // the earliest start: its maximum and surcharge hold for all (Satz 6)
    int monateMax = 0;     // the months paid, for the twelfths of Satz 12
    qint64 freiWunsch = 0;
    for (int n = 0; n < anzahl; ++n) {
        const QString pre = QStringLiteral("Versorgungsbezuege[%1].Bezug[%2].").arg(person).arg(n);
        const qint64 betrag = cents(t, pre + QStringLiteral("Betrag"));
        if (betrag <= 0)
            continue;
        int beginn = ganzzahl(t, pre + QStringLiteral("Beginn"));
        if (beginn <= 0 || beginn > jahr)
            beginn = jahr;
        int monate = ganzzahl(t, pre + QStringLiteral("Monate"));
        if (monate <= 0 || monate > 12)
            monate = 12;
        // The base is the certificate's (from 2005: twelve times the first
        // full month), else the year's pensions.
        qint64 basis = cents(t, pre + QStringLiteral("Bemessungsgrundlage"));
        if (basis <= 0)
            basis = betrag;
        const VersorgungsTabelle tab = versorgungsTabelle(beginn);
        // The share of the base, cut up to cents.
        freiWunsch += (basis * tab.promille + 999) / 1000;
        v.bezuege += betrag;
        if (!erster || beginn < erster)
            erster = beginn;
        monateMax = std::max(monateMax, monate);
    }
    if (!v.bezuege)
        return v;
    const VersorgungsTabelle tab = versorgungsTabelle(erster);
    const qint64 hoechst = tab.hoechstbetrag * 100 * monateMax / 12;
    v.freibetrag = std::min({freiWunsch, hoechst, v.bezuege});
    v.zuschlag = std::min(tab.zuschlag * 100 * monateMax / 12, v.bezuege - v.freibetrag);
    return v;
}

qint64 doppelteHaushaltsfuehrung(TSteuer& t, int person)
{
    const int anzahl = ganzzahl(t, QStringLiteral("DoppelteHaushaltsfuehrung[%1].Anzahl").arg(person));
    qint64 unterkunft = 0, fahrten = 0, verpflegung = 0;
    for (int n = 0; n < anzahl; ++n) {
        const QString pre = QStringLiteral("DoppelteHaushaltsfuehrung[%1].Haushalt[%2].").arg(person).arg(n);
        int monate = ganzzahl(t, pre + QStringLiteral("Monate"));
        if (monate <= 0 || monate > 12)
            monate = 12;
        unterkunft += std::min<qint64>(cents(t, pre + QStringLiteral("Unterkunftskosten")), 100000 * monate);
        auto zahl = [&](const char* name) { return qint64(std::max(0, ganzzahl(t, pre + QLatin1String(name)))); };
        // Trips home: 0.30 € per km of distance, once a week at most
        // (the page limits the number); the first and the last trip: the
        // way there and the way back at 0.30 € per km driven.
        fahrten += zahl("Heimfahrten") * zahl("EntfernungHeimfahrt") * 30 + 2 * zahl("EntfernungErsteLetzteFahrt") * 30;
        verpflegung += zahl("VerpflegungTage24") * 2400 + zahl("VerpflegungTage12") * 1200;
    }
    if (!anzahl)
        return 0;
    const QString aus = QStringLiteral("NichtselbstaendigeArbeit[%1].Werbungskosten.DoppelteHaushaltsfuehrung").arg(person);
    t.setWert(aus + QStringLiteral(".Unterkunft"), DatenTyp(EuroType::fromCents(unterkunft)));
    t.setWert(aus + QStringLiteral(".Fahrten"), DatenTyp(EuroType::fromCents(fahrten)));
    t.setWert(aus + QStringLiteral(".Verpflegung"), DatenTyp(EuroType::fromCents(verpflegung)));
    t.setWert(aus, DatenTyp(EuroType::fromCents(unterkunft + fahrten + verpflegung)));
    return unterkunft + fahrten + verpflegung;
}

Riester riester(TSteuer& t, int person)
{
    Riester r;
    const int anzahl = ganzzahl(t, QStringLiteral("Riester[%1].Anzahl").arg(person));
    for (int n = 0; n < anzahl; ++n) {
        const QString pre = QStringLiteral("Riester[%1].Vertrag[%2].").arg(person).arg(n);
        const qint64 eigen = cents(t, pre + QStringLiteral("Beitraege"));
        if (eigen <= 0)
            continue;
        const qint64 zulage = 17500 + 18500 * std::max(0, ganzzahl(t, pre + QStringLiteral("KinderVor2008")))
            + 30000 * std::max(0, ganzzahl(t, pre + QStringLiteral("KinderAb2008")));
        // The minimum own contribution (§86(1)): 4 % of the previous year's
        // income, at most 2,100 €, less the allowance; at least 60 €.
        const qint64 mindest =
            std::max<qint64>(6000, std::min<qint64>(210000, cents(t, pre + QStringLiteral("EinnahmenVorjahr")) * 4 / 100) - zulage);
        const qint64 zustehend = eigen >= mindest ? zulage : zulage * eigen / mindest;
        r.zulage += zustehend;
        r.abzug += std::min<qint64>(210000, eigen + zustehend);
    }
    return r;
}

qint64 unterhalt33a(TSteuer& t, int jahr)
{
    const int anzahl = ganzzahl(t, QStringLiteral("Unterhalt.Anzahl"));
    qint64 summe = 0;
    for (int n = 0; n < anzahl; ++n) {
        const QString pre = QStringLiteral("Unterhalt.Person[%1].").arg(n);
        int monate = ganzzahl(t, pre + QStringLiteral("Monate"));
        if (monate <= 0 || monate > 12)
            monate = 12;
        const qint64 beitraege = cents(t, pre + QStringLiteral("KVPVBeitraege"));
        const qint64 gezahlt = cents(t, pre + QStringLiteral("Unterhaltsleistungen")) + beitraege;
        // The basic allowance of the year, raised by the basic health and
        // care contributions paid for the person (Satz 1, 2); it and the
        // 624 € a twelfth less for each month without support (Satz 8).
        const qint64 hoechst = Tarif::grundfreibetrag(jahr) * 100 * monate / 12 + beitraege;
        const qint64 anrechnung = std::max<qint64>(0, cents(t, pre + QStringLiteral("EigeneEinkuenfte")) - 62400 * monate / 12);
        const qint64 abzug = std::min(gezahlt, std::max<qint64>(0, hoechst - anrechnung));
        t.setWert(pre + QStringLiteral("Hoechstbetrag"), DatenTyp(EuroType::fromCents(hoechst)));
        t.setWert(pre + QStringLiteral("Anrechnung"), DatenTyp(EuroType::fromCents(anrechnung)));
        t.setWert(pre + QStringLiteral("Aufwendungen"), DatenTyp(EuroType::fromCents(gezahlt)));
        t.setWert(pre + QStringLiteral("Abzug"), DatenTyp(EuroType::fromCents(abzug)));
        summe += abzug;
    }
    if (anzahl)
        t.setWert(QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.Unterhalt33a"), DatenTyp(EuroType::fromCents(summe)));
    return summe;
}

} // namespace TaxCalc

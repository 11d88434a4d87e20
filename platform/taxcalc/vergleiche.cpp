/*
 * Turns the finished results of a tax computation into a readable list of the comparisons made in
 * it, and that list into HTML table rows. It computes no tax: amounts and outcome flags are read
 * by name from the TSteuer, so Steuerberechnung has to run first and again after an input changes.
 * Small helpers read the variables with a fallback for absent ones, vergleiche builds an entry for
 * each comparison that has results, and vergleicheHtmlZeilen formats those entries. The stated
 * outcome comes from the flag the computation stored, not from comparing the two amounts here.
 */
#include "vergleiche.h"

#include "tsteuer.h"

namespace TaxCalc {

namespace {

// Absent and null variables both read as 0, so a caller that must tell a real zero from no result
// asks vorhanden as well. getVar runs without its create argument, so looking up an unknown name
// adds nothing to the computation.
qint64 cents(TSteuer& t, const QString& name)
{
    const Variable* v = t.getVar(name);
    return v && !v->isNull() ? v->toEuro().cents() : 0;
}

bool vorhanden(TSteuer& t, const QString& name)
{
    const Variable* v = t.getVar(name);
    return v && !v->isNull();
}

// The 0 for an absent variable doubles as "no": a missing count gives no loop passes, and a
// missing flag selects the text for the side not flagged.
int zahl(TSteuer& t, const QString& name)
{
    const Variable* v = t.getVar(name);
    return v && !v->isNull() ? v->toInt() : 0;
}

QString betrag(qint64 c)
{
    return EuroType::fromCents(c).getText(2, EuroType::Grouping) + QStringLiteral(" €");
}

} // namespace

// Entries come in a fixed order: children by index, capital income, provident expenses, Riester.
// The list is empty when none applies.
QList<Vergleich> vergleiche(TSteuer& t)
{
    QList<Vergleich> out;
    // §31: for each child the tax its allowances save against its benefit.
    const int kinder = zahl(t, QStringLiteral("Kinder.Anzahl"));
    const qint64 freibetraege = cents(t, QStringLiteral("Kinder.FreibetraegeJeKind"));
    for (int k = 0; k < kinder; ++k) {
        const QString pre = QStringLiteral("Kinder.Kind[%1].").arg(k);
        // Presence decides, not the amount: a stored saving of 0 is still listed. A skipped child
        // keeps its number, so results for Kind[0] and Kind[2] alone are titled as child 1 and
        // child 3.
        if (!vorhanden(t, pre + QStringLiteral("Steuerersparnis")))
            continue;
        Vergleich v;
        v.gesetz = QStringLiteral("§ 31 EStG");
        v.titel = QStringLiteral("Günstigerprüfung für das %1. Kind: Freibeträge für Kinder (%2) oder Kindergeld")
                      .arg(k + 1)
                      .arg(betrag(freibetraege));
        v.ersteSeite = QStringLiteral("Steuerersparnis durch die Freibeträge");
        v.erster = cents(t, pre + QStringLiteral("Steuerersparnis"));
        v.zweiteSeite = QStringLiteral("Anspruch auf Kindergeld");
        v.zweiter = cents(t, pre + QStringLiteral("Kindergeld"));
        v.ergebnis = zahl(t, pre + QStringLiteral("FreibetraegeAbgezogen")) == 1
                         ? QStringLiteral("Die Freibeträge sind günstiger: Sie werden abgezogen, das Kindergeld wird der "
                                          "Einkommensteuer hinzugerechnet.")
                         : QStringLiteral("Das Kindergeld ist günstiger: Die Freibeträge werden nicht abgezogen.");
        out << v;
    }
    // §32d(6): the income tax with capital income in the tariff against the
    // income tax with the flat tax on it, when the comparison was asked.
    if (zahl(t, QStringLiteral("Kapitalertraege.Guenstigerpruefung")) == 1 && vorhanden(t, QStringLiteral("Par32d.Vergleich.Tarif"))) {
        Vergleich v;
        v.gesetz = QStringLiteral("§ 32d Abs. 6 EStG");
        v.titel = QStringLiteral("Günstigerprüfung der Kapitalerträge");
        v.ersteSeite = QStringLiteral("Einkommensteuer mit den Kapitalerträgen im Tarif");
        v.erster = cents(t, QStringLiteral("Par32d.Vergleich.Tarif"));
        v.zweiteSeite = QStringLiteral("Einkommensteuer mit Abgeltungsteuer auf die Kapitalerträge");
        v.zweiter = cents(t, QStringLiteral("Par32d.Vergleich.Abgeltung"));
        v.ergebnis = zahl(t, QStringLiteral("Kapitalertraege.ImTarif")) == 1
                         ? QStringLiteral("Der Tarif ist günstiger: Die Kapitalerträge werden im Tarif besteuert.")
                         : QStringLiteral("Die Abgeltungsteuer ist günstiger: Die Kapitalerträge bleiben beim Satz von 25 %.");
        out << v;
    }
    // §10(4a): the provident expenses by the old law against today's.
    const qint64 neu = cents(t, QStringLiteral("Sonderausgaben.Aktuell.VorsorgeNeuesRecht"));
    const qint64 alt = cents(t, QStringLiteral("Sonderausgaben.Aktuell.VorsorgeAltesRecht"));
    // One nonzero side is enough, so 0 against 1,500 € is listed, while two zero or absent amounts
    // leave the entry out.
    if (neu || alt) {
        Vergleich v;
        v.gesetz = QStringLiteral("§ 10 Abs. 4a EStG");
        v.titel = QStringLiteral("Günstigerprüfung der Vorsorgeaufwendungen");
        v.ersteSeite = QStringLiteral("abziehbar nach heutigem Recht (§ 10 Abs. 3 und 4 EStG)");
        v.erster = neu;
        v.zweiteSeite = QStringLiteral("abziehbar nach dem Recht bis 2004 (mit Vorwegabzug)");
        v.zweiter = alt;
        // A flag other than 1 covers the tie too, hence the "(oder gleich)" in the second text.
        v.ergebnis = zahl(t, QStringLiteral("Sonderausgaben.Aktuell.GuenstigerAltesRecht")) == 1
                         ? QStringLiteral("Das alte Recht ist günstiger: Sein Betrag wird abgezogen.")
                         : QStringLiteral("Das heutige Recht ist günstiger (oder gleich): Sein Betrag wird abgezogen.");
        out << v;
    }
    // §10a(2): the income tax the Riester deduction saves against the
    // allowance due; the deduction is taken only where it saves more.
    if (vorhanden(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Beitraege"))
        && cents(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Beitraege")) > 0) {
        Vergleich v;
        v.gesetz = QStringLiteral("§ 10a Abs. 2 EStG");
        v.titel = QStringLiteral("Günstigerprüfung der Altersvorsorgebeiträge (Riester, %1 mit Zulage)")
                      .arg(betrag(cents(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Beitraege"))));
        v.ersteSeite = QStringLiteral("Steuerersparnis durch den Sonderausgabenabzug");
        v.erster = cents(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Steuerersparnis"));
        v.zweiteSeite = QStringLiteral("Anspruch auf Altersvorsorgezulage");
        v.zweiter = cents(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Zulage"));
        v.ergebnis = zahl(t, QStringLiteral("Sonderausgaben.Aktuell.Par10a.Guenstiger")) == 1
                         ? QStringLiteral("Der Abzug ist günstiger: Die Beiträge werden als Sonderausgaben abgezogen, die "
                                          "Zulage wird der Einkommensteuer hinzugerechnet.")
                         : QStringLiteral("Die Zulage ist günstiger: Die Beiträge werden nicht abgezogen.");
        out << v;
    }
    return out;
}

QString vergleicheHtmlZeilen(TSteuer& t)
{
    QString html;
    // Escapes both cells itself, so callers pass plain text. The two-argument arg fills both
    // places in one pass, so a percent sign followed by a digit in the text would not be taken for
    // a placeholder.
    const auto zeile = [&html](const QString& text, const QString& wert) {
        html += QStringLiteral("<tr><td style=\"padding-left:12px; padding-right:6px;\">%1</td>"
                               "<td style=\"text-align:right;\">%2</td></tr>")
                    .arg(text.toHtmlEscaped(), wert.toHtmlEscaped());
    };
    for (const Vergleich& v : vergleiche(t)) {
        html += QStringLiteral("<tr><td colspan=\"2\" style=\"padding-top:6px;\"><i>%1 (%2)</i></td></tr>")
                    .arg(v.titel.toHtmlEscaped(), v.gesetz.toHtmlEscaped());
        zeile(v.ersteSeite, betrag(v.erster));
        zeile(v.zweiteSeite, betrag(v.zweiter));
        html += QStringLiteral("<tr><td colspan=\"2\" style=\"padding-left:12px;\">%1</td></tr>").arg(v.ergebnis.toHtmlEscaped());
    }
    // Holds rows only, so the caller supplies the surrounding table; without comparisons the
    // string is empty.
    return html;
}

} // namespace TaxCalc

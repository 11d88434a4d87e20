// Speed of the tax slider's what-if change: write a delta, recompute the
// computation with its alternatives, re-read the 28 slider categories; against
// copying the computation alone. A two-earner case with every input the
// computation reads.
#include <platform/core/datenbase.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// The last part of the path names the field and the rest names its record:
// "Aa_[M]\Aa0001_\aa1_PLZ" sets aa1_PLZ in the record Aa_[M]\Aa0001_.
void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// Result paths read back after a recompute: nine with person index 0, the same nine with index 1,
// and ten without a person index. The count 28 is also written out in the result text, so a change
// here needs one there.
const char* const kKategorien[] = {
    "NichtselbstaendigeArbeit[0].Bruttoarbeitslohn", "NichtselbstaendigeArbeit[0].SummeWerbungskosten",
    "NichtselbstaendigeArbeit[0].Werbungskosten.WerbungskostenVersorgungsbezuege", "LandUndForstwirtschaft[0].Einkuenfte",
    "Gewerbebetrieb[0].Einkuenfte", "SelbstaendigeArbeit[0].Einkuenfte", "VermietungUndVerpachtung[0].Einkuenfte",
    "SonstigeEinkuenfte[0].Veraeusserungsgeschaefte.ZuBesteuern", "SonstigeEinkuenfte[0].Leistungen.ZuBesteuern",
    "NichtselbstaendigeArbeit[1].Bruttoarbeitslohn", "NichtselbstaendigeArbeit[1].SummeWerbungskosten",
    "NichtselbstaendigeArbeit[1].Werbungskosten.WerbungskostenVersorgungsbezuege", "LandUndForstwirtschaft[1].Einkuenfte",
    "Gewerbebetrieb[1].Einkuenfte", "SelbstaendigeArbeit[1].Einkuenfte", "VermietungUndVerpachtung[1].Einkuenfte",
    "SonstigeEinkuenfte[1].Veraeusserungsgeschaefte.ZuBesteuern", "SonstigeEinkuenfte[1].Leistungen.ZuBesteuern",
    "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen", "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege",
    "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand", "Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt",
    "Sonderausgaben.Aktuell.Spenden.Partei",
    "AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung", "Par35a.AufwendungenMiniJobsSumme",
    "Par35a.AufwendungenPflegeUndDienstleisterSumme", "Par35a.AufwendungenHandwerkerSumme",
    "ZahlungErstattungAbschlusszahlung"};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ZeigeSteuer::install();
    Steuer* fall = kx_neuesProjekt(ProjektIndex(0));
    // Fixed rather than taken from the clock, so that runs on different days time the same case.
    fall->setSteuerjahr(2018);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 1);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Religion", QStringLiteral("ev"));
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("80331"));
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Vorname", QStringLiteral("Max"));
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Religion", QStringLiteral("rk"));
    for (const char* who : {"M", "F"}) {
        // For "F" this gives Ad_[F]\Sts0000_\Sts0003_\, so both persons get equal wages in records
        // of their own.
        const QString ad = QStringLiteral("Ad_[%1]\\Sts0000_\\Sts0003_\\").arg(who);
        // Amounts are in cents, so 4500000 is 45,000 €. The deductions fit together: 385 € is 5.5
        // % and 560 € is 8 % of the 7,000 € wage tax.
        setze(fall, ad + "Bruttoarbeitslohn", EuroType::fromCents(4500000));
        setze(fall, ad + "Lohnsteuer", EuroType::fromCents(700000));
        setze(fall, ad + "Solidaritaetszuschlag", EuroType::fromCents(38500));
        setze(fall, ad + "Kirchensteuer", EuroType::fromCents(56000));
        const QString wk = QStringLiteral("Wk_[%1]\\Wk0001_\\").arg(who);
        setze(fall, wk + "Entfernungskm", 23);
        setze(fall, wk + "Arbeitstage", 210);
        setze(fall, wk + "Arbeitsmittel", EuroType::fromCents(45000));
        setze(fall, ad + "RentenversicherungAN", EuroType::fromCents(418500));
        setze(fall, ad + "RentenversicherungAG", EuroType::fromCents(418500));
        const QString kap = QStringLiteral("Kap_[%1]\\Kap0001_\\").arg(who);
        setze(fall, kap + "Kapitalertraege", EuroType::fromCents(250000));
        setze(fall, kap + "Kapitalertragsteuer", EuroType::fromCents(42475));
        setze(fall, kap + "Guenstigerpruefung", 1);
    }
    // From here on the two persons differ: the pension is entered for F alone, the expenses below
    // for M alone.
    setze(fall, "R_[F]\\R0001_\\Rentenbetrag", EuroType::fromCents(600000));
    setze(fall, "R_[F]\\R0001_\\Rentenbeginn", 2016);
    setze(fall, "So_[M]\\So0001_\\Parteispenden", EuroType::fromCents(50000));
    setze(fall, "So_[M]\\So0001_\\Altersvorsorgebeitraege", EuroType::fromCents(120000));
    setze(fall, "So_[M]\\So0001_\\WeitereVersicherungen", EuroType::fromCents(60000));
    setze(fall, "Hh_[M]\\Hh0001_\\MiniJobs", EuroType::fromCents(100000));
    setze(fall, "So_[M]\\So0001_\\Spenden", EuroType::fromCents(30000));
    setze(fall, "So_[M]\\So0001_\\KirchensteuerGezahlt", EuroType::fromCents(110000));
    setze(fall, "So_[M]\\So0001_\\Krankenversicherung", EuroType::fromCents(800000));
    setze(fall, "Hh_[M]\\Hh0001_\\Handwerkerleistungen", EuroType::fromCents(250000));
    setze(fall, "Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", EuroType::fromCents(90000));
    setze(fall, "Ab_[M]\\Ab0001_\\Aufwendungen", EuroType::fromCents(400000));
    for (int n = 1; n <= 2; ++n)
        setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{%1}\\Vorname").arg(n), QStringLiteral("Kind"));

    // Computed once before the timer starts, so its cost is in neither figure. Both loops depend
    // on this result: the first works on one copy of it, the second copies it afresh in each
    // round.
    TSteuer* fallSteuer = ProjektIndex(0).getSteuerberechnungPtr()->SteuerBerechnung(true);
    TSteuer copy;
    // Set on the target before the assignment, in the same order as in the copy loop below. Keep
    // the two places alike, otherwise the two figures compare different kinds of copy.
    copy.SetCopyMitMannFrauPtr(true);
    copy = *fallSteuer;

    QTextStream out(stdout);
    const int rounds = 2000;
    QElapsedTimer timer;
    timer.start();
    // Collects results from both loops and is printed at the end, so the compiler cannot drop the
    // reads as unused.
    double sum = 0;
    for (int i = 0; i < rounds; ++i) {
        // The delta runs from 0 € to 499 € and starts over: i = 499 writes 49,900 cents, i = 500
        // writes 0 again. Two successive rounds therefore differ, and each recompute has a changed
        // input.
        copy.getVar("Lohnsteuerkarte[0].delta_Bruttolohn")->setValue(EuroType::fromCents(100 * (i % 500)));
        // Has to stand between the write and the reads, because the categories are meant to show
        // the effect of the delta just written.
        copy.Steuerberechnung();
        // The conversion of the name and the lookup by path are part of the measured time, 28
        // times per round.
        for (const char* name : kKategorien)
            sum += copy.getVar(QString::fromLatin1(name))->toDouble();
    }
    // Read before the restart, which sets the timer back to zero.
    const qint64 whatIfNs = timer.nsecsElapsed();
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        // Declared inside the loop, so construction, assignment and destruction all count towards
        // the cost of a copy.
        TSteuer c;
        c.SetCopyMitMannFrauPtr(true);
        c = *fallSteuer;
        sum += c.ZahlungErstattungAbschlusszahlung();
    }
    const qint64 copyNs = timer.nsecsElapsed();
    // Rounds per second from nanoseconds: 2000 rounds in 4 s give 2000 * 1e9 / 4e9 = 500. The
    // factor 1e9 is a double, which keeps the division from being done in integers.
    out << "what-if changes (recompute + 28 categories): " << qint64(rounds * 1e9 / whatIfNs) << " /s\n";
    out << "copies of the computation alone:             " << qint64(rounds * 1e9 / copyNs) << " /s\n";
    out << "variables per computation: " << copy.variablenNamen().size() << "  (checksum " << sum << ")\n";
    return 0;
}

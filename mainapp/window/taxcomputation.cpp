// The income-tax computation of the program: registered with the case slots
// and the form viewer at start-up, marked as needed when the case's data
// changed.
#include <mainapp/window/taxcomputation.h>

#include <platform/casefile/casetakeover.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/globalinst.h>
#include <platform/core/identifikator.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/elster/ericdatacontainer.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/softhyphens.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/vergleiche.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QBoxLayout>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>

namespace QuonTaxCalc {

void registerSteuerberechnung()
{
    ZeigeSteuer::install();
    // With "UseEDC" 1 the computation reads the case through its ELSTER data set.
    ZeigeSteuer::setElsterWerteHook(
        [](ProjektIndex slot) { return kltERiCDataContainer::ofCase(slot).werteNachPfad(); });
    // The computation view shows the sheet the computation writes.
    kxFormPaths::registerForm(2553, kx_steuerberechnungBlattPfad());
    // Entries the computation leaves aside are named as the forms name them.
    ZeigeSteuer::setFeldTitelHook([](const QString& pfad, const DatenTyp& wert) {
        QString record, field;
        Varlist::SeparatePath(pfad, record, field, QLatin1Char('\\'), true);
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(record);
        const kxFieldSchema* f = schema ? schema->field(field) : nullptr;
        if (!f)
            return QString();
        // An entry of a repeated record where the case holds several of them
        // says which one ("Gewerbebetrieb – Betrieb 2").
        QString titel = schema->title;
        if (schema->repeat == kxRepeat::Index) {
            Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
            QList<DatenBase*> alle = fall ? kxFormPaths::instancesOf(fall, record, kxRepeat::Index) : QList<DatenBase*>();
            std::stable_sort(alle.begin(), alle.end(),
                             [](const DatenBase* x, const DatenBase* y) { return x->key().index < y->key().index; });
            const int at = fall ? alle.indexOf(const_cast<DatenBase*>(fall->findDB(record))) : -1;
            if (alle.size() > 1 && at >= 0)
                titel = QStringLiteral("%1 – %2 %3").arg(titel, schema->repeatLabel).arg(at + 1);
        }
        // A line named because it was left empty shows no value.
        const QString text = kxFieldCheck::formatDisplay(*f, wert);
        if (text.isEmpty())
            return QStringLiteral("%1 – %2").arg(titel, f->label);
        return QStringLiteral("%1 – %2: %3").arg(titel, f->label, text);
    });
    // A takeover of last year's case keeps that year's result for the
    // comparison with the previous year.
    kx_setVorjahresHook([](Steuer* fall) { ZeigeSteuer::merkeVorjahresergebnis(fall); });
}

void markBerechnungNoetig()
{
    if (ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr())
        zs->setBerechnungNoetig(true);
    // The wage-tax computation is made anew from the changed data.
    KLT::global::getLohnsteuerberechnungPtr_global(true, ProjektIndex::activeIndex());
}

namespace {
// The texts of the computation view count years from the program's tax
// year: it is that of the case the view shows.
void steuerjahrDesFalls()
{
    if (Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex()); fall && fall->getSteuerjahr())
        GlobalInst::instance().setSteuerjahr(fall->getSteuerjahr());
}
} // namespace

bool computeActiveCase()
{
    steuerjahrDesFalls();
    ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    return zs && zs->SteuerBerechnung(true);
}

namespace {

// The parts of the computation's page that the navigation names below the
// page's own node: the node's last path piece is the part's anchor, and its
// heading on the page is the node's title.
constexpr const char* kTeile[] = {"Y400", "Y500", "Y501", "Y502", "Y800", "Y801", "Y802"};

QString& gewaehlt()
{
    static QString teil;
    return teil;
}

// The chosen part's heading stands out against the page.
const QLatin1String kMarkiert(" bgcolor=\"#ffe9a8\"");
const QLatin1String kMarkiertBlock(" style=\"background-color:#ffe9a8;\"");

// The steps of the computation as a user follows them: each amount that
// took part, with the law it comes from, and what was left aside.
class Detailtext
{
public:
    // anker: the block carries the anchors of the page's parts (the first
    // block of a page that shows two).
    Detailtext(TSteuer& t, bool anker) : m_t(t), m_anker(anker) {}

    // The persons von to bis (0 the taxpayer, 1 the spouse); paar names
    // whose incomes each block shows.
    QString html(const QString& titel, int von, int bis, bool paar)
    {
        m_html.clear();
        const bool hier = m_anker;
        m_html += QStringLiteral("<h3%1>%2</h3>")
                      .arg(hier && gewaehlt() == QLatin1String("Y400") ? QString(kMarkiertBlock) : QString(),
                           hier ? QStringLiteral("<a name=\"Y400\">%1</a>").arg(titel.toHtmlEscaped()) : titel.toHtmlEscaped());
        einkuenfte(von, bis, paar);
        abzuege();
        steuer();
        vergleiche();
        vorauszahlungen();
        schliesse();
        return m_html;
    }

private:
    qint64 c(const QString& name) const { return m_t.euro(name).cents(); }
    static QString betrag(qint64 cents) { return EuroType::fromCents(cents).getText(2, EuroType::Grouping) + QStringLiteral(" €"); }

    // A section's heading: a row of the one table, so that every amount
    // stands in one column.
    // anker: the part of the page the heading begins, which the navigation
    // opens.
    void kopf(const QString& text, const char* anker = nullptr)
    {
        if (!m_offen)
            m_html += QStringLiteral("<table>");
        m_offen = true;
        const bool hier = anker && m_anker;
        m_html += QStringLiteral("<tr><td colspan=\"2\" style=\"padding-top:10px;\"%1><b>%2</b></td></tr>")
                      .arg(hier && gewaehlt() == QLatin1String(anker) ? QString(kMarkiert) : QString(),
                           hier ? QStringLiteral("<a name=\"%1\">%2</a>").arg(QLatin1String(anker), text.toHtmlEscaped())
                                : text.toHtmlEscaped());
    }
    void schliesse()
    {
        if (m_offen)
            m_html += QStringLiteral("</table>");
        m_offen = false;
    }
    // A line with its amount; "immer" shows it when it is 0 as well.
    void zeile(const QString& text, qint64 cents, bool immer = false, bool fett = false)
    {
        if (!cents && !immer)
            return;
        const QString t = text.toHtmlEscaped();
        m_html += QStringLiteral("<tr><td style=\"padding-right:6px;\">%1</td>"
                                 "<td style=\"text-align:right;\"><span style=\"whitespace-nowrap\">%2</span></td></tr>")
                      .arg(fett ? QStringLiteral("<b>%1</b>").arg(t) : t,
                           fett ? QStringLiteral("<b>%1</b>").arg(betrag(cents)) : betrag(cents));
    }
    // Deducted amounts ("− …") stand as they are, the sign in the text.
    void zeileV(const char* text, const char* var, bool immer = false, bool fett = false)
    {
        zeile(QString::fromUtf8(text), c(QString::fromLatin1(var)), immer, fett);
    }
    void hinweis(const QString& text)
    {
        m_html += QStringLiteral("<tr><td colspan=\"2\"><i>%1</i></td></tr>").arg(text.toHtmlEscaped());
    }

    void einkuenfte(int von, int bis, bool paar)
    {
        const int jahr = m_t.Grunddaten().getJahr();
        for (int i = von; i <= bis; ++i) {
            const QString p = QString::number(i);
            auto v = [&](const char* muster) { return QString::fromLatin1(muster).arg(p); };
            kopf(paar ? (i == 0 ? QStringLiteral("Einkünfte der steuerpflichtigen Person") : QStringLiteral("Einkünfte des Ehegatten"))
                      : QStringLiteral("Einkünfte"));
            const qint64 lohn = c(v("NichtselbstaendigeArbeit[%1].Bruttoarbeitslohn"));
            if (lohn || c(v("NichtselbstaendigeArbeit[%1].SummeWerbungskosten"))) {
                zeile(QStringLiteral("Bruttoarbeitslohn"), lohn, true);
                if (const qint64 vb = c(v("NichtselbstaendigeArbeit[%1].Versorgungsbezuege"))) {
                    zeile(QStringLiteral("   darin Versorgungsbezüge (§ 19 Abs. 2 EStG)"), vb, true);
                    zeile(QStringLiteral("− Versorgungsfreibetrag"), c(v("NichtselbstaendigeArbeit[%1].Versorgungsfreibetrag")), true);
                    zeile(QStringLiteral("− Zuschlag zum Versorgungsfreibetrag"),
                          c(v("NichtselbstaendigeArbeit[%1].ZuschlagVersorgungsfreibetrag")), true);
                    zeile(QStringLiteral("− Werbungskosten-Pauschbetrag für Versorgungsbezüge (§ 9a Satz 1 Nr. 1 b EStG)"),
                          c(v("NichtselbstaendigeArbeit[%1].WerbungskostenPauschbetragVersorgung")), true);
                }
                const qint64 wk = c(v("NichtselbstaendigeArbeit[%1].Werbungskosten.Abzug"));
                const qint64 tats = c(v("NichtselbstaendigeArbeit[%1].SummeWerbungskosten"));
                zeile(tats >= wk ? QStringLiteral("− Werbungskosten (§ 9 EStG)")
                                 : QStringLiteral("− Arbeitnehmer-Pauschbetrag (§ 9a EStG; Werbungskosten %1)").arg(betrag(tats)),
                      wk, true);
                if (const qint64 dhh = c(v("NichtselbstaendigeArbeit[%1].Werbungskosten.DoppelteHaushaltsfuehrung"))) {
                    zeile(QStringLiteral("   darin doppelte Haushaltsführung (§ 9 Abs. 1 Satz 3 Nr. 5 EStG)"), dhh);
                    zeile(QStringLiteral("      Zweitwohnung (höchstens 1.000 € im Monat)"),
                          c(v("NichtselbstaendigeArbeit[%1].Werbungskosten.DoppelteHaushaltsfuehrung.Unterkunft")));
                    zeile(QStringLiteral("      Familienheimfahrten, erste und letzte Fahrt"),
                          c(v("NichtselbstaendigeArbeit[%1].Werbungskosten.DoppelteHaushaltsfuehrung.Fahrten")));
                    zeile(QStringLiteral("      Verpflegungsmehraufwand der ersten drei Monate"),
                          c(v("NichtselbstaendigeArbeit[%1].Werbungskosten.DoppelteHaushaltsfuehrung.Verpflegung")));
                }
                zeile(QStringLiteral("= Einkünfte aus nichtselbständiger Arbeit"), c(v("NichtselbstaendigeArbeit[%1].Einkuenfte")), true);
            }
            const qint64 rente = c(v("SonstigeEinkuenfte[%1].Renten.Rentenbetrag"));
            if (rente) {
                // Each pension with its start, share and exempt part.
                const int renten = m_t.getVar(v("SonstigeEinkuenfte[%1].Renten.Anzahl"), QString(), true)->toInt();
                for (int n = 0; n < renten; ++n) {
                    const QString r = v("SonstigeEinkuenfte[%1].Renten.Rente") + QStringLiteral("[%1].").arg(n);
                    const int anteil = m_t.getVar(r + QStringLiteral("Besteuerungsanteil"), QString(), true)->toInt();
                    const int beginn = m_t.getVar(r + QStringLiteral("Rentenbeginn"), QString(), true)->toInt();
                    zeile(QStringLiteral("Jahresbetrag der Rente%1 (Beginn %2, Besteuerungsanteil %3 %)")
                              .arg(renten > 1 ? QStringLiteral(" %1").arg(n + 1) : QString())
                              .arg(beginn > 0 ? QString::number(beginn) : QStringLiteral("unbekannt"))
                              .arg(anteil),
                          c(r + QStringLiteral("Rentenbetrag")), true);
                    zeile(QStringLiteral("− steuerfreier Teil der Rente (§ 22 Nr. 1 EStG)"), c(r + QStringLiteral("Freibetrag")), true);
                    zeile(QStringLiteral("= steuerpflichtiger Teil"), c(r + QStringLiteral("SteuerpflichtigerTeil")), true);
                    const int basisjahr = beginn > 0 && beginn < 2005 ? 2005 : beginn + 1;
                    if (m_t.getVar(r + QStringLiteral("OhneAnpassung"), QString(), true)->toInt() == 1)
                        hinweis(QStringLiteral("Ohne Rentenanpassungsbetrag ist der steuerfreie Teil aus dem Jahresbetrag %1 "
                                               "berechnet; ist die Rente seit %2 gestiegen, tragen Sie den Rentenanpassungsbetrag "
                                               "der Rentenbezugsmitteilung ein.")
                                    .arg(jahr)
                                    .arg(basisjahr));
                }
                if (renten > 1)
                    zeile(QStringLiteral("Steuerpflichtige Teile der Renten zusammen"),
                          c(v("SonstigeEinkuenfte[%1].Renten.SteuerpflichtigerTeil")), true);
                zeile(QStringLiteral("− Werbungskosten (mindestens Pauschbetrag 102 €, § 9a EStG)"),
                      c(v("SonstigeEinkuenfte[%1].Renten.Werbungskosten")), true);
                zeile(QStringLiteral("= Einkünfte aus Renten"), c(v("SonstigeEinkuenfte[%1].Renten.Einkuenfte")), true);
            }
            zeile(QStringLiteral("Einkünfte aus Land- und Forstwirtschaft"), c(v("LandUndForstwirtschaft[%1].Einkuenfte")));
            // Several businesses: each one's profit, then their sum.
            const int betriebe = m_t.getVar(v("Gewerbebetrieb[%1].AnzahlBetriebe"), QString(), true)->toInt();
            if (betriebe > 1)
                for (int n = 0; n < betriebe; ++n)
                    zeile(QStringLiteral("Gewinn aus Gewerbebetrieb, Betrieb %1").arg(n + 1),
                          c(v("Gewerbebetrieb[%1].Betrieb") + QStringLiteral("[%1].Einkuenfte").arg(n)), true);
            zeile(QStringLiteral("Einkünfte aus Gewerbebetrieb"), c(v("Gewerbebetrieb[%1].Einkuenfte")), betriebe > 1);
            zeile(QStringLiteral("Einkünfte aus selbständiger Arbeit"), c(v("SelbstaendigeArbeit[%1].Einkuenfte")));
            zeile(QStringLiteral("Einkünfte aus Vermietung und Verpachtung"), c(v("VermietungUndVerpachtung[%1].Einkuenfte")));
            zeile(QStringLiteral("Einkünfte aus Leistungen (§ 22 Nr. 3 EStG)"), c(v("SonstigeEinkuenfte[%1].Leistungen.ZuBesteuern")));
            zeile(QStringLiteral("Abgeordnetenbezüge (§ 22 Nr. 4 EStG)"), c(v("SonstigeEinkuenfte[%1].Abgeordnetenbezuege.Einkuenfte")));
            zeile(QStringLiteral("Private Veräußerungsgeschäfte (§ 23 EStG)"),
                  c(v("SonstigeEinkuenfte[%1].Veraeusserungsgeschaefte.ZuBesteuern")));
            if (c(v("Kapitalertraege[%1].SummeErtraege"))) {
                zeile(QStringLiteral("Kapitalerträge"), c(v("Kapitalertraege[%1].SummeErtraege")), true);
                zeile(QStringLiteral("− Sparer-Pauschbetrag (§ 20 Abs. 9 EStG)"), c(v("Kapitalertraege[%1].SparerPauschbetrag")), true);
                zeile(QStringLiteral("= Einkünfte aus Kapitalvermögen"), c(v("Kapitalertraege[%1].Einkuenfte")), true);
            }
        }
        kopf(QStringLiteral("Gesamtbetrag der Einkünfte"));
        zeileV("Summe der Einkünfte", "SummeDerEinkuenfte", true, true);
        zeileV("− Altersentlastungsbetrag (§ 24a EStG)", "Par24a.Altersentlastungsbetrag");
        zeileV("− Entlastungsbetrag für Alleinerziehende (§ 24b EStG)", "Par24b.Entlastungsbetrag");
        if (const int monate = m_t.getVar(QStringLiteral("Par24b.MonateAbTod"), QString(), true)->toInt(); monate > 0)
            hinweis(QStringLiteral("Der Entlastungsbetrag steht ab dem Todesmonat des Ehegatten zu: für %1 %2 "
                                   "(§ 24b Abs. 3 und 4 EStG).")
                        .arg(monate)
                        .arg(monate == 1 ? QStringLiteral("Monat") : QStringLiteral("Monate")));
        zeileV("− Freibetrag für Land- und Forstwirte (§ 13 Abs. 3 EStG)", "Par13.Freibetrag");
        zeileV("= Gesamtbetrag der Einkünfte", "GesamtbetragDerEinkuenfte", true, true);
        if (m_t.getVar(QStringLiteral("Kapitalertraege.ImTarif"), QString(), true)->toInt() == 1)
            hinweis(QStringLiteral("Die Kapitalerträge sind nach der Günstigerprüfung (§ 32d Abs. 6 EStG) im Tarif besteuert."));
    }

    void abzuege()
    {
        kopf(QStringLiteral("Sonderausgaben"));
        const bool altes = m_t.getVar(QStringLiteral("Sonderausgaben.Aktuell.GuenstigerAltesRecht"), QString(), true)->toInt() == 1;
        zeileV("Altersvorsorgeaufwendungen, abziehbar (§ 10 Abs. 3 EStG)", "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen");
        zeileV("Kranken-, Pflege- und übrige Versicherungen, abziehbar (§ 10 Abs. 4 EStG)",
               "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege");
        zeileV("   darin Kranken- und Pflegeversicherung aus der Rente", "Sonderausgaben.Aktuell.KrankenversicherungRente");
        if (altes)
            zeileV("Vorsorgeaufwendungen nach altem Recht (günstiger, § 10 Abs. 4a EStG)", "Sonderausgaben.Aktuell.VorsorgeAltesRecht");
        // §10a: the Riester deduction against the allowance.
        if (c(QStringLiteral("Sonderausgaben.Aktuell.Par10a.Beitraege"))) {
            const bool abzug = m_t.getVar(QStringLiteral("Sonderausgaben.Aktuell.Par10a.Guenstiger"), QString(), true)->toInt() == 1;
            zeileV("Altersvorsorgebeiträge mit Zulage (Riester, § 10a EStG)", "Sonderausgaben.Aktuell.Par10a.Beitraege", true);
            zeileV("   Steuerersparnis durch den Abzug", "Sonderausgaben.Aktuell.Par10a.Steuerersparnis", true);
            zeileV("   Anspruch auf Zulage", "Sonderausgaben.Aktuell.Par10a.Zulage", true);
            hinweis(abzug ? QStringLiteral("Die Steuerersparnis ist höher als die Zulage: Die Beiträge sind als Sonderausgaben "
                                           "abgezogen, die Zulage wird der Einkommensteuer hinzugerechnet (§ 10a Abs. 2 EStG).")
                          : QStringLiteral("Die Steuerersparnis ist nicht höher als die Zulage: Es bleibt bei der Zulage, "
                                           "die Beiträge werden nicht abgezogen (§ 10a Abs. 2 EStG)."));
        }
        zeileV("Spenden (§ 10b Abs. 1 EStG)", "Sonderausgaben.Aktuell.Spenden.Abzug");
        zeileV("Parteispenden über § 34g hinaus (§ 10b Abs. 2 EStG)", "Sonderausgaben.Aktuell.Spenden.ParteiAbzug");
        zeileV("Kirchensteuer (§ 10 Abs. 1 Nr. 4 EStG)", "Sonderausgaben.Aktuell.Kirchensteuer");
        zeileV("Kinderbetreuungskosten, zwei Drittel (§ 10 Abs. 1 Nr. 5 EStG)",
               "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand");
        zeileV("Schulgeld, 30 % (§ 10 Abs. 1 Nr. 9 EStG)", "Sonderausgaben.Aktuell.Schulgeld");
        zeileV("Sonderausgaben-Pauschbetrag (§ 10c EStG)", "Sonderausgaben.Aktuell.Pauschbetrag");
        zeileV("Summe der Sonderausgaben", "Sonderausgaben.Summe", true, true);
        const qint64 agb = c(QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung"));
        const qint64 pausch = c(QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.Behindertenpauschbetrag"));
        const qint64 unterhalt = c(QStringLiteral("AussergewoehnlicheBelastungen.Aktuell.Unterhalt33a"));
        if (agb || pausch || unterhalt) {
            kopf(QStringLiteral("Außergewöhnliche Belastungen"));
            if (agb) {
                zeile(QStringLiteral("Aufwendungen abzüglich Erstattungen"), agb, true);
                zeileV("− zumutbare Belastung (§ 33 Abs. 3 EStG)", "AussergewoehnlicheBelastungen.Aktuell.ZumutbareBelastung", true);
            }
            zeile(QStringLiteral("Behinderten-Pauschbetrag (§ 33b EStG)"), pausch);
            // §33a(1): each person supported, the maximum less their own
            // income, at most what was paid.
            const int personen = m_t.getVar(QStringLiteral("Unterhalt.Anzahl"), QString(), true)->toInt();
            for (int n = 0; n < personen; ++n) {
                const QString u = QStringLiteral("Unterhalt.Person[%1].").arg(n);
                const QString wer = personen > 1 ? QStringLiteral(" %1").arg(n + 1) : QString();
                zeile(QStringLiteral("Unterhalt an eine bedürftige Person%1: Aufwendungen").arg(wer), c(u + QStringLiteral("Aufwendungen")),
                      true);
                zeile(QStringLiteral("   Höchstbetrag (§ 33a Abs. 1 EStG)"), c(u + QStringLiteral("Hoechstbetrag")), true);
                zeile(QStringLiteral("   − eigene Einkünfte und Bezüge über 624 €"), c(u + QStringLiteral("Anrechnung")), true);
                zeile(QStringLiteral("   abziehbar"), c(u + QStringLiteral("Abzug")), true);
            }
            zeileV("Abzug", "AussergewoehnlicheBelastungen.Aktuell.Abzug", true, true);
        }
    }

    void steuer()
    {
        kopf(QStringLiteral("Einkommensteuer"), "Y501");
        zeileV("Einkommen", "Einkommen", true, true);
        zeileV("− Freibeträge für Kinder (§ 32 Abs. 6 EStG)", "Kinder.Freibetraege");
        zeileV("= zu versteuerndes Einkommen", "ZuVersteuerndesEinkommen", true, true);
        zeileV("Einkünfte unter Progressionsvorbehalt (§ 32b EStG)", "Par32b.Progressionsvorbehalt");
        const int splitting = m_t.getVar(QStringLiteral("Tarif.Splitting"), QString(), true)->toInt();
        zeile(splitting == 1   ? QStringLiteral("Tarifliche Einkommensteuer (Splittingtarif)")
              : splitting == 2 ? QStringLiteral("Tarifliche Einkommensteuer (Splittingtarif für Verwitwete, § 32a Abs. 6 Nr. 1 EStG)")
                               : QStringLiteral("Tarifliche Einkommensteuer (Grundtarif)"),
              c(QStringLiteral("TariflicheEinkommensteuer")), true);
        if (m_t.getVar(QStringLiteral("Kinder.VolleFreibetraege"), QString(), true)->toInt() == 1
            && c(QStringLiteral("Kinder.Freibetraege")))
            hinweis(QStringLiteral("Der andere Elternteil ist verstorben: Die Freibeträge für Kinder sind verdoppelt "
                                   "(§ 32 Abs. 6 Satz 3 Nr. 1 EStG)."));
        // The separate assessment of the year of a spouse's death: the
        // allowances by months, the benefit set against them in proportion.
        const auto monate = [](int n) { return n == 1 ? QStringLiteral("1 Monat") : QStringLiteral("%1 Monate").arg(n); };
        if (const int n = m_t.getVar(QStringLiteral("Kinder.MonateVerdoppelt"), QString(), true)->toInt(); n > 0)
            hinweis(QStringLiteral("Der andere Elternteil ist im Jahr verstorben: Die Freibeträge für Kinder sind ab dem "
                                   "Todesmonat für %1 verdoppelt (§ 32 Abs. 6 Satz 3 Nr. 1 und Satz 5 EStG), das "
                                   "Kindergeld ist im selben Umfang angesetzt (§ 31 Satz 4 EStG).")
                        .arg(monate(n)));
        if (const int n = m_t.getVar(QStringLiteral("Kinder.MonateBisTod"), QString(), true)->toInt(); n > 0)
            hinweis(QStringLiteral("Die Freibeträge für Kinder gelten für die %1 bis zum Tod (§ 32 Abs. 6 Satz 5 EStG), "
                                   "das Kindergeld im selben Umfang.")
                        .arg(monate(n)));
        gewerbesteuer();
        zeileV("− Steuerermäßigung für Parteispenden (§ 34g EStG)", "Par34g.Ermaessigung");
        zeileV("− Steuerermäßigung für haushaltsnahe Aufwendungen (§ 35a EStG)", "Par35a.Ermaessigung");
        if (m_t.getVar(QStringLiteral("Kinder.FreibetraegeAbgezogen"), QString(), true)->toInt() == 1)
            zeileV("+ Kindergeld (§ 31 EStG)", "Kinder.Kindergeld");
        if (m_t.getVar(QStringLiteral("Sonderausgaben.Aktuell.Par10a.Guenstiger"), QString(), true)->toInt() == 1)
            zeileV("+ Anspruch auf Altersvorsorgezulage (§ 10a Abs. 2 EStG)", "Sonderausgaben.Aktuell.Par10a.Zulage");
        zeileV("+ Abgeltungsteuer auf Kapitalerträge (§ 32d EStG)", "Par32d.Einkommensteuer");
        zeileV("= festzusetzende Einkommensteuer", "FestzusetzendeEinkommensteuer", true, true);
        kopf(QStringLiteral("Solidaritätszuschlag und Kirchensteuer"), "Y502");
        zeileV("Bemessungsgrundlage des Solidaritätszuschlags (§ 51a Abs. 2 EStG)", "BemessungsgrundlageZuschlagsteuern", true);
        zeileV("Solidaritätszuschlag", "Solidaritaetszuschlag", true);
        zeileV("Kirchensteuer", "Kirchensteuer", true);
        kopf(QStringLiteral("Erstattung oder Nachzahlung"), "Y500");
        zeileV("Einbehaltene Lohnsteuer", "Anrechnung.Lohnsteuer");
        zeileV("Einbehaltene Kapitalertragsteuer", "Anrechnung.Kapitalertragsteuer");
        zeileV("Einbehaltener Solidaritätszuschlag", "Anrechnung.Solidaritaetszuschlag");
        zeileV("Einbehaltene Kirchensteuer", "Anrechnung.Kirchensteuer");
        zeileV("Geleistete Vorauszahlungen zur Einkommensteuer", "Anrechnung.VorauszahlungenEinkommensteuer");
        zeileV("Geleistete Vorauszahlungen zum Solidaritätszuschlag", "Anrechnung.VorauszahlungenSolidaritaetszuschlag");
        zeileV("Geleistete Vorauszahlungen zur Kirchensteuer", "Anrechnung.VorauszahlungenKirchensteuer");
        const qint64 ergebnis = c(QStringLiteral("ZahlungErstattungAbschlusszahlung"));
        zeile(ergebnis >= 0 ? QStringLiteral("Erstattung") : QStringLiteral("Nachzahlung"), ergebnis >= 0 ? ergebnis : -ergebnis, true,
              true);
    }

    // The comparisons the law makes (§31, §32d(6), §10(4a), §10a): both sides and
    // which one the computation took.
    void vergleiche()
    {
        const QString zeilen = TaxCalc::vergleicheHtmlZeilen(m_t);
        if (zeilen.isEmpty())
            return;
        kopf(QStringLiteral("Günstigerprüfungen"));
        m_html += zeilen;
    }

    // §35: the amounts the credit is the least of, per business the base
    // amount's multiple and the trade tax (entered or assumed), then the
    // cap over all.
    void gewerbesteuer()
    {
        if (!c(QStringLiteral("Par35.Messbetrag")) && !c(QStringLiteral("Par35.Ermaessigung")))
            return;
        const bool vier = m_t.getVar(QStringLiteral("Par35.Faktor"), QString(), true)->toInt() == 40;
        const QString faktor = vier ? QStringLiteral("4,0") : QStringLiteral("3,8");
        const bool angenommen = m_t.getVar(QStringLiteral("Par35.GewerbesteuerAngenommen"), QString(), true)->toInt() == 1;
        const int anzahl = m_t.getVar(QStringLiteral("Par35.Anzahl"), QString(), true)->toInt();
        const auto steuerText = [](bool angenommen) {
            return angenommen ? QStringLiteral("   tatsächlich zu zahlende Gewerbesteuer (nicht angegeben, angenommen)")
                              : QStringLiteral("   tatsächlich zu zahlende Gewerbesteuer (§ 35 Abs. 1 Satz 5 EStG)");
        };
        QStringList ohneSteuer;  // the businesses whose trade tax is assumed
        if (anzahl > 1) {
            // Each business by its own base amount and trade tax.
            for (int k = 0; k < anzahl; ++k) {
                const QString b = QStringLiteral("Par35.Betrieb[%1].").arg(k);
                const int person = m_t.getVar(b + QStringLiteral("Person"), QString(), true)->toInt();
                const int nummer = m_t.getVar(b + QStringLiteral("Nummer"), QString(), true)->toInt();
                const bool paar = m_t.Grunddaten().getVeranlagungsart() == 2;
                zeile(QStringLiteral("   Betrieb %1%2: Gewerbesteuer-Messbetrag")
                          .arg(nummer)
                          .arg(paar ? (person == 0 ? QStringLiteral(" (Steuerpflichtige Person)") : QStringLiteral(" (Ehegatte)"))
                                    : QString()),
                      c(b + QStringLiteral("Messbetrag")), true);
                zeile(QStringLiteral("      %1-facher Messbetrag (§ 35 Abs. 1 Satz 1 EStG)").arg(faktor),
                      c(b + QStringLiteral("Anrechnungsbetrag")), true);
                const bool hier = m_t.getVar(b + QStringLiteral("GewerbesteuerAngenommen"), QString(), true)->toInt() == 1;
                if (hier)
                    ohneSteuer << QStringLiteral("Betrieb %1").arg(nummer);
                zeile(QStringLiteral("   ") + steuerText(hier), c(b + QStringLiteral("Gewerbesteuer")), true);
                zeile(QStringLiteral("      anrechenbar: der kleinere Betrag"), c(b + QStringLiteral("Anrechenbar")), true);
            }
            zeileV("   Summe der anrechenbaren Beträge der Betriebe", "Par35.Anrechenbar", true);
        } else {
            zeileV("   Gewerbesteuer-Messbetrag", "Par35.Messbetrag", true);
            zeile(QStringLiteral("   %1-facher Messbetrag (§ 35 Abs. 1 Satz 1 EStG)").arg(faktor),
                  c(QStringLiteral("Par35.Anrechnungsbetrag")), true);
            zeile(steuerText(angenommen), c(QStringLiteral("Par35.Gewerbesteuer")), true);
        }
        zeileV("   Ermäßigungshöchstbetrag (§ 35 Abs. 1 Satz 2 EStG)", "Par35.Hoechstbetrag", true);
        zeileV("− Steuerermäßigung für Gewerbesteuer (§ 35 EStG): der kleinste Betrag", "Par35.Ermaessigung", true);
        if (angenommen)
            hinweis(QStringLiteral("Die tatsächlich zu zahlende Gewerbesteuer%1 ist nicht angegeben: Die Berechnung nimmt an, "
                                   "dass sie den %2-fachen Messbetrag erreicht (ein Hebesatz von %3 % oder mehr). Erhebt "
                                   "Ihre Gemeinde weniger, tragen Sie die Gewerbesteuer laut Bescheid bei den Einkünften "
                                   "aus Gewerbebetrieb ein.")
                        .arg(ohneSteuer.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ohneSteuer.join(QStringLiteral(", "))),
                             faktor, vier ? QStringLiteral("400") : QStringLiteral("380")));
    }

    // Next year's prepayments as the office would set them from this
    // result (§37): an example, none under 400 € a year or 100 € a date.
    void vorauszahlungen()
    {
        const QString folgejahr = QString::number(m_t.Grunddaten().getJahr() + 1);
        const qint64 jahrESt = c(QStringLiteral("EStVorausberechnung.BemessungsgrundlageVorauszahlungESt"));
        kopf(QStringLiteral("Vorauszahlungen"), "Y800");
        if (jahrESt)
            hinweis(QStringLiteral("Beispiel: Vorauszahlungen für %1, wie das Finanzamt sie aus diesem Ergebnis festsetzen "
                                   "könnte (§ 37 EStG), je ein Viertel am 10. März, 10. Juni, 10. September und "
                                   "10. Dezember.")
                        .arg(folgejahr));
        else
            hinweis(QStringLiteral("Für %1 sind keine Vorauszahlungen zu erwarten: Das Finanzamt setzt sie erst ab 400 € "
                                   "im Jahr und 100 € je Termin fest (§ 37 Abs. 5 EStG).")
                        .arg(folgejahr));
        kopf(QStringLiteral("Vorauszahlungen, Einkommensteuer"), "Y801");
        // The prepayments leave the Riester deduction out (§37(3)).
        if (m_t.getVar(QStringLiteral("EStVorausberechnung.EinkommensteuerOhnePar10a")))
            zeileV("Einkommensteuer ohne den Abzug der Altersvorsorgebeiträge (§ 37 Abs. 3 EStG)",
                   "EStVorausberechnung.EinkommensteuerOhnePar10a", true);
        else
            zeileV("Festzusetzende Einkommensteuer", "FestzusetzendeEinkommensteuer", true);
        zeile(QStringLiteral("− einbehaltene Lohn- und Kapitalertragsteuer"),
              c(QStringLiteral("Anrechnung.Lohnsteuer")) + c(QStringLiteral("Anrechnung.Kapitalertragsteuer")), true);
        zeile(QStringLiteral("= Vorauszahlungen im Jahr %1").arg(folgejahr), jahrESt, true, true);
        zeileV("   je Termin", "EStVorausberechnung.Quartal1VorauszahlungESt", true);
        kopf(QStringLiteral("Vorauszahlungen, Zuschläge"), "Y802");
        zeile(QStringLiteral("Solidaritätszuschlag im Jahr %1").arg(folgejahr),
              c(QStringLiteral("EStVorausberechnung.BemessungsgrundlageVorauszahlungSolz")), true);
        zeileV("   je Termin", "EStVorausberechnung.Quartal1VorauszahlungSolz", true);
        zeile(QStringLiteral("Kirchensteuer im Jahr %1").arg(folgejahr),
              c(QStringLiteral("EStVorausberechnung.BemessungsgrundlageVorauszahlungKiSt")), true);
        zeileV("   je Termin", "EStVorausberechnung.Quartal1VorauszahlungKiSt", true);
    }

    TSteuer& m_t;
    bool m_anker = true;
    QString m_html;
    bool m_offen = false;
};

} // namespace

QString abschnittDesKnotens(const QString& nodePath)
{
    static const QString oben = QStringLiteral("STEUER[M]\\");
    if (!nodePath.startsWith(oben, Qt::CaseInsensitive))
        return QString();
    const QString teil = nodePath.mid(oben.size()).toUpper();
    for (const char* t : kTeile)
        if (teil == QLatin1String(t))
            return teil;
    return QString();
}

void waehleAbschnitt(const QString& abschnitt) { gewaehlt() = abschnitt; }

QString gewaehlterAbschnitt() { return gewaehlt(); }

QString detailtext()
{
    ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    TSteuer* t = zs ? zs->SteuerBerechnung(true) : nullptr;
    if (!t || t->getVar(QStringLiteral("Berechnet"), QString(), true)->toInt() != 1)
        return QString();
    QString html;
    const int art = t->Grunddaten().getVeranlagungsart();
    if (art == 4 && t->MultiSteuerPtr[3] && t->MultiSteuerPtr[4]) {
        html += Detailtext(*t->MultiSteuerPtr[3], true)
                    .html(QStringLiteral("Berechnung im Detail: Einzelveranlagung der steuerpflichtigen Person"), 0, 0, true);
        // The spouse's computation holds the spouse's incomes as person 1.
        html += Detailtext(*t->MultiSteuerPtr[4], false)
                    .html(QStringLiteral("Berechnung im Detail: Einzelveranlagung des Ehegatten"), 1, 1, true);
    } else {
        html += Detailtext(*t, true).html(QStringLiteral("Berechnung im Detail"), 0, art == 2 ? 1 : 0, art == 2);
    }
    html += QStringLiteral("<p style=\"margin-top:10px;\"><b>Nicht berücksichtigt</b></p>");
    const QStringList offen = kx_nichtBeruecksichtigtTexte(ProjektIndex::activeIndex());
    if (offen.isEmpty()) {
        html += QStringLiteral("<p>Alle Angaben des Falls sind in die Berechnung eingegangen.</p>");
    } else {
        // One paragraph of lines, made in one go: the rich text takes a list
        // item by item, each insertion costing as much as the list before it.
        QStringList zeilen;
        zeilen.reserve(offen.size());
        for (const QString& o : offen)
            zeilen << QStringLiteral("• ") + o.toHtmlEscaped();
        html += QStringLiteral("<p style=\"margin-left:8px;\">") + zeilen.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    }
    return html;
}

QString ergebnistext()
{
    ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!zs || !fall || !zs->SteuerBerechnung(true))
        return QString();
    steuerjahrDesFalls();
    QFile file(QStringLiteral(":/quon/steuerberechnung_ergebnis.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString vorlage = QString::fromUtf8(file.readAll());
    // The lines of the previous year show only when the case keeps its
    // result (from the takeover of last year's case).
    const int jahr = fall->getSteuerjahr() ? fall->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    if (!kx_vorjahresergebnis(fall, jahr - 1, QStringLiteral("ZahlungErstattungAbschlusszahlung"))) {
        QStringList zeilen = vorlage.split(QLatin1Char('\n'));
        zeilen.erase(std::remove_if(zeilen.begin(), zeilen.end(),
                                    [](const QString& z) { return z.contains(QLatin1String("$GETVORJAHR(")); }),
                     zeilen.end());
        vorlage = zeilen.join(QLatin1Char('\n'));
    }
    // The example of next year's prepayments only where prepayments would
    // be set (§37(5): 400 € a year at least), and marked as an example.
    ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    TSteuer* t = zeige ? zeige->SteuerBerechnung(true) : nullptr;
    const bool vorauszahlung =
        t && t->euro(QStringLiteral("EStVorausberechnung.BemessungsgrundlageVorauszahlungESt")).cents() > 0;
    vorlage.replace(QStringLiteral("$GETVORAUSZAHLUNGHINT"),
                    vorauszahlung ? QStringLiteral("<h4>Beispiel: mögliche Vorauszahlungen für $Y(1)</h4>$GETVORAUSZAHLUNGHINT")
                                  : QString());
    parseStruct ps(fall);
    return kx_macroPlain(kx_replaceMacroText(vorlage, &ps, nullptr)) + detailtext();
}

void updateErgebnistext(FormularApp* viewer)
{
    if (!viewer)
        return;
    bool rechnung = false;
    bool nurRechnung = !viewer->getLastPages().isEmpty();
    for (const Identifikator& id : viewer->getLastPages()) {
        // The income-tax result, not above the wage-tax sheet (also form 2553).
        const bool ergebnis = id.getFormNr() == 2553 && id.getName() != kx_lohnsteuerBlattPfad();
        rechnung = rechnung || ergebnis;
        nurRechnung = nurRechnung && ergebnis;
    }
    auto* text = viewer->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis"));
    // The computation's page has no fields of its own: its result takes the
    // page's room instead of an empty form below it.
    auto* seiten = viewer->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (seiten)
        seiten->setVisible(!(rechnung && nurRechnung));
    if (!rechnung) {
        if (text)
            text->hide();
        return;
    }
    if (!text) {
        auto* layout = qobject_cast<QBoxLayout*>(viewer->layout());
        if (!layout)
            return;
        text = new QTextBrowser(viewer);
        text->setObjectName(QStringLiteral("steuerergebnis"));
        text->setOpenLinks(false);
        // Words break only between them and at their joints (the table of
        // prepayments squeezed its headings and labels letter by letter).
        text->setWordWrapMode(QTextOption::WordWrap);
        // The narrow page keeps its room for the table's columns.
        text->document()->setDocumentMargin(2);
        // The text fits the width; the layout's rounding of a table may
        // leave a pixel over, never worth a scroll bar.
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Between the title and the steps.
        layout->insertWidget(1, text);
    }
    // An amount's span keeps it on one line, as the report texts mean it (the
    // rich text keeps a cell's lines whole, not a span's); a label may wrap.
    QString html = ergebnistext();
    // The page beside the navigation is narrow, and with the details below
    // the result it scrolls: the tables' columns stand closer than in a
    // printout, so that the table of prepayments fits beside the scroll bar.
    html.replace(QLatin1String("padding-right:20px;"), QLatin1String("padding-right:8px;"))
        .replace(QLatin1String("padding-right:10px;"), QLatin1String("padding-right:5px;"));
    static const QRegularExpression amountCell(QStringLiteral("<td style=\"([^\"]*)\"><span style=\"whitespace-nowrap\">"));
    html.replace(amountCell, QStringLiteral("<td style=\"\\1white-space:nowrap;\"><span>"));
    // Long compounds in the tables' cells ("Sondervorauszahlung") may break
    // at their joints, so that the table of prepayments fits the page's width.
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QString hyphened;
    int from = 0;
    for (auto it = cell.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        hyphened += html.midRef(from, m.capturedStart(1) - from) + kxSoftHyphens(m.captured(1));
        from = m.capturedEnd(1);
    }
    html = hyphened + html.midRef(from);
    text->setHtml(html.isEmpty() ? QStringLiteral("<p>Für diesen Fall liegt keine Steuerberechnung vor.</p>") : html);
    if (auto* layout = qobject_cast<QBoxLayout*>(viewer->layout()))
        layout->setStretchFactor(text, nurRechnung ? 1 : 0);
    text->show();
    // The part the navigation chose stands at the top (as far as the page
    // scrolls), the page itself at its top; once more when the page has
    // its size.
    const QString teil = gewaehlt();
    const auto zeige = [text, teil] {
        if (teil.isEmpty())
            text->verticalScrollBar()->setValue(0);
        else
            text->scrollToAnchor(teil);
    };
    zeige();
    QTimer::singleShot(0, text, zeige);
}

bool computeLohnsteuerActiveCase()
{
    ZeigeLohnsteuer* zl = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex());
    return zl && zl->LohnsteuerBerechnung();
}

Identifikator* lohnsteuerSeite()
{
    auto* id = new Identifikator(2553, 0, BESITZER_BEIDE, 1, 0);
    id->setName(kx_lohnsteuerBlattPfad());
    id->setTitel(QStringLiteral("Lohnsteuerberechnung"));
    return id;
}

} // namespace QuonTaxCalc

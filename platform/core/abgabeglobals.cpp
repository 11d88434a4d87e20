/*
 * Works out from a case's records whether an income-tax return has to be filed, until when, and
 * with which receipts. The helpers at the top read records without failing on missing ones;
 * lohndatenOf condenses one person's wages and pension into a Lohndaten. pflichtveranlagungGruende
 * turns these figures into a list of reasons, and an empty list means a voluntary return.
 * getAbgabefristSteuerwerte picks the deadline accordingly, and the text methods build on its
 * result. The year is the case's own, or the program's when the case has none.
 */
#include "abgabeglobals.h"

#include "rentenbesteuerung.h"

#include <platform/core/bescheidfrist.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/varlist.h>

#include <QList>
#include <QLocale>
#include <QPair>

#include <algorithm>
#include <cmath>

namespace KLT {

namespace {

const char* const kMann = "M";
const char* const kFrau = "F";

// The filled instances of a repeated record (employers, ...) of one person.
QList<DatenBase*> instancesOf(Steuer* fall, const QString& path)
{
    QList<DatenBase*> out;
    DatenBase* first = fall ? fall->GetDB(path) : nullptr;
    if (!first)
        return out;
    // A record without a parent list has no siblings to search and stands alone as the one
    // possible instance.
    const Varlist* parent = first->getParentList();
    if (!parent) {
        if (!first->isAllEmpty())
            out << first;
        return out;
    }
    for (Varlist* sibling : parent->getChildlist()) {
        auto* db = dynamic_cast<DatenBase*>(sibling);
        // The parent's list may hold other records and the other person's, so both the name and
        // the person must match; empty instances are left out.
        if (db && db->getName() == first->getName() && db->key().person == first->key().person && !db->isAllEmpty())
            out << db;
    }
    return out;
}

// A missing record and a missing field both give an empty value, so callers can pass the result of
// GetDB on unchecked.
DatenTyp valueOf(const DatenBase* db, const char* name)
{
    const Variable* v = db ? db->getVar(QString::fromLatin1(name)) : nullptr;
    return v ? v->value() : DatenTyp();
}

// Text that is no number counts as 0, so one bad field does not spoil a sum.
double amountOf(const DatenBase* db, const char* name)
{
    bool ok = false;
    const double d = valueOf(db, name).toDouble(&ok);
    return ok ? d : 0.0;
}

bool filled(Steuer* fall, const QString& path)
{
    const DatenBase* db = fall ? fall->GetDB(path) : nullptr;
    return db && !db->isAllEmpty();
}

// Puts the person's letter into the pattern: "Lst_[%1]\Lst0001_" with "F" becomes
// "Lst_[F]\Lst0001_".
QString pathOf(const char* pattern, const char* person)
{
    return QString::fromLatin1(pattern).arg(QLatin1String(person));
}

// The case's own modes decide; when it has none, the project's current ones do. No mode at all
// counts as an income-tax case.
bool isIncomeTaxCase(const Steuer* fall)
{
    const quint32 modi = fall->getModi() != 0 ? fall->getModi() : quint32(Project::getCurrentModi());
    return modi == 0 || (modi & EST_MODUL) != 0;
}

// What the records show of one person's employment.
struct Lohndaten {
    double arbeitslohn = 0;
    bool mehrereArbeitgeberGleichzeitig = false;
    int steuerklasse = 0;
    double freibetrag = 0;
    // In euros, after the lump sum is taken off; lohndatenOf computes it in cents.
    double renteSteuerpflichtig = 0;
};

// Needs a case that is not null, which the callers check first. Wages are summed over the person's
// employers; tax class, allowance and pension come from one record each and stay 0 when it is
// missing.
Lohndaten lohndatenOf(Steuer* fall, const char* person, int jahr)
{
    Lohndaten l;
    const QDate jahresbeginn(jahr, 1, 1);
    const QDate jahresende(jahr, 12, 31);
    QList<QPair<QDate, QDate>> zeiten;
    for (DatenBase* db : instancesOf(fall, pathOf("Ad_[%1]\\Sts0000_\\Sts0003_", person))) {
        l.arbeitslohn += amountOf(db, "Bruttoarbeitslohn");
        bool ok = false;
        QDate von = valueOf(db, "BeschaeftigtVon").toZDate(&ok).toQDate();
        // A missing start or end is filled up to the whole year, so an employer without dates
        // overlaps with each other employer of that year.
        if (!ok || !von.isValid())
            von = jahresbeginn;
        ok = false;
        QDate bis = valueOf(db, "BeschaeftigtBis").toZDate(&ok).toQDate();
        if (!ok || !bis.isValid())
            bis = jahresende;
        zeiten.append({von, bis});
    }
    // Compares each pair of periods, with both end days included: January to 30 June and 1 July to
    // December do not overlap, but a second job that starts on 30 June does.
    for (int i = 0; i < zeiten.size(); ++i)
        for (int j = i + 1; j < zeiten.size(); ++j)
            if (zeiten[i].first <= zeiten[j].second && zeiten[j].first <= zeiten[i].second)
                l.mehrereArbeitgeberGleichzeitig = true;
    if (const DatenBase* lst = fall->GetDB(pathOf("Lst_[%1]\\Lst0001_", person))) {
        l.steuerklasse = valueOf(lst, "lst1_Steuerklasse").toInt();
        l.freibetrag = amountOf(lst, "lst1_Freibetrag");
    }
    if (const DatenBase* r = fall->GetDB(pathOf("R_[%1]\\R0001_", person))) {
        // Whole cents keep binary fractions out of the pension computation: 1234.56 becomes
        // 123456. Negative amounts become 0.
        auto cents = [r](const char* name) { return qint64(std::llround(std::max(0.0, amountOf(r, name)) * 100)); };
        const qint64 betrag = cents("Rentenbetrag");
        if (betrag > 0) {
            // The taxed part as the computation takes it (the exempt part
            // fixed in the year after the start), less the lump sum for work
            // expenses (§9a Satz 1 Nr. 3 EStG).
            const Rentenbesteuerung::Rententeil rt = Rentenbesteuerung::rententeil(
                betrag, valueOf(r, "Rentenbeginn").toInt(), jahr, cents("Rentenanpassungsbetrag"),
                cents("ErsterVollerJahresbetrag"));
            l.renteSteuerpflichtig = double(rt.stpfl - Rentenbesteuerung::werbungskostenPauschbetrag(rt.stpfl)) / 100.0;
        }
    }
    return l;
}

// Basic allowance (§32a(1) EStG) of a year; later years keep the last one known.
double grundfreibetrag(int jahr)
{
    static const QList<QPair<int, double>> table = {{2016, 8652}, {2017, 8820}, {2018, 9000}, {2019, 9168},
                                                    {2020, 9408}, {2021, 9744}, {2022, 10347}, {2023, 10908},
                                                    {2024, 11784}};
    // The last row not later than the year wins, so the rows must stay in ascending order. A year
    // before 2016 gets the first row's value.
    double value = table.first().second;
    for (const auto& row : table)
        if (row.first <= jahr)
            value = row.second;
    return value;
}

// The wage limit of §46(2) Nr. 4 EStG for single and joint assessment.
QPair<double, double> freibetragsGrenze(int jahr)
{
    if (jahr <= 2017)
        return {11000, 20900};
    if (jahr == 2018)
        return {11400, 21650};
    if (jahr == 2019)
        return {11600, 22050};
    return {11900, 22600};
}

QString euro(double amount)
{
    // German grouping without decimals: 11784 becomes "11.784".
    return QLocale(QLocale::German, QLocale::Germany).toString(amount, 'f', 0);
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Returns the date itself when it is a working day, otherwise the next one. An invalid date ends
// the loop at once and comes back unchanged.
QDate AbgabeGlobals::naechsterWerktag(const QDate& date, int bundesland)
{
    QDate d = date;
    while (d.isValid() && global::kx_isKeinWerktag(d, bundesland))
        d = d.addDays(1);
    return d;
}

// Finds the raw deadline by year and by whether an adviser takes part, then moves it to a working
// day. A year of 0 or less gives an invalid date, which callers take as no deadline.
QDate AbgabeGlobals::abgabefrist(int steuerjahr, bool beraten, int bundesland)
{
    if (steuerjahr <= 0)
        return QDate();
    QDate frist;
    if (steuerjahr < 2018) {
        // For 2016 this gives 31 May 2017, or 31 December 2017 with an adviser.
        frist = beraten ? QDate(steuerjahr + 1, 12, 31) : QDate(steuerjahr + 1, 5, 31);
    } else {
        // Art. 97 §36(3) EGAO: the extended deadlines of the years 2019 to 2024.
        struct Row { int jahr; QDate ohne; QDate mit; };
        static const Row rows[] = {
            {2019, QDate(2020, 7, 31), QDate(2021, 8, 31)},  {2020, QDate(2021, 10, 31), QDate(2022, 8, 31)},
            {2021, QDate(2022, 10, 31), QDate(2023, 8, 31)}, {2022, QDate(2023, 9, 30), QDate(2024, 7, 31)},
            {2023, QDate(2024, 8, 31), QDate(2025, 5, 31)},  {2024, QDate(2025, 7, 31), QDate(2026, 4, 30)},
        };
        for (const Row& r : rows)
            if (r.jahr == steuerjahr)
                frist = beraten ? r.mit : r.ohne;
        // A date still invalid means that the table has no row for the year, as for 2018 and from
        // 2025 on.
        if (!frist.isValid()) {
            // The last day of February is reached as the day before 1 March, which takes care of
            // leap years: 2018 gives 29 February 2020, 2025 gives 28 February 2027.
            frist = beraten ? QDate(steuerjahr + 2, 3, 1).addDays(-1) : QDate(steuerjahr + 1, 7, 31);
        }
    }
    // The state matters because holidays differ: 31 October 2021, the date for 2020, was a Sunday,
    // and the Monday after it was All Saints' Day, a holiday in some states only.
    return naechsterWerktag(frist, bundesland);
}

// The end of the fourth year after the tax year, so 31 December 2024 for 2020; a year of 0 or less
// gives an invalid date.
QDate AbgabeGlobals::antragsfrist(int steuerjahr)
{
    return steuerjahr > 0 ? QDate(steuerjahr + 4, 12, 31) : QDate();
}

// One of three marks is enough: the one in the taxpayer's record, or the one for either spouse in
// the record Ad0060_. Missing records count as not marked.
bool AbgabeGlobals::istBeraten(ProjektIndex index)
{
    Steuer* fall = GetSteuerPtr(index);
    if (!fall)
        return false;
    const DatenBase* stpfl = fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"));
    const DatenBase* vollmacht = fall->GetDB(QStringLiteral("Ad_[M]\\Ad0060_"));
    return valueOf(stpfl, "aa1_MitwirkungBerater").toBool() || valueOf(vollmacht, "ad60_MitwirkungStpfl").toBool()
        || valueOf(vollmacht, "ad60_MitwirkungEhegatte").toBool();
}

bool AbgabeGlobals::hatGewinneinkuenfte(ProjektIndex index, BesitzerType besitzer)
{
    Steuer* fall = GetSteuerPtr(index);
    if (!fall)
        return false;
    // This mode settles the question by itself, whatever the records hold.
    if (fall->getModi() & EUE)
        return true;
    const bool mann = besitzer != BESITZER_EHEGATTE;
    // BESITZER_KEINER is treated like BESITZER_BEIDE: the plants of both persons are looked at.
    const bool frau = besitzer == BESITZER_EHEGATTE || besitzer == BESITZER_BEIDE || besitzer == BESITZER_KEINER;
    // The business records are kept for the couple; a plant is the person's.
    for (const char* path : {"Ge_[M]\\Ge0001_", "Fb_[M]\\Fb0001_", "Lf_[M]\\Lf0001_"})
        if (filled(fall, QString::fromLatin1(path)))
            return true;
    return (mann && filled(fall, pathOf("G_[%1]\\Pv0001_", kMann))) || (frau && filled(fall, pathOf("G_[%1]\\Pv0001_", kFrau)));
}

double AbgabeGlobals::spendenNachweisgrenze(int steuerjahr)
{
    return steuerjahr >= 2020 ? 300.0 : 200.0;
}

bool AbgabeGlobals::belegeNotwendig(ProjektIndex index, BesitzerType besitzer)
{
    return !belege(index, besitzer).isEmpty();
}

// Donations and extraordinary expenses are judged for the case as a whole; besitzer only narrows
// the proofs of disability of the first two persons.
QStringList AbgabeGlobals::belege(ProjektIndex index, BesitzerType besitzer)
{
    QStringList belege;
    Steuer* fall = GetSteuerPtr(index);
    if (!fall)
        return belege;
    const int jahr = fall->getSteuerjahr() > 0 ? fall->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    const DatenBase* sonder = fall->GetDB(QStringLiteral("So_[M]\\So0001_"));
    // Both kinds of donation are added before the comparison, and the limit itself is still free:
    // for 2020, 200 and 100 need no receipt, 200 and 101 do.
    if (amountOf(sonder, "Spenden") + amountOf(sonder, "Parteispenden") > spendenNachweisgrenze(jahr))
        belege << QStringLiteral("Zuwendungsbestätigungen (über %1 €)")
                      .arg(int(spendenNachweisgrenze(jahr)));
    if (amountOf(fall->GetDB(QStringLiteral("Ab_[M]\\Ab0001_")), "Aufwendungen") > 0)
        belege << QStringLiteral("Nachweise: außergewöhnliche Belastungen");
    const PersonenList* pn = PN(index);
    if (!pn)
        return belege;
    auto behindert = [pn](int i) {
        const Person* p = pn->getPerson(i);
        return p && p->getGradBehinderung() > 0;
    };
    auto nachweis = [pn](int i) {
        const Person* p = pn->getPerson(i);
        const QString name = p ? p->getVorname().trimmed() : QString();
        return name.isEmpty() ? QStringLiteral("Nachweis der Behinderung")
                              : QStringLiteral("Nachweis der Behinderung (%1)").arg(name);
    };
    // Index 0 is the taxpayer and 1 the spouse, who is passed over unless the taxpayer is married.
    if (besitzer != BESITZER_EHEGATTE && behindert(0))
        belege << nachweis(0);
    if (besitzer != BESITZER_STPFL && pn->getStpflVerheiratet() && behindert(1))
        belege << nachweis(1);
    // The persons from index 2 on are listed for each besitzer. The loop ends at the first index
    // without a person.
    for (int i = 2; pn->getPerson(i); ++i)
        if (behindert(i))
            belege << nachweis(i);
    return belege;
}

// Each person's own mark counts; for another besitzer than the taxpayer or the spouse, either mark
// is enough.
bool AbgabeGlobals::formularAnlagenNotwendig(ProjektIndex index, BesitzerType besitzer)
{
    Steuer* fall = GetSteuerPtr(index);
    const DatenBase* vollmacht = fall ? fall->GetDB(QStringLiteral("Ad_[M]\\Ad0060_")) : nullptr;
    return (besitzer != BESITZER_EHEGATTE && valueOf(vollmacht, "ad60_MitwirkungStpfl").toBool())
        || (besitzer != BESITZER_STPFL && valueOf(vollmacht, "ad60_MitwirkungEhegatte").toBool());
}

// Collects each reason that applies, not just the first. The list is empty too when there is no
// case or it is no income-tax case, so callers that must tell this from a voluntary return have to
// check the case themselves.
QStringList AbgabeGlobals::pflichtveranlagungGruende(ProjektIndex index)
{
    QStringList gruende;
    Steuer* fall = GetSteuerPtr(index);
    if (!fall || !isIncomeTaxCase(fall))
        return gruende;
    const int jahr = fall->getSteuerjahr() > 0 ? fall->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    PersonenList* pn = PN(index);
    const bool paar = pn && pn->beideEintragenFuerAbgabe();
    // Joint assessment is narrower than a couple: both may be entered for the return and still be
    // assessed separately.
    const bool zusammen = paar && pn->isStpflVeranlagung_Abgabe(PersonenList::ZUSAMMENVERANLAGUNG);

    QList<Lohndaten> personen{lohndatenOf(fall, kMann, jahr)};
    if (paar)
        personen << lohndatenOf(fall, kFrau, jahr);

    double arbeitslohn = 0, rente = 0, freibetrag = 0;
    // beideLohn can be true only with two persons, and one of them without wages clears it for
    // good in the loop.
    bool mehrere = false, klasse56 = false, beideLohn = personen.size() == 2;
    for (const Lohndaten& l : personen) {
        arbeitslohn += l.arbeitslohn;
        rente += l.renteSteuerpflichtig;
        freibetrag += l.freibetrag;
        // Class VI counts like a second employer even when only one is recorded, but a tax class
        // without wages counts for nothing.
        mehrere = mehrere || l.mehrereArbeitgeberGleichzeitig || (l.arbeitslohn > 0 && l.steuerklasse == 6);
        klasse56 = klasse56 || (l.arbeitslohn > 0 && (l.steuerklasse == 5 || l.steuerklasse == 6));
        beideLohn = beideLohn && l.arbeitslohn > 0;
    }
    const bool gewinn = hatGewinneinkuenfte(index, paar ? BESITZER_BEIDE : BESITZER_STPFL);

    if (gewinn)
        gruende << QStringLiteral("Sie haben Gewinneinkünfte (Gewerbebetrieb, selbständige Arbeit oder Land- und "
                                  "Forstwirtschaft). Die Erklärung ist abzugeben und elektronisch zu übermitteln "
                                  "(§ 25 Abs. 3 und 4 EStG).");
    // With wages, the separate conditions for employees apply; without them the pension is
    // measured against the basic allowance, unless business income already makes the return due.
    if (arbeitslohn > 0) {
        // The pensions of both persons are added first; exactly 410 euros is not yet a reason.
        if (rente > 410)
            gruende << QStringLiteral("Ihre Einkünfte, von denen keine Lohnsteuer einbehalten wurde (zum Beispiel "
                                      "Renten), betragen mehr als 410 Euro (§ 46 Abs. 2 Nr. 1 EStG).");
        if (mehrere)
            gruende << QStringLiteral("Sie haben Arbeitslohn von mehreren Arbeitgebern gleichzeitig oder nach der "
                                      "Steuerklasse VI bezogen (§ 46 Abs. 2 Nr. 2 EStG).");
        if (zusammen && beideLohn && klasse56)
            gruende << QStringLiteral("Sie werden zusammen veranlagt, beide haben Arbeitslohn bezogen und einer von "
                                      "Ihnen wurde nach der Steuerklasse V oder VI besteuert "
                                      "(§ 46 Abs. 2 Nr. 3a EStG).");
        const QPair<double, double> grenze = freibetragsGrenze(jahr);
        const double limit = paar ? grenze.second : grenze.first;
        if (freibetrag > 0 && arbeitslohn > limit)
            gruende << QStringLiteral("Beim Lohnsteuerabzug wurde ein Freibetrag berücksichtigt, und der Arbeitslohn "
                                      "übersteigt %1 Euro (§ 46 Abs. 2 Nr. 4 EStG).")
                           .arg(euro(limit));
    } else if (!gewinn) {
        // Doubled for joint assessment: for 2023 that is 10908 for one person and 21816 for two.
        const double limit = grundfreibetrag(jahr) * (zusammen ? 2 : 1);
        if (rente > limit)
            gruende << QStringLiteral("Der Gesamtbetrag Ihrer Einkünfte übersteigt den Grundfreibetrag von %1 Euro "
                                      "(§ 25 Abs. 3 EStG, § 56 EStDV).")
                           .arg(euro(limit));
    }
    return gruende;
}

bool AbgabeGlobals::getAbgabefristSteuerwerte(bool& pflichtveranlagung, QStringList& gruende, bool& beraten,
                                              QDate& frist, bool& abgelaufen)
{
    // All results are reset first, so a caller that gets false finds no values from an earlier
    // call.
    pflichtveranlagung = false;
    gruende.clear();
    beraten = false;
    frist = QDate();
    abgelaufen = false;
    const ProjektIndex index = ProjektIndex::activeIndex();
    Steuer* fall = GetSteuerPtr(index);
    if (!fall || !isIncomeTaxCase(fall))
        return false;
    const int jahr = fall->getSteuerjahr() > 0 ? fall->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    gruende = pflichtveranlagungGruende(index);
    PersonenList* pn = PN(index);
    pflichtveranlagung = !gruende.isEmpty();
    beraten = istBeraten(index);
    // Holidays count where the tax office is.
    int land = pn ? pn->getFinanzamtbundesland(0) : 0;
    // A value outside 1 to 16 is no federal state. The state from getBundesland comes next, and 0
    // is passed on when that one is out of range too.
    if (land < 1 || land > 16)
        land = pn ? pn->getBundesland(0) : 0;
    if (land < 1 || land > 16)
        land = 0;
    // Only the obligatory deadline depends on the adviser and the state.
    frist = pflichtveranlagung ? abgabefrist(jahr, beraten, land) : antragsfrist(jahr);
    // The last day itself is still in time; the deadline has passed from the day after.
    abgelaufen = frist.isValid() && frist < DateHelper::today().toQDate();
    return frist.isValid();
}

bool AbgabeGlobals::showAbgabefristText(AbgabefristTextLocation location)
{
    bool pflicht = false, beraten = false, abgelaufen = false;
    QStringList gruende;
    QDate frist;
    if (!getAbgabefristSteuerwerte(pflicht, gruende, beraten, frist, abgelaufen))
        return false;
    // A voluntary deadline is shown at the location Abgeben alone, an obligatory one at each
    // location.
    return location == Abgeben || pflicht;
}

// Fills title and text whenever a deadline can be worked out; whether the location should show
// them is for showAbgabefristText to say.
bool AbgabeGlobals::getAbgabefristText(AbgabefristTextLocation location, QString& title, QString& text)
{
    title.clear();
    text.clear();
    bool pflicht = false, beraten = false, abgelaufen = false;
    QStringList gruende;
    QDate frist;
    if (!getAbgabefristSteuerwerte(pflicht, gruende, beraten, frist, abgelaufen))
        return false;
    const Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
    // The case needs no null check here: getAbgabefristSteuerwerte gives true only when the active
    // index has one.
    const QString jahr = QString::number(fall->getSteuerjahr() > 0 ? fall->getSteuerjahr() : GlobalInst::instance().getSteuerjahr());
    const QString datum = dateText(frist);
    if (!pflicht) {
        title = QStringLiteral("Freiwillige Abgabe bis %1").arg(datum);
        text = QStringLiteral("<p>Nach den bisherigen Angaben sind Sie nicht zur Abgabe verpflichtet. Eine freiwillige "
                              "Einkommensteuererklärung %1 können Sie bis zum %2 abgeben (§ 46 Abs. 2 Nr. 8 EStG).</p>")
                   .arg(jahr, datum);
        return true;
    }
    if (abgelaufen) {
        title = QStringLiteral("Abgabefrist abgelaufen");
        text = QStringLiteral("<p>Die Frist zur Abgabe der Einkommensteuererklärung %1 ist am %2 abgelaufen. Geben Sie "
                              "die Erklärung so bald wie möglich ab: Das Finanzamt kann einen Verspätungszuschlag "
                              "festsetzen (§ 152 AO).</p>")
                   .arg(jahr, datum);
    } else {
        title = QStringLiteral("Abgabefrist: %1").arg(datum);
        text = QStringLiteral("<p>Sie sind verpflichtet, die Einkommensteuererklärung %1 bis zum %2 abzugeben "
                              "(§ 149 AO).</p>")
                   .arg(jahr, datum);
        // The note explains a later date, so it appears only while the deadline is still running.
        if (beraten)
            text += QStringLiteral("<p>Weil ein Angehöriger der steuerberatenden Berufe mitwirkt, gilt die "
                                   "verlängerte Frist.</p>");
    }
    Q_UNUSED(location)  // both locations show the same text
    return true;
}

bool AbgabeGlobals::getPflichtveranlagungGruende(QString& text)
{
    text.clear();
    const QStringList gruende = pflichtveranlagungGruende(ProjektIndex::activeIndex());
    if (gruende.isEmpty())
        return false;
    text = QStringLiteral("<p>Sie sind zur Abgabe der Einkommensteuererklärung verpflichtet:</p><ul>");
    // The reasons are plain text and the result is HTML, hence the escaping.
    for (const QString& g : gruende)
        text += QStringLiteral("<li>") + g.toHtmlEscaped() + QStringLiteral("</li>");
    text += QStringLiteral("</ul>");
    return true;
}

// True only for an income-tax case with wages, without business income and without a filled record
// among those checked below.
bool AbgabeGlobals::est1vMoeglich(ProjektIndex index)
{
    Steuer* fall = GetSteuerPtr(index);
    // Asked for both persons, so a plant of the spouse rules the form out even when only the
    // taxpayer is entered.
    if (!fall || !isIncomeTaxCase(fall) || hatGewinneinkuenfte(index, BESITZER_BEIDE))
        return false;
    const int jahr = fall->getSteuerjahr() > 0 ? fall->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    PersonenList* pn = PN(index);
    double arbeitslohn = lohndatenOf(fall, kMann, jahr).arbeitslohn;
    // The spouse's wages count only when both are entered for the return; the records below are
    // checked for both persons in either case.
    if (pn && pn->beideEintragenFuerAbgabe())
        arbeitslohn += lohndatenOf(fall, kFrau, jahr).arbeitslohn;
    if (arbeitslohn <= 0)
        return false;
    // The simplified form has no place for these.
    for (const char* path : {"Kap_[%1]\\Kap0001_", "R_[%1]\\R0001_", "Re_[%1]\\Re0001_"})
        if (filled(fall, pathOf(path, kMann)) || filled(fall, pathOf(path, kFrau)))
            return false;
    // The capital-income lines of the annex are kept for the couple.
    for (const char* path : {"Kv_[M]\\Kv10u11_", "Kv_[M]\\Kv0013_"})
        if (filled(fall, QString::fromLatin1(path)))
            return false;
    const DatenBase* feststellung = fall->GetDB(QStringLiteral("Gef_[M]"));
    // A missing record and an empty one are the same here: neither stands in the way.
    return !feststellung || feststellung->isAllEmpty();
}

} // namespace KLT

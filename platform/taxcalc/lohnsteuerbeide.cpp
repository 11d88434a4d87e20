/*
 * Reads the wage entries of the taxpayer and the spouse from the case, computes wage tax and
 * contributions for each, and puts the results on a sheet of the case. ZeigeLohnsteuer fills one
 * LohnEingabe per person; LohnsteuerBeide runs the wage-tax computation on them and keeps the
 * results as a tree of variables with one branch per person and totals at the top. schreibeBlatt
 * then copies that tree onto the sheet. A text built from the year and the inputs decides whether
 * a request is answered from the last result. A map holds one ZeigeLohnsteuer per project slot.
 */
#include "lohnsteuerbeide.h"

#include "tarif.h"

#include <platform/core/datenbase.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The first path segment must stay the record that schreibeBlatt flags as not to be saved.
const char* const kBlatt = "Stb_\\Lst2553_";
// Indexed by person number. The name is a prefix in the result tree and a suffix on the sheet:
// Stpfl\Lohnsteuer becomes Lohnsteuer_Stpfl.
const char* const kPersonen[2] = {"Stpfl", "Ehegatte"};

// Keyed by project slot; the map owns the objects. As a local static it is built on the first
// call.
std::map<int, std::unique_ptr<ZeigeLohnsteuer>>& rechnungen()
{
    static std::map<int, std::unique_ptr<ZeigeLohnsteuer>> s;
    return s;
}

// Null when there is no case, no such record or no such variable, so callers test the pointer or
// pass it on to text().
const Variable* feld(Steuer* fall, const QString& record, const char* name)
{
    DatenBase* db = fall ? fall->GetDB(record) : nullptr;
    return db ? db->getVar(QString::fromLatin1(name)) : nullptr;
}

// A missing variable reads like an empty field, which versicherung() in turn takes as statutory.
QString text(const Variable* v)
{
    return v ? v->value().toQString().trimmed() : QString();
}

// Insurance kind of the form set: "gesetzlich", "privat", "keine" (or their
// numbers 1, 2, 0); empty is statutory.
int versicherung(const Variable* v, int privat)
{
    const QString t = text(v).toLower();
    if (t.isEmpty() || t.startsWith(QLatin1Char('g')) || t == QLatin1String("1"))
        return KLT::Lohnberechnung::KVGesetzlich;
    // The caller says what private means: health insurance passes its private kind, pension
    // insurance passes none.
    if (t.startsWith(QLatin1Char('p')) || t == QLatin1String("2"))
        return privat;
    // Everything else ends here, including 0, 3 and unknown words.
    return KLT::Lohnberechnung::KVKeine;
}

void setze(Varlist* list, const char* name, const DatenTyp& value)
{
    list->getVar(QString::fromLatin1(name), QString(), true)->setValue(value);
}

// Fingerprint of one person's inputs. A field of LohnEingabe that influences the result must
// appear here, or a change to it alone would bring back the old result from
// LohnsteuerBerechnung().
QString standText(const LohnEingabe& e)
{
    // Each arg() fills the lowest marker left, so the calls must stay in this order. The spaces
    // keep neighbouring numbers apart: 1 and 23 differ from 12 and 3.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13")
        .arg(int(e.vorhanden))
        .arg(e.steuerklasse)
        .arg(e.zeitraum)
        .arg(e.brutto.cents())
        .arg(e.freibetrag.cents())
        .arg(e.kinderfreibetraegeHalbe)
        .arg(int(e.kinderPV))
        .arg(e.kvArt)
        .arg(e.rvArt)
        .arg(e.kirchensteuerSatz)
        .arg(e.kvZusatzbeitrag)
        .arg(e.pkpv.cents())
        .arg(int(e.sachsen));
}

// Replaces the sheet with the results in beide. Writing it must not make an unchanged case look
// changed, so the mark for unsaved changes is restored at the end.
void schreibeBlatt(Steuer* fall, const LohnsteuerBeide& beide)
{
    const bool warMarkiert = fall->SichernNoetig();
    // The old sheet goes first, so that the values of a spouse who is no longer there, or an old
    // Hinweis, do not survive.
    if (DatenBase* alt = fall->GetDB(QString::fromLatin1(kBlatt)))
        DatenBase::release(alt);
    DatenBase* blatt = fall->GetDB(QString::fromLatin1(kBlatt), true, true, false);
    if (blatt) {
        // Computed anew from the case: the sheet never goes into the file.
        if (DatenBase* top = fall->GetDB(QStringLiteral("Stb_")))
            top->setFlags(top->getFlags() | DatenBase::FlagNichtSichern);
        // getVar() is not const; the cast serves reading only.
        auto& b = const_cast<LohnsteuerBeide&>(beide);
        setze(blatt, "Jahr", b.getJahr());
        if (!beide.fehler().isEmpty())
            setze(blatt, "Hinweis", beide.fehler());
        // Without a spouse the sheet gets no variables ending in _Ehegatte.
        const int personen = beide.hatEhegatte() ? 2 : 1;
        for (int p = 0; p < personen; ++p) {
            const QString person = QString::fromLatin1(kPersonen[p]);
            for (const QString& name : LohnsteuerBeide::personenVariablen()) {
                const Variable* v = b.getVar(person + QLatin1Char('\\') + name);
                blatt->getVar(name + QLatin1Char('_') + person, QString(), true)->setValue(v ? v->value() : DatenTyp());
            }
        }
        // These totals are dereferenced without a test, so the list may hold only names that
        // berechne() sums up.
        for (const char* summe : {"Lohnsteuer", "Solidaritaetszuschlag", "Kirchensteuer", "Ermaessigung", "Nettolohn"})
            blatt->getVar(QString::fromLatin1(summe), QString(), true)
                ->setValue(b.getVar(QString::fromLatin1(summe))->value());
    }
    // Only a mark that was clear before is cleared; changes the user has yet to save keep theirs.
    if (!warMarkiert)
        fall->ClearSichernNoetig();
}

} // namespace

LohnsteuerBeide::LohnsteuerBeide() : Varlist(QStringLiteral("Lohnsteuerberechnung")) {}

// Accepts a dot as well as a backslash between path parts, so Stpfl.Lohnsteuer and
// Stpfl\Lohnsteuer reach the same variable.
Variable* LohnsteuerBeide::getVar(const QString& name, const QString& path, bool create)
{
    QString n = name;
    n.replace(QLatin1Char('.'), QLatin1Char('\\'));
    QString p = path;
    p.replace(QLatin1Char('.'), QLatin1Char('\\'));
    return Varlist::getVar(n, p, create);
}

// The names schreibeBlatt copies for each person. They must match those set in rechnePerson(): a
// result missing here never reaches the sheet, and a name not set there arrives as an empty value.
const QStringList& LohnsteuerBeide::personenVariablen()
{
    static const QStringList names = {
        QStringLiteral("Steuerklasse"),
        QStringLiteral("Lohnzahlungszeitraum"),
        QStringLiteral("Bruttolohn"),
        QStringLiteral("Jahresarbeitslohn"),
        QStringLiteral("Freibetrag"),
        QStringLiteral("Kinderfreibetraege"),
        QStringLiteral("Krankenversicherung"),
        QStringLiteral("KVZusatzbeitragssatz"),
        QStringLiteral("PrivateKVPVMonat"),
        QStringLiteral("Rentenversicherung"),
        QStringLiteral("PflegeversicherungSachsen"),
        QStringLiteral("ArbeitnehmerPauschbetrag"),
        QStringLiteral("Sonderausgabenpauschbetrag"),
        QStringLiteral("Entlastungsbetrag"),
        QStringLiteral("VorsorgepauschaleRV"),
        QStringLiteral("VorsorgepauschaleKVPV"),
        QStringLiteral("Mindestvorsorgepauschale"),
        QStringLiteral("Vorsorgepauschale"),
        QStringLiteral("ZuVersteuernderJahresbetrag"),
        QStringLiteral("LohnsteuerJahr"),
        QStringLiteral("Lohnsteuer"),
        QStringLiteral("Solidaritaetszuschlag"),
        QStringLiteral("Kirchensteuer"),
        QStringLiteral("LohnsteuerOhneFreibetrag"),
        QStringLiteral("Ermaessigung"),
        QStringLiteral("RVBeitrag"),
        QStringLiteral("AVBeitrag"),
        QStringLiteral("KVBeitrag"),
        QStringLiteral("PVBeitrag"),
        QStringLiteral("Nettolohn"),
    };
    return names;
}

// Computes one person twice, with and without the allowance, and stores inputs and results under
// the person's branch. The variables are created even when the computation refuses the input; its
// results are then 0.
void LohnsteuerBeide::rechnePerson(const QString& person, int jahr, const LohnEingabe& e)
{
    auto lohn = [&](const EuroType& freibetrag) {
        // Only the switch for the reduced health rate is left at its default, off, so the health
        // contribution uses the general rate.
        KLT::Lohnberechnung l;
        l.setBrutto(e.brutto);
        l.setSteuerklasse(e.steuerklasse);
        l.setJahr(jahr);
        l.setLohnzahlungszeitraum(e.zeitraum);
        l.setKVTyp(e.kvArt);
        // The form has one health insurance kind; care insurance follows it, as unemployment
        // insurance follows pension insurance below.
        l.setPVTyp(e.kvArt);
        l.setKVZusatzbeitrag(e.kvZusatzbeitrag);
        l.setPKPV(e.pkpv);
        l.setRVTyp(e.rvArt);
        l.setAVTyp(e.rvArt);
        l.setPVSachsen(e.sachsen);
        l.setPVKinderErzogen(e.kinderPV);
        l.setFreibetragJahr(freibetrag);
        l.setKinderfreibetraegeHalbe(e.kinderfreibetraegeHalbe);
        l.setKirchensteuerSatz(e.kirchensteuerSatz);
        // The first message stays: a failure of the taxpayer is not overwritten by one of the
        // spouse.
        if (!l.rechnung() && m_fehler.isEmpty())
            m_fehler = l.fehler();
        return l;
    };
    const KLT::Lohnberechnung mit = lohn(e.freibetrag);
    const KLT::Lohnberechnung ohne = lohn(EuroType::fromCents(0));
    auto v = [&](const char* name, const DatenTyp& value) {
        getVar(person + QLatin1Char('\\') + QString::fromLatin1(name), QString(), true)->setValue(value);
    };
    v("Steuerklasse", e.steuerklasse);
    v("Lohnzahlungszeitraum", e.zeitraum);
    // An amount that was not entered is stored as 0, not as an empty value.
    v("Bruttolohn", e.brutto.isNull() ? EuroType::fromCents(0) : e.brutto);
    v("Jahresarbeitslohn", mit.getJahresarbeitslohn());
    v("Freibetrag", e.freibetrag.isNull() ? EuroType::fromCents(0) : e.freibetrag);
    // Back from halves to the number: 3 becomes 1.5.
    v("Kinderfreibetraege", e.kinderfreibetraegeHalbe / 2.0);
    // Indexed by the KVArt value, so the order must follow that enum; the clamp keeps the index
    // inside the table.
    static const char* const kv[] = {"keine", "gesetzlich", "privat mit Arbeitgeberzuschuss", "privat"};
    v("Krankenversicherung", QString::fromUtf8(kv[std::clamp(e.kvArt, 0, 3)]));
    // The rate the computation took: the entered one or the year's average.
    v("KVZusatzbeitragssatz", e.kvArt == KLT::Lohnberechnung::KVGesetzlich
                                  ? DatenTyp(EuroType::fromCents(e.kvZusatzbeitrag >= 0 ? e.kvZusatzbeitrag
                                                                                        : KLT::Lohnberechnung::durchschnittlicherZusatzbeitrag(jahr)))
                                  : DatenTyp());
    v("PrivateKVPVMonat", e.pkpv.isNull() ? EuroType::fromCents(0) : e.pkpv);
    // The same for RVArt, 0 to 2.
    static const char* const rv[] = {"keine", "gesetzlich (West)", "gesetzlich (Ost)"};
    v("Rentenversicherung", QString::fromUtf8(rv[std::clamp(e.rvArt, 0, 2)]));
    v("PflegeversicherungSachsen", QString::fromUtf8(e.sachsen ? "ja" : "nein"));
    v("ArbeitnehmerPauschbetrag", mit.getArbeitnehmerPauschbetrag());
    v("Sonderausgabenpauschbetrag", mit.getSonderausgabenPauschbetrag());
    v("Entlastungsbetrag", mit.getEntlastungsbetrag());
    v("VorsorgepauschaleRV", mit.getVorsorgeRV());
    v("VorsorgepauschaleKVPV", mit.getVorsorgeKVPV());
    v("Mindestvorsorgepauschale", mit.getMindestvorsorge());
    v("Vorsorgepauschale", mit.getVorsorgepauschale());
    v("ZuVersteuernderJahresbetrag", mit.getZuVersteuern());
    v("LohnsteuerJahr", mit.getLohnsteuerJahr());
    v("Lohnsteuer", mit.getLohnsteuerLaufend());
    v("Solidaritaetszuschlag", mit.getSolidaritaetszuschlag());
    v("Kirchensteuer", mit.getKirchensteuer());
    v("LohnsteuerOhneFreibetrag", ohne.getLohnsteuerLaufend());
    // What the allowance saves in the period: wage tax, surcharge, church tax.
    const EuroType summeMit = mit.getLohnsteuerLaufend() + mit.getSolidaritaetszuschlag() + mit.getKirchensteuer();
    // Same three taxes as in summeMit; a tax added to one sum must be added to the other.
    const EuroType summeOhne = ohne.getLohnsteuerLaufend() + ohne.getSolidaritaetszuschlag() + ohne.getKirchensteuer();
    v("Ermaessigung", summeOhne - summeMit);
    v("RVBeitrag", mit.getRVBeitrag());
    v("AVBeitrag", mit.getAVBeitrag());
    v("KVBeitrag", mit.getKVBeitrag());
    v("PVBeitrag", mit.getPVBeitrag());
    v("Nettolohn", mit.getNetto());
}

// Rebuilds the whole tree from nothing, so no value of an earlier run, such as a former spouse's,
// remains. Pointers to its variables do not outlive the call.
void LohnsteuerBeide::berechne(int jahr, const LohnEingabe& stpfl, const LohnEingabe& ehegatte)
{
    removeAllChildren();
    // Loops over a copy of the list because removeVar() changes the original.
    for (Variable* var : std::vector<Variable*>(variables()))
        removeVar(var->getName(), var->getIndex());
    // Must come before rechnePerson(), which only fills an empty message.
    m_fehler.clear();
    m_jahr = jahr;
    m_ehegatte = ehegatte.vorhanden;
    rechnePerson(QString::fromLatin1(kPersonen[0]), jahr, stpfl);
    if (m_ehegatte)
        rechnePerson(QString::fromLatin1(kPersonen[1]), jahr, ehegatte);
    for (const char* summe : {"Lohnsteuer", "Solidaritaetszuschlag", "Kirchensteuer", "Ermaessigung", "Nettolohn"}) {
        EuroType s = EuroType::fromCents(0);
        // The variables exist even after a refused computation, which adds 0 to the total.
        for (int p = 0; p < (m_ehegatte ? 2 : 1); ++p)
            s += getVar(QString::fromLatin1(kPersonen[p]) + QLatin1Char('\\') + QString::fromLatin1(summe))->toEuro();
        getVar(QString::fromLatin1(summe), QString(), true)->setValue(s);
    }
}

QString kx_lohnsteuerBlattPfad()
{
    return QString::fromLatin1(kBlatt);
}

// Any number other than 0 means the spouse.
QString kx_lohnsteuerDatensatz(int person)
{
    return person == 0 ? QStringLiteral("Lst_[M]\\Lst0001_") : QStringLiteral("Lst_[F]\\Lst0001_");
}

// Gathers one person's inputs from the case. Numbers and choices left empty mostly keep the
// defaults of LohnEingabe; unreadable ones become values that the computation refuses.
LohnEingabe ZeigeLohnsteuer::eingabe(int person) const
{
    LohnEingabe e;
    Steuer* fall = GetSteuerPtr(m_slot);
    if (!fall)
        return e;
    const QString record = kx_lohnsteuerDatensatz(person);
    const DatenBase* db = fall->GetDB(record);
    // A record with only empty fields counts as absent. For the spouse this decides whether
    // anything is computed; the taxpayer is computed regardless.
    e.vorhanden = db && !db->isAllEmpty();
    auto f = [&](const char* name) { return feld(fall, record, name); };
    bool ok = false;
    if (const Variable* v = f("lst1_Steuerklasse"); v && !v->isNull()) {
        const int k = v->toInt(&ok);
        // A text that is no number is no class: the computation logs it and answers 0.
        e.steuerklasse = ok ? k : 0;
    }
    if (const Variable* v = f("lst1_Zeitraum"); v && !v->isNull()) {
        const int z = v->toInt(&ok);
        // 0 is no payment period, so rechnung() refuses it.
        e.zeitraum = ok ? z : 0;
    }
    if (const Variable* v = f("lst1_Bruttolohn"))
        e.brutto = v->toEuro();
    if (const Variable* v = f("lst1_Freibetrag"))
        e.freibetrag = v->toEuro();
    if (const Variable* v = f("lst1_Kinderfreibetraege"); v && !v->isNull()) {
        // 0.5 steps; the text form "1,5" reads as money text.
        const qint64 halbe = (v->toEuro().cents() * 2 + 50) / 100;
        // 1,5 is read as 150 cents, and (300 + 50) / 100 gives 3 halves. A negative entry counts
        // as none.
        e.kinderfreibetraegeHalbe = int(std::max<qint64>(0, halbe));
    }
    if (const Variable* v = f("lst1_KinderPV"); v && !v->isNull())
        e.kinderPV = v->toBool();
    // Health insurance: 1 statutory, 2 private, 3 none, 4 private with the
    // employer's subsidy; pension insurance: 1 statutory (west), 4 statutory
    // by the east ceiling, else none.
    const QString kvText = text(f("lst1_KVArt"));
    // 4 must be caught first, since versicherung() would turn it into no insurance.
    e.kvArt = kvText == QLatin1String("4") ? KLT::Lohnberechnung::KVPrivatMitZuschuss
                                          : versicherung(f("lst1_KVArt"), KLT::Lohnberechnung::KVPrivat);
    const QString rvText = text(f("lst1_RVArt"));
    // versicherung() answers in KVArt values, hence the comparison with KVGesetzlich. An empty
    // field means statutory (west).
    e.rvArt = rvText == QLatin1String("4") ? KLT::Lohnberechnung::RVGesetzlichOst
              : versicherung(f("lst1_RVArt"), KLT::Lohnberechnung::RVKeine) == KLT::Lohnberechnung::KVGesetzlich
                  ? KLT::Lohnberechnung::RVGesetzlich
                  : KLT::Lohnberechnung::RVKeine;
    if (const Variable* v = f("lst1_KVZusatzbeitrag"); v && !v->isNull()) {
        // Percent with two decimals ("1,10"); read like money text.
        const qint64 satz = v->toEuro().cents();
        // 1,10 gives 110, that is 1.10 %. The cap is 100 %; a negative entry becomes -1, which
        // selects the year's average rate.
        e.kvZusatzbeitrag = satz >= 0 ? int(std::min<qint64>(satz, 10000)) : -1;
    }
    if (const Variable* v = f("lst1_PKPV"))
        e.pkpv = v->toEuro();
    // Saxony's care rates: by the state of the taxpayer's address, else by
    // the postal code.
    {
        // Read from the taxpayer's address for both persons. The postal code counts only while the
        // state is empty.
        const QString land = text(feld(fall, QStringLiteral("Aa_[M]\\Aa0001_"), "aa1_Bundesland"));
        e.sachsen = land.isEmpty() ? Tarif::istSachsenPLZ(text(feld(fall, QStringLiteral("Aa_[M]\\Aa0001_"), "aa1_PLZ")))
                                   : land == QLatin1String("13");
    }
    // Church tax by religion and state; the spouse's data sit in Aa0006_.
    const QString aa = person == 0 ? QStringLiteral("Aa_[M]\\Aa0001_") : QStringLiteral("Aa_[M]\\Aa0006_");
    const char* religion = person == 0 ? "aa1_Religion" : "aa6_Religion";
    const char* plzFeld = person == 0 ? "aa1_PLZ" : "aa6_PLZ";
    if (Tarif::istKirchenmitglied(text(feld(fall, aa, religion)))) {
        QString plz = text(feld(fall, aa, plzFeld));
        // A spouse without a postal code of their own takes the taxpayer's.
        if (plz.isEmpty())
            plz = text(feld(fall, QStringLiteral("Aa_[M]\\Aa0001_"), "aa1_PLZ"));
        e.kirchensteuerSatz = Tarif::kirchensteuerSatz(Tarif::bundeslandAusPLZ(plz));
    }
    return e;
}

// Returns the current results, computing them only when needed; null without a case. The object
// belongs to this ZeigeLohnsteuer and is reused by later runs, which replace its contents.
LohnsteuerBeide* ZeigeLohnsteuer::LohnsteuerBerechnung()
{
    Steuer* fall = GetSteuerPtr(m_slot);
    if (!fall) {
        m_beide.reset();
        return nullptr;
    }
    // A case without a year is computed for 2018.
    const int jahr = fall->getSteuerjahr() ? fall->getSteuerjahr() : 2018;
    const LohnEingabe stpfl = eingabe(0);
    const LohnEingabe ehegatte = eingabe(1);
    const QString stand = QString::number(jahr) + QLatin1Char('|') + standText(stpfl) + QLatin1Char('|')
                          + standText(ehegatte);
    // Forms ask for many variables in a row: compute only when an input changed
    // or the sheet is gone.
    if (m_beide && stand == m_stand && fall->GetDB(QString::fromLatin1(kBlatt)))
        return m_beide.get();
    if (!m_beide)
        m_beide = std::make_unique<LohnsteuerBeide>();
    // Kept for refused input too, so the same bad entry is not computed and logged again on each
    // request while the sheet exists.
    m_stand = stand;
    m_beide->berechne(jahr, stpfl, ehegatte);
    // Counts real computations, not answers from the kept result.
    ++m_runs;
    schreibeBlatt(fall, *m_beide);
    return m_beide.get();
}

namespace KLT {
namespace global {

// Returns the slot's calculator, creating it on first use; null for an invalid index. With neu the
// old one is destroyed, and pointers to it or its results become invalid.
ZeigeLohnsteuer* getLohnsteuerberechnungPtr_global(bool neu, ProjektIndex index)
{
    if (!index.isValid())
        return nullptr;
    // For a new slot this inserts an empty entry, which the next test fills.
    auto& entry = rechnungen()[index.slot()];
    if (!entry || neu)
        entry = std::make_unique<ZeigeLohnsteuer>(index);
    return entry.get();
}

// Destroys every calculator; no pointer obtained from them may be used afterwards.
void deleteAllLohnsteuerberechnungen()
{
    rechnungen().clear();
}

} // namespace global
} // namespace KLT

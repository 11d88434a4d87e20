/*
 * Sets the tax office's assessment against the program's own computation, figure by figure, and
 * keeps the result in check records below the person's Bds003_ table. One static list says which
 * figures exist, where each is read from and how a difference is judged. readDaten makes the
 * records and fills the program side, and the paper figures too for source 1, while
 * readSteuerbescheid fills the office side from the ELSTER assessment. calcDeltaSteuer then
 * derives difference and status, so it has to run after both sides are filled. CreateViews gathers
 * the names of all tables into the list that the later loops walk, and objections and original
 * values are exchanged by variable name.
 */
#include "bescheidtabellen.h"

#include "bescheidanzeige.h"

#include <platform/core/datenbaseregistry.h>
#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterbds.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <cstdlib>

namespace {

// These objects exist for their constructors, which run during static initialisation and register
// each class under its prefix. The prefixes are the ones used in object paths, such as "Bdw_{1}"
// in readDaten.
kxAddDatenBaseBuildList regBdw("Bdw_", &kxDatenBaseBuild<TBescheidWerte>::create,
                               &kxDatenBaseBuild<TBescheidWerte>::construct, &kxDatenBaseBuild<TBescheidWerte>::size);
kxAddDatenBaseBuildList reg3("Bds003_", &kxDatenBaseBuild<Bds003_>::create, &kxDatenBaseBuild<Bds003_>::construct,
                             &kxDatenBaseBuild<Bds003_>::size);
kxAddDatenBaseBuildList reg4("Bds004_", &kxDatenBaseBuild<Bds004_>::create, &kxDatenBaseBuild<Bds004_>::construct,
                             &kxDatenBaseBuild<Bds004_>::size);
kxAddDatenBaseBuildList reg5("Bds005_", &kxDatenBaseBuild<Bds005_>::create, &kxDatenBaseBuild<Bds005_>::construct,
                             &kxDatenBaseBuild<Bds005_>::size);
kxAddDatenBaseBuildList reg6("Bds006_", &kxDatenBaseBuild<Bds006_>::create, &kxDatenBaseBuild<Bds006_>::construct,
                             &kxDatenBaseBuild<Bds006_>::size);
kxAddDatenBaseBuildList reg7("Bds007_", &kxDatenBaseBuild<Bds007_>::create, &kxDatenBaseBuild<Bds007_>::construct,
                             &kxDatenBaseBuild<Bds007_>::size);
kxAddDatenBaseBuildList reg8("Bds008_", &kxDatenBaseBuild<Bds008_>::create, &kxDatenBaseBuild<Bds008_>::construct,
                             &kxDatenBaseBuild<Bds008_>::size);

// The list's display texts hold umlauts, so they are read as UTF-8. Null, as in rows without a
// paper field, gives an empty string.
QString qs(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

// Drives the reading, display and comparison of the figures. The favourable column is the sign of
// a good difference, office minus program: -1 for a tax, where less is better, and +1 for the
// refund. A limit of 1000 cents is 10.00 euros. readDaten numbers the records by a row's position
// among the rows of its table, so Kirchensteuer, third for Bds006_, belongs to "Bdw_{3}", and
// moving or inserting rows shifts these numbers.
const QList<BescheidVariable>& kx_bescheidVariablen()
{
    // table, name, assessment key, computation variable, paper field, favourable, slight up to (cents), text
    static const QList<BescheidVariable> table = {
        {"Bds004_", "SummeDerEinkuenfte", "SummeDerEinkuenfte", "SummeDerEinkuenfte", nullptr, -1, 10000,
         "Summe der Einkünfte"},
        {"Bds005_", "ZuVersteuerndesEinkommen", "ZuVersteuerndesEinkommen", "ZuVersteuerndesEinkommen",
         "ZuVersteuerndesEinkommen", -1, 10000, "Zu versteuerndes Einkommen"},
        {"Bds006_", "FestzusetzendeEinkommensteuer", "FestzusetzendeEinkommensteuer", "FestzusetzendeEinkommensteuer",
         "Einkommensteuer", -1, 1000, "Festgesetzte Einkommensteuer"},
        {"Bds006_", "Solidaritaetszuschlag", "Solidaritaetszuschlag", "Solidaritaetszuschlag",
         "Solidaritaetszuschlag", -1, 1000, "Solidaritätszuschlag"},
        {"Bds006_", "Kirchensteuer", "Kirchensteuer", "Kirchensteuer", "Kirchensteuer", -1, 1000, "Kirchensteuer"},
        {"Bds007_", "ZahlungErstattungAbschlusszahlung", "ZahlungErstattungAbschlusszahlung",
         "ZahlungErstattungAbschlusszahlung", nullptr, +1, 1000, "Erstattung (+) oder Nachzahlung (-)"},
        {"Bds008_", "Steuerjahr_INT", "Jahr", "Steuerjahr", nullptr, 0, 0, "Steuerjahr"},
    };
    return table;
}

// The pointer refers into the static list, so callers may keep it and must not delete it. An
// unknown name gives null.
const BescheidVariable* kx_bescheidVariable(const QString& name)
{
    for (const BescheidVariable& v : kx_bescheidVariablen())
        if (name == QLatin1String(v.name))
            return &v;
    return nullptr;
}

int kx_bescheidStatus(const EuroType& differenz, int guenstig, qint64 relevanzCent)
{
    const qint64 d = differenz.cents();
    if (d == 0)
        return TBescheidWerte::KeineAbweichung;
    // The limit itself still counts as slight, which matches the strict "greater than" for
    // relevance in calcDeltaSteuer.
    const bool gering = std::llabs(d) <= relevanzCent;
    // The difference is favourable when its sign matches guenstig. A tax 5.00 lower gives d = -500
    // with guenstig -1: both are negative, and with a limit of 1000 the result is ZuGunstenGering.
    // With guenstig 0 a difference is never favourable.
    const bool gunst = guenstig != 0 && (d > 0) == (guenstig > 0);
    if (gunst)
        return gering ? TBescheidWerte::ZuGunstenGering : TBescheidWerte::ZuGunsten;
    return gering ? TBescheidWerte::ZuUngunstenGering : TBescheidWerte::ZuUngunsten;
}

// ---------------------------------------------------------------- TBescheidWerte

void TBescheidWerte::set(const char* field, const DatenTyp& value)
{
    getVar(QString::fromLatin1(field), QString(), true)->setValue(value);
}

QString TBescheidWerte::text(const char* field) const
{
    const Variable* v = getVar(QString::fromLatin1(field));
    return v ? v->toQString() : QString();
}

// A variable that is missing and one that holds null both give the caller's absent value, so
// absent should be a number that cannot be mistaken for a real one.
int TBescheidWerte::zahl(const char* field, int absent) const
{
    const Variable* v = getVar(QString::fromLatin1(field));
    return v && !v->isNull() ? v->toInt() : absent;
}

// An unset amount comes back as null rather than zero, so callers can tell "no figure" from a
// figure of 0.
EuroType TBescheidWerte::euro(const char* field) const
{
    const Variable* v = getVar(QString::fromLatin1(field));
    return v && !v->isNull() ? v->toEuro() : EuroType::null();
}

// ---------------------------------------------------------------- tables

TBescheidWerte* BdsTabelle_::eigeneWerte(const QString& name) const
{
    for (DatenBase* child : GetChildlist())
        if (auto* w = dynamic_cast<TBescheidWerte*>(child))
            if (w->name() == name)
                return w;
    return nullptr;
}

void BdsTabelle_::updateAfterLoadingCorrection()
{
    // The name list is not stored: it follows the records read back.
    m_namen.clear();
    for (DatenBase* child : GetChildlist())
        if (auto* w = dynamic_cast<TBescheidWerte*>(child))
            m_namen << w->name();
    // Only the Bds003_ table holds the combined name list, so only there is it built again from
    // the names just collected.
    if (auto* bds = dynamic_cast<Bds003_*>(this))
        bds->CreateViews(true);
}

// An owner other than BESITZER_EHEGATTE gets the first path.
QString Bds003_::pfad(int besitzer)
{
    return besitzer == BESITZER_EHEGATTE ? QStringLiteral("Losst_[M]\\Bds003_[1](1)")
                                         : QStringLiteral("Losst_[M]\\Bds003_[0]");
}

const QStringList& Bds003_::unterTabellen()
{
    static const QStringList names{QStringLiteral("Bds004_"), QStringLiteral("Bds005_"), QStringLiteral("Bds006_"),
                                   QStringLiteral("Bds007_"), QStringLiteral("Bds008_")};
    return names;
}

bool Bds003_::existBescheid(const DatenBase* caseRoot, int besitzer)
{
    if (!caseRoot)
        return false;
    // The ELSTER list takes a non-const reference, hence the cast. A current number of 0 or more
    // means an assessment is there.
    DatenBase* root = const_cast<DatenBase*>(caseRoot);
    if (ElsterBDSListe_(*root, besitzer == BESITZER_EHEGATTE ? 1 : 0).GetAktuellerBescheidNr() >= 0)
        return true;
    // Without an ELSTER assessment, a date in the person's table is what counts as having one.
    // Figures without a date are not enough.
    const DatenBase* table = caseRoot->findDB(pfad(besitzer));
    const Variable* datum = table ? table->getVar(QStringLiteral("Bescheiddatum")) : nullptr;
    return datum && !datum->isNull() && !datum->toQString().isEmpty();
}

QStringList Bds003_::alleVariablenNamen() const
{
    // The combined list from CreateViews comes first, then the table's own names. Because a filled
    // list is returned as it stands, CreateViews must run again after readDaten has changed the
    // names of a sub-table.
    if (!m_alle.isEmpty())
        return m_alle;
    if (!m_namen.isEmpty())
        return m_namen;
    // A table read back from a case file has no name lists yet: its check
    // records name themselves (the marks of a saved check must not be lost).
    QStringList namen;
    auto sammeln = [&namen](const DatenBase* table) {
        for (DatenBase* child : table->GetChildlist())
            if (auto* w = dynamic_cast<TBescheidWerte*>(child))
                namen << w->name();
    };
    sammeln(this);
    for (const QString& sub : unterTabellen())
        if (const DatenBase* t = const_cast<Bds003_*>(this)->GetDB(sub))
            sammeln(t);
    return namen;
}

// The table's own records take precedence over those of the sub-tables, which are searched in the
// order of unterTabellen. Null means no record has been made for the name, and the callers skip
// it.
TBescheidWerte* Bds003_::getWerte(const QString& name) const
{
    if (TBescheidWerte* w = eigeneWerte(name))
        return w;
    for (const QString& sub : unterTabellen())
        if (auto* t = dynamic_cast<BdsTabelle_*>(const_cast<Bds003_*>(this)->GetDB(sub)))
            if (TBescheidWerte* w = t->eigeneWerte(name))
                return w;
    return nullptr;
}

namespace {
// Counterparts of zahl, text and set for plain data objects that are not check records.
int intVar(const DatenBase* r, const char* name, int absent = 0)
{
    const Variable* v = r->getVar(QString::fromLatin1(name));
    return v && !v->isNull() ? v->toInt() : absent;
}
QString textVar(const DatenBase* r, const char* name)
{
    const Variable* v = r->getVar(QString::fromLatin1(name));
    return v ? v->toQString() : QString();
}
void setVar(DatenBase* r, const char* name, const DatenTyp& value)
{
    r->getVar(QString::fromLatin1(name), QString(), true)->setValue(value);
}
} // namespace

bool kx_zeigeElsterBescheid(DatenBase& caseRoot, int personIndex)
{
    // The assessment is fetched before the table, so a person without one does not get an empty
    // table.
    const ElsterBDS bds = ElsterBDSListe_(caseRoot, personIndex).GetAktuellerBescheid();
    if (bds.isEmpty())
        return false;
    DatenBase* table = caseRoot.GetDB(Bds003_::pfad(personIndex == 1 ? BESITZER_EHEGATTE : BESITZER_STPFL), true, true, true, false);
    if (!table)
        return false;
    const ElsterAPI::SteuerbescheidData& d = bds.getData();
    setVar(table, "Lesemodus", 2);
    if (d.bescheiddatum.isValid())
        setVar(table, "Bescheiddatum", DatenTyp(d.bescheiddatum));
    for (const BescheidVariable& def : kx_bescheidVariablen()) {
        // Rows without a paper field have no place on the page.
        if (!def.manuell)
            continue;
        bool ok = false;
        // The assessment gives amounts as whole cents in text form, so "123456" becomes 1,234.56
        // euros. Empty or unreadable text clears ok, and the field then keeps what it held.
        const qint64 cents = d.wert(qs(def.bescheid)).trimmed().toLongLong(&ok);
        if (ok)
            setVar(table, def.manuell, DatenTyp(EuroType::fromCents(cents)));
    }
    return true;
}

// Mode, sender and letter texts live as variables of the table, not as members. A missing number
// reads as 0 and a missing text as empty.
int Bds003_::getLesemodus() const { return intVar(this, "Lesemodus"); }
void Bds003_::setLesemodus(int mode) { setVar(this, "Lesemodus", mode); }
int Bds003_::getAbsender() const { return intVar(this, "Absender"); }
void Bds003_::setAbsender(int sender) { setVar(this, "Absender", sender); }
QString Bds003_::getBriefkopf() const { return textVar(this, "Briefkopf"); }
void Bds003_::setBriefkopf(const QString& text) { setVar(this, "Briefkopf", text); }
QString Bds003_::getEinleitung() const { return textVar(this, "Einleitung"); }
void Bds003_::setEinleitung(const QString& text) { setVar(this, "Einleitung", text); }
QString Bds003_::getGrussformel() const { return textVar(this, "Grussformel"); }
void Bds003_::setGrussformel(const QString& text) { setVar(this, "Grussformel", text); }

const TSteuer* Bds003_::steuer() const
{
    // A computation already set on the table takes precedence over the search through the project
    // slots.
    if (m_steuer)
        return m_steuer;
    const DatenBase* root = GetRootPtr();
    for (int slot = 0; slot < ProjektIndex::SlotCount; ++slot) {
        // The slot is recognised by pointer: its case must be the very root this table hangs
        // under. If no slot holds it, the result is null and readDaten goes on without program
        // amounts.
        if (GetSteuerPtr(slot) != root)
            continue;
        ZeigeSteuer* zeige = ProjektIndex(slot).getSteuerberechnungPtr();
        TSteuer* t = zeige ? zeige->SteuerBerechnung(true) : nullptr;
        // For this assessment type each person has a computation of their own, entry 4 for person
        // 1 and entry 3 otherwise. If that entry is empty, the common computation is returned.
        if (t && t->Grunddaten().getVeranlagungsart() == 4) {
            if (TSteuer* einzeln = t->MultiSteuerPtr[personIndex() == 1 ? 4 : 3])
                return einzeln;
        }
        return t;
    }
    return nullptr;
}

// Makes or refreshes the records of one table from the rows whose table name is its class name,
// and lists their names in namen. The paper figures are read from this object, not from tabelle.
// The steps build on each other: program values first, then the reset, then the paper figures,
// then the copy of the original values.
void Bds003_::readDaten(int source, BdsTabelle_* tabelle, QStringList& namen, bool neu, bool ersterLauf)
{
    if (!tabelle)
        return;
    const TSteuer* t = steuer();
    const Steuer* fall = dynamic_cast<const Steuer*>(GetRootPtr());
    // The case's own tax year wins; if it is 0 or the root is not a Steuer, the program's year is
    // used.
    const int jahr = fall && fall->getSteuerjahr() ? fall->getSteuerjahr() : GlobalInst::instance().getSteuerjahr_4(0);
    namen.clear();
    int nummer = 0;
    for (const BescheidVariable& def : kx_bescheidVariablen()) {
        if (tabelle->getClassName() != QLatin1String(def.tabelle))
            continue;
        // Counted before the record is looked up, so a row keeps its number even when its record
        // cannot be made.
        ++nummer;
        const QString name = qs(def.name);
        // An existing record is found by name first; the numbered path is used only when there is
        // none.
        TBescheidWerte* w = tabelle->eigeneWerte(name);
        if (!w)
            w = dynamic_cast<TBescheidWerte*>(tabelle->GetDB(QStringLiteral("Bdw_{%1}").arg(nummer), true, true, true));
        if (!w)
            continue;
        w->set("Name", name);
        w->set("Anzeigetext", qs(def.anzeige));
        w->set("Dialogschluessel", name);
        if (w->isZahl()) {
            // The tax year is the one number the program side supplies here; other number records
            // get 0.
            w->set("ProgrammZahl", name == QLatin1String("Steuerjahr_INT") ? jahr : 0);
        } else if (!w->isText()) {
            const EuroType wert = t ? t->euro(qs(def.steuer)) : EuroType::null();
            w->set("ProgrammBetrag", EuroType::fromCents(wert.cents()));
        }
        // A new check clears the office values together with the objection, its text, its position
        // and the read mark. To keep the objections, take them with getEinsprueche before and put
        // them back with setEinsprueche afterwards.
        if (neu) {
            w->set("AmtBetrag", DatenTyp());
            w->set("AmtZahl", DatenTyp());
            w->set("AmtText", DatenTyp());
            w->set("Vorhanden", 0);
            w->setEinspruch(TBescheidWerte::EinspruchNein);
            w->setGelesen(false);
            w->setEinspruchText(QString());
            w->setEinspruchPosition(-1);
        }
        // Has to follow the reset above, which would otherwise wipe the figures just read. An
        // empty paper field is stored as null with Vorhanden 0, so it is not compared as an amount
        // of zero.
        if (source == 1 && def.manuell) {
            const Variable* feld = getVar(qs(def.manuell));
            const bool da = feld && !feld->isNull() && !feld->toQString().isEmpty();
            w->set("AmtBetrag", da ? DatenTyp(feld->toEuro()) : DatenTyp());
            w->set("Vorhanden", da ? 1 : 0);
        }
        // Keeps the program's values of the first run, so that they can still be shown after later
        // runs have overwritten the program side.
        if (ersterLauf) {
            w->set("OrgBetrag", w->programmBetrag());
            w->set("OrgZahl", w->programmZahl());
            w->set("OrgText", w->programmText());
        }
        namen << name;
    }
}

// Fills only records that already exist, so readDaten must have run for the tables. False means
// there is no ELSTER assessment, and the records are then left as they were.
bool Bds003_::readSteuerbescheid()
{
    DatenBase* root = GetRootPtr();
    if (!root)
        return false;
    const ElsterBDS bds = ElsterBDSListe_(*root, personIndex()).GetAktuellerBescheid();
    if (bds.isEmpty())
        return false;
    const ElsterAPI::SteuerbescheidData& d = bds.getData();
    // The assessment page goes on listing it with its figures.
    kx_zeigeElsterBescheid(*root, personIndex());
    for (const BescheidVariable& def : kx_bescheidVariablen()) {
        TBescheidWerte* w = getWerte(qs(def.name));
        if (!w)
            continue;
        const QString key = qs(def.bescheid);
        if (w->isZahl()) {
            // The year is a member of the assessment data and not one of its keyed values, so it
            // is tested and read separately.
            const bool da = key == QLatin1String("Jahr") ? d.jahr > 0 : !d.wert(key).isEmpty();
            w->set("AmtZahl", da ? DatenTyp(key == QLatin1String("Jahr") ? d.jahr : d.wert(key).toInt()) : DatenTyp());
            w->set("Vorhanden", da ? 1 : 0);
        } else if (w->isText()) {
            const QString wert = d.wert(key);
            w->set("AmtText", wert);
            w->set("Vorhanden", wert.isEmpty() ? 0 : 1);
        } else {
            bool ok = false;
            // An amount of "0" counts as present, while a missing or unreadable one is stored as
            // null with Vorhanden 0.
            const qint64 cents = d.wert(key).trimmed().toLongLong(&ok);
            w->set("AmtBetrag", ok ? DatenTyp(EuroType::fromCents(cents)) : DatenTyp());
            w->set("Vorhanden", ok ? 1 : 0);
        }
    }
    return true;
}

void Bds003_::calcDeltaSteuer()
{
    for (const QString& name : alleVariablenNamen()) {
        TBescheidWerte* w = getWerte(name);
        const BescheidVariable* def = kx_bescheidVariable(name);
        if (!w || !def)
            continue;
        int status = TBescheidWerte::KeineAbweichung;
        // Without an office value there is nothing to compare: results of an earlier run are
        // cleared and the status stays KeineAbweichung.
        if (!w->isVorhanden()) {
            w->set("Differenz", DatenTyp());
            w->set("RelevanzBetrag", DatenTyp());
            w->set("RelevanzZahl", 0);
        } else if (w->isZahl() || w->isText()) {
            const bool anders = w->isZahl() ? w->amtZahl() != w->programmZahl() : w->amtText() != w->programmText();
            // Numbers and texts have no direction or limit, so any mismatch counts as
            // unfavourable.
            status = anders ? TBescheidWerte::ZuUngunsten : TBescheidWerte::KeineAbweichung;
            w->set("RelevanzZahl", anders ? 1 : 0);
        } else {
            // Office minus program, in cents to stay exact: 1,200.00 against 1,150.00 gives +5000,
            // which for a tax is unfavourable and above the limit of 1000.
            const EuroType diff = EuroType::fromCents(w->amtBetrag().cents() - w->programmBetrag().cents());
            status = kx_bescheidStatus(diff, def->guenstig, def->relevanzCent);
            w->set("Differenz", diff);
            const bool relevant = std::llabs(diff.cents()) > def->relevanzCent;
            // The relevant amount is stored without its sign, since the direction is already in
            // the status. Differences within the limit store null.
            w->set("RelevanzBetrag", relevant ? DatenTyp(EuroType::fromCents(std::llabs(diff.cents()))) : DatenTyp());
        }
        w->set("Status", status);
    }
}

void Bds003_::CreateViews(bool)
{
    // Starts from the table's own names, so a repeated call replaces the list instead of adding to
    // it.
    m_alle = m_namen;
    for (const QString& sub : unterTabellen())
        if (auto* t = dynamic_cast<BdsTabelle_*>(GetDB(sub)))
            m_alle << t->variablenNamen();
}

// Returns only records that carry something: an objection, a read mark or a text. A position alone
// does not get a record listed.
QList<TBescheidEinspruch> Bds003_::getEinsprueche() const
{
    QList<TBescheidEinspruch> out;
    for (const QString& name : alleVariablenNamen()) {
        const TBescheidWerte* w = getWerte(name);
        if (!w || (w->einspruch() == TBescheidWerte::EinspruchNein && !w->isGelesen() && w->einspruchText().isEmpty()))
            continue;
        out.append({name, w->einspruch(), w->isGelesen(), w->einspruchText(), w->einspruchPosition()});
    }
    return out;
}

// Restores by variable name. Entries without a record are dropped, and records not named in the
// list keep their state, so an earlier objection is not cleared by leaving it out.
void Bds003_::setEinsprueche(const QList<TBescheidEinspruch>& entries)
{
    for (const TBescheidEinspruch& e : entries) {
        TBescheidWerte* w = getWerte(e.variable);
        if (!w)
            continue;
        w->setEinspruch(e.einspruch);
        w->setGelesen(e.gelesen);
        w->setEinspruchText(e.text);
        w->setEinspruchPosition(e.position);
    }
}

QList<TBescheidOrgWerte> Bds003_::getOrgwerte() const
{
    QList<TBescheidOrgWerte> out;
    for (const QString& name : alleVariablenNamen())
        if (const TBescheidWerte* w = getWerte(name))
            if (w->getVar(QStringLiteral("OrgBetrag")) || w->getVar(QStringLiteral("OrgZahl")))
                out.append({name, w->orgBetrag(), w->orgZahl(), w->orgText()});
    return out;
}

// Writes the three values back as a set, which replaces those a first run of readDaten has stored.
void Bds003_::setOrgWerte(const QList<TBescheidOrgWerte>& values)
{
    for (const TBescheidOrgWerte& o : values) {
        TBescheidWerte* w = getWerte(o.variable);
        if (!w)
            continue;
        w->set("OrgBetrag", o.betrag);
        w->set("OrgZahl", o.zahl);
        w->set("OrgText", o.text);
    }
}

/*
 * Answers who the persons of a tax case are and which kinds of assessment are open to them. Index
 * 0 is the taxpayer, 1 the spouse and 2 upwards the children. Person objects hold only their list
 * and index and read the case's records on each call, so edits show at once. The marriage rules
 * meet in DarfVeranlagung: paarNach26 feeds it from the taxpayer's record, and the questions about
 * spouse data, assessment and filing build on that answer. PN hands out one list for each project
 * slot.
 */
#include "personenlist.h"

#include <platform/core/address.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>

#include <array>

namespace {

const QString kStpfl = QStringLiteral("Aa_[M]\\Aa0001_");
const QString kEhegatte = QStringLiteral("Aa_[M]\\Aa0006_");
const QString kKinder = QStringLiteral("Ki_[M]\\Ki0000_");
const QString kKind = QStringLiteral("Ki0001_");
const QString kFinanzamt = QStringLiteral("Ad_[M]\\Ad0031_");

// The field prefix of a person's record.
QString prefixOf(int index)
{
    if (index == 0)
        return QStringLiteral("aa1_");
    if (index == 1)
        return QStringLiteral("aa6_");
    // Every index from 2 on is a child; the children share the prefix because each has a record of
    // its own.
    return QStringLiteral("ki1_");
}

// A missing record and a missing variable both give an empty value, so callers convert the result
// without null checks.
DatenTyp valueIn(const DatenBase* record, const QString& name)
{
    if (!record)
        return DatenTyp();
    const Variable* var = record->getVar(name);
    return var ? var->value() : DatenTyp();
}

// True for divorced and widowed persons too, not just for existing marriages; getPerson uses it to
// keep showing a spouse whose data are already stored.
bool isCoupleStatus(int fs)
{
    return fs != PersonenList::LEDIG && fs != PersonenList::OHNE;
}

// The facts of §26 EStG the personal record holds.
struct Ehe {
    int familienstand = 0;
    // An invalid date means not stated and does not speak against the couple.
    zDate verheiratetSeit;
    // When set, it rules the couple out whatever the status.
    bool getrenntVorher = false;
    // Required for the separated statuses; for divorced and widowed ones it is optional and can
    // only move the last common day forward in the calendar to an earlier date.
    zDate getrenntSeit;
    zDate endeSeit;  // divorce or death of the spouse
    // Looked at only when the marriage has ended by divorce or death.
    bool wiederVerheiratet = false;
};

// Whether §26 EStG held on at least one day of the year: married (since the
// year's end at the latest), and on that day not permanently separated, not
// divorced and the spouse alive.
bool paar26(const Ehe& e, int jahr)
{
    const zDate beginn(1, 1, jahr);
    const zDate ende(31, 12, jahr);
    // For 2020 a wedding on 31 December 2020 passes and one on 1 January 2021 fails.
    if (e.verheiratetSeit.isValid() && e.verheiratetSeit > ende)
        return false;
    // The last day on which the couple lived together, as far as the record tells.
    zDate letzterTag = ende;
    switch (e.familienstand) {
    case PersonenList::VERHEIRATET:
    case PersonenList::PARTNERSCHAFT:
        // No end date is needed here: the couple still lives together, and the wedding date was
        // checked above.
        return !e.getrenntVorher;
    case PersonenList::GETRENNT:
    case PersonenList::LPS_GETRENNT:
        if (e.getrenntVorher || !e.getrenntSeit.isValid())
            return false;
        // Living apart from that day on: the day before is the last together.
        letzterTag = DateHelper::incDate(e.getrenntSeit, 0, 0, -1);
        break;
    case PersonenList::GESCHIEDEN:
    case PersonenList::LPS_AUFGEHOBEN:
        if (e.getrenntVorher || e.wiederVerheiratet || !e.endeSeit.isValid())
            return false;
        // The day of the divorce no longer counts. Divorced since 1 January 2020 gives 31 December
        // 2019 and fails for 2020; since 2 January 2020 gives 1 January and passes.
        letzterTag = DateHelper::incDate(e.endeSeit, 0, 0, -1);
        // An earlier separation ends the couple before the divorce does: separated since 10
        // November 2019 and divorced since 5 March 2020 gives 9 November 2019, so 2020 fails.
        if (e.getrenntSeit.isValid() && e.getrenntSeit <= letzterTag)
            letzterTag = DateHelper::incDate(e.getrenntSeit, 0, 0, -1);
        break;
    case PersonenList::VERWITWET:
    case PersonenList::LPS_VERWITWET:
        if (e.getrenntVorher || e.wiederVerheiratet || !e.endeSeit.isValid())
            return false;
        // The spouse was alive on the day of death.
        letzterTag = e.endeSeit;
        // A death on 3 January 2020 alone keeps 2020 open, but a separation up to that day moves
        // the last common day to the day before the separation.
        if (e.getrenntSeit.isValid() && e.getrenntSeit <= letzterTag)
            letzterTag = DateHelper::incDate(e.getrenntSeit, 0, 0, -1);
        break;
    default:
        return false;
    }
    // Catches dates that leave no common day, such as a wedding and a separation both on 5 May,
    // where the last common day would be 4 May.
    if (e.verheiratetSeit.isValid() && e.verheiratetSeit > letzterTag)
        return false;
    // Only the start of the year matters here. A last day after the year's end also passes, for
    // instance a separation in 2021 when 2020 is asked.
    return letzterTag >= beginn;
}

// Gives a bit mask. A couple in 2012 gets three kinds, in 2013 two; without a couple
// GRUNDVERANLAGUNG is the only one.
int moeglicheArten(bool paar, int jahr)
{
    if (!paar)
        return PersonenList::GRUNDVERANLAGUNG;
    int arten = PersonenList::ZUSAMMENVERANLAGUNG | PersonenList::BESONDEREVERANLAGUNG;
    if (jahr < 2013)
        arten |= PersonenList::GETRENNTEVERANLAGUNG;
    return arten;
}

} // namespace

// ---------------------------------------------------------------- Person

Person::Person(PersonenList* list, int index, QObject* parent) : QObject(parent), m_list(list), m_index(index) {}

BesitzerType Person::getBesitzer() const
{
    if (m_index == 0)
        return BESITZER_STPFL;
    if (m_index == 1)
        return BESITZER_EHEGATTE;
    // Children are no owners of data in the sense of BesitzerType.
    return BESITZER_KEINER;
}

DatenBase* Person::record() const
{
    return m_list && m_index >= 0 ? m_list->personRecord(m_index) : nullptr;
}

// The name comes without prefix: "Vorname" is read as "aa1_Vorname", "aa6_Vorname" or
// "ki1_Vorname", depending on the index.
DatenTyp Person::value(const char* name) const
{
    return valueIn(record(), prefixOf(m_index) + QLatin1String(name));
}

QString Person::field(const char* name) const
{
    return value(name).toQString().trimmed();
}

QString Person::getVorname() const
{
    return field("Vorname");
}

QString Person::getFirstVorname() const
{
    // "Anna Maria" gives "Anna"; a hyphenated name stays whole because only blanks separate.
    return getVorname().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

QString Person::getNachname() const
{
    return field("Name");
}

QString Person::getTitel() const
{
    return field("Titel");
}

zDate Person::getGebdat() const
{
    const DatenTyp v = value("Geburtsdatum");
    bool ok = false;
    const zDate d = v.toZDate(&ok);
    return ok ? d : zDate::badDate();
}

QString Person::getGebdatStr() const
{
    const zDate d = getGebdat();
    return d.isValid() ? DateHelper::getString(d, QString()) : QString();
}

int Person::getGeschlecht() const
{
    // The form of address tells the sex: 1 "Herr", 2 "Frau", 3 "keine Angabe".
    const int anrede = value("Anrede").toInt();
    // Anything but 1 and 2 becomes 0, which getGeschlechterKombination takes as unknown.
    return anrede == 1 || anrede == 2 ? anrede : 0;
}

int Person::getGradBehinderung() const
{
    return qMax(0, value("GradBehinderung").toInt());
}

// The argument is a bit mask, and one set mark among those asked for is enough; a mask of 0 gives
// false.
bool Person::isBehinderung(int mark) const
{
    static const std::array<std::pair<int, const char*>, 5> marks = {{
        {MerkzeichenH, "MerkzeichenH"},
        {MerkzeichenBl, "MerkzeichenBl"},
        {MerkzeichenTBl, "MerkzeichenTBl"},
        {MerkzeichenAG, "MerkzeichenaG"},
        {MerkzeichenG, "MerkzeichenG"},
    }};
    for (const auto& m : marks)
        if ((mark & m.first) && value(m.second).toBool())
            return true;
    return false;
}

QString Person::getIdNr() const
{
    QString id = field("IdentifikationsnummerString");
    // Blanks are dropped so that "12 345" and "12345" count as the same number in hasDoubleIDs.
    id.remove(QLatin1Char(' '));
    return id;
}

zDate Person::getTodestag() const
{
    if (!m_list || m_index < 0)
        return zDate::badDate();
    if (const Steuer* fall = m_list->steuer()) {
        // The header's day of death comes first. It may hold fewer entries than there are persons,
        // hence the size check.
        if (m_index < fall->personen().size() && fall->personen().at(m_index).verstorben.isValid())
            return fall->personen().at(m_index).verstorben;
        // A widowed taxpayer's record keeps the day the spouse died.
        if (m_index == 1) {
            // Reads only the status and the taxpayer's record, never getPerson(1), because the
            // couple check itself calls this method.
            const int fs = m_list->getFamilienstand();
            if (fs == PersonenList::VERWITWET || fs == PersonenList::LPS_VERWITWET) {
                bool ok = false;
                const zDate d = valueIn(m_list->personRecord(0), QStringLiteral("aa1_VerwitwetSeit")).toZDate(&ok);
                if (ok && d.isValid())
                    return d;
            }
        }
    }
    return zDate::badDate();
}

QString Person::getTodestagStr() const
{
    const zDate d = getTodestag();
    return d.isValid() ? DateHelper::getString(d, QString()) : QString();
}

QString Person::getPLZ() const
{
    return field("PLZ");
}

QString Person::getOrt() const
{
    return field("Ort");
}

int Person::getBundesland() const
{
    if (!m_list || m_index < 0)
        return KEINBUNDESLAND;
    const int chosen = value("Bundesland").toInt();
    // A state chosen in the record wins over the postcode; values outside the range of states
    // count as not chosen.
    if (chosen >= BADENWUERTTEMBERG && chosen <= THUERINGEN)
        return chosen;
    QString ort = getOrt();
    bundeslandTYPE land = KEINBUNDESLAND;
    if (!getPLZ().isEmpty() && KLT::Address::getOrtUndLandFromPlz(getPLZ(), ort, land) && land != KEINBUNDESLAND)
        return land;
    // Spouse and children without an address of their own live with the taxpayer.
    if (m_index != 0 && getPLZ().isEmpty())
        if (Person* stpfl = m_list->getPerson(0))
            return stpfl->getBundesland();
    // Also reached when a postcode is given but yields no state; the taxpayer's address is then
    // not used instead. The call for the taxpayer cannot recurse again, as index 0 never takes
    // that branch.
    return KEINBUNDESLAND;
}

// ---------------------------------------------------------------- PersonenList

PersonenList::PersonenList(ProjektIndex slot, QObject* parent) : QObject(parent), m_slot(slot) {}

PersonenList::~PersonenList() = default;

Steuer* PersonenList::steuer() const
{
    // Fetched anew on every call, so the list does not hold on to a case.
    return GetSteuerPtr(m_slot);
}

int PersonenList::steuerjahr() const
{
    const Steuer* fall = steuer();
    // Without a case, or with a year of 0 in it, the program-wide tax year applies.
    if (fall && fall->getSteuerjahr() > 0)
        return fall->getSteuerjahr();
    return GlobalInst::instance().getSteuerjahr_4(0);
}

DatenBase* PersonenList::personRecord(int index) const
{
    Steuer* fall = steuer();
    if (!fall || index < 0)
        return nullptr;
    if (index == 0)
        return fall->GetDB(kStpfl);
    if (index == 1)
        return fall->GetDB(kEhegatte);
    DatenBase* kinder = fall->GetDB(kKinder);
    if (!kinder)
        return nullptr;
    int n = index - 2;
    for (DatenBase* kind : kinder->GetChildlist()) {
        // Empty child records are passed over and do not use up an index. With a filled, an empty
        // and a filled record, index 2 is the first and 3 the third, so filling the middle one
        // shifts the last child to 4.
        if (kind->getName() != kKind || kind->isAllEmpty())
            continue;
        if (n-- == 0)
            return kind;
    }
    return nullptr;
}

Person* PersonenList::getPerson(int index) const
{
    if (index < 0 || !steuer())
        return nullptr;
    bool there = false;
    if (index == 0) {
        there = true;
    } else if (index == 1) {
        const DatenBase* record = personRecord(1);
        // The spouse exists if the year allows a couple, or if the status names a marriage, even
        // an ended one, and the record holds data. Such a spouse can be shown although no data may
        // be entered for them.
        there = DarfDatenDesEhegattenEintragen()
                || (isCoupleStatus(getFamilienstand()) && record && !record->isAllEmpty());
    } else {
        there = personRecord(index) != nullptr;
    }
    if (!there)
        return nullptr;
    // The list owns the Person and returns the same object for the same index. It stays stored
    // even if a later call finds the person gone and returns null.
    auto& slot = m_persons[index];
    if (!slot)
        slot = std::make_unique<Person>(const_cast<PersonenList*>(this), index);
    return slot.get();
}

int PersonenList::countKinder() const
{
    int n = 0;
    // Works because the child indexes have no gaps: the first null record ends the count.
    while (personRecord(2 + n))
        ++n;
    return n;
}

int PersonenList::countPersonen() const
{
    if (!steuer())
        return 0;
    // The taxpayer counts even with an empty record, as long as there is a case.
    return 1 + (getPerson(1) ? 1 : 0) + countKinder();
}

// Takes the full field name with its prefix, unlike Person::value, since some names begin with
// "_aa1_".
DatenTyp PersonenList::aa1(const char* name) const
{
    return valueIn(personRecord(0), QString::fromLatin1(name));
}

int PersonenList::getFamilienstand() const
{
    const int fs = aa1("aa1_Familienstand").toInt();
    // Relies on the enum running from LEDIG to LPS_VERWITWET; a number outside counts as LEDIG and
    // thus as no couple.
    return fs >= LEDIG && fs <= LPS_VERWITWET ? fs : LEDIG;
}

namespace {
zDate dateOf(const DatenTyp& v)
{
    bool ok = false;
    const zDate d = v.toZDate(&ok);
    return ok ? d : zDate::badDate();
}
} // namespace

zDate PersonenList::getVerheiratetSeit() const
{
    return dateOf(aa1("aa1_VerheiratetSeit"));
}

zDate PersonenList::getDauerndGetrenntSeit() const
{
    return dateOf(aa1("aa1_dauerndGetrenntSeit"));
}

bool PersonenList::getStpflVerheiratet() const
{
    // Married in law: living together or permanently separated.
    const int fs = getFamilienstand();
    // No dates are looked at, so a couple separated for years is married here while paarNach26
    // says no.
    return fs == VERHEIRATET || fs == PARTNERSCHAFT || fs == GETRENNT || fs == LPS_GETRENNT;
}

zDate PersonenList::getStpflGeburtsdatum() const
{
    const Person* p = getPerson(0);
    return p ? p->getGebdat() : zDate::badDate();
}

// Returns those bits of art that are allowed, 0 if none. Asked for ZUSAMMENVERANLAGUNG and
// GETRENNTEVERANLAGUNG together, a couple in 2015 gets only the first. The facts come as
// arguments, but the date of divorce or death is still read from the case.
int PersonenList::DarfVeranlagung(int art, int familienstand, const zDate& verheiratetSeit,
                                  bool dauerndGetrenntVorher, const zDate& dauerndGetrenntSeit,
                                  bool wiederVerheiratet) const
{
    Ehe e;
    e.familienstand = familienstand;
    e.verheiratetSeit = verheiratetSeit;
    e.getrenntVorher = dauerndGetrenntVorher;
    e.getrenntSeit = dauerndGetrenntSeit;
    e.wiederVerheiratet = wiederVerheiratet;
    if (familienstand == GESCHIEDEN || familienstand == LPS_AUFGEHOBEN)
        e.endeSeit = dateOf(aa1("aa1_GeschiedenSeit"));
    else if (familienstand == VERWITWET || familienstand == LPS_VERWITWET) {
        // Builds the Person directly, because getPerson(1) asks whether a couple exists and would
        // lead back here without end.
        const Person ehegatte(const_cast<PersonenList*>(this), 1);
        e.endeSeit = ehegatte.getTodestag();
    }
    return art & moeglicheArten(paar26(e, steuerjahr()), steuerjahr());
}

bool PersonenList::DarfVeranlagungFrauImAusland(int art, bool wohnsitzImAusland, bool zusammenveranlagungMoeglich)
{
    // §26 needs both spouses unlimited taxable; with one abroad only §1a opens it.
    if (art & (ZUSAMMENVERANLAGUNG | BESONDEREVERANLAGUNG | GETRENNTEVERANLAGUNG))
        return !wohnsitzImAusland || zusammenveranlagungMoeglich;
    // An assessment that does not involve a couple is not affected by residence abroad.
    return true;
}

bool PersonenList::paarNach26() const
{
    if (!steuer())
        return false;
    // Every couple under §26 is offered ZUSAMMENVERANLAGUNG in any year, so asking for this one
    // bit tells whether there is a couple.
    return DarfVeranlagung(ZUSAMMENVERANLAGUNG, getFamilienstand(), getVerheiratetSeit(),
                           aa1("aa1_dauerndGetrenntVorher").toBool(), getDauerndGetrenntSeit(),
                           aa1("_aa1_EhefrauWiederVerheiratet").toBool())
           != 0;
}

bool PersonenList::DarfDatenDesEhegattenEintragen() const
{
    // Residence abroad plays no part here, so the spouse's data can be entered even where
    // DarfRechnungVeranlagung refuses the joint assessment.
    return paarNach26();
}

bool PersonenList::DarfRechnungVeranlagung(int art) const
{
    if (art <= 0)
        return false;
    // A spouse abroad without the option for joint assessment counts as no couple, which leaves
    // GRUNDVERANLAGUNG alone.
    const bool paar = paarNach26()
                      && DarfVeranlagungFrauImAusland(ZUSAMMENVERANLAGUNG, aa1("aa1_hatWohnsitzImAusland").toBool(),
                                                      aa1("aa1_IstZusammenveranlagungMoeglich").toBool());
    // One allowed bit in art is enough for true.
    return (art & moeglicheArten(paar, steuerjahr())) != 0;
}

bool PersonenList::isBefristetVerheiratet() const
{
    const int fs = getFamilienstand();
    // The couple still counts for this year although the status already says separated, divorced
    // or widowed.
    return paarNach26() && fs != VERHEIRATET && fs != PARTNERSCHAFT;
}

int PersonenList::getAbgabeVeranlagungsart() const
{
    if (!DarfRechnungVeranlagung(ZUSAMMENVERANLAGUNG))
        return GRUNDVERANLAGUNG;
    // The record's choice: joint or separate assessment of spouses.
    if (aa1("aa1_Veranlagungsart").toInt() == WahlEinzelveranlagungEhegatten && DarfRechnungVeranlagung(BESONDEREVERANLAGUNG))
        return BESONDEREVERANLAGUNG;
    // Also the result when the record holds no choice, so a couple is assessed jointly by default.
    return ZUSAMMENVERANLAGUNG;
}

bool PersonenList::isStpflVeranlagung_Abgabe(int art) const
{
    // Compares the whole value, so a mask of several kinds does not match.
    return art != 0 && art == getAbgabeVeranlagungsart();
}

bool PersonenList::getBeideErklaerungenAbgabe() const
{
    return getAbgabeVeranlagungsart() == BESONDEREVERANLAGUNG;
}

bool PersonenList::getBeideErklaerungen() const
{
    // The stored flag counts only while a couple exists; it may remain set in the record after
    // that.
    return DarfDatenDesEhegattenEintragen() && aa1("aa1_beideEintragen").toBool();
}

bool PersonenList::beideEintragenFuerAbgabe() const
{
    const int art = getAbgabeVeranlagungsart();
    return art == ZUSAMMENVERANLAGUNG || art == BESONDEREVERANLAGUNG;
}

BesitzerType PersonenList::getDefaultAbgabeBesitzer() const
{
    return getAbgabeVeranlagungsart() == ZUSAMMENVERANLAGUNG ? BESITZER_BEIDE : BESITZER_STPFL;
}

int PersonenList::getGeschlechterKombination() const
{
    const Person* a = getPerson(0);
    const Person* b = getPerson(1);
    if (!a || !b)
        return 0;
    const int sa = a->getGeschlecht();
    // Gives 1 for two men, 2 for two women and 0 otherwise. Without the test for 0, two persons of
    // unknown sex would pass as a same-sex couple.
    return sa != 0 && sa == b->getGeschlecht() ? sa : 0;
}

bool PersonenList::istGleichGeschlechtlicheEhe() const
{
    const DatenTyp flag = aa1("aa1_GleichgeschlechtlicheEhe");
    // A stated flag wins, also a stated "no"; unstated, the sexes decide.
    if (!flag.isNull() && !(flag.isText() && flag.toQString().trimmed().isEmpty()))
        return flag.toBool();
    return getGeschlechterKombination() != 0;
}

// Sets the first day of the year that getVerwitwetImSteuerjahr examines; an invalid date brings
// back the calendar year.
void PersonenList::initVerwitwetImSteuerjahr(const zDate& jahresbeginn)
{
    m_verwitwetJahresbeginn = jahresbeginn;
}

bool PersonenList::getVerwitwetImSteuerjahr(int person) const
{
    if (person != 0 && person != 1)
        return false;
    const zDate beginn = m_verwitwetJahresbeginn.isValid() ? m_verwitwetJahresbeginn : zDate(1, 1, steuerjahr());
    // One year on and one day back: a start on 1 January 2020 ends on 31 December 2020, one on 1
    // July 2020 on 30 June 2021. Both ends belong to the period.
    const zDate ende = DateHelper::incDate(DateHelper::incDate(beginn, 1, 0, 0), 0, 0, -1);
    // Person 0 is widowed when the spouse died, person 1 when the taxpayer did.
    const Person partner(const_cast<PersonenList*>(this), person == 0 ? 1 : 0);
    const zDate tod = partner.getTodestag();
    return tod.isValid() && tod >= beginn && tod <= ende;
}

bool PersonenList::hasDoubleIDs(QMap<QString, QList<int>>& doubles) const
{
    doubles.clear();
    QMap<QString, QList<int>> all;
    const int kinder = countKinder();
    // The bound reserves place 1 for the spouse even if there is none; otherwise the last child
    // would be left out.
    for (int i = 0; i < 2 + kinder; ++i) {
        const Person* p = getPerson(i);
        if (!p)
            continue;
        const QString id = p->getIdNr();
        // Persons without a number are left out, or they would all appear to share the empty one.
        if (!id.isEmpty())
            all[id].append(i);
    }
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.value().size() > 1)
            doubles.insert(it.key(), it.value());
    return !doubles.isEmpty();
}

bool PersonenList::hasDoubleIDs() const
{
    QMap<QString, QList<int>> doubles;
    return hasDoubleIDs(doubles);
}

int PersonenList::getBundesland(int person) const
{
    // Any value but 1 means the taxpayer, who also stands in when there is no spouse.
    const Person* p = getPerson(person == 1 ? 1 : 0);
    if (!p)
        p = getPerson(0);
    return p ? p->getBundesland() : int(KEINBUNDESLAND);
}

int PersonenList::getFinanzamtbundesland(int person) const
{
    if (Steuer* fall = steuer()) {
        const int land = valueIn(fall->GetDB(kFinanzamt), QStringLiteral("ad31_Bundesland.Beide")).toInt();
        // The tax office's state holds for both persons; only without a valid one does the
        // person's own address decide.
        if (land >= BADENWUERTTEMBERG && land <= THUERINGEN)
            return land;
    }
    return getBundesland(person);
}

void PersonenList::initMannFrau()
{
    Steuer* fall = steuer();
    if (!fall)
        return;
    // Comes first because the decision on the spouse reads the taxpayer's record.
    fall->GetDB(kStpfl, true, true, false);
    if (DarfDatenDesEhegattenEintragen())
        fall->GetDB(kEhegatte, true, true, false);
}

void PersonenList::setAllData()
{
    Steuer* fall = steuer();
    if (!fall)
        return;
    // The header of the case file names the taxpayer and the spouse; the
    // days of death it keeps stay.
    QList<CasePerson> header = fall->personen();
    auto nameOf = [](const Person& p) {
        // If one of the names is missing, trimming removes the blank left by the join.
        return QStringList({p.getVorname(), p.getNachname()}).join(QLatin1Char(' ')).trimmed();
    };
    while (header.size() < 1)
        header.append(CasePerson{QString(), zDate::badDate()});
    // Never null here: with a case present, getPerson(0) always gives the taxpayer.
    header[0].name = nameOf(*getPerson(0));
    if (const Person* ehegatte = getPerson(1)) {
        while (header.size() < 2)
            header.append(CasePerson{QString(), zDate::badDate()});
        header[1].name = nameOf(*ehegatte);
    } else if (header.size() > 1 && !header.at(1).verstorben.isValid()) {
        // Reached only if entry 1 holds no day of death. An entry with one stays, because
        // getTodestag reads it and the widowed status depends on it.
        header.erase(header.begin() + 1, header.end());
    }
    // The header is set only when something differs, so a call without news leaves the case alone.
    if (header != fall->personen())
        fall->setPersonen(header);
}

PersonenList* PN(ProjektIndex slot, int)
{
    // Each list is made on the first call for its slot and kept until the program ends; callers
    // must not delete it.
    static std::array<std::unique_ptr<PersonenList>, ProjektIndex::SlotCount> lists;
    // The slot number is used as an array index below, so an invalid slot has to leave first.
    if (!slot.isValid())
        return nullptr;
    auto& list = lists[size_t(slot.slot())];
    if (!list)
        list = std::make_unique<PersonenList>(slot);
    return list.get();
}

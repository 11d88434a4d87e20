// The assistant functions about the persons of the case: assessment type,
// federal states, marriage and widowhood, birth dates, disability, children
// and named properties of the person list (ids 25 to 38, 50 to 60, 62 to 70).
// Every body answers from the case's person list; without an open case the
// list answers its defaults.
#include "assfunc_person.h"

#include <platform/core/address.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnberechnung.h>

#include <QMap>
#include <QMetaProperty>
#include <QPair>

namespace {

const char* const kSource = "steuer/assfunc";
using namespace ParserFunctionNames;

// Logging does not end the calling body: each check passes its own __LINE__, so the log names the
// place of the check, and the body then goes on with a substitute value or returns.
void report(int line, const QString& text)
{
    klt_logAssert(kSource, line, text);
}

// The list belongs to the case the call refers to. Every user of this pointer tests it for null
// before reading from it and answers with a default instead.
PersonenList* personen(const AssiCall& c)
{
    return PN(c.index, 0);
}

int answerBool(AssiCall& c, bool on)
{
    return on ? c.answer1() : c.answer0();
}

// The assessment-type keywords, compared exactly.
int veranlagungsart(const QString& keyword)
{
    if (keyword == QLatin1String("GRUNDVERANLAGUNG"))
        return PersonenList::GRUNDVERANLAGUNG;
    if (keyword == QLatin1String("ZUSAMMENVERANLAGUNG"))
        return PersonenList::ZUSAMMENVERANLAGUNG;
    if (keyword == QLatin1String("BESONDEREVERANLAGUNG"))
        return PersonenList::BESONDEREVERANLAGUNG;
    if (keyword == QLatin1String("GETRENNTEVERANLAGUNG"))
        return PersonenList::GETRENNTEVERANLAGUNG;
    // An unknown keyword is not logged here. Of the callers in body, only the
    // darfRechnungVeranlagung ids log it, and all of them still pass the 0 on to the list.
    return 0;
}

// Indexed by the number PersonenList::getFamilienstand returns, so the order must follow those
// values. Position 6 has no keyword and stays null; body tests for that before it compares. With
// status 2 only the argument "VERWITWET" answers 1.
const char* const kFamilienstand[] = {"LEDIG",         "VERHEIRATET", "VERWITWET",      "GESCHIEDEN",   "GETRENNT",
                                      "PARTNERSCHAFT", nullptr,       "LPS_GETRENNT",   "LPS_AUFGEHOBEN", "LPS_VERWITWET"};

// The person word: "STPFL" 0, "EHEGATTE" 1 (any case), the numbers 0 and 1;
// empty is person 0. -1 for anything else.
int personWord(const QString& word)
{
    const QString w = word.trimmed();
    if (w.isEmpty() || w.compare(QLatin1String("STPFL"), Qt::CaseInsensitive) == 0 || w == QLatin1String("0"))
        return 0;
    if (w.compare(QLatin1String("EHEGATTE"), Qt::CaseInsensitive) == 0 || w == QLatin1String("1"))
        return 1;
    // Both callers log this value and then go on with person 0, so it is not used as an index.
    return -1;
}

// Decides whether the second argument of a state function asks for the name of the state; any
// other word, or none, leaves the answer a number.
bool nameForm(const QString& word)
{
    const QString w = word.trimmed();
    return w.compare(QLatin1String("STR"), Qt::CaseInsensitive) == 0
           || w.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0
           || w.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0;
}

// Takes "person,form" and serves two ids, which differ only in the getter that is asked: the state
// of the person or that of the person's tax office. "EHEGATTE,TEXT" gives the name of the spouse's
// state, "EHEGATTE" with an empty form its number.
int bundesland(AssiCall& c)
{
    QString first, rest;
    StringHelper::separateSave(c.args, QStringLiteral(","), first, rest);
    int person = personWord(first);
    if (person < 0) {
        report(__LINE__, c.id == getBundesland ? QStringLiteral("getBundesland: unbekannte Person")
                                               : QStringLiteral("getFinanzamtbundesland: unbekannte Person"));
        person = 0;
    }
    // Without a list the state is KEINBUNDESLAND, which then passes through the same name or
    // number form as a real state.
    const PersonenList* list = personen(c);
    const int land = !list ? int(KEINBUNDESLAND)
                           : (c.id == getBundesland ? list->getBundesland(person)
                                                    : list->getFinanzamtbundesland(person));
    // The text form sets result and type itself, because answerCount below is meant for the
    // number.
    if (nameForm(rest)) {
        c.result = KLT::global::MapBundeslandTypeToBundeslandName(land, true);
        c.resultType = ERG_TEXT;
        return 1;
    }
    return c.answerCount(land);
}

// Takes "postcode,place". Each failure returns 1 as well, so the call counts as handled while
// c.result keeps the value it had on entry. A caller that needs a default must set it beforehand.
int bundeslandFromPlz(AssiCall& c)
{
    QString plz, ort;
    StringHelper::separateSave(c.args, QStringLiteral(","), plz, ort);
    plz = plz.trimmed();
    if (plz.isEmpty() || plz.size() > 5)
        return 1;  // result left as it was
    bundeslandTYPE land = KEINBUNDESLAND;
    if (!KLT::Address::getOrtUndLandFromPlz(plz, ort, land))
        return 1;
    // The postcode was found but gives no single state; this is logged, unlike a postcode that the
    // lookup does not find.
    if (land == KEINBUNDESLAND) {
        report(__LINE__, QStringLiteral("getBundeslandFromPLZOrt: Bundesland zu %1 nicht eindeutig").arg(plz));
        return 1;
    }
    return c.answerCount(land);
}

// The personal data record that the marriage and assessment-choice functions read their fields
// from. It is null without an expression context or without a base record in it, and both users
// check for that.
DatenBase* personalRecord(const AssiCall& c)
{
    if (!c.ps || !c.ps->getBasePtr())
        return nullptr;
    return getAa0001(c.ps->getBasePtr(), QStringLiteral("Aa_[M]\\Aa0001_"), false, true, false, false);
}

// A missing record or a missing field yields a default DatenTyp, so callers can convert the value
// directly without testing each step.
DatenTyp fieldOf(const DatenBase* record, const char* name)
{
    const Variable* v = record ? record->getVar(QString::fromLatin1(name)) : nullptr;
    return v ? v->value() : DatenTyp();
}

// Whatever cannot be converted to a date becomes badDate, so a caller only has to test isValid.
zDate dateOf(const DatenBase* record, const char* name)
{
    bool ok = false;
    const zDate d = fieldOf(record, name).toZDate(&ok);
    return ok ? d : zDate::badDate();
}

// The tax year set for the whole program, not a year carried by the expression context.
int steuerjahr()
{
    return GlobalInst::instance().getSteuerjahr_4(0);
}

// Answers 1 when the status is married or partnership and the wedding date lies in the tax year.
// Both are needed: a person whose status is now widowed gets 0 even with a wedding date in that
// year.
int verheiratetImSteuerjahr(AssiCall& c)
{
    // Sets the answer first, so that the early returns below all mean "no".
    c.answer0();
    if (!c.ps) {
        report(__LINE__, QStringLiteral("VerheiratetImSteuerjahr: kein Kontext"));
        return 1;
    }
    const DatenBase* aa = personalRecord(c);
    if (!aa)
        return 1;
    const int fs = fieldOf(aa, "aa1_Familienstand").toInt();
    const zDate seit = dateOf(aa, "aa1_VerheiratetSeit");
    const int y = steuerjahr();
    // Both ends count. For tax year 2018 the dates 01.01.2018 and 31.12.2018 are inside,
    // 31.12.2017 is not.
    const bool imJahr = seit.isValid() && seit >= zDate(1, 1, y) && seit <= zDate(31, 12, y);
    return answerBool(c, (fs == PersonenList::VERHEIRATET || fs == PersonenList::PARTNERSCHAFT) && imJahr);
}

// Answers 1 only when the list allows at least one kind of assessment for the recorded family data
// and the separate check for a residence abroad passes as well.
int veranlagungsWahl(AssiCall& c)
{
    // Only logged, without a return: personalRecord gives null without a context, so the block
    // below ends the call.
    if (!c.ps)
        report(__LINE__, QStringLiteral("VeranlagungsWahl: kein Kontext"));
    const DatenBase* aa = personalRecord(c);
    const PersonenList* list = personen(c);
    // Sets the type to number but leaves c.result as it was; 0 is not written here.
    if (!aa || !list) {
        c.resultType = ERG_ZAHL;
        return 1;
    }
    // The return value is tested only for being non-zero, so which kinds are allowed does not
    // matter here.
    const int arten = list->DarfVeranlagung(6, fieldOf(aa, "aa1_Familienstand").toInt(),
                                            dateOf(aa, "aa1_VerheiratetSeit"),
                                            fieldOf(aa, "aa1_dauerndGetrenntVorher").toBool(),
                                            dateOf(aa, "aa1_dauerndGetrenntSeit"),
                                            fieldOf(aa, "_aa1_EhefrauWiederVerheiratet").toBool());
    const bool ausland = PersonenList::DarfVeranlagungFrauImAusland(
            6, fieldOf(aa, "aa1_hatWohnsitzImAusland").toBool(),
            fieldOf(aa, "aa1_IstZusammenveranlagungMoeglich").toBool());
    return answerBool(c, arten != 0 && ausland);
}

// The answer is a number of persons, not a yes or no: everyone whose degree of disability is above
// 0. With a taxpayer at 50, a spouse at 30 who counts as married and two children at 0 and 20, the
// answer is 3.
int istBehindertCount(AssiCall& c)
{
    const PersonenList* list = personen(c);
    int n = 0;
    if (list) {
        // A place in the list without a person counts as degree 0, so persons 0 and 1 need no
        // check of their own.
        auto grad = [&](int i) {
            const Person* p = list->getPerson(i);
            return p ? p->getGradBehinderung() : 0;
        };
        if (grad(0) > 0)
            ++n;
        // Person 1 counts only while the taxpayer is married, even if a degree is recorded for
        // that person.
        if (list->getStpflVerheiratet() && grad(1) > 0)
            ++n;
        // Children start at index 2 and follow without gaps; the first index without a person ends
        // the count.
        for (int i = 2; list->getPerson(i); ++i)
            if (grad(i) > 0)
                ++n;
    }
    return c.answerCount(n);
}

// Answers 1 from a degree of 70, or from 50 when the mark G is set too. A degree of 60 without the
// mark gives 0, 50 with the mark gives 1.
int beherhFK(AssiCall& c)
{
    c.answer0();
    const PersonenList* list = personen(c);
    // Only the exact lower-case word "frau" selects the spouse; every other argument, an empty one
    // included, means the taxpayer.
    const Person* p = list ? list->getPerson(c.args == QLatin1String("frau") ? 1 : 0) : nullptr;
    if (!p)
        return 1;
    const int grad = p->getGradBehinderung();
    return answerBool(c, grad >= 70 || (grad >= 50 && p->isBehinderung(Person::MerkzeichenG)));
}

// A child reaching `years`: with `onOrAfterStart` on or after 1 January of the
// tax year, else on or before 31 December.
int existKind(AssiCall& c, int years, bool onOrAfterStart)
{
    const PersonenList* list = personen(c);
    const int y = steuerjahr();
    bool found = false;
    // Runs over the children from index 2 and stops at the first match or at the first index
    // without a person.
    for (int i = 2; list && !found; ++i) {
        const Person* p = list->getPerson(i);
        if (!p)
            break;
        const zDate geb = p->getGebdat();
        // A child without a usable birth date is passed over; the children after it are still
        // examined.
        if (!geb.isValid())
            continue;
        // The day on which the child reaches the age, found by adding whole years to the birth
        // date.
        const zDate erreicht = DateHelper::incDate(geb, years, 0, 0);
        // Example for tax year 2018: with the upper limit and 16 years, a child born 31.12.2002
        // matches and one born 01.01.2003 does not. With the lower limit and 18 years, a child
        // born 01.01.2000 matches and one born 31.12.1999 does not.
        found = onOrAfterStart ? erreicht >= zDate(1, 1, y) : erreicht <= zDate(31, 12, y);
    }
    return answerBool(c, found);
}

// Reads the age from the argument for existKindUnter and existKindUeber. An argument that is no
// whole number is logged and answered with 0, without looking at the children.
int existKindN(AssiCall& c, bool onOrAfterStart)
{
    bool ok = false;
    const int n = c.args.trimmed().toInt(&ok);
    if (!ok) {
        report(__LINE__, QStringLiteral("%1: Argument keine ganze Zahl: %2").arg(c.name, c.args));
        return c.answer0();
    }
    return existKind(c, n, onOrAfterStart);
}

// Declared ahead because body calls it from its switch and the definition follows only after that.
int lohnsteuerFaellig(AssiCall& c);

// Takes "property" or "index,property". Without an index, or with -1, the property is read from
// the list itself; any other index reads it from that person. The value is then turned into text
// with a result type that suits it.
int getPNBody(AssiCall& c)
{
    QString indexText, name = c.args;
    int index = -1;
    if (c.args.contains(QLatin1Char(','))) {
        StringHelper::separate(c.args, QStringLiteral(","), indexText, name);
        bool ok = false;
        index = indexText.trimmed().toInt(&ok);
        // An index that is no number is logged and read as person 0.
        if (!ok || index < -1) {
            report(__LINE__, QStringLiteral("getPN: Personenindex falsch: %1").arg(indexText));
            if (!ok)
                index = 0;
        }
    }
    // Held in a variable because the property calls below take a plain pointer into this array,
    // which must stay alive that long.
    const QByteArray property = StringHelper::toQtMetaSystem(name).toLatin1();
    PersonenList* list = personen(c);
    QVariant value;
    if (index == -1) {
        if (list)
            value = list->property(property.constData());
        // The taxpayer's birth date is the list's own value, not a property.
        if (list && !value.isValid() && property == "stpflGeburtsdatum")
            value = QVariant(list->getStpflGeburtsdatum().toQDate());
    } else {
        c.answer0();
        // Stands in for a person who is not there. The call then answers the property's default,
        // and an invalid value on this path means that the property name is unknown.
        Person empty;
        const Person* p = list ? list->getPerson(index) : nullptr;
        value = (p ? p : &empty)->property(property.constData());
    }
    // While expressions are only being checked, the error goes to the parser, which can tie it to
    // the argument; otherwise it goes to the log. Either way the result below becomes an empty
    // text.
    if (!value.isValid()) {
        if (c.ps && c.ps->isCheckError())
            c.ps->makeError(nullptr, c.args, QStringLiteral(" unbekannte Property bei ") + c.name);
        else
            report(__LINE__, QStringLiteral("unbekannte Property"));
    }
    // Booleans take the parser's own constants instead of Qt's "true" and "false"; an invalid date
    // becomes an empty text.
    if (value.type() == QVariant::Bool)
        c.result = value.toBool() ? kxParserfunction::numericResult_1 : kxParserfunction::numericResult_0;
    else if (value.type() == QVariant::Date)
        c.result = value.toDate().isValid() ? DateHelper::getString(zDate(value.toDate()), QString()) : QString();
    else
        c.result = value.toString();
    // A date keeps its type even when its text is empty. For all other values the type is worked
    // out from the finished text.
    c.resultType = value.type() == QVariant::Date ? int(ERG_DATUM) : CheckErgType::get(c.result);
    return 1;
}

// Answers for the person who owns the current record. The spouse is chosen as soon as the record
// or one of its parents belongs to the spouse; otherwise, and without a context, it is the
// taxpayer.
int geschlecht(AssiCall& c)
{
    const PersonenList* list = personen(c);
    int person = 0;
    // The owner is carried by the record or one above it ("Ad_[F]\\...").
    for (const DatenBase* db = c.ps ? c.ps->getDBPtr() : nullptr; db; db = db->GetParentPtr()) {
        if (db->GetBesitzer() == BESITZER_EHEGATTE) {
            person = 1;
            break;
        }
    }
    const Person* p = list ? list->getPerson(person) : nullptr;
    // Only a getGeschlecht value of 2 gives "1". Every other value, as well as a missing person or
    // list, gives "0". The digit is returned as text, not as a number.
    c.result = p && p->getGeschlecht() == 2 ? QStringLiteral("1") : QStringLiteral("0");
    c.resultType = ERG_TEXT;
    return 1;
}

// A numeric argument asks whether the list has a person at that index.
int existPersonBody(AssiCall& c)
{
    bool ok = false;
    const int i = c.args.trimmed().toInt(&ok);
    if (ok) {
        const PersonenList* list = personen(c);
        return answerBool(c, list && list->getPerson(i));
    }
    // Any other argument, an empty one included, is answered from the active program mode alone;
    // the person list plays no part.
    return answerBool(c, KLT::Project::getCurrentModi() == 0 || KLT::Project::isModiActive(EST_MODUL | FREIBETRAG | GEF_ONLY | STEUERPLANUNG | ZUZAHLUNG));
}

// Runs every id that AssiPerson::body accepts and returns 0 for an id without a case here. A new
// function therefore needs its case in this switch as well as a place in the id ranges there.
int body(AssiCall& c)
{
    const PersonenList* list = personen(c);
    switch (c.id) {
    case isStpflVeranlagung:
    case ist_Stpfl_Veranlagung:
        return answerBool(c, list && list->isStpflVeranlagung_Abgabe(veranlagungsart(c.args)));
    case getStpflVeranlagung:
        // The first kind that applies wins, in the order 2, 4, 8. If 2 and 8 both applied, the
        // answer would be 2.
        for (int art : {2, 4, 8})
            if (list && list->isStpflVeranlagung_Abgabe(art))
                return c.answerCount(art);
        // Reached when none of the three applies or there is no list.
        return c.answerCount(1);
    case DarfRechnungVeranlagung:
    case darfRechnungVeranlagung:
    case darfStpflVeranlagung: {
        const int art = veranlagungsart(c.args);
        // An unknown keyword is logged for the two invoice ids only; darfStpflVeranlagung asks the
        // list with 0 silently.
        if (art == 0 && c.id != darfStpflVeranlagung)
            report(__LINE__, QStringLiteral("darfRechnungVeranlagung: unbekannte Veranlagungsart"));
        return answerBool(c, list && list->DarfRechnungVeranlagung(art));
    }
    case getBundesland:
    case getFinanzamtbundesland:
        return bundesland(c);
    case getBundeslandFromPLZOrt:
        return bundeslandFromPlz(c);
    case getVerwitwetImSteuerjahr: {
        QString first, rest;
        StringHelper::separateSave(c.args, QStringLiteral(","), first, rest);
        int person = personWord(first);
        if (person < 0) {
            report(__LINE__, QStringLiteral("getVerwitwetImSteuerjahr: unbekannte Person"));
            person = 0;
        }
        return answerBool(c, list && list->getVerwitwetImSteuerjahr(person));
    }
    case VerheiratetImSteuerjahr:
        return verheiratetImSteuerjahr(c);
    case darfDatenDesEhegattenEintragen:
        // Also requires one of the two modules to be active; naviBeideErklaerung below asks the
        // list the same question without that condition.
        return answerBool(c, list && list->DarfDatenDesEhegattenEintragen() && KLT::Project::isModiActive(EST_MODUL | FREIBETRAG));
    case getStpflVerheiratet:
    case get_Stpfl_Verheiratet:
        return answerBool(c, list && list->getStpflVerheiratet());
    case get_Stpfl_Geburtsdatum:
    case getStpflGeburtsdatum: {
        const zDate d = list ? list->getStpflGeburtsdatum() : zDate::badDate();
        // A missing date gives an empty text that is still typed as a date.
        c.result = d.isValid() ? DateHelper::getString(d, QString()) : QString();
        c.resultType = ERG_DATUM;
        return 1;
    }
    case ist_Familienstand:
    case isFamilienstand: {
        // Without a list the status is 0, so "LEDIG" answers 1.
        const int fs = list ? list->getFamilienstand() : 0;
        // The range is tested before the table is read, so a status outside 0 to 9 matches no
        // keyword.
        const char* keyword = fs >= 0 && fs <= 9 ? kFamilienstand[fs] : nullptr;
        return answerBool(c, keyword && c.args == QLatin1String(keyword));
    }
    case istBehindert:
    case isBehindert:
        return istBehindertCount(c);
    case isBeherhFK:
        return beherhFK(c);
    case existKind16:
        return existKind(c, 16, false);
    case existKindUnter:
        return existKindN(c, true);
    case existKindUeber:
        return existKindN(c, false);
    case isLohnsteuerFaellig:
        return lohnsteuerFaellig(c);
    case VeranlagungsWahl:
        return veranlagungsWahl(c);
    case naviStpflGeburtsdatum:
        return answerBool(c, list && list->getStpflGeburtsdatum().isValid());
    case naviBeideErklaerung:
        return answerBool(c, list && list->DarfDatenDesEhegattenEintragen());
    case getPN:
        return getPNBody(c);
    case hasDoubleIDs:
        return answerBool(c, list && list->hasDoubleIDs());
    case getGeschlecht:
        return geschlecht(c);
    case getPNgetBeideErklaerungenAbgabe:
        return answerBool(c, list && list->getBeideErklaerungenAbgabe());
    case existPerson:
        return existPersonBody(c);
    case isVorjahr:
        return answerBool(c, steuerjahr() == 2018);
    default:
        return 0;
    }
}

// Wage tax falls due when the wage, reckoned to a whole year, lies above the
// amount from which the tax class's table starts to levy tax.
int lohnsteuerFaellig(AssiCall& c)
{
    c.answer0();
    QString brutto, rest, tage, klasse;
    // The argument is "gross wage,days employed,tax class"; it is cut at the first comma and the
    // rest is cut again.
    StringHelper::separate(c.args, QStringLiteral(","), brutto, rest);
    StringHelper::separate(rest, QStringLiteral(","), tage, klasse);
    bool okB = false, okT = false, okK = false;
    const double lohn = brutto.trimmed().toDouble(&okB);
    const int t = tage.trimmed().toInt(&okT);
    const int k = klasse.trimmed().toInt(&okK);
    // The three checks log one after the other before anything returns, so one call reports every
    // wrong argument.
    if (!okB)
        report(__LINE__, QStringLiteral("isLohnsteuerFaellig: Bruttoarbeitslohn ist keine Zahl"));
    if (!okT || t < 0) {
        report(__LINE__, QStringLiteral("isLohnsteuerFaellig: Beschäftigungstage ist keine Zahl oder negativ"));
        okT = false;
    }
    if (!okK || k < 0 || k > 6) {
        report(__LINE__, QStringLiteral("isLohnsteuerFaellig: Steuerklasse ist keine Zahl, oder nicht zwischen 0 und 6"));
        okK = false;
    }
    // Zero days and class 0 are valid input that gives the answer 0 without a log entry. Leaving
    // at zero days also keeps the division below from dividing by zero.
    if (!okB || !okT || !okK || t == 0 || k == 0)
        return 1;
    // A wage of 3000 for 30 days becomes 3000 * 365 / 30 = 36500 a year.
    const double jahreslohn = lohn * 365.0 / t;
    // A wage exactly at the limit is still untaxed, so the comparison is strict.
    return answerBool(c, jahreslohn > AssiPerson::eingangsbetrag(steuerjahr(), k));
}

} // namespace

// Relies on the order of the ids: everything between the two ends of a range is claimed. Id 61
// lies between the ranges and is left to AssiPruefungen. An id newly placed inside a range would
// come here and get 0 from the switch until it has a case.
AssiFunctionBody AssiPerson::body(int id)
{
    if ((id >= isStpflVeranlagung && id <= get_Stpfl_Verheiratet)
        || (id >= get_Stpfl_Geburtsdatum && id <= isLohnsteuerFaellig) || (id >= VeranlagungsWahl && id <= isVorjahr))
        return &::body;
    return nullptr;
}

double AssiPerson::eingangsbetrag(int year, int steuerklasse)
{
    // The general wage-tax table (statutory health, care, pension and
    // unemployment insurance, no allowances, no church tax): the highest
    // yearly wage in whole euros on which the wage tax of §39b EStG is 0.
    // The tax grows with the wage, so halving the interval finds it.
    // A year without wage-tax amounts has no table: any wage counts as taxed.
    if (steuerklasse < 1 || steuerklasse > 6 || !KLT::Lohnberechnung::jahrBekannt(year))
        return 0.0;
    // Lives as long as the program. A pair of year and class is worked out once, since a miss
    // costs up to 21 runs of the wage-tax calculation: one for 0 € and about 20 for the search.
    static QMap<QPair<int, int>, double> cache;
    const QPair<int, int> key(year, steuerklasse);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // The yearly wage tax in cents for a wage in whole euros. Each call builds a new calculation,
    // so nothing carries over from one wage to the next.
    const auto steuer = [&](qint64 euro) {
        KLT::Lohnberechnung l;
        l.setBrutto(EuroType::fromCents(euro * 100));
        l.setSteuerklasse(steuerklasse);
        l.setJahr(year);
        l.setLohnzahlungszeitraum(KLT::Lohnberechnung::Jahr);
        l.setKVTyp(KLT::Lohnberechnung::KVGesetzlich);
        l.setPVTyp(KLT::Lohnberechnung::KVGesetzlich);
        l.setRVTyp(KLT::Lohnberechnung::RVGesetzlich);
        l.setAVTyp(KLT::Lohnberechnung::RVGesetzlich);
        l.setPVKinderErzogen(true);
        l.rechnung();
        return l.getLohnsteuerJahr().cents();
    };
    qint64 frei = 0, steuerpflichtig = 1000000;  // 0 € carries no tax, 1 million € does
    // If even a wage of 0 is taxed, there is no untaxed lower end to start the search from, and
    // the limit is 0.
    if (steuer(frei) > 0) {
        cache.insert(key, 0.0);
        return 0.0;
    }
    // Before each step `frei` is untaxed and `steuerpflichtig` is taxed. The first middle is
    // 500000; if that is taxed it becomes the new upper end and 250000 is tried next. When the two
    // are 1 apart, `frei` is the highest untaxed wage.
    while (steuerpflichtig - frei > 1) {
        const qint64 mitte = (frei + steuerpflichtig) / 2;
        (steuer(mitte) > 0 ? steuerpflichtig : frei) = mitte;
    }
    cache.insert(key, double(frei));
    return double(frei);
}

// The assistant functions about the filing of the return (ids 49, 75 to
// 84, 86 to 93, 109 to 114 and 132 to 139): the case's filing records, the
// submission count, the filing choice and the filing deadline. Without an
// open case each answers its default ("0", an empty date).
#include "assfunc_abgabe.h"

#include "assfunc_steuer.h"

#include <platform/cloud/abgabechoicecore.h>
#include <platform/cloud/globalnewsmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/abgabeglobals.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/abgabezaehler.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/gui/formulartype.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/system/log.h>

#include <QWidget>

namespace {

using namespace ParserFunctionNames;
// The same source name as in the dispatcher, so messages from both appear under one name in the
// log.
const char* const kSource = "steuer/assfunc";

// Writes the answer into the call and returns 1, so a body can end with it directly.
int answerBool(AssiCall& c, bool on)
{
    return on ? c.answer1() : c.answer0();
}

// Looks at the case the call belongs to, which need not be the active one.
bool hasCase(const AssiCall& c)
{
    return GetSteuerPtr(c.index) != nullptr;
}

// The person list decides who files by default; without a list it is the taxpayer.
BesitzerType defaultOwner(const AssiCall& c)
{
    PersonenList* pn = PN(c.index, 0);
    return pn ? pn->getDefaultAbgabeBesitzer() : BESITZER_STPFL;
}

// The first item of the comma list as an owner with the default filing owner.
BesitzerType listOwner(const AssiCall& c)
{
    // Empty items are dropped before the first one is taken, so ",2" names the spouse just as "2"
    // does. An empty list or an unknown text gives the default filing owner.
    const QStringList items = c.args.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return Besitzer::fromString(items.isEmpty() ? QString() : items.first(), defaultOwner(c));
}

// An invalid date becomes an empty text but keeps the date type, so callers can pass QDate() for
// "no date" and the expression still sees a date.
int answerDate(AssiCall& c, const QDate& date)
{
    c.result = date.isValid() ? DateHelper::getString(zDate(date)) : QString();
    c.resultType = ERG_DATUM;
    return 1;
}

// A filing by ELSTER that the tax office took (it carries the office's
// file), or a print-out.
bool abgegeben(const AbgabeContainer& container, BesitzerType owner)
{
    // Only the one record returned here decides. A print-out counts at once, while an ELSTER
    // filing also needs the main form's file; if that is missing the answer is false, and no other
    // record is tried.
    const kltAbgabeDaten r = container.getLastAbgabe(
        QList<int>{kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert,
                   kltAbgabeDaten::VorgangFormular},
        owner);
    if (r.isEmpty())
        return false;
    if (r.getVorgang() == kltAbgabeDaten::VorgangFormular)
        return true;
    return r.hasFile(kltAbgabeDaten::DokElsterHauptvordruck, 0);
}

int allePersonenAbgegebenBody(AssiCall& c)
{
    // The answer "0" is set before the checks, so the early return hands back a complete result.
    c.answer0();
    PersonenList* pn = PN(c.index, 0);
    if (!hasCase(c) || !pn)
        return 1;
    const AbgabeContainer container(c.index);
    // With this kind of assessment each spouse has a filing of their own and both must exist.
    // Otherwise a single filing recorded for both persons is looked for.
    if (pn->isStpflVeranlagung_Abgabe(PersonenList::BESONDEREVERANLAGUNG))
        return answerBool(c, abgegeben(container, BESITZER_STPFL) && abgegeben(container, BESITZER_EHEGATTE));
    return answerBool(c, abgegeben(container, BESITZER_BEIDE));
}

// The first item selects the kinds of filing, the second the owner: "4,F" asks for the date of the
// spouse's last authenticated ELSTER filing. Without arguments selector 3 applies, which takes
// print-outs and both ELSTER kinds.
int getLastPrintBody(AssiCall& c)
{
    const QStringList items = c.args.split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool ok = false;
    const int selector = items.isEmpty() ? 3 : items.first().trimmed().toInt(&ok);
    if (!items.isEmpty() && (!ok || selector == 0))
        klt_logAssert(kSource, __LINE__, QStringLiteral("getLastPrint: Auswahl %1 unbekannt").arg(c.args));
    QList<int> kinds;
    // Text that is not a number is turned into 0 here. A selector without a case leaves the list
    // of kinds empty, and the check below then answers an empty date.
    switch (ok || items.isEmpty() ? selector : 0) {
    case 1: kinds = {kltAbgabeDaten::VorgangFormular}; break;
    case 2: kinds = {kltAbgabeDaten::VorgangElster}; break;
    case 3:
        kinds = {kltAbgabeDaten::VorgangFormular, kltAbgabeDaten::VorgangElster,
                 kltAbgabeDaten::VorgangElsterAuthentifiziert};
        break;
    case 4: kinds = {kltAbgabeDaten::VorgangElsterAuthentifiziert}; break;
    default: break;
    }
    if (kinds.isEmpty() || !hasCase(c))
        return answerDate(c, QDate());
    // The second item needs no trimming here, as Besitzer::fromString does that. If it is missing
    // or unknown, the default filing owner is used.
    const BesitzerType owner = items.size() > 1 ? Besitzer::fromString(items.at(1), defaultOwner(c)) : defaultOwner(c);
    const kltAbgabeDaten r = AbgabeContainer(c.index).getLastAbgabe(kinds, owner);
    return answerDate(c, r.isEmpty() ? QDate() : r.getZeitpunkt().date());
}

// Checks the objection sent by ELSTER first and the printed letter second, each only if its
// document is on file. An ELSTER record without the file does not end the search; the letter can
// still give "1".
int hasLastAbgabeEinspruchBody(AssiCall& c)
{
    c.answer0();
    if (!hasCase(c))
        return 1;
    const BesitzerType owner = listOwner(c);
    const AbgabeContainer container(c.index);
    const kltAbgabeDaten elster = container.getLastAbgabe(
        QList<int>{kltAbgabeDaten::VorgangEinspruch, kltAbgabeDaten::VorgangEinspruchAuthentifiziert}, owner);
    if (!elster.isEmpty() && elster.hasFile(kltAbgabeDaten::DokElsterHauptvordruck, 0))
        return c.answer1();
    const kltAbgabeDaten brief = container.getLastAbgabe(kltAbgabeDaten::VorgangEinspruchFormular, owner);
    return answerBool(c, !brief.isEmpty() && brief.hasFile(kltAbgabeDaten::DokEinspruch, 0));
}

int elsterVergleichBody(AssiCall& c)
{
    c.answer0();
    if (!hasCase(c))
        return 1;
    int person = 0;
    // Person 0 is compared unless the argument is exactly "1". Person 1 is the second filer and
    // exists only when both spouses enter data for filing; otherwise the "0" set above stands.
    if (c.args == kxParserfunction::numericResult_1) {
        PersonenList* pn = PN(c.index, 0);
        if (!pn || !pn->beideEintragenFuerAbgabe())
            return 1;
        person = 1;
    }
    const ElsterBDSListe_ liste(c.index, person, false);
    // A valid list without entries also answers "0".
    return answerBool(c, liste.isValid() && liste.count() > 0);
}

// Reads the whole argument as one owner instead of splitting it: "2" names the spouse, but "2,x"
// gives the default passed in.
BesitzerType trimmedOwner(const AssiCall& c, BesitzerType def)
{
    return Besitzer::fromString(c.args.trimmed(), def);
}

// Fills only the two values its callers need and drops the reasons, the adviser flag and the
// expiry flag. Callers must test the return value before relying on the duty flag or the deadline.
bool fristwerte(bool& pflicht, QDate& frist)
{
    bool beraten = false, abgelaufen = false;
    QStringList gruende;
    return KLT::AbgabeGlobals::getAbgabefristSteuerwerte(pflicht, gruende, beraten, frist, abgelaufen);
}

// The ERiC repetition limit of a field exceeded by the count of rows.
int maxMziBody(AssiCall& c)
{
    c.answer0();
    // Empty items are kept here, unlike in the other argument lists, because the count is found by
    // its position: in "Feld,,4" it is still the third item.
    const QStringList items = c.args.split(QLatin1Char(','));
    if (c.args.isEmpty() || items.isEmpty() || items.first().trimmed().isEmpty()) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("getMaxMZIUeberschritten: kein Feld angegeben."));
        return 1;
    }
    // Without a third item one row is assumed. A count that cannot be read becomes 0.
    int count = 1;
    if (items.size() > 2) {
        bool ok = false;
        count = items.at(2).trimmed().toInt(&ok);
        if (!ok)
            count = 0;
    }
    const ElsterFeldInfo info = AssiSteuer::ericFeld(items.first());
    // The limit itself is still allowed: with a maximum of 3, a count of 3 answers "0" and 4
    // answers "1". A field the lookup does not know answers "0" whatever the count.
    return answerBool(c, info.isValid() && count > info.maxWiederholungen);
}

// Only the taxpayer's record is read. A missing case, record or variable counts as "no".
bool mitwirkungBerater(const ProjektIndex& index)
{
    const Steuer* fall = GetSteuerPtr(index);
    const DatenBase* stpfl = fall ? fall->findDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    const Variable* v = stpfl ? stpfl->getVar(QStringLiteral("aa1_MitwirkungBerater")) : nullptr;
    return v && v->value().toBool();
}

// A form goes through ELSTER when a record of the return opens it (not the
// assessment received, not our own computation) and it belongs to the
// person: a spouse's form ("[F]") to the spouse, when the spouse files; a
// taxpayer's form that has a spouse's counterpart to the taxpayer; a form
// kept for the couple to either. A form without a record (checklists,
// comparisons, print-only annexes) does not.
bool formularElsterMoeglich(const AssiCall& c, int formNr, BesitzerType owner)
{
    if (!hasCase(c))
        return false;
    // The form number is turned into a record path, and the rest of the decision is read from that
    // path: its prefix and its [M] or [F] mark.
    const QString path = kxFormPaths::pathFor(Identifikator(formNr, 0, BESITZER_BEIDE, 3, 0));
    if (path.isEmpty() || path.startsWith(QLatin1String("Losst_")) || path.startsWith(QLatin1String("Stb_")))
        return false;
    const bool ehegattenForm = path.contains(QLatin1String("[F]"));
    bool stpflForm = false;
    if (!ehegattenForm && path.contains(QLatin1String("[M]"))) {
        // The [M] mark alone does not make it the taxpayer's own form. Only if the same path with
        // [F] has a schema with a form number is there a counterpart; otherwise the form is
        // treated as shared by the couple.
        QString gegenstueck = path;
        gegenstueck.replace(QLatin1String("[M]"), QLatin1String("[F]"));
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(gegenstueck);
        stpflForm = schema && schema->formNr != 0;
    }
    PersonenList* pn = PN(c.index, 0);
    const bool ehegatteGibtAb = pn && pn->beideEintragenFuerAbgabe();
    // Take an [M] form with a spouse's counterpart: the taxpayer gets true, the spouse false, and
    // both persons true. For a shared form the spouse gets true only when filing too. An [F] form
    // is refused for the taxpayer and, unless the spouse files, for both.
    switch (owner) {
    case BESITZER_STPFL:
        return !ehegattenForm;
    case BESITZER_EHEGATTE:
        return ehegatteGibtAb && !stpflForm;
    default:
        return !ehegattenForm || ehegatteGibtAb;
    }
}

// Expects exactly a form number and an owner, as in "12,AUTOBESITZER". A wrong number of items or
// a first item that is no number is logged and answered with "0", so the expression goes on.
int formularElsterMoeglichBody(AssiCall& c)
{
    c.answer0();
    const QStringList items = c.args.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (items.size() != 2) {
        klt_logAssert(kSource, __LINE__,
                      QStringLiteral("Für istFormularElsterMoeglich keine 2 Parameter angegeben: %1.").arg(c.args));
        return 1;
    }
    bool ok = false;
    const int formNr = items.first().trimmed().toInt(&ok);
    if (!ok) {
        klt_logAssert(kSource, __LINE__,
                      QStringLiteral("Für istFormularElsterMoeglich 1. Parameter kein Zahl: %1.").arg(items.first()));
        return 1;
    }
    // Both persons are the fallback, used for an unknown owner text and also for AUTOBESITZER when
    // the print choice does not decide.
    const BesitzerType owner = besitzerFromKeyword(BESITZER_BEIDE, items.at(1).trimmed(), c.index);
    return answerBool(c, formularElsterMoeglich(c, formNr, owner));
}

// The first item of the comma list as an owner, both persons by default.
BesitzerType listOwnerBeide(const AssiCall& c)
{
    // Same reading as listOwner(), but without the person list: a missing or unknown owner means
    // both persons, not the default filer.
    const QStringList items = c.args.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return Besitzer::fromString(items.isEmpty() ? QString() : items.first(), BESITZER_BEIDE);
}

// Handles the ids that AssiAbgabe::body() lets through and returns 1 for each of them. Short
// answers are worked out in place, longer ones in the functions above.
int body(AssiCall& c)
{
    switch (c.id) {
    // Three names, one rule: they share this answer, so a change here affects all of them.
    // hasCase() comes first so that the income check runs only for an open case.
    case istELSTERAbgabeZwingend:
    case istAuthentifizierteELSTERAbgabeZwingend:
    case isELSTERAuthenticationNecessary:
        // Profit income is filed electronically and authenticated (§25(4)
        // EStG, §87a(6) AO); other returns may go on paper.
        return answerBool(c, hasCase(c) && KLT::AbgabeGlobals::hatGewinneinkuenfte(
                                               c.index, besitzerFromKeyword(BESITZER_BEIDE, c.args, c.index)));
    case isAngehoerigerSteuerberatenderBerufe:
        return answerBool(c, hasCase(c) && mitwirkungBerater(c.index));
    case getMaxMZIUeberschritten:
        return maxMziBody(c);
    case isBelegeNotwendig:
        return answerBool(c, KLT::AbgabeGlobals::belegeNotwendig(c.index, listOwnerBeide(c)));
    case isFormularAnlagenNotwendig:
        return answerBool(c, KLT::AbgabeGlobals::formularAnlagenNotwendig(c.index, listOwnerBeide(c)));
    case istFormularElsterMoeglich:
        return formularElsterMoeglichBody(c);
    case getLastWork: {
        const Steuer* fall = GetSteuerPtr(c.index);
        return answerDate(c, fall ? fall->getLetzteBearbeitung().date() : QDate());
    }
    // In client-management mode parse() answers this id with "0" before this body is reached.
    case getAbgabeDialogFlags: {
        // The filing dialog's option bits as the print options hold them.
        if (!hasCase(c))
            return c.answer0();
        // The print options object wants a function that supplies a form type. Only the stored
        // bits are read here, so one that returns null is passed.
        const EPA_ druck([](bool) -> FormularTypeBase* { return nullptr; });
        // The mask has all 32 bits set, so no option bit is filtered out, and the bits are
        // answered as one number.
        return c.answerCount(druck.getOption(0xFFFFFFFFu, false));
    }
    case getBescheidabholungsDatum: {
        // A date, so that a comparison with another date works on it.
        if (!hasCase(c))
            return answerDate(c, QDate());
        // The lookup is made with no owner, so this function takes no person from its arguments.
        const kltAbgabeDaten r =
            AbgabeContainer(c.index).getLastAbgabe(kltAbgabeDaten::VorgangBescheidabruf, BESITZER_KEINER);
        return answerDate(c, r.isEmpty() ? QDate() : r.getZeitpunkt().date());
    }
    case isPlanspielmodusAktiv: {
        QWidget* main = kxCommonApplication::commonMainWidget();
        // The mode is read as a property by name, so this code needs no knowledge of the main
        // window's class. No window or no such property gives an invalid value and the answer "0".
        const QVariant v = main ? main->property("isPlanspielModusActive") : QVariant();
        if (!v.isValid())
            return c.answer0();
        // The number is passed on as it is, not reduced to 0 or 1.
        return c.answerCount(v.toInt());
    }
    case countAbgaben:
        return c.answerCount(kxAbgabeZaehler::instance().countAbgaben());
    case getMaxAbgaben:
        return c.answerCount(kxAbgabeZaehler::instance().getMaxAbgaben());
    case allePersonenAbgegeben:
        return allePersonenAbgegebenBody(c);
    case hasLastElsterAbgabeAkteFinanzamt: {
        if (!hasCase(c))
            return c.answer0();
        // Unlike abgegeben(), this leaves print-outs aside and takes the owner from the argument
        // list. The main form's file is again what makes the filing count.
        const kltAbgabeDaten r = AbgabeContainer(c.index).getLastAbgabe(
            QList<int>{kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert}, listOwner(c));
        return answerBool(c, !r.isEmpty() && r.hasFile(kltAbgabeDaten::DokElsterHauptvordruck, 0));
    }
    case hasLastyearElsterAbgabeSig: {
        if (!hasCase(c))
            return c.answer0();
        const BesitzerType owner = listOwner(c);
        // One match is enough, but owner, kind and medium must all fit the same record. The owner
        // must be equal: a record for both persons does not answer a question about the taxpayer.
        // Authenticated filings are a different kind and are passed over.
        for (const kltAbgabeDaten& r : AbgabeContainer(c.index).getVorjahrList())
            if (r.getBesitzer() == owner && r.getVorgang() == kltAbgabeDaten::VorgangElster
                && r.getElsterMedium().getType() == 2)
                return c.answer1();
        return c.answer0();
    }
    case alreadyOnElsterStack: {
        if (!hasCase(c))
            return c.answer0();
        // The existence of a stack entry is enough; no file is asked for, unlike with the filings
        // that were sent.
        const kltAbgabeDaten r = AbgabeContainer(c.index).getLastAbgabe(kltAbgabeDaten::VorgangStapel, listOwner(c));
        return answerBool(c, !r.isEmpty());
    }
    case getLastPrint:
        return getLastPrintBody(c);
    case hasLastAbgabeEinspruch:
        return hasLastAbgabeEinspruchBody(c);
    case isKleinesLos:
        // Only the value 1 gives "1"; any other value answers "0".
        return answerBool(c, GlobalInst::instance().WelcherFreibetrag() == 1);
    case isGlobalPlausiCheck:
        return answerBool(c, kxOptionsGlobal::getBoolOption(QStringLiteral("isGlobalPlausiCheck"),
                                                            QStringLiteral("Private")));
    case isNewsAvailable: {
        // The local feed file: available when it is there; it loads at once.
        const KLT::GlobalNewsManager* news = KLT::GlobalNewsManager::instance();
        return answerBool(c, news && news->isAvailable());
    }
    case isNewsLoading:
        return c.answer0();
    case elsterVergeich:
        return elsterVergleichBody(c);
    case isABAPossible: {
        bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
        // Only the return value counts here; the five flags are filled because the call requires
        // them.
        return answerBool(c, klt_isABAPossible(trimmedOwner(c, BESITZER_BEIDE), f1, f2, f3, f4, f5));
    }
    case hasABAUSt: {
        bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
        // The reverse of isABAPossible: the return value is ignored and three of the five flags
        // decide. Their order in the call therefore matters, and f1 and f4 play no part.
        klt_isABAPossible(trimmedOwner(c, BESITZER_BEIDE), f1, f2, f3, f4, f5);
        return answerBool(c, f2 || f3 || f5);
    }
    case getAllowedAbgabeTypesCount:
        // Without a readable owner the filing-choice functions ask for no person, while the two
        // functions above fall back to both.
        return c.answerCount(
            KLT::AbgabeChoiceCore::instance().getAllowedAbgaben(trimmedOwner(c, BESITZER_KEINER)).size());
    case isAbgabeToChoose:
        return answerBool(c, KLT::AbgabeChoiceCore::instance().getActualAbgabe(trimmedOwner(c, BESITZER_KEINER))
                                 == KLT::AbgabeChoiceCore::AbgabeAuswahl);
    case isAbgabeFormular:
        return answerBool(c, KLT::AbgabeChoiceCore::instance().getActualAbgabe(trimmedOwner(c, BESITZER_KEINER))
                                 == KLT::AbgabeChoiceCore::AbgabeFormular);
    case showAbgabeFristText: {
        // Case and surrounding blanks do not matter, so " abgeben" works too. Any other word,
        // including an empty argument, is logged and answered with "0".
        const QString word = c.args.trimmed().toUpper();
        if (word == QLatin1String("VORBEREITEN"))
            return answerBool(c, KLT::AbgabeGlobals::showAbgabefristText(KLT::AbgabeGlobals::Vorbereiten));
        if (word == QLatin1String("ABGEBEN"))
            return answerBool(c, KLT::AbgabeGlobals::showAbgabefristText(KLT::AbgabeGlobals::Abgeben));
        klt_logAssert(kSource, __LINE__, QStringLiteral("showAbgabeFristText - Unbekannter Parameter %1").arg(c.args));
        return c.answer0();
    }
    case isAbgabeFristAbgelaufenePflichtveranlagung: {
        bool pflicht = false;
        QDate frist;
        const bool werte = fristwerte(pflicht, frist);
        // The deadline day itself still counts as in time: with a deadline on the 31st, the answer
        // is "0" on that day and "1" from the next. Without values or without a duty to file, the
        // date is not looked at.
        return answerBool(c, werte && pflicht && frist < DateHelper::today().toQDate());
    }
    case isAbgabeFristPflichtveranlagung: {
        bool pflicht = false;
        QDate frist;
        const bool werte = fristwerte(pflicht, frist);
        // The deadline is fetched but not used; only the duty to file counts, whether or not the
        // date has passed.
        return answerBool(c, werte && pflicht);
    }
    // Returning 0 makes parse() log the call as not handled and leaves the caller's result as it
    // was.
    default:
        return 0;
    }
}

} // namespace

// Tells the dispatcher which ids belong here; null means the id is not one of these. The list must
// match the switch in the function above: an id missing here never gets there, and one listed only
// here ends in its default branch as unhandled.
AssiFunctionBody AssiAbgabe::body(int id)
{
    switch (id) {
    case getBescheidabholungsDatum:
    case isPlanspielmodusAktiv:
    case istELSTERAbgabeZwingend:
    case istAuthentifizierteELSTERAbgabeZwingend:
    case isELSTERAuthenticationNecessary:
    case isAngehoerigerSteuerberatenderBerufe:
    case getMaxMZIUeberschritten:
    case isBelegeNotwendig:
    case isFormularAnlagenNotwendig:
    case istFormularElsterMoeglich:
    case getAbgabeDialogFlags:
    case getLastWork:
    case countAbgaben:
    case getMaxAbgaben:
    case allePersonenAbgegeben:
    case hasLastElsterAbgabeAkteFinanzamt:
    case hasLastyearElsterAbgabeSig:
    case alreadyOnElsterStack:
    case getLastPrint:
    case hasLastAbgabeEinspruch:
    case isKleinesLos:
    case isGlobalPlausiCheck:
    case isNewsAvailable:
    case isNewsLoading:
    case elsterVergeich:
    case isABAPossible:
    case hasABAUSt:
    case getAllowedAbgabeTypesCount:
    case isAbgabeToChoose:
    case isAbgabeFormular:
    case showAbgabeFristText:
    case isAbgabeFristAbgelaufenePflichtveranlagung:
    case isAbgabeFristPflichtveranlagung:
        // The leading :: is needed because a plain "body" would find this function itself instead
        // of the file-local one.
        return &::body;
    default:
        return nullptr;
    }
}

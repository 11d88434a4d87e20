/*
 * Binds the function names that form and assistant expressions can use to their counterparts in
 * ParserFunctionNames, and hands out the one manager object that holds the bindings. Each
 * registerName call pairs a text with the member of the same spelling, so the table is a plain
 * list without conditions or computed values. parserFunctionMgr() creates the object on its first
 * call, and the reference g_mgr makes that call while statics are initialised. From then on
 * callers share one const object, so the table is complete before it is handed out and cannot be
 * extended through the accessor.
 */
#include "parserfunctionmgr.h"

// Not const, so it cannot be called through the const reference that parserFunctionMgr() returns;
// the names have to be entered while the object is being built. No text occurs twice in the list,
// so the result does not depend on how a repeated name would be treated. To add a function, its
// member must exist in ParserFunctionNames first, otherwise the new line does not compile.
void ParserFunctionMgr::registerNames() {
  // QStringLiteral lays the text out at compile time, so these calls need no conversion from a
  // narrow string and no QCoreApplication, which does not exist yet before main. It accepts only a
  // literal, not a variable. The compiler checks the second argument but not the text: a typing
  // error inside the quotes still builds and registers a different name.
  registerName(QStringLiteral("existSteuer"), ParserFunctionNames::existSteuer);
  registerName(QStringLiteral("getSteuer"), ParserFunctionNames::getSteuer);
  registerName(QStringLiteral("isOnePerStpfl"),
               ParserFunctionNames::isOnePerStpfl);
  registerName(QStringLiteral("isA_Beide"), ParserFunctionNames::isA_Beide);
  // Counted from zero this entry has position 4, which agrees with the wage-tax id 4 in
  // assfunc_steuer.h. The calls run in the order of the ids named there. The pairing itself does
  // not rest on that order, because each call passes its member explicitly; keeping the order just
  // makes the list easy to compare with the ids.
  registerName(QStringLiteral("calcLohnSteuer"),
               ParserFunctionNames::calcLohnSteuer);
  registerName(QStringLiteral("isDBAllEmpty"),
               ParserFunctionNames::isDBAllEmpty);
  // Several names begin with another complete name: getSteuer is the start of getSteuerberechnung,
  // which is the start of getSteuerberechnungNK6. A name therefore has to be compared as a whole.
  // A search that stopped at the first matching beginning would take getSteuerberechnungNK6 for
  // getSteuer.
  registerName(QStringLiteral("getSteuerberechnung"),
               ParserFunctionNames::getSteuerberechnung);
  registerName(QStringLiteral("getSteuerberechnungNK6"),
               ParserFunctionNames::getSteuerberechnungNK6);
  registerName(QStringLiteral("getVorjahresberechnung"),
               ParserFunctionNames::getVorjahresberechnung);
  registerName(QStringLiteral("getVorVorjahresberechnung"),
               ParserFunctionNames::getVorVorjahresberechnung);
  registerName(QStringLiteral("getNeujahrberechnung"),
               ParserFunctionNames::getNeujahrberechnung);
  registerName(QStringLiteral("getGemerkteSteuerberechnung"),
               ParserFunctionNames::getGemerkteSteuerberechnung);
  registerName(QStringLiteral("getNeujahrSteuer"),
               ParserFunctionNames::getNeujahrSteuer);
  registerName(QStringLiteral("getGemerkteSteuer"),
               ParserFunctionNames::getGemerkteSteuer);
  registerName(QStringLiteral("existBescheid"),
               ParserFunctionNames::existBescheid);
  registerName(QStringLiteral("getBescheid"), ParserFunctionNames::getBescheid);
  registerName(QStringLiteral("existBescheidErlaeuterungen"),
               ParserFunctionNames::existBescheidErlaeuterungen);
  registerName(QStringLiteral("formatBescheidStr"),
               ParserFunctionNames::formatBescheidStr);
  registerName(QStringLiteral("getEricFeldkennungMaxLength"),
               ParserFunctionNames::getEricFeldkennungMaxLength);
  registerName(QStringLiteral("getEricFeldkennungMaxMZI"),
               ParserFunctionNames::getEricFeldkennungMaxMZI);
  // Also the beginning of getVorjahresberechnung, registered further up with a member of its own,
  // so the two stay apart only when the full text is compared.
  registerName(QStringLiteral("getVorjahr"), ParserFunctionNames::getVorjahr);
  registerName(QStringLiteral("isKassenbuchRechnungsbuchChanged"),
               ParserFunctionNames::isKassenbuchRechnungsbuchChanged);
  // Position 22 counted from zero, the second of the two wage-tax ids that AssiSteuer::body()
  // answers with null because the wage-tax computation brings them.
  registerName(QStringLiteral("getLohnsteuerberechnung"),
               ParserFunctionNames::getLohnsteuerberechnung);
  registerName(QStringLiteral("stAGB"), ParserFunctionNames::stAGB);
  // Position 24, the end of the first id range (0 to 24) that the tax header claims. The entries
  // from here on lie outside it, apart from positions 71 and 72 further down.
  registerName(QStringLiteral("getKmPkwPauschal"),
               ParserFunctionNames::getKmPkwPauschal);
  // This name and the next differ in prefix and underscores, yet each has its own member. They are
  // two entries and not two spellings of one, so removing either would make expressions that use
  // that spelling fail to find it.
  registerName(QStringLiteral("isStpflVeranlagung"),
               ParserFunctionNames::isStpflVeranlagung);
  registerName(QStringLiteral("ist_Stpfl_Veranlagung"),
               ParserFunctionNames::ist_Stpfl_Veranlagung);
  registerName(QStringLiteral("getStpflVeranlagung"),
               ParserFunctionNames::getStpflVeranlagung);
  // Differs from the next name only in the case of the first letter, and both have their own
  // member. Names must therefore stay case-sensitive: folding them to lower case would give both
  // the key "darfrechnungveranlagung" and leave room for one of the two members.
  registerName(QStringLiteral("DarfRechnungVeranlagung"),
               ParserFunctionNames::DarfRechnungVeranlagung);
  registerName(QStringLiteral("darfRechnungVeranlagung"),
               ParserFunctionNames::darfRechnungVeranlagung);
  registerName(QStringLiteral("getBundesland"),
               ParserFunctionNames::getBundesland);
  registerName(QStringLiteral("getFinanzamtbundesland"),
               ParserFunctionNames::getFinanzamtbundesland);
  registerName(QStringLiteral("getBundeslandFromPLZOrt"),
               ParserFunctionNames::getBundeslandFromPLZOrt);
  registerName(QStringLiteral("getVerwitwetImSteuerjahr"),
               ParserFunctionNames::getVerwitwetImSteuerjahr);
  registerName(QStringLiteral("VerheiratetImSteuerjahr"),
               ParserFunctionNames::VerheiratetImSteuerjahr);
  registerName(QStringLiteral("darfStpflVeranlagung"),
               ParserFunctionNames::darfStpflVeranlagung);
  registerName(QStringLiteral("darfDatenDesEhegattenEintragen"),
               ParserFunctionNames::darfDatenDesEhegattenEintragen);
  // Again a pair with and without underscores, each bound to its own member. Stripping underscores
  // from a name before comparing it would merge the two.
  registerName(QStringLiteral("getStpflVerheiratet"),
               ParserFunctionNames::getStpflVerheiratet);
  registerName(QStringLiteral("get_Stpfl_Verheiratet"),
               ParserFunctionNames::get_Stpfl_Verheiratet);
  registerName(QStringLiteral("hasDueData"), ParserFunctionNames::hasDueData);
  registerName(QStringLiteral("existsVaStData"),
               ParserFunctionNames::existsVaStData);
  registerName(QStringLiteral("hasVaStData"), ParserFunctionNames::hasVaStData);
  registerName(QStringLiteral("countVaStBelege"),
               ParserFunctionNames::countVaStBelege);
  registerName(QStringLiteral("countAssumedVaStBelege"),
               ParserFunctionNames::countAssumedVaStBelege);
  registerName(QStringLiteral("countInactiveFilterEntries"),
               ParserFunctionNames::countInactiveFilterEntries);
  registerName(QStringLiteral("countThemesFilled"),
               ParserFunctionNames::countThemesFilled);
  registerName(QStringLiteral("countThemesUnchecked"),
               ParserFunctionNames::countThemesUnchecked);
  registerName(QStringLiteral("countThemesError"),
               ParserFunctionNames::countThemesError);
  registerName(QStringLiteral("hasServiceEinkunftsart"),
               ParserFunctionNames::hasServiceEinkunftsart);
  registerName(QStringLiteral("getBescheidabholungsDatum"),
               ParserFunctionNames::getBescheidabholungsDatum);
  // The form with underscores comes first here, while the pair for Verheiratet has it second. The
  // order within a pair carries no meaning, as each text names its member directly.
  registerName(QStringLiteral("get_Stpfl_Geburtsdatum"),
               ParserFunctionNames::get_Stpfl_Geburtsdatum);
  registerName(QStringLiteral("getStpflGeburtsdatum"),
               ParserFunctionNames::getStpflGeburtsdatum);
  // The two names differ in "ist_" against "is", so neither can be derived from the other by a
  // general rule such as dropping underscores; both have to be listed.
  registerName(QStringLiteral("ist_Familienstand"),
               ParserFunctionNames::ist_Familienstand);
  registerName(QStringLiteral("isFamilienstand"),
               ParserFunctionNames::isFamilienstand);
  registerName(QStringLiteral("istBehindert"),
               ParserFunctionNames::istBehindert);
  registerName(QStringLiteral("isBehindert"), ParserFunctionNames::isBehindert);
  registerName(QStringLiteral("isBeherhFK"), ParserFunctionNames::isBeherhFK);
  registerName(QStringLiteral("existKind16"), ParserFunctionNames::existKind16);
  registerName(QStringLiteral("existKindUnter"),
               ParserFunctionNames::existKindUnter);
  registerName(QStringLiteral("existKindUeber"),
               ParserFunctionNames::existKindUeber);
  registerName(QStringLiteral("isLohnsteuerFaellig"),
               ParserFunctionNames::isLohnsteuerFaellig);
  registerName(QStringLiteral("isHBausgen"), ParserFunctionNames::isHBausgen);
  registerName(QStringLiteral("VeranlagungsWahl"),
               ParserFunctionNames::VeranlagungsWahl);
  registerName(QStringLiteral("naviStpflGeburtsdatum"),
               ParserFunctionNames::naviStpflGeburtsdatum);
  registerName(QStringLiteral("naviBeideErklaerung"),
               ParserFunctionNames::naviBeideErklaerung);
  registerName(QStringLiteral("getPN"), ParserFunctionNames::getPN);
  registerName(QStringLiteral("hasDoubleIDs"),
               ParserFunctionNames::hasDoubleIDs);
  registerName(QStringLiteral("getGeschlecht"),
               ParserFunctionNames::getGeschlecht);
  registerName(QStringLiteral("getPNgetBeideErklaerungenAbgabe"),
               ParserFunctionNames::getPNgetBeideErklaerungenAbgabe);
  registerName(QStringLiteral("existPerson"), ParserFunctionNames::existPerson);
  registerName(QStringLiteral("isVorjahr"), ParserFunctionNames::isVorjahr);
  // Position 71 counted from zero. This entry and the next are the two ids, 71 and 72, that the
  // tax header claims apart from its range 0 to 24. An entry inserted above would shift the
  // positions but not the pairing of text and member.
  registerName(QStringLiteral("isFreibetrag"),
               ParserFunctionNames::isFreibetrag);
  registerName(QStringLiteral("getSteuerberechnungFlag"),
               ParserFunctionNames::getSteuerberechnungFlag);
  registerName(QStringLiteral("isMainFilter"),
               ParserFunctionNames::isMainFilter);
  registerName(QStringLiteral("isFilterNode"),
               ParserFunctionNames::isFilterNode);
  registerName(QStringLiteral("isPlanspielmodusAktiv"),
               ParserFunctionNames::isPlanspielmodusAktiv);
  registerName(QStringLiteral("getLastWork"), ParserFunctionNames::getLastWork);
  registerName(QStringLiteral("countAbgaben"),
               ParserFunctionNames::countAbgaben);
  registerName(QStringLiteral("getMaxAbgaben"),
               ParserFunctionNames::getMaxAbgaben);
  registerName(QStringLiteral("allePersonenAbgegeben"),
               ParserFunctionNames::allePersonenAbgegeben);
  registerName(QStringLiteral("hasLastElsterAbgabeAkteFinanzamt"),
               ParserFunctionNames::hasLastElsterAbgabeAkteFinanzamt);
  registerName(QStringLiteral("hasLastyearElsterAbgabeSig"),
               ParserFunctionNames::hasLastyearElsterAbgabeSig);
  registerName(QStringLiteral("alreadyOnElsterStack"),
               ParserFunctionNames::alreadyOnElsterStack);
  registerName(QStringLiteral("getLastPrint"),
               ParserFunctionNames::getLastPrint);
  registerName(QStringLiteral("hasLastAbgabeEinspruch"),
               ParserFunctionNames::hasLastAbgabeEinspruch);
  registerName(QStringLiteral("abaIsPending"),
               ParserFunctionNames::abaIsPending);
  registerName(QStringLiteral("getAbgabeDialogFlags"),
               ParserFunctionNames::getAbgabeDialogFlags);
  registerName(QStringLiteral("isBelegeNotwendig"),
               ParserFunctionNames::isBelegeNotwendig);
  registerName(QStringLiteral("isFormularAnlagenNotwendig"),
               ParserFunctionNames::isFormularAnlagenNotwendig);
  registerName(QStringLiteral("isKleinesLos"),
               ParserFunctionNames::isKleinesLos);
  registerName(QStringLiteral("isGlobalPlausiCheck"),
               ParserFunctionNames::isGlobalPlausiCheck);
  registerName(QStringLiteral("isNewsAvailable"),
               ParserFunctionNames::isNewsAvailable);
  registerName(QStringLiteral("isNewsLoading"),
               ParserFunctionNames::isNewsLoading);
  registerName(QStringLiteral("elsterVergeich"),
               ParserFunctionNames::elsterVergeich);
  registerName(QStringLiteral("isUStPflichtig"),
               ParserFunctionNames::isUStPflichtig);
  registerName(QStringLiteral("isFestschreibungMoeglich"),
               ParserFunctionNames::isFestschreibungMoeglich);
  registerName(QStringLiteral("getMandNr"), ParserFunctionNames::getMandNr);
  registerName(QStringLiteral("getKont"), ParserFunctionNames::getKont);
  registerName(QStringLiteral("getFabu"), ParserFunctionNames::getFabu);
  registerName(QStringLiteral("istEUEGST"), ParserFunctionNames::istEUEGST);
  registerName(QStringLiteral("istEUEUST"), ParserFunctionNames::istEUEUST);
  registerName(QStringLiteral("istEUEEUR"), ParserFunctionNames::istEUEEUR);
  registerName(QStringLiteral("containsEUR"), ParserFunctionNames::containsEUR);
  registerName(QStringLiteral("containsUST"), ParserFunctionNames::containsUST);
  registerName(QStringLiteral("contains34A"), ParserFunctionNames::contains34A);
  registerName(QStringLiteral("containsGST1D"),
               ParserFunctionNames::containsGST1D);
  registerName(QStringLiteral("containsGST1A"),
               ParserFunctionNames::containsGST1A);
  // Stands after containsGST1D and containsGST1A, which both begin with this text. Since whole
  // names are compared, the order makes no difference; with a comparison of beginnings,
  // containsGST would also match the two longer ones.
  registerName(QStringLiteral("containsGST"), ParserFunctionNames::containsGST);
  registerName(QStringLiteral("istEST1Vmoeglich"),
               ParserFunctionNames::istEST1Vmoeglich);
  registerName(QStringLiteral("istELSTERAbgabeZwingend"),
               ParserFunctionNames::istELSTERAbgabeZwingend);
  registerName(QStringLiteral("istAuthentifizierteELSTERAbgabeZwingend"),
               ParserFunctionNames::istAuthentifizierteELSTERAbgabeZwingend);
  registerName(QStringLiteral("istFormularElsterMoeglich"),
               ParserFunctionNames::istFormularElsterMoeglich);
  registerName(QStringLiteral("getMaxMZIUeberschritten"),
               ParserFunctionNames::getMaxMZIUeberschritten);
  registerName(QStringLiteral("isELSTERAuthenticationNecessary"),
               ParserFunctionNames::isELSTERAuthenticationNecessary);
  registerName(QStringLiteral("isAngehoerigerSteuerberatenderBerufe"),
               ParserFunctionNames::isAngehoerigerSteuerberatenderBerufe);
  registerName(QStringLiteral("isGlobalMitwirkenderActiveValid"),
               ParserFunctionNames::isGlobalMitwirkenderActiveValid);
  registerName(QStringLiteral("allEinkunftsartenFilled"),
               ParserFunctionNames::allEinkunftsartenFilled);
  registerName(QStringLiteral("countImportAccounts"),
               ParserFunctionNames::countImportAccounts);
  registerName(QStringLiteral("countZelvantoAccounts"),
               ParserFunctionNames::countZelvantoAccounts);
  registerName(QStringLiteral("isZelvantoEingerichtet"),
               ParserFunctionNames::isZelvantoEingerichtet);
  registerName(QStringLiteral("countZelvantoBooking"),
               ParserFunctionNames::countZelvantoBooking);
  registerName(QStringLiteral("hasZorvaneCooparationBookings"),
               ParserFunctionNames::hasZorvaneCooparationBookings);
  registerName(QStringLiteral("isDokaloEingerichtet"),
               ParserFunctionNames::isDokaloEingerichtet);
  registerName(QStringLiteral("isDokaloAktiv"),
               ParserFunctionNames::isDokaloAktiv);
  registerName(QStringLiteral("isDokaloTamrikkonto"),
               ParserFunctionNames::isDokaloTamrikkonto);
  registerName(QStringLiteral("getDokaloTitle"),
               ParserFunctionNames::getDokaloTitle);
  registerName(QStringLiteral("getDokaloIcon"),
               ParserFunctionNames::getDokaloIcon);
  registerName(QStringLiteral("generateUserFallId"),
               ParserFunctionNames::generateUserFallId);
  registerName(QStringLiteral("isABAPossible"),
               ParserFunctionNames::isABAPossible);
  registerName(QStringLiteral("hasABAUSt"), ParserFunctionNames::hasABAUSt);
  registerName(QStringLiteral("getAllowedAbgabeTypesCount"),
               ParserFunctionNames::getAllowedAbgabeTypesCount);
  registerName(QStringLiteral("isAbgabeToChoose"),
               ParserFunctionNames::isAbgabeToChoose);
  registerName(QStringLiteral("isAbgabeFormular"),
               ParserFunctionNames::isAbgabeFormular);
  registerName(QStringLiteral("showAbgabeFristText"),
               ParserFunctionNames::showAbgabeFristText);
  registerName(QStringLiteral("isAbgabeFristAbgelaufenePflichtveranlagung"),
               ParserFunctionNames::isAbgabeFristAbgelaufenePflichtveranlagung);
  registerName(QStringLiteral("isAbgabeFristPflichtveranlagung"),
               ParserFunctionNames::isAbgabeFristPflichtveranlagung);
  registerName(QStringLiteral("isNetworkSetup"),
               ParserFunctionNames::isNetworkSetup);
  // The previous name is the beginning of this one, so the two are again told apart only by their
  // full length. This is the last entry; new names can be added after it without touching the
  // existing pairs.
  registerName(QStringLiteral("isNetworkSetupServer"),
               ParserFunctionNames::isNetworkSetupServer);
}

namespace {
// Built during static initialisation, before main, as the forms may be read
// from the first moment on.
const ParserFunctionMgr &g_mgr = parserFunctionMgr();
} // namespace

// Returns a reference to an object the function owns, so callers must not delete it. Code in other
// source files may call this during its own static initialisation: the order in which files are
// initialised is not fixed, but the object is built by whichever call comes first.
const ParserFunctionMgr &parserFunctionMgr() {
  // A local static is built once, when control first reaches this line, and since C++11 other
  // threads arriving meanwhile wait until it is finished. As a namespace-level object it could be
  // used by another file's initialiser before it was constructed. The constructor must not call
  // parserFunctionMgr() itself, because re-entering the initialisation is undefined behaviour.
  static const ParserFunctionMgr mgr;
  // The reference stays valid until statics are destroyed at program exit. Statics whose
  // constructors finished later are destroyed earlier, so an object that called this function in
  // its constructor can still use the manager in its destructor.
  return mgr;
}

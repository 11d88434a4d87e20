#pragma once
// Preparing the assessment tables of a case before the check shows them:
// after an electronic retrieval (the options carry the retrieval's flag and
// count) the person's table is read anew from the assessment, the marks the
// user made kept; for the manual check of a paper assessment the table is
// created empty ("build_bds3") or re-read for entry by hand. The main
// window's slot initManualBescheidDialogData calls it.
class DatenBase;
class kxOptionsDict;

namespace KLT {
namespace BescheidSektionen {

// Keys of the options dictionary.
constexpr const char* KeyRueckuebermittlung = "kxBescheidAgent_bescheidrueckuebermittlung";
constexpr const char* KeyAnzahl = "kxBescheidAgent_countBescheide";
constexpr const char* KeyBesitzer = "kxBescheidAgent_BesitzerType";
constexpr const char* KeyBuild = "build_bds3";

// Always 1. caseRoot null or without a table: nothing happens.
int initManualBescheidDialogData(DatenBase* caseRoot, kxOptionsDict* optionData);

} // namespace BescheidSektionen
} // namespace KLT

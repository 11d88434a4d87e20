#pragma once
// Case operations of the data takeover: copying a case between slots (and
// with it turning previous-year data into a case of the program's year),
// splitting a couple's case so that the spouse's data become a case of
// their own, and deleting one person's data.
//
// Person data: a top-level list of the case keyed with person "F" holds
// the spouse's data, one keyed "M" the taxpayer's (lists of both persons,
// such as the children, are kept under "M" and have no "F" counterpart);
// the personal data of both are the records "Aa0001_" (taxpayer) and
// "Aa0006_" (spouse) below "Aa_[M]", the case's persons its header list.
#include <platform/core/identifikator.h>
#include <platform/core/personcopy.h>
#include <platform/core/projektindex.h>
#include <platform/core/zdate.h>

#include <functional>

// Turns previous-year data (a case of an earlier tax year) into a case of
// the program's tax year in the current program mode; the case remembers
// the year it came from (Steuer::getDatenuebernahmeVeranlagungsjahr).
// Answers whether it was previous-year data.
bool kx_convertVorjahresdaten(Steuer* steuer);
// Told of previous-year data just before kx_convertVorjahresdaten turns
// them into this year's case, while they still hold that year's inputs
// (the program keeps that year's result in the case). Set at start-up.
void kx_setVorjahresHook(std::function<void(Steuer*)> hook);

// Copies the whole case of `from` into `to` (replacing it), with its
// FileProperties, protocol and documents. Into the default slot, the slot
// of the case the user works on, previous-year data are converted as
// kx_convertVorjahresdaten does; other slots get the case as it is, so a
// kept copy restores the source exactly. The active slot's
// FileProperties are the live options section: they are read from and
// written to it. False, and `to` unchanged, for an empty source or an
// invalid slot.
bool kx_copySteuerPtr(ProjektIndex from, ProjektIndex to, int mode = 0);

// Splits the couple's case of `source` into `target`. Kind 1: the spouse's
// data become the target case's, taken over for one person: the spouse's
// lists replace the taxpayer's, the spouse's personal data become the
// taxpayer's, the taxpayer's own lists and personal data go, the spouse is
// the case's only person. False, and `target` unchanged, for another kind,
// an empty source, an invalid slot or a case without a spouse.
// Kind 3 joins `source` into the case of `target`: every list or record
// of the source that the target lacks is added with its owner key; lists
// both hold are joined below, and what the target holds stays as it is.
// Kind 2 does the same after the source's taxpayer became the target's
// spouse: a spouse of the source and that spouse's lists are left out, the source's
// taxpayer lists move to the spouse's key, its personal data fill the spouse's record
// ("aa1_x" to "aa6_x") instead of the taxpayer's, the target's taxpayer
// gets the marriage `date` and the couple's flag, and the source's first
// person becomes the target's second. Both mark the target as changed and
// answer false, nothing changed, for an empty slot or the same slot twice.
bool kx_trennenZusammenfuehren(int kind, ProjektIndex source, ProjektIndex target, const zDate& date);

// The single-person conversion of a case's personal data: the kind of
// assessment "Zusammenveranlagung" (1) or "Einzelveranlagung von
// Ehegatten" (2) becomes "Einzelveranlagung" (3), the form set's codes
// that PersonenList reads too, and the couple flag goes off. A missing
// record is left alone.
void kx_setEinzelveranlagung(Steuer* steuer);

#pragma once
// What the takeover asks of a case's persons: married since when, for a
// limited time or not, who died in which year, whether the couple may be
// assessed jointly. Read from the case's personal data ("Aa_[M]\Aa0001_")
// and the persons of its header.
#include <platform/core/projektindex.h>
#include <platform/core/zdate.h>

namespace DuePersonen {
// The personal-data record of the case, null when missing.
DatenBase* personalRecord(Steuer* steuer);
// "aa1_VerheiratetSeit"; invalid when not given.
zDate getVerheiratetSeit(Steuer* steuer);
// Married for a limited time: the couple lives permanently apart since a date.
bool isBefristetVerheiratet(Steuer* steuer);
// Whether person 0 (taxpayer) or 1 (spouse) died in the year.
bool verstorbenImJahr(Steuer* steuer, int person, int year);
// Whether the case is a couple's: the couple flag ("aa1_beideEintragen").
bool getStpflVerheiratet(Steuer* steuer);
// Whether the kind of assessment is allowed: 2 (joint) needs a couple.
bool darfRechnungVeranlagung(Steuer* steuer, int art);
} // namespace DuePersonen

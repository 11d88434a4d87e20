#pragma once
// A person's data in a case, deleted or copied by owner (1 taxpayer, 2
// spouse). A person's data are:
//  - the personal record: "Aa_[M]\Aa0001_" (fields "aa1_...") for the
//    taxpayer, "Aa_[M]\Aa0006_" (fields "aa6_...") for the spouse;
//  - the person's lists: the top-level lists keyed with the person ("F" the
//    spouse, "M" the taxpayer). Of the taxpayer's only those count that a
//    person has for themself (income, wage and work-related records, see
//    kx_isPersonList) or that the spouse has too; the others ("Ki_" the
//    children, the case's own lists) belong to both;
//  - records below the taxpayer's lists that name their owner (a variable
//    "Besitzer"), such as the assessment lists "Losst_[M]\ElsterBDSListe_[n]"
//    whose index n is the owner less one;
//  - the person's entry in the case's persons (header).
#include <platform/core/identifikator.h>
#include <platform/core/projektindex.h>
#include <platform/core/zdate.h>

// Whether a top-level list of that name holds one person's data when keyed
// with the person ("Ad_", "Wk_", ...).
bool kx_isPersonList(const QString& listName);

// Deletes the data of one person of the case: owner 2, the spouse (its
// lists, its personal data "Aa0006_", its own records and its entry in the
// case's persons); owner 1 the taxpayer's lists and own records (the
// personal record "Aa0001_" also holds the couple's common fields and
// stays). With markChanged the case needs a save. Answers the number of
// records removed, -1 for a null case or another owner.
int DatendesEheGattenloeschen(Steuer* steuer, BesitzerType owner, bool markChanged);

// Copies the data of sourceOwner in source into the place of targetOwner in
// target (both may be the same case): the target owner's former lists and
// own records are replaced, the personal fields are written over
// ("aa6_Name" becomes "aa1_Name" and the other way round), the person's
// name goes into the target's persons. The source is left as it is. The
// date is kept for the callers' form; every record is copied whatever its
// date. Marks the target changed. Answers the number of records and fields
// copied, -1 for a null case or an owner other than 1 and 2.
int DatendesEheGattenkopieren(const Steuer* source, Steuer* target, BesitzerType sourceOwner,
                              BesitzerType targetOwner, const zDate& date);

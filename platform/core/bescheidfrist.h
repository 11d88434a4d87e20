#pragma once
// The objection deadline of a tax assessment (Abgabenordnung):
//   §122(2) Nr. 1: a notice sent by post counts as given on the third day
//     after it was posted (the fourth day for notices posted from 2025 on);
//     when that day is a Saturday, Sunday or public holiday, the notice
//     counts as given on the next working day (case law of the federal
//     finance court on §108(3));
//   §355(1): the objection period is one month from the notice (§108(1) with
//     §188(2), (3) BGB: the day of the same number in the next month, or its
//     last day);
//   §108(3): a period ending on a Saturday, Sunday or public holiday ends on
//     the next working day.
// Public holidays are those of the person's federal state, numbered as the
// form set numbers them (1 Baden-Württemberg ... 16 Thüringen, 0 unknown:
// the nationwide holidays only). Holidays kept by single municipalities
// only (Augsburg's peace festival, Assumption in parts of Bavaria, Corpus
// Christi in parts of Saxony and Thuringia) are not counted.
#include <platform/core/zdate.h>

namespace KLT {
namespace global {

// The last day for an objection against an assessment of `bescheiddatum`;
// zDate::badDate() when the date is invalid (the deadline is unknown).
zDate BescheidFristablauf(const zDate& bescheiddatum, int bundesland);

// Whether `date` is a statutory public holiday in the federal state.
bool kx_isFeiertag(const QDate& date, int bundesland);
// Saturday, Sunday or a public holiday of the state.
bool kx_isKeinWerktag(const QDate& date, int bundesland);

} // namespace global
} // namespace KLT

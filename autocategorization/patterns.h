#pragma once
// The engine's built-in patterns: card numbers, tax numbers, dates and vehicle
// registrations, each in four anchorings (start, end, inside, whole). Built
// once for the whole process, read-only afterwards.
#include <autocategorization/pattern.h>

#include <string>

namespace autocategorization_manager {
namespace terms {

extern const pattern card_number_start;
extern const pattern card_number_end;
extern const pattern card_number_inside;
extern const pattern card_number_whole;
extern const pattern card_separators;
extern const pattern card_issuers;
extern const pattern tax_number_start;
extern const pattern tax_number_end;
extern const pattern tax_number_inside;
extern const pattern tax_number_whole;
extern const pattern date_start;
extern const pattern date_end;
extern const pattern date_inside;
extern const pattern date_whole;

// The district alternation of vehicle registrations with separator, letters
// and digits; the four license-number patterns anchor it.
extern const std::string license_plate_text;
extern const pattern license_number_start;
extern const pattern license_number_end;
extern const pattern license_number_inside;
extern const pattern license_number_whole;

} // namespace terms
} // namespace autocategorization_manager

#pragma once
// Fixed tables of the engine, independent of the rules file: the counterparty
// recogniser finds the merchant behind card and payment-provider bookings, the
// split recogniser cuts insurers' collective debits and cash withdrawals with
// a fee into parts.
#include <autocategorization/category.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace autocategorization_manager {

class booking;
class pattern;
struct inputs;
namespace log { class logger; }

// Split requests, as bits.
namespace split_request {
enum : std::uint32_t { insurers = 1, cash_fee = 2 };
}

// The counterparty text that rules see as input 1. On any failure the error
// is logged and the booking's person is returned unchanged.
std::string recognize_counterparty(const booking& b, const std::string& purposeText,
                                   const std::vector<std::string>& purposeLines,
                                   const std::vector<std::string>& purposeWords, log::logger& logger);

// Files one part by the rule list: the part's inputs go in, its category comes out.
using part_categorizer = std::function<category_result(const inputs& partInputs, std::uint32_t mask)>;

// The parts of a booking; empty when it is not split (or on a logged failure).
// Parts without a category are filed through `categorizePart` when there are
// two or more.
std::vector<split_part> recognize_split(std::uint32_t request, std::int32_t categoryId, std::uint32_t mask,
                                        const inputs& in, const std::vector<std::string>& purposeLines,
                                        log::logger& logger, const part_categorizer& categorizePart);

// Matches the whole text again and again, taking one part per match and
// removing the span of group 1. Amounts in cents; the parts are kept when
// there are two or more and they add up to the booking (or it is 0).
std::vector<split_part> split_by_regex(const std::string& text, const pattern& re, const std::string& format,
                                       std::size_t integerGroup, std::size_t centsGroup,
                                       std::int64_t bookingCents, log::logger& logger);

// A decimal amount ("-97.55", "12", "+3.5") in whole cents, rounded half away
// from zero; false when the text is not such a number.
bool parse_cents(const std::string& text, std::int64_t& cents);
// Shortest decimal form of a cent amount: -10000 "-100", -9505 "-95.05", -950 "-9.5".
std::string format_cents(std::int64_t cents);

} // namespace autocategorization_manager

#include "card_term.h"

#include <autocategorization/patterns.h>

namespace autocategorization_manager {
namespace terms {

bool luhn_valid(const std::string& digits)
{
    unsigned sum = 0;
    bool even = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it < '0' || *it > '9')
            return false;
        unsigned d = static_cast<unsigned>(*it - '0');
        if (even) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        even = !even;
    }
    return sum % 10 == 0;
}

bool card_check(const std::string& input, const pattern& anchored)
{
    std::string occurrence;
    if (!anchored.search(input, occurrence))
        return false;
    const std::string digits = card_separators.replace_all(occurrence, "");
    return card_issuers.full_match(digits) && luhn_valid(digits);
}

credit_card_number::~credit_card_number() = default;

bool credit_card_number::matchesStart(const std::string& input, const value_list&, term_match&) const
{
    return card_check(input, card_number_start);
}

bool credit_card_number::matchesEnd(const std::string& input, const value_list&, term_match&) const
{
    return card_check(input, card_number_end);
}

bool credit_card_number::matchesInside(const std::string& input, const value_list&, term_match&) const
{
    return card_check(input, card_number_inside);
}

bool credit_card_number::matchesWhole(const std::string& input, const value_list&, term_match&) const
{
    return card_check(input, card_number_whole);
}

} // namespace terms
} // namespace autocategorization_manager

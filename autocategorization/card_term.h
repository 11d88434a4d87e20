#pragma once
// Recognises payment-card numbers: any number of a known issuer that passes
// the Luhn check, not a listed one. The term's values are not used.
#include <autocategorization/term_base.h>

namespace autocategorization_manager {

class pattern;

namespace terms {

// Luhn check (ISO/IEC 7812-1) of a string of decimal digits.
bool luhn_valid(const std::string& digits);
// The first occurrence of the pattern, without blanks and hyphens, is a
// number of a known issuer and passes the Luhn check.
bool card_check(const std::string& input, const pattern& anchored);

class credit_card_number : public base {
public:
    using base::base;
    ~credit_card_number() override;
    bool matchesStart(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool matchesEnd(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool matchesInside(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool matchesWhole(const std::string& input, const value_list& resolved, term_match& match) const override;
};

} // namespace terms
} // namespace autocategorization_manager

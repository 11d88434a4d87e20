#include "identifier_terms.h"

#include <autocategorization/inputs.h>
#include <autocategorization/patterns.h>
#include <autocategorization/textutil.h>

namespace autocategorization_manager {
namespace terms {

#define QUON_AC_BY_PATTERN(Class, how, prefix)                                                        \
    Class::~Class() = default;                                                                        \
    bool Class::matchesStart(const std::string& in, const value_list&, term_match&) const             \
    {                                                                                                 \
        return prefix##_start.how(in);                                                                \
    }                                                                                                 \
    bool Class::matchesEnd(const std::string& in, const value_list&, term_match&) const               \
    {                                                                                                 \
        return prefix##_end.how(in);                                                                  \
    }                                                                                                 \
    bool Class::matchesInside(const std::string& in, const value_list&, term_match&) const            \
    {                                                                                                 \
        return prefix##_inside.how(in);                                                               \
    }                                                                                                 \
    bool Class::matchesWhole(const std::string& in, const value_list&, term_match&) const             \
    {                                                                                                 \
        return prefix##_whole.how(in);                                                                \
    }

QUON_AC_BY_PATTERN(license_number, search, license_number)
QUON_AC_BY_PATTERN(tax_number, full_match, tax_number)
QUON_AC_BY_PATTERN(date, search, date)

#define QUON_AC_CONSTANT(Class, atEnd)                                                                \
    Class::~Class() = default;                                                                        \
    bool Class::matchesStart(const std::string&, const value_list&, term_match&) const { return false; } \
    bool Class::matchesEnd(const std::string&, const value_list&, term_match&) const { return atEnd; } \
    bool Class::matchesInside(const std::string&, const value_list&, term_match&) const { return false; } \
    bool Class::matchesWhole(const std::string&, const value_list&, term_match&) const { return false; }

QUON_AC_CONSTANT(zip_code, false)
QUON_AC_CONSTANT(customer_number, true)
QUON_AC_CONSTANT(internet_address, true)
QUON_AC_CONSTANT(email, true)
QUON_AC_CONSTANT(cash_terminal, true)

#undef QUON_AC_BY_PATTERN
#undef QUON_AC_CONSTANT

account_data::~account_data() = default;

std::uint32_t account_data::evaluate(const inputs& in, term_match& match) const
{
    std::string number = text_util::to_upper(in.account);
    number.erase(0, number.find_first_not_of('0') == std::string::npos ? number.size()
                                                                       : number.find_first_not_of('0'));
    const std::string withBank = in.bankCode + ";" + number;
    const std::string alone = ";" + number;
    for (const term_value& v : values) {
        if (v.text != withBank && v.text != alone)
            continue;
        match.add(v);
        if (!isTemplateListTerm())
            return 100;
    }
    return 0;
}

} // namespace terms
} // namespace autocategorization_manager

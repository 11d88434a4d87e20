#pragma once
// Terms that recognise kinds of identifiers rather than listed words, and the
// term that compares the recipient account with its values.
#include <autocategorization/term_base.h>

namespace autocategorization_manager {
namespace terms {

#define QUON_AC_PREDICATES                                                                              \
    bool matchesStart(const std::string& input, const value_list& resolved, term_match& match) const override;  \
    bool matchesEnd(const std::string& input, const value_list& resolved, term_match& match) const override;    \
    bool matchesInside(const std::string& input, const value_list& resolved, term_match& match) const override; \
    bool matchesWhole(const std::string& input, const value_list& resolved, term_match& match) const override;

// A German vehicle registration, found by a search.
class license_number : public base {
public:
    using base::base;
    ~license_number() override;
    QUON_AC_PREDICATES
};

// Postcodes are not recognised: the term never matches.
class zip_code : public base {
public:
    using base::base;
    ~zip_code() override;
    QUON_AC_PREDICATES
};

// A German tax number; the whole input must be one.
class tax_number : public base {
public:
    using base::base;
    ~tax_number() override;
    QUON_AC_PREDICATES
};

// A calendar date, day or month first, found by a search.
class date : public base {
public:
    using base::base;
    ~date() override;
    QUON_AC_PREDICATES
};

// The next four answer constants: "ends with" matches any non-empty input,
// every other comparison fails.
class customer_number : public base {
public:
    using base::base;
    ~customer_number() override;
    QUON_AC_PREDICATES
};

class internet_address : public base {
public:
    using base::base;
    ~internet_address() override;
    QUON_AC_PREDICATES
};

class email : public base {
public:
    using base::base;
    ~email() override;
    QUON_AC_PREDICATES
};

class cash_terminal : public base {
public:
    using base::base;
    ~cash_terminal() override;
    QUON_AC_PREDICATES
};

#undef QUON_AC_PREDICATES

// The recipient account: a value "bank code;account" or ";account", the
// account without leading zeros.
class account_data : public base {
public:
    using base::base;
    ~account_data() override;
    std::uint32_t evaluate(const inputs& in, term_match& match) const override;
};

} // namespace terms
} // namespace autocategorization_manager

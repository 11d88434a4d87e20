#pragma once
// Terms that do not compare texts: `number` compares the amount or a numeric
// booking field with its values; `template_rule` makes a rule depend on the
// best score among template rules named by its values.
#include <autocategorization/term_base.h>

#include <map>
#include <memory>

namespace autocategorization_manager {

namespace types { class rule_list; }
using template_rule_map = std::map<std::uint32_t, std::shared_ptr<types::rule_list>>;

// A whole text in the classic notation (sign, digits, optional "." and
// digits, optional exponent); empty texts, blanks and anything else fail.
bool parse_number(const std::string& text, double& out);

namespace terms {

class number : public base {
public:
    using base::base;
    ~number() override;
    bool isGreater(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool isLess(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool isBetween(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool isEqual(const std::string& input, const value_list& resolved, term_match& match) const override;

private:
    using compare = bool (*)(double input, double value);
    bool byFirstValue(const std::string& input, term_match& match, compare c) const;
};

// Evaluates the template rule lists named by its values (each at most once per
// booking, cached in the list's state) and answers the best score among them.
// The map is not owned: template rules hold such terms themselves, and an
// owning pointer would keep the whole rule set alive in a cycle.
class template_rule : public base {
public:
    // List states beyond the three of a categorisation: a list whose evaluation
    // has begun and not ended; a term meeting it again (a list naming itself,
    // a cycle of lists) takes it as not matching instead of recursing.
    enum : std::uint32_t { not_evaluated = 0, matched = 1, not_matched = 2, in_progress = 3 };

    template_rule(const std::shared_ptr<template_rule_map>& map, std::int32_t weight, std::uint8_t negate,
                  value_list values, value_list placeholderValues);
    ~template_rule() override;
    std::uint32_t evaluate(const inputs& in, term_match& match) const override;

private:
    std::weak_ptr<template_rule_map> templates;
};

} // namespace terms
} // namespace autocategorization_manager

/*
 * Compares a booking's numeric text with a term's own values, and scores a term by the best result
 * among the template rule lists its values name. Texts become doubles through one strict parser,
 * so malformed input makes a comparison fail instead of counting as 0. The template part evaluates
 * a list when a term first needs it and leaves the best score and the state in the list itself,
 * where later terms find them. Both have to be set back before the next booking, or the old
 * outcome is taken again.
 */
#include "number_terms.h"

#include <autocategorization/constants.h>
#include <autocategorization/inputs.h>
#include <autocategorization/rule.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace autocategorization_manager {

// The grammar is checked by hand first, because from_chars alone would also take "inf" and "nan"
// and would stop without an error at trailing text. ".5" and "5." pass, "." and "1e" fail.
bool parse_number(const std::string& text, double& out)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* start = p;
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    if (p != end && *start == '+')
        ++start; // from_chars takes no plus sign
    const auto digits = [&] {
        const char* from = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return p - from;
    };
    std::ptrdiff_t mantissa = digits();
    if (p != end && *p == '.') {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (digits() == 0)
            return false;
    }
    if (p != end)
        return false;
    const auto r = std::from_chars(start, end, out);
    // A number outside the range of double, such as "1e999", fails here through the error code.
    return r.ec == std::errc() && r.ptr == end;
}

namespace terms {

namespace {

// Integer part and the fraction as five digits ("12.5" gives 12 and 50000).
bool decompose(const std::string& text, double& integerPart, double& fraction)
{
    const std::size_t dot = text.find('.');
    if (!parse_number(text.substr(0, dot), integerPart))
        return false;
    if (dot == std::string::npos) {
        fraction = 0;
        return true;
    }
    const std::size_t next = text.find('.', dot + 1);
    std::string piece = text.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    // Padding gives equal amounts equal fractions: "12.5" and "12.50" both become 50000, while
    // "12.05" becomes 5000.
    if (piece.size() < 5)
        piece.append(5 - piece.size(), '0');
    return parse_number(piece, fraction);
}

} // namespace

number::~number() = default;

// An ordinary term is decided by its first value alone. A template list term tests its values in
// turn, records those that pass in match and returns false, so its caller has to read match and
// not the result. With no values, or an input that is no number, nothing passes.
bool number::byFirstValue(const std::string& input, term_match& match, compare c) const
{
    double in = 0;
    if (!parse_number(input, in))
        return false;
    for (const term_value& v : values) {
        double value = 0;
        if (!parse_number(v.text, value))
            return false;
        const bool passes = c(in, value);
        if (!isTemplateListTerm())
            return passes;
        if (passes)
            match.add(v);
    }
    return false;
}

bool number::isGreater(const std::string& input, const value_list&, term_match& match) const
{
    return byFirstValue(input, match, [](double in, double v) { return in > v; });
}

bool number::isLess(const std::string& input, const value_list&, term_match& match) const
{
    return byFirstValue(input, match, [](double in, double v) { return in < v; });
}

// Both bounds are exclusive and may stand in either order: values "10" and "5" let 7 pass, but
// neither 5 nor 10. Values after the second are ignored.
bool number::isBetween(const std::string& input, const value_list&, term_match&) const
{
    if (values.size() < 2)
        return false;
    double in = 0, low = 0, high = 0;
    if (!parse_number(input, in) || !parse_number(values[0].text, low) || !parse_number(values[1].text, high))
        return false;
    if (low > high)
        std::swap(low, high);
    return in > low && in < high;
}

bool number::isEqual(const std::string& input, const value_list&, term_match& match) const
{
    double integerPart = 0, fraction = 0;
    if (!decompose(input, integerPart, fraction))
        return false;
    // The first equal value ends the search, so a template list term records at most one value
    // here and, unlike with greater and less, also returns true.
    for (const term_value& v : values) {
        double vi = 0, vf = 0;
        if (!decompose(v.text, vi, vf))
            return false;
        if (std::fabs(vi - integerPart) < 0.00001 && std::fabs(vf - fraction) < 0.00001) {
            if (isTemplateListTerm())
                match.add(v);
            return true;
        }
    }
    return false;
}

template_rule::template_rule(const std::shared_ptr<template_rule_map>& map, std::int32_t weight,
                             std::uint8_t negate, value_list values, value_list placeholderValues)
    : base(selector::template_rule, mode::whole, term_code::template_rule, 0, weight, negate, std::move(values),
           std::move(placeholderValues)),
      templates(map)
{
}

template_rule::~template_rule() = default;

namespace {

// Decimal digits with an optional sign, as an unsigned 32-bit id.
bool parse_template_id(const std::string& text, std::uint32_t& id)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == text.size())
        return false;
    std::uint64_t n = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        n = n * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Checking after each digit keeps n far below the 64-bit limit however long the text is;
        // "4294967296" is the first value refused.
        if (n > 0xFFFFFFFFull)
            return false;
    }
    // A negative id wraps to its unsigned 32-bit form, so "-1" names the list with key 4294967295.
    id = static_cast<std::uint32_t>(negative ? 0u - n : n);
    return true;
}

// Lists evaluated inside one another on this thread. Cycles end by the
// in-progress state; this bounds a long chain of distinct lists, which would
// otherwise take one stack frame chain per list.
thread_local int nesting = 0;
constexpr int max_nesting = 32;

// Counts in its destructor, so the depth also falls again when a rule throws out of the loop.
struct nesting_guard {
    nesting_guard() { ++nesting; }
    ~nesting_guard() { --nesting; }
};

} // namespace

// The result is the highest list score, or 0 when no list matched or the map is gone; weight and
// negate are not applied here. An id that cannot be read ends the walk with the best so far, while
// an id without a list is skipped.
std::uint32_t template_rule::evaluate(const inputs& in, term_match&) const
{
    std::uint32_t best = 0;
    const std::shared_ptr<template_rule_map> map = templates.lock();
    if (!map || map->empty())
        return 0;
    try {
        for (const term_value& v : values) {
            std::uint32_t id = 0;
            if (!parse_template_id(v.text, id))
                return best;
            const auto found = map->find(id);
            if (found == map->end() || !found->second)
                continue;
            types::rule_list& list = *found->second;
            // At the depth limit the list stays not_evaluated and adds nothing to this term, so a
            // later term at a lower depth can still evaluate it.
            if (list.getEvaluationState() == not_evaluated && nesting < max_nesting) {
                const nesting_guard guard;
                // The list's outcome is cached for every later term of this
                // booking, so it is found without this term's bound: only the
                // list's own best so far prunes.
                list.setEvaluationState(in_progress);
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const rule& r = list[i];
                    // Only a strictly higher score replaces the best, so with a best of 40 a rule
                    // that can reach at most 40 need not be evaluated.
                    if (r.getMaxScore() <= list.getBestValue())
                        continue;
                    const category_result res = r.evaluate(2, in);
                    if (res.getId() > 0 && res.getValue() > list.getBestValue())
                        list.setBestValue(res.getValue());
                }
                list.setEvaluationState(list.getBestValue() > 0 ? matched : not_matched);
            }
            if (list.getEvaluationState() == matched && list.getBestValue() > best)
                best = list.getBestValue();
        }
    } catch (const std::exception&) {
        return best;
    }
    return best;
}

} // namespace terms
} // namespace autocategorization_manager

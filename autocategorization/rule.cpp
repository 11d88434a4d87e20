/*
 * Turns a booking's inputs into one scored category: the mask picks the id, then the terms run in
 * stored order, adding to the base score, scaling it or ending the evaluation. The order counts,
 * because a mandatory template term scales only what was gathered before it.
 */
#include "rule.h"

#include <autocategorization/constants.h>
#include <autocategorization/inputs.h>
#include <autocategorization/term_base.h>

#include <utility>

namespace autocategorization_manager {

rule::rule(category_result primary, category_result second, category_result third, std::uint32_t final_,
           std::uint32_t exclusionGroup_, std::uint32_t maxScore_, std::vector<term_ptr> terms_,
           std::uint32_t sequenceNumber_, std::vector<std::uint32_t> suppressed)
    : ids{primary.getId(), second.getId(), third.getId()},
      values{primary.getValue(), second.getValue(), third.getValue()}, final(final_), exclusionGroup(exclusionGroup_), maxScore(maxScore_), terms(std::move(terms_)),
      sequenceNumber(sequenceNumber_), suppressedRules(std::move(suppressed))
{
}

category_result rule::evaluate(std::uint32_t mask, const inputs& in) const
{
    std::int32_t id = 0;
    double factor = 1.0;
    if ((mask & 2) && ids[0] > 0) {
        id = ids[0];
    } else if ((mask & 1) && ids[1] > 0) {
        id = ids[1];
        // The second id costs a tenth only where it stands in for a first one the mask also
        // allowed.
        factor = (mask & 2) ? 0.9 : 1.0;
    } else if ((mask & 4) && ids[2] > 0) {
        id = ids[2];
        factor = (mask & 3) ? 0.9 : 1.0;
    } else {
        return category_result(0);
    }

    // The base score is the first category's, even when the second or third id was picked.
    std::uint32_t score = values[0];
    for (const term_ptr& t : terms) {
        terms::term_match match;
        const std::uint32_t r = t->evaluate(in, match);
        const bool matched = (r != 0) != t->isNegated();
        const bool templateTerm = t->getSelector() == selector::template_rule;
        if (t->getWeight() == 0) {
            if (!matched)
                return category_result(0);
            // A score of 50 with r = 75 gives 37.5, rounded to 38.
            if (templateTerm)
                score = static_cast<std::uint32_t>(static_cast<std::uint32_t>(r * score) / 100.0 + 0.5);
        } else if (matched) {
            const auto w = static_cast<std::uint32_t>(t->getWeight());
            score += templateTerm ? (w + r) / 2 : w;
        }
    }
    // The cast cuts the fraction: 55 at factor 0.9 gives 49.
    return category_result(id, static_cast<std::uint32_t>(score * factor));
}

} // namespace autocategorization_manager

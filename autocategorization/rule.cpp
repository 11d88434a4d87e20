#include "rule.h"

#include <autocategorization/constants.h>
#include <autocategorization/inputs.h>
#include <autocategorization/term_base.h>

#include <utility>

namespace autocategorization_manager {

rule::rule(category_result primary, category_result second, category_result third, std::uint32_t final_,
           std::uint32_t exclusionGroup_, std::uint32_t maxScore_, std::vector<term_ptr> terms_,
           std::uint32_t sequenceNumber_, std::set<std::uint32_t> suppressed)
    : primaryCategory(std::move(primary)), secondCategory(std::move(second)), thirdCategory(std::move(third)),
      final(final_), exclusionGroup(exclusionGroup_), maxScore(maxScore_), terms(std::move(terms_)),
      sequenceNumber(sequenceNumber_), suppressedRules(std::move(suppressed))
{
}

category_result rule::evaluate(std::uint32_t mask, const inputs& in) const
{
    std::int32_t id = 0;
    double factor = 1.0;
    if ((mask & 2) && primaryCategory.getId() > 0) {
        id = primaryCategory.getId();
    } else if ((mask & 1) && secondCategory.getId() > 0) {
        id = secondCategory.getId();
        factor = (mask & 2) ? 0.9 : 1.0;
    } else if ((mask & 4) && thirdCategory.getId() > 0) {
        id = thirdCategory.getId();
        factor = (mask & 3) ? 0.9 : 1.0;
    } else {
        return category_result(0);
    }

    std::uint32_t score = primaryCategory.getValue();
    for (const term_ptr& t : terms) {
        terms::term_match match;
        const std::uint32_t r = t->evaluate(in, match);
        const bool matched = (r != 0) != t->isNegated();
        const bool templateTerm = t->getSelector() == selector::template_rule;
        if (t->getWeight() == 0) {
            if (!matched)
                return category_result(0);
            if (templateTerm)
                score = static_cast<std::uint32_t>(static_cast<std::uint32_t>(r * score) / 100.0 + 0.5);
        } else if (matched) {
            const auto w = static_cast<std::uint32_t>(t->getWeight());
            score += templateTerm ? (w + r) / 2 : w;
        }
    }
    return category_result(id, static_cast<std::uint32_t>(score * factor));
}

} // namespace autocategorization_manager

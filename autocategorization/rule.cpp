#include "rule.h"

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

} // namespace autocategorization_manager

#pragma once
// A categorisation rule with its three categories and terms, the rule lists
// and the template term lists.
#include <autocategorization/category.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace autocategorization_manager {

struct inputs;
namespace terms { class base; }
using term_ptr = std::shared_ptr<terms::base>;

class rule {
public:
    rule(category_result primaryCategory, category_result secondCategory, category_result thirdCategory,
         std::uint32_t final, std::uint32_t exclusionGroup, std::uint32_t maxScore,
         std::vector<term_ptr> terms, std::uint32_t sequenceNumber, std::vector<std::uint32_t> suppressedRules);

    category_result getPrimaryCategory() const { return category_result(ids[0], values[0]); }
    category_result getSecondCategory() const { return category_result(ids[1], values[1]); }
    category_result getThirdCategory() const { return category_result(ids[2], values[2]); }
    std::uint32_t getFinal() const { return final; }
    std::uint32_t getExclusionGroup() const { return exclusionGroup; }
    std::uint32_t getMaxScore() const { return maxScore; }
    const std::vector<term_ptr>& getTerms() const { return terms; }
    std::uint32_t getSequenceNumber() const { return sequenceNumber; }
    // Sequence numbers of the rules this one switches off when it matches.
    const std::vector<std::uint32_t>& getSuppressedRules() const { return suppressedRules; }
    bool isActive() const { return state == 0; }
    void setState(std::uint32_t s) { state = s; }

    // The category the mask allows, scored by the terms: category 0 when a
    // mandatory term fails or the mask allows none of the three.
    category_result evaluate(std::uint32_t mask, const inputs& in) const;

private:
    // The three categories as id and score (a rule's categories carry no log
    // text): the first is the template id when above 0, else the first
    // category; the score is the base score. Kept bare, as a rule set holds
    // many rules.
    std::int32_t ids[3];
    std::uint32_t values[3];
    std::uint32_t final;             // nonzero: decides at once when it matches
    std::uint32_t exclusionGroup;    // 0 none
    std::uint32_t maxScore;          // base score plus all term weights
    std::vector<term_ptr> terms;
    std::uint32_t sequenceNumber;    // 1-based position in the main list
    std::uint32_t state = 0;         // 0 active, 1 switched off for the current booking
    std::vector<std::uint32_t> suppressedRules; // ascending, each once
};

namespace types {

class rule_list {
public:
    std::size_t size() const { return rules.size(); }
    rule& operator[](std::size_t i) { return rules[i]; }
    const rule& operator[](std::size_t i) const { return rules[i]; }
    void append(rule r) { rules.push_back(std::move(r)); }
    template <class... Args>
    void emplace(Args&&... args)
    {
        rules.emplace_back(std::forward<Args>(args)...);
    }
    void reserve(std::size_t n) { rules.reserve(n); }

    // 0 not yet evaluated for the current booking, 1 with a match, 2 without.
    std::uint32_t getEvaluationState() const { return evaluationState; }
    void setEvaluationState(std::uint32_t s) { evaluationState = s; }
    std::uint32_t getBestValue() const { return bestValue; }
    void setBestValue(std::uint32_t v) { bestValue = v; }

private:
    std::vector<rule> rules;
    std::uint32_t evaluationState = 0;
    std::uint32_t bestValue = 0;
};

struct template_rule_list {
    std::vector<term_ptr> terms;                // each carries the template-list flag
    std::vector<std::uint32_t> referencedRules; // sequence numbers of main rules, ascending, each once
};

} // namespace types
} // namespace autocategorization_manager

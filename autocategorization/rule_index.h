#pragma once
// The index over the main rules, built once at load: which rules can give a
// category for a booking at all. A rule is looked up by a mandatory literal
// term (its texts must occur in the booking's inputs, found by one pass of a
// multi-literal matcher over them) and by the template term lists that name
// it (it stays on only when every list naming it matched it). Rules without
// either are always candidates. Candidates come in the order of the main list,
// so the walk over them decides exactly as the walk over the whole list.
#include <autocategorization/literal_matcher.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace autocategorization_manager {

class rule;
struct inputs;
namespace types { class rule_list; }

struct rule_index_statistics {
    std::size_t rules = 0;          // main rules indexed
    std::size_t byLiteral = 0;      // found through a literal term
    std::size_t alwaysEvaluated = 0; // neither by literal nor by template list
    std::size_t literals = 0;
    std::size_t matcherStates = 0;
    std::size_t memoryBytes = 0;
    double buildSeconds = 0;
};

// The texts of a rule's term that must occur in the inputs for the rule to
// give a category, when the rule has such a term that is reached without
// evaluating anything with an effect (a template rule, a pattern that may
// fail on its bounds); empty when there is none.
std::vector<std::string> required_literals(const rule& r);

class rule_index {
public:
    // `listReferences` are the sequence numbers each template term list names.
    void build(const types::rule_list& rules, const std::vector<std::vector<std::uint32_t>>& listReferences);
    void clear();
    bool empty() const { return ruleCount == 0; }

    // Positions (0-based, ascending) of the rules that may give a category for
    // these inputs; listMatches[l] are the sequence numbers list l matched.
    void candidates(const inputs& in, const std::vector<const std::set<std::uint32_t>*>& listMatches,
                    std::vector<std::uint32_t>& out);

    rule_index_statistics statistics() const;

private:
    std::uint32_t nextMark();

    std::size_t ruleCount = 0;
    double buildSeconds = 0;
    literal_matcher matcher;
    std::vector<std::uint32_t> postingStart; // literal id -> [start, start of next) in postings
    std::vector<std::uint32_t> postings;     // rule positions
    std::vector<std::uint8_t> keyed;         // rule has a literal term in the index
    std::vector<std::uint32_t> listCount;    // template lists naming the rule
    std::vector<std::uint32_t> always;       // rules with neither, ascending

    // Per-lookup marks, valid when equal to the current mark.
    std::uint32_t mark = 0;
    std::vector<std::uint32_t> literalSeen;
    std::vector<std::uint32_t> literalHit;  // per rule
    std::vector<std::uint32_t> listHitMark; // per rule
    std::vector<std::uint32_t> listHits;    // per rule, valid with listHitMark
    std::vector<std::uint32_t> taken;       // per rule
    std::vector<std::uint32_t> pending;
};

} // namespace autocategorization_manager

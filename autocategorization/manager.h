#pragma once
// The engine object: the rules read from a rules file, the category groups,
// the template term lists, the user's own accounts and the engine log.
#include <autocategorization/booking.h>
#include <autocategorization/category.h>
#include <autocategorization/log.h>
#include <autocategorization/number_terms.h>
#include <autocategorization/pattern.h>
#include <autocategorization/rule.h>
#include <autocategorization/rule_index.h>
#include <autocategorization/term_base.h>

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace autocategorization_manager {

struct inputs;

// Results of load and readDefinition.
namespace load_result {
enum : int { ok = 0, no_definition = -1, import_error = -2 };
}

class manager {
public:
    manager();

    // Reads a rules file: 0, -1 when it cannot be opened or is no rules file,
    // -2 when it is damaged (the main rule list is then empty).
    int load(const std::string& path);
    // Reads the binary rules from the stream's current position.
    int readDefinition(std::istream& in);
    // A term of the class the selector and type code name; empty when none.
    term_ptr createTerm(std::int32_t selector, std::int32_t mode, std::int32_t typeCode,
                                 std::int32_t lineIndex, std::int32_t weight, std::uint8_t negate,
                                 const terms::value_list& values, const terms::value_list& placeholders) const;
    term_ptr createTerm(std::int32_t selector, std::int32_t mode, std::int32_t typeCode,
                                 std::int32_t lineIndex, std::int32_t weight, std::uint8_t negate,
                                 const terms::value_list& values) const;
    // With the fourteen currency codes as values.
    term_ptr createTerm(std::int32_t selector, std::int32_t mode, std::int32_t typeCode,
                                 std::int32_t lineIndex, std::int32_t weight, std::uint8_t negate) const;

    // The category of a booking: above 0 a category, 0 no rule matched, -1 no
    // rules loaded or an error. Never throws.
    category_result categorize(const booking& b);
    // The same with a split request (split_request bits); parts only for a
    // booking split into two or more.
    categorization_result categorize(const booking& b, std::uint32_t splitRequest);
    // Depth 1 to 5 of a category id in the catalogue's hierarchy.
    static int categoryDepth(std::int32_t id);

    // Predictions from earlier bookings of the same counterparty (oldest first).
    // None of them throws.
    std::int32_t predictCategory(const std::vector<booking>& history, const booking& b) const;
    std::string predictText(const std::vector<booking>& history, const booking& b) const;
    std::string nearestDateText(const std::vector<booking>& history, const booking& b) const;
    account_record findAccount(const booking& b) const;

    // What the last read produced, for tools and diagnostics.
    const types::rule_list& getRules() const { return *rules; }
    const std::shared_ptr<template_rule_map>& getTemplateRules() const { return templateRules; }
    const std::vector<category_group>& getCategoryGroups() const { return categoryGroups; }
    const std::vector<types::template_rule_list>& getTemplateTermLists() const { return templateTermLists; }
    std::size_t ruleCount() const { return rules->size(); }
    std::size_t templateRuleCount() const;
    std::size_t groupCount() const { return categoryGroups.size(); }
    std::size_t templateListCount() const { return templateTermLists.size(); }

    std::string getVersion() const { return version; }
    std::string getDate() const { return date; }
    std::string getEngineVersion() const;

    void setLogLevel() { logger->setLevel(log::NONE); }
    void setLogLevelDebug() { logger->setLevel(log::DEBUG); }
    void setLogLevelInfo() { logger->setLevel(log::INFO); }
    void setLogLevelWarning() { logger->setLevel(log::WARNING); }
    void setLogLevelError() { logger->setLevel(log::ERROR); }
    int setLogStream(std::ostream& out)
    {
        logger->setStream(out);
        return 0;
    }
    void setLogToBuffer(bool b) { logger->setToBuffer(b); }
    std::string getLogBuffer() const { return logger->getBuffer(); }
    const std::shared_ptr<log::logger>& getLogger() const { return logger; }

    void setAccounts(const std::vector<account_record>& list) { accounts = list; }

    // Whether categorize looks the rules up in the index (the default) or
    // walks the whole main list. Both decide the same; the walk is
    // kept as the reference the index is measured and checked against.
    void setIndexed(bool on) { indexed = on; }
    bool isIndexed() const { return indexed; }
    // The index over the main rules is built by the first categorisation
    // after a read, which alone needs it; buildIndex builds it at once.
    void buildIndex();
    rule_index_statistics indexStatistics() const { return index.statistics(); }

private:
    int readRules(std::istream& in);
    term_ptr makeTerm(std::int32_t selector, std::int32_t mode, std::int32_t typeCode, std::int32_t lineIndex,
                      std::int32_t weight, std::uint8_t negate, terms::value_list values,
                      terms::value_list placeholders, pattern_cache* patterns) const;
    category_result evaluateRules(std::uint32_t mask, const inputs& in);
    category_result evaluateLinear(std::uint32_t mask, const inputs& in);
    category_result evaluateIndexed(std::uint32_t mask, const inputs& in);
    void resetTemplateRules();
    // The rules at(0) … at(n - 1) of the main list in that order, those isOn
    // answers true for: the first final rule with a category decides, else
    // decide() over the others' categories; off(i) switches rule i off for
    // the booking when another rule suppresses it.
    template <class At, class IsOn, class Off>
    category_result walkRules(std::uint32_t mask, const inputs& in, std::size_t n, At at, IsOn isOn, Off off);
    category_result decide(std::vector<category_result>& found, bool logging) const;
    category_result applyGroup(const category_group& g, std::vector<category_result>& results) const;
    std::string ruleLogText(std::size_t index, const rule& r, std::int32_t id) const;

    std::vector<account_record> accounts;
    std::vector<types::template_rule_list> templateTermLists;
    // The referenced rules of each template term list as a plain vector, for
    // the walk every booking makes over them.
    std::vector<std::vector<std::uint32_t>> templateListReferences;
    std::shared_ptr<types::rule_list> rules;
    std::shared_ptr<template_rule_map> templateRules;
    std::vector<category_group> categoryGroups;
    std::set<std::uint32_t> groupMemberIds;
    std::shared_ptr<log::logger> logger;
    std::string version;
    std::string date;

    rule_index index;
    bool indexPending = false; // read, the index not yet built
    bool indexed = true;
    // Scratch of the indexed walk, kept between bookings to spare allocations.
    std::vector<terms::term_match> listMatches;
    std::vector<const std::set<std::uint32_t>*> listMatchSets;
    std::vector<std::uint32_t> candidates;
    std::vector<std::uint32_t> switchedOff; // per rule: off for the booking when equal to offMark
    std::uint32_t offMark = 0;
};

} // namespace autocategorization_manager

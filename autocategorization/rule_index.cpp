#include "rule_index.h"

#include <autocategorization/constants.h>
#include <autocategorization/identifier_terms.h>
#include <autocategorization/inputs.h>
#include <autocategorization/number_terms.h>
#include <autocategorization/rule.h>
#include <autocategorization/text_terms.h>

#include <algorithm>
#include <chrono>
#include <typeinfo>

namespace autocategorization_manager {

namespace {

// Terms whose evaluation only answers: no exception from a bound, no cached
// state of template lists. A rule that fails on a literal term after such
// terms only is skipped without anything being left undone.
bool withoutEffect(const terms::base& t)
{
    const std::type_info& k = typeid(t);
    return k == typeid(terms::text) || k == typeid(terms::number) || k == typeid(terms::account_data)
           || k == typeid(terms::zip_code) || k == typeid(terms::customer_number)
           || k == typeid(terms::internet_address) || k == typeid(terms::email)
           || k == typeid(terms::cash_terminal);
}

bool readsWords(std::int32_t s)
{
    return s == selector::counterparty_words || s == selector::purpose_words
           || s == selector::counterparty_and_purpose_words || s == selector::second_text_words;
}

bool readsTexts(std::int32_t s)
{
    switch (s) {
    case selector::counterparty:
    case selector::counterparty_words:
    case selector::purpose_text:
    case selector::purpose_words:
    case selector::purpose_lines:
    case selector::counterparty_and_purpose:
    case selector::counterparty_and_purpose_words:
    case selector::second_text:
    case selector::second_text_words: return true;
    default: return false;
    }
}

// The texts one of which occurs in the inputs whenever the term matches; false
// when the term gives no such condition. Every text candidate of a term is one
// of the three texts, a word of them or a joined purpose word, and each value
// compared with it (start, end, inside, equal) is a part of it; a phrase of
// words needs each of its words as a whole candidate, so its longest word.
// The texts are the term's own, pointed to.
bool termLiterals(const terms::base& t, std::vector<const std::string*>& out)
{
    if (typeid(t) != typeid(terms::text) || t.getWeight() != 0 || t.isNegated() || t.isTemplateListTerm()
        || !t.getPlaceholderValues().empty() || t.getValues().empty() || !readsTexts(t.getSelector()))
        return false;
    const std::int32_t m = t.getMode();
    if (m != mode::starts && m != mode::ends && m != mode::inside && m != mode::whole)
        return false;
    const bool phrases = m == mode::whole && readsWords(t.getSelector());
    out.clear();
    for (const terms::term_value& v : t.getValues()) {
        const std::string* literal = &v.text;
        if (phrases) {
            literal = nullptr;
            for (std::size_t k = 0; k < v.wordCount(); ++k)
                if (!literal || v.word(k).size() > literal->size())
                    literal = &v.word(k);
        }
        if (!literal || literal->empty())
            return false;
        out.push_back(literal);
    }
    return true;
}

// required_literals into `best`, `scratch` spared between calls.
void requiredLiterals(const rule& r, std::vector<const std::string*>& best, std::vector<const std::string*>& scratch)
{
    best.clear();
    std::size_t bestShortest = 0;
    for (const term_ptr& t : r.getTerms()) {
        if (!t)
            break;
        if (termLiterals(*t, scratch)) {
            std::size_t shortest = scratch.front()->size();
            for (const std::string* l : scratch)
                shortest = std::min(shortest, l->size());
            // Longer texts occur in fewer bookings; then fewer of them.
            if (best.empty() || shortest > bestShortest
                || (shortest == bestShortest && scratch.size() < best.size())) {
                best.swap(scratch);
                bestShortest = shortest;
            }
        }
        if (!withoutEffect(*t))
            break;
    }
}

} // namespace

std::vector<std::string> required_literals(const rule& r)
{
    std::vector<const std::string*> best, scratch;
    requiredLiterals(r, best, scratch);
    std::vector<std::string> out;
    out.reserve(best.size());
    for (const std::string* l : best)
        out.push_back(*l);
    return out;
}

void rule_index::clear() { *this = rule_index(); }

void rule_index::build(const types::rule_list& rules, const std::vector<std::vector<std::uint32_t>>& listReferences)
{
    clear();
    const auto started = std::chrono::steady_clock::now();
    ruleCount = rules.size();
    keyed.assign(ruleCount, 0);
    listCount.assign(ruleCount, 0);
    for (const std::vector<std::uint32_t>& refs : listReferences)
        for (std::uint32_t seq : refs) // a set before: no sequence number twice
            if (seq >= 1 && seq <= ruleCount)
                ++listCount[seq - 1];

    // One pass over the rules gives the (literal, rule) pairs in rule order;
    // a counting sort by literal keeps that order within each literal, so a
    // rule naming a literal twice stands twice in a row.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs; // literal, rule
    pairs.reserve(2 * ruleCount);
    std::vector<const std::string*> literals, scratch;
    for (std::size_t i = 0; i < ruleCount; ++i) {
        requiredLiterals(rules[i], literals, scratch);
        for (const std::string* l : literals) {
            pairs.emplace_back(matcher.add(l->data(), l->size()), static_cast<std::uint32_t>(i));
            keyed[i] = 1;
        }
        if (!keyed[i] && listCount[i] == 0)
            always.push_back(static_cast<std::uint32_t>(i));
    }
    matcher.build();
    const std::size_t literalCount = matcher.literalCount();
    postingStart.assign(literalCount + 1, 0);
    for (const auto& p : pairs)
        ++postingStart[p.first + 1];
    for (std::size_t k = 0; k < literalCount; ++k)
        postingStart[k + 1] += postingStart[k];
    postings.assign(pairs.size(), 0);
    {
        std::vector<std::uint32_t> next(postingStart.begin(), postingStart.end() - 1);
        std::vector<std::uint32_t> last(literalCount, 0xFFFFFFFFu); // the rule placed last per literal
        for (const auto& p : pairs) {
            if (last[p.first] == p.second)
                continue;
            last[p.first] = p.second;
            postings[next[p.first]++] = p.second;
        }
        // Close the gaps the repeated pairs left.
        std::size_t to = 0;
        for (std::size_t k = 0; k < literalCount; ++k) {
            const std::uint32_t from = postingStart[k];
            postingStart[k] = static_cast<std::uint32_t>(to);
            for (std::uint32_t j = from; j < next[k]; ++j)
                postings[to++] = postings[j];
        }
        postingStart[literalCount] = static_cast<std::uint32_t>(to);
        postings.resize(to);
        postings.shrink_to_fit();
    }

    literalSeen.assign(matcher.literalCount(), 0);
    literalHit.assign(ruleCount, 0);
    listHitMark.assign(ruleCount, 0);
    listHits.assign(ruleCount, 0);
    taken.assign(ruleCount, 0);
    buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

std::uint32_t rule_index::nextMark()
{
    if (++mark == 0) { // wrapped: old marks could look current
        std::fill(literalSeen.begin(), literalSeen.end(), 0);
        std::fill(literalHit.begin(), literalHit.end(), 0);
        std::fill(listHitMark.begin(), listHitMark.end(), 0);
        std::fill(taken.begin(), taken.end(), 0);
        mark = 1;
    }
    return mark;
}

void rule_index::candidates(const inputs& in, const std::vector<const std::set<std::uint32_t>*>& listMatches,
                            std::vector<std::uint32_t>& out)
{
    out.clear();
    pending.clear();
    const std::uint32_t m = nextMark();

    const auto onLiteral = [&](std::uint32_t id) {
        for (std::uint32_t k = postingStart[id]; k < postingStart[id + 1]; ++k) {
            literalHit[postings[k]] = m;
            pending.push_back(postings[k]);
        }
    };
    const auto scan = [&](const std::string& s) { matcher.scan(s.data(), s.size(), literalSeen, m, onLiteral); };
    scan(in.counterparty);
    scan(in.purposeText);
    scan(in.secondTextInput);
    // Words are mostly parts of the texts, but joined purpose words are not,
    // and inputs made for a split part need not be cut from their texts.
    for (const auto* words : {&in.counterpartyWords, &in.purposeWords, &in.secondTextWords})
        for (const std::string& w : *words)
            scan(w);

    for (const std::set<std::uint32_t>* matched : listMatches) {
        if (!matched)
            continue;
        for (std::uint32_t seq : *matched) {
            if (seq < 1 || seq > ruleCount)
                continue;
            const std::uint32_t r = seq - 1;
            if (listHitMark[r] != m) {
                listHitMark[r] = m;
                listHits[r] = 0;
            }
            ++listHits[r];
            pending.push_back(r);
        }
    }

    for (std::uint32_t r : pending) {
        if (taken[r] == m)
            continue;
        taken[r] = m;
        if (!keyed[r] && listCount[r] == 0)
            continue; // among `always`
        if (keyed[r] && literalHit[r] != m)
            continue;
        if (listCount[r] != 0 && (listHitMark[r] != m || listHits[r] != listCount[r]))
            continue;
        out.push_back(r);
    }
    std::sort(out.begin(), out.end());
    if (!always.empty()) {
        const std::size_t found = out.size();
        out.insert(out.end(), always.begin(), always.end());
        std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(found), out.end());
    }
}

rule_index_statistics rule_index::statistics() const
{
    rule_index_statistics s;
    s.rules = ruleCount;
    s.byLiteral = static_cast<std::size_t>(std::count(keyed.begin(), keyed.end(), 1));
    s.alwaysEvaluated = always.size();
    s.buildSeconds = buildSeconds;
    s.literals = matcher.literalCount();
    s.matcherStates = matcher.stateCount();
    const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    s.memoryBytes = matcher.memoryBytes() + bytes(postingStart) + bytes(postings) + bytes(keyed) + bytes(listCount)
                    + bytes(always) + bytes(literalSeen) + bytes(literalHit) + bytes(listHitMark) + bytes(listHits)
                    + bytes(taken);
    return s;
}

} // namespace autocategorization_manager

/*
 * Implements two kinds of term: one compares inputs with plain texts, the other with regular
 * expressions. The text term supplies predicates for the common evaluation in the base. As an
 * ordinary term it answers true at the first hit; as a template list it records the rules of the
 * matching values in match and answers false, so that the evaluation goes on to further
 * candidates. The regular expression term replaces the evaluation altogether and collects its
 * candidates itself.
 */
#include "text_terms.h"

#include <autocategorization/constants.h>
#include <autocategorization/inputs.h>
#include <autocategorization/textutil.h>

#include <algorithm>
#include <utility>

namespace autocategorization_manager {
namespace terms {

text::~text() = default;

bool text::matchesStart(const std::string& input, const value_list& resolved, term_match& match) const
{
    // The result of a template list is in match; answering true would end the caller's loop before
    // the remaining candidates were looked up.
    if (isTemplateListTerm()) {
        sortedLookup(input, match);
        return false;
    }
    for (const term_value& v : resolved)
        if (text_util::starts_with(input, v.text))
            return true;
    for (const term_value& v : values)
        if (text_util::starts_with(input, v.text))
            return true;
    return false;
}

// Shared loop for the end and inside tests. Sorting by text does not help to find endings or inner
// parts, so template lists are also walked value by value here, and go on after a hit to collect
// the others.
bool text::collecting(const std::string& input, const value_list& resolved, term_match& match,
                      condition test) const
{
    for (const term_value& v : resolved)
        if (test(input, v.text))
            return true;
    for (const term_value& v : values) {
        if (!test(input, v.text))
            continue;
        match.add(v);
        if (!isTemplateListTerm())
            return true;
    }
    return false;
}

bool text::matchesEnd(const std::string& input, const value_list& resolved, term_match& match) const
{
    return collecting(input, resolved, match, &text_util::ends_with);
}

bool text::matchesInside(const std::string& input, const value_list& resolved, term_match& match) const
{
    return collecting(input, resolved, match, &text_util::contains);
}

bool text::matchesWhole(const std::string& input, const value_list& resolved, term_match& match) const
{
    // sortedLookup compares by the term's mode, so it is the evaluation in mode whole that makes
    // this an exact comparison.
    if (isTemplateListTerm()) {
        sortedLookup(input, match);
        return false;
    }
    for (const term_value& v : resolved)
        if (input == v.text)
            return true;
    for (const term_value& v : values)
        if (input == v.text)
            return true;
    return false;
}

bool text::matchesList(string_list inputs, std::int32_t start, const value_list& resolved,
                       term_match& match) const
{
    // The work is done on the list by reference; the base evaluation calls matchesListAt directly
    // and so avoids one copy of the words per start position.
    return matchesListAt(inputs, start, resolved, match);
}

bool text::matchesListAt(const string_list& inputs, std::int32_t start, const value_list& resolved,
                         term_match& match) const
{
    if (!isTemplateListTerm())
        return phraseAt(inputs, start, resolved);
    // Start 0 looks up the phrase at every non-empty word, a later start the
    // phrase there only.
    if (start == 0) {
        for (std::size_t from = 0; from < inputs.size(); ++from)
            if (!inputs[from].empty())
                phraseLookup(inputs, from, match);
    } else if (start > 0) {
        // A start behind the end is cut to the list's size, for which phraseLookup returns without
        // a result.
        phraseLookup(inputs, std::min<std::size_t>(static_cast<std::size_t>(start), inputs.size()), match);
    }
    return false;
}

// For a template list the call for start 0 has looked at each position, so the later starts would
// only find the same references again. An ordinary term tests one position per call and needs them
// all.
bool text::firstStartCoversAll() const { return isTemplateListTerm(); }

bool text::phraseAt(const string_list& inputs, std::int32_t start, const value_list& resolved) const
{
    if (start < 0)
        return false;
    const auto at = static_cast<std::size_t>(start);
    const auto phraseAt = [&](const term_value& v) {
        const std::size_t n = v.wordCount();
        // A phrase must fit completely: with three words and start 2, a value of two words needs 4
        // and fails before any word is read.
        if (at + n > inputs.size())
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (v.word(i) != inputs[at + i])
                return false;
        return true;
    };
    for (const term_value& v : resolved)
        if (phraseAt(v))
            return true;
    for (const term_value& v : values)
        if (phraseAt(v))
            return true;
    return false;
}

regular_expression::regular_expression(std::int32_t selector, std::int32_t mode, std::int32_t classCode,
                                       std::int32_t lineIndex, std::int32_t weight, std::uint8_t negate,
                                       value_list values, value_list placeholderValues, pattern_cache* cache)
    : base(selector, mode, classCode, lineIndex, weight, negate, std::move(values), std::move(placeholderValues))
{
    patterns.reserve(this->values.size());
    // The parameter of the same name has been moved from, so the loop must read the member.
    // Without a cache the term builds its own patterns.
    for (const term_value& v : this->values) {
        if (cache)
            patterns.push_back(cache->get(v.text));
        else
            patterns.emplace_back(v.text);
    }
}

regular_expression::~regular_expression() = default;

// Neither the mode nor match is used: one pattern that accepts one candidate gives 100, and no
// references are reported.
std::uint32_t regular_expression::evaluate(const inputs& in, term_match&) const
{
    // Whole texts are cut before copying: a pattern would not see more anyway.
    // The lines of selector 6 are cut one by one when matched.
    const auto flat = [](const std::string& text, bool cut) {
        std::string copy = cut ? bounded(text) : text;
        std::replace(copy.begin(), copy.end(), '\n', ' ');
        return copy;
    };
    const std::string purpose = flat(in.purposeText, selector != selector::purpose_lines);
    const std::string party = flat(in.counterparty, true);

    string_list candidates;
    const auto byLineIndex = [&](const string_list& list) {
        // As in the base, index 0 takes the whole list; an index that does not exist adds no
        // candidate.
        if (lineIndex == 0) {
            candidates.insert(candidates.end(), list.begin(), list.end());
            return;
        }
        std::string picked;
        if (pick_by_line_index(list, lineIndex, picked))
            candidates.push_back(picked);
    };

    switch (selector) {
    case selector::amount: candidates.push_back(in.amount); break;
    case selector::counterparty: candidates.push_back(party); break;
    case selector::counterparty_words: byLineIndex(in.counterpartyWords); break;
    case selector::purpose_text: candidates.push_back(purpose); break;
    case selector::purpose_words: byLineIndex(in.purposeWords); break;
    case selector::purpose_lines: {
        string_list tokens;
        std::size_t from = 0;
        // Line feeds are already blanks here, so the lines are cut at carriage returns: "A\r\nB"
        // gives "A" and " B". Empty pieces are left out and do not count for the line index.
        while (from < purpose.size()) {
            const std::size_t at = purpose.find('\r', from);
            const std::size_t end = at == std::string::npos ? purpose.size() : at;
            if (end > from)
                tokens.push_back(purpose.substr(from, end - from));
            from = end + 1;
        }
        // If only one piece came out, the full text takes its place, including any carriage return
        // at its edges.
        if (tokens.size() == 1)
            tokens.front() = purpose;
        byLineIndex(tokens);
        break;
    }
    case selector::counterparty_and_purpose:
        // The two texts stay separate candidates, so a pattern cannot span both.
        candidates.push_back(party);
        candidates.push_back(purpose);
        break;
    case selector::counterparty_and_purpose_words:
        byLineIndex(in.counterpartyWords);
        byLineIndex(in.purposeWords);
        break;
    case selector::second_text: candidates.push_back(in.secondTextInput); break;
    case selector::second_text_words: byLineIndex(in.secondTextWords); break;
    default: break;
    }

    for (const std::string& c : candidates) {
        if (c.empty())
            continue;
        for (const pattern& p : patterns)
            if (p.full_match(c))
                return 100;
    }
    return 0;
}

} // namespace terms
} // namespace autocategorization_manager

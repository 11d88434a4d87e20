/*
 * Decides whether one term of a rule matches a booking. evaluate collects candidate texts by the
 * selector, drops the empty ones and runs the predicate that the mode names; the single-text
 * predicates here answer false, so derived classes supply the real tests. There are two results:
 * the returned 100 or 0, and the rule references gathered in term_match. Template lists find their
 * values through sortedLookup and phraseLookup, which both rely on values sorted by text, and
 * setTemplateListFlag builds the first-word table that lets phraseLookup give up early.
 */
#include "term_base.h"

#include <autocategorization/constants.h>
#include <autocategorization/inputs.h>
#include <autocategorization/textutil.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

namespace autocategorization_manager {
namespace terms {

term_value::term_value(std::string t) : text(std::move(t))
{
    // A one-word text without references leaves parts null; wordCount then answers 1 and word
    // answers the text itself, so the common case allocates nothing extra.
    if (std::find(text.begin(), text.end(), ' ') != text.end())
        setParts({});
}

term_value::term_value(std::string t, const std::set<std::uint32_t>& refs) : text(std::move(t))
{
    // The set hands over its numbers ascending and without duplicates, which is what
    // reference_range promises its readers.
    if (!refs.empty() || text.find(' ') != std::string::npos)
        setParts(std::vector<std::uint32_t>(refs.begin(), refs.end()));
}

void term_value::setParts(std::vector<std::uint32_t> refs)
{
    // A value of its own keeps its references beside its parts.
    struct own : more {
        // The range in the base part points into this vector, so both must live and die together.
        // The shared pointer still destroys the whole object after its conversion to the base
        // type, and copies of the value share it, which keeps the pointers valid.
        std::vector<std::uint32_t> referenceStore;
    };
    auto p = std::make_shared<own>();
    p->referenceStore = std::move(refs);
    // The pointers are taken only after the vector has its final content; growing it later would
    // leave them dangling. With no references both ends are equal and the range is empty.
    p->references.first = p->referenceStore.data();
    p->references.last = p->referenceStore.data() + p->referenceStore.size();
    if (text.find(' ') != std::string::npos)
        p->words = text_util::cut_blanks(text);
    parts = std::move(p);
}

// Builds many values around one shared block instead of one allocation each. With starts {0, 2, 2}
// the first text names references 0 and 1 and the second names none, so the second gets a part
// only if it contains a blank.
value_list term_value::withReferences(std::vector<std::string> texts,
                                                   std::vector<std::uint32_t> references,
                                                   const std::vector<std::uint32_t>& starts)
{
    value_list values;
    values.reserve(texts.size());
    // This count must use the same condition as the skip in the second loop. It sizes the block
    // exactly, and when it is 0 no block is made and the second loop never touches the null
    // pointer.
    std::size_t withParts = 0;
    for (std::size_t k = 0; k < texts.size(); ++k)
        if (starts[k + 1] > starts[k] || texts[k].find(' ') != std::string::npos)
            ++withParts;
    std::shared_ptr<block> b;
    if (withParts > 0) {
        b = std::make_shared<block>();
        b->references = std::move(references);
        // The values keep pointers to elements of this vector. Reserving the exact count means
        // that no push_back below moves the elements already pointed to.
        b->parts.reserve(withParts);
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // The value starts with an empty text and gets the real one by assignment, because the
        // constructor would give a text with blanks a separate part of its own.
        values.emplace_back(std::string());
        term_value& v = values.back();
        v.text = std::move(texts[k]);
        const bool blanks = v.text.find(' ') != std::string::npos;
        if (starts[k + 1] == starts[k] && !blanks)
            continue;
        more m;
        m.references.first = b->references.data() + starts[k];
        m.references.last = b->references.data() + starts[k + 1];
        if (blanks)
            m.words = text_util::cut_blanks(v.text);
        b->parts.push_back(std::move(m));
        // Shares the block's ownership, points at its own part.
        v.parts = std::shared_ptr<const more>(b, &b->parts.back());
    }
    return values;
}

base::base(std::int32_t selector, std::int32_t mode, std::int32_t classCode, std::int32_t lineIndex,
           std::int32_t weight, std::uint8_t negate, value_list values, value_list placeholderValues)
    : selector(selector), mode(mode), classCode(classCode), lineIndex(lineIndex), weight(weight),
      negate(negate), values(std::move(values))
{
    // The parameter is tested here, not a member: terms without placeholder values leave rare
    // null, and the methods that read it have to allow for that.
    if (!placeholderValues.empty()) {
        rare = std::make_unique<rare_parts>();
        rare->placeholderValues = std::move(placeholderValues);
    }
}

base::~base() = default;

bool base::isTemplateListTerm() const { return templateList != 0; }

namespace {
std::size_t wordHash(const std::string& w) { return std::hash<std::string_view>()(std::string_view(w)); }
} // namespace

const value_list& base::getPlaceholderValues() const
{
    // The method returns a reference, so a term without rare parts needs an empty list that
    // outlives the call.
    static const value_list none;
    return rare ? rare->placeholderValues : none;
}

// Switches the template list behaviour on or off and rebuilds the table of first words. The table
// stores positions in values, so it is valid only as long as that list keeps its content and
// order.
void base::setTemplateListFlag(bool f)
{
    templateList = f ? 1 : 0;
    // The old table goes first. If the flag is off or there are no values it stays empty, which
    // phraseLookup takes as having no filter.
    if (rare)
        rare->firstWords.clear();
    if (!f || values.empty())
        return;
    if (!rare)
        rare = std::make_unique<rare_parts>();
    std::vector<std::uint32_t>& firstWords = rare->firstWords;
    // The size is a power of two so that a mask can replace the modulo, and at least twice the
    // number of values so that free slots remain and each probe ends. Eight values fit in 16
    // slots; nine need 18 and get 32.
    std::size_t size = 16;
    while (size < 2 * values.size())
        size *= 2;
    firstWords.assign(size, 0);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string& w = values[k].word(0);
        std::size_t at = wordHash(w) & (size - 1);
        // Probing goes slot by slot and wraps at the end. It stops at a free slot or at one that
        // already holds the same first word, so a word shared by several values is entered once,
        // with the position of the first of them.
        for (; firstWords[at] != 0; at = (at + 1) & (size - 1))
            if (values[firstWords[at] - 1].word(0) == w)
                break;
        if (firstWords[at] == 0)
            firstWords[at] = static_cast<std::uint32_t>(k + 1);
    }
}

bool base::hasFirstWord(const std::string& word) const
{
    // Needs rare to exist and the table to be filled: with size 0 the mask would be meaningless.
    // phraseLookup checks both before it calls.
    const std::vector<std::uint32_t>& firstWords = rare->firstWords;
    const std::size_t size = firstWords.size();
    for (std::size_t at = wordHash(word) & (size - 1); firstWords[at] != 0; at = (at + 1) & (size - 1))
        if (values[firstWords[at] - 1].word(0) == word)
            return true;
    return false;
}

bool pick_by_line_index(const string_list& list, std::int32_t lineIndex, std::string& out)
{
    const auto size = static_cast<std::int64_t>(list.size());
    // In a list of five, index 2 gives position 1 and index -1 gives 5 - 1 = 4, the last element.
    // On failure out keeps its old content.
    std::int64_t at = lineIndex > 0 ? lineIndex - 1 : size + lineIndex;
    if (lineIndex == 0 || at < 0 || at >= size)
        return false;
    out = list[static_cast<std::size_t>(at)];
    return true;
}

// Makes fresh values for each evaluation because the account and bank code differ between
// bookings. The term_value is built after the replacement, so its words are cut from the filled-in
// text and not from the placeholder.
value_list base::resolvePlaceholders(const std::string& bankCode, const std::string& account) const
{
    value_list resolved;
    if (!rare)
        return resolved;
    resolved.reserve(rare->placeholderValues.size());
    for (const term_value& v : rare->placeholderValues) {
        std::string t = text_util::replace_all(v.text, "@@KTO-EMPF@@", account);
        t = text_util::replace_all(t, "@@BLZ-EMPF@@", bankCode);
        resolved.emplace_back(std::move(t));
    }
    return resolved;
}

std::uint32_t base::evaluate(const inputs& in, term_match& match) const
{
    const value_list resolved = resolvePlaceholders(in.bankCode, in.account);

    // Candidates point into the inputs (or into `owned` for texts made here),
    // so long booking texts are not copied per term.
    std::vector<const std::string*> candidates;
    candidates.reserve(16);
    string_list owned; // at most one text is made here, so pointers into it stay valid
    std::int64_t kept = -1; // index into the non-empty candidates, -1 none
    bool noCandidates = false;
    const auto addAll = [&](const string_list& list) {
        for (const std::string& e : list)
            candidates.push_back(&e);
    };
    // Keeps the whole list although a line index names one element: a phrase in mode whole starts
    // at that element but goes on into the following words. An index outside the list ends the
    // evaluation with 0.
    const auto keepFrom = [&](const string_list& list) {
        addAll(list);
        if (lineIndex == 0)
            return;
        const auto size = static_cast<std::int64_t>(list.size());
        const std::int64_t at = lineIndex > 0 ? lineIndex - 1 : size + lineIndex;
        if (at < 0 || at >= size)
            noCandidates = true;
        else
            kept = at;
    };
    // Unlike keepFrom this adds just the named element, and an index outside the list simply adds
    // nothing, so another list can still contribute.
    const auto byLineIndex = [&](const string_list& list) {
        if (lineIndex == 0) {
            addAll(list);
            return;
        }
        const auto size = static_cast<std::int64_t>(list.size());
        const std::int64_t at = lineIndex > 0 ? lineIndex - 1 : size + lineIndex;
        if (at >= 0 && at < size)
            candidates.push_back(&list[static_cast<std::size_t>(at)]);
    };
    const auto addOwned = [&](std::string text) {
        owned.push_back(std::move(text));
        candidates.push_back(&owned.back());
    };

    // Declared outside the switch because the candidates point to its strings until the predicates
    // have run. For the same reason byLineIndex is called only after the last line was added.
    string_list lines;
    switch (selector) {
    case selector::code_text: candidates.push_back(&in.codeText); break;
    case selector::amount: candidates.push_back(&in.amount); break;
    case selector::counterparty: candidates.push_back(&in.counterparty); break;
    case selector::counterparty_words: keepFrom(in.counterpartyWords); break;
    case selector::purpose_text: candidates.push_back(&in.purposeText); break;
    case selector::purpose_words: keepFrom(in.purposeWords); break;
    case selector::purpose_lines: {
        std::size_t from = 0;
        for (std::size_t at; (at = in.purposeText.find('\n', from)) != std::string::npos; from = at + 1)
            lines.push_back(in.purposeText.substr(from, at - from));
        // The rest after the last line break is added too, so a text without a break gives one
        // line and a trailing break gives an empty last line, which counts for the line index.
        lines.push_back(in.purposeText.substr(from));
        byLineIndex(lines);
        break;
    }
    case selector::counterparty_and_purpose:
        candidates.push_back(&in.counterparty);
        candidates.push_back(&in.purposeText);
        break;
    // The line index applies to each list separately, so up to two words remain. With index 0 both
    // lists form one sequence, and a phrase may run from the last counterparty word into the first
    // purpose word.
    case selector::counterparty_and_purpose_words:
        byLineIndex(in.counterpartyWords);
        byLineIndex(in.purposeWords);
        break;
    case selector::info_number: addOwned(std::to_string(in.infoNumber)); break;
    case selector::history_count: addOwned(std::to_string(in.historyCount)); break;
    case selector::second_text: candidates.push_back(&in.secondTextInput); break;
    case selector::second_text_words: keepFrom(in.secondTextWords); break;
    default: break; // 7, 12 and unknown selectors read nothing
    }
    if (noCandidates)
        return 0;

    // Empty texts are dropped before any predicate runs, so an absent input cannot match. A kept
    // position may lie behind the shortened list, hence the range check that follows.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const std::string* c) { return c->empty(); }),
                     candidates.end());
    if (candidates.empty())
        return 0;
    if (kept >= static_cast<std::int64_t>(candidates.size()))
        return 0;

    using predicate = bool (base::*)(const std::string&, const value_list&, term_match&) const;
    // Stops at the first predicate that answers true. A predicate that only records references in
    // match answers false, and so gets to see each candidate.
    const auto testEach = [&](predicate p, bool useKept) {
        if (useKept && kept >= 0)
            return (this->*p)(*candidates[static_cast<std::size_t>(kept)], resolved, match);
        for (const std::string* c : candidates)
            if ((this->*p)(*c, resolved, match))
                return true;
        return false;
    };

    bool hit = false;
    switch (mode) {
    case mode::starts: hit = testEach(&base::matchesStart, true); break;
    case mode::ends: hit = testEach(&base::matchesEnd, true); break;
    case mode::inside: hit = testEach(&base::matchesInside, true); break;
    case mode::whole:
        // Word selectors compare phrases over consecutive words; the other selectors compare each
        // text as a whole.
        if (selector == selector::counterparty_words || selector == selector::purpose_words
            || selector == selector::counterparty_and_purpose_words
            || selector == selector::second_text_words) {
            string_list words;
            words.reserve(candidates.size());
            for (const std::string* c : candidates)
                words.push_back(*c);
            if (kept >= 0) {
                hit = matchesListAt(words, static_cast<std::int32_t>(kept), resolved, match);
            } else {
                // Tries the phrase at each word. For the words BY, ACME, GMBH and the value "ACME
                // GMBH", start 0 fails and start 1 matches. If start 0 has covered the later
                // positions, the loop ends after it.
                for (std::size_t start = 0; start < words.size() && !hit; ++start) {
                    hit = matchesListAt(words, static_cast<std::int32_t>(start), resolved, match);
                    if (start == 0 && firstStartCoversAll())
                        break;
                }
            }
        } else {
            hit = testEach(&base::matchesWhole, false);
        }
        break;
    case mode::less: hit = testEach(&base::isLess, false); break;
    case mode::greater: hit = testEach(&base::isGreater, false); break;
    case mode::between: hit = testEach(&base::isBetween, false); break;
    case mode::equal: hit = testEach(&base::isEqual, false); break;
    default: break;
    }
    // Weight and negation are not applied here. An answer of 0 does not mean that match is empty,
    // since template lists report through the references.
    return hit ? 100 : 0;
}

bool base::matchesStart(const std::string&, const value_list&, term_match&) const { return false; }
bool base::matchesEnd(const std::string&, const value_list&, term_match&) const { return false; }
bool base::matchesInside(const std::string&, const value_list&, term_match&) const { return false; }
bool base::matchesWhole(const std::string&, const value_list&, term_match&) const { return false; }

// This default ignores the start position and passes if any single word matches as a whole.
bool base::matchesList(string_list inputs, std::int32_t, const value_list& resolved, term_match& match) const
{
    for (const std::string& in : inputs)
        if (matchesWhole(in, resolved, match))
            return true;
    return false;
}

bool base::matchesListAt(const string_list& inputs, std::int32_t start, const value_list& resolved,
                         term_match& match) const
{
    return matchesList(inputs, start, resolved, match);
}

bool base::firstStartCoversAll() const { return false; }

bool base::isGreater(const std::string&, const value_list&, term_match&) const { return false; }
bool base::isLess(const std::string&, const value_list&, term_match&) const { return false; }
bool base::isBetween(const std::string&, const value_list&, term_match&) const { return false; }
bool base::isEqual(const std::string&, const value_list&, term_match&) const { return false; }

// Binary search that adds at most one value. For the value "BANK" and the input "BANK SUED", mode
// starts compares only the first four characters and hits, while mode whole finds the value
// smaller and goes on to the right.
void base::sortedLookup(const std::string& input, term_match& match) const
{
    if (mode != mode::whole && mode != mode::starts)
        return;
    // Signed positions let high become -1, which also ends the search at once for an empty list.
    std::int64_t low = 0, high = static_cast<std::int64_t>(values.size()) - 1;
    while (low <= high) {
        const std::int64_t middle = low + (high - low) / 2;
        const term_value& v = values[static_cast<std::size_t>(middle)];
        const int cmp = mode == mode::whole ? v.text.compare(input)
                                            : v.text.compare(0, v.text.size(), input, 0, v.text.size());
        if (cmp < 0) {
            low = middle + 1;
        } else if (cmp > 0) {
            high = middle - 1;
        } else {
            match.add(v);
            return;
        }
    }
}

void base::phraseLookup(const string_list& inputs, term_match& match) const { phraseLookup(inputs, 0, match); }

void base::phraseLookup(const string_list& inputs, std::size_t from, term_match& match) const
{
    if (values.empty() || from >= inputs.size())
        return;
    const std::size_t available = inputs.size() - from;
    // The value equals its first words of the inputs joined by blanks.
    const auto matches = [&](const term_value& v) {
        // A value with more words than are left is compared only as far as the inputs reach; its
        // text is then not used up and the last test rejects it.
        const std::size_t k = std::min(v.wordCount(), available);
        const std::string& t = v.text;
        std::size_t at = 0;
        for (std::size_t i = 0; i < k; ++i) {
            const std::string& w = inputs[from + i];
            if (i) {
                if (at >= t.size() || t[at] != ' ')
                    return false;
                ++at;
            }
            // at never exceeds the text's length here, so the subtraction cannot wrap. For "ACME
            // GMBH" at goes 0, 4, 5, 9 and ends at the length, which is a match.
            if (t.size() - at < w.size() || t.compare(at, w.size(), w) != 0)
                return false;
            at += w.size();
        }
        return at == t.size();
    };
    const std::string& first = inputs[from];
    // A probe finds something only at a value whose phrase matches or whose first
    // word is the input's; for an input word without blanks both need a value
    // beginning with that word.
    if (rare && !rare->firstWords.empty() && first.find(' ') == std::string::npos && !hasFirstWord(first))
        return;
    // Bisects by first word and keeps both ends inclusive, so values that may still match stay
    // between low and high.
    const auto last = static_cast<std::int64_t>(values.size()) - 1;
    std::int64_t low = 0, high = last, previous = 0;
    bool found = false;
    // Every step either narrows the range or repeats its middle and ends, so the
    // loop is short; the cap only guards against a range that cannot narrow.
    for (std::int64_t step = 0; step <= 2 * (last + 2); ++step) {
        const std::int64_t middle = (low + high) / 2;
        const term_value& v = values[static_cast<std::size_t>(middle)];
        const std::string& firstWord = v.word(0);
        if (matches(v) || firstWord == first) {
            found = true;
            break;
        }
        if (firstWord < first)
            low = middle;
        else
            high = middle;
        if (middle == previous) {
            // The middle is rounded down and never reaches the last value by halving. With three
            // values low sticks at 1; it is then moved to 2 so that the last one is probed too.
            if (low != last - 1)
                break;
            low = last;
        }
        previous = middle;
    }
    if (!found)
        return;
    // Several values can fit the same place: for the words ACME, GMBH both "ACME" and "ACME GMBH"
    // are added. The whole remaining range is therefore scanned, not just the value that was hit.
    for (std::int64_t i = low; i <= high; ++i)
        if (matches(values[static_cast<std::size_t>(i)]))
            match.add(values[static_cast<std::size_t>(i)]);
}

} // namespace terms
} // namespace autocategorization_manager

#pragma once
// A term is one condition of a rule. The base reads the booking inputs that its
// selector names and applies the predicate that its mode names; the classes
// derived from it override predicates or the evaluation itself.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace autocategorization_manager {

struct inputs;

namespace terms {

struct term_value {
    explicit term_value(std::string text);
    term_value(std::string text, const std::set<std::uint32_t>& references);
    std::string text;

    // Ascending sequence numbers of main rules, each once (template lists only).
    struct reference_range {
        const std::uint32_t* first = nullptr;
        const std::uint32_t* last = nullptr;
        const std::uint32_t* begin() const { return first; }
        const std::uint32_t* end() const { return last; }
        std::size_t size() const { return static_cast<std::size_t>(last - first); }
        bool empty() const { return first == last; }
    };
    reference_range references() const { return parts ? parts->references : reference_range(); }
    // The text cut at every blank (neighbouring blanks give empty words).
    std::size_t wordCount() const { return parts && !parts->words.empty() ? parts->words.size() : 1; }
    const std::string& word(std::size_t i) const { return parts && !parts->words.empty() ? parts->words[i] : text; }

    // The values of a template list term at once: texts[k] names the rules
    // references[starts[k]] … references[starts[k + 1] - 1] (ascending, each
    // once; starts has one entry more than texts). One block holds the
    // references and words of all of them.
    static std::vector<term_value> withReferences(std::vector<std::string> texts,
                                                  std::vector<std::uint32_t> references,
                                                  const std::vector<std::uint32_t>& starts);

private:
    // Only for a text with blanks or a value with references: most values
    // are one word, the text, and name no rule. Shared between copies, and
    // between the values made together (they point into one block).
    struct more {
        reference_range references;
        std::vector<std::string> words; // the text's words when it has blanks, else none
    };
    struct block {
        std::vector<std::uint32_t> references;
        std::vector<more> parts;
    };
    std::shared_ptr<const more> parts;
    void setParts(std::vector<std::uint32_t> references);
};

struct term_match {
    std::set<std::uint32_t> references;
    void add(const term_value& v) { references.insert(v.references().begin(), v.references().end()); }
};

using value_list = std::vector<term_value>;
using string_list = std::vector<std::string>;

class base {
public:
    base(std::int32_t selector, std::int32_t mode, std::int32_t classCode, std::int32_t lineIndex,
         std::int32_t weight, std::uint8_t negate, value_list values, value_list placeholderValues);
    virtual ~base();

    virtual bool isTemplateListTerm() const;
    // Evaluates the twelve inputs of a booking; answers 100 for a match, else 0
    // (the template-rule term answers a score).
    virtual std::uint32_t evaluate(const inputs& in, term_match& match) const;
    virtual bool matchesStart(const std::string& input, const value_list& resolved, term_match& match) const;
    virtual bool matchesEnd(const std::string& input, const value_list& resolved, term_match& match) const;
    virtual bool matchesInside(const std::string& input, const value_list& resolved, term_match& match) const;
    virtual bool matchesWhole(const std::string& input, const value_list& resolved, term_match& match) const;
    virtual bool matchesList(string_list inputs, std::int32_t start, const value_list& resolved,
                             term_match& match) const;
    virtual bool isGreater(const std::string& input, const value_list& resolved, term_match& match) const;
    virtual bool isLess(const std::string& input, const value_list& resolved, term_match& match) const;
    virtual bool isBetween(const std::string& input, const value_list& resolved, term_match& match) const;
    virtual bool isEqual(const std::string& input, const value_list& resolved, term_match& match) const;

    std::int32_t getSelector() const { return selector; }
    std::int32_t getMode() const { return mode; }
    std::int32_t getClassCode() const { return classCode; }
    std::int32_t getLineIndex() const { return lineIndex; }
    bool isNegated() const { return negate != 0; }
    std::int32_t getWeight() const { return weight; }
    const value_list& getValues() const { return values; }
    const value_list& getPlaceholderValues() const;
    void setTemplateListFlag(bool f);

protected:
    // What the common evaluation calls for mode 3 on word lists, once per start
    // position: matchesList on a copy of the words. A class whose matchesList
    // only reads the words overrides it to spare those copies.
    virtual bool matchesListAt(const string_list& inputs, std::int32_t start, const value_list& resolved,
                               term_match& match) const;
    // Whether the call for start 0 already did all that the calls for the later
    // starts would do, so that they are left out.
    virtual bool firstStartCoversAll() const;

    // Placeholder values with "@@KTO-EMPF@@" and "@@BLZ-EMPF@@" filled in.
    value_list resolvePlaceholders(const std::string& bankCode, const std::string& account) const;
    // Template lists: binary search over the sorted values (modes 0 and 3).
    void sortedLookup(const std::string& input, term_match& match) const;
    // Template lists: the values that equal the phrase the inputs begin with.
    void phraseLookup(const string_list& inputs, term_match& match) const;
    // The same for the inputs from position `from` on, without copying them.
    void phraseLookup(const string_list& inputs, std::size_t from, term_match& match) const;

    std::int32_t selector;
    std::int32_t mode;
    std::int32_t classCode;
    std::int32_t lineIndex;
    std::int32_t weight;
    std::uint8_t negate;
    value_list values;
    std::uint8_t templateList = 0;
    // What few terms have, apart so that the many others stay small: values
    // with placeholders, and a template list's first words of its values (so
    // that a phrase lookup for a word no value begins with ends at once), an
    // open-addressed table of value positions + 1 (0 free), its size a power
    // of two.
    struct rare_parts {
        value_list placeholderValues;
        std::vector<std::uint32_t> firstWords;
    };
    std::unique_ptr<rare_parts> rare;
    bool hasFirstWord(const std::string& word) const;
};

// An element of a list by a 1-based line index (negative: from the end); none
// when it does not exist. Line index 0 is handled by the callers.
bool pick_by_line_index(const string_list& list, std::int32_t lineIndex, std::string& out);

} // namespace terms
} // namespace autocategorization_manager

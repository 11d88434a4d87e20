#pragma once
// Regular expressions of the engine, with ECMAScript meaning: "^" and "$" only
// at the ends of the input, "." never across a line break, classic locale.
// The matcher keeps its backtracking state on the heap, so long inputs cannot
// exhaust the stack; on top of that every input is cut to max_input bytes,
// which bounds time and memory for any pattern a rules file brings.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace autocategorization_manager {

class pattern {
public:
    // Booking texts are a few hundred bytes; anything beyond this is garbage
    // of a broken import and is not shown to a pattern.
    static constexpr std::size_t max_input = 8 * 1024;

    // Throws boost::regex_error (a std::runtime_error) for an invalid pattern.
    explicit pattern(const std::string& text);
    // The engine's own patterns, defined at start-up: compiled when first
    // matched, so that starting the program does not compile them all.
    enum deferred_t { deferred };
    pattern(const std::string& text, deferred_t);

    const std::string& text() const { return source; }
    // The whole input matches.
    bool full_match(const std::string& input) const;
    // The whole input matches; groups[k] is the text of group k ("" when unmatched).
    bool full_match(const std::string& input, std::vector<std::string>& groups,
                    std::vector<std::size_t>* groupStarts = nullptr) const;
    // The pattern occurs in the input.
    bool search(const std::string& input) const;
    // The first occurrence, if any.
    bool search(const std::string& input, std::string& occurrence) const;
    // Every occurrence replaced by a text.
    std::string replace_all(const std::string& input, const std::string& with) const;

    // A match that runs into the matcher's complexity or memory bounds throws
    // std::runtime_error; callers treat that like any other evaluation error.

private:
    struct compiled;
    // The expression, compiled at its first use when deferred.
    const compiled& expression() const;
    std::string source;
    std::shared_ptr<compiled> re; // shared between copies, read-only once compiled
};

// Patterns compiled once per text: a rules file names the same pattern in
// many rules, and copies of a pattern share its compiled form.
class pattern_cache {
public:
    // Throws as the pattern's constructor does.
    const pattern& get(const std::string& text);
    void clear() { known.clear(); }

private:
    std::unordered_map<std::string, pattern> known;
};

// The part of an input a pattern is shown.
inline std::string bounded(const std::string& input)
{
    return input.size() <= pattern::max_input ? input : input.substr(0, pattern::max_input);
}

} // namespace autocategorization_manager

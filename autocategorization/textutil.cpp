/*
 * Rewrites, compares and cuts strings byte by byte, with no locale involved; the one piece of
 * shared state is a constant separator table. The cutters keep empty pieces, so a caller can tell
 * where separators stood next to each other or at an edge. purpose_words builds on two of them: it
 * takes lines from cut_lines, cuts them with cut_words and relies on getting at least one word
 * back per line.
 */
#include "textutil.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <algorithm>

namespace autocategorization_manager {
namespace text_util {

std::string to_upper(std::string s)
{
    upper_in_place(s);
    return s;
}

// Replacements swap two bytes for two, so the result is as long as the input. A non-breaking space
// (C2 A0) turns into two blanks, one per byte.
std::string transliterate(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The bound keeps a C3 at the very end from reading past the text; it is copied as it is.
        if (c == 0xC3 && i + 1 < s.size()) {
            const char* with = nullptr;
            switch (static_cast<unsigned char>(s[i + 1])) {
            case 0xB6: with = "oe"; break;
            case 0xA4: with = "ae"; break;
            case 0xBC: with = "ue"; break;
            case 0x9F: with = "ss"; break;
            case 0x96: with = "OE"; break;
            case 0x84: with = "AE"; break;
            case 0x9C: with = "UE"; break;
            }
            if (with) {
                out += with;
                ++i;
                continue;
            }
        }
        out += (c == 0xA0 || c == 0xC2) ? ' ' : s[i];
    }
    return out;
}

static bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// For a text of nothing but white space b runs up to e, the second loop stops at once and the
// result is empty.
std::string trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string replace_all(std::string s, const std::string& what, const std::string& with)
{
    // An empty search text is found at every position, so the loop below would insert without end.
    if (what.empty())
        return s;
    // The search resumes behind the inserted text, so replacing "a" by "aa" ends and does not
    // touch its own output.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

std::string remove_all(const std::string& s, char c)
{
    std::string out;
    out.reserve(s.size());
    for (char x : s)
        if (x != c)
            out += x;
    return out;
}

bool starts_with(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& s, const std::string& suffix)
{
    // The size test must come first: it keeps the subtraction from wrapping below zero.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}

namespace {
// The 24 word separators as a byte table.
struct separator_table {
    bool is[256] = {};
    separator_table()
    {
        // The cast matters where char is signed: C2 would otherwise be a negative index.
        for (const char c : std::string(" :,.*/+-_'\r\n&\xC2\"%<>(){}@?"))
            is[static_cast<unsigned char>(c)] = true;
    }
};
} // namespace

std::vector<std::string> cut_words(const std::string& s)
{
    static const separator_table separators;
    std::vector<std::string> words;
    std::size_t from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (separators.is[static_cast<unsigned char>(s[i])]) {
            words.emplace_back(s, from, i - from);
            from = i + 1;
        }
    }
    // The rest after the last separator is a word even when empty: "A," gives "A" and "", and an
    // empty text gives one empty word.
    words.emplace_back(s, from, s.size() - from);
    return words;
}

std::vector<std::string> cut_blanks(const std::string& s)
{
    // Every blank ends a word, empty ones included; "" is one empty word.
    std::vector<std::string> words;
    words.reserve(1 + static_cast<std::size_t>(std::count(s.begin(), s.end(), ' ')));
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(' ', from)) != std::string::npos; from = at + 1)
        words.emplace_back(s, from, at - from);
    words.emplace_back(s, from, std::string::npos);
    return words;
}

std::vector<std::string> cut_lines(const std::string& s)
{
    std::vector<std::string> lines;
    // Without this, split would answer one empty line.
    if (s.empty())
        return lines;
    boost::algorithm::split(lines, s, [](char c) { return c == '\n'; });
    return lines;
}

std::vector<std::string> purpose_words(const std::string& purposeText)
{
    std::vector<std::string> out;
    std::string previousLast;
    for (const std::string& line : cut_lines(purposeText)) {
        const std::vector<std::string> words = cut_words(line);
        // "MIE\nTE 5" gives MIE, MIETE, TE, 5: the joined word comes in addition to its halves. A
        // line that is empty or ends in a separator leaves previousLast empty, so nothing is
        // joined across it.
        if (!previousLast.empty() && !words.front().empty())
            out.push_back(previousLast + words.front());
        for (const std::string& w : words)
            if (!w.empty())
                out.push_back(w);
        previousLast = words.back();
    }
    return out;
}

} // namespace text_util
} // namespace autocategorization_manager

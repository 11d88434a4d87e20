/*
 * Wraps a Boost regular expression that is compiled once, either in the constructor or at first
 * use, and then serves all matching calls. The matching and searching calls see at most the first
 * max_input bytes of a text, which bounds their work. The cache compiles a text when it is first
 * asked for and hands out the stored pattern afterwards.
 */
#include "pattern.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <locale>
#include <mutex>

namespace autocategorization_manager {

namespace {
// ECMAScript grammar; no_mod_m: "^"/"$" at the ends only, no_mod_s: "." stops at line breaks.
constexpr boost::regex::flag_type syntax =
    boost::regex::ECMAScript | boost::regex::no_mod_m | boost::regex::no_mod_s;
}

struct pattern::compiled {
    std::once_flag once;
    boost::regex re;
};

pattern::pattern(const std::string& text) : pattern(text, deferred)
{
    // Compiling here makes a malformed expression throw from the constructor; the deferred form
    // throws at its first use instead.
    expression();
}

pattern::pattern(const std::string& text, deferred_t) : source(text), re(std::make_shared<compiled>())
{
}

const pattern::compiled& pattern::expression() const
{
    // Threads that meet here wait for one compilation. If it throws, the flag stays unset and the
    // next call tries again.
    std::call_once(re->once, [this] {
        // The locale has to be set before assign, since imbue discards an expression already
        // compiled.
        re->re.imbue(std::locale::classic());
        re->re.assign(source, syntax);
    });
    return *re;
}

const pattern& pattern_cache::get(const std::string& text)
{
    const auto found = known.find(text);
    if (found != known.end())
        return found->second;
    // The pattern is built before emplace runs, so a text that does not compile leaves no entry
    // behind.
    return known.emplace(text, pattern(text)).first->second;
}

namespace {
// The part of an input a pattern sees, without copying it.
std::string::const_iterator boundEnd(const std::string& input)
{
    return input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), pattern::max_input));
}
} // namespace

bool pattern::full_match(const std::string& input) const
{
    return boost::regex_match(input.begin(), boundEnd(input), expression().re);
}

bool pattern::full_match(const std::string& input, std::vector<std::string>& groups,
                         std::vector<std::size_t>* groupStarts) const
{
    boost::match_results<std::string::const_iterator> m;
    groups.clear();
    if (groupStarts)
        groupStarts->clear();
    if (!boost::regex_match(input.begin(), boundEnd(input), m, expression().re))
        return false;
    for (std::size_t k = 0; k < m.size(); ++k) {
        // A group that took no part keeps its place as an empty text with start npos: "(a)|(b)" on
        // "b" gives "b", "", "b" with starts 0, npos, 0.
        groups.push_back(m[k].matched ? m[k].str() : std::string());
        if (groupStarts)
            groupStarts->push_back(m[k].matched ? static_cast<std::size_t>(m.position(k)) : std::string::npos);
    }
    return true;
}

bool pattern::search(const std::string& input) const
{
    return boost::regex_search(input.begin(), boundEnd(input), expression().re);
}

bool pattern::search(const std::string& input, std::string& occurrence) const
{
    boost::match_results<std::string::const_iterator> m;
    if (!boost::regex_search(input.begin(), boundEnd(input), m, expression().re))
        return false;
    occurrence = m[0].str();
    return true;
}

std::string pattern::replace_all(const std::string& input, const std::string& with) const
{
    // With format_literal a "$1" or "&" in the replacement is inserted as it stands.
    return boost::regex_replace(bounded(input), expression().re, with,
                                boost::match_default | boost::regex_constants::format_literal);
}

} // namespace autocategorization_manager

#pragma once
// Byte-string helpers of the engine. Upper-casing is ASCII only, never by the
// global locale, so UTF-8 sequences pass unchanged whatever locale is set.
#include <string>
#include <vector>

namespace autocategorization_manager {
namespace text_util {

std::string to_upper(std::string s);
inline void upper_in_place(std::string& s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}
// Umlauts and sharp s become two letters; lone bytes A0 and C2 become blanks.
std::string transliterate(const std::string& s);
std::string trim(const std::string& s);
std::string replace_all(std::string s, const std::string& what, const std::string& with);
std::string remove_all(const std::string& s, char c);

bool starts_with(const std::string& s, const std::string& prefix);
bool ends_with(const std::string& s, const std::string& suffix);
bool contains(const std::string& s, const std::string& part);

// Cut at the 24 word separators; neighbouring separators give empty words.
std::vector<std::string> cut_words(const std::string& s);
// Cut at every blank; neighbouring blanks give empty words.
std::vector<std::string> cut_blanks(const std::string& s);
// Cut at every "\n", keeping empty lines; an empty text has no lines.
std::vector<std::string> cut_lines(const std::string& s);
// Words of a prepared purpose line by line, with the last word of a line joined
// to the first of the next, empty words removed.
std::vector<std::string> purpose_words(const std::string& purposeText);

} // namespace text_util
} // namespace autocategorization_manager

#pragma once
// Terms that compare the inputs with literal texts or regular expressions.
#include <autocategorization/pattern.h>
#include <autocategorization/term_base.h>

namespace autocategorization_manager {
namespace terms {

// Literal texts, compared byte-wise. In a template term list the values are
// sorted and the predicates only collect the references of matching values.
class text : public base {
public:
    using base::base;
    ~text() override;
    bool matchesStart(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool matchesEnd(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool matchesInside(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool matchesWhole(const std::string& input, const value_list& resolved, term_match& match) const override;
    bool matchesList(string_list inputs, std::int32_t start, const value_list& resolved,
                     term_match& match) const override;

protected:
    bool matchesListAt(const string_list& inputs, std::int32_t start, const value_list& resolved,
                       term_match& match) const override;
    // A template list looks up the phrases at every start from start 0 on.
    bool firstStartCoversAll() const override;

private:
    bool phraseAt(const string_list& inputs, std::int32_t start, const value_list& resolved) const;
    using condition = bool (*)(const std::string& input, const std::string& value);
    bool collecting(const std::string& input, const value_list& resolved, term_match& match,
                    condition test) const;
};

// Each value is a pattern that a whole candidate must match; the mode plays no
// part. Construction throws for an invalid pattern; with a cache, each text is
// compiled once for all terms made through it.
class regular_expression : public base {
public:
    regular_expression(std::int32_t selector, std::int32_t mode, std::int32_t classCode,
                       std::int32_t lineIndex, std::int32_t weight, std::uint8_t negate,
                       value_list values, value_list placeholderValues, pattern_cache* cache = nullptr);
    ~regular_expression() override;
    std::uint32_t evaluate(const inputs& in, term_match& match) const override;

private:
    std::vector<pattern> patterns;
};

} // namespace terms
} // namespace autocategorization_manager

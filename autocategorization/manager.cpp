/*
 * Loads a binary rule definition and finds the category of a booking with it. Reading fills the
 * rule list, the template rules, the category groups and the template term lists; the index over
 * the rules is built at the first evaluation that wants it. categorize() prepares the inputs and,
 * directly or through the split recogniser, calls evaluateRules(), which walks either the indexed
 * candidates or the whole list and leaves the choice among several hits to decide(). Evaluation
 * changes state held in the manager and its rules, so two bookings must not be evaluated on one
 * manager at the same time.
 */
#include "manager.h"

#include <autocategorization/byte_reader.h>
#include <autocategorization/card_term.h>
#include <autocategorization/constants.h>
#include <autocategorization/identifier_terms.h>
#include <autocategorization/inputs.h>
#include <autocategorization/recognizers.h>
#include <autocategorization/text_terms.h>
#include <autocategorization/textutil.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace autocategorization_manager {

namespace {
const char* const notLoaded = "File not loaded!";

using stream_reader = rules_file::byte_reader;
namespace record_size = rules_file::record_size;

} // namespace

manager::manager()
    : rules(std::make_shared<types::rule_list>()), templateRules(std::make_shared<template_rule_map>()),
      logger(std::make_shared<log::logger>()),
      version(notLoaded), date(notLoaded)
{
}

std::string manager::getEngineVersion() const { return engine_version; }

std::size_t manager::templateRuleCount() const
{
    std::size_t n = 0;
    for (const auto& entry : *templateRules)
        n += entry.second ? entry.second->size() : 0;
    return n;
}

int manager::load(const std::string& path)
{
    // Binary mode keeps the byte offsets of the records intact; translated line ends would shift
    // them. If the file does not open, the rules already loaded stay as they are.
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return load_result::no_definition;
    const int result = readDefinition(file);
    file.close();
    return result;
}

term_ptr manager::createTerm(std::int32_t sel, std::int32_t md, std::int32_t typeCode, std::int32_t lineIndex,
                             std::int32_t weight, std::uint8_t negate, const terms::value_list& values,
                             const terms::value_list& placeholders) const
{
    return makeTerm(sel, md, typeCode, lineIndex, weight, negate, values, placeholders, nullptr);
}

// The selector decides before the type code: selectors with a fixed kind of term return from the
// first switch, the others pass on to the second. A type code without a case gives an empty
// pointer, which the loader tests for before storing the term.
term_ptr manager::makeTerm(std::int32_t sel, std::int32_t md, std::int32_t typeCode, std::int32_t lineIndex,
                           std::int32_t weight, std::uint8_t negate, terms::value_list values,
                           terms::value_list placeholders, pattern_cache* patterns) const
{
    using namespace terms;
    switch (sel) {
    // These three compare for equality whatever mode was passed in; the amount below keeps its
    // mode.
    case selector::code_text:
    case selector::info_number:
    case selector::history_count:
        return std::make_shared<number>(sel, mode::equal, term_code::number, lineIndex, weight, negate,
                                        std::move(values), std::move(placeholders));
    case selector::amount:
        return std::make_shared<number>(sel, md, term_code::number, lineIndex, weight, negate,
                                        std::move(values), std::move(placeholders));
    case selector::account_data:
        return std::make_shared<account_data>(sel, md, term_code::account_data, lineIndex, weight, negate,
                                              std::move(values), std::move(placeholders));
    case selector::template_rule:
        return std::make_shared<template_rule>(templateRules, weight, negate, std::move(values),
                                               std::move(placeholders));
    default: break;
    }
// Each use is a single return, so values and placeholders are moved from at most once per call.
#define QUON_AC_MAKE(cls) \
    std::make_shared<terms::cls>(sel, md, term_code::cls, lineIndex, weight, negate, std::move(values), \
                                 std::move(placeholders))
    switch (typeCode) {
    case term_code::text: return QUON_AC_MAKE(text);
    case term_code::regular_expression:
        return std::make_shared<regular_expression>(sel, md, term_code::regular_expression, lineIndex, weight, negate,
                                                    std::move(values), std::move(placeholders), patterns);
    case term_code::credit_card_number: return QUON_AC_MAKE(credit_card_number);
    case term_code::license_number: return QUON_AC_MAKE(license_number);
    case term_code::zip_code: return QUON_AC_MAKE(zip_code);
    case term_code::tax_number: return QUON_AC_MAKE(tax_number);
    case term_code::customer_number: return QUON_AC_MAKE(customer_number);
    case term_code::date: return QUON_AC_MAKE(date);
    case term_code::internet_address: return QUON_AC_MAKE(internet_address);
    case term_code::email: return QUON_AC_MAKE(email);
    case term_code::cash_terminal: return QUON_AC_MAKE(cash_terminal);
    case term_code::account_data: return QUON_AC_MAKE(account_data);
    case term_code::number: return QUON_AC_MAKE(number);
    case term_code::template_rule:
        return std::make_shared<template_rule>(templateRules, weight, negate, std::move(values),
                                               std::move(placeholders));
    default: return {};
    }
#undef QUON_AC_MAKE
}

term_ptr manager::createTerm(std::int32_t sel, std::int32_t md, std::int32_t typeCode, std::int32_t lineIndex,
                             std::int32_t weight, std::uint8_t negate, const terms::value_list& values) const
{
    return createTerm(sel, md, typeCode, lineIndex, weight, negate, values, {});
}

term_ptr manager::createTerm(std::int32_t sel, std::int32_t md, std::int32_t typeCode, std::int32_t lineIndex,
                             std::int32_t weight, std::uint8_t negate) const
{
    // A term created without values gets these currency codes; for a term with no values at all,
    // pass an empty list to the overload above.
    static const char* const currencies[] = {"EUR", "USD", "CAD", "AUD", "NZD", "GBP", "CHF",
                                             "RUB", "NOK", "SEK", "PLN", "TRY", "CNY", "JPY"};
    terms::value_list values;
    for (const char* c : currencies)
        values.emplace_back(c);
    return createTerm(sel, md, typeCode, lineIndex, weight, negate, values, {});
}

namespace {

// A little-endian number of n bytes.
std::uint32_t littleEndian(const char* p, int n)
{
    // Starts at the highest byte: 0x34 0x12 gives 0x12, then 0x1234. The unsigned char cast keeps
    // bytes from 0x80 on from being sign-extended into the upper bits.
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// Reads one tagged value and returns it as text, whatever its stored form. An unknown tag gives an
// empty string, with nothing read beyond the tag.
std::string valueText(stream_reader& r, std::int32_t typeCode)
{
    const std::uint32_t tag = static_cast<unsigned char>(*r.take(1));
    switch (tag) {
    case 0: {
        const std::size_t n = littleEndian(r.take(2), 2);
        std::string t(r.take(n), n);
        // The text inputs are upper-cased, so the values must be too. Patterns stay as written,
        // since upper-casing would turn an escape such as \d into \D, its opposite.
        if (typeCode != term_code::regular_expression)
            text_util::upper_in_place(t);
        return t;
    }
    case 1: return std::to_string(static_cast<std::int32_t>(r.u32()));
    case 2: {
        const auto integerPart = static_cast<std::int32_t>(r.u32());
        const auto fraction = static_cast<std::int32_t>(r.u32());
        const std::uint32_t digits = r.un(1);
        // The fraction is stored as a number and loses its leading zeros, which the digit count
        // restores: integer 12, fraction 5 and 2 digits give "12.05".
        std::string f = std::to_string(fraction);
        if (f.size() < digits)
            f.insert(0, digits - f.size(), '0');
        return std::to_string(integerPart) + "." + f;
    }
    default: return {};
    }
}

// The part of a list from `from` on made ascending with each element once
// (in place; most such parts already are).
void ascendingOnce(std::vector<std::uint32_t>& list, std::size_t from)
{
    const auto begin = list.begin() + static_cast<std::ptrdiff_t>(from);
    // Looks for neighbours that are equal or descending; without such a pair the part is already
    // as wanted. {3, 1, 3} becomes {1, 3}. Elements before `from` are left alone, so positions
    // noted for them stay valid.
    if (std::adjacent_find(begin, list.end(), std::greater_equal<std::uint32_t>()) == list.end())
        return;
    std::sort(begin, list.end());
    list.erase(std::unique(begin, list.end()), list.end());
}

// The positions of the texts in the order of the texts, equal texts in their
// own order. A plain stable sort: the shipped rules' lists are short, and
// their load is no wait a user feels.
std::vector<std::uint32_t> orderByText(const std::vector<std::string>& texts)
{
    std::vector<std::uint32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&texts](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
    return order;
}

// Whether a value names a placeholder ("@@…@@"), filled in per booking.
bool hasPlaceholder(const std::string& t)
{
    // One pair of neighbouring @ is enough; no closing pair is looked for.
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i] == '@' && t[i - 1] == '@')
            return true;
    return false;
}

// The rest of the stream: in one read where the stream knows its end.
std::string readAll(std::istream& in)
{
    std::string bytes;
    std::streambuf* buffer = in.rdbuf();
    if (!buffer)
        return bytes;
    // Measures the distance from the current position to the end. A stream that can't seek reports
    // -1, which skips the single read and leaves the bytes to the iterators below.
    const std::streamoff at = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    const std::streamoff end =
        at < 0 ? std::streamoff(-1) : std::streamoff(buffer->pubseekoff(0, std::ios::end, std::ios::in));
    // Finding the end moved the read position, so it has to be set back before reading.
    if (at >= 0 && end >= at && std::streamoff(buffer->pubseekpos(at, std::ios::in)) == at) {
        bytes.resize(static_cast<std::size_t>(end - at));
        const std::streamsize got = buffer->sgetn(&bytes[0], static_cast<std::streamsize>(bytes.size()));
        // sgetn may deliver fewer bytes than asked for; the string is cut to what arrived, so no
        // zero bytes remain at its end.
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
    }
    // Whatever follows (all of it for a stream without positions).
    bytes.append(std::istreambuf_iterator<char>(buffer), std::istreambuf_iterator<char>());
    return bytes;
}

struct term_header {
    std::uint8_t negate;
    std::int32_t weight, lineIndex, selector, mode, typeCode;
};

// Unpacks the six fixed bytes of a term. Only the line index is read as signed, so 0xFF means -1
// there but 255 for the weight.
term_header readHeader(stream_reader& r)
{
    const char* p = r.take(6);
    term_header h{};
    h.negate = static_cast<std::uint8_t>(p[0] & 1);
    h.weight = static_cast<unsigned char>(p[1]);
    h.lineIndex = static_cast<std::int8_t>(p[2]);
    h.selector = static_cast<unsigned char>(p[3]);
    h.mode = static_cast<unsigned char>(p[4]);
    h.typeCode = static_cast<unsigned char>(p[5]);
    return h;
}

} // namespace

int manager::readDefinition(std::istream& in)
{
    // The index was built from the old rules, so it goes before they are replaced.
    index.clear();
    const int result = readRules(in);
    indexPending = result == load_result::ok;
    // One entry per rule of the new list. Zero means on, because evaluateIndexed() raises offMark
    // to at least 1 before comparing.
    switchedOff.assign(rules->size(), 0);
    offMark = 0;
    return result;
}

void manager::buildIndex()
{
    if (!indexPending)
        return;
    // Cleared before the attempt, so a failed build is not repeated for each booking.
    indexPending = false;
    try {
        index.build(*rules, templateListReferences);
    } catch (const std::exception&) {
        // Without the index every booking walks the whole list: slower, same results.
        index.clear();
        logger->error("Rule index could not be built\n");
    }
}

// Drops what was loaded before, then reads the sections in their fixed order: header, rules,
// groups, template lists. Fields follow each other directly, so one has to be consumed even where
// its value is not used. An exception while parsing ends in the handler at the bottom, with an
// empty rule list and import_error.
int manager::readRules(std::istream& in)
{
    templateTermLists.clear();
    templateListReferences.clear();
    rules = std::make_shared<types::rule_list>();
    templateRules = std::make_shared<template_rule_map>();
    categoryGroups.clear();
    groupMemberIds = std::set<std::uint32_t>();

    // A stream already at its end counts as an empty definition: ok, with no rules.
    if (in.eof())
        return load_result::ok;

    std::string bytes;
    try {
        bytes = readAll(in);
    } catch (const std::exception&) {
        logger->error("Error while importing categorization rules\n");
        return load_result::import_error;
    }
    if (bytes.size() < 6 || bytes.compare(0, 6, "ZKTACF") != 0) {
        logger->debug("!!! No categorisation definition stream !!!");
        return load_result::no_definition;
    }

    stream_reader r(std::move(bytes));
    pattern_cache patterns; // the rules' patterns, each text compiled once
    try {
        r.str(6);
        const std::uint32_t v1 = r.un(1), v2 = r.un(1), v3 = r.un(1);
        const std::uint32_t day = r.un(1), month = r.un(1), year = r.un(2);
        version = std::to_string(v1) + "." + std::to_string(v2) + "." + std::to_string(v3);
        date = std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
        if (logger->enabled(log::DEBUG))
            logger->debug("Definition file version: " + version + "\nDate: " + date + "\n");

        std::uint32_t ruleCount = 0;
        if (r.section(ruleCount, record_size::rule, "rules")) {
            // The count is checked against the bytes left: room for all at once.
            rules->reserve(ruleCount);
            // Counts the plain rules from 1, so sequence - 1 is a rule's position in the list.
            // Suppressed rules and template references name rules by this number. Records without
            // ids and template rules don't advance it.
            std::uint32_t counter = 1;
            for (std::uint32_t i = 0; i < ruleCount; ++i) {
                // The fixed part of the record: four ids, final, exclusion group, base score.
                const char* head = r.take(4 * 4 + 1 + 4 + 1);
                // The ids fill bytes 0 to 15, final is byte 16, the exclusion group bytes 17 to 20
                // and the base score byte 21, 22 bytes in all.
                const auto firstId = static_cast<std::int32_t>(littleEndian(head, 4));
                const auto secondId = static_cast<std::int32_t>(littleEndian(head + 4, 4));
                const auto thirdId = static_cast<std::int32_t>(littleEndian(head + 8, 4));
                const auto templateId = static_cast<std::int32_t>(littleEndian(head + 12, 4));
                const std::uint32_t final = static_cast<unsigned char>(head[16]);
                const std::uint32_t exclusion = littleEndian(head + 17, 4);
                const std::uint32_t base = static_cast<unsigned char>(head[21]);
                if (firstId <= 0 && secondId <= 0 && thirdId <= 0 && templateId <= 0) {
                    r.un(2); // the term count of a record without body: no terms follow
                    continue;
                }
                const std::uint32_t termCount = r.count(2, record_size::term, "terms");

                // Base score plus the weights of the terms read: base 40 with weights 30 and 20
                // gives 90. walkRules() takes it as the most the rule can reach and skips the rule
                // when that can't beat the best score so far.
                std::uint32_t maxScore = base;
                std::vector<term_ptr> ruleTerms;
                ruleTerms.reserve(termCount);
                for (std::uint32_t k = 0; k < termCount; ++k) {
                    const term_header h = readHeader(r);
                    if (h.typeCode >= 14)
                        continue;
                    maxScore += static_cast<std::uint32_t>(h.weight);
                    terms::value_list values, placeholders;
                    const std::uint32_t n = r.count(2, record_size::value, "values");
                    values.reserve(n);
                    for (std::uint32_t v = 0; v < n; ++v) {
                        std::string t = valueText(r, h.typeCode);
                        (hasPlaceholder(t) ? placeholders : values).emplace_back(std::move(t));
                    }
                    if (term_ptr t = makeTerm(h.selector, h.mode, h.typeCode, h.lineIndex, h.weight, h.negate,
                                              std::move(values), std::move(placeholders), &patterns))
                        ruleTerms.push_back(std::move(t));
                }
                std::vector<std::uint32_t> suppressed;
                const std::uint32_t suppressedCount = r.count(2, record_size::suppressed, "suppressed rules");
                suppressed.reserve(suppressedCount);
                for (std::uint32_t k = 0; k < suppressedCount; ++k)
                    suppressed.push_back(r.un(2));
                ascendingOnce(suppressed, 0);

                if (logger->enabled(log::DEBUG))
                    logger->debug("rule for: " + std::to_string(firstId) + ";" + std::to_string(secondId) + ";"
                                  + std::to_string(thirdId) + "; final: " + (final ? "1" : "0")
                                  + "; terms: " + std::to_string(termCount) + "\n");
                types::rule_list* into = rules.get();
                std::uint32_t sequence = counter;
                // A template rule goes into the list of its template id, created at first use, and
                // that id takes the place of the first category id. It carries the number the next
                // plain rule will get.
                if (templateId > 0) {
                    auto& list = (*templateRules)[static_cast<std::uint32_t>(templateId)];
                    if (!list)
                        list = std::make_shared<types::rule_list>();
                    into = list.get();
                } else {
                    ++counter;
                }
                into->emplace(templateId > 0 ? category_result(templateId, base) : category_result(firstId, base),
                              category_result(secondId, base), category_result(thirdId, base), final, exclusion,
                              maxScore, std::move(ruleTerms), sequence, std::move(suppressed));
            }
        }

        std::uint32_t groupCount = 0;
        r.section(groupCount, record_size::group, "groups");
        // The head of a group holds its id and the bonus, each member a category id and the score
        // it must at least reach. Member ids are also kept in a set, which lets walkRules()
        // recognise rules a group may need.
        for (std::uint32_t i = 0; i < groupCount; ++i) {
            const auto id = static_cast<std::int32_t>(r.u32());
            const std::uint32_t bonus = r.un(1);
            const std::uint32_t memberCount = r.count(1, record_size::group_member, "group members");
            std::vector<category_result> members;
            for (std::uint32_t k = 0; k < memberCount; ++k) {
                const std::uint32_t memberId = r.u32();
                const std::uint32_t minimum = r.un(1);
                members.emplace_back(static_cast<std::int32_t>(memberId), minimum);
                groupMemberIds.insert(memberId);
            }
            categoryGroups.emplace_back(category_result(id, bonus), std::move(members));
        }

        std::uint32_t listCount = 0;
        if (!r.section(listCount, record_size::template_list, "template lists"))
            return load_result::ok;
        // A list's values, read before they are sorted by text.
        std::vector<std::string> texts, sortedTexts;
        std::vector<std::uint32_t> starts, references, order, sortedReferences, sortedStarts, listReferences;
        for (std::uint32_t i = 0; i < listCount; ++i) {
            types::template_rule_list list;
            listReferences.clear();
            const std::uint32_t termCount = r.count(2, record_size::template_term, "template terms");
            for (std::uint32_t k = 0; k < termCount; ++k) {
                const term_header h = readHeader(r);
                const std::uint32_t n = r.count(2, record_size::template_value, "template values");
                texts.clear();
                starts.clear();
                references.clear();
                texts.reserve(n);
                starts.reserve(n + 1);
                for (std::uint32_t v = 0; v < n; ++v) {
                    texts.push_back(valueText(r, h.typeCode));
                    const std::uint32_t refCount = r.count(2, record_size::reference, "references");
                    starts.push_back(static_cast<std::uint32_t>(references.size()));
                    const char* refs = r.take(2 * std::size_t(refCount));
                    for (std::uint32_t x = 0; x < refCount; ++x)
                        references.push_back(littleEndian(refs + 2 * x, 2));
                }
                // One extra end entry: the references of value v lie in [starts[v], starts[v +
                // 1]), also for the last value. Values with 2, 0 and 3 references give 0, 2, 2, 5.
                starts.push_back(static_cast<std::uint32_t>(references.size()));
                // Collected before the check below, so the references of a term that is dropped
                // still belong to the list.
                listReferences.insert(listReferences.end(), references.begin(), references.end());
                if (texts.empty() || h.typeCode >= 14)
                    continue;
                order = orderByText(texts);
                // The values in that order, each one's references ascending and once.
                sortedTexts.clear();
                sortedReferences.clear();
                sortedStarts.clear();
                sortedTexts.reserve(n);
                sortedReferences.reserve(references.size());
                sortedStarts.reserve(n + 1);
                for (std::uint32_t v : order) {
                    sortedTexts.push_back(std::move(texts[v]));
                    sortedStarts.push_back(static_cast<std::uint32_t>(sortedReferences.size()));
                    sortedReferences.insert(sortedReferences.end(), references.begin() + starts[v],
                                            references.begin() + starts[v + 1]);
                    // Only the part just appended is sorted and thinned out. The starts of earlier
                    // values stay correct, and the next start is taken from the shortened size.
                    ascendingOnce(sortedReferences, sortedStarts.back());
                }
                sortedStarts.push_back(static_cast<std::uint32_t>(sortedReferences.size()));
                terms::value_list values =
                    terms::term_value::withReferences(std::move(sortedTexts), sortedReferences, sortedStarts);
                if (term_ptr t = makeTerm(h.selector, h.mode, h.typeCode, h.lineIndex, h.weight, h.negate,
                                          std::move(values), {}, &patterns)) {
                    t->setTemplateListFlag(true);
                    list.terms.push_back(std::move(t));
                }
            }
            if (!list.terms.empty()) {
                ascendingOnce(listReferences, 0);
                list.referencedRules = listReferences;
                // Both vectors grow together, so one index names a list and its references;
                // evaluateLinear() relies on it.
                templateListReferences.push_back(listReferences);
                templateTermLists.push_back(std::move(list));
            }
        }
        return load_result::ok;
    } catch (const std::exception&) {
        logger->error("Error while importing categorization rules\n");
        // Drops the rules read so far; with an empty list categorize() answers -1 instead of using
        // half a definition.
        rules = std::make_shared<types::rule_list>();
        return load_result::import_error;
    }
}

// Finds the depth from the parts of the id, testing the deepest first. For 1020304, mid is 2 and
// low is 304, which splits into a = 1 and b = 3 with c = 0, so the depth is 4. A zero in a higher
// part doesn't matter: the deepest part above zero decides.
int manager::categoryDepth(std::int32_t d)
{
    const std::int32_t mid = (d % 1000000) / 10000;
    const std::int32_t low = d % 10000;
    const std::int32_t a = low / 256;
    const std::int32_t b = (low - 256 * a) / 16;
    const std::int32_t c = low - 256 * a - 16 * b;
    if (c > 0)
        return 5;
    if (b > 0)
        return 4;
    if (a > 0)
        return 3;
    if (mid > 0)
        return 2;
    return 1;
}

// Joins the index, the category id, then position and class code of each term: index 7 with id
// 1200 and class codes 1 and 4 gives "7;1200;0;1;1;4;". walkRules() also stores it as the text of
// the result, so it is built even with logging off.
std::string manager::ruleLogText(std::size_t index, const rule& r, std::int32_t id) const
{
    std::string t = std::to_string(index) + ";" + std::to_string(id) + ";";
    const auto& ts = r.getTerms();
    for (std::size_t i = 0; i < ts.size(); ++i)
        t += std::to_string(i) + ";" + std::to_string(ts[i]->getClassCode()) + ";";
    return t;
}

// A group is complete when each member's category was found with at least its minimum score. With
// minimums 50 and 30, results 60 and 40 and a bonus of 10, it gives 60 + 40 + 10 = 110. Id 0 means
// not complete.
category_result manager::applyGroup(const category_group& g, std::vector<category_result>& results) const
{
    if (g.members.empty())
        return category_result(0);
    std::uint32_t sum = 0;
    for (const category_result& m : g.members) {
        // Takes the first result that is good enough, not the highest. Results another group has
        // used still count, so overlapping groups can both be completed.
        const auto found = std::find_if(results.begin(), results.end(), [&](const category_result& r) {
            return r.getId() == m.getId() && r.getValue() >= m.getValue();
        });
        if (found == results.end())
            return category_result(0);
        sum += found->getValue();
    }
    // Marked only once the whole group is known to be complete, so a failed group leaves the
    // results free to stand for themselves in decide().
    for (category_result& r : results)
        for (const category_result& m : g.members)
            if (r.getId() == m.getId())
                r.setUsed(true);
    return category_result(g.head.getId(), sum + g.head.getValue());
}

category_result manager::evaluateRules(std::uint32_t mask, const inputs& in)
{
    // The first evaluation bears the cost of building; later calls return at once because nothing
    // is pending. If the index stays empty, the whole list is walked.
    if (indexed)
        buildIndex();
    return indexed && !index.empty() ? evaluateIndexed(mask, in) : evaluateLinear(mask, in);
}

// Template rules keep their outcome for the length of one evaluation. Clearing it first prevents a
// result of the previous booking, or of the first try in categorize(), from carrying over.
void manager::resetTemplateRules()
{
    for (auto& entry : *templateRules) {
        if (entry.second) {
            entry.second->setEvaluationState(0);
            entry.second->setBestValue(0);
        }
    }
}

// Makes two passes over the n positions that at(k) supplies: first the final rules, where the
// first hit is the answer, then the others, whose hits are collected for decide(). isOn and off
// hide how a caller stores which rules are switched off. The order at(k) gives matters: it decides
// which final rule wins and whether a suppression comes before its target.
template <class At, class IsOn, class Off>
category_result manager::walkRules(std::uint32_t mask, const inputs& in, std::size_t n, At at, IsOn isOn, Off off)
{
    const types::rule_list& list = *rules;
    const std::size_t count = list.size();
    const bool logging = logger->enabled(log::DEBUG);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = at(k);
        const rule& r = list[i];
        if (!r.getFinal() || !isOn(i))
            continue;
        category_result result = r.evaluate(mask, in);
        if (result.getId() > 0) {
            result.setText(ruleLogText(i, r, result.getId()));
            if (logging)
                logger->debug("RULE_LOGGING: 1;" + result.getText());
            return result;
        }
    }

    std::vector<category_result> found;
    std::set<std::uint32_t> closedGroups;
    std::uint32_t best = 0;
    const auto inGroup = [&](const category_result& c) {
        return c.getId() > 0 && groupMemberIds.count(static_cast<std::uint32_t>(c.getId())) != 0;
    };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = at(k);
        const rule& r = list[i];
        if (r.getFinal() || !isOn(i))
            continue;
        // With a best score of 60, a rule that can reach at most 60 is skipped. Rules with a
        // category some group needs are still evaluated, because a low score may complete a group
        // whose sum beats the best.
        if (r.getMaxScore() <= best && !inGroup(r.getPrimaryCategory()) && !inGroup(r.getSecondCategory())
            && !inGroup(r.getThirdCategory()))
            continue;
        if (r.getExclusionGroup() != 0 && closedGroups.count(r.getExclusionGroup()))
            continue;
        category_result result = r.evaluate(mask, in);
        if (result.getId() <= 0)
            continue;
        // Affects rules still to come; a hit collected earlier is not withdrawn. The numbers start
        // at 1, the list at 0, and a number outside the list is ignored.
        for (std::uint32_t seq : r.getSuppressedRules())
            if (seq >= 1 && seq <= count)
                off(seq - 1);
        result.setText(ruleLogText(i, r, result.getId()));
        if (logging)
            logger->debug("RULE_LOGGING: 1;" + result.getText());
        // A score above 100 ends the walk at once: groups and earlier hits are not considered.
        if (result.getValue() > 100)
            return result;
        best = std::max(best, result.getValue());
        found.push_back(result);
        // A hit above 80 closes its exclusion group: later rules of the group are skipped, while
        // hits already collected stay. A score of exactly 80 leaves it open.
        if (r.getExclusionGroup() != 0 && result.getValue() > 80)
            closedGroups.insert(r.getExclusionGroup());
    }
    return decide(found, logging);
}

category_result manager::evaluateLinear(std::uint32_t mask, const inputs& in)
{
    try {
        resetTemplateRules();
        types::rule_list& list = *rules;
        const std::size_t count = list.size();
        // Turns the rules on again, since the switches set for the last booking are kept in the
        // rules themselves.
        for (std::size_t i = 0; i < count; ++i)
            list[i].setState(0);

        for (std::size_t l = 0; l < templateTermLists.size(); ++l) {
            terms::term_match match;
            for (const term_ptr& t : templateTermLists[l].terms)
                t->evaluate(in, match);
            // A rule that a list refers to stays on only if the list's terms matched with its
            // number. With references {2, 5} and a match for 5, rule 2 is switched off. Nothing
            // here switches a rule on again, so a rule named by several lists needs a match in
            // each.
            for (std::uint32_t seq : templateListReferences[l]) {
                if (seq < 1 || seq > count)
                    continue;
                if (list[seq - 1].isActive() && match.references.count(seq) == 0)
                    list[seq - 1].setState(1);
            }
        }

        return walkRules(
            mask, in, count, [](std::size_t k) { return k; }, [&](std::size_t i) { return list[i].isActive(); },
            [&](std::size_t i) { list[i].setState(1); });
    } catch (const std::exception&) {
        logger->error("Error while calculating category id for booking\n");
        return category_result(-1);
    }
}

category_result manager::evaluateIndexed(std::uint32_t mask, const inputs& in)
{
    try {
        resetTemplateRules();
        // A rule is off when its entry equals the current mark, so raising the mark turns all
        // rules on without touching the array. When the counter wraps to 0, old entries could
        // equal a new mark, so the array is cleared and counting restarts at 1.
        if (++offMark == 0) {
            std::fill(switchedOff.begin(), switchedOff.end(), 0);
            offMark = 1;
        }

        // The template term lists first, as in the walk: their terms may
        // evaluate template rules, whose cached outcome later terms see.
        listMatches.resize(templateTermLists.size());
        listMatchSets.resize(templateTermLists.size());
        for (std::size_t l = 0; l < templateTermLists.size(); ++l) {
            listMatches[l].references.clear();
            for (const term_ptr& t : templateTermLists[l].terms)
                t->evaluate(in, listMatches[l]);
            listMatchSets[l] = &listMatches[l].references;
        }
        // No loop switches off unmatched rules here, as evaluateLinear() has; the list matches go
        // to the index instead, which picks the positions to walk.
        index.candidates(in, listMatchSets, candidates);

        return walkRules(
            mask, in, candidates.size(), [&](std::size_t k) { return std::size_t(candidates[k]); },
            [&](std::size_t i) { return switchedOff[i] != offMark; }, [&](std::size_t i) { switchedOff[i] = offMark; });
    } catch (const std::exception&) {
        logger->error("Error while calculating category id for booking\n");
        return category_result(-1);
    }
}

// The result of the walk from the non-final rules that gave a category: the
// groups they complete, then the highest score, the deepest category on a tie.
category_result manager::decide(std::vector<category_result>& found, bool logging) const
{
    if (found.empty())
        return category_result(0);
    // A single hit is the answer as it stands; groups are not tried.
    if (found.size() == 1)
        return found.front();

    std::vector<category_result> choices;
    for (std::size_t g = 0; g < categoryGroups.size(); ++g) {
        category_result gr = applyGroup(categoryGroups[g], found);
        if (gr.getId() <= 0)
            continue;
        gr.setText(std::to_string(g) + ";" + std::to_string(gr.getId()) + ";");
        if (logging)
            logger->debug("RULE_LOGGING: 2;" + gr.getText());
        choices.push_back(std::move(gr));
    }
    // Hits that a group absorbed are left out, so they don't compete with the group's own sum.
    for (const category_result& f : found)
        if (!f.isUsed())
            choices.push_back(f);

    // Groups of id 0 or less can absorb every result and leave nothing.
    if (choices.empty())
        return category_result(0, 0);
    if (choices.size() == 1)
        return choices.front();
    std::uint32_t top = 0;
    for (const category_result& c : choices)
        top = std::max(top, c.getValue());
    const category_result* chosen = nullptr;
    int depth = 0;
    for (const category_result& c : choices) {
        if (c.getValue() != top)
            continue;
        const int d = categoryDepth(c.getId());
        // Only a greater depth replaces the choice, so at equal score and depth the first one
        // stays, which puts groups ahead of single hits. Some choice has the top score, so chosen
        // is set at the end.
        if (!chosen || d > depth) {
            chosen = &c;
            depth = d;
        }
    }
    return *chosen;
}

category_result manager::categorize(const booking& b)
{
    return categorize(b, 0).category;
}

// Works in up to four steps: a split before a category is known, the rules on the booking, the
// rules again with rearranged texts if that gave nothing, and a split with the category found. The
// split steps run only when splitRequest is non-zero. Category -1 stands for an empty rule list or
// an error.
categorization_result manager::categorize(const booking& b, std::uint32_t splitRequest)
{
    if (rules->size() == 0)
        return categorization_result(category_result(-1, 0));
    try {
        inputs in = make_inputs(b, *logger);
        const std::uint32_t mask = b.getCategoryMask();
        // Lets the split recogniser run these same rules on inputs of its own. Each evaluation
        // resets its state at the start, so one part doesn't influence the next.
        const part_categorizer byRules = [this](const inputs& partInputs, std::uint32_t m) {
            return evaluateRules(m, partInputs);
        };
        if (splitRequest) {
            std::vector<split_part> parts = recognize_split(splitRequest, 0, mask, in,
                                                            text_util::cut_lines(in.purposeText), *logger, byRules);
            // A single part is no split. For a real one, category 1 with score 100 is returned and
            // the parts carry the details.
            if (parts.size() > 1) {
                categorization_result r(category_result(1, 100));
                r.parts = std::move(parts);
                return r;
            }
        }

        category_result result = evaluateRules(mask, in);
        // The second try is for bookings where exactly one of counterparty and purpose is empty; a
        // first evaluation that failed with -1 gets here as well.
        if (result.getId() <= 0 && (in.counterparty.empty() != in.purposeText.empty())) {
            // A line break may cut a word in two, so the text is kept both ways: "AB\nCD" becomes
            // "AB CD" and then "AB CD ABCD". A text on one line is not doubled.
            std::string flat = text_util::replace_all(in.purposeText, "\n", " ");
            if (flat != in.purposeText)
                flat = text_util::remove_all(flat + " " + in.purposeText, '\n');
            flat = text_util::trim(flat);
            // With an empty counterparty, the purpose text takes its place and also remains as
            // purpose. With an empty purpose, flat is empty and the two texts change places. The
            // original inputs stay unchanged for the split below.
            inputs second = in;
            const bool counterpartyEmpty = in.counterparty.empty();
            second.counterparty = flat;
            second.counterpartyWords = text_util::cut_words(flat);
            if (!counterpartyEmpty) {
                second.purposeText = in.counterparty;
                second.purposeWords = in.counterpartyWords;
            }
            result = evaluateRules(mask, second);
        }

        if (splitRequest && result.getId() > 0) {
            // The same request again, now with the category found, where the first attempt passed
            // 0.
            std::vector<split_part> parts = recognize_split(splitRequest, result.getId(), mask, in,
                                                            text_util::cut_lines(in.purposeText), *logger, byRules);
            if (parts.size() > 1) {
                categorization_result r(category_result(1, 100));
                r.parts = std::move(parts);
                return r;
            }
        }
        if (result.getId() > 0 && logger->enabled(log::DEBUG))
            logger->debug("RULE_LOGGING: 0;" + result.getText() + "\n\n");
        return categorization_result(result);
    } catch (const std::exception&) {
        logger->error("Error while calculating category id for booking\n");
        return categorization_result(category_result(-1, 0));
    }
}

} // namespace autocategorization_manager

/*
 * Small builders assemble terms into rules and groups, and loadInto serialises a definition and
 * feeds it to a manager through its stream reader. A fixture therefore passes through both writer
 * and reader before a test sees its effect. Scores, weights and bonuses are taken as int for
 * convenience and narrowed to one byte, so they must stay within 0 to 255. purposeBooking supplies
 * a booking to run against the loaded rules.
 */
#pragma once
// Rule fixtures written with the rules-file writer, and a manager loaded from
// them, so tests state rules as records rather than as bytes.
#include "termfixture.h"

#include <autocategorization/constants.h>
#include <autocategorization/manager.h>
#include <autocategorization/rules_file.h>

#include <QMetaType>

#include <sstream>

namespace AcFixture {

namespace rf = autocategorization_manager::rules_file;

// toStdString converts to UTF-8, so umlauts in a test word take two bytes each. An empty list
// gives a term without values.
inline std::vector<rf::value> textValues(const QStringList& texts)
{
    std::vector<rf::value> out;
    for (const QString& t : texts)
        out.push_back(rf::value::ofText(t.toStdString()));
    return out;
}

// A term of a rule; weight 0 makes it mandatory.
inline rf::term termOf(int selector, int mode, const QStringList& values, int weight = 0, int typeCode = 0,
                       bool negate = false)
{
    rf::term t;
    t.selector = static_cast<std::uint8_t>(selector);
    t.mode = static_cast<std::uint8_t>(mode);
    t.typeCode = static_cast<std::uint8_t>(typeCode);
    t.weight = static_cast<std::uint8_t>(weight);
    // Negation is stored as the value 1 in the flags, the only flag set here.
    t.flags = negate ? 1 : 0;
    t.values = textValues(values);
    return t;
}

// The purpose contains one of the words.
inline rf::term purposeHas(const QString& word, int weight = 0)
{
    return termOf(autocategorization_manager::selector::purpose_text, autocategorization_manager::mode::inside,
                  {word}, weight);
}

// Names template rule lists by id.
inline rf::term templateTerm(const QStringList& ids, int weight = 0)
{
    // The ids are passed as text, such as "3". The type code must be given explicitly, because
    // termOf would otherwise use 0.
    return termOf(autocategorization_manager::selector::template_rule, autocategorization_manager::mode::whole, ids,
                  weight, autocategorization_manager::term_code::template_rule);
}

inline rf::rule ruleOf(std::uint32_t category, int base, std::vector<rf::term> terms, bool final = false,
                       std::uint32_t exclusion = 0)
{
    // templateId is not set here; templateRuleOf adds it afterwards.
    rf::rule r;
    r.first = category;
    r.baseScore = static_cast<std::uint8_t>(base);
    r.terms = std::move(terms);
    r.final = final ? 1 : 0;
    r.exclusionGroup = exclusion;
    return r;
}

inline rf::rule templateRuleOf(std::uint32_t templateId, int base, std::vector<rf::term> terms)
{
    // The category is 0 because a template rule is addressed through its templateId.
    rf::rule r = ruleOf(0, base, std::move(terms));
    r.templateId = templateId;
    return r;
}

inline rf::group groupOf(std::uint32_t id, int bonus, std::vector<std::pair<std::uint32_t, int>> members)
{
    rf::group g;
    g.id = id;
    g.bonus = static_cast<std::uint8_t>(bonus);
    // Each pair is a category id and its score; the order given is kept.
    for (const auto& m : members)
        g.members.push_back({m.first, static_cast<std::uint8_t>(m.second)});
    return g;
}

inline int loadInto(ac::manager& m, const std::string& bytes)
{
    // Taking raw bytes lets a test load content the writer would not produce. The reader's result
    // code is returned unchanged for the caller to check.
    std::istringstream in(bytes);
    return m.readDefinition(in);
}

inline int loadInto(ac::manager& m, const rf::definition& d) { return loadInto(m, rf::write(d)); }

inline ac::booking purposeBooking(const std::string& purpose, const std::string& amount = "-10.00",
                                  std::uint32_t mask = 7)
{
    ac::booking b = bookingOf("MUSTERMANN", purpose, amount);
    // Set after construction, so the mask given here replaces whatever bookingOf chose.
    b.setCategoryMask(mask);
    return b;
}

} // namespace AcFixture

// The macro must stand at global scope, outside the namespace. It lets a definition travel in a
// QVariant, for example as a column of a data-driven Qt test.
Q_DECLARE_METATYPE(autocategorization_manager::rules_file::definition)

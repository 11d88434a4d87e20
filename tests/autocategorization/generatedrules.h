/*
 * Builds a rule definition and a list of bookings from two separately seeded generators, so
 * repeated calls with the same arguments give the same data within one build. Rules and bookings
 * meet through shared vocabulary: the words from keyword() and "W" followed by a number. For the
 * bookings to cover the rules' keywords evenly, pass bookings() the same count as generated().
 * Each draw advances its generator, so adding, removing or moving one changes the data that
 * follows.
 */
#pragma once
// The generated rule set of the categorisation bench and its bookings: main
// rules of about three terms each found through one keyword, 200 template
// rules, 50 groups and a template term list indexing most rules by keyword;
// SEPA-like bookings that name three keywords each. Shared by the bench and
// the tests that hold the rule index against the full walk.
#include <autocategorization/booking.h>
#include <autocategorization/constants.h>
#include <autocategorization/rules_file.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace AcGenerated {

namespace ac = autocategorization_manager;
namespace rf = autocategorization_manager::rules_file;
namespace sel = autocategorization_manager::selector;
namespace md = autocategorization_manager::mode;
namespace code = autocategorization_manager::term_code;

// Rules, index and bookings all take their keywords from here, so the spelling stays identical
// between them. Numbering starts at 0.
inline std::string keyword(int i) { return "KW" + std::to_string(i); }

inline rf::term term(int selector, int mode, int type, std::vector<std::string> values, int weight = 0)
{
    // The numbers are narrowed to one byte each, so arguments must lie between 0 and 255. The
    // weight defaults to 0, which the keyword terms below rely on to be mandatory.
    rf::term t;
    t.selector = static_cast<std::uint8_t>(selector);
    t.mode = static_cast<std::uint8_t>(mode);
    t.typeCode = static_cast<std::uint8_t>(type);
    t.weight = static_cast<std::uint8_t>(weight);
    for (std::string& v : values)
        t.values.push_back(rf::value::ofText(std::move(v)));
    return t;
}

inline std::uint32_t category(std::mt19937& rnd)
{
    // Seven-digit ids of depths 2 to 4.
    const std::uint32_t top = 1 + rnd() % 2, mid = 1 + rnd() % 20, a = rnd() % 16, b = rnd() % 4;
    // For top 1, mid 5, a 3 and b 2 this gives 1000000 + 50000 + 768 + 32 = 1050800. The last two
    // parts reach at most 3888, so they never spill into the digits of mid.
    return top * 1000000 + mid * 10000 + a * 256 + b * 16;
}

inline rf::definition generated(int mainRules)
{
    std::mt19937 rnd(42);
    rf::definition d;
    const int templateIds = 40;
    for (int i = 0; i < mainRules; ++i) {
        rf::rule r;
        r.first = category(rnd);
        if (rnd() % 4 == 0)
            r.second = category(rnd);
        r.baseScore = static_cast<std::uint8_t>(40 + rnd() % 40);
        r.final = rnd() % 50 == 0;
        r.exclusionGroup = rnd() % 10 == 0 ? 1 + rnd() % 20 : 0;
        // The second keyword is computed, not drawn: with 100 rules, rule 10 gets KW10 and KW73.
        // The index further down lists a rule under its first keyword only.
        r.terms.push_back(term(sel::counterparty_and_purpose_words, md::whole, code::text,
                               {keyword(i), keyword((i * 7 + 3) % mainRules)}));
        // One draw picks the second term's kind: half of the rules get a text search, a fifth an
        // amount comparison, and a tenth each a regular expression, a tax number or date, and
        // account data. All of these carry a weight, unlike the keyword term.
        const unsigned kind = rnd() % 10;
        if (kind < 5)
            r.terms.push_back(term(sel::counterparty_and_purpose, md::inside, code::text,
                                   {"W" + std::to_string(rnd() % 500), "GMBH"}, 10));
        else if (kind < 7)
            r.terms.push_back(term(sel::amount, rnd() % 2 ? md::less : md::greater, code::number,
                                   {std::to_string(static_cast<int>(rnd() % 2000) - 1000)}, 10));
        else if (kind < 8)
            r.terms.push_back(term(sel::purpose_text, md::whole, code::regular_expression,
                                   {".*W" + std::to_string(rnd() % 100) + "[0-9]* .*"}, 15));
        else if (kind < 9)
            r.terms.push_back(term(sel::purpose_text, md::inside, rnd() % 2 ? code::tax_number : code::date, {"X"}, 10));
        else
            r.terms.push_back(term(sel::account_data, md::whole, code::account_data,
                                   {";" + std::to_string(100000 + rnd() % 200)}, 20));
        if (rnd() % 3 == 0)
            r.terms.push_back(term(sel::purpose_words, md::whole, code::text, {"W" + std::to_string(rnd() % 500)}, 5));
        // The ids run from 1 to templateIds, the same range the template rules below are given, so
        // each reference has a target.
        if (rnd() % 20 == 0)
            r.terms.push_back(term(sel::template_rule, md::whole, code::template_rule,
                                   {std::to_string(1 + rnd() % templateIds)}, 20));
        // Drawn from 1 to mainRules, the same one-based numbering the index uses. The 16-bit cast
        // limits mainRules to 65535.
        if (rnd() % 25 == 0)
            r.suppressed.push_back(static_cast<std::uint16_t>(1 + rnd() % mainRules));
        d.rules.push_back(std::move(r));
    }
    // 200 rules over 40 ids make five per id: id 1 gets i = 0, 40, 80, 120 and 160. They must come
    // after the main rules, whose one-based positions the index refers to.
    for (int i = 0; i < 200; ++i) {
        rf::rule t;
        t.templateId = static_cast<std::uint32_t>(1 + i % templateIds);
        t.baseScore = static_cast<std::uint8_t>(50 + rnd() % 50);
        t.terms.push_back(term(sel::counterparty_and_purpose, md::inside, code::text, {"W" + std::to_string(rnd() % 500)}));
        d.rules.push_back(std::move(t));
    }
    // Group ids and members are drawn independently of the rules, so a member need not be a
    // category that some rule assigns.
    for (int g = 0; g < 50; ++g) {
        rf::group grp;
        grp.id = category(rnd);
        grp.bonus = static_cast<std::uint8_t>(rnd() % 10);
        for (int k = 0; k < 2; ++k)
            grp.members.push_back({category(rnd), static_cast<std::uint8_t>(30 + rnd() % 30)});
        d.groups.push_back(std::move(grp));
    }
    // The index: most rules are reachable only through their keyword.
    rf::template_list index;
    // Selector, mode and type repeat those of the rules' keyword term, so that the index looks for
    // a keyword in the same place and manner as the rule itself.
    rf::term words = term(sel::counterparty_and_purpose_words, md::whole, code::text, {});
    for (int i = 0; i < mainRules; ++i) {
        // About one rule in ten gets no index entry, so the data also holds rules that a lookup by
        // keyword alone would miss.
        if (rnd() % 10 == 0)
            continue;
        words.values.push_back(rf::value::ofText(keyword(i), {static_cast<std::uint16_t>(i + 1)}));
    }
    index.terms.push_back(std::move(words));
    d.templateLists.push_back(std::move(index));
    return d;
}

inline std::vector<ac::booking> bookings(int count, int keywords)
{
    static const char* const people[] = {"Stadtwerke Musterstadt GmbH", "Hausverwaltung Schmidt", "REWE Markt GmbH",
                                         "Allianz Versicherungs-AG", "Finanzamt Musterstadt", "Deutsche Bahn AG",
                                         "PayPal Europe S.a.r.l.", "Musterfirma GmbH", "Linden-Apotheke",
                                         "Sparkasse Musterstadt"};
    static const char* const texts[] = {"Miete Juni", "Beitrag Krankenversicherung", "Kartenzahlung",
                                        "Lohn/Gehalt 06/2024", "Spende", "Kita Gebuehr", "Rechnung 2024-117",
                                        "Entgelt Kontofuehrung", "Abschlag Strom", "Kirchensteuer"};
    // A seed of its own keeps the bookings independent of how many draws generated() makes.
    std::mt19937 rnd(7);
    std::vector<ac::booking> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::ostringstream purpose;
        // The extra digit makes the word longer than the one in a rule: "W123" and 4 give "W1234",
        // which a search inside the text for "W123" still finds. The trailing space is needed by
        // the rules' regular expression, which expects one after the digits.
        purpose << "SVWZ+" << texts[rnd() % 10] << " W" << rnd() % 500 << rnd() % 10 << " ";
        // The three keywords are drawn independently and may repeat. keywords must be above zero,
        // since it is the divisor.
        for (int k = 0; k < 3; ++k)
            purpose << keyword(static_cast<int>(rnd() % static_cast<unsigned>(keywords))) << " ";
        purpose << "EREF+" << 2024000000 + rnd() % 1000000 << " MREF+M-" << rnd() % 10000
                << " CRED+DE98ZZZ0999999" << rnd() % 10000;
        // The cast to int comes before the subtraction, which would wrap around in unsigned
        // arithmetic. The range is -300000 to 99999, so about three quarters of the amounts are
        // negative.
        const int cents = static_cast<int>(rnd() % 400000) - 300000;
        char amount[32];
        // The remainder is taken from the absolute value, so the decimals carry no second minus
        // sign: -12345 becomes "-123.45".
        std::snprintf(amount, sizeof amount, "%d.%02d", cents / 100, (cents < 0 ? -cents : cents) % 100);
        // Account endings run from 100000 to 100299, while the account rules draw only from the
        // first 200 of them, so about a third of the bookings match no such rule.
        out.emplace_back(people[rnd() % 10], purpose.str(), amount, "12", "", "DE0212030000000" + std::to_string(100000 + rnd() % 300),
                         7, "0", 100, "0", 0, "", -1, -1, 100, "0", ac::booking_date(), ac::booking_date());
    }
    return out;
}

} // namespace AcGenerated

// Evaluations per second of each term kind on SEPA-like booking texts, with the
// engine's matcher (Boost.Regex) and, beside it, the same patterns under
// std::regex. std::regex recurses once per character and overflows the stack
// on long texts, so it only sees the short booking texts here; the engine's
// matcher is also timed on 1 KiB and 8 KiB texts.
#include <autocategorization/card_term.h>
#include <autocategorization/constants.h>
#include <autocategorization/identifier_terms.h>
#include <autocategorization/inputs.h>
#include <autocategorization/patterns.h>
#include <autocategorization/text_terms.h>
#include <autocategorization/textutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <locale>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace ac = autocategorization_manager;
namespace t = autocategorization_manager::terms;

namespace {

// Both matchers and the long texts further down draw on this list, so changing an entry shifts the
// rates and the match counts alike.
const std::vector<std::string> purposes = {
    "SVWZ+MIETE MAI 2024 WOHNUNG 3.OG EREF+2024050100123 MREF+M-0815 CRED+DE98ZZZ09999999999",
    "KARTENZAHLUNG 4111 1111 1111 1111 REWE MARKT GMBH KOELN 01.05.2024 12:31",
    "KFZ-STEUER FUER M-AB 1234 ZEITRAUM 01.05.2024 BIS 30.04.2025 STNR 143/123/45678",
    "LOHN/GEHALT 05/2024 MUSTERFIRMA GMBH PERSONALNR 4711 EREF+LG202405",
    "ONLINE-UEBERWEISUNG RECHNUNG 2024-0815 VOM 28.04.24 KUNDENNR 998877 DATUM 30.04.2024, 09.12 UHR",
    "LASTSCHRIFT STROM ABSCHLAG VERTRAG 12345678 STADTWERKE MUSTERSTADT EREF+ABS2405 MREF+SWM-123",
    "PAYPAL EUROPE S.A.R.L. ET CIE S.C.A 1034567890123 PP.1234.PP IHR EINKAUF BEI MUSTERSHOP",
    "GUTSCHRIFT ERSTATTUNG EINKOMMENSTEUER 2023 STEUERNUMMER 026 123 45678 FINANZAMT",
};

// One row of the table: the engine's term and, where a pattern is involved, a std::regex
// counterpart that answers for the same booking text.
struct kind {
    const char* name;
    std::shared_ptr<t::base> term;
    std::function<bool(const std::string&)> viaStd; // empty: no pattern involved
};

// The locale has to be set before the pattern is assigned, because imbue discards whatever the
// regex held.
std::regex stdPattern(const std::string& text)
{
    std::regex re;
    re.imbue(std::locale::classic());
    re.assign(text, std::regex::ECMAScript);
    return re;
}

// Repeats whole rounds until 300 ms have passed and divides the evaluations by the time really
// taken, so the last round counts in full. With 1,000 rounds of 8 bookings in 0.32 s the answer is
// 8,000 / 0.32 = 25,000 a second. perRound must equal the evaluations evaluateAll makes in one
// call, or the rate is off by that factor.
template <class F>
double perSecond(F&& evaluateAll, std::size_t perRound)
{
    using clock = std::chrono::steady_clock;
    std::size_t rounds = 0;
    const auto start = clock::now();
    auto now = start;
    // The body runs before the first time check, so even a round slower than the limit is measured
    // once and the elapsed time covers real work.
    do {
        evaluateAll();
        ++rounds;
        now = clock::now();
    } while (now - start < std::chrono::milliseconds(300));
    const double seconds = std::chrono::duration<double>(now - start).count();
    return double(rounds * perRound) / seconds;
}

t::value_list vals(std::initializer_list<const char*> texts)
{
    t::value_list out;
    for (const char* s : texts)
        out.emplace_back(s);
    return out;
}

} // namespace

int main()
{
    const int purpose = ac::selector::purpose_text;
    // The std::regex side compiles the texts of the engine's own patterns, so a change to a
    // pattern reaches both columns. Compilation happens here, outside the timed loops.
    const std::regex stdCardInside = stdPattern(t::card_number_inside.text());
    const std::regex stdSeparators = stdPattern(t::card_separators.text());
    const std::regex stdIssuers = stdPattern(t::card_issuers.text());
    const std::regex stdPlate = stdPattern(t::license_number_inside.text());
    const std::regex stdTaxWhole = stdPattern(t::tax_number_whole.text());
    const std::regex stdDate = stdPattern(t::date_inside.text());
    // These two texts are repeated literally in the table below; keep both places equal, or the
    // columns time different patterns.
    const std::regex stdMiete = stdPattern(".*MIETE.*");
    const std::regex stdLazy = stdPattern("(\\w+.*?)//\\w+.*?/\\w+\\s*\\d+.*");

    // The lambdas hold references to the regexes above, so those must outlive this table. The
    // names in brackets describe the mode passed as the second constructor argument, which
    // regular_expression ignores.
    std::vector<kind> kinds = {
        {"text (inside)", std::make_shared<t::text>(purpose, 2, 0, 0, 0, 0, vals({"MIETE", "STROM", "GEHALT"}), t::value_list()), {}},
        {"regular_expression .*MIETE.*",
         std::make_shared<t::regular_expression>(purpose, 0, 1, 0, 0, 0, vals({".*MIETE.*"}), t::value_list()),
         [&](const std::string& s) { return std::regex_match(s, stdMiete); }},
        {"regular_expression lazy groups",
         std::make_shared<t::regular_expression>(purpose, 0, 1, 0, 0, 0, vals({"(\\w+.*?)//\\w+.*?/\\w+\\s*\\d+.*"}), t::value_list()),
         [&](const std::string& s) { return std::regex_match(s, stdLazy); }},
        {"credit_card_number (inside)", std::make_shared<t::credit_card_number>(purpose, 2, 2, 0, 0, 0, t::value_list(), t::value_list()),
         [&](const std::string& s) {
             // Takes the first find, strips its separators and then tests issuer and check digit;
             // a later number in the same text is not tried when the first one fails. The match
             // refers into s, which lives through the call.
             std::smatch m;
             if (!std::regex_search(s, m, stdCardInside))
                 return false;
             const std::string digits = std::regex_replace(m.str(), stdSeparators, "");
             return std::regex_match(digits, stdIssuers) && t::luhn_valid(digits);
         }},
        {"license_number (inside)", std::make_shared<t::license_number>(purpose, 2, 3, 0, 0, 0, t::value_list(), t::value_list()),
         [&](const std::string& s) { return std::regex_search(s, stdPlate); }},
        {"tax_number (whole)", std::make_shared<t::tax_number>(purpose, 3, 5, 0, 0, 0, t::value_list(), t::value_list()),
         [&](const std::string& s) { return std::regex_match(s, stdTaxWhole); }},
        {"date (inside)", std::make_shared<t::date>(purpose, 2, 7, 0, 0, 0, t::value_list(), t::value_list()),
         [&](const std::string& s) { return std::regex_search(s, stdDate); }},
        {"account_data", std::make_shared<t::account_data>(7, 3, 11, 0, 0, 0, vals({";12345", "370100;998877"}), t::value_list()), {}},
        {"cash_terminal (ends)", std::make_shared<t::cash_terminal>(purpose, 1, 10, 0, 0, 0, t::value_list(), t::value_list()), {}},
    };

    // The inputs are built once before timing, so cutting the purpose into words does not count
    // towards any rate.
    std::vector<ac::inputs> bookings;
    for (const std::string& p : purposes) {
        ac::inputs in;
        in.purposeText = p;
        in.purposeWords = ac::text_util::purpose_words(p);
        in.account = "0012345";
        bookings.push_back(in);
    }

    std::size_t shortest = purposes.front().size(), longest = 0;
    for (const std::string& p : purposes) {
        shortest = std::min(shortest, p.size());
        longest = std::max(longest, p.size());
    }
    std::printf("%zu SEPA-like booking texts of %zu to %zu bytes\n\n", purposes.size(), shortest, longest);
    std::printf("%-32s %16s %16s %8s\n", "term kind", "Boost.Regex/s", "std::regex/s", "matches");
    for (const kind& k : kinds) {
        // Both counters are reset at the start of a round, so after timing they hold the matches
        // of the last round, at most one per booking, and not a sum over all rounds.
        std::size_t hits = 0, stdHits = 0;
        const double boost = perSecond([&] {
            hits = 0;
            for (const ac::inputs& in : bookings) {
                // A fresh match per booking keeps results of the previous one from carrying over.
                t::term_match m;
                hits += k.term->evaluate(in, m) ? 1 : 0;
            }
        }, bookings.size());
        if (!k.viaStd) {
            std::printf("%-32s %16.0f %16s %8zu\n", k.name, boost, "(no pattern)", hits);
            continue;
        }
        // The counterpart gets the purpose text directly, without the engine's term around it, so
        // the two columns compare a full term evaluation with the bare std::regex calls.
        const double viaStd = perSecond([&] {
            stdHits = 0;
            for (const ac::inputs& in : bookings)
                stdHits += k.viaStd(in.purposeText) ? 1 : 0;
        }, bookings.size());
        // The two counts stand side by side for the reader to compare; a difference is not
        // reported as an error.
        std::printf("%-32s %16.0f %16.0f %4zu/%zu\n", k.name, boost, viaStd, hits, stdHits);
    }

    std::printf("\nLong texts, engine matcher only (std::regex is not run: it recurses per character\n"
                "and overflows the stack on a few tens of kilobytes; inputs are cut at %zu bytes):\n",
                ac::pattern::max_input);
    // Kinds without a std::regex counterpart are skipped here, although std::regex itself does not
    // run: viaStd merely marks the terms that involve a pattern.
    for (std::size_t size : {std::size_t(1024), std::size_t(8 * 1024), std::size_t(1024 * 1024)}) {
        ac::inputs in;
        // The length so far picks the next text: up to 96 bytes it is the first, from 97 to 193
        // the second, and after the last the list starts over. This mixes the bookings in a fixed
        // order, so runs see the same input.
        while (in.purposeText.size() < size)
            in.purposeText += purposes[in.purposeText.size() / 97 % purposes.size()] + " ";
        // The last text added usually overshoots, so the result is cut to the exact size.
        in.purposeText.resize(size);
        std::printf("  %7zu bytes:", size);
        for (const kind& k : kinds) {
            if (!k.viaStd)
                continue;
            // One long text is evaluated per round, hence the 1; the figure is texts per second,
            // not comparable with bytes or with the short bookings above.
            const double rate = perSecond([&] {
                t::term_match m;
                k.term->evaluate(in, m);
            }, 1);
            std::printf("  %s %.0f/s;", k.name, rate);
        }
        std::printf("\n");
    }
    return 0;
}

// Rules load time, bookings per second and peak memory of the categorisation,
// single-threaded: on a generated rule set of 5,000 main rules (about three
// terms each), 200 template rules, 50 groups and template term lists indexing
// most rules, on the same generator raised to 50,000 main rules, and on the
// rule set we ship, each over 10,000 SEPA-like bookings. Each set runs through
// the rule index and, in the same process, through the walk over every rule;
// both must file every booking alike. Run it on one core: taskset -c 0.
#include <autocategorization/constants.h>
#include <autocategorization/manager.h>
#include <autocategorization/rules_file.h>
#include <platform/resources/resourcemodule.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ac = autocategorization_manager;
namespace rf = autocategorization_manager::rules_file;
namespace sel = autocategorization_manager::selector;
namespace md = autocategorization_manager::mode;
namespace code = autocategorization_manager::term_code;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds(clock_type::time_point from) { return std::chrono::duration<double>(clock_type::now() - from).count(); }

// Peak and current resident memory of the process in KiB.
long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return -1;
}

std::string keyword(int i) { return "KW" + std::to_string(i); }

rf::term term(int selector, int mode, int type, std::vector<std::string> values, int weight = 0)
{
    rf::term t;
    t.selector = static_cast<std::uint8_t>(selector);
    t.mode = static_cast<std::uint8_t>(mode);
    t.typeCode = static_cast<std::uint8_t>(type);
    t.weight = static_cast<std::uint8_t>(weight);
    for (std::string& v : values)
        t.values.push_back(rf::value::ofText(std::move(v)));
    return t;
}

std::uint32_t category(std::mt19937& rnd)
{
    // Seven-digit ids of depths 2 to 4.
    const std::uint32_t top = 1 + rnd() % 2, mid = 1 + rnd() % 20, a = rnd() % 16, b = rnd() % 4;
    return top * 1000000 + mid * 10000 + a * 256 + b * 16;
}

rf::definition generated(int mainRules)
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
        r.terms.push_back(term(sel::counterparty_and_purpose_words, md::whole, code::text,
                               {keyword(i), keyword((i * 7 + 3) % mainRules)}));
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
        if (rnd() % 20 == 0)
            r.terms.push_back(term(sel::template_rule, md::whole, code::template_rule,
                                   {std::to_string(1 + rnd() % templateIds)}, 20));
        if (rnd() % 25 == 0)
            r.suppressed.push_back(static_cast<std::uint16_t>(1 + rnd() % mainRules));
        d.rules.push_back(std::move(r));
    }
    for (int i = 0; i < 200; ++i) {
        rf::rule t;
        t.templateId = static_cast<std::uint32_t>(1 + i % templateIds);
        t.baseScore = static_cast<std::uint8_t>(50 + rnd() % 50);
        t.terms.push_back(term(sel::counterparty_and_purpose, md::inside, code::text, {"W" + std::to_string(rnd() % 500)}));
        d.rules.push_back(std::move(t));
    }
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
    rf::term words = term(sel::counterparty_and_purpose_words, md::whole, code::text, {});
    for (int i = 0; i < mainRules; ++i) {
        if (rnd() % 10 == 0)
            continue;
        words.values.push_back(rf::value::ofText(keyword(i), {static_cast<std::uint16_t>(i + 1)}));
    }
    index.terms.push_back(std::move(words));
    d.templateLists.push_back(std::move(index));
    return d;
}

std::vector<ac::booking> bookings(int count, int keywords)
{
    static const char* const people[] = {"Stadtwerke Musterstadt GmbH", "Hausverwaltung Schmidt", "REWE Markt GmbH",
                                         "Allianz Versicherungs-AG", "Finanzamt Musterstadt", "Deutsche Bahn AG",
                                         "PayPal Europe S.a.r.l.", "Musterfirma GmbH", "Linden-Apotheke",
                                         "Sparkasse Musterstadt"};
    static const char* const texts[] = {"Miete Juni", "Beitrag Krankenversicherung", "Kartenzahlung",
                                        "Lohn/Gehalt 06/2024", "Spende", "Kita Gebuehr", "Rechnung 2024-117",
                                        "Entgelt Kontofuehrung", "Abschlag Strom", "Kirchensteuer"};
    std::mt19937 rnd(7);
    std::vector<ac::booking> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::ostringstream purpose;
        purpose << "SVWZ+" << texts[rnd() % 10] << " W" << rnd() % 500 << rnd() % 10 << " ";
        for (int k = 0; k < 3; ++k)
            purpose << keyword(static_cast<int>(rnd() % static_cast<unsigned>(keywords))) << " ";
        purpose << "EREF+" << 2024000000 + rnd() % 1000000 << " MREF+M-" << rnd() % 10000
                << " CRED+DE98ZZZ0999999" << rnd() % 10000;
        const int cents = static_cast<int>(rnd() % 400000) - 300000;
        char amount[32];
        std::snprintf(amount, sizeof amount, "%d.%02d", cents / 100, (cents < 0 ? -cents : cents) % 100);
        out.emplace_back(people[rnd() % 10], purpose.str(), amount, "12", "", "DE0212030000000" + std::to_string(100000 + rnd() % 300),
                         7, "0", 100, "0", 0, "", -1, -1, 100, "0", ac::booking_date(), ac::booking_date());
    }
    return out;
}

struct targets {
    double perSecond;  // indexed bookings a second at least
    double timesWalk;  // indexed at least this many times the walk (0: none)
};

double filing(ac::manager& m, const std::vector<ac::booking>& list, std::size_t count,
              std::vector<std::int32_t>& ids, std::size_t& filed)
{
    ids.clear();
    filed = 0;
    const auto t = clock_type::now();
    for (std::size_t i = 0; i < count; ++i) {
        const ac::category_result r = m.categorize(list[i]);
        ids.push_back(r.getId());
        filed += r.getId() > 0;
    }
    return seconds(t);
}

// Answers whether the set met its targets and both roads filed alike.
bool run(const char* name, const std::string& bytes, const std::vector<ac::booking>& list, std::size_t walkCount,
         targets goal)
{
    const long before = statusKiB("VmRSS:");
    ac::manager m;
    const auto t0 = clock_type::now();
    std::istringstream in(bytes);
    const int result = m.readDefinition(in);
    const double load = seconds(t0);
    const long loaded = statusKiB("VmRSS:");
    const ac::rule_index_statistics ix = m.indexStatistics();

    std::printf("%s: %zu bytes, result %d, %zu main rules, %zu template rules, %zu groups, %zu template lists\n", name,
                bytes.size(), result, m.ruleCount(), m.templateRuleCount(), m.groupCount(), m.templateListCount());
    std::printf("  load %.3f s (index %.3f s), rules in memory %ld KiB (index %zu KiB)\n", load, ix.buildSeconds,
                loaded - before, ix.memoryBytes / 1024);
    std::printf("  index: %zu rules by literal, %zu always walked, %zu literals, %zu matcher states\n", ix.byLiteral,
                ix.alwaysEvaluated, ix.literals, ix.matcherStates);

    std::vector<std::int32_t> indexedIds, walkIds;
    std::size_t filed = 0, walkFiled = 0;
    const double indexed = filing(m, list, list.size(), indexedIds, filed);
    m.setIndexed(false);
    walkCount = std::min(walkCount, list.size());
    const double walk = filing(m, list, walkCount, walkIds, walkFiled);
    const double perSecond = list.size() / indexed, walkPerSecond = walkCount / walk;
    const bool same = std::equal(walkIds.begin(), walkIds.end(), indexedIds.begin());
    std::printf("  indexed: %zu bookings in %.3f s: %.0f bookings/s, %zu filed\n", list.size(), indexed, perSecond,
                filed);
    std::printf("  walk:    %zu bookings in %.3f s: %.0f bookings/s, %zu filed, %s\n", walkCount, walk, walkPerSecond,
                walkFiled, same ? "same categories" : "CATEGORIES DIFFER");
    const double times = perSecond / walkPerSecond;
    const bool met = same && perSecond >= goal.perSecond && (goal.timesWalk == 0 || times >= goal.timesWalk);
    std::printf("  %.1f times the walk; target %.0f bookings/s", times, goal.perSecond);
    if (goal.timesWalk > 0)
        std::printf(" and %.0f times the walk", goal.timesWalk);
    std::printf(": %s\n", met ? "met" : "MISSED");
    std::printf("  peak resident memory %ld KiB\n", statusKiB("VmHWM:"));
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = 10000;
    bool met = true;

    for (const int size : {5000, 50000}) {
        const auto tg = clock_type::now();
        const std::string generatedBytes = rf::write(generated(size));
        std::printf("generated rule set of %d written in %.3f s\n", size, seconds(tg));
        const std::string name = "generated rule set, " + std::to_string(size) + " main rules";
        // The walk over 50,000 rules is slow: a tenth of the bookings show its rate.
        met &= run(name.c_str(), generatedBytes, bookings(count, size), size > 5000 ? count / 10 : count,
                   size > 5000 ? targets{5000, 0} : targets{20000, 10});
    }

    QByteArray shipped;
    if (!KLT::global::kx_loadDBResource("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", shipped)) {
        std::printf("shipped rule set: resource missing\n");
        return 1;
    }
    met &= run("shipped rule set", shipped.toStdString(), bookings(count, 5000), count, targets{20000, 0});
    return met ? 0 : 2;
}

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
#include <tests/autocategorization/generatedrules.h>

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

using AcGenerated::bookings;
using AcGenerated::generated;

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
    m.buildIndex(); // the first booking would build it: counted with the load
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

// Loading a generated rule set of 50,000 main rules (about three terms
// each, 200 template rules, 50 groups and a template term list indexing
// most rules) into the categorisation engine, against reading the same
// file's bytes into its records in the same run (the rules file reader,
// which makes no terms). CPU time of the thread, median of the rounds
// (QUON_BENCH_RUNS, 7 unless told). The rule index, which only a
// categorisation needs and the first one builds, is timed apart after the
// load. Each round checks that the engine holds the rules the file names,
// in file order, with their terms and categories, and 300 bookings are
// filed through the index as through the walk over all rules. Exits 1 when the
// engine's rules or filings differ from the file's. The times have no target:
// the program ships about a hundred rules, whose load no user waits for.
#include <autocategorization/manager.h>
#include <autocategorization/rule.h>
#include <autocategorization/rules_file.h>
#include <tests/autocategorization/generatedrules.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace ac = autocategorization_manager;
namespace rf = autocategorization_manager::rules_file;

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Whether the engine's main rules are the file's, in its order.
bool sameRules(const ac::manager& m, const rf::definition& d)
{
    std::size_t k = 0;
    for (const rf::rule& r : d.rules) {
        if (r.templateId > 0)
            continue;
        if (k >= m.getRules().size())
            return false;
        const ac::rule& got = m.getRules()[k++];
        if (got.getSequenceNumber() != k || got.getPrimaryCategory().getId() != std::int32_t(r.first)
            || got.getTerms().size() != r.terms.size())
            return false;
    }
    return k == m.getRules().size();
}

} // namespace

int main(int argc, char** argv)
{
    const int mainRules = argc > 1 ? std::atoi(argv[1]) : 50000;
    const char* runsText = std::getenv("QUON_BENCH_RUNS");
    const int runs = std::max(5, runsText ? std::atoi(runsText) : 7);
    const std::string bytes = rf::write(AcGenerated::generated(mainRules));
    std::printf("%d main rules, file %.1f MB; CPU ms of the thread, median of %d rounds\n", mainRules,
                bytes.size() / 1e6, runs);

    std::vector<double> reading, loading, indexing;
    bool same = true;
    for (int round = 0; round < runs; ++round) {
        double t = cpuMs();
        rf::definition d;
        std::string error;
        if (!rf::parse(bytes, d, error)) {
            std::printf("reading failed: %s\n", error.c_str());
            return 1;
        }
        reading.push_back(cpuMs() - t);

        ac::manager m;
        std::istringstream in(bytes);
        t = cpuMs();
        const int result = m.readDefinition(in);
        loading.push_back(cpuMs() - t);
        if (result != 0) {
            std::printf("loading failed: %d\n", result);
            return 1;
        }
        t = cpuMs();
        m.buildIndex();
        indexing.push_back(cpuMs() - t);
        same = same && sameRules(m, d);
    }
    // The index built after the load files bookings as the walk over all rules does.
    bool sameFiling = true;
    {
        ac::manager m, walk;
        std::istringstream a(bytes), b(bytes);
        m.readDefinition(a);
        walk.readDefinition(b);
        walk.setIndexed(false);
        for (const ac::booking& booking : AcGenerated::bookings(300, 3))
            sameFiling = sameFiling && m.categorize(booking).getId() == walk.categorize(booking).getId();
    }
    const double read = median(reading), load = median(loading), index = median(indexing);
    const bool met = same && sameFiling;
    std::printf("reading the file's records   %8.1f ms\n", read);
    std::printf("loading into the engine      %8.1f ms  = %.2f x the reading\n", load, read > 0 ? load / read : 0.0);
    std::printf("the rule index, built apart  %8.1f ms  = %.2f x the reading\n", index, read > 0 ? index / read : 0.0);
    std::printf("rules the same as the file's: %s; bookings filed as by the walk: %s\n", same ? "yes" : "NO",
                sameFiling ? "yes" : "NO");
    return met ? 0 : 1;
}

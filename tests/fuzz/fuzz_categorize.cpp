// The categorisation of arbitrary booking texts with the shipped rules
// (QUON_FUZZ_RULES: the compiled rules.bin of the build), through the rule
// index and through the walk over every rule: both must give the same result.
#include <autocategorization/manager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static autocategorization_manager::manager engine, walk;
    static const bool loaded = [] {
        const char* rules = std::getenv("QUON_FUZZ_RULES");
        if (!rules || engine.load(rules) != 0 || walk.load(rules) != 0)
            std::abort(); // the run is worthless without the shipped rules
        walk.setIndexed(false);
        return true;
    }();
    (void)loaded;
    // The input split into the booking's text fields at NUL bytes.
    std::string fields[6];
    size_t f = 0;
    for (size_t i = 0; i < size && f < 6; ++i) {
        if (data[i] == 0)
            ++f;
        else
            fields[f] += char(data[i]);
    }
    const autocategorization_manager::booking b(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], 0xFFFFFFFFu,
                                                std::string(), 0, std::string(), 0, std::string(), 0, 0, 0, std::string(),
                                                autocategorization_manager::booking_date(1, 1, 2024),
                                                autocategorization_manager::booking_date(15, 6, 2024));
    const autocategorization_manager::category_result indexed = engine.categorize(b);
    const autocategorization_manager::category_result walked = walk.categorize(b);
    if (indexed.getId() != walked.getId() || indexed.getValue() != walked.getValue()
        || indexed.getText() != walked.getText())
        std::abort(); // the index missed or added a rule
    return 0;
}

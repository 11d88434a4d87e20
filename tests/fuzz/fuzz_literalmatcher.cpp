// The multi-literal matcher of the rule index against std::string::find: the
// input's first line holds literals separated by NUL bytes, the rest is the
// text. Every literal the matcher reports occurs, none that occurs is missed,
// none is reported twice.
#include <autocategorization/literal_matcher.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string head = input.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    autocategorization_manager::literal_matcher matcher;
    std::vector<std::string> literals;
    std::size_t from = 0;
    while (from <= head.size()) {
        const std::size_t end = std::min(head.find('\0', from), head.size());
        const std::string l = head.substr(from, end - from);
        if (!l.empty() && matcher.add(l) == literals.size())
            literals.push_back(l);
        from = end + 1;
    }
    matcher.build();
    std::vector<std::uint32_t> seen(literals.size(), 0);
    std::vector<int> found(literals.size(), 0);
    matcher.scan(text.data(), text.size(), seen, 1, [&](std::uint32_t id) { ++found[id]; });
    for (std::size_t k = 0; k < literals.size(); ++k)
        if (found[k] != (text.find(literals[k]) != std::string::npos ? 1 : 0))
            std::abort();
    return 0;
}

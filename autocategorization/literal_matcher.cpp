#include "literal_matcher.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace autocategorization_manager {

namespace {
// Targets are packed into 24 bits beside the byte.
constexpr std::uint32_t max_states = 1u << 24;
} // namespace

std::uint32_t literal_matcher::add(const std::string& literal)
{
    if (literal.empty())
        throw std::invalid_argument("empty literal");
    if (!fail.empty())
        throw std::logic_error("literal matcher already built");
    const auto known = ids.find(literal);
    if (known != ids.end())
        return known->second;
    std::uint32_t s = 0;
    for (const char ch : literal) {
        const std::uint64_t key = static_cast<std::uint64_t>(s) << 8 | static_cast<unsigned char>(ch);
        const auto found = building.find(key);
        if (found != building.end()) {
            s = found->second;
            continue;
        }
        if (states >= max_states)
            throw std::length_error("too many literal states");
        building.emplace(key, states);
        s = states++;
    }
    const auto id = static_cast<std::uint32_t>(literalCount_++);
    if (literalOfState.size() < states)
        literalOfState.resize(states, none);
    literalOfState[s] = id;
    ids.emplace(literal, id);
    return id;
}

void literal_matcher::build()
{
    literalOfState.resize(states, none);
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> edges; // parent, byte, child
    edges.reserve(building.size());
    for (const auto& e : building)
        edges.emplace_back(static_cast<std::uint32_t>(e.first >> 8), static_cast<std::uint32_t>(e.first & 0xFF),
                           e.second);
    std::sort(edges.begin(), edges.end());
    building = {};
    ids = {};

    edgeStart.assign(states + 1, 0);
    edgeBytes.clear();
    edgeBytes.reserve(edges.size());
    for (const auto& e : edges)
        ++edgeStart[std::get<0>(e) + 1];
    for (std::uint32_t s = 0; s < states; ++s)
        edgeStart[s + 1] += edgeStart[s];
    std::fill(std::begin(rootNext), std::end(rootNext), none);
    for (const auto& e : edges) {
        edgeBytes.push_back(std::get<1>(e) << 24 | std::get<2>(e));
        if (std::get<0>(e) == 0)
            rootNext[std::get<1>(e)] = std::get<2>(e);
    }

    literalAt = std::move(literalOfState);
    literalOfState = {};
    fail.assign(states, 0);
    outLink.assign(states, none);
    // Breadth first, so a state's failure target (always shallower) is linked
    // before the state itself.
    std::vector<std::uint32_t> queue;
    queue.reserve(states);
    queue.push_back(0);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t s = queue[head];
        for (std::uint32_t k = edgeStart[s]; k < edgeStart[s + 1]; ++k) {
            const auto c = static_cast<unsigned char>(edgeBytes[k] >> 24);
            const std::uint32_t u = edgeBytes[k] & 0xFFFFFFu;
            std::uint32_t target = 0;
            if (s != 0) {
                std::uint32_t f = fail[s];
                std::uint32_t next;
                while ((next = step(f, c)) == none && f != 0)
                    f = fail[f];
                target = next == none ? 0 : next;
            }
            fail[u] = target;
            outLink[u] = literalAt[target] != none ? target : outLink[target];
            queue.push_back(u);
        }
    }
}

std::size_t literal_matcher::memoryBytes() const
{
    return sizeof(*this)
           + sizeof(std::uint32_t) * (edgeStart.capacity() + edgeBytes.capacity() + fail.capacity()
                                      + literalAt.capacity() + outLink.capacity());
}

} // namespace autocategorization_manager

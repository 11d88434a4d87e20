/*
 * Builds an Aho-Corasick automaton in two phases. While literals are added, the trie lives in a
 * hash table keyed by parent state and byte; build() then sorts those edges into compact arrays
 * and computes the failure and output links that scan() follows. State 0 is the root, and a
 * non-empty fail array marks the automaton as built, which closes add().
 */
#include "literal_matcher.h"

#include <algorithm>
#include <stdexcept>

namespace autocategorization_manager {

namespace {
// Targets are packed into 24 bits beside the byte.
constexpr std::uint32_t max_states = 1u << 24;
} // namespace

namespace {
std::size_t slotOf(std::uint64_t key, std::size_t mask)
{
    // Fibonacci hashing spreads the consecutive parents over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}
} // namespace

void literal_matcher::growEdges()
{
    std::vector<edge_slot> old = std::move(building);
    // The size starts at 1024 and doubles, so it stays a power of two and size - 1 works as a bit
    // mask. Slots depend on that mask, hence the edges are placed anew.
    building.assign(old.empty() ? 1024 : old.size() * 2, edge_slot());
    const std::size_t mask = building.size() - 1;
    for (const edge_slot& e : old) {
        if (e.child == 0)
            continue;
        std::size_t i = slotOf(e.key, mask);
        while (building[i].child != 0)
            i = (i + 1) & mask;
        building[i] = e;
    }
}

std::uint32_t& literal_matcher::childSlot(std::uint64_t key)
{
    // Growing before the search keeps the table at most half full, so probing meets a free slot:
    // with 1024 slots, the 513th edge makes it 2048. Growth moves the slots, so a returned
    // reference holds only until the next call.
    if (2 * (edgeCount + 1) > building.size())
        growEdges();
    const std::size_t mask = building.size() - 1;
    std::size_t i = slotOf(key, mask);
    while (building[i].child != 0 && building[i].key != key)
        i = (i + 1) & mask;
    building[i].key = key;
    return building[i].child;
}

std::uint32_t literal_matcher::add(const char* data, std::size_t size)
{
    if (size == 0)
        throw std::invalid_argument("empty literal");
    if (!fail.empty())
        throw std::logic_error("literal matcher already built");
    std::uint32_t s = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // In an empty trie, "AB" gives key 0x41 (root, then A) leading to state 1 and key 0x142
        // (state 1, then B) leading to state 2.
        const std::uint64_t key = static_cast<std::uint64_t>(s) << 8 | static_cast<unsigned char>(data[i]);
        std::uint32_t& child = childSlot(key);
        if (child == 0) {
            if (states >= max_states)
                throw std::length_error("too many literal states");
            child = states++;
            ++edgeCount;
        }
        s = child;
    }
    if (literalOfState.size() < states)
        literalOfState.resize(std::max<std::size_t>(states, 2 * literalOfState.size()), none);
    if (literalOfState[s] == none)
        literalOfState[s] = static_cast<std::uint32_t>(literalCount_++);
    return literalOfState[s];
}

void literal_matcher::build()
{
    literalOfState.resize(states, none);
    // The edges grouped by parent, each group by byte: a counting sort by
    // byte, then a stable one by parent.
    std::vector<edge_slot> byByte(edgeCount);
    {
        std::vector<std::uint32_t> at(257, 0);
        for (const edge_slot& e : building)
            if (e.child != 0)
                ++at[(e.key & 0xFF) + 1];
        for (std::size_t b = 0; b < 256; ++b)
            at[b + 1] += at[b];
        for (const edge_slot& e : building)
            if (e.child != 0)
                byByte[at[e.key & 0xFF]++] = e;
    }
    building = {};

    edgeStart.assign(states + 1, 0);
    for (const edge_slot& e : byByte)
        ++edgeStart[(e.key >> 8) + 1];
    for (std::uint32_t s = 0; s < states; ++s)
        edgeStart[s + 1] += edgeStart[s];
    edgeBytes.assign(edgeCount, 0);
    {
        // A copy serves as write positions, since edgeStart itself must keep the group starts for
        // step().
        std::vector<std::uint32_t> next(edgeStart.begin(), edgeStart.end() - 1);
        for (const edge_slot& e : byByte)
            edgeBytes[next[e.key >> 8]++] = static_cast<std::uint32_t>(e.key & 0xFF) << 24 | e.child;
    }
    std::fill(std::begin(rootNext), std::end(rootNext), none);
    for (std::uint32_t k = edgeStart[0]; k < edgeStart[1]; ++k)
        rootNext[edgeBytes[k] >> 24] = edgeBytes[k] & 0xFFFFFFu;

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
            // A child of the root keeps the root as its target. Looking it up would find the child
            // itself, and a state failing to itself would loop forever.
            if (s != 0) {
                std::uint32_t f = fail[s];
                std::uint32_t next;
                while ((next = step(f, c)) == none && f != 0)
                    f = fail[f];
                target = next == none ? 0 : next;
            }
            fail[u] = target;
            // With "SHE" and "HE", the state of SHE fails to that of HE, so its output link points
            // there and a scan reports both.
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

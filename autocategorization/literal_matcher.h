#pragma once
// Finds which of many literal byte strings occur in a text, in one pass over
// the text (an Aho-Corasick automaton). Built once from the literals, then
// read-only; the caller keeps the per-scan "seen" marks, so one matcher serves
// any number of scans.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace autocategorization_manager {

class literal_matcher {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;

    // The id of a non-empty literal, the same for the same bytes; ids count
    // from 0 in the order of first addition. Only before build().
    std::uint32_t add(const std::string& literal) { return add(literal.data(), literal.size()); }
    std::uint32_t add(const char* data, std::size_t size);
    // Links the automaton; add() is closed afterwards.
    void build();

    std::size_t literalCount() const { return literalCount_; }
    std::size_t stateCount() const { return fail.size(); }
    // Bytes held by the built automaton.
    std::size_t memoryBytes() const;

    // Calls found(id) once for every literal that occurs in [data, data+size)
    // and whose seen[id] is not yet `mark`; it sets seen[id] = mark first.
    // `seen` has literalCount() entries. Linear in the text plus the literals
    // found, whatever the literals are.
    template <class Found>
    void scan(const char* data, std::size_t size, std::vector<std::uint32_t>& seen, std::uint32_t mark,
              Found&& found) const
    {
        if (fail.empty())
            return;
        std::uint32_t s = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            std::uint32_t next;
            while ((next = step(s, c)) == none && s != 0)
                s = fail[s];
            s = next == none ? 0 : next;
            // Literals ending here: this state's own, then down the output links.
            // A literal seen before had its whole chain reported with it.
            for (std::uint32_t t = literalAt[s] != none ? s : outLink[s]; t != none; t = outLink[t]) {
                const std::uint32_t id = literalAt[t];
                if (seen[id] == mark)
                    break;
                seen[id] = mark;
                found(id);
            }
        }
    }

private:
    std::uint32_t step(std::uint32_t s, unsigned char c) const
    {
        if (s == 0)
            return rootNext[c];
        const std::uint32_t* b = edgeBytes.data() + edgeStart[s];
        const std::uint32_t* e = edgeBytes.data() + edgeStart[s + 1];
        for (const std::uint32_t* p = b; p != e; ++p) {
            const std::uint32_t byte = *p >> 24;
            if (byte == c)
                return *p & 0xFFFFFFu;
            if (byte > c)
                break;
        }
        return none;
    }

    // While adding: the trie as parent/byte -> child in an open-addressed
    // table (a child is never the root, so child 0 marks a free slot); a
    // literal added again ends at a state that already names it.
    struct edge_slot {
        std::uint64_t key = 0; // parent << 8 | byte
        std::uint32_t child = 0;
    };
    std::uint32_t& childSlot(std::uint64_t key);
    void growEdges();
    std::vector<edge_slot> building;
    std::size_t edgeCount = 0;
    std::vector<std::uint32_t> literalOfState; // while adding
    std::uint32_t states = 1;
    std::size_t literalCount_ = 0;

    // Built: edges of state s at [edgeStart[s], edgeStart[s+1]), sorted by
    // byte, each packed as byte << 24 | target.
    std::uint32_t rootNext[256] = {};
    std::vector<std::uint32_t> edgeStart;
    std::vector<std::uint32_t> edgeBytes;
    std::vector<std::uint32_t> fail;
    std::vector<std::uint32_t> literalAt; // literal ending at the state, or none
    std::vector<std::uint32_t> outLink;   // nearest proper suffix state with a literal, or none
};

} // namespace autocategorization_manager

#pragma once
// Reading the binary rules file: little-endian numbers, texts and the counts
// of records, each against the bytes left. A count is read together with the
// least number of bytes one of its records takes, and a count whose records
// cannot fit into the bytes left is refused at once, so that a damaged or
// hostile file costs work and memory in proportion to its size. Shared by
// the engine's reader (manager::readDefinition) and the records reader of
// the rules tools (rules_file::parse).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace autocategorization_manager {
namespace rules_file {

// The file ends inside a record, or a count promises more records than the
// bytes left can hold.
class cut_off : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The least bytes of one record of each kind (docs/formats.md, "Binary
// layout").
namespace record_size {
constexpr std::size_t rule = 4 * 4 + 1 + 4 + 1 + 2;   // ids, final, exclusion, score, term count
constexpr std::size_t term = 6;                       // header; values follow below type code 14
constexpr std::size_t value = 1;                      // tag (an unknown tag carries nothing)
constexpr std::size_t suppressed = 2;
constexpr std::size_t group = 4 + 1 + 1;
constexpr std::size_t group_member = 4 + 1;
constexpr std::size_t template_list = 2;
constexpr std::size_t template_term = 6 + 2;
constexpr std::size_t template_value = 1 + 2;         // tag, reference count
constexpr std::size_t reference = 2;
} // namespace record_size

class byte_reader
{
public:
    explicit byte_reader(std::string b) : bytes(std::move(b)) {}

    bool atEnd() const { return at >= bytes.size(); }
    std::size_t left() const { return at < bytes.size() ? bytes.size() - at : 0; }
    std::size_t position() const { return at; }

    // An unsigned number of n bytes (1 to 4).
    std::uint32_t un(int n, const char* what = "record")
    {
        if (n < 1)
            return 0;
        if (static_cast<std::size_t>(n) > left())
            throw cut_off(std::string("cut off inside ") + what + " at byte " + std::to_string(bytes.size()));
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += static_cast<std::size_t>(n);
        return v;
    }
    std::uint32_t u32(const char* what = "record") { return un(4, what); }
    std::int32_t s8(const char* what = "record") { return static_cast<std::int8_t>(un(1, what)); }
    std::string str(std::size_t n, const char* what = "record")
    {
        if (n > left())
            throw cut_off(std::string("cut off inside ") + what + " at byte " + std::to_string(bytes.size()));
        std::string s = bytes.substr(at, n);
        at += n;
        return s;
    }
    // The next n bytes where they stand (valid while the reader lives).
    const char* take(std::size_t n, const char* what = "record")
    {
        if (n > left())
            throw cut_off(std::string("cut off inside ") + what + " at byte " + std::to_string(bytes.size()));
        const char* p = bytes.data() + at;
        at += n;
        return p;
    }
    // A count of `width` bytes of records of at least `recordBytes` each
    // that follow it.
    std::uint32_t count(int width, std::size_t recordBytes, const char* what)
    {
        const std::size_t where = at;
        const std::uint32_t n = un(width, what);
        if (recordBytes > 0 && n > left() / recordBytes)
            throw cut_off(std::string("count of ") + std::to_string(n) + " " + what + " at byte "
                          + std::to_string(where) + " needs more than the " + std::to_string(left())
                          + " bytes left");
        return n;
    }
    // A section count: false when the bytes end right before it.
    bool section(std::uint32_t& n, std::size_t recordBytes, const char* what)
    {
        if (atEnd())
            return false;
        n = count(2, recordBytes, what);
        return true;
    }

private:
    std::string bytes;
    std::size_t at = 0;
};

} // namespace rules_file
} // namespace autocategorization_manager

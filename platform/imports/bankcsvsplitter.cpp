/*
 * Cuts raw bytes into rows, mostly without copying: fields point into the caller's bytes, which
 * must therefore outlive the splitter. Each next() clears the buffers of the row before, skips to
 * the next row and walks its fields up to a line end. An error sets the status for good, so later
 * calls return false with no fields.
 */
#include "bankcsvsplitter.h"

#include <algorithm>
#include <cstring>

namespace KLT {

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

} // namespace

BankCsvSplitter::BankCsvSplitter(const char* data, int size, char delimiter)
    : m_begin(data), m_end(data + std::max(size, 0)), m_pos(data), m_rowStart(data), m_delimiter(delimiter)
{
    std::memset(m_stops, 0, sizeof m_stops);
    // One table lookup per byte finds the end of an unquoted field. The cast matters: bytes above
    // 127 may be negative as char and would index before the table.
    for (const char c : {delimiter, '"', '\r', '\n'})
        m_stops[static_cast<unsigned char>(c)] = 1;
    m_unquoted.reserve(256);
}

bool BankCsvSplitter::fail(Status status, const char* at)
{
    m_status = status;
    m_errorOffset = int(at - m_begin);
    return false;
}

bool BankCsvSplitter::next(std::vector<Field>& fields)
{
    fields.clear();
    m_unquoted.clear();
    m_moved.clear();
    if (m_status != Ok)
        return false;
    const char* p = m_pos;
    const char* const end = m_end;
    // Also takes the LF of a CR LF, of which the row before consumed just the CR.
    while (p < end && (isBlank(*p) || isLineEnd(*p)))
        ++p;
    m_pos = p;
    if (p == end)
        return false;
    m_rowStart = p;

    for (;;) {
        while (p < end && isBlank(*p))
            ++p;
        if (p < end && *p == '"') {
            // Quoted: up to the quote that is not doubled.
            const char* from = ++p;
            int copiedAt = -1;
            const char* close;
            for (;;) {
                close = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
                if (!close) {
                    m_pos = end;
                    return fail(OpenQuote, m_rowStart);
                }
                // For "a""b" the first pass appends a" and goes on behind the pair; the closing
                // quote then adds b, giving a"b, 3 bytes.
                if (close + 1 < end && close[1] == '"') {
                    if (copiedAt < 0)
                        copiedAt = int(m_unquoted.size());
                    m_unquoted.append(p, size_t(close + 1 - p));
                    p = close + 2;
                    continue;
                }
                break;
            }
            if (copiedAt >= 0) {
                m_unquoted.append(p, size_t(close - p));
                m_moved.emplace_back(int(fields.size()), copiedAt);
                // No pointer yet: a later field of the row may make m_unquoted grow and move. The
                // loop before the return fills it in.
                fields.push_back({nullptr, int(m_unquoted.size()) - copiedAt});
            } else {
                fields.push_back({from, int(close - from)});
            }
            p = close + 1;
            while (p < end && isBlank(*p))
                ++p;
            if (p < end && *p != m_delimiter && !isLineEnd(*p)) {
                m_pos = p;
                return fail(StrayQuote, p);
            }
        } else {
            const char* from = p;
            while (p < end && !m_stops[static_cast<unsigned char>(*p)])
                ++p;
            if (p < end && *p == '"') {
                m_pos = p;
                return fail(StrayQuote, p);
            }
            const char* to = p;
            while (to > from && isBlank(to[-1]))
                --to;
            fields.push_back({from, int(to - from)});
        }
        // p is at the delimiter, a line end or the end of the bytes.
        if (p < end && *p == m_delimiter) {
            // After a delimiter another field follows, be it empty: "a;b;" gives three fields.
            ++p;
            continue;
        }
        if (p < end)
            ++p;
        break;
    }
    m_pos = p;
    for (const auto& moved : m_moved)
        fields[size_t(moved.first)].data = m_unquoted.data() + moved.second;
    return true;
}

int BankCsvSplitter::lineAt(const char* data, int offset)
{
    return 1 + int(std::count(data, data + std::max(offset, 0), '\n'));
}

} // namespace KLT

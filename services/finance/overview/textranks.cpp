#include "textranks.h"

#include <algorithm>
#include <cstring>

namespace KLT {

namespace {

struct Text
{
    const char16_t* s;
    size_t len;
    int index;
};

// The code unit at d, or -1 past the end (an end sorts first).
inline int unitAt(const Text& t, size_t d) { return d < t.len ? int(t.s[d]) : -1; }

// Compares from d on, the units before d being equal.
bool lessFrom(const Text& a, const Text& b, size_t d)
{
    const size_t n = std::min(a.len, b.len);
    for (size_t k = d; k < n; ++k)
        if (a.s[k] != b.s[k])
            return a.s[k] < b.s[k];
    return a.len < b.len;
}

// Three-way radix quicksort (Bentley and Sedgewick) on the units from d
// on: each partition step looks at one unit, so a long common prefix is
// read once per text rather than once per comparison. The two smaller
// parts are sorted by recursion and the largest in the loop, which keeps
// the depth within log2 of the count.
void sortTexts(Text* a, size_t n, size_t d)
{
    while (n > 1) {
        if (n < 12) {
            for (size_t i = 1; i < n; ++i)
                for (size_t j = i; j > 0 && lessFrom(a[j], a[j - 1], d); --j)
                    std::swap(a[j], a[j - 1]);
            return;
        }
        // The median of three units as the pivot.
        int x = unitAt(a[0], d), y = unitAt(a[n / 2], d), z = unitAt(a[n - 1], d);
        const int pivot = std::max(std::min(x, y), std::min(std::max(x, y), z));
        size_t lt = 0, i = 0, gt = n;
        while (i < gt) {
            const int u = unitAt(a[i], d);
            if (u < pivot)
                std::swap(a[lt++], a[i++]);
            else if (u > pivot)
                std::swap(a[i], a[--gt]);
            else
                ++i;
        }
        struct Part {
            Text* at;
            size_t n;
            size_t d;
        };
        // Texts that end at d are equal: nothing to sort among them.
        Part parts[3] = {{a, lt, d}, {a + lt, pivot < 0 ? 0 : gt - lt, d + 1}, {a + gt, n - gt, d}};
        std::sort(parts, parts + 3, [](const Part& p, const Part& q) { return p.n < q.n; });
        sortTexts(parts[0].at, parts[0].n, parts[0].d);
        sortTexts(parts[1].at, parts[1].n, parts[1].d);
        a = parts[2].at;
        n = parts[2].n;
        d = parts[2].d;
    }
}

} // namespace

std::vector<int> rankTexts(const std::u16string& buffer, const std::vector<std::pair<size_t, size_t>>& spans)
{
    std::vector<Text> texts;
    texts.reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i)
        texts.push_back({buffer.data() + spans[i].first, spans[i].second, int(i)});
    sortTexts(texts.data(), texts.size(), 0);
    std::vector<int> ranks(spans.size(), 0);
    for (size_t k = 0; k < texts.size(); ++k) {
        const Text& t = texts[k];
        if (t.len == 0)
            continue;
        const Text* before = k > 0 ? &texts[k - 1] : nullptr;
        const bool same = before && before->len == t.len
                          && std::memcmp(before->s, t.s, t.len * sizeof(char16_t)) == 0;
        ranks[size_t(t.index)] = same ? ranks[size_t(before->index)] : int(k) + 1;
    }
    return ranks;
}

} // namespace KLT

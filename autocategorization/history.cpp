// Predictions from a counterparty's earlier bookings, and the account lookup.
#include "manager.h"

#include <autocategorization/number_terms.h>
#include <autocategorization/textutil.h>

#include <algorithm>
#include <map>

namespace autocategorization_manager {

namespace {

bool blank(const std::string& s) { return text_util::trim(s).empty(); }

// Purpose words as the shared-words predictor compares them.
std::vector<std::string> historyWords(const booking& b)
{
    std::vector<std::string> words;
    const std::string p = text_util::to_upper(b.getPurpose());
    if (p.empty()) {
        words.emplace_back("@EMPTY_PURPOSE@");
    } else {
        std::string current;
        for (char c : p) {
            if (c == ' ' || c == '\n' || c == '\r') {
                words.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        if (!current.empty())
            words.push_back(current);
        const bool anyLong = std::any_of(words.begin(), words.end(), [](const std::string& w) { return w.size() >= 3; });
        if (anyLong)
            words.erase(std::remove_if(words.begin(), words.end(), [](const std::string& w) { return w.size() < 3; }),
                        words.end());
    }
    if (!b.getSecondText().empty())
        words.push_back(b.getSecondText());
    return words;
}

// Days since 1970-01-01 of a calendar date; no clock time, so no daylight-saving
// hour can shift a distance by a day.
long long dayNumber(const booking_date& d)
{
    long long y = d.year;
    const long long m = d.month;
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string mostFrequentText(const std::vector<const booking*>& list)
{
    const std::size_t n = list.size();
    if (n <= 1)
        return "0";
    const std::string& last = list[n - 1]->getHistoryText();
    if (n == 2)
        return list[0]->getHistoryText() == last ? last : "0";
    if (list[n - 2]->getHistoryText() != last)
        return "0";
    std::size_t count = 2;
    for (std::size_t i = 0; i + 2 < n; ++i)
        if (list[i]->getHistoryText() == last)
            ++count;
    return count * 100 / n >= 80 ? last : "0";
}

} // namespace

std::int32_t manager::predictCategory(const std::vector<booking>& history, const booking& b) const
{
    try {
        if (b.getPerson().empty() && b.getAccount().empty() && b.getBankCode().empty()
            && std::all_of(history.begin(), history.end(),
                           [](const booking& h) { return h.getUserCategory() == h.getHistoryCategory(); }))
            return -1;

        double amount = 0;
        if (!parse_number(b.getAmount(), amount))
            return -1;
        std::vector<const booking*> H;
        std::vector<double> amounts;
        for (const booking& h : history) {
            double a = 0;
            if (!parse_number(h.getAmount(), a))
                return -1;
            if ((a < 0) == (amount < 0)) {
                H.push_back(&h);
                amounts.push_back(a);
            }
        }
        const bool identified = !blank(b.getPerson()) || !blank(b.getAccount()) || !blank(b.getBankCode());
        const std::size_t n = H.size();

        // Same category throughout.
        if (identified && n > 0) {
            const std::int32_t c = H.front()->getHistoryCategory();
            if (std::all_of(H.begin(), H.end(), [&](const booking* h) { return h->getHistoryCategory() == c; })
                && c != -1)
                return c;
        }

        // The user's correction of the same category before.
        {
            std::vector<const booking*> same;
            for (const booking* h : H)
                if (h->getUserCategory() == b.getUserCategory())
                    same.push_back(h);
            if (!same.empty()) {
                const std::int32_t c = same.front()->getHistoryCategory();
                if (c != b.getUserCategory()
                    && std::all_of(same.begin(), same.end(), [&](const booking* h) { return h->getHistoryCategory() == c; })
                    && c != -1)
                    return c;
            }
        }

        // Words of the purpose shared with earlier bookings.
        {
            std::vector<std::vector<std::string>> hw;
            hw.reserve(n);
            for (const booking* h : H)
                hw.push_back(historyWords(*h));
            std::vector<std::pair<std::int32_t, std::size_t>> votes;
            for (const std::string& w : historyWords(b)) {
                std::size_t hits = 0;
                std::int32_t c = 0;
                bool agree = true;
                for (std::size_t i = 0; i < n; ++i) {
                    if (std::find(hw[i].begin(), hw[i].end(), w) == hw[i].end())
                        continue;
                    if (hits == 0)
                        c = H[i]->getHistoryCategory();
                    else if (H[i]->getHistoryCategory() != c)
                        agree = false;
                    ++hits;
                }
                if (hits > 0 && agree)
                    votes.emplace_back(c, hits);
            }
            if (votes.size() >= 2) {
                std::size_t top = 0;
                for (const auto& v : votes)
                    top = std::max(top, v.second);
                votes.erase(std::remove_if(votes.begin(), votes.end(),
                                           [&](const std::pair<std::int32_t, std::size_t>& v) { return v.second * 3 < top; }),
                            votes.end());
            }
            if (!votes.empty()) {
                const std::int32_t c = votes.front().first;
                if (std::all_of(votes.begin(), votes.end(), [&](const std::pair<std::int32_t, std::size_t>& v) { return v.first == c; })
                    && c != -1)
                    return c;
            }
        }

        // Amount ranges per category, widened by half their width.
        {
            std::map<std::int32_t, std::pair<double, double>> ranges;
            for (std::size_t i = 0; i < n; ++i) {
                const auto found = ranges.find(H[i]->getHistoryCategory());
                if (found == ranges.end()) {
                    ranges.emplace(H[i]->getHistoryCategory(), std::make_pair(amounts[i], amounts[i]));
                } else {
                    found->second.first = std::min(found->second.first, amounts[i]);
                    found->second.second = std::max(found->second.second, amounts[i]);
                }
            }
            for (const auto& r : ranges) {
                const double low = r.second.first, high = r.second.second, half = (high - low) / 2;
                double from = low - half, to = high + half;
                if (low >= 0)
                    from = std::max(from, 0.0);
                if (high <= 0)
                    to = std::min(to, 0.0);
                if (amount >= from && amount <= to && r.first != -1)
                    return r.first;
            }
        }

        // A repeating cycle of categories: the next one of the cycle.
        if (n / 3 >= 2) {
            for (std::size_t p = 2; p <= n / 3; ++p) {
                bool cycle = true;
                for (std::size_t i = p; i < n && cycle; ++i)
                    cycle = H[i]->getHistoryCategory() == H[i % p]->getHistoryCategory();
                if (cycle) {
                    const std::int32_t c = H[n % p]->getHistoryCategory();
                    if (c != -1)
                        return c;
                    break;
                }
            }
        }

        // The last two agree.
        if (identified && n >= 2) {
            const std::int32_t v = H[n - 1]->getHistoryCategory();
            if (H[n - 2]->getHistoryCategory() == v && b.getUserCategory() != v && v != -1)
                return v;
        }

        // The last one.
        if (identified) {
            if (b.getUserCategory() != -1 && b.getUserCategory() != 0)
                return b.getUserCategory();
            if (n > 0)
                return H[n - 1]->getHistoryCategory();
        }
        return -1;
    } catch (const std::exception&) {
        return -1;
    }
}

std::string manager::predictText(const std::vector<booking>& history, const booking& b) const
{
    try {
        std::vector<const booking*> all;
        for (const booking& h : history)
            all.push_back(&h);
        std::string t = mostFrequentText(all);
        if (t != "0")
            return text_util::trim(t);
        std::vector<const booking*> same;
        for (const booking& h : history)
            if (h.getHistoryCategory() == b.getHistoryCategory())
                same.push_back(&h);
        t = mostFrequentText(same);
        if (t != "0")
            return text_util::trim(t);
        return "0";
    } catch (const std::exception&) {
        return "0";
    }
}

std::string manager::nearestDateText(const std::vector<booking>& history, const booking& b) const
{
    long long limit = 1000;
    std::string result;
    const long long day = dayNumber(b.getDate());
    for (const booking& h : history) {
        long long distance = dayNumber(h.getDate()) - day;
        if (distance < 0)
            distance = -distance;
        if (distance < limit) {
            limit = distance;
            result = h.getCategoryText();
        }
    }
    return result;
}

account_record manager::findAccount(const booking& b) const
{
    if (b.getAccount().empty())
        return account_record("0");
    for (const account_record& a : accounts)
        if ((a.accountText == b.getAccount() && a.bankCodeText == b.getBankCode()) || a.ibanText == b.getAccount())
            return a;
    return account_record("0");
}

} // namespace autocategorization_manager

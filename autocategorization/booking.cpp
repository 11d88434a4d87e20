#include "booking.h"

#include <utility>

namespace autocategorization_manager {

booking_time::booking_time(const std::string& hhmmss)
{
    if (hhmmss.size() != 6)
        return;
    for (char c : hhmmss)
        if (c < '0' || c > '9')
            return;
    const auto two = [&](std::size_t at) { return (hhmmss[at] - '0') * 10 + (hhmmss[at + 1] - '0'); };
    const int h = two(0), m = two(2), s = two(4);
    if (h < 24 && m < 60 && s < 60) {
        hours = h;
        minutes = m;
        seconds = s;
        valid = 1;
    }
}

booking::booking(std::string person_, std::string purpose_, std::string amount_, std::string codeText_,
                 std::string bankCode_, std::string account_, std::uint32_t categoryMask_,
                 std::string infoText_, std::uint32_t infoNumber_, std::string historyText_,
                 std::uint32_t historyCount_, std::string secondText_, std::int32_t historyCategory_,
                 std::int32_t userCategory_, std::uint32_t historyShare_, std::string categoryText_,
                 booking_date otherDate_, booking_date date_)
    : person(std::move(person_)), purpose(std::move(purpose_)), amount(std::move(amount_)),
      codeText(std::move(codeText_)), bankCode(std::move(bankCode_)), account(std::move(account_)),
      categoryMask(categoryMask_), infoText(std::move(infoText_)), infoNumber(infoNumber_),
      historyText(std::move(historyText_)), historyCount(historyCount_),
      secondText(std::move(secondText_)), historyCategory(historyCategory_),
      userCategory(userCategory_), historyShare(historyShare_),
      categoryText(std::move(categoryText_)), otherDate(otherDate_), date(date_)
{
}

} // namespace autocategorization_manager

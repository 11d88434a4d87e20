#pragma once
// The booking as the engine sees it: plain byte strings (UTF-8) and numbers
// that the caller fills once through the constructor.
#include <cstdint>
#include <string>

namespace autocategorization_manager {

struct booking_date {
    booking_date() = default;
    booking_date(std::int32_t d, std::int32_t m, std::int32_t y) : day(d), month(m), year(y) {}
    std::int32_t day = 0;
    std::int32_t month = 0; // 1 to 12
    std::int32_t year = 0;  // in full
};

struct booking_time {
    booking_time() = default;
    // Six digits HHMMSS; anything else gives an invalid time of 0:00:00.
    explicit booking_time(const std::string& hhmmss);
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::uint8_t valid = 0;
};

class booking {
public:
    booking(std::string person, std::string purpose, std::string amount, std::string codeText,
            std::string bankCode, std::string account, std::uint32_t categoryMask,
            std::string infoText, std::uint32_t infoNumber, std::string historyText,
            std::uint32_t historyCount, std::string secondText, std::int32_t historyCategory,
            std::int32_t userCategory, std::uint32_t historyShare, std::string categoryText,
            booking_date otherDate, booking_date date);

    const std::string& getPerson() const { return person; }
    const std::string& getPurpose() const { return purpose; }
    const std::string& getAmount() const { return amount; }
    const std::string& getCodeText() const { return codeText; }
    const std::string& getBankCode() const { return bankCode; }
    const std::string& getAccount() const { return account; }
    std::uint32_t getCategoryMask() const { return categoryMask; }
    const std::string& getInfoText() const { return infoText; }
    std::uint32_t getInfoNumber() const { return infoNumber; }
    const std::string& getHistoryText() const { return historyText; }
    std::uint32_t getHistoryCount() const { return historyCount; }
    const std::string& getSecondText() const { return secondText; }
    std::int32_t getHistoryCategory() const { return historyCategory; }
    std::int32_t getUserCategory() const { return userCategory; }
    std::uint32_t getHistoryShare() const { return historyShare; }
    const std::string& getCategoryText() const { return categoryText; }
    const booking_date& getOtherDate() const { return otherDate; }
    const booking_date& getDate() const { return date; }

    void setCategoryMask(std::uint32_t v) { categoryMask = v; }
    void setHistoryText(const std::string& v) { historyText = v; }
    void setHistoryCount(std::uint32_t v) { historyCount = v; }
    void setHistoryCategory(std::int32_t v) { historyCategory = v; }
    void setUserCategory(std::int32_t v) { userCategory = v; }
    void setHistoryShare(std::uint32_t v) { historyShare = v; }

private:
    std::string person;
    std::string purpose;       // lines separated by "\n" or "\r\n"
    std::string amount;        // "." as decimal point, no thousands separators
    std::string codeText;
    std::string bankCode;      // replaces "@@BLZ-EMPF@@"
    std::string account;       // replaces "@@KTO-EMPF@@"
    std::uint32_t categoryMask; // 2 primary, 1 second, 4 third category
    std::string infoText;
    std::uint32_t infoNumber;
    std::string historyText;
    std::uint32_t historyCount;
    std::string secondText;
    std::int32_t historyCategory;
    std::int32_t userCategory;
    std::uint32_t historyShare;
    std::string categoryText;
    booking_date otherDate;
    booking_date date;
};

} // namespace autocategorization_manager

#pragma once
// Category records: a rule's categories, group heads and members, and what a
// categorisation returns.
#include <cstdint>
#include <string>
#include <vector>

namespace autocategorization_manager {

class category_result {
public:
    explicit category_result(std::int32_t id) : id(id) {}
    category_result(std::int32_t id, std::uint32_t value) : id(id), value(value) {}

    std::int32_t getId() const { return id; }
    std::uint32_t getValue() const { return value; }
    bool isUsed() const { return used; }
    const std::string& getText() const { return text; }
    void setUsed(bool u) { used = u; }
    void setText(const std::string& t) { text = t; }
    // Adds to the score and answers the amount added.
    std::uint32_t addValue(std::uint32_t amount)
    {
        value += amount;
        return amount;
    }

private:
    std::int32_t id;        // > 0 a category, 0 none, -1 no rules or an error
    bool used = false;      // absorbed by a category group
    std::uint32_t value = 0; // score, or a group member's minimum score
    std::string text;       // rule log line of the rule or group behind the result
};

struct category_group {
    category_group(category_result head, std::vector<category_result> members)
        : head(std::move(head)), members(std::move(members)) {}
    category_result head;                 // the group's category; value = bonus
    std::vector<category_result> members; // value = minimum score of that member
};

class split_part {
public:
    split_part(std::string text, std::string amountText, std::uint32_t categoryId)
        : text(std::move(text)), amountText(std::move(amountText)), categoryId(categoryId) {}
    const std::string& getText() const { return text; }
    const std::string& getAmountText() const { return amountText; }
    std::uint32_t getCategoryId() const { return categoryId; }
    void setCategoryId(std::uint32_t id) { categoryId = id; }

private:
    std::string text;
    std::string amountText;
    std::uint32_t categoryId; // 0 = not yet known
};

struct categorization_result {
    explicit categorization_result(category_result c) : category(std::move(c)) {}
    category_result category;
    std::vector<split_part> parts; // only for a booking split into parts
};

// One of the user's own accounts.
struct account_record {
    account_record() = default;
    explicit account_record(std::string category) : categoryText(std::move(category)) {}
    std::string accountText;
    std::string bankCodeText;
    std::string ibanText;
    std::uint32_t firstNumber = 0;
    std::uint32_t secondNumber = 0;
    std::string extraText;
    std::string categoryText;
};

} // namespace autocategorization_manager

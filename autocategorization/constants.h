#pragma once
// Codes the rules file and the engine share: term classes, input selectors,
// comparison modes and log levels.
#include <cstdint>

namespace autocategorization_manager {

// Type code of a term record, one per term class.
namespace term_code {
enum : std::int32_t {
    text = 0,
    regular_expression = 1,
    credit_card_number = 2,
    license_number = 3,
    zip_code = 4,
    tax_number = 5,
    customer_number = 6,
    date = 7,
    internet_address = 8,
    email = 9,
    cash_terminal = 10,
    account_data = 11,
    number = 12,
    template_rule = 13,
};
}

// Which booking input a term reads.
namespace selector {
enum : std::int32_t {
    code_text = 0,
    amount = 1,
    counterparty = 2,
    counterparty_words = 3,
    purpose_text = 4,
    purpose_words = 5,
    purpose_lines = 6,
    account_data = 7,
    counterparty_and_purpose = 8,
    counterparty_and_purpose_words = 9,
    info_number = 10,
    history_count = 11,
    template_rule = 12,
    second_text = 13,
    second_text_words = 14,
};
}

// Which comparison a term applies.
namespace mode {
enum : std::int32_t {
    starts = 0,
    ends = 1,
    inside = 2,
    whole = 3,
    less = 4,
    greater = 5,
    between = 6,
    equal = 7,
};
}

namespace log {
enum level : std::uint32_t {
    NONE = 0,
    DEBUG = 1,
    INFO = 2,
    WARNING = 3,
    ERROR = 4,
};
}

// Category ids the split recogniser assigns.
namespace category_id {
enum : std::int32_t {
    cash_withdrawal = 2080256,
    bank_fee = 2060768,
    bank_fee_info_103 = 2061024,
};
}

// The engine's own version, independent of the rules file.
extern const char* const engine_version;

} // namespace autocategorization_manager

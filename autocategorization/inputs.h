#pragma once
// The twelve inputs that every term evaluation receives, prepared once per
// booking from its texts.
#include <cstdint>
#include <string>
#include <vector>

namespace autocategorization_manager {

class booking;
namespace log { class logger; }

struct inputs {
    std::string counterparty;                   // 1
    std::vector<std::string> counterpartyWords; // 2, empty words kept
    std::string purposeText;                    // 3
    std::vector<std::string> purposeWords;      // 4, with line joins, no empty words
    std::string secondTextInput;                // 5
    std::vector<std::string> secondTextWords;   // 6, empty words kept
    std::string amount;                         // 7
    std::string codeText;                       // 8
    std::string bankCode;                       // 9
    std::string account;                        // 10
    std::uint32_t infoNumber = 0;               // 11
    std::uint32_t historyCount = 0;             // 12
};

// Transliterated and upper-cased, as every text input is prepared.
std::string prepare_text(const std::string& s);
// The purpose with "\r\n" turned into "\n", then prepared.
std::string prepare_purpose(const std::string& purpose);

// All twelve inputs of a booking; input 1 comes from the counterparty recogniser.
inputs make_inputs(const booking& b, log::logger& logger);

} // namespace autocategorization_manager

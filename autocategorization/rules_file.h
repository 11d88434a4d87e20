#pragma once
// The binary rules file ("rules.bin") as plain records: what the rules
// compiler writes, what the dumper reads back, and what tests build their
// fixtures from. The engine's own reader (manager::readDefinition) turns the
// same bytes into rules and terms.
//
// Layout (little-endian, no padding): header "ZKTACF", three version bytes,
// day, month, u16 year; section 1 rules; section 2 category groups;
// section 3 template term lists. docs/formats.md describes it field by field.
#include <cstdint>
#include <string>
#include <vector>

namespace autocategorization_manager {
namespace rules_file {

extern const char magic[7]; // "ZKTACF"

// Value tags of a value record.
namespace tag {
enum : std::uint8_t { text = 0, integer = 1, decimal = 2 };
}

struct value {
    std::uint8_t tag = tag::text;
    std::string text;             // tag 0
    std::uint32_t integer = 0;    // tag 1: the number; tag 2: the integer part
    std::uint32_t fraction = 0;   // tag 2
    std::uint8_t digits = 0;      // tag 2: width of the fraction, 0 none
    std::vector<std::uint16_t> references; // section 3 only: sequence numbers of main rules

    static value ofText(std::string t, std::vector<std::uint16_t> refs = {});
    static value ofInteger(std::int32_t n, std::vector<std::uint16_t> refs = {});
    static value ofDecimal(std::int32_t integerPart, std::int32_t fraction, std::uint8_t digits);
    // The text the engine reads from the record (before upper-casing).
    std::string display() const;
};

struct term {
    std::uint8_t flags = 0;      // bit 0: negate
    std::uint8_t weight = 0;     // 0: the term must match
    std::int8_t lineIndex = 0;
    std::uint8_t selector = 0;
    std::uint8_t mode = 0;
    std::uint8_t typeCode = 0;   // 14 and above: no values follow in section 1
    std::vector<value> values;
};

struct rule {
    std::uint32_t first = 0, second = 0, third = 0; // category ids
    std::uint32_t templateId = 0;                   // above 0: a template rule of that id
    std::uint8_t final = 0;
    std::uint32_t exclusionGroup = 0;
    std::uint8_t baseScore = 0;
    std::vector<term> terms;        // not written when no id is above 0
    // A record without body keeps only its term count: read from a file it
    // stands here (no term records follow it), and is written after the
    // count of `terms`.
    std::uint16_t termCountOnly = 0;
    std::vector<std::uint16_t> suppressed;

    // Records whose four ids are all 0 or negative end after their term count.
    bool hasBody() const;
};

struct group_member {
    std::uint32_t id = 0;
    std::uint8_t minimum = 0;
};

struct group {
    std::uint32_t id = 0;
    std::uint8_t bonus = 0;
    std::vector<group_member> members;
};

struct template_list {
    std::vector<term> terms;
};

struct definition {
    std::uint8_t version[3] = {1, 0, 0};
    std::uint8_t day = 1, month = 1;
    std::uint16_t year = 2024;
    std::vector<rule> rules;
    std::vector<group> groups;
    std::vector<template_list> templateLists;
    // A file may end right after the header or right after the groups.
    bool writeGroups = true;
    bool writeTemplateLists = true;
};

// The file's bytes.
std::string write(const definition& d);

// Reads the records back. False with a technical error text (for
// the dumper and tests) when the magic is wrong, a record is cut off or a
// count promises more records than the bytes left can hold (byte_reader.h);
// the work is linear in the size of the bytes.
bool parse(const std::string& bytes, definition& out, std::string& error);

} // namespace rules_file
} // namespace autocategorization_manager

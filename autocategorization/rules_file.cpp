/*
 * Turns a definition into the bytes of a rules file and back. The writer appends header, rules,
 * groups and template lists in that order, and parse reads the same fields in the same widths, so
 * a change on one side needs its twin on the other. Records carry neither names nor offsets, hence
 * one byte too many or too few shifts everything behind it. Broken limits raise exceptions, which
 * leave write but which parse turns into false and an error text.
 */
#include "rules_file.h"

#include "byte_reader.h"

#include <cstring>
#include <stdexcept>

namespace autocategorization_manager {
namespace rules_file {

// Six letters and the closing zero. The zero does not reach the file, since write passes the array
// on as a string and parse compares six bytes.
const char magic[7] = "ZKTACF";

// The length is not checked here; a text above 65535 bytes is refused only when it is written.
value value::ofText(std::string t, std::vector<std::uint16_t> refs)
{
    value v;
    v.tag = tag::text;
    v.text = std::move(t);
    v.references = std::move(refs);
    return v;
}

value value::ofInteger(std::int32_t n, std::vector<std::uint16_t> refs)
{
    value v;
    v.tag = tag::integer;
    // Negative numbers are kept as their 32-bit pattern, -1 as 0xFFFFFFFF, and display casts them
    // back.
    v.integer = static_cast<std::uint32_t>(n);
    v.references = std::move(refs);
    return v;
}

// The digit count keeps leading zeros of the fraction, which the number alone would lose: 3, 5 and
// 2 digits stand for 3.05, not 3.5.
value value::ofDecimal(std::int32_t integerPart, std::int32_t fraction, std::uint8_t digits)
{
    value v;
    v.tag = tag::decimal;
    v.integer = static_cast<std::uint32_t>(integerPart);
    v.fraction = static_cast<std::uint32_t>(fraction);
    v.digits = digits;
    return v;
}

std::string value::display() const
{
    switch (tag) {
    case tag::text: return text;
    case tag::integer: return std::to_string(static_cast<std::int32_t>(integer));
    case tag::decimal: {
        std::string f = std::to_string(static_cast<std::int32_t>(fraction));
        if (f.size() < digits)
            f.insert(0, digits - f.size(), '0');
        return std::to_string(static_cast<std::int32_t>(integer)) + "." + f;
    }
    }
    // Reached for tags other than the three, which have no content to show.
    return {};
}

// Decides for both write and parse whether term records and suppressed rules follow, so another
// condition here would read existing files out of step. The ids are compared as signed numbers:
// 0xFFFFFFFF counts as -1 and gives no body.
bool rule::hasBody() const
{
    return static_cast<std::int32_t>(first) > 0 || static_cast<std::int32_t>(second) > 0
           || static_cast<std::int32_t>(third) > 0 || static_cast<std::int32_t>(templateId) > 0;
}

namespace {

class writer {
public:
    // Higher bits are dropped silently, so a caller with a value that may not fit has to check it
    // first.
    void u8(std::uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
    // Low byte first: 0x1234 is stored as 34 12.
    void u16(std::uint32_t v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void bytes(const std::string& s) { out += s; }

    void valueRecord(const value& v)
    {
        u8(v.tag);
        switch (v.tag) {
        case tag::text:
            // Checked before the length goes out, as u16 would turn 65536 into 0 and the text
            // would then be read as further records.
            if (v.text.size() > 0xFFFF)
                throw std::length_error("text value longer than 65535 bytes");
            u16(static_cast<std::uint32_t>(v.text.size()));
            bytes(v.text);
            break;
        case tag::integer: u32(v.integer); break;
        case tag::decimal:
            u32(v.integer);
            u32(v.fraction);
            u8(v.digits);
            break;
        default: break; // other tags carry nothing
        }
    }
    void termHeader(const term& t)
    {
        u8(t.flags);
        u8(t.weight);
        // A signed index goes through one unsigned byte, -1 as 0xFF, and the reader's cast to
        // int8_t restores it.
        u8(static_cast<std::uint8_t>(t.lineIndex));
        u8(t.selector);
        u8(t.mode);
        u8(t.typeCode);
    }
    template <class T>
    void count(const std::vector<T>& list)
    {
        // The same guard as for texts: a wrapped count would leave the surplus entries to be read
        // as something else.
        if (list.size() > 0xFFFF)
            throw std::length_error("more than 65535 entries in one list");
        u16(static_cast<std::uint32_t>(list.size()));
    }

    std::string out;
};

// The records of the file, read with the counts bounded by the bytes left.
class reader : public byte_reader {
public:
    using byte_reader::byte_reader;

    // Only values of template lists are followed by references; for a rule's values the flag must
    // be false, or the next record would be taken for a reference count.
    value valueRecord(bool withReferences)
    {
        value v;
        v.tag = static_cast<std::uint8_t>(un(1, "value"));
        switch (v.tag) {
        case tag::text: v.text = str(un(2, "value"), "value"); break;
        case tag::integer: v.integer = un(4, "value"); break;
        case tag::decimal:
            v.integer = un(4, "value");
            v.fraction = un(4, "value");
            v.digits = static_cast<std::uint8_t>(un(1, "value"));
            break;
        default: break;
        }
        if (withReferences) {
            const std::uint32_t n = count(2, record_size::reference, "references");
            for (std::uint32_t i = 0; i < n; ++i)
                v.references.push_back(static_cast<std::uint16_t>(un(2, "references")));
        }
        return v;
    }
    // One statement per field fixes the order of the reads; as arguments of a single call they
    // could be evaluated in any order.
    term termHeader()
    {
        term t;
        t.flags = static_cast<std::uint8_t>(un(1, "term"));
        t.weight = static_cast<std::uint8_t>(un(1, "term"));
        t.lineIndex = static_cast<std::int8_t>(un(1, "term"));
        t.selector = static_cast<std::uint8_t>(un(1, "term"));
        t.mode = static_cast<std::uint8_t>(un(1, "term"));
        t.typeCode = static_cast<std::uint8_t>(un(1, "term"));
        return t;
    }
};

} // namespace

// Throws std::length_error when a text or list exceeds its length field; the partly built output
// is then discarded with the writer.
std::string write(const definition& d)
{
    writer w;
    w.bytes(magic);
    w.u8(d.version[0]);
    w.u8(d.version[1]);
    w.u8(d.version[2]);
    w.u8(d.day);
    w.u8(d.month);
    w.u16(d.year);

    w.count(d.rules);
    for (const rule& r : d.rules) {
        w.u32(r.first);
        w.u32(r.second);
        w.u32(r.third);
        w.u32(r.templateId);
        w.u8(r.final);
        w.u32(r.exclusionGroup);
        w.u8(r.baseScore);
        // Without a body just the number of terms is stored, not their content nor the suppressed
        // rules. A parsed rule has it in termCountOnly with no terms, a built one may have terms:
        // 2 terms plus a count of 3 give 5. Either way a parsed rule writes the same number again.
        if (!r.hasBody()) {
            const std::size_t n = r.terms.size() + r.termCountOnly;
            if (n > 0xFFFF)
                throw std::length_error("more than 65535 entries in one list");
            w.u16(static_cast<std::uint32_t>(n));
            continue;
        }
        w.count(r.terms);
        for (const term& t : r.terms) {
            w.termHeader(t);
            // Type codes from 14 up consist of the header alone, without even a value count; parse
            // makes the same cut.
            if (t.typeCode >= 14)
                continue;
            w.count(t.values);
            // References held by these values are not written, matching the false that parse
            // passes for them.
            for (const value& v : t.values)
                w.valueRecord(v);
        }
        w.count(r.suppressed);
        for (std::uint16_t s : r.suppressed)
            w.u16(s);
    }
    // Sections can be left off only from the end. Without groups the template lists are dropped
    // too, whatever their own flag says, because the reader expects groups first.
    if (!d.writeGroups)
        return w.out;

    w.count(d.groups);
    for (const group& g : d.groups) {
        w.u32(g.id);
        w.u8(g.bonus);
        // The member count has one byte, unlike the two-byte list counts, so the limit is 255 and
        // count cannot be used.
        if (g.members.size() > 0xFF)
            throw std::length_error("more than 255 members in one group");
        w.u8(static_cast<std::uint32_t>(g.members.size()));
        for (const group_member& m : g.members) {
            w.u32(m.id);
            w.u8(m.minimum);
        }
    }
    if (!d.writeTemplateLists)
        return w.out;

    w.count(d.templateLists);
    for (const template_list& l : d.templateLists) {
        w.count(l.terms);
        for (const term& t : l.terms) {
            w.termHeader(t);
            // Here the value count follows every term, whatever its type code; the cut at 14
            // applies to the terms of rules only.
            w.count(t.values);
            for (const value& v : t.values) {
                w.valueRecord(v);
                w.count(v.references);
                for (std::uint16_t r : v.references)
                    w.u16(r);
            }
        }
    }
    return w.out;
}

// The definition is reset first, so nothing of its earlier content survives. After false it may
// hold the records read before the failure, and callers must not take it for a whole rule set.
bool parse(const std::string& bytes, definition& d, std::string& error)
{
    d = definition();
    try {
        reader r(bytes);
        if (bytes.size() < 6 || bytes.compare(0, 6, magic) != 0) {
            error = "not a rules file (magic ZKTACF missing)";
            return false;
        }
        // The text is already compared; this read only moves the reader past it.
        r.str(6, "header");
        d.version[0] = static_cast<std::uint8_t>(r.un(1, "header"));
        d.version[1] = static_cast<std::uint8_t>(r.un(1, "header"));
        d.version[2] = static_cast<std::uint8_t>(r.un(1, "header"));
        d.day = static_cast<std::uint8_t>(r.un(1, "header"));
        d.month = static_cast<std::uint8_t>(r.un(1, "header"));
        d.year = static_cast<std::uint16_t>(r.un(2, "header"));

        // Each flag is set again once its section is found, so that writing the definition back
        // yields the same optional sections.
        d.writeGroups = d.writeTemplateLists = false;
        std::uint32_t ruleCount = 0;
        if (!r.section(ruleCount, record_size::rule, "rules"))
            return true;
        for (std::uint32_t i = 0; i < ruleCount; ++i) {
            rule ru;
            ru.first = r.un(4, "rule");
            ru.second = r.un(4, "rule");
            ru.third = r.un(4, "rule");
            ru.templateId = r.un(4, "rule");
            ru.final = static_cast<std::uint8_t>(r.un(1, "rule"));
            ru.exclusionGroup = r.un(4, "rule");
            ru.baseScore = static_cast<std::uint8_t>(r.un(1, "rule"));
            if (!ru.hasBody()) {
                // Kept only as a count: no term records follow.
                ru.termCountOnly = static_cast<std::uint16_t>(r.un(2, "rule"));
                d.rules.push_back(std::move(ru));
                continue;
            }
            const std::uint32_t termCount = r.count(2, record_size::term, "terms");
            for (std::uint32_t k = 0; k < termCount; ++k) {
                term t = r.termHeader();
                if (t.typeCode < 14) {
                    const std::uint32_t n = r.count(2, record_size::value, "values");
                    for (std::uint32_t v = 0; v < n; ++v)
                        t.values.push_back(r.valueRecord(false));
                }
                ru.terms.push_back(std::move(t));
            }
            const std::uint32_t suppressed = r.count(2, record_size::suppressed, "suppressed rules");
            for (std::uint32_t k = 0; k < suppressed; ++k)
                ru.suppressed.push_back(static_cast<std::uint16_t>(r.un(2, "suppressed rules")));
            d.rules.push_back(std::move(ru));
        }
        std::uint32_t groupCount = 0;
        // A file that stops after the rules is valid, with writeGroups left false.
        if (!r.section(groupCount, record_size::group, "groups"))
            return true;
        // Set even for a count of 0, which keeps an empty section distinct from an absent one.
        d.writeGroups = true;
        for (std::uint32_t i = 0; i < groupCount; ++i) {
            group g;
            g.id = r.un(4, "group");
            g.bonus = static_cast<std::uint8_t>(r.un(1, "group"));
            // The count is one byte wide here, as write stores it.
            const std::uint32_t members = r.count(1, record_size::group_member, "group members");
            for (std::uint32_t k = 0; k < members; ++k) {
                group_member m;
                m.id = r.un(4, "group member");
                m.minimum = static_cast<std::uint8_t>(r.un(1, "group member"));
                g.members.push_back(m);
            }
            d.groups.push_back(std::move(g));
        }
        std::uint32_t listCount = 0;
        if (!r.section(listCount, record_size::template_list, "template lists"))
            return true;
        d.writeTemplateLists = true;
        for (std::uint32_t i = 0; i < listCount; ++i) {
            template_list l;
            const std::uint32_t terms = r.count(2, record_size::template_term, "template terms");
            for (std::uint32_t k = 0; k < terms; ++k) {
                // No check of the type code: values are read for each term of a template list, as
                // write puts them there.
                term t = r.termHeader();
                const std::uint32_t n = r.count(2, record_size::template_value, "template values");
                for (std::uint32_t v = 0; v < n; ++v)
                    t.values.push_back(r.valueRecord(true));
                l.terms.push_back(std::move(t));
            }
            d.templateLists.push_back(std::move(l));
        }
        // With all three sections read, leftover bytes mean that the layout was not followed, so
        // the file is refused although each record could be read.
        if (!r.atEnd()) {
            error = "bytes after the last section";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // Failed reads arrive here as exceptions, and their text becomes the error message; the
        // loops above therefore need no checks of their own.
        error = e.what();
        return false;
    }
}

} // namespace rules_file
} // namespace autocategorization_manager

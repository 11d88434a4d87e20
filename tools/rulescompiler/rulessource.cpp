/*
 * Translates between the JSON rules source and the in-memory definition that the binary rules file
 * is written from. In one direction, compile() parses the JSON and hands it to a compiler object,
 * which first numbers the main rules and then converts rules, groups and template lists, resolving
 * rule names to those numbers. In the other, dump() rebuilds the JSON and invents names from the
 * same numbering, so both must count rules alike. Errors inside travel as a failure exception
 * carrying the place in the source; the public functions turn it into a Result.
 */
#include "rulessource.h"

#include <autocategorization/constants.h>
#include <autocategorization/pattern.h>

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace rf = autocategorization_manager::rules_file;

namespace RulesSource {

namespace {

namespace ac = autocategorization_manager;

// The name the rules source gives a code of the engine.
struct NamedCode {
    // Equals the entry's index in its table, which inCodeOrder() verifies.
    std::int32_t code;
    const char* name;
};

// One table per enum of constants.h: each code beside its name, in code
// order, so that a code's name is its table entry (checked below).
constexpr NamedCode inputNames[] = {
    {ac::selector::code_text, "code"},         {ac::selector::amount, "amount"},
    {ac::selector::counterparty, "counterparty"}, {ac::selector::counterparty_words, "counterpartyWords"},
    {ac::selector::purpose_text, "purpose"},   {ac::selector::purpose_words, "purposeWords"},
    {ac::selector::purpose_lines, "purposeLines"}, {ac::selector::account_data, "account"},
    {ac::selector::counterparty_and_purpose, "counterpartyOrPurpose"},
    {ac::selector::counterparty_and_purpose_words, "counterpartyOrPurposeWords"},
    {ac::selector::info_number, "infoNumber"}, {ac::selector::history_count, "historyCount"},
    {ac::selector::template_rule, "template"}, {ac::selector::second_text, "secondText"},
    {ac::selector::second_text_words, "secondTextWords"},
};
constexpr NamedCode matchNames[] = {
    {ac::mode::starts, "starts"},   {ac::mode::ends, "ends"},       {ac::mode::inside, "inside"},
    {ac::mode::whole, "whole"},     {ac::mode::less, "less"},       {ac::mode::greater, "greater"},
    {ac::mode::between, "between"}, {ac::mode::equal, "equal"},
};
constexpr NamedCode typeNames[] = {
    {ac::term_code::text, "text"},
    {ac::term_code::regular_expression, "regex"},
    {ac::term_code::credit_card_number, "cardNumber"},
    {ac::term_code::license_number, "licenseNumber"},
    {ac::term_code::zip_code, "zipCode"},
    {ac::term_code::tax_number, "taxNumber"},
    {ac::term_code::customer_number, "customerNumber"},
    {ac::term_code::date, "date"},
    {ac::term_code::internet_address, "internetAddress"},
    {ac::term_code::email, "email"},
    {ac::term_code::cash_terminal, "cashTerminal"},
    {ac::term_code::account_data, "account"},
    {ac::term_code::number, "number"},
    {ac::term_code::template_rule, "templateRule"},
};

// Whether every entry stands at the index of its code and the last code of
// the enum has one.
template <std::size_t N>
constexpr bool inCodeOrder(const NamedCode (&table)[N], std::int32_t lastCode)
{
    // The index test finds gaps and swapped entries. The comparison of the last code finds a table
    // that ends too early, as when a new code was added to the enum and its name forgotten.
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].code != static_cast<std::int32_t>(i))
            return false;
    return table[N - 1].code == lastCode;
}
// Evaluated while compiling, so a wrong table stops the build. nameOf() depends on this, since it
// indexes the tables without comparing codes.
static_assert(inCodeOrder(inputNames, ac::selector::second_text_words), "input names out of the selectors' order");
static_assert(inCodeOrder(matchNames, ac::mode::equal), "match names out of the modes' order");
static_assert(inCodeOrder(typeNames, ac::term_code::template_rule), "type names out of the term codes' order");

// The name of a code, or the code itself as a number where the table has none.
template <std::size_t N>
QJsonValue nameOf(const NamedCode (&table)[N], int code)
{
    // A negative code is sorted out before the cast, which would turn it into a huge index. The
    // number written for a nameless code can be read again, because byName() accepts numbers.
    return code >= 0 && static_cast<std::size_t>(code) < N ? QJsonValue(QLatin1String(table[code].name))
                                                          : QJsonValue(code);
}

// Thrown by the helpers below and caught in readCatalogue() and compile(). It does not derive from
// std::exception, so it needs a catch clause of its own.
struct failure {
    QString text;
};

// Never returns, which lets functions with a result end in a call to it. The place comes first in
// the message, for example "rules[3].terms[0]: a term needs values".
[[noreturn]] void fail(const QString& where, const QString& what) { throw failure{where + ": " + what}; }

// Translates a name from the source into its code. A missing key gives the fallback, and a number
// is taken as the code itself, matching what nameOf() writes for codes without a name. An explicit
// null is not a missing key: it is looked up as an empty name and rejected.
template <std::size_t N>
int byName(const NamedCode (&table)[N], const QJsonValue& v, const QString& where, const QString& what, int fallback)
{
    if (v.isUndefined())
        return fallback;
    if (v.isDouble())
        return v.toInt();
    for (const NamedCode& entry : table)
        if (v.toString() == QLatin1String(entry.name))
            return entry.code;
    fail(where, QStringLiteral("unknown %1 \"%2\"").arg(what, v.toString()));
}

// Reads a whole number within the given limits, which callers choose to fit the field they cast
// to. A missing key or null gives the fallback, which is not checked against the limits;
// collectIds() uses this to recognise a missing id.
qint64 integer(const QJsonObject& o, const QString& key, const QString& where, qint64 low, qint64 high,
               qint64 fallback = 0)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    const double d = v.toDouble(-1e300);
    // The type is tested first, so a text never reaches the casts. A fraction fails the round
    // trip: 12.5 becomes 12, which differs from 12.5.
    if (!v.isDouble() || d != static_cast<double>(static_cast<qint64>(d)) || d < low || d > high)
        fail(where, QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(key).arg(low).arg(high));
    return static_cast<qint64>(d);
}

// Most keys are optional and have defaults, so a misspelt one would otherwise be ignored without
// notice. "comment" is allowed in several places but never read.
void checkKeys(const QJsonObject& o, const QStringList& allowed, const QString& where)
{
    for (const QString& k : o.keys())
        if (!allowed.contains(k))
            fail(where, QStringLiteral("unknown key \"%1\"").arg(k));
}

// Holds the rule names of one source while it is translated. The names gather in ruleNumbers and
// are not cleared, so each source needs its own object.
class compiler {
public:
    // Keeps only the pointer. The set must outlive the object, and null switches the category
    // check off.
    compiler(const QSet<qint64>* catalogue) : catalogue(catalogue) {}

    void category(qint64 id, const QString& where) const
    {
        // 0 means that no category is given and passes unchecked, as with a rule that has no
        // second or third category.
        if (id > 0 && catalogue && !catalogue->contains(id))
            fail(where, QStringLiteral("category %1 is not in the catalogue").arg(id));
    }

    std::uint16_t reference(const QJsonValue& v, const QString& where) const
    {
        // A number is short for the names dump() gives: 3 looks for a rule named "r3". It is not a
        // position, so such a rule must exist under that name.
        const QString name = v.isDouble() ? QStringLiteral("r%1").arg(v.toInt()) : v.toString();
        const auto found = ruleNumbers.constFind(name);
        if (found == ruleNumbers.constEnd())
            fail(where, QStringLiteral("no main rule named \"%1\"").arg(name));
        return found.value();
    }

    // Accepts a text, a whole number or an object naming its kind. The object form is needed for
    // decimals and for values with rule references, which are allowed only when withReferences is
    // set.
    rf::value value(const QJsonValue& v, bool withReferences, const QString& where) const
    {
        rf::value out;
        // Stays undefined for a plain text or number, so in a template list such a value simply
        // gets no references.
        QJsonValue refs(QJsonValue::Undefined);
        if (v.isString()) {
            out = rf::value::ofText(v.toString().toStdString());
        } else if (v.isDouble()) {
            // Fractions are refused here because a binary floating-point number does not keep the
            // digits as written; {"decimal": "12.05"} does.
            const double d = v.toDouble();
            if (d != static_cast<double>(static_cast<qint32>(d)))
                fail(where, QStringLiteral("numbers must be whole; write decimals as {\"decimal\": \"12.05\"}"));
            out = rf::value::ofInteger(static_cast<qint32>(d));
        } else if (v.isObject()) {
            const QJsonObject o = v.toObject();
            checkKeys(o, {"text", "integer", "decimal", "rules"}, where);
            // If several of these keys are present, text goes before integer and integer before
            // decimal.
            if (o.contains("text")) {
                out = rf::value::ofText(o.value("text").toString().toStdString());
            } else if (o.contains("integer")) {
                out = rf::value::ofInteger(static_cast<qint32>(integer(o, "integer", where, INT32_MIN, INT32_MAX)));
            } else if (o.contains("decimal")) {
                static const QRegularExpression form(QStringLiteral("^(-?\\d+)\\.(\\d+)$"));
                const auto m = form.match(o.value("decimal").toString());
                // "12.05" is split into 12 and 05 and stored as 12, 5 and the digit count 2.
                // Without the count, 12.05 and 12.5 would be the same. Nine digits at most keep
                // the second part within a 32-bit integer.
                if (!m.hasMatch() || m.captured(2).size() > 9)
                    fail(where, QStringLiteral("a decimal reads like \"12.05\""));
                out = rf::value::ofDecimal(m.captured(1).toInt(), m.captured(2).toInt(),
                                           static_cast<std::uint8_t>(m.captured(2).size()));
            } else {
                fail(where, QStringLiteral("a value needs \"text\", \"integer\" or \"decimal\""));
            }
            refs = o.value("rules");
        } else {
            fail(where, QStringLiteral("a value is a text, a whole number or an object"));
        }
        // The mere presence of the key counts, so even an empty "rules" list is refused outside
        // template lists.
        if (!refs.isUndefined() && !withReferences)
            fail(where, QStringLiteral("\"rules\" belongs to values of template lists"));
        if (withReferences) {
            const QJsonArray list = refs.toArray();
            for (int i = 0; i < list.size(); ++i)
                out.references.push_back(reference(list[i], where + QStringLiteral(".rules[%1]").arg(i)));
        }
        return out;
    }

    rf::term term(const QJsonObject& o, bool inTemplateList, const QString& where) const
    {
        checkKeys(o, {"input", "match", "type", "values", "weight", "negate", "line", "comment"}, where);
        rf::term t;
        t.selector = static_cast<std::uint8_t>(byName(inputNames, o.value("input"), where, "input", ac::selector::purpose_text));
        t.mode = static_cast<std::uint8_t>(byName(matchNames, o.value("match"), where, "match", ac::mode::inside));
        // The default type depends on the input, so the selector has to be read first. A term on
        // "template" takes the type "templateRule" unless it names another.
        const int defaultType = t.selector == ac::selector::template_rule ? ac::term_code::template_rule : ac::term_code::text;
        t.typeCode = static_cast<std::uint8_t>(byName(typeNames, o.value("type"), where, "type", defaultType));
        t.weight = static_cast<std::uint8_t>(integer(o, "weight", where, 0, 255));
        t.lineIndex = static_cast<std::int8_t>(integer(o, "line", where, -128, 127));
        // Negation is bit 0 of the flags; termJson() tests the same bit.
        t.flags = o.value("negate").toBool() ? 1 : 0;
        const QJsonArray values = o.value("values").toArray();
        // Card number terms alone may come without values. A "values" entry that is not an array
        // reads as empty and ends here too.
        if (values.isEmpty() && t.typeCode != autocategorization_manager::term_code::credit_card_number)
            fail(where, QStringLiteral("a term needs values"));
        for (int i = 0; i < values.size(); ++i)
            t.values.push_back(value(values[i], inTemplateList, where + QStringLiteral(".values[%1]").arg(i)));
        if (t.typeCode == autocategorization_manager::term_code::regular_expression) {
            // Checked by the engine's own matcher, which the reader will use.
            for (const rf::value& v : t.values) {
                try {
                    // Built only for the exception it throws on an invalid pattern, so the error
                    // names the term in the source.
                    autocategorization_manager::pattern check(v.text);
                } catch (const std::exception& e) {
                    fail(where, QStringLiteral("invalid pattern \"%1\": %2")
                                    .arg(QString::fromStdString(v.text), QString::fromUtf8(e.what())));
                }
            }
        }
        return t;
    }

    // Fills the definition in two passes over the rules, followed by groups and template lists. It
    // appends to the lists in d, which must therefore be empty at the start; compile() sees to
    // that.
    void run(const QJsonObject& root, rf::definition* d)
    {
        checkKeys(root, {"version", "date", "comment", "rules", "groups", "templateLists"}, "source");
        // A missing version counts as 1.0.0. The limit of 255 below comes from storing each part
        // in one byte.
        const QStringList version = root.value("version").toString("1.0.0").split('.');
        if (version.size() != 3)
            fail("version", QStringLiteral("three numbers joined by \".\""));
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const int n = version[i].toInt(&ok);
            if (!ok || n < 0 || n > 255)
                fail("version", QStringLiteral("each number from 0 to 255"));
            d->version[i] = static_cast<std::uint8_t>(n);
        }
        // Unlike the version, the date has no default: a missing one parses as invalid and is
        // rejected.
        const QDate date = QDate::fromString(root.value("date").toString(), Qt::ISODate);
        if (!date.isValid())
            fail("date", QStringLiteral("a date like \"2024-11-30\""));
        d->day = static_cast<std::uint8_t>(date.day());
        d->month = static_cast<std::uint8_t>(date.month());
        d->year = static_cast<std::uint16_t>(date.year());

        // Main rules get their sequence numbers first, so references may point forward.
        const QJsonArray rules = root.value("rules").toArray();
        // Numbers start at 1 and go to main rules only. With the rules A, a template rule and B, A
        // gets 1 and B gets 2.
        std::uint16_t sequence = 1;
        for (int i = 0; i < rules.size(); ++i) {
            const QJsonObject o = rules[i].toObject();
            if (o.value("template").toInt() > 0)
                continue;
            const QString name = o.value("id").toString();
            // A rule without a name still uses up a number; it just cannot be referred to.
            if (!name.isEmpty()) {
                if (ruleNumbers.contains(name))
                    fail(QStringLiteral("rules[%1]").arg(i), QStringLiteral("rule name \"%1\" used twice").arg(name));
                ruleNumbers.insert(name, sequence);
            }
            // Stops before the 16-bit counter could wrap to 0. Rule 65534 still passes, and the
            // next main rule arrives with 65535 and fails.
            if (sequence == 0xFFFF)
                fail("rules", QStringLiteral("more than 65534 main rules"));
            ++sequence;
        }
        for (int i = 0; i < rules.size(); ++i) {
            const QString where = QStringLiteral("rules[%1]").arg(i);
            const QJsonObject o = rules[i].toObject();
            checkKeys(o, {"id", "category", "second", "third", "template", "final", "exclusion", "score", "terms",
                          "suppresses", "comment"},
                      where);
            rf::rule r;
            // The upper limit keeps the unsigned fields non-negative when read as signed numbers,
            // as dump() does with the template id.
            r.first = static_cast<std::uint32_t>(integer(o, "category", where, 0, INT32_MAX));
            r.second = static_cast<std::uint32_t>(integer(o, "second", where, 0, INT32_MAX));
            r.third = static_cast<std::uint32_t>(integer(o, "third", where, 0, INT32_MAX));
            r.templateId = static_cast<std::uint32_t>(integer(o, "template", where, 0, INT32_MAX));
            for (qint64 id : {qint64(r.first), qint64(r.second), qint64(r.third)})
                category(id, where);
            // dump() leaves out rules without a body and does not number them, whereas the first
            // pass has counted each main rule. Refusing them keeps both numberings equal.
            if (!r.hasBody())
                fail(where, QStringLiteral("a rule needs a category or a template id"));
            r.final = o.value("final").toBool() ? 1 : 0;
            r.exclusionGroup = static_cast<std::uint32_t>(integer(o, "exclusion", where, 0, INT32_MAX));
            r.baseScore = static_cast<std::uint8_t>(integer(o, "score", where, 0, 255));
            const QJsonArray terms = o.value("terms").toArray();
            for (int k = 0; k < terms.size(); ++k)
                r.terms.push_back(term(terms[k].toObject(), false, where + QStringLiteral(".terms[%1]").arg(k)));
            const QJsonArray suppresses = o.value("suppresses").toArray();
            // Names become sequence numbers here. The first pass is complete by now, so a rule may
            // suppress one that stands further down.
            for (int k = 0; k < suppresses.size(); ++k)
                r.suppressed.push_back(reference(suppresses[k], where + QStringLiteral(".suppresses[%1]").arg(k)));
            d->rules.push_back(std::move(r));
        }

        const QJsonArray groups = root.value("groups").toArray();
        for (int i = 0; i < groups.size(); ++i) {
            const QString where = QStringLiteral("groups[%1]").arg(i);
            const QJsonObject o = groups[i].toObject();
            checkKeys(o, {"category", "bonus", "members", "comment"}, where);
            rf::group g;
            // Here 0 is outside the limits, since a group needs a category and category() would
            // let 0 through.
            g.id = static_cast<std::uint32_t>(integer(o, "category", where, 1, INT32_MAX));
            category(g.id, where);
            g.bonus = static_cast<std::uint8_t>(integer(o, "bonus", where, 0, 255));
            const QJsonArray members = o.value("members").toArray();
            if (members.isEmpty() || members.size() > 255)
                fail(where, QStringLiteral("a group has 1 to 255 members"));
            for (int k = 0; k < members.size(); ++k) {
                const QString w = where + QStringLiteral(".members[%1]").arg(k);
                const QJsonObject m = members[k].toObject();
                checkKeys(m, {"category", "minimum"}, w);
                rf::group_member gm;
                gm.id = static_cast<std::uint32_t>(integer(m, "category", w, 1, INT32_MAX));
                category(gm.id, w);
                gm.minimum = static_cast<std::uint8_t>(integer(m, "minimum", w, 0, 255));
                g.members.push_back(gm);
            }
            d->groups.push_back(std::move(g));
        }

        const QJsonArray lists = root.value("templateLists").toArray();
        for (int i = 0; i < lists.size(); ++i) {
            const QString where = QStringLiteral("templateLists[%1]").arg(i);
            const QJsonObject o = lists[i].toObject();
            checkKeys(o, {"terms", "comment"}, where);
            rf::template_list l;
            const QJsonArray terms = o.value("terms").toArray();
            // Passing true allows "rules" in the values, so these terms may refer to main rules by
            // name.
            for (int k = 0; k < terms.size(); ++k)
                l.terms.push_back(term(terms[k].toObject(), true, where + QStringLiteral(".terms[%1]").arg(k)));
            d->templateLists.push_back(std::move(l));
        }
    }

private:
    // Not owned; null when no catalogue was given.
    const QSet<qint64>* catalogue;
    // Maps a main rule's name to its sequence number. Filled by the first pass of run() and only
    // read afterwards.
    QHash<QString, std::uint16_t> ruleNumbers;
};

// Walks the category tree depth first and gathers the ids of all levels in one set, so an id
// repeated in another branch is found as well. The place grows with the depth, for example
// "categories[2].children[0]".
void collectIds(const QJsonArray& nodes, QSet<qint64>* ids, const QString& where)
{
    for (int i = 0; i < nodes.size(); ++i) {
        const QString w = where + QStringLiteral("[%1]").arg(i);
        const QJsonObject o = nodes[i].toObject();
        const qint64 id = integer(o, "id", w, 1000000, 9999999, -1);
        // A missing id arrives as -1, which lies outside the permitted range and so cannot be
        // mistaken for a real one. A category without "children" yields an empty array and ends
        // the recursion.
        if (id < 0 || o.value("name").toString().isEmpty())
            fail(w, QStringLiteral("a category needs a seven-digit \"id\" and a \"name\""));
        if (ids->contains(id))
            fail(w, QStringLiteral("category %1 listed twice").arg(id));
        ids->insert(id);
        collectIds(o.value("children").toArray(), ids, w + ".children");
    }
}

// Throws failure, so it has to be called inside a try block that catches it. The object check
// matters because a top-level array is valid JSON but would read as an object without keys.
QJsonDocument parseJson(const QByteArray& json, const QString& what)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw failure{QStringLiteral("%1: JSON error at offset %2: %3").arg(what).arg(error.offset).arg(error.errorString())};
    if (!doc.isObject())
        throw failure{what + QStringLiteral(": the top level must be an object")};
    return doc;
}

// Counterpart of compiler::value(). Outside template lists a text is written as a plain string;
// numbers keep the object form, which value() reads to the same result.
QJsonValue valueJson(const rf::value& v, bool withReferences)
{
    QJsonObject o;
    switch (v.tag) {
    case rf::tag::text: o.insert("text", QString::fromStdString(v.text)); break;
    case rf::tag::integer: o.insert("integer", static_cast<qint32>(v.integer)); break;
    // The text from display() must have the form digits, point, digits, or value() will refuse it.
    case rf::tag::decimal: o.insert("decimal", QString::fromStdString(v.display())); break;
    default: o.insert("text", QString()); break;
    }
    if (withReferences) {
        QJsonArray refs;
        for (std::uint16_t r : v.references)
            refs.append(QStringLiteral("r%1").arg(r));
        // Written even when empty, so values in template lists always appear as objects.
        o.insert("rules", refs);
    }
    if (!withReferences && o.size() == 1 && o.contains("text"))
        return o.value("text");
    return o;
}

// Counterpart of compiler::term(). Weight, line and negation are left out when zero because term()
// then falls back to zero. Input, match and type are always written, as their defaults are not
// zero values in general.
QJsonObject termJson(const rf::term& t, bool withReferences)
{
    QJsonObject o;
    o.insert("input", nameOf(inputNames, t.selector));
    o.insert("match", nameOf(matchNames, t.mode));
    o.insert("type", nameOf(typeNames, t.typeCode));
    if (t.weight)
        o.insert("weight", t.weight);
    if (t.lineIndex)
        o.insert("line", t.lineIndex);
    if (t.flags & 1)
        o.insert("negate", true);
    QJsonArray values;
    for (const rf::value& v : t.values)
        values.append(valueJson(v, withReferences));
    o.insert("values", values);
    return o;
}

} // namespace

// Adds to the set passed in. After a failure it may already hold the ids found before the faulty
// entry, so callers should use it only when the result is ok.
Result readCatalogue(const QByteArray& json, QSet<qint64>* ids)
{
    try {
        const QJsonDocument doc = parseJson(json, "catalogue");
        collectIds(doc.object().value("categories").toArray(), ids, "categories");
        return {};
    } catch (const failure& f) {
        return Result::failure(f.text);
    }
}

// Resets the definition first, so nothing of an earlier content remains. On failure it may be
// partly filled and must not be used.
Result compile(const QByteArray& json, rf::definition* out, const QSet<qint64>* catalogue)
{
    try {
        *out = rf::definition();
        const QJsonDocument doc = parseJson(json, "source");
        compiler(catalogue).run(doc.object(), out);
        rf::write(*out); // the limits of the binary form (lengths, counts) are checked here
        return {};
    } catch (const failure& f) {
        return Result::failure(f.text);
    } catch (const std::exception& e) {
        // Catches what the writer throws when a limit of the binary form is exceeded. Its message
        // carries no place in the source.
        return Result::failure(QString::fromUtf8(e.what()));
    }
}

// Produces a source with invented rule names, since a definition stores only numbers. Values equal
// to the reader's defaults are mostly omitted to keep the text short.
QJsonDocument dump(const rf::definition& d)
{
    QJsonObject root;
    root.insert("version", QStringLiteral("%1.%2.%3").arg(d.version[0]).arg(d.version[1]).arg(d.version[2]));
    root.insert("date", QDate(d.year, d.month, d.day).toString(Qt::ISODate));
    QJsonArray rules;
    // Must count as the first pass of run() does: from 1, main rules only. Otherwise the
    // references written below would point to other rules after compiling again.
    int sequence = 1;
    for (const rf::rule& r : d.rules) {
        if (!r.hasBody())
            continue; // such records carry nothing the engine keeps
        QJsonObject o;
        // The signed comparison mirrors the test in run(). Template rules get no id and do not
        // advance the counter, since nothing can refer to them.
        if (static_cast<std::int32_t>(r.templateId) <= 0)
            o.insert("id", QStringLiteral("r%1").arg(sequence++));
        if (r.first)
            o.insert("category", static_cast<qint64>(r.first));
        if (r.second)
            o.insert("second", static_cast<qint64>(r.second));
        if (r.third)
            o.insert("third", static_cast<qint64>(r.third));
        if (r.templateId)
            o.insert("template", static_cast<qint64>(r.templateId));
        if (r.final)
            o.insert("final", true);
        if (r.exclusionGroup)
            o.insert("exclusion", static_cast<qint64>(r.exclusionGroup));
        o.insert("score", r.baseScore);
        QJsonArray terms;
        for (const rf::term& t : r.terms)
            terms.append(termJson(t, false));
        o.insert("terms", terms);
        if (!r.suppressed.empty()) {
            QJsonArray s;
            // The stored number 2 becomes "r2", the name the second main rule receives above.
            // References to later rules are fine, as compiling numbers all rules first.
            for (std::uint16_t n : r.suppressed)
                s.append(QStringLiteral("r%1").arg(n));
            o.insert("suppresses", s);
        }
        rules.append(o);
    }
    root.insert("rules", rules);
    QJsonArray groups;
    for (const rf::group& g : d.groups) {
        QJsonArray members;
        for (const rf::group_member& m : g.members)
            members.append(QJsonObject{{"category", static_cast<qint64>(m.id)}, {"minimum", m.minimum}});
        groups.append(QJsonObject{{"category", static_cast<qint64>(g.id)}, {"bonus", g.bonus}, {"members", members}});
    }
    root.insert("groups", groups);
    QJsonArray lists;
    for (const rf::template_list& l : d.templateLists) {
        QJsonArray terms;
        // Passing true writes the rule references of each value, which only template lists have.
        for (const rf::term& t : l.terms)
            terms.append(termJson(t, true));
        lists.append(QJsonObject{{"terms", terms}});
    }
    root.insert("templateLists", lists);
    return QJsonDocument(root);
}

} // namespace RulesSource

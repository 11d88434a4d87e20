/*
 * Tests how binary rules are read, from the bytes to the categories they yield. Most tests build a
 * definition in memory, turn it into bytes with rf::write, load these into a manager and look at
 * the result code, the stored rules and often a booking's category. Some cut the bytes short,
 * overwrite a count or serve them through a stream without positions. rf::parse, the second
 * reader, is checked against the writer and for its error messages. Several tests use fixed byte
 * offsets, so a change to the format or to their sample definitions moves those numbers.
 */
#include "generatedrules.h"
#include "rulesfixture.h"

#include <autocategorization/number_terms.h>
#include <tests/support/testmain.h>

using namespace AcFixture;

// Reading the binary rules: header, skipped records, values, sequence numbers,
// the template term lists, and damaged input.
class TestRulesReader : public QObject {
    Q_OBJECT
private slots:
    void headerAndEmptyFiles_data();
    void headerAndEmptyFiles();
    void skippedRecords();
    void decimalValues_data();
    void decimalValues();
    void valueCaseAndPlaceholders();
    void sequenceNumbers();
    void templateListsDropEmpty();
    void templateValuesInTextOrder();
    void damaged_data();
    void damaged();
    void writerRoundTrip();
    void countBeyondTheBytesLeft_data();
    void countBeyondTheBytesLeft();
    void streamFromItsPosition_data();
    void streamFromItsPosition();
};

namespace {
// A stream buffer over bytes that knows no positions (as a pipe), handing
// them out a few at a time.
class forwardOnly : public std::streambuf {
public:
    // Owns a copy of the bytes. The get area points straight into that string, so it must not
    // change while a stream reads from it.
    explicit forwardOnly(std::string b) : bytes(std::move(b)) {}

protected:
    // Called when the get area is used up; offers the next seven bytes or what is left. Small
    // pieces make fields straddle two refills: the 13 byte header already needs two. Seeking is
    // not overridden, so the base class reports failure for it.
    int_type underflow() override
    {
        if (at >= bytes.size())
            return traits_type::eof();
        const std::size_t n = std::min<std::size_t>(7, bytes.size() - at);
        setg(&bytes[at], &bytes[at], &bytes[at] + n);
        at += n;
        // to_int_type keeps a byte 0xFF distinct from the end-of-file value, which a plain
        // conversion of a signed char would not.
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string bytes;
    // Start of the next piece; the bytes before it have been handed out.
    std::size_t at = 0;
};
} // namespace

void TestRulesReader::headerAndEmptyFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("date");

    // Written out, this is 19 bytes: the header of 13 and three counts of two bytes for rules,
    // groups and template lists.
    rf::definition d;
    d.version[0] = 2;
    d.version[1] = 1;
    d.version[2] = 0;
    d.day = 3;
    d.month = 5;
    d.year = 2019;
    const std::string full = rf::write(d);
    QTest::newRow("header and three zero counts") << QByteArray::fromStdString(full) << false << 0 << "2.1.0" << "2019-5-3";
    // A file may stop between sections: after the header (13 bytes) or after the group count (17)
    // it still reads as valid, with the missing sections empty.
    QTest::newRow("header alone") << QByteArray::fromStdString(full.substr(0, 13)) << false << 0 << "2.1.0" << "2019-5-3";
    QTest::newRow("ends after the groups") << QByteArray::fromStdString(full.substr(0, 17)) << false << 0 << "2.1.0"
                                           << "2019-5-3";
    // An empty stream gives -1, but the same stream already at its end gives 0. Neither sets a
    // version or date, so both getters return the fixed text.
    QTest::newRow("empty file") << QByteArray() << false << -1 << "File not loaded!" << "File not loaded!";
    QTest::newRow("stream at its end") << QByteArray() << true << 0 << "File not loaded!" << "File not loaded!";
    QTest::newRow("foreign file") << QByteArray("PK\x03\x04 not rules at all") << false << -1 << "File not loaded!"
                                  << "File not loaded!";
}

void TestRulesReader::headerAndEmptyFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, atEnd);
    QFETCH(int, result);
    ac::manager m;
    std::istringstream in(bytes.toStdString());
    if (atEnd)
        in.get(); // sets the end-of-stream state
    QCOMPARE(m.readDefinition(in), result);
    QTEST(QString::fromStdString(m.getVersion()), "version");
    QTEST(QString::fromStdString(m.getDate()), "date");
    QCOMPARE(m.ruleCount(), std::size_t(0));
}

// Records the reader does not keep end early in the file. If it read too much or too little of
// one, the rule or term after it would start at the wrong byte, so the checks look at what
// follows.
void TestRulesReader::skippedRecords()
{
    rf::definition d;
    rf::rule none = ruleOf(0, 50, {purposeHas("MIETE")}); // four ids 0: ends after its term count
    rf::term unknown = purposeHas("STROM", 30);
    unknown.typeCode = 14; // ends after its type code
    d.rules = {none, ruleOf(2010256, 40, {unknown, purposeHas("MIETE", 0), purposeHas("MAI", 5)})};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    QCOMPARE(m.ruleCount(), std::size_t(1));
    const ac::rule& r = m.getRules()[0];
    QCOMPARE(r.getPrimaryCategory().getId(), 2010256);
    // Base score 40 plus the weight 5 of MAI; counting the unknown term would give 75.
    QCOMPARE(r.getMaxScore(), 45u); // without the skipped term's 30
    QCOMPARE(r.getTerms().size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(r.getTerms()[0]->getValues()[0].text), QString("MIETE"));
    // The booking meets both remaining terms and so reaches the full 45, which shows the dropped
    // term is not waited for either.
    QCOMPARE(m.categorize(purposeBooking("MIETE MAI")).getValue(), 45u);
}

// The digit count decides how the fraction 5 is written after 12: with two digits it becomes
// "12.05", with none "12.5". These are different amounts, so each row also names the other
// reading, which must not match.
void TestRulesReader::decimalValues_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("matchingAmount");
    QTest::addColumn<QString>("otherAmount");
    QTest::newRow("two digits") << 2 << "12.05" << "12.05" << "12.5";
    QTest::newRow("no padding") << 0 << "12.5" << "12.50" << "12.05";
}

void TestRulesReader::decimalValues()
{
    QFETCH(int, digits);
    // The term is created without values because the decimal value has its own constructor
    // function and is set afterwards.
    rf::term amount = termOf(ac::selector::amount, ac::mode::equal, {}, 0, ac::term_code::number);
    amount.values = {rf::value::ofDecimal(12, 5, static_cast<std::uint8_t>(digits))};
    rf::definition d;
    d.rules = {ruleOf(2060768, 60, {amount})};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    QTEST(QString::fromStdString(m.getRules()[0].getTerms()[0]->getValues()[0].text), "text");
    QFETCH(QString, matchingAmount);
    QFETCH(QString, otherAmount);
    // In the second row the rule holds "12.5" and the booking "12.50": they must match as numbers,
    // though the texts differ.
    QCOMPARE(m.categorize(purposeBooking("X", matchingAmount.toStdString())).getId(), 2060768);
    QCOMPARE(m.categorize(purposeBooking("X", otherAmount.toStdString())).getId(), 0);
}

// Literal values are turned to upper case on reading and placeholders go into a list of their own.
// A pattern keeps its case, since changing letters can change the meaning of a regular expression.
void TestRulesReader::valueCaseAndPlaceholders()
{
    rf::definition d;
    d.rules = {ruleOf(2010256, 60,
                      {termOf(ac::selector::purpose_text, ac::mode::inside, {"miete", "@@KTO-EMPF@@"}),
                       termOf(ac::selector::purpose_text, ac::mode::whole, {"Miete.*"}, 0,
                              ac::term_code::regular_expression)})};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    const auto& ts = m.getRules()[0].getTerms();
    // Two values were written, and one is left here: the placeholder must not be searched for as
    // ordinary text.
    QCOMPARE(ts[0]->getValues().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(ts[0]->getValues()[0].text), QString("MIETE"));
    QCOMPARE(ts[0]->getPlaceholderValues().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(ts[0]->getPlaceholderValues()[0].text), QString("@@KTO-EMPF@@"));
    QCOMPARE(QString::fromStdString(ts[1]->getValues()[0].text), QString("Miete.*"));
}

// Main rules are numbered from 1 in file order. A template rule uses up no number but carries that
// of the next main rule: A gets 1, the template 2 and C also 2. References to rules by number thus
// do not shift when a template rule stands between them.
void TestRulesReader::sequenceNumbers()
{
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {purposeHas("A")}), templateRuleOf(7, 50, {purposeHas("B")}),
               ruleOf(2010512, 60, {purposeHas("C")})};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    QCOMPARE(m.ruleCount(), std::size_t(2));
    QCOMPARE(m.getRules()[0].getSequenceNumber(), 1u);
    QCOMPARE(m.getRules()[1].getSequenceNumber(), 2u);
    const auto& templates = *m.getTemplateRules();
    QCOMPARE(templates.size(), std::size_t(1));
    // Template rules are kept by template id, several possible under one; the id also serves as
    // the primary category id.
    const ac::rule& t = (*templates.at(7))[0];
    QCOMPARE(t.getSequenceNumber(), 2u);
    QCOMPARE(t.getPrimaryCategory().getId(), 7);
}

void TestRulesReader::templateListsDropEmpty()
{
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {purposeHas("MIETE")}), ruleOf(2020256, 60, {purposeHas("VERSICHERUNG")})};
    rf::term index = termOf(ac::selector::purpose_words, ac::mode::whole, {});
    // Written in reverse order, to see that the reader sorts the values by text and the referenced
    // rules by number.
    index.values = {rf::value::ofText("VERSICHERUNG", {2}), rf::value::ofText("MIETE", {1})};
    rf::term noValues = termOf(ac::selector::purpose_words, ac::mode::whole, {});
    rf::template_list kept, dropped;
    kept.terms = {index, noValues};
    dropped.terms = {noValues};
    d.templateLists = {kept, dropped};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    // The first list keeps its one term that has values; the second has none left and disappears
    // as a whole.
    QCOMPARE(m.templateListCount(), std::size_t(1));
    const auto& list = m.getTemplateTermLists()[0];
    QCOMPARE(list.terms.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(list.terms[0]->getValues()[0].text), QString("MIETE")); // sorted
    QVERIFY(list.terms[0]->isTemplateListTerm());
    QCOMPARE(list.referencedRules, (std::vector<std::uint32_t>{1, 2}));
    // The index switches off the rule whose word is missing, the other one decides.
    QCOMPARE(m.categorize(purposeBooking("MIETE JUNI")).getId(), 2010256);
    // Both words are present and both rules score 60; the answer is the category of the first
    // rule.
    QCOMPARE(m.categorize(purposeBooking("VERSICHERUNG MIETE")).getId(), 2010256);
    QCOMPARE(m.categorize(purposeBooking("KFZ VERSICHERUNG")).getId(), 2020256);
}

// A template term's values are looked up by binary search: they must stand
// in the order of their texts, equal texts in file order, each with its own
// references ascending and once. Texts equal in their first eight bytes,
// texts that begin others and zero bytes are where a shortcut over the
// leading bytes could go wrong; the order is checked against a stable sort.
void TestRulesReader::templateValuesInTextOrder()
{
    using refs = std::vector<std::uint16_t>;
    // The length is given for texts with a zero byte, as a plain C string would end there. In
    // order, "AB" comes before "AB\0" and that before "AB\0C"; "KW10" comes before "KW9". MIETE
    // stands three times, with references 9, then 7 twice, then none.
    const std::vector<std::pair<std::string, refs>> file = {
        {"VERSICHERUNGB", {3}},  {"versicherungA", {2, 1, 2}}, {"KW10", {4}},        {"KW9", {5}},
        {"KW1", {6}},            {"MIETE", {9}},               {"MIETE", {7, 7}},    {"VERSICHERUNG", {8}},
        {std::string("AB\0", 3), {10}}, {"AB", {11}},           {std::string("AB\0C", 4), {12}},
        {"ABCDEFGHIJ2", {13}},   {"ABCDEFGHIJ1", {14}},        {"ABCDEFGH", {15}},   {"", {16}},
        {"MIETE", {}}};
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {purposeHas("MIETE")})};
    rf::term index = termOf(ac::selector::purpose_words, ac::mode::whole, {});
    for (const auto& v : file)
        index.values.push_back(rf::value::ofText(v.first, v.second));
    rf::template_list list;
    list.terms = {index};
    d.templateLists = {list};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    QCOMPARE(m.templateListCount(), std::size_t(1));

    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> expected;
    // Builds the expected values independently of the reader: letters a to z in upper case,
    // references sorted and without repeats, so {2, 1, 2} becomes {1, 2}.
    for (const auto& v : file) {
        std::string text = v.first;
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        std::vector<std::uint32_t> r(v.second.begin(), v.second.end());
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        expected.emplace_back(text, r);
    }
    // Stable, because the three MIETE entries must keep their file order: 9, 7, none. Strings
    // compare their bytes as unsigned, and a text comes before a longer one that begins with it.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const ac::terms::value_list& values = m.getTemplateTermLists()[0].terms[0]->getValues();
    QCOMPARE(values.size(), expected.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Compared as byte arrays so that zero bytes count like any others.
        QCOMPARE(QByteArray::fromStdString(values[k].text), QByteArray::fromStdString(expected[k].first));
        const auto got = values[k].references();
        QCOMPARE(std::vector<std::uint32_t>(got.begin(), got.end()), expected[k].second);
    }
    // The union over the values, ascending. Numbers up to 16 are kept although the file has a
    // single rule, so reading does not check references against the rule count.
    QCOMPARE(m.getTemplateTermLists()[0].referencedRules,
             (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

// Each row cuts the file after a number of bytes. A cut inside a record gives -2, one between
// sections gives 0. The definition must be the same as in damaged(), as the cuts are positions in
// its bytes.
void TestRulesReader::damaged_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("result");
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {purposeHas("MIETE")})};
    d.groups = {groupOf(2010000, 5, {{2010256, 10}})};
    // Lets the file end after the groups, so the last bytes belong to the group member and the
    // size can be used to cut into it.
    d.writeTemplateLists = false;
    const int size = static_cast<int>(rf::write(d).size());
    // header 13, rule count 2, rule 20 + term count 2, term 6 + 2 + value 1 + 2 + 5, suppressed 2
    QTest::newRow("inside the header") << 10 << -2;
    QTest::newRow("inside the rule count") << 14 << -2;
    QTest::newRow("inside a rule") << 25 << -2;
    QTest::newRow("inside a rule's last fixed byte") << 36 << -2;
    QTest::newRow("inside a term's header") << 42 << -2;
    QTest::newRow("inside a text value") << 48 << -2;
    // The value's text ends at byte 55, but the count of suppressed rules must follow even when it
    // is 0. Two bytes later, at 57, the rule is complete and the file may end.
    QTest::newRow("before the suppressed list") << 55 << -2;
    QTest::newRow("ends after the rules") << 57 << 0;
    // A member takes five bytes, the category id and its bonus, so four bytes less ends just
    // behind its first byte.
    QTest::newRow("inside a group") << size - 4 << -2;
    QTest::newRow("whole file") << size << 0;
}

// A failed read must leave nothing behind, even when the damage lies in a group and the rule
// before it was read in full.
void TestRulesReader::damaged()
{
    QFETCH(int, cut);
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {purposeHas("MIETE")})};
    d.groups = {groupOf(2010000, 5, {{2010256, 10}})};
    d.writeTemplateLists = false;
    ac::manager m;
    // Messages go to a buffer, so the test can check that an error is logged for a damaged file
    // and not for a valid one.
    m.setLogLevelError();
    m.setLogToBuffer(true);
    QFETCH(int, result);
    QCOMPARE(loadInto(m, rf::write(d).substr(0, static_cast<std::size_t>(cut))), result);
    const bool ok = result == 0;
    QCOMPARE(m.ruleCount(), std::size_t(ok ? 1 : 0));
    QCOMPARE(QString::fromStdString(m.getLogBuffer()).contains("Error while importing categorization rules"), !ok);
    // After a failed read a booking gets -1, unlike the 0 for a booking that no rule matches.
    QCOMPARE(m.categorize(purposeBooking("MIETE")).getId(), ok ? 2010256 : -1);
}

// Writes, parses and writes again; equal bytes show that what the format stores survives the
// parser, without comparing field by field. The sample has suppressed rules, a template rule, a
// group, an integer value and a template list.
void TestRulesReader::writerRoundTrip()
{
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {purposeHas("MIETE"), templateTerm({"7"}, 10)}), templateRuleOf(7, 50, {purposeHas("X")})};
    d.rules[0].suppressed = {2, 3};
    d.rules[0].terms[0].values.push_back(rf::value::ofInteger(-42));
    d.groups = {groupOf(2010000, 5, {{2010256, 10}, {2010512, 20}})};
    rf::template_list l;
    l.terms = {termOf(ac::selector::purpose_words, ac::mode::whole, {})};
    l.terms[0].values = {rf::value::ofText("MIETE", {1, 4})};
    d.templateLists = {l};
    const std::string bytes = rf::write(d);
    rf::definition back;
    std::string error;
    QVERIFY2(rf::parse(bytes, back, error), error.c_str());
    QCOMPARE(rf::write(back), bytes);
    QCOMPARE(back.rules[0].terms[0].values[1].display(), std::string("-42"));
    // The last two bytes are the reference to rule 4, so dropping one cuts through the final
    // field. The parser must refuse that and say why.
    QVERIFY(!rf::parse(bytes.substr(0, bytes.size() - 1), back, error));
    QVERIFY(!error.empty());
}

void TestRulesReader::countBeyondTheBytesLeft_data()
{
    QTest::addColumn<int>("offset"); // of the count in the file below
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("what");
    // header 13; rule count 13; rule 15, its term count 37; term 39, its value
    // count 45; value 47; suppressed count 55; group count 57; group 59, its
    // member count 64; member 65; template list count 70; list 72 (term
    // count); term 74, its value count 80; value 82 (tag, length, "MIETE"),
    // its reference count 90 and the reference.
    QTest::newRow("rules") << 13 << 2 << "rules";
    QTest::newRow("terms") << 37 << 2 << "terms";
    QTest::newRow("values") << 45 << 2 << "values";
    QTest::newRow("suppressed rules") << 55 << 2 << "suppressed rules";
    QTest::newRow("groups") << 57 << 2 << "groups";
    QTest::newRow("group members") << 64 << 1 << "group members";
    QTest::newRow("template lists") << 70 << 2 << "template lists";
    QTest::newRow("template terms") << 72 << 2 << "template terms";
    // The value count of the template term is separate from that of the ordinary term at byte 45,
    // and so has a name of its own in the message.
    QTest::newRow("template values") << 80 << 2 << "template values";
    QTest::newRow("references") << 90 << 2 << "references";
}

void TestRulesReader::countBeyondTheBytesLeft()
{
    // Both readers take a count only when its records can fit into the
    // bytes left, and say so at once.
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(QString, what);
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {purposeHas("MIETE")})};
    d.groups = {groupOf(2010000, 5, {{2010256, 10}})};
    rf::template_list l;
    l.terms = {termOf(ac::selector::purpose_words, ac::mode::whole, {})};
    l.terms[0].values = {rf::value::ofText("MIETE", {1})};
    d.templateLists = {l};
    std::string bytes = rf::write(d);
    // Guards the offsets of the rows: if the format or the sample changes in size, this fails
    // before a wrong byte is overwritten.
    QCOMPARE(bytes.size(), std::size_t(94));
    rf::definition back;
    std::string error;
    // The intact bytes must pass in both readers first, so that the refusals below come from the
    // changed count.
    QVERIFY2(rf::parse(bytes, back, error), error.c_str());
    ac::manager fine;
    QCOMPARE(loadInto(fine, bytes), 0);

    // With every byte of the field at 0xFF the count is 65535, or 255 for the one byte member
    // count, whatever the byte order. No such number of records fits into 94 bytes.
    for (int i = 0; i < width; ++i)
        bytes[static_cast<std::size_t>(offset + i)] = '\xff';
    QVERIFY(!rf::parse(bytes, back, error));
    const QString text = QString::fromStdString(error);
    // For the first row the message starts "count of 65535 rules at byte 13 needs more than", so
    // it names the count, its kind and its position.
    QVERIFY2(text.startsWith(QStringLiteral("count of %1 %2 at byte %3 needs more than")
                                 .arg(width == 1 ? 255 : 65535)
                                 .arg(what)
                                 .arg(offset)),
             error.c_str());
    ac::manager m;
    m.setLogLevelError();
    m.setLogToBuffer(true);
    // The manager refuses with the same -2 as for a file cut short, and keeps no rules.
    QCOMPARE(loadInto(m, bytes), -2);
    QCOMPARE(m.ruleCount(), std::size_t(0));
}

// The rules are read from where the stream stands to its end, whether it
// can tell its positions or not: the same rules, values and lists.
void TestRulesReader::streamFromItsPosition_data()
{
    QTest::addColumn<bool>("seekable");
    QTest::addColumn<int>("before");
    QTest::newRow("seekable, at its start") << true << 0;
    QTest::newRow("seekable, after other bytes") << true << 11;
    QTest::newRow("without positions, at its start") << false << 0;
    QTest::newRow("without positions, after other bytes") << false << 11;
}

void TestRulesReader::streamFromItsPosition()
{
    QFETCH(bool, seekable);
    QFETCH(int, before);
    const std::string rules = rf::write(AcGenerated::generated(300));
    const std::string bytes = std::string(static_cast<std::size_t>(before), 'x') + rules;
    ac::manager expected, m;
    QCOMPARE(loadInto(expected, rules), 0);

    std::istringstream seekableIn(bytes);
    // Both streams are set up over the same bytes and the row picks one. The buffer must outlive
    // the stream that points to it, hence its place before it.
    forwardOnly buffer(bytes);
    std::istream forwardIn(&buffer);
    std::istream& in = seekable ? static_cast<std::istream&>(seekableIn) : forwardIn;
    // Skipping 11 bytes in the stream without positions ends inside its second piece of seven,
    // with three bytes still buffered. The reader must begin with those and not with a fresh
    // refill.
    in.ignore(before);
    QCOMPARE(m.readDefinition(in), 0);
    QCOMPARE(m.ruleCount(), expected.ruleCount());
    QCOMPARE(m.templateRuleCount(), expected.templateRuleCount());
    QCOMPARE(m.groupCount(), expected.groupCount());
    QCOMPARE(m.templateListCount(), expected.templateListCount());
    // The counts were compared above and a failed QCOMPARE leaves the function, so the same index
    // is valid in both managers. The inner loops rely on their size checks in the same way.
    for (std::size_t i = 0; i < m.ruleCount(); ++i) {
        const ac::rule& a = m.getRules()[i];
        const ac::rule& b = expected.getRules()[i];
        QCOMPARE(a.getPrimaryCategory().getId(), b.getPrimaryCategory().getId());
        QCOMPARE(a.getTerms().size(), b.getTerms().size());
        for (std::size_t k = 0; k < a.getTerms().size(); ++k) {
            QCOMPARE(a.getTerms()[k]->getValues().size(), b.getTerms()[k]->getValues().size());
            for (std::size_t v = 0; v < a.getTerms()[k]->getValues().size(); ++v)
                QCOMPARE(a.getTerms()[k]->getValues()[v].text, b.getTerms()[k]->getValues()[v].text);
        }
    }
    // The last section read, so agreement here shows the stream was followed to its end. front()
    // needs at least one template list, which the generated set has to supply.
    QCOMPARE(m.getTemplateTermLists().front().referencedRules, expected.getTemplateTermLists().front().referencedRules);
}

QUON_TEST(TestRulesReader)
#include "tst_rulesreader.moc"

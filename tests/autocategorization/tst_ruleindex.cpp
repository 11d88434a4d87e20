/*
 * Checks that categorizing through the rule index gives the same result as walking over all rules.
 * Seeded generators build rules and bookings; compareRoads loads the same bytes into two managers,
 * switches the index off in one and compares the results as strings made by describe. The
 * comparisons over whole sets also demand a minimum of filed bookings, so that agreement on misses
 * alone does not pass. Further tests cover when the index is built, which literals a rule is
 * looked up by, the literal matcher against std::string::find, and a text of one MiB.
 */
#include "generatedrules.h"
#include "rulesfixture.h"

#include <autocategorization/literal_matcher.h>
#include <autocategorization/rule_index.h>
#include <platform/resources/resourcemodule.h>
#include <tests/support/testmain.h>

#include <random>

using namespace AcFixture;
namespace sel = autocategorization_manager::selector;
namespace md = autocategorization_manager::mode;
namespace code = autocategorization_manager::term_code;

// Makes the term known to Qt's meta type system, which also covers std::vector of it, so that
// requiredLiterals_data can use such a vector as a column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(autocategorization_manager::rules_file::term)

namespace {

// A small vocabulary, so that random rules and bookings meet often; with
// words that contain one another and blanks inside values.
const char* const vocabulary[] = {"MIETE", "MIET",  "GMBH", "REWE",   "REWE MARKT", "KW1",     "KW12",
                                  "STROM", "AG",    "EREF", "LOHN",   "SVWZ",       "SPENDE",  "123456",
                                  "DE02",  "MARKT", "A",    "BAHN",   "KITA",       "STEUER",  "FINANZAMT"};
// The plain blank stands three times, so it is drawn in three of nine cases; the others put line
// breaks, punctuation and double blanks between words.
const char* const separators[] = {" ", " ", " ", "-", "/", ".", "\n", ":", "  "};

// Takes the raw engine output by remainder instead of a standard distribution, whose results may
// differ between libraries for the same seed.
std::string word(std::mt19937& rnd) { return vocabulary[rnd() % (sizeof vocabulary / sizeof *vocabulary)]; }

// Joins 1 to maxWords vocabulary entries: with maxWords 3 the loop adds 0, 1 or 2 to the first.
// maxWords must not be 0, as it is a divisor. An entry such as "REWE MARKT" counts as one although
// it holds a blank.
std::string phrase(std::mt19937& rnd, unsigned maxWords)
{
    std::string t = word(rnd);
    for (unsigned k = rnd() % maxWords; k > 0; --k)
        t += separators[rnd() % (sizeof separators / sizeof *separators)] + word(rnd);
    return t;
}

// Every kind of term a rules file can hold, in random order: literal terms
// before and after patterns and template terms, negated, weighted, with line
// indexes, placeholders and modes that never match.
rf::term randomTerm(std::mt19937& rnd, int templateIds)
{
    // The draw below takes a remainder by 10, the number of entries here; both must change
    // together.
    static const int selectors[] = {sel::counterparty,     sel::counterparty_words,
                                    sel::purpose_text,     sel::purpose_words,
                                    sel::purpose_lines,    sel::counterparty_and_purpose,
                                    sel::counterparty_and_purpose_words, sel::second_text,
                                    sel::second_text_words, sel::account_data};
    rf::term t;
    // Two terms in three get weight 0, the rest 5 to 34. requiredLiterals_data expects no lookup
    // literals from a weighted term, so both sorts are needed here.
    t.weight = static_cast<std::uint8_t>(rnd() % 3 == 0 ? 5 + rnd() % 30 : 0);
    t.flags = rnd() % 8 == 0 ? 1 : 0;
    // Converted to int before the subtraction, since the engine's result is unsigned and would
    // wrap below zero. The range is -2 to 2.
    t.lineIndex = static_cast<std::int8_t>(rnd() % 6 == 0 ? static_cast<int>(rnd() % 5) - 2 : 0);
    t.selector = static_cast<std::uint8_t>(selectors[rnd() % 10]);
    // One term in five draws from the wider range 0 to 7, the others from 0 to 3. Some kinds below
    // replace this mode and the selector with ones that suit their type.
    t.mode = static_cast<std::uint8_t>(rnd() % 5 == 0 ? rnd() % 8 : rnd() % 4);
    // Out of 20 draws 12 give literal terms, 2 patterns, 2 amounts, 1 a date or licence number, 1
    // account data and 2 template terms. Literals prevail because they are what the index looks
    // rules up by.
    const unsigned kind = rnd() % 20;
    if (kind < 12) {
        t.typeCode = code::text;
        for (unsigned v = 1 + rnd() % 3; v > 0; --v) {
            std::string text = rnd() % 4 == 0 ? phrase(rnd, 3) : word(rnd);
            // The ordinary text is drawn first and then replaced, so about one value in 40 is a
            // placeholder, which the reader keeps apart from the literals.
            if (rnd() % 40 == 0)
                text = "@@KTO-EMPF@@";
            t.values.push_back(rf::value::ofText(text));
        }
    } else if (kind < 14) {
        t.typeCode = code::regular_expression;
        t.values.push_back(rf::value::ofText(".*" + word(rnd) + ".*"));
    } else if (kind < 16) {
        t.selector = sel::amount;
        t.typeCode = code::number;
        // Gives md::less or one of the three mode values that follow it, so this depends on the
        // order of the modes.
        t.mode = static_cast<std::uint8_t>(md::less + rnd() % 4);
        // Both bounds are drawn independently from -100 to 99, so the second can be lower than the
        // first. randomBookings uses amounts from -150.50 to 149.50, which fall on either side of
        // them.
        t.values.push_back(rf::value::ofText(std::to_string(static_cast<int>(rnd() % 200) - 100)));
        t.values.push_back(rf::value::ofText(std::to_string(static_cast<int>(rnd() % 200) - 100)));
    } else if (kind < 17) {
        t.typeCode = rnd() % 2 ? code::date : code::license_number;
        t.values.push_back(rf::value::ofText("X"));
    } else if (kind < 18) {
        t.selector = sel::account_data;
        t.typeCode = code::account_data;
        // Gives ";100" to ";102"; randomBookings numbers its accounts "DE100" to "DE102", so the
        // same three numbers turn up on both sides.
        t.values.push_back(rf::value::ofText(";" + std::to_string(100 + rnd() % 3)));
    } else {
        t.selector = sel::template_rule;
        t.mode = md::whole;
        t.typeCode = code::template_rule;
        // Stays within 1 to templateIds, the range randomRules draws its template rules' ids from.
        t.values.push_back(rf::value::ofText(std::to_string(1 + rnd() % templateIds)));
    }
    return t;
}

// Builds a whole rule set from one seed: main rules first, then template rules, groups and
// template lists. The order matters, since the groups pick their members from the first mainRules
// entries. mainRules must be above 0, because it is used as a divisor.
rf::definition randomRules(unsigned seed, int mainRules)
{
    std::mt19937 rnd(seed);
    const int templateIds = 5;
    rf::definition d;
    // Shared by main and template rules, so a template rule can hold template terms too, even one
    // that names its own id.
    const auto terms = [&](rf::rule& r) {
        for (unsigned k = 1 + rnd() % 4; k > 0; --k)
            r.terms.push_back(randomTerm(rnd, templateIds));
    };
    for (int i = 0; i < mainRules; ++i) {
        rf::rule r;
        r.first = rnd() % 5 == 0 ? 0 : AcGenerated::category(rnd);
        r.second = rnd() % 3 == 0 ? AcGenerated::category(rnd) : 0;
        r.third = rnd() % 4 == 0 ? AcGenerated::category(rnd) : 0;
        // A rule needs at least one category: the reader skips a rule whose ids are all 0, as the
        // rules reader's test for skipped records shows.
        if (!r.first && !r.second && !r.third)
            r.first = AcGenerated::category(rnd);
        r.baseScore = static_cast<std::uint8_t>(20 + rnd() % 90);
        r.final = rnd() % 12 == 0;
        // With three group numbers for about a sixth of the rules, many rules share one and
        // compete within it.
        r.exclusionGroup = rnd() % 6 == 0 ? 1 + rnd() % 3 : 0;
        terms(r);
        for (unsigned k = rnd() % 8 == 0 ? 1 + rnd() % 2 : 0; k > 0; --k)
            r.suppressed.push_back(static_cast<std::uint16_t>(1 + rnd() % (mainRules + 2)));
        d.rules.push_back(std::move(r));
    }
    // Fifteen rules share five template ids, so at least one id has three or more rules.
    for (int i = 0; i < 15; ++i) {
        rf::rule t;
        t.templateId = static_cast<std::uint32_t>(1 + rnd() % templateIds);
        t.baseScore = static_cast<std::uint8_t>(30 + rnd() % 60);
        terms(t);
        d.rules.push_back(std::move(t));
    }
    // Groups whose members are the categories rules actually give.
    for (int g = 0; g < 6; ++g) {
        rf::group grp;
        grp.id = AcGenerated::category(rnd);
        grp.bonus = static_cast<std::uint8_t>(rnd() % 10);
        // Index below mainRules, so a template rule is not picked. The category taken can be 0,
        // since about one main rule in five has no first one.
        for (int k = 0; k < 2; ++k)
            grp.members.push_back({d.rules[rnd() % mainRules].first, static_cast<std::uint8_t>(rnd() % 60)});
        d.groups.push_back(std::move(grp));
    }
    for (int l = 0; l < 2; ++l) {
        rf::template_list list;
        // The term starts without values; the loop gives it twelve, each with one to four rule
        // references. Texts and references may repeat, which the reader has to put in order.
        rf::term words = termOf(rnd() % 2 ? sel::counterparty_and_purpose_words : sel::purpose_words, md::whole, {});
        for (unsigned v = 0; v < 12; ++v) {
            std::vector<std::uint16_t> refs;
            for (unsigned k = 1 + rnd() % 4; k > 0; --k)
                refs.push_back(static_cast<std::uint16_t>(1 + rnd() % (mainRules + 2)));
            words.values.push_back(rf::value::ofText(rnd() % 4 == 0 ? word(rnd) + " " + word(rnd) : word(rnd), refs));
        }
        list.terms.push_back(std::move(words));
        d.templateLists.push_back(std::move(list));
    }
    return d;
}

// Makes bookings from the same vocabulary as the rules. One in four has no counterparty, one in
// three a second purpose line after "\r\n", and the category mask runs from 1 to 7.
std::vector<ac::booking> randomBookings(unsigned seed, int count)
{
    std::mt19937 rnd(seed);
    std::vector<ac::booking> out;
    for (int i = 0; i < count; ++i) {
        std::string purpose = phrase(rnd, 8);
        if (rnd() % 3 == 0)
            purpose += "\r\n" + phrase(rnd, 4);
        ac::booking b = bookingOf(rnd() % 4 == 0 ? std::string() : phrase(rnd, 3), purpose,
                                  std::to_string(static_cast<int>(rnd() % 300) - 150) + ".50",
                                  "DE" + std::to_string(100 + rnd() % 3), rnd() % 3 == 0 ? phrase(rnd, 3) : "");
        b.setCategoryMask(1 + rnd() % 7);
        out.push_back(std::move(b));
    }
    return out;
}

// Bookings made of the literals the shipped rules look for, so that most of
// them reach the rules' later terms.
std::vector<ac::booking> bookingsFromLiterals(const ac::manager& m, unsigned seed, int count)
{
    std::vector<std::string> literals;
    // A literal required by several rules enters the list several times and is drawn that much
    // more often.
    for (std::size_t i = 0; i < m.getRules().size(); ++i)
        for (const std::string& l : ac::required_literals(m.getRules()[i]))
            literals.push_back(l);
    std::mt19937 rnd(seed);
    // Falls back to "X" when no rule has a required literal, as the remainder by an empty list's
    // size would divide by zero.
    const auto pick = [&] { return literals.empty() ? std::string("X") : literals[rnd() % literals.size()]; };
    std::vector<ac::booking> out;
    for (int i = 0; i < count; ++i) {
        const std::string purpose = "SVWZ+" + pick() + " " + word(rnd) + (rnd() % 2 ? "\n" : " ") + pick();
        ac::booking b = bookingOf(rnd() % 3 == 0 ? std::string() : pick(), purpose,
                                  std::to_string(static_cast<int>(rnd() % 4000) - 2000) + ".00");
        b.setCategoryMask(rnd() % 4 == 0 ? 1 + rnd() % 7 : 7);
        out.push_back(std::move(b));
    }
    return out;
}

// Turns a result into one string, so that a single comparison covers category, score, text, used
// flag and split parts, and a mismatch can be printed. The id has to stay in front: compareRoads
// reads it from there.
QString describe(const ac::categorization_result& r)
{
    QString t = QStringLiteral("%1/%2/%3/%4").arg(r.category.getId()).arg(r.category.getValue())
                    .arg(QString::fromStdString(r.category.getText())).arg(r.category.isUsed());
    for (const ac::split_part& p : r.parts)
        t += QStringLiteral(" [%1|%2|%3]").arg(QString::fromStdString(p.getText()),
                                               QString::fromStdString(p.getAmountText()))
                 .arg(p.getCategoryId());
    return t;
}

// Files every booking through the index and through the walk over all rules,
// with and without split requests; the first difference is reported. Answers
// how many bookings got a category.
int compareRoads(const std::string& bytes, const std::vector<ac::booking>& list, QString& difference)
{
    // Two managers, each loaded from the same bytes, so that nothing one of them builds or
    // remembers can reach the other.
    ac::manager indexed, walk;
    if (loadInto(indexed, bytes) != 0 || loadInto(walk, bytes) != 0) {
        difference = QStringLiteral("rules not loaded");
        return -1;
    }
    walk.setIndexed(false);
    int filed = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Every fifth booking, starting with the first, also asks for split parts. A list of one
        // booking is therefore compared with a split request.
        const std::uint32_t split = i % 5 == 0 ? 3 : 0;
        const QString a = describe(indexed.categorize(list[i], split));
        const QString b = describe(walk.categorize(list[i], split));
        if (a != b) {
            difference = QStringLiteral("booking %1: indexed %2, walk %3").arg(i).arg(a, b);
            return -1;
        }
        // Judged by the leading id: "2010256/45/..." counts as filed, "0/..." (no category) and
        // "-1/..." do not.
        filed += a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1String("0/")) ? 0 : 1;
    }
    return filed;
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data.
class RuleIndexTest : public QObject {
    Q_OBJECT

private slots:
    void generatedSetAgreesWithWalk()
    {
        std::vector<ac::booking> list = AcGenerated::bookings(10000, 5000);
        // Masks every third booking with a value from 1 to 7: index 0 gets 1, index 3 gets 4,
        // index 6 gets 7, index 9 gets 3. As 3 and 7 share no factor, each value occurs.
        for (std::size_t i = 0; i < list.size(); i += 3)
            list[i].setCategoryMask(1 + i % 7);
        QString difference;
        const int filed = compareRoads(rf::write(AcGenerated::generated(5000)), list, difference);
        // Checked before the count, because -1 means a difference or a failed load and the text
        // says which.
        QVERIFY2(filed >= 0, qPrintable(difference));
        QVERIFY(filed > 5000); // the comparison saw categories, not only misses
    }

    void shippedSetAgreesWithWalk()
    {
        QByteArray shipped;
        QVERIFY(KLT::global::kx_loadDBResource("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", shipped));
        // Serves only to read the literals out of the shipped rules; compareRoads loads its own
        // managers.
        ac::manager m;
        QCOMPARE(loadInto(m, shipped.toStdString()), 0);
        std::vector<ac::booking> list = bookingsFromLiterals(m, 11, 4000);
        const std::vector<ac::booking> sepa = AcGenerated::bookings(2000, 5000);
        list.insert(list.end(), sepa.begin(), sepa.end());
        QString difference;
        const int filed = compareRoads(shipped.toStdString(), list, difference);
        QVERIFY2(filed >= 0, qPrintable(difference));
        QVERIFY(filed > 1000);
    }

    void randomRulesAgreeWithWalk_data()
    {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void randomRulesAgreeWithWalk()
    {
        QFETCH(unsigned, seed);
        QString difference;
        const int filed = compareRoads(rf::write(randomRules(seed, 300)), randomBookings(seed, 1500), difference);
        QVERIFY2(filed >= 0, qPrintable(difference));
        // Random rules promise no particular hit rate, so one filed booking is enough to show that
        // the seed compared more than misses.
        QVERIFY(filed > 0);
    }

    // Which literals a rule is looked up by: only a mandatory, plain literal
    // term reached without patterns or template terms before it.
    // The index is built when a booking first needs it (or when asked), for
    // the rules read last; a read drops the index of the rules before.
    void indexBuiltWhenFirstNeeded()
    {
        ac::manager m;
        QCOMPARE(loadInto(m, AcGenerated::generated(400)), 0);
        QCOMPARE(m.indexStatistics().rules, std::size_t(0));
        const std::vector<ac::booking> list = AcGenerated::bookings(20, 3);
        m.categorize(list.front());
        QCOMPARE(m.indexStatistics().rules, m.ruleCount());
        QVERIFY(m.indexStatistics().byLiteral > 0);

        // The second read goes into the same manager, whose index for 400 rules must be gone
        // before the new one with 100 is asked for.
        QCOMPARE(loadInto(m, AcGenerated::generated(100)), 0);
        QCOMPARE(m.indexStatistics().rules, std::size_t(0));
        m.buildIndex();
        QCOMPARE(m.indexStatistics().rules, std::size_t(100));

        // The walk alone never builds it.
        ac::manager walk;
        QCOMPARE(loadInto(walk, AcGenerated::generated(100)), 0);
        walk.setIndexed(false);
        for (const ac::booking& b : list)
            walk.categorize(b);
        QCOMPARE(walk.indexStatistics().rules, std::size_t(0));
    }

    // Each row gives the terms of one rule and the literals expected for it. An empty list means
    // the rule has no literal whose absence would rule it out.
    void requiredLiterals_data()
    {
        QTest::addColumn<std::vector<rf::term>>("terms");
        QTest::addColumn<QStringList>("literals");
        const rf::term inside = termOf(sel::purpose_text, md::inside, {"MIETE", "PACHT"});
        // "REWE MARKT" is looked up by MARKT, five letters against four; EDEKA is a single word
        // and stays whole.
        const rf::term phrase = termOf(sel::purpose_words, md::whole, {"REWE MARKT", "EDEKA"});
        const rf::term amount = termOf(sel::amount, md::less, {"0"}, 0, code::number);
        const rf::term regex = termOf(sel::purpose_text, md::whole, {".*X.*"}, 0, code::regular_expression);
        QTest::newRow("literal term") << std::vector<rf::term>{inside} << QStringList{"MIETE", "PACHT"};
        QTest::newRow("phrase by its longest word") << std::vector<rf::term>{phrase} << QStringList{"MARKT", "EDEKA"};
        QTest::newRow("after a number term") << std::vector<rf::term>{amount, inside} << QStringList{"MIETE", "PACHT"};
        QTest::newRow("longer literals preferred")
            << std::vector<rf::term>{termOf(sel::purpose_text, md::inside, {"AB"}), inside}
            << QStringList{"MIETE", "PACHT"};
        QTest::newRow("after a pattern") << std::vector<rf::term>{regex, inside} << QStringList{};
        QTest::newRow("after a template term")
            << std::vector<rf::term>{templateTerm({"1"}), inside} << QStringList{};
        QTest::newRow("before a template term")
            << std::vector<rf::term>{inside, templateTerm({"1"})} << QStringList{"MIETE", "PACHT"};
        QTest::newRow("weighted") << std::vector<rf::term>{termOf(sel::purpose_text, md::inside, {"MIETE"}, 10)}
                                  << QStringList{};
        // A negated term holds when its literal is absent, so the literal cannot be a condition
        // for looking at the rule.
        QTest::newRow("negated")
            << std::vector<rf::term>{termOf(sel::purpose_text, md::inside, {"MIETE"}, 0, code::text, true)}
            << QStringList{};
        QTest::newRow("placeholder")
            << std::vector<rf::term>{termOf(sel::purpose_text, md::inside, {"@@KTO-EMPF@@"})} << QStringList{};
        QTest::newRow("comparison mode") << std::vector<rf::term>{termOf(sel::purpose_text, md::less, {"MIETE"})}
                                         << QStringList{};
        QTest::newRow("account input") << std::vector<rf::term>{termOf(sel::account_data, md::whole, {"MIETE"})}
                                       << QStringList{};
    }

    void requiredLiterals()
    {
        QFETCH(std::vector<rf::term>, terms);
        QFETCH(QStringList, literals);
        rf::definition d;
        // The rule takes the way through writer and reader, so the literals are derived from terms
        // as the manager holds them. Their order is compared too.
        d.rules.push_back(ruleOf(1010000, 50, terms));
        ac::manager m;
        QCOMPARE(loadInto(m, d), 0);
        QStringList got;
        for (const std::string& l : ac::required_literals(m.getRules()[0]))
            got << QString::fromStdString(l);
        QCOMPARE(got, literals);
    }

    // Every occurrence the matcher reports is one that find() sees, and none
    // is missed: nested, overlapping and repeated literals on random texts.
    void literalMatcherFindsWhatFindFinds()
    {
        std::mt19937 rnd(3);
        for (int round = 0; round < 40; ++round) {
            ac::literal_matcher matcher;
            std::vector<std::string> literals;
            for (int k = 0; k < 30; ++k) {
                std::string l;
                // Literals of one to five characters from an alphabet of four overlap and contain
                // one another often. The byte 0xC3 is negative where char is signed, which tests
                // its use as an index.
                for (unsigned n = 1 + rnd() % 5; n > 0; --n)
                    l += static_cast<char>("AB\xC3\n"[rnd() % 4]);
                // A new literal gets the next free id, equal to the list's size; a repeated one
                // gets an earlier id and is not stored again. That keeps id and position in the
                // list the same, which the checks below depend on.
                if (matcher.add(l) == literals.size())
                    literals.push_back(l);
            }
            matcher.build();
            std::string text;
            // The length is 0 to 59, so empty texts occur. "C" appears in no literal and
            // interrupts matches.
            for (unsigned n = rnd() % 60; n > 0; --n)
                text += static_cast<char>("AB\xC3\nC"[rnd() % 5]);
            std::vector<std::uint32_t> seen(literals.size(), 0);
            std::vector<bool> found(literals.size(), false);
            matcher.scan(text.data(), text.size(), seen, 1, [&](std::uint32_t id) {
                // A literal may be reported once per scan, however often it occurs. The macro
                // returns from the lambda only; the test is still recorded as failed.
                QVERIFY(!found[id]);
                found[id] = true;
            });
            for (std::size_t k = 0; k < literals.size(); ++k)
                QVERIFY2(found[k] == (text.find(literals[k]) != std::string::npos),
                         qPrintable(QStringLiteral("round %1 literal %2").arg(round).arg(k)));
        }
    }

    // A 1 MiB purpose goes through the index (and every rule it names) to a
    // result, the same as the walk's with the shipped rules.
    void megabyteTextEndsWithResult()
    {
        std::string text = "MIETE KINDERGELD GMBH ";
        while (text.size() < 1024 * 1024)
            text += "SEPA-UEBERWEISUNG EREF+2024-000123 MREF+XY SVWZ+RECHNUNG KW12 W7 ";
        const ac::booking b = purposeBooking(text, "-700.00");

        ac::manager generated;
        QCOMPARE(loadInto(generated, AcGenerated::generated(5000)), 0);
        // An id of 0 would pass too: what counts is that the call ends with a result and not with
        // -1.
        QVERIFY(generated.categorize(b).getId() >= 0);

        QByteArray shipped;
        QVERIFY(KLT::global::kx_loadDBResource("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", shipped));
        QString difference;
        QVERIFY2(compareRoads(shipped.toStdString(), {b}, difference) >= 0, qPrintable(difference));
    }
};

// The moc output is included here because the class with Q_OBJECT is defined in a source file.
QUON_TEST(RuleIndexTest)
#include "tst_ruleindex.moc"

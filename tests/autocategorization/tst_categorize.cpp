#include "rulesfixture.h"

#include <tests/support/testmain.h>

using namespace AcFixture;

// Scoring of a booking by the main rules, the groups and the depth tie-break.
class TestCategorize : public QObject {
    Q_OBJECT
private slots:
    void scoring_data();
    void scoring();
    void emptyPurposeUsesCounterparty();
    void ruleLogLines();
    void termErrorGivesMinusOneAndLogs();
    void cashWithdrawalSplitsAfterCategory();
};

void TestCategorize::scoring_data()
{
    QTest::addColumn<rf::definition>("rules");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("value");

    const auto def = [](std::vector<rf::rule> rules, std::vector<rf::group> groups = {}) {
        rf::definition d;
        d.rules = std::move(rules);
        d.groups = std::move(groups);
        return d;
    };
    // Every rule below matches the booking "MIETE MAI"; its base score is its
    // value. The optional term that never matches lifts the maximum score above
    // the value, so pruning by the best value so far does not hide a rule.
    const auto r = [](std::uint32_t cat, int base, bool final = false, std::uint32_t excl = 0) {
        return ruleOf(cat, base, {purposeHas("MIETE"), purposeHas("NICHTDA", 20)}, final, excl);
    };

    QTest::newRow("final rule first") << def({r(2010256, 90), r(2010512, 40, true)}) << 7 << 2010512 << 40;
    QTest::newRow("final rule that fails") << def({r(2010256, 90), ruleOf(2010512, 40, {purposeHas("XYZ")}, true)})
                                           << 7 << 2010256 << 90;
    QTest::newRow("60 against 70") << def({r(2010256, 60), r(2010512, 70)}) << 7 << 2010512 << 70;
    QTest::newRow("70 against 70, deeper wins") << def({r(2010000, 70), r(2010272, 70), r(2010256, 70)}) << 7
                                                << 2010272 << 70;
    QTest::newRow("70 against 70, same depth, earlier wins") << def({r(2010256, 70), r(2010512, 70)}) << 7
                                                             << 2010256 << 70;
    QTest::newRow("101 returns at once") << def({r(2010256, 95), r(2010512, 101), r(2010768, 120)}) << 7 << 2010512
                                         << 101;
    QTest::newRow("exclusion after 81") << def({r(2010256, 81, false, 5), r(2010512, 90, false, 5)}) << 7 << 2010256
                                        << 81;
    QTest::newRow("exclusion stays open at 80") << def({r(2010256, 80, false, 5), r(2010512, 90, false, 5)}) << 7
                                                << 2010512 << 90;
    QTest::newRow("group with its bonus") << def({r(2020256, 60), r(2020512, 40), r(2030256, 90)},
                                                 {groupOf(2020000, 5, {{2020256, 50}, {2020512, 30}})})
                                          << 7 << 2020000 << 105;
    QTest::newRow("group member below its minimum")
        << def({r(2020256, 60), r(2020512, 20)}, {groupOf(2020000, 5, {{2020256, 50}, {2020512, 30}})}) << 7
        << 2020256 << 60;
    // Without the group, the 40 would be pruned behind the 60; a member is always evaluated.
    QTest::newRow("group member evaluated below the best")
        << def({r(2020256, 60), ruleOf(2020512, 40, {purposeHas("MIETE")})}, {groupOf(2020000, 0, {{2020256, 50}, {2020512, 30}})}) << 7
        << 2020000 << 100;
    QTest::newRow("group of id 0 absorbs all") << def({r(2020256, 60), r(2020512, 40)},
                                                      {groupOf(0, 5, {{2020256, 50}, {2020512, 30}})})
                                               << 7 << 0 << 0;
    QTest::newRow("mask 0") << def({r(2010256, 60)}) << 0 << 0 << 0;
    QTest::newRow("no match") << def({ruleOf(2010256, 60, {purposeHas("STROM")})}) << 7 << 0 << 0;
    QTest::newRow("no rules") << def({}) << 7 << -1 << 0;

    // A rule that matches switches off the rules its list names (in any
    // order, repeated, or beyond the list), so their higher scores never count.
    const auto suppressing = [&](std::vector<std::uint16_t> list) {
        rf::rule first = r(2010256, 60);
        first.suppressed = std::move(list);
        return first;
    };
    QTest::newRow("suppressed rule left out")
        << def({suppressing({3, 2, 3, 0, 900}), r(2010512, 90), r(2010768, 95), r(2011024, 70)}) << 7 << 2011024
        << 70;
    QTest::newRow("suppressing itself and an earlier rule changes nothing before it")
        << def({r(2010512, 65), suppressing({2, 1})}) << 7 << 2010512 << 65;
    QTest::newRow("suppressing rule that fails suppresses nothing")
        << def({[&] {
                    rf::rule fails = ruleOf(2010256, 60, {purposeHas("STROM")});
                    fails.suppressed = {2};
                    return fails;
                }(),
                r(2010512, 90)})
        << 7 << 2010512 << 90;

    rf::rule three = r(2010256, 100);
    three.second = 2010512;
    three.third = 2010768;
    QTest::newRow("mask 3: primary at full score") << def({three}) << 3 << 2010256 << 100;
    QTest::newRow("mask 1 alone: second category") << def({three}) << 1 << 2010512 << 100;
    QTest::newRow("mask 5: second category at 1.0") << def({three}) << 5 << 2010512 << 100;
    QTest::newRow("mask 4: third at full score") << def({three}) << 4 << 2010768 << 100;
    rf::rule secondOnly = three;
    secondOnly.first = 0;
    QTest::newRow("mask 3 without primary: second at 0.9") << def({secondOnly}) << 3 << 2010512 << 90;
    rf::rule thirdOnly = secondOnly;
    thirdOnly.second = 0;
    QTest::newRow("mask 6 without primary and second: third at 0.9") << def({thirdOnly}) << 6 << 2010768 << 90;
}

void TestCategorize::scoring()
{
    QFETCH(rf::definition, rules);
    QFETCH(int, mask);
    QFETCH(int, category);
    QFETCH(int, value);
    // The indexed walk and the linear walk over every rule answer alike.
    for (const bool indexed : {true, false}) {
        ac::manager m;
        m.setIndexed(indexed);
        QCOMPARE(loadInto(m, rules), 0);
        const ac::category_result c = m.categorize(purposeBooking("MIETE MAI", "-800.00", static_cast<std::uint32_t>(mask)));
        QCOMPARE(c.getId(), category);
        QCOMPARE(static_cast<int>(c.getValue()), value);
    }
}

void TestCategorize::emptyPurposeUsesCounterparty()
{
    rf::definition d;
    d.rules = {ruleOf(2030256, 80, {purposeHas("KINDERHILFE")})};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    // The counterparty stands in for the empty purpose in the second round.
    QCOMPARE(m.categorize(bookingOf("Kinderhilfe e.V.", "")).getId(), 2030256);
    QCOMPARE(m.categorize(bookingOf("Sportverein", "")).getId(), 0);
}

void TestCategorize::ruleLogLines()
{
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {purposeHas("MIETE"), purposeHas("MAI", 10)}), ruleOf(2010512, 70, {purposeHas("MIETE")})};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    m.setLogLevelDebug();
    m.setLogToBuffer(true);
    m.getLogger()->setWithHeader(false);
    QCOMPARE(m.categorize(purposeBooking("MIETE MAI")).getId(), 2010256);
    const QString log = QString::fromStdString(m.getLogBuffer());
    QVERIFY2(log.contains("RULE_LOGGING: 1;0;2010256;0;0;1;0;\n\n"), qPrintable(log));
    QVERIFY2(log.contains("RULE_LOGGING: 0;0;2010256;0;0;1;0;\n\n"), qPrintable(log));
}

void TestCategorize::termErrorGivesMinusOneAndLogs()
{
    // A pattern that cannot be compiled is an import error: no rules, -1 for every booking.
    rf::definition d;
    d.rules = {ruleOf(2010256, 60, {termOf(ac::selector::purpose_text, ac::mode::whole, {"(UNCLOSED"}, 0,
                                           ac::term_code::regular_expression)})};
    ac::manager m;
    m.setLogLevelError();
    m.setLogToBuffer(true);
    QCOMPARE(loadInto(m, d), -2);
    QVERIFY(QString::fromStdString(m.getLogBuffer()).contains("Error while importing categorization rules"));
    QCOMPARE(m.categorize(purposeBooking("MIETE")).getId(), -1);
}

void TestCategorize::cashWithdrawalSplitsAfterCategory()
{
    rf::definition d;
    d.rules = {ruleOf(2080256, 80, {termOf(ac::selector::counterparty, ac::mode::starts, {"AUSZAHLUNG"})})};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    const ac::booking b = bookingOf("Auszahlung mit Kundenentgelt", "GAA 1\nBERLIN\nENTGELT 2,50EUR\nX", "-102.50");
    QCOMPARE(m.categorize(b).getId(), 2080256); // the entry's way: no split
    const ac::categorization_result r = m.categorize(b, 2);
    QCOMPARE(r.category.getId(), 1);
    QCOMPARE(r.category.getValue(), 100u);
    QCOMPARE(r.parts.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(r.parts[0].getAmountText()), QString("-100"));
    QCOMPARE(r.parts[0].getCategoryId(), 2080256u);
    QCOMPARE(QString::fromStdString(r.parts[1].getAmountText()), QString("-2.50"));
    QCOMPARE(r.parts[1].getCategoryId(), 2060768u);
}

QUON_TEST(TestCategorize)
#include "tst_categorize.moc"

/*
 * Builds rule definitions in memory, loads them into an ac::manager and compares the score
 * categorize returns for a booking with a value worked out by hand. Lists from templateRuleOf
 * supply inner scores, and a rule from ruleOf refers to them by id through templateTerm. Loading
 * must report 0 before a booking is tried. The manager is local to the test function, so nothing
 * kept for one data row reaches the next.
 */
#include "rulesfixture.h"

#include <tests/support/testmain.h>

using namespace AcFixture;

// Template-rule terms: best score of the named lists, the cache per booking,
// self reference and cycles, and the rule set's lifetime.
class TestTemplateRule : public QObject {
    Q_OBJECT
private slots:
    void score_data();
    void score();
    void selfReferenceEnds_data();
    void selfReferenceEnds();
    void chainOfLists_data();
    void chainOfLists();
    void cacheIgnoresCallersBound();
    void ruleSetFreedWithManager();
};

void TestTemplateRule::score_data()
{
    QTest::addColumn<rf::definition>("rules");
    QTest::addColumn<int>("value");

    const auto lists = [] {
        // Against the booking MIETE MAI, list 7 gives 60 and list 8 gives 90. List 9 holds two
        // rules; STROM is absent, so its 80 cannot apply and 50 is left.
        return std::vector<rf::rule>{templateRuleOf(7, 60, {purposeHas("MIETE")}),
                                     templateRuleOf(8, 90, {purposeHas("MIETE")}),
                                     templateRuleOf(9, 50, {purposeHas("MIETE")}),
                                     templateRuleOf(9, 80, {purposeHas("STROM")})};
    };
    const auto with = [&](rf::rule main) {
        rf::definition d;
        d.rules = lists();
        d.rules.push_back(std::move(main));
        return d;
    };
    // 81 * 50 / 100 is 40.5, and the expected 41 pins rounding up at the half; cutting off would
    // give 40.
    QTest::newRow("mandatory term returning 50 halves the score") << with(ruleOf(2010256, 81, {templateTerm({"9"})}))
                                                                 << 41;
    QTest::newRow("best of two lists") << with(ruleOf(2010256, 100, {templateTerm({"7", "8"})})) << 90;
    // The rule's own 40 stays and 55 is added, giving 95; a mandatory term would scale the 40
    // instead.
    QTest::newRow("optional term adds the mean of weight and score")
        << with(ruleOf(2010256, 40, {purposeHas("MIETE"), templateTerm({"8"}, 20)})) << 40 + (20 + 90) / 2;
    QTest::newRow("unknown id: mandatory term fails") << with(ruleOf(2010256, 100, {templateTerm({"99"})})) << 0;
    QTest::newRow("unknown id is skipped") << with(ruleOf(2010256, 100, {templateTerm({"99", "7"})})) << 60;
    // List 8 would raise the result to 90, so 60 shows that ids behind the X are not read.
    QTest::newRow("not a number ends the term") << with(ruleOf(2010256, 100, {templateTerm({"7", "X", "8"})}))
                                                << 60;
    // Mandatory terms multiply: 100 becomes 90, then 90 percent of 90 is 81.
    QTest::newRow("same list in two rules, cached")
        << with(ruleOf(2010256, 100, {templateTerm({"8"}), templateTerm({"8"})})) << 81;
}

void TestTemplateRule::score()
{
    QFETCH(rf::definition, rules);
    ac::manager m;
    QCOMPARE(loadInto(m, rules), 0);
    QTEST(static_cast<int>(m.categorize(purposeBooking("MIETE MAI")).getValue()), "value");
}

void TestTemplateRule::selfReferenceEnds_data()
{
    QTest::addColumn<rf::definition>("rules");
    QTest::addColumn<int>("value");
    rf::definition self;
    self.rules = {templateRuleOf(7, 50, {purposeHas("MIETE"), templateTerm({"7"}, 20)}),
                  ruleOf(2010256, 100, {templateTerm({"7"})})};
    // The inner look-up finds list 7 in progress and adds nothing: 50.
    QTest::newRow("list names itself") << self << 50;
    rf::definition cycle;
    cycle.rules = {templateRuleOf(7, 40, {purposeHas("MIETE"), templateTerm({"8"}, 20)}),
                   templateRuleOf(8, 60, {purposeHas("MIETE"), templateTerm({"7"})}),
                   ruleOf(2010256, 100, {templateTerm({"7"})})};
    // 8 meets 7 in progress and fails; 7 stays at its base 40.
    QTest::newRow("cycle of two lists") << cycle << 40;
}

void TestTemplateRule::selfReferenceEnds()
{
    QFETCH(rf::definition, rules);
    ac::manager m;
    QCOMPARE(loadInto(m, rules), 0);
    QTEST(static_cast<int>(m.categorize(purposeBooking("MIETE")).getValue()), "value");
    // A second booking starts again from a clean state.
    QTEST(static_cast<int>(m.categorize(purposeBooking("MIETE")).getValue()), "value");
}

void TestTemplateRule::chainOfLists_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("value");
    QTest::newRow("ten lists resolve") << 10 << 100;
    // Far beyond any real rule set: ends without using up the stack.
    QTest::newRow("5000 lists end") << 5000 << 0;
}

void TestTemplateRule::chainOfLists()
{
    QFETCH(int, length);
    rf::definition d;
    // Lists before the last only pass on to the next number; the last one alone looks at the
    // booking. With all weights at 100 the score arrives unchanged, so the result is 100 if the
    // chain is followed to its end.
    for (int k = 1; k < length; ++k)
        d.rules.push_back(templateRuleOf(static_cast<std::uint32_t>(k), 100, {templateTerm({QString::number(k + 1)})}));
    d.rules.push_back(templateRuleOf(static_cast<std::uint32_t>(length), 100, {purposeHas("MIETE")}));
    d.rules.push_back(ruleOf(2010256, 100, {templateTerm({"1"})}));
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    QTEST(static_cast<int>(m.categorize(purposeBooking("MIETE")).getValue()), "value");
}

void TestTemplateRule::cacheIgnoresCallersBound()
{
    // Rule A evaluates list 9 (80) first and then list 7 with a bound of 80;
    // list 7's one rule scores 50. Caching "no match" under that bound would
    // make rule B fail; B must get 50 percent of 200.
    rf::definition d;
    d.rules = {templateRuleOf(9, 80, {purposeHas("MIETE")}), templateRuleOf(7, 50, {purposeHas("MIETE")}),
               ruleOf(2010256, 10, {templateTerm({"9", "7"}, 10)}), ruleOf(2010512, 200, {templateTerm({"7"})})};
    ac::manager m;
    QCOMPARE(loadInto(m, d), 0);
    // A scores 10 + (10 + 80) / 2 = 55 and B 200 * 50 / 100 = 100, so B wins. If B failed, A's id
    // would come back with 55.
    const ac::category_result r = m.categorize(purposeBooking("MIETE"));
    QCOMPARE(r.getId(), 2010512);
    QCOMPARE(r.getValue(), 100u);
}

void TestTemplateRule::ruleSetFreedWithManager()
{
    rf::definition d;
    d.rules = {templateRuleOf(7, 50, {purposeHas("MIETE"), templateTerm({"7"}, 20)}),
               ruleOf(2010256, 100, {templateTerm({"7"})})};
    // Weak pointers watch the map and the self-referring term without keeping them alive. If that
    // term owned the map strongly, the two would hold each other and outlive the manager.
    std::weak_ptr<ac::template_rule_map> map;
    std::weak_ptr<ac::terms::base> term;
    {
        ac::manager m;
        QCOMPARE(loadInto(m, d), 0);
        map = m.getTemplateRules();
        term = (*m.getTemplateRules()->at(7))[0].getTerms()[1];
        // An empty weak pointer also counts as expired, so without this check the two below could
        // pass for nothing.
        QVERIFY(!map.expired());
    }
    QVERIFY(map.expired());
    QVERIFY(term.expired());
}

QUON_TEST(TestTemplateRule)
#include "tst_templaterule.moc"

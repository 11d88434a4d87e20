/*
 * Checks the term that compares a numeric booking field with a list of values, and the parser that
 * turns decimal text into a double. Each comparison row builds a term and its inputs from the
 * columns and counts a score of 100 as a match; the amount arrives as text, the info number as an
 * integer. The last test sets the template-list flag, under which the term gathers the references
 * of matching values instead of scoring.
 */
#include "termfixture.h"

#include <autocategorization/constants.h>
#include <autocategorization/number_terms.h>
#include <tests/support/testmain.h>

using namespace AcFixture;

// Number terms against the amount and the numeric booking fields.
class TestNumberTerms : public QObject {
    Q_OBJECT
private slots:
    void compare_data();
    void compare();
    void parseNumber_data();
    void parseNumber();
    void templateListCollectsReferences();
};

void TestNumberTerms::compare_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("infoNumber");
    QTest::addColumn<bool>("matches");

    const int amount = ac::selector::amount, info = ac::selector::info_number;
    // The modes are passed as plain integers; in these rows 4 is less, 5 greater, 6 between and 7
    // equal.
    QTest::newRow("greater: 100.01 > 100") << amount << 5 << QStringList{"100"} << "100.01" << 100 << true;
    QTest::newRow("greater: 100 not > 100") << amount << 5 << QStringList{"100"} << "100" << 100 << false;
    // -20 is below 0 but not below -50, so the row shows that a hit on the first value is enough.
    QTest::newRow("less: first value decides") << amount << 4 << QStringList{"0", "-50"} << "-20" << 100 << true;
    // The bounds may come with the larger one first. Both are exclusive, and a single value forms
    // no interval, so it matches nothing.
    QTest::newRow("between 500 and 100: 250") << amount << 6 << QStringList{"500", "100"} << "250" << 100 << true;
    QTest::newRow("between: bound 100 excluded") << amount << 6 << QStringList{"500", "100"} << "100" << 100 << false;
    QTest::newRow("between: bound 500 excluded") << amount << 6 << QStringList{"500", "100"} << "500" << 100 << false;
    QTest::newRow("between: one value") << amount << 6 << QStringList{"500"} << "250" << 100 << false;
    // Equality is numeric, not textual: 1234.50 equals 1234.5, while 1234.05 does not.
    QTest::newRow("equal: 1234.50 = 1234.5") << amount << 7 << QStringList{"1234.5"} << "1234.50" << 100 << true;
    QTest::newRow("equal: 1234.05 != 1234.5") << amount << 7 << QStringList{"1234.5"} << "1234.05" << 100 << false;
    // One equal value in the list suffices: -12 fails, and -40.1 then equals -40.10.
    QTest::newRow("equal: negative amount") << amount << 7 << QStringList{"-12", "-40.1"} << "-40.10" << 100 << true;
    // The amount is empty here, so the result can come from the info number alone.
    QTest::newRow("equal on info number 100") << info << 7 << QStringList{"100"} << "" << 100 << true;
    QTest::newRow("equal on info number 103") << info << 7 << QStringList{"100"} << "" << 103 << false;
    // Taken as a decimal comma, 100,01 would exceed 100, and so would 100.01 if the leading blank
    // of the next row were skipped. Expecting false therefore shows that both texts are rejected.
    QTest::newRow("comma is no number") << amount << 5 << QStringList{"100"} << "100,01" << 100 << false;
    QTest::newRow("blank is no number") << amount << 5 << QStringList{"100"} << " 100.01" << 100 << false;
    QTest::newRow("text modes never match") << amount << 2 << QStringList{"100"} << "100" << 100 << false;
}

void TestNumberTerms::compare()
{
    QFETCH(int, selector);
    QFETCH(int, mode);
    QFETCH(QStringList, values);
    QFETCH(QString, amount);
    QFETCH(int, infoNumber);
    // The qualified name is needed because the local list called values, declared by QFETCH, hides
    // the fixture function of the same name.
    const auto term = std::make_shared<ac::terms::number>(selector, mode, ac::term_code::number, 0, 0, 0,
                                                          AcFixture::values(values), ac::terms::value_list{});
    ac::inputs in = inputsOf("", "", "", amount.toStdString());
    in.infoNumber = static_cast<std::uint32_t>(infoNumber);
    ac::terms::term_match match;
    // QTEST fetches the expected value from the named column itself, so that column has no QFETCH
    // above.
    QTEST(term->evaluate(in, match) == 100, "matches");
}

void TestNumberTerms::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("signed decimal") << "-12.50" << true << -12.5;
    QTest::newRow("plus sign") << "+3.5" << true << 3.5;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    // The 0.0 in the failing rows is a filler that is not compared.
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("comma") << "12,5" << false << 0.0;
    QTest::newRow("trailing text") << "12EUR" << false << 0.0;
    // The C library's strtod accepts this word as infinity, so the parser has to refuse it
    // explicitly or use a stricter grammar.
    QTest::newRow("infinity word") << "inf" << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
}

void TestNumberTerms::parseNumber()
{
    QFETCH(QString, text);
    double v = 0;
    QFETCH(bool, ok);
    QCOMPARE(ac::parse_number(text.toStdString(), v), ok);
    // The out parameter is judged after a success only; nothing is promised about it after a
    // failure.
    if (ok)
        QTEST(v, "value");
}

void TestNumberTerms::templateListCollectsReferences()
{
    // The amount 200 exceeds 100 and 50 but not 500, so the references 1 and 3 are collected.
    // Evaluation must therefore go on past the first matching value.
    ac::terms::value_list values{ac::terms::term_value("100", {1}), ac::terms::term_value("500", {2}),
                                 ac::terms::term_value("50", {3})};
    const auto term = std::make_shared<ac::terms::number>(ac::selector::amount, ac::mode::greater,
                                                          ac::term_code::number, 0, 0, 0, values,
                                                          ac::terms::value_list{});
    term->setTemplateListFlag(true);
    ac::terms::term_match match;
    QCOMPARE(term->evaluate(inputsOf("", "", "", "200"), match), 0u); // collects, never matches itself
    QCOMPARE(match.references, (std::set<std::uint32_t>{1, 3}));
}

QUON_TEST(TestNumberTerms)
#include "tst_numberterms.moc"

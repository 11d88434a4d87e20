/*
 * Checks the scoring of text and regular-expression terms on literal counterparty and purpose
 * strings: a hit gives 100 and a miss 0. For the table-driven tests, each data row names a
 * selector, the match settings and the input. The test function builds the term with the fixture's
 * helper, evaluates it once per term_match and compares the score. The template list case reads
 * its result from the references collected in the term_match instead, because its score stays 0. A
 * pattern that cannot be compiled has to fail while the term is built, before any evaluation.
 */
#include "termfixture.h"

#include <autocategorization/constants.h>
#include <autocategorization/text_terms.h>
#include <tests/support/testmain.h>

using namespace AcFixture;
namespace sel = autocategorization_manager::selector;
namespace md = autocategorization_manager::mode;

class TextTermsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with textTerm() through the _data suffix and calls that function once per
    // row. Column names and types must agree with the QFETCH lines there, or the fetch fails at
    // run time.
    void textTerm_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<uint>("expected");
        // The phrase begins at word index 1, after ZAHLUNG, so the search has to try later start
        // words and not just the first.
        QTest::newRow("phrase at start 1") << int(sel::purpose_words) << int(md::whole)
                                           << QStringList{"KFZ STEUER"} << "ZAHLUNG KFZ STEUER" << 100u;
        // As plain text KFZ STEUER is contained in KFZ STEUERN. The score is 0 because the word
        // selector compares complete words.
        QTest::newRow("phrase with a longer word") << int(sel::purpose_words) << int(md::whole)
                                                   << QStringList{"KFZ STEUER"} << "KFZ STEUERN" << 0u;
        // KFZ matches the last input word, but no word is left for STEUER. The comparison must end
        // there as a miss without reading on.
        QTest::newRow("phrase past the end") << int(sel::purpose_words) << int(md::whole)
                                             << QStringList{"KFZ STEUER"} << "ZAHLUNG KFZ" << 0u;
        // The first value, GIRO, misses and the second hits, so one matching value is enough.
        QTest::newRow("starts") << int(sel::purpose_text) << int(md::starts) << QStringList{"GIRO", "MIETE"}
                                << "MIETE MAI" << 100u;
        QTest::newRow("ends") << int(sel::purpose_text) << int(md::ends) << QStringList{"MAI"} << "MIETE MAI" << 100u;
        // The value spans the blank between the two words, which shows that purpose_text is
        // compared as one string and not word by word.
        QTest::newRow("inside") << int(sel::purpose_text) << int(md::inside) << QStringList{"ETE M"}
                                << "MIETE MAI" << 100u;
        QTest::newRow("whole needs equality") << int(sel::purpose_text) << int(md::whole) << QStringList{"MIETE"}
                                              << "MIETE MAI" << 0u;
        QTest::newRow("byte-wise, no case folding") << int(sel::purpose_text) << int(md::inside)
                                                    << QStringList{"miete"} << "MIETE MAI" << 0u;
    }
    void textTerm()
    {
        QFETCH(int, selector);
        QFETCH(int, mode);
        QFETCH(QStringList, values);
        QFETCH(QString, purpose);
        QFETCH(uint, expected);
        ac::terms::term_match m;
        QCOMPARE(term<ac::terms::text>(selector, mode, 0, values)->evaluate(inputsOf("", s(purpose)), m), expected);
    }

    // In a template list every matching value adds its references; the term itself never matches.
    void templateListCollectsAll()
    {
        // Each value hits in a different field: the counterparty ends with ESSO, the purpose with
        // TOTAL. Getting both 1 and 2 back proves that evaluation stops neither at the first value
        // nor at the first field.
        ac::terms::value_list vals{ac::terms::term_value("ESSO", {1}), ac::terms::term_value("TOTAL", {2})};
        ac::terms::text t(sel::counterparty_and_purpose, md::ends, 0, 0, 0, 0, vals, {});
        t.setTemplateListFlag(true);
        ac::terms::term_match m;
        QCOMPARE(t.evaluate(inputsOf("TANKSTELLE ESSO", "KARTE TOTAL"), m), 0u);
        QCOMPARE(m.references, (std::set<std::uint32_t>{1, 2}));
    }

    void regularExpression_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("lineIndex");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<uint>("expected");
        QTest::newRow("full match of the purpose")
            << int(sel::purpose_text) << 0 << QStringList{".*MIETE.*"} << "" << "WOHNUNG MIETE MAI" << 100u;
        QTest::newRow("a part is not enough") << int(sel::purpose_text) << 0 << QStringList{"MIETE"} << ""
                                              << "MIETE MAI" << 0u;
        // The pattern holds a blank where the input holds a line feed, so the text must be
        // converted before it is matched.
        QTest::newRow("line feeds read as blanks") << int(sel::purpose_text) << 0 << QStringList{"WOHNUNG MIETE"}
                                                   << "" << "WOHNUNG\nMIETE" << 100u;
        QTest::newRow("counterparty as one line") << int(sel::counterparty) << 0 << QStringList{"REWE MARKT"}
                                                  << "REWE\nMARKT" << "" << 100u;
        QTest::newRow("first counterparty word") << int(sel::counterparty_words) << 1 << QStringList{"REW."}
                                                 << "REWE MARKT" << "" << 100u;
        // Word positions count from 1: REWE is word 1 and MARKT word 2, so the pattern that hit in
        // the row above misses here.
        QTest::newRow("second counterparty word") << int(sel::counterparty_words) << 2 << QStringList{"REW."}
                                                  << "REWE MARKT" << "" << 0u;
        // A negative index counts from the end; -1 picks MAI.
        QTest::newRow("last purpose word") << int(sel::purpose_words) << -1 << QStringList{"M.I"} << ""
                                           << "MIETE MAI" << 100u;
        QTest::newRow("second of two patterns") << int(sel::purpose_text) << 0 << QStringList{"X", "MIETE.*"}
                                                << "" << "MIETE MAI" << 100u;
        QTest::newRow("lines at carriage returns") << int(sel::purpose_lines) << 2 << QStringList{"MAI"} << ""
                                                   << "MIETE\r\rMAI" << 100u;
        // With just one non-empty piece the text is used unsplit, so the leading carriage return
        // is still there and the pattern has to name it.
        QTest::newRow("a single line keeps its carriage return")
            << int(sel::purpose_lines) << 1 << QStringList{"\\rMAI"} << "" << "\rMAI" << 100u;
        QTest::newRow("counterparty, then purpose") << int(sel::counterparty_and_purpose) << 0
                                                    << QStringList{"MAI"} << "" << "MAI" << 100u;
        // The pattern .* would accept an empty string, so the 0 shows that empty input is ruled
        // out before the pattern is tried.
        QTest::newRow("empty input matches nothing") << int(sel::purpose_text) << 0 << QStringList{".*"} << ""
                                                     << "" << 0u;
        QTest::newRow("code text is not read") << int(sel::code_text) << 0 << QStringList{"12"} << "" << "" << 0u;
        QTest::newRow("info number is not read") << int(sel::info_number) << 0 << QStringList{"100"} << "" << ""
                                                 << 0u;
    }
    void regularExpression()
    {
        QFETCH(int, selector);
        QFETCH(int, lineIndex);
        QFETCH(QStringList, patterns);
        QFETCH(QString, counterparty);
        QFETCH(QString, purpose);
        QFETCH(uint, expected);
        // The mode plays no part: every mode gives the same answer.
        for (int mode : {int(md::starts), int(md::whole), 9}) {
            auto t = term<ac::terms::regular_expression>(selector, mode, lineIndex, patterns, {}, 1);
            ac::terms::term_match m;
            QCOMPARE(t->evaluate(inputsOf(s(counterparty), s(purpose)), m), expected);
        }
    }

    void invalidPatternFailsConstruction()
    {
        // The bracket class is never closed. QVERIFY_EXCEPTION_THROWN also accepts exceptions
        // derived from std::runtime_error.
        QVERIFY_EXCEPTION_THROWN(term<ac::terms::regular_expression>(sel::purpose_text, 0, 0, {"[A-"}, {}, 1),
                                 std::runtime_error);
    }
};

QUON_TEST(TextTermsTest)
#include "tst_textterms.moc"

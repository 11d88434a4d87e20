/*
 * Checks how a text term picks its input, which matching predicate it calls and what it reports
 * back. Plain terms are judged by the value of evaluate, 100 for a match and 0 otherwise. Terms
 * with the template list flag return 0 even when they find something, and their finds are read
 * from term_match.references. The probe class overrides the predicates to make the calls
 * themselves visible.
 */
#include "termfixture.h"

#include <autocategorization/constants.h>
#include <autocategorization/text_terms.h>
#include <tests/support/testmain.h>

using namespace AcFixture;
namespace sel = autocategorization_manager::selector;
namespace md = autocategorization_manager::mode;

namespace {

// Records which predicate the common evaluation calls, with what, and never matches.
class probe : public ac::terms::base {
public:
    using base::base;
    // Grows with each predicate call, in call order, while resolvedTexts holds the values of the
    // latest call only. Both are mutable because the overridden predicates are const.
    mutable QStringList calls;
    mutable QStringList resolvedTexts;
    bool matchesStart(const std::string& in, const ac::terms::value_list& r, ac::terms::term_match&) const override
    {
        return record("start", in, r);
    }
    bool matchesWhole(const std::string& in, const ac::terms::value_list& r, ac::terms::term_match&) const override
    {
        return record("whole", in, r);
    }
    bool matchesList(ac::terms::string_list in, std::int32_t start, const ac::terms::value_list& r,
                     ac::terms::term_match&) const override
    {
        QStringList words;
        for (const auto& w : in)
            words << QString::fromStdString(w);
        // The start is logged zero-based as received, with the whole word list and not just the
        // part from start on: A B from its second word reads list@1:A|B.
        return record(QString("list@%1").arg(start), words.join('|').toStdString(), r);
    }

private:
    bool record(const QString& what, const std::string& in, const ac::terms::value_list& r) const
    {
        calls << what + ":" + QString::fromStdString(in);
        resolvedTexts.clear();
        for (const auto& v : r)
            resolvedTexts << QString::fromStdString(v.text);
        // Answering no match makes evaluate go on to the next input or start, so the log shows the
        // full sequence.
        return false;
    }
};

// Builds a term whose values are looked up as a template list. The entries must come sorted by
// text, because the look-up halves the list; the number in each pair is the single reference
// reported when that text is found.
std::shared_ptr<ac::terms::text> templateText(int selector, int mode,
                                             const std::vector<std::pair<const char*, unsigned>>& sorted)
{
    ac::terms::value_list vals;
    for (const auto& v : sorted)
        vals.emplace_back(v.first, std::set<std::uint32_t>{v.second});
    auto t = std::make_shared<ac::terms::text>(selector, mode, 0, 0, 0, 0, vals, ac::terms::value_list());
    t->setTemplateListFlag(true);
    return t;
}

QList<uint> refs(const ac::terms::term_match& m)
{
    QList<uint> out;
    for (auto r : m.references)
        out << r;
    return out;
}

} // namespace

// Qt Test runs a slot once per row of the table filled by its _data partner. QFETCH finds a column
// by name and type, so both must agree with addColumn.
class TermBaseTest : public QObject {
    Q_OBJECT
private slots:
    // Which input a selector reads, narrowed by the line index, under each mode.
    void selectorAndMode_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("lineIndex");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<uint>("expected");
        QTest::newRow("purpose words -1 tests the last word")
            << int(sel::purpose_words) << -1 << int(md::starts) << "C" << "" << "A B C" << 100u;
        QTest::newRow("purpose words -1 ignores the first word")
            << int(sel::purpose_words) << -1 << int(md::starts) << "A" << "" << "A B C" << 0u;
        QTest::newRow("purpose words 4 beyond the list")
            << int(sel::purpose_words) << 4 << int(md::starts) << "A" << "" << "A B C" << 0u;
        QTest::newRow("purpose words 0 tests every word")
            << int(sel::purpose_words) << 0 << int(md::inside) << "B" << "" << "A B C" << 100u;
        // Line index 1 picks REWE, which ends in WE, while index 2 in the next row picks MARKT:
        // positions count from 1.
        QTest::newRow("counterparty words 1 ends with")
            << int(sel::counterparty_words) << 1 << int(md::ends) << "WE" << "REWE MARKT" << "" << 100u;
        QTest::newRow("counterparty words 2 is the second word")
            << int(sel::counterparty_words) << 2 << int(md::ends) << "WE" << "REWE MARKT" << "" << 0u;
        // The position -1 lands behind the full stop, where nothing is left, and not on REWE.
        QTest::newRow("counterparty words -1 behind a trailing separator")
            << int(sel::counterparty_words) << -1 << int(md::whole) << "REWE" << "REWE." << "" << 0u;
        QTest::newRow("purpose line 2 empty is removed")
            << int(sel::purpose_lines) << 2 << int(md::inside) << "" << "" << "ERSTE\n\nDRITTE" << 0u;
        QTest::newRow("purpose line 3")
            << int(sel::purpose_lines) << 3 << int(md::starts) << "DRI" << "" << "ERSTE\n\nDRITTE" << 100u;
        QTest::newRow("purpose line -1")
            << int(sel::purpose_lines) << -1 << int(md::whole) << "DRITTE" << "" << "ERSTE\n\nDRITTE" << 100u;
        // The position applies to each list by itself. In one joined list, position 1 would be
        // REWE alone and MIETE would not match.
        QTest::newRow("both word lists at position 1")
            << int(sel::counterparty_and_purpose_words) << 1 << int(md::whole) << "MIETE" << "REWE MARKT"
            << "MIETE MAI" << 100u;
        QTest::newRow("both word lists 0 finds a counterparty word")
            << int(sel::counterparty_and_purpose_words) << 0 << int(md::whole) << "MARKT" << "REWE MARKT"
            << "MIETE MAI" << 100u;
        QTest::newRow("info number as text") << int(sel::info_number) << 0 << int(md::whole) << "100" << ""
                                             << "" << 100u;
        QTest::newRow("empty value inside any non-empty input")
            << int(sel::purpose_text) << 0 << int(md::inside) << "" << "" << "X" << 100u;
        QTest::newRow("empty input never matches")
            << int(sel::purpose_text) << 0 << int(md::inside) << "" << "" << "" << 0u;
        // The empty value under inside matches whatever non-empty text is read, so 0 in this row
        // and the two after it shows that the selector delivers no input.
        QTest::newRow("selector 7 reads nothing") << 7 << 0 << int(md::inside) << "" << "A" << "A" << 0u;
        QTest::newRow("selector 12 reads nothing") << 12 << 0 << int(md::inside) << "" << "A" << "A" << 0u;
        QTest::newRow("unknown selector") << 15 << 0 << int(md::inside) << "" << "A" << "A" << 0u;
        QTest::newRow("unknown mode answers 0") << int(sel::purpose_text) << 0 << 9 << "A" << "" << "A" << 0u;
        // B sorts after A, so a text comparison would succeed; greater still answers 0.
        QTest::newRow("comparison modes never match a text")
            << int(sel::purpose_text) << 0 << int(md::greater) << "A" << "" << "B" << 0u;
    }
    void selectorAndMode()
    {
        QFETCH(int, selector);
        QFETCH(int, lineIndex);
        QFETCH(int, mode);
        QFETCH(QString, value);
        QFETCH(QString, counterparty);
        QFETCH(QString, purpose);
        QFETCH(uint, expected);
        auto t = term<ac::terms::text>(selector, mode, lineIndex, {value});
        ac::terms::term_match m;
        QCOMPARE(t->evaluate(inputsOf(s(counterparty), s(purpose)), m), expected);
    }

    void predicateCalls_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("lineIndex");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QStringList>("calls");
        // With line index 0 a phrase may begin at any word, hence one call for each start: 0 and 1
        // for two words.
        QTest::newRow("list mode tries every start")
            << int(sel::counterparty_words) << 0 << int(md::whole) << "A B" << ""
            << QStringList{"list@0:A|B", "list@1:A|B"};
        // Line index 2 counts from 1 and becomes start 1; no other start is tried.
        QTest::newRow("list mode with a line index starts there")
            << int(sel::purpose_words) << 2 << int(md::whole) << "" << "X Y Z" << QStringList{"list@1:X|Y|Z"};
        QTest::newRow("empty counterparty leaves the purpose")
            << int(sel::counterparty_and_purpose) << 0 << int(md::starts) << "" << "MIETE"
            << QStringList{"start:MIETE"};
        QTest::newRow("whole on a text input") << int(sel::counterparty_and_purpose) << 0 << int(md::whole)
                                               << "A" << "B" << QStringList{"whole:A", "whole:B"};
        QTest::newRow("info number 100") << int(sel::info_number) << 0 << int(md::whole) << "" << ""
                                         << QStringList{"whole:100"};
    }
    void predicateCalls()
    {
        QFETCH(int, selector);
        QFETCH(int, lineIndex);
        QFETCH(int, mode);
        QFETCH(QString, counterparty);
        QFETCH(QString, purpose);
        QFETCH(QStringList, calls);
        // The line index is the fourth constructor argument. Both value lists are empty, yet the
        // predicates are still called.
        probe p(selector, mode, 0, lineIndex, 0, 0, {}, {});
        ac::terms::term_match m;
        QCOMPARE(p.evaluate(inputsOf(s(counterparty), s(purpose)), m), 0u);
        QCOMPARE(p.calls, calls);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("bankCode");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("account alone") << "@@KTO-EMPF@@" << "DE02120300000000202051" << "" << "DE02120300000000202051";
        QTest::newRow("empty bank code removes the placeholder") << "A@@BLZ-EMPF@@B" << "1" << "" << "AB";
        QTest::newRow("both") << "@@BLZ-EMPF@@;@@KTO-EMPF@@" << "12345" << "100200" << "100200;12345";
        QTest::newRow("twice") << "@@KTO-EMPF@@/@@KTO-EMPF@@" << "9" << "" << "9/9";
    }
    void placeholders()
    {
        QFETCH(QString, placeholder);
        QFETCH(QString, account);
        QFETCH(QString, bankCode);
        QFETCH(QString, resolved);
        // The placeholder goes into the last value list, and its resolved text is what reaches the
        // predicate. The purpose must not be empty, because an empty input is skipped before a
        // predicate is called.
        probe p(sel::purpose_text, md::whole, 0, 0, 0, 0, {}, values({placeholder}));
        ac::terms::term_match m;
        p.evaluate(inputsOf("", "X", "", "", s(account), s(bankCode)), m);
        QCOMPARE(p.resolvedTexts, QStringList{resolved});
        // The resolved value is compared like an own value.
        auto t = term<ac::terms::text>(sel::purpose_text, md::starts, 0, {"GIRO", "MIETE"}, {placeholder});
        // MIETE is an own value but stands behind the resolved text, so under starts only the
        // resolved value can match: with 9/9 the purpose is 9/9 MIETE.
        QCOMPARE(t->evaluate(inputsOf("", s(resolved) + " MIETE", "", "", s(account), s(bankCode)), m), 100u);
    }

    // Template term lists find their values by halving over the sorted texts.
    void sortedLookup_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QList<uint>>("found");
        // ABC sits in the middle of the three values and begins the purpose, so the look-up ends
        // there. AB would fit too, but its reference 1 is not reported.
        QTest::newRow("start: the middle value first") << int(md::starts) << "ABCD" << QList<uint>{2};
        QTest::newRow("start: a single letter") << int(md::starts) << "BX" << QList<uint>{3};
        QTest::newRow("whole: equal text") << int(md::whole) << "AB" << QList<uint>{1};
        QTest::newRow("whole: a longer input") << int(md::whole) << "ABCD" << QList<uint>{};
        // A value may stand anywhere in the text, so the sort order cannot narrow the search, and
        // AB, ABC and B are all reported.
        QTest::newRow("inside collects every value held") << int(md::inside) << "ABC" << QList<uint>{1, 2, 3};
    }
    void sortedLookup()
    {
        QFETCH(int, mode);
        QFETCH(QString, purpose);
        QFETCH(QList<uint>, found);
        auto t = templateText(sel::purpose_text, mode, {{"AB", 1}, {"ABC", 2}, {"B", 3}});
        ac::terms::term_match m;
        QCOMPARE(t->evaluate(inputsOf("", s(purpose)), m), 0u);
        QCOMPARE(refs(m), found);
    }

    void phraseLookup_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QList<uint>>("found");
        // REWE begins REWE MARKT, so both are reported from the same starting word; stopping at
        // the first hit would lose one of them.
        QTest::newRow("REWE and REWE MARKT at the start") << "REWE MARKT KOELN" << QList<uint>{6, 7};
        QTest::newRow("after another word") << "ZAHLUNG REWE MARKT" << QList<uint>{6, 7};
        QTest::newRow("REWE alone") << "REWE" << QList<uint>{6};
        QTest::newRow("first value") << "ALDI SUED" << QList<uint>{1};
        QTest::newRow("middle value") << "NETTO" << QList<uint>{4};
        QTest::newRow("value before the phrases") << "PENNY MARKT" << QList<uint>{5};
        // MARKT occurs only as the second word of a value, and a phrase has to match from its
        // first word.
        QTest::newRow("none") << "MARKT KOELN" << QList<uint>{};
    }
    void phraseLookup()
    {
        QFETCH(QString, purpose);
        QFETCH(QList<uint>, found);
        auto t = templateText(sel::purpose_words, md::whole,
                              {{"ALDI", 1}, {"EDEKA", 2}, {"LIDL", 3}, {"NETTO", 4}, {"PENNY", 5},
                               {"REWE", 6}, {"REWE MARKT", 7}});
        ac::terms::term_match m;
        QCOMPARE(t->evaluate(inputsOf("", s(purpose)), m), 0u);
        QCOMPARE(refs(m), found);
    }

    void phraseLookupByStart()
    {
        auto t = templateText(sel::purpose_words, md::whole, {{"REWE", 1}, {"REWE MARKT", 2}});
        const ac::terms::string_list words{"REWE", "MARKT", "KOELN"};
        // Start 3 lies one past the last word and must find nothing. The match object is made anew
        // for each start so that a find cannot carry over.
        for (int start : {1, 2, 3}) {
            ac::terms::term_match m;
            QVERIFY(!t->matchesList(words, start, {}, m));
            QVERIFY2(m.references.empty(), qPrintable(QString::number(start)));
        }
        ac::terms::term_match m;
        // The list passed in is empty, so both finds come from the values given at construction.
        // The answer is false here too, although m is filled.
        QVERIFY(!t->matchesList(words, 0, {}, m));
        QCOMPARE(refs(m), (QList<uint>{1, 2}));
    }
};

QUON_TEST(TermBaseTest)
#include "tst_termbase.moc"

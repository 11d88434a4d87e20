/*
 * Checks the regular-expression wrapper ac::pattern and the built-in patterns made with it. A
 * pattern is used in two ways: full_match must cover the whole text, while search accepts a hit
 * anywhere, and the rows depend on which one is called. The built-in patterns are looked up by
 * name and run on sample texts; the ECMAScript rows go through both ac::pattern and std::regex,
 * which must give the same expected answer. The other tests cover errors at compile time, deferred
 * compilation and the cut at max_input.
 */
#include <autocategorization/pattern.h>
#include <autocategorization/patterns.h>
#include <tests/support/testmain.h>

#include <locale>
#include <map>
#include <regex>

namespace ac = autocategorization_manager;
namespace t = autocategorization_manager::terms;

class PatternsTest : public QObject {
    Q_OBJECT
private slots:
    void builtIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("expected");
        QTest::newRow("card inside, blanks") << "card_number_inside" << "KARTE 4111 1111 1111 1111 X" << true;
        QTest::newRow("card inside, hyphens") << "card_number_inside" << "4111-1111-1111-1111" << true;
        QTest::newRow("card inside, 12 digits") << "card_number_inside" << "4111 1111 1111" << false;
        QTest::newRow("tax 3/3/5") << "tax_number_whole" << "101/123/45678" << true;
        QTest::newRow("tax 2/3/4/1") << "tax_number_whole" << "27/123/4567/8" << true;
        QTest::newRow("tax 5/5") << "tax_number_whole" << "28123/45678" << true;
        QTest::newRow("tax blanks") << "tax_number_whole" << "026 123 45678" << true;
        // The trailing-blank rows repeat the four valid shapes with one more character. A full
        // match has to reject them, so no alternative of the pattern may swallow a blank at its
        // end.
        QTest::newRow("tax 3/3/5 trailing blank") << "tax_number_whole" << "101/123/45678 " << false;
        QTest::newRow("tax 2/3/4/1 trailing blank") << "tax_number_whole" << "27/123/4567/8 " << false;
        QTest::newRow("tax 5/5 trailing blank") << "tax_number_whole" << "28123/45678 " << false;
        QTest::newRow("tax blanks trailing blank") << "tax_number_whole" << "026 123 45678 " << false;
        // The shape is the same as in 101/123/45678, so the leading digits are checked as well as
        // the layout.
        QTest::newRow("tax unknown office") << "tax_number_whole" << "991/123/45678" << false;
        QTest::newRow("date d.m.yy") << "date_inside" << "AM 1.2.24 BEZAHLT" << true;
        QTest::newRow("date dd-mm-yyyy") << "date_inside" << "01-02-2024" << true;
        // Month and day may stand in either order: 31 cannot be a month, so 12 is taken as one. In
        // 13.13.2024 neither number can be, and the row fails.
        QTest::newRow("date month first") << "date_inside" << "12/31/24" << true;
        // This is a search, and 2.01.2024 inside the text would be a valid date. The false result
        // shows that a match may not begin in the middle of a number.
        QTest::newRow("date day 32") << "date_inside" << "32.01.2024" << false;
        QTest::newRow("date month 13 day 13") << "date_inside" << "13.13.2024" << false;
        QTest::newRow("plate inside") << "license_number_inside" << "KFZ-STEUER M-AB 1234 2024" << true;
        QTest::newRow("plate M-AB 1234") << "license_number_whole" << "M-AB 1234" << true;
        QTest::newRow("plate M|A 1") << "license_number_whole" << "M|A 1" << true;
        QTest::newRow("plate HMUE/Z9") << "license_number_whole" << "HMUE/Z9" << true;
        // Q is accepted as part of a longer district code such as QLB, but not by itself, as the
        // row for Q alone shows.
        QTest::newRow("plate QLB-A 1") << "license_number_whole" << "QLB-A 1" << true;
        QTest::newRow("plate X") << "license_number_whole" << "X-AB 1" << false;
        QTest::newRow("plate Q alone") << "license_number_whole" << "Q-AB 1" << false;
        QTest::newRow("plate I alone") << "license_number_whole" << "I-AB 1" << false;
        // A full match cannot leave the fifth digit over, so M-AB 1234 passes and this fails.
        QTest::newRow("plate five digits") << "license_number_whole" << "M-AB 12345" << false;
        QTest::newRow("plate followed by text") << "license_number_whole" << "M-AB 1234 X" << false;
        QTest::newRow("plate at the start") << "license_number_start" << "B-XY 77 PARKEN" << true;
        QTest::newRow("plate at the end") << "license_number_end" << "PARKEN B-XY 77" << true;
        // The pattern knows capitals only, so text has to be upper-cased before it is matched.
        QTest::newRow("plate lower case") << "license_number_whole" << "m-ab 1234" << false;
    }
    void builtIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(bool, expected);
        // The map holds pointers to the shared pattern objects, not copies. The lookup uses at(),
        // so a misspelled name in a row throws instead of yielding a null pointer.
        static const std::map<QString, const ac::pattern*> byName = {
            {"card_number_inside", &t::card_number_inside}, {"tax_number_whole", &t::tax_number_whole},
            {"date_inside", &t::date_inside},               {"license_number_inside", &t::license_number_inside},
            {"license_number_whole", &t::license_number_whole}, {"license_number_start", &t::license_number_start},
            {"license_number_end", &t::license_number_end},
        };
        const ac::pattern& p = *byName.at(name);
        // The tax-number term takes full matches, the others search.
        const bool got = name.startsWith("tax") ? p.full_match(input.toStdString()) : p.search(input.toStdString());
        QCOMPARE(got, expected);
    }

    void plateText()
    {
        // A change to the plate list that alters its length fails here, so this number has to be
        // updated along with the list.
        QCOMPARE(t::license_plate_text.size(), std::size_t(1862));
        // The word boundaries on both sides keep a plate from being found within a longer run of
        // letters or digits.
        QCOMPARE(QString::fromStdString(t::license_number_inside.text()),
                 "\\b" + QString::fromStdString(t::license_plate_text) + "\\b");
    }

    // The engine's patterns mean what they mean in ECMAScript: checked against
    // std::regex on short inputs, where that engine is safe to run.
    void ecmaScriptMeaning_data()
    {
        QTest::addColumn<QString>("re");
        // The input is a byte array because some rows hold raw bytes that must reach the matcher
        // unchanged.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("expected");
        QTest::newRow("$ not before a final line feed") << "A$" << QByteArray("A\n") << false << false;
        QTest::newRow("^ not after a line feed") << "^B" << QByteArray("A\nB") << false << false;
        QTest::newRow(". not a line feed") << "A.B" << QByteArray("A\nB") << true << false;
        QTest::newRow(". not a carriage return") << "A.B" << QByteArray("A\rB") << true << false;
        QTest::newRow("dot star around a word") << ".*MIETE.*" << QByteArray("WOHNUNG MIETE MAI") << true << true;
        QTest::newRow("full match needs the whole text") << "MIETE" << QByteArray("MIETE MAI") << true << false;
        QTest::newRow("search finds a part") << "MIETE" << QByteArray("MIETE MAI") << false << true;
        // The group first takes A, then C fails against B; the matcher must come back and try AB.
        QTest::newRow("alternation backtracks for a full match") << "(A|AB)C" << QByteArray("ABC") << true << true;
        // The hyphen is no word character, so a boundary lies between B and the hyphen.
        QTest::newRow("word boundaries") << "\\bAB\\b" << QByteArray("X AB-Y") << false << true;
        QTest::newRow("escaped bar in a class") << "[\\-\\|/]" << QByteArray("|") << false << true;
        QTest::newRow("UTF-8 bytes are no word characters") << "\\w" << QByteArray("\xC3\x84") << false << false;
        // \w+ takes AB, and the lazy part then grows over the blank and C until //X fits.
        QTest::newRow("lazy group") << "(\\w+.*?)//X" << QByteArray("AB C//X") << true << true;
    }
    void ecmaScriptMeaning()
    {
        QFETCH(QString, re);
        QFETCH(QByteArray, input);
        QFETCH(bool, full);
        QFETCH(bool, expected);
        const ac::pattern p(re.toStdString());
        const std::string in = input.toStdString();
        QCOMPARE(full ? p.full_match(in) : p.search(in), expected);
        std::regex reference;
        // The locale has to be set before the expression is assigned: std::regex uses it while
        // compiling, and imbue discards whatever was compiled earlier.
        reference.imbue(std::locale::classic());
        reference.assign(re.toStdString(), std::regex::ECMAScript);
        QCOMPARE(full ? std::regex_match(in, reference) : std::regex_search(in, reference), expected);
    }

    void invalidPatternThrows()
    {
        bool thrown = false;
        try {
            // Without the deferred tag the expression is compiled in the constructor, so the
            // unclosed group throws here, before any match.
            ac::pattern p("(MIETE");
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
    }

    // The engine's own patterns are compiled at their first match, not when
    // the program starts: a deferred pattern that cannot compile says so
    // only then, and every copy shares the one compiled expression.
    void deferredPatternCompilesAtFirstUse()
    {
        // This construction stands outside the try block on purpose of the check: it must succeed
        // although the expression cannot compile.
        const ac::pattern broken("(MIETE", ac::pattern::deferred);
        bool thrown = false;
        try {
            broken.search("MIETE");
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        const ac::pattern rent("MIETE (\\d+)", ac::pattern::deferred);
        // The copy is taken before either object has been used, so the compilation triggered
        // through the copy has to serve the original too.
        const ac::pattern copy = rent;
        std::string found;
        QVERIFY(copy.search("MIETE 12 JAN", found));
        // The text handed back is the whole match, MIETE 12, not the captured group 12.
        QCOMPARE(QString::fromStdString(found), QStringLiteral("MIETE 12"));
        QVERIFY(rent.full_match("MIETE 7"));
    }

    // Inputs beyond the bound are cut before a pattern sees them.
    void boundedInput()
    {
        // The text is exactly max_input long with its X in the last place, which still counts.
        // Then that place becomes A and an X is appended one past the bound; what remains after
        // the cut ends in A, so X$ finds nothing.
        const ac::pattern tail("X$");
        std::string in(ac::pattern::max_input, 'A');
        in.back() = 'X';
        QVERIFY(tail.search(in));
        in.back() = 'A';
        in += "X";
        QVERIFY(!tail.search(in)); // the X lies beyond the bound
    }
};

QUON_TEST(PatternsTest)
#include "tst_patterns.moc"

/*
 * Runs the pattern terms and the counterparty recogniser over texts of about a megabyte on a
 * thread with a small stack, so that matching whose stack use grows with the text would crash the
 * test. The term tests share a text whose card number, plate, date and words stand at its front,
 * which decides whether a row expects a score of 100 or 0. Another test uses an expression with
 * runaway backtracking and expects an exception. The term tests catch exceptions inside the job
 * and hand them out as a flag, since one that left the thread's start function would end the
 * program.
 */
#include "termfixture.h"

#include <autocategorization/card_term.h>
#include <autocategorization/constants.h>
#include <autocategorization/identifier_terms.h>
#include <autocategorization/log.h>
#include <autocategorization/recognizers.h>
#include <autocategorization/text_terms.h>
#include <tests/support/testmain.h>

#include <pthread.h>

#include <functional>

using namespace AcFixture;
namespace sel = autocategorization_manager::selector;
namespace md = autocategorization_manager::mode;

namespace {

// Runs a job on a thread with a small stack: a matcher that recursed per
// character would overflow it long before the end of a 1 MiB text.
bool runOnSmallStack(const std::function<void()>& job)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 256 KiB against a text of 1 MiB leaves a quarter of a byte of stack per character, far less
    // than a single call frame.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    // pthread_create passes on one plain pointer, so the job is copied to the heap. The thread
    // deletes the copy after running it; if no thread was started, the error branch below does.
    auto* heapJob = new std::function<void()>(job);
    const int rc = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* f = static_cast<std::function<void()>*>(p);
            (*f)();
            delete f;
            return nullptr;
        },
        heapJob);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete heapJob;
        return false;
    }
    // Waiting here lets the jobs capture the caller's locals by reference: they stay alive until
    // the job is done, and its results are visible after the join.
    pthread_join(thread, nullptr);
    return true;
}

std::string megabyteText()
{
    // The hits stand at the very front. Whole copies of the 57-byte filler follow, so the text
    // overshoots 1 MiB by at most 56 bytes and ends in filler, which is why the rows for end and
    // whole expect 0.
    std::string text = "4111 1111 1111 1111 M-AB 1234 31.12.2024 WOHNUNG MIETE ";
    const std::string filler = "SEPA-UEBERWEISUNG EREF 2024-000123 MREF XY SVWZ RECHNUNG ";
    while (text.size() < 1024 * 1024)
        text += filler;
    return text;
}

} // namespace

class LongInputTest : public QObject {
    Q_OBJECT
private slots:
    void everyPatternTerm_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<uint>("expected");
        QTest::newRow("regex dot star") << 1 << 0 << ".*MIETE.*" << 100u;
        // The text contains no slash, so the lazy parts find no place to stop and the row expects
        // 0 after the search has been exhausted.
        QTest::newRow("regex lazy groups") << 1 << 0 << "(\\w+.*?)//\\w+.*?/\\w+\\s*\\d+.*" << 0u;
        QTest::newRow("regex alternation") << 1 << 0 << "(?:[A-Z]+|\\d+|[ .:-])*" << 100u;
        QTest::newRow("card start") << 2 << int(md::starts) << "" << 100u;
        QTest::newRow("card end") << 2 << int(md::ends) << "" << 0u;
        QTest::newRow("card inside") << 2 << int(md::inside) << "" << 100u;
        QTest::newRow("card whole") << 2 << int(md::whole) << "" << 0u;
        QTest::newRow("plate inside") << 3 << int(md::inside) << "" << 100u;
        QTest::newRow("plate whole") << 3 << int(md::whole) << "" << 0u;
        QTest::newRow("tax inside") << 5 << int(md::inside) << "" << 0u;
        QTest::newRow("tax whole") << 5 << int(md::whole) << "" << 0u;
        // The text opens with the card number and the date comes later, so the date is found
        // inside but not at the start.
        QTest::newRow("date start") << 7 << int(md::starts) << "" << 0u;
        QTest::newRow("date inside") << 7 << int(md::inside) << "" << 100u;
        QTest::newRow("date end") << 7 << int(md::ends) << "" << 0u;
    }
    void everyPatternTerm()
    {
        QFETCH(int, code);
        QFETCH(int, mode);
        QFETCH(QString, value);
        QFETCH(uint, expected);
        std::shared_ptr<ac::terms::base> t;
        switch (code) {
        case 1: t = term<ac::terms::regular_expression>(sel::purpose_text, mode, 0, {value}, {}, code); break;
        case 2: t = term<ac::terms::credit_card_number>(sel::purpose_text, mode, 0, {}, {}, code); break;
        case 3: t = term<ac::terms::license_number>(sel::purpose_text, mode, 0, {}, {}, code); break;
        case 5: t = term<ac::terms::tax_number>(sel::purpose_text, mode, 0, {}, {}, code); break;
        default: t = term<ac::terms::date>(sel::purpose_text, mode, 0, {}, {}, code); break;
        }
        // Static, so the megabyte text is built and prepared once for all rows of this test.
        static const ac::inputs in = inputsOf("", megabyteText());
        // No row expects 1, so a job that left the variable untouched would fail the comparison.
        uint got = 1;
        bool threw = false;
        // A false result means that the thread could not be started; checking it keeps the row
        // from passing without a match having run.
        QVERIFY(runOnSmallStack([&] {
            try {
                ac::terms::term_match m;
                got = t->evaluate(in, m);
            } catch (const std::exception&) {
                threw = true;
            }
        }));
        QVERIFY(!threw);
        QCOMPARE(got, expected);
    }

    // A pattern whose matching explodes is stopped by the matcher's bound and
    // reported as an error (which the rule evaluation turns into category -1).
    void explodingPatternIsStopped()
    {
        auto t = term<ac::terms::regular_expression>(sel::purpose_text, 0, 0, {"(X+X+)+Y"}, {}, 1);
        // With no Y in the text every attempt fails at the end, and a backtracking matcher would
        // go on trying each way to divide the X run among the nested repeats.
        const ac::inputs in = inputsOf("", std::string(1024 * 1024, 'X'));
        bool threw = false;
        QVERIFY(runOnSmallStack([&] {
            try {
                ac::terms::term_match m;
                t->evaluate(in, m);
            } catch (const std::runtime_error&) {
                threw = true;
            }
        }));
        QVERIFY(threw);
    }

    void recognizerRows()
    {
        const std::string text = "ELEKTRO MARKT//BERLIN/DE 01-02-2024T12:30:00 FOLGENR. 001 VERFALLD. 2512 " + megabyteText();
        // Each person selects a layout of its own. The text fits the first; the second looks for
        // KARTENNR. and the third for a date with the year in front, for example, so those come
        // back as the person.
        for (const char* person : {"DEUTSCHE BANK AG", "DEUTSCHE BANK", "LANDESBANK HESSEN-THURINGEN", "DEGUSSA BANK AG"}) {
            ac::log::logger log;
            const auto b = bookingOf(person, text);
            const std::string U = ac::prepare_purpose(b.getPurpose());
            std::string r;
            QVERIFY(runOnSmallStack([&] {
                r = ac::recognize_counterparty(b, U, ac::text_util::cut_lines(U), {}, log);
            }));
            // The first row's layout stands at the start, the others do not match.
            QCOMPARE(QString::fromStdString(r), QString(person == std::string("DEUTSCHE BANK AG") ? "ELEKTRO MARKT" : person));
        }
    }
};

QUON_TEST(LongInputTest)
#include "tst_longinput.moc"

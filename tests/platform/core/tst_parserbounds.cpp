#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserhooks.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using KltPlatformApi::LogCapture;

// What a hostile or damaged text may cost the expression parser and the
// macro expander: bounded nesting, linear time, bounded numbers.
class TstParserBounds : public QObject
{
    Q_OBJECT

    static QString repeated(const char* part, int times) { return QString::fromLatin1(part).repeated(times); }
    static int errorLines(const QString& containing)
    {
        int n = 0;
        for (const auto& e : LogCapture::entries())
            n += e.level == KltPlatformApi::LogLevel::Error && e.text.contains(containing);
        return n;
    }

private slots:
    void init() { LogCapture::clear(); }

    void deepNestingIsASyntaxError_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("1 MiB of (") << repeated("(", 1 << 20);
        QTest::newRow("balanced 100,000 deep") << repeated("(", 100000) + QStringLiteral("1") + repeated(")", 100000);
        QTest::newRow("200,000 !") << repeated("!", 200000) + QStringLiteral("1");
        QTest::newRow("200,000 -") << repeated("-", 200000) + QStringLiteral("1");
        QTest::newRow("! and ( alternating") << repeated("!(", 50000) + QStringLiteral("1") + repeated(")", 50000);
        QTest::newRow("one level above the limit")
            << repeated("(", kx_maxExpressionNesting) + QStringLiteral("1") + repeated(")", kx_maxExpressionNesting);
        QTest::newRow("nested set values") << repeated("set(a,", 5000) + QStringLiteral("1") + repeated(")", 5000);
    }
    void deepNestingIsASyntaxError()
    {
        QFETCH(QString, expression);
        bool ok = true;
        const DatenTyp v = kxFormEngine::evaluate(expression, nullptr, &ok);
        QVERIFY(!ok);
        QVERIFY(v.isNull());
        const auto asserts = LogCapture::asserts();
        QCOMPARE(asserts.size(), 1);
        QVERIFY2(asserts[0].text.contains(QStringLiteral("zu tief verschachtelt (mehr als %1 Ebenen)").arg(kx_maxExpressionNesting)),
                 qPrintable(asserts[0].text.right(100)));
        QVERIFY2(asserts[0].text.size() < 400, "the log shows only the start of the expression");
        QCOMPARE(kx_execute(expression, nullptr), 0);
    }

    void nestingWithinTheLimit()
    {
        // The expression itself is the first level.
        const int parens = kx_maxExpressionNesting - 1;
        QCOMPARE(kx_execute(repeated("(", parens) + QStringLiteral("7") + repeated(")", parens), nullptr), 7);
        QCOMPARE(kx_execute(repeated("!", parens) + QStringLiteral("0"), nullptr), 1);
        QCOMPARE(kx_execute(repeated("-", parens) + QStringLiteral("3"), nullptr), -3);
        QVERIFY(LogCapture::asserts().isEmpty());
    }

    void deepNestingThroughVal()
    {
        const QString inner = repeated("(", 100000) + QStringLiteral("1") + repeated(")", 100000);
        QCOMPARE(kx_replaceMacroText(QStringLiteral("[$VAL(%1)]").arg(inner), nullptr, nullptr), QStringLiteral("[]"));
        QCOMPARE(kx_replaceMacroText(QStringLiteral("[$VAL(%1)]").arg(repeated("!", 200000) + QStringLiteral("1")), nullptr, nullptr),
                 QStringLiteral("[]"));
        // An expression in a text is the text's fault: an error line, no assertion.
        QVERIFY(LogCapture::asserts().isEmpty());
        QCOMPARE(errorLines(QStringLiteral("Makrotext: Ausdruck")), 2);
        QCOMPARE(kx_replaceMacroText(QStringLiteral("[$VAL(((2*3)))]"), nullptr, nullptr), QStringLiteral("[6]"));
    }

    void unclosedMacrosTakeLinearTime()
    {
        // Each unclosed "$GET(" used to scan to the end of the text.
        const int count = 64000;
        const QString text = repeated("$GET(", count) + QStringLiteral("x");
        QElapsedTimer clock;
        clock.start();
        const QString out = kx_replaceMacroText(text, nullptr, nullptr);
        const qint64 ms = clock.elapsed();
        QCOMPARE(out, repeated("(", count) + QStringLiteral("x"));
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        // A closed one after unclosed ones still gets its parameter.
        kxFormEngineHooks hooks;
        hooks.translate = [](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
        kxFormEngineHooksScope scope(hooks);
        QCOMPARE(kx_replaceMacroText(repeated("$TR(", 3) + QStringLiteral("$TR(A) $TR((B)C)"), nullptr, nullptr),
                 QStringLiteral("<>(<>(<>(<A> <(B)C>"));
    }

    // Malformed macros from anywhere: an error line each, the rest of the text
    // expanded, never an assertion.
    void malformedMacroIsAnError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("year of a letter") << "y$Y(A).quon" << "y$Y(A).quon";
        QTest::newRow("year unclosed, no offset") << "$Y(" << "2023(";
        QTest::newRow("year and a good one") << "$Y(A) $Y(1)" << "$Y(A) 2024";
        QTest::newRow("title kind") << "$MODITITLE(x,1)" << "$MODITITLE(x,1)";
        QTest::newRow("broken condition") << "[$IF(1+;a;b)]" << "[b]";
    }
    void malformedMacroIsAnError()
    {
        QFETCH(QString, text);
        kxFormEngineHooks hooks;
        hooks.steuerJahr = [] { return 2023; };
        kxFormEngineHooksScope scope(hooks);
        QTEST(kx_replaceMacroText(text, nullptr, nullptr), "expected");
        QVERIFY(LogCapture::asserts().isEmpty());
        QCOMPARE(errorLines(QString()) > 0, text != QLatin1String("$Y("));
    }

    // A text that nests its own translations deeper than the expander goes
    // (as a fuzzed dialog text did): an error line, never an assertion.
    void deeplyNestedMacrosAreAnError()
    {
        kxFormEngineHooks hooks;
        hooks.translate = [](const QString& key) { return key; };
        kxFormEngineHooksScope scope(hooks);
        const QString text = repeated("$TR(", 40) + QStringLiteral("x") + QString(40, QLatin1Char(')'));
        (void)kx_replaceMacroText(text, nullptr, nullptr);
        QVERIFY(LogCapture::asserts().isEmpty());
        QCOMPARE(errorLines(QStringLiteral("zu tief verschachtelt")), 1);
        // A malformed macro left as it stood is not expanded again, also
        // deep inside such a text (it would only meet itself).
        LogCapture::clear();
        (void)kx_replaceMacroText(repeated("$TR(", 31) + QStringLiteral("y$Y(A)") + QString(31, QLatin1Char(')')),
                                  nullptr, nullptr);
        QVERIFY2(LogCapture::asserts().isEmpty(), qPrintable(LogCapture::asserts().isEmpty() ? QString() : LogCapture::asserts().first().text));
    }

    // A value whose expansion does not shrink (the tax year for "$Y") met
    // at the depth bound, from outside text: an error of the text, the rest
    // left as it stands, never an assertion.
    void macroThatGrowsAtTheBoundIsAnError_data()
    {
        QTest::addColumn<int>("depth");
        for (int depth : {29, 30, 31, 32, 40})
            QTest::addRow("%d translations deep", depth) << depth;
    }
    void macroThatGrowsAtTheBoundIsAnError()
    {
        QFETCH(int, depth);
        kxFormEngineHooks hooks;
        hooks.translate = [](const QString& key) { return key; };
        hooks.steuerJahr = [] { return 2023; };
        kxFormEngineHooksScope scope(hooks);
        const QString text = repeated("$TR(", depth) + QStringLiteral("$Y") + QString(depth, QLatin1Char(')'));
        const QString out = kx_replaceMacroText(text, nullptr, nullptr);
        QVERIFY2(LogCapture::asserts().isEmpty(), qPrintable(LogCapture::asserts().isEmpty() ? QString() : LogCapture::asserts().first().text));
        // The text itself is the first of the 32 levels.
        QCOMPARE(errorLines(QStringLiteral("zu tief verschachtelt")), depth >= 31 ? 1 : 0);
        if (depth < 31)
            QCOMPARE(out, QStringLiteral("2023"));
    }

    // The texts the fuzzer found that once reached an assertion of the
    // expander (tests/fuzz/regressions/macrotext): errors of the text now.
    void fuzzedTextsAreErrorsOfTheText()
    {
        QuonTest::skipWithoutSourceTree();
        const QDir folder(QuonTest::sourceDir() + QStringLiteral("/tests/fuzz/regressions/macrotext"));
        const QFileInfoList files = folder.entryInfoList(QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QFileInfo& file : files) {
            QFile f(file.absoluteFilePath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            LogCapture::clear();
            (void)kx_replaceMacroText(QString::fromUtf8(f.readAll()), nullptr, nullptr);
            QVERIFY2(LogCapture::asserts().isEmpty(), qPrintable(file.fileName()));
        }
    }

    void yearOffsetIsBounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("malformed");
        QTest::newRow("upper bound") << "$Y(100)" << "2123" << false;
        QTest::newRow("lower bound") << "$Y(-100)" << "1923" << false;
        QTest::newRow("blanks") << "$Y( 2 )" << "2025" << false;
        QTest::newRow("above") << "$Y(101)" << "$Y(101)" << true;
        QTest::newRow("below") << "$Y(-101)" << "$Y(-101)" << true;
        QTest::newRow("int max") << "$Y(2147483647)" << "$Y(2147483647)" << true;
        QTest::newRow("int min") << "$Y(-2147483648)" << "$Y(-2147483648)" << true;
        QTest::newRow("beyond int") << "$Y(99999999999)" << "$Y(99999999999)" << true;
        QTest::newRow("no number") << "$Y(x)" << "$Y(x)" << true;
    }
    void yearOffsetIsBounded()
    {
        QFETCH(QString, text);
        QFETCH(bool, malformed);
        kxFormEngineHooks hooks;
        hooks.steuerJahr = [] { return 2023; };
        kxFormEngineHooksScope scope(hooks);
        QTEST(kx_replaceMacroText(text, nullptr, nullptr), "expected");
        // A malformed macro is an error line of the log, never an internal assertion.
        QVERIFY(LogCapture::asserts().isEmpty());
        QCOMPARE(errorLines(QStringLiteral("von -100 bis 100")), malformed ? 1 : 0);
    }
};

QUON_TEST(TstParserBounds)
#include "tst_parserbounds.moc"

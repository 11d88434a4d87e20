/*
 * Checks which lines ScopePerformanceChecker logs and which times it answers. One data-driven test
 * runs the same steps in three modes and compares the captured lines with expected prefixes; the
 * other measures step times with logging off.
 */
#include <platform/system/log.h>
#include <platform/system/performance.h>
#include <tests/support/testmain.h>

using namespace KltPlatformApi;

class TestPerformance : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each data row, so lines of an earlier row cannot upset the count.
    void init() { LogCapture::clear(); }

    void snapshotsAndTotal_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected"); // prefixes of the lines written, in order
        QTest::newRow("detailed") << int(ScopePerformanceChecker::Detailed)
                                  << QStringList{"Performance initAllLocal / CoInitialize: ",
                                                 "Performance initAllLocal / SetDB: ",
                                                 "Performance initAllLocal: "};
        QTest::newRow("total only") << int(ScopePerformanceChecker::TotalOnly)
                                    << QStringList{"Performance initAllLocal: "};
        QTest::newRow("off") << int(ScopePerformanceChecker::Off) << QStringList();
    }
    void snapshotsAndTotal()
    {
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        {
            // The line with the total comes last, when the checker is destroyed, so this inner
            // scope has to close before the log is read.
            ScopePerformanceChecker checker(QStringLiteral("initAllLocal"), type, true);
            checker.snapshot(QStringLiteral("CoInitialize"), true);
            checker.snapshot(QStringLiteral("ohne Zeile"), false);
            QTest::qSleep(5);
            checker.snapshot(QStringLiteral("SetDB"), true);
            QVERIFY(checker.elapsedMs() >= 5);
        }
        const QStringList texts = LogCapture::texts();
        // Comparing the sizes first keeps expected[i] in range in the loop.
        QCOMPARE(texts.size(), expected.size());
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY2(texts[i].startsWith(expected[i]), qPrintable(texts[i]));
        if (!texts.isEmpty())
            QVERIFY(texts.last().endsWith(QLatin1String(" ms")));
    }

    void snapshotAnswersStepTime()
    {
        ScopePerformanceChecker checker(QStringLiteral("x"), ScopePerformanceChecker::Off);
        QTest::qSleep(10);
        QVERIFY(checker.snapshot(QStringLiteral("a")) >= 10);
        // Stays below 10 although 10 ms have passed in total, because a snapshot measures from the
        // one before it.
        QVERIFY(checker.snapshot(QStringLiteral("b")) < 10);
    }
};
QUON_TEST(TestPerformance)
#include "tst_performance.moc"

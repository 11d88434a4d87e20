// The print test of the print row: the commands it runs in order, the lines
// it logs, the print options it sets and that a test run's loop is ended on
// every road (also without a view controller, where nothing is printed).
#include <mainapp/harness/printtest.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/startupsupportoptions.h>
#include <platform/system/log.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

// The print test reaches its surroundings through the callbacks in QuonPrintTestSteps, so these
// slots replace them with lambdas that give fixed answers and record the calls; no window or
// printer is needed.
class TestPrintTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuonFixture> m_fixture;

private slots:
    void init() { m_fixture.reset(new QuonFixture); }
    void cleanup()
    {
        // The test-run configuration outlives a slot, so it is set back to a plain start without
        // -TEST after each data row.
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon"}));
        m_fixture.reset();
    }

    void steps_data()
    {
        QTest::addColumn<bool>("viewController");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("both");
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QStringList>("infos");
        QTest::addColumn<QStringList>("errors");
        const QString begin = QStringLiteral("printTest()");
        const QString shown = QStringLiteral("printTest: Formularvorschau wird angezeigt.");
        const QString end = QStringLiteral("printTest() ende");
        // Without a view controller the run stops early: no command, no end line, one error.
        QTest::newRow("no view controller")
            << false << true << true << QString() << QStringList{begin}
            << QStringList{QStringLiteral("printTest: keine Ansicht vorhanden.")};
        QTest::newRow("one filer") << true << true << false << QStringLiteral("3012 3231 3010")
                                   << QStringList{begin, shown, end} << QStringList();
        // The second filer adds only 3232, between 3231 and the closing 3010.
        QTest::newRow("both spouses file") << true << true << true << QStringLiteral("3012 3231 3232 3010")
                                           << QStringList{begin, shown, end} << QStringList();
        // A missing preview is logged as an error but does not stop the run: 3010 and the end line
        // still follow.
        QTest::newRow("preview not shown")
            << true << false << false << QStringLiteral("3012 3231 3010") << QStringList{begin, end}
            << QStringList{QStringLiteral("printTest: Formularvorschau nicht angezeigt.")};
    }
    void steps()
    {
        QFETCH(bool, viewController);
        QFETCH(bool, preview);
        QFETCH(bool, both);
        QFETCH(QString, commands);
        QFETCH(QStringList, infos);
        QFETCH(QStringList, errors);
        // Needed for the quit count below; outside a test run quit is not called at all.
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon", "-TEST=IO:print"}));
        // Both options start at 0, so that a 1 afterwards can only come from the run and a 0 shows
        // that it left them alone.
        for (const char* key : {"Abgabeart", "AuswahlGatte"})
            kxOptionsGlobal::updateOptionData(DatenTyp(0), QString::fromLatin1(key), QStringLiteral("Printer"));

        QStringList run;
        int quits = 0;
        QuonPrintTestSteps steps;
        steps.hasViewController = [&] { return viewController; };
        steps.runCommand = [&](quint16 id) { run << QString::number(id); };
        steps.formPreviewShown = [&] { return preview; };
        steps.bothSpousesFile = [&] { return both; };
        steps.quit = [&] { ++quits; };
        LogCapture::clear();
        // The result tells whether there was a view controller, not whether the preview appeared:
        // the "preview not shown" row also returns true.
        QCOMPARE(kx_runPrintTest(steps), viewController);

        QCOMPARE(run.join(QLatin1Char(' ')), commands);
        QCOMPARE(LogCapture::texts(LogLevel::Info), infos);
        QCOMPARE(LogCapture::texts(LogLevel::Error), errors);
        // Exactly one quit on each road, the early exit included; without it the loop of a test
        // run would go on.
        QCOMPARE(quits, 1);
        const int options = viewController ? 1 : 0;
        for (const char* key : {"Abgabeart", "AuswahlGatte"})
            QCOMPARE(kxOptionsGlobal::getOptionData(QString::fromLatin1(key), QStringLiteral("Printer")).toInt(),
                     options);
    }

    // Relies on no -TEST being configured, which cleanup restores after the rows of steps. The
    // commands still run and the result is true; only the call to quit is left out.
    void outsideTestRunLoopIsLeftAlone()
    {
        int quits = 0;
        QuonPrintTestSteps steps;
        steps.hasViewController = [] { return true; };
        steps.runCommand = [](quint16) {};
        steps.formPreviewShown = [] { return true; };
        steps.bothSpousesFile = [] { return false; };
        steps.quit = [&] { ++quits; };
        QVERIFY(kx_runPrintTest(steps));
        QCOMPARE(quits, 0);
    }
};

QUON_TEST(TestPrintTest)
#include "tst_printtest.moc"

// The test command line: "-TEST=<mode>:<sub-mode>", the sub-test list, the
// IO test, the named options as VarkelParameter reads them, and the run's
// outcome as its log tells it (exit code, watchdog).
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/startupsupportoptions.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>

class TestTestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon"}));
    }

    void modeAndSubMode_data()
    {
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("subMode");
        QTest::newRow("mode only") << "-TEST=IO" << "IO" << "";
        QTest::newRow("mode and sub-mode") << "-TEST=IO:convertProtokoll" << "IO" << "convertProtokoll";
        QTest::newRow("sub-mode keeps its colons and equals signs")
            << "-TEST=Reg.30:verify=a:b==1;" << "Reg.30" << "verify=a:b==1;";
        QTest::newRow("glued name") << "-TESTGUI" << "GUI" << "";
    }
    void modeAndSubMode()
    {
        QFETCH(QString, test);
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon", test, "a.quon"}));
        const VarkelParameter* p = kx_getConstVarkelParameterPtr();
        QFETCH(QString, mode);
        QCOMPARE(p->getTestMode(), mode);
        QFETCH(QString, subMode);
        QCOMPARE(p->getTestSubMode(), subMode);
        QVERIFY(kx_isAnyTest());
    }

    void subTestsAreAList()
    {
        KLT::testrun::configure(StartupSupportOptions(
            QStringList{"quon", "-TEST=IO:x", "-SUBTEST= cmp_reload, CreateReferenceIfNotExists ,,1280=w"}));
        QVERIFY(kx_isSubTest(QStringLiteral("cmp_reload")));
        QVERIFY(kx_isSubTest(QStringLiteral("createreferenceifnotexists")));
        QVERIFY(kx_isSubTest(QStringLiteral("1280")));
        QCOMPARE(kx_getSubTest(QStringLiteral("1280")), QStringLiteral("w"));
        QCOMPARE(kx_getSubTest(QStringLiteral("cmp_reload")), QString());
        QVERIFY(!kx_isSubTest(QStringLiteral("cmp")));
        QVERIFY(!kx_isSubTest(QString()));
        // The sub-mode is not a sub-test.
        QVERIFY(!kx_isSubTest(QStringLiteral("x")));
    }

    void noTestRunNoSubTests()
    {
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon", "-SUBTEST=GUI", "-IOTEST"}));
        QVERIFY(!kx_isAnyTest());
        QVERIFY(!kx_isSubTest(QStringLiteral("GUI")));
        QVERIFY(!kx_isIOTest(1));
    }

    void ioTest_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("kind1");
        QTest::addColumn<bool>("kind2");
        QTest::newRow("none") << QStringList{"quon", "-TEST=IO"} << false << false;
        QTest::newRow("every kind") << QStringList{"quon", "-TEST=IO", "-IOTEST"} << true << true;
        QTest::newRow("kind 1 only") << QStringList{"quon", "-TEST=IO", "-IOTEST=1"} << true << false;
    }
    void ioTest()
    {
        QFETCH(QStringList, args);
        KLT::testrun::configure(StartupSupportOptions(args));
        QFETCH(bool, kind1);
        QCOMPARE(kx_isIOTest(1), kind1);
        QFETCH(bool, kind2);
        QCOMPARE(kx_isIOTest(2), kind2);
    }

    void namedOptions()
    {
        KLT::testrun::configure(StartupSupportOptions(QStringList{
            "quon", "-TEST=IO", "b.quon", "-EXPORT=liste#/tmp/out", "-RESTORE", "-IOCONVERT", "c.quon"}));
        const VarkelParameter* p = kx_getConstVarkelParameterPtr();
        QStringList projects{QStringLiteral("a.quon")};
        p->getProjectList(projects);
        QCOMPARE(projects, (QStringList{"a.quon", "b.quon", "c.quon"}));
        QVERIFY(p->existOption(QStringLiteral("EXPORT")));
        QCOMPARE(p->getOption(QStringLiteral("EXPORT")), QStringLiteral("liste#/tmp/out"));
        QVERIFY(p->existOption(QStringLiteral("RESTORE")));
        QCOMPARE(p->isIOConvert(), 1);
        QCOMPARE(p->convertAllProjects(), 0);
        QCOMPARE(p->autostart(), static_cast<const QString*>(nullptr));
        QCOMPARE(VarkelParameter::getCommandLine().first(), QStringLiteral("quon"));

        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon", "-TEST=IO", "-AUTOSTART", "-CONVERTALL"}));
        QVERIFY(p->autostart());
        QCOMPARE(*p->autostart(), QString());
        QCOMPARE(p->convertAllProjects(), 1);
    }

    // The run's exit code follows its log: an error line or a missing
    // reference since the start of the run, nothing before it.
    void exitCodeFollowsTheLog()
    {
        kx_logError(QStringLiteral("vor dem Lauf"));
        KLT::testrun::beginRun();
        QVERIFY(!kx_isAnyError());
        kx_logWarning(QStringLiteral("nur eine Warnung"));
        QCOMPARE(KLT::testrun::runExitCode(), 0);
        KLT::testrun::noteMissingReference();
        QCOMPARE(KLT::testrun::runExitCode(), 1);
        KLT::testrun::beginRun();
        QCOMPARE(KLT::testrun::runExitCode(), 0);
        klt_logAssert("x.cpp", 1, QStringLiteral("Zusicherung"));
        QVERIFY(kx_isAnyError());
        QCOMPARE(KLT::testrun::runExitCode(), 1);
        KLT::testrun::beginRun();
        kx_logFatalError(QStringLiteral("fatal"));
        QCOMPARE(KLT::testrun::runExitCode(), 1);
    }

    // A run that stops logging: the watchdog logs its fatal line, asks the
    // loop to end with a nonzero code, and ends the process one interval later.
    void watchdogEndsASilentRunWithANonzeroCode()
    {
        kx_logInfo(QStringLiteral("letzte Zeile vor der Stille"));
        std::atomic<int> killed{-1};
        // The application's own loop, as in a test run (it also clears the
        // quit request when it returns).
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        int code = 0;
        {
            KLT::testrun::Watchdog dog(std::chrono::milliseconds(150), [&killed](int c) { killed = c; });
            code = QCoreApplication::exec();
            QTRY_COMPARE_WITH_TIMEOUT(killed.load(), KLT::testrun::Watchdog::ExitCode, 5000);
        }
        QCOMPARE(code, KLT::testrun::Watchdog::ExitCode);
        const QStringList fatals = KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Fatal);
        QVERIFY(fatals.size() >= 2);
        QVERIFY(fatals.at(fatals.size() - 2).startsWith(QStringLiteral("Seit mehr als 0 s kein logging!")));
    }

    void watchdogKeepsQuietWhileTheRunLogs()
    {
        // A line every 20 ms for four intervals. The watchdog may only speak
        // up after a whole interval without a line; a loaded machine can hold
        // this thread back that long, so a round with such a gap proves
        // nothing and is run again.
        const std::chrono::milliseconds interval(300);
        for (int round = 0; round < 5; ++round) {
            std::atomic<int> killed{-1};
            KltPlatformApi::LogCapture::clear();
            qint64 longestGap = 0;
            {
                KLT::testrun::Watchdog dog(interval, [&killed](int c) { killed = c; });
                QElapsedTimer run;
                QElapsedTimer sinceLine;
                run.start();
                sinceLine.start();
                int i = 0;
                QTimer beat;
                QObject::connect(&beat, &QTimer::timeout, [&] {
                    longestGap = qMax(longestGap, sinceLine.restart());
                    kx_logInfo(QStringLiteral("lebt %1").arg(i++));
                });
                beat.start(20);
                QTest::qWaitFor([&] { return run.elapsed() >= 4 * interval.count(); }, 60000);
                beat.stop();
                longestGap = qMax(longestGap, sinceLine.elapsed());
            }
            if (longestGap >= interval.count() * 2 / 3)
                continue;
            QCOMPARE(killed.load(), -1);
            QVERIFY(KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Fatal).isEmpty());
            return;
        }
        QSKIP("Die Maschine hielt den Test in jeder Runde länger als ein Intervall an.");
    }
};

QUON_TEST(TestTestCommandLine)
#include "tst_testcommandline.moc"

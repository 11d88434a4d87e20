/*
 * Checks the log from the writing calls through to its three outlets: the bounded capture in
 * memory, the optional log file and the list of recorded asserts. Tests write through the kx_
 * functions or the assert macro and read back through LogCapture or from the file on disk.
 * Context, log file, assert hook, test flags and capture are shared by the whole process, so init
 * resets them all before each test and row. Whether an assert also asks the hook depends on the
 * test flags.
 */
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <tests/support/testmain.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

using namespace KltPlatformApi;
// Lets LogLevel be used as the type of a test data column.
Q_DECLARE_METATYPE(KltPlatformApi::LogLevel)

namespace {
// The hook is a plain function and cannot capture anything, so it talks to the test through these
// globals: the test sets the answer, the hook fills in the count and the last record.
int g_hookCalls = 0;
bool g_hookAnswer = false;
AssertRecord g_hookSeen;
bool recordingHook(const QString& file, int line, const QString& text)
{
    ++g_hookCalls;
    g_hookSeen = AssertRecord{file, line, text};
    return g_hookAnswer;
}

// Gives an empty list for an unreadable file as well as for an empty one. The text "a\nb\n" splits
// into "a", "b" and an empty rest, which is dropped.
QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        LogCapture::clear();
        kx_logSetKontext(QString());
        kx_deleteLogFile();
        setAssertMessageHook(nullptr);
        KLT::global::kx_setTestFlags(0);
    }
    // Repeats part of init so that no hook is left installed after the last test either.
    void cleanup() { setAssertMessageHook(nullptr); }

    void levels_data()
    {
        // The column which picks the call in levels(); a number of -1 stands for the calls that
        // take no message number. Fatal lines count as errors too.
        QTest::addColumn<int>("which");
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("error");
        QTest::newRow("info") << 0 << LogLevel::Info << -1 << false;
        QTest::newRow("info numbered") << 1 << LogLevel::Info << 17 << false;
        QTest::newRow("warning") << 2 << LogLevel::Warning << -1 << false;
        QTest::newRow("warning numbered") << 3 << LogLevel::Warning << 18 << false;
        QTest::newRow("error") << 4 << LogLevel::Error << -1 << true;
        QTest::newRow("error numbered") << 5 << LogLevel::Error << 19 << true;
        QTest::newRow("fatal") << 6 << LogLevel::Fatal << -1 << true;
        QTest::newRow("fatal numbered") << 7 << LogLevel::Fatal << 20 << true;
        QTest::newRow("debug output") << 8 << LogLevel::Debug << -1 << false;
    }
    void levels()
    {
        QFETCH(int, which);
        QFETCH(LogLevel, level);
        QFETCH(int, number);
        QFETCH(bool, error);
        const QString text = QStringLiteral("Zeile äöü %1").arg(which);
        switch (which) {
        case 0: kx_logInfo(text); break;
        case 1: kx_logInfo(number, text); break;
        case 2: kx_logWarning(text); break;
        case 3: kx_logWarning(number, text); break;
        case 4: kx_logError(text); break;
        case 5: kx_logError(number, text); break;
        case 6: kx_logFatalError(text); break;
        case 7: kx_logFatalError(number, text); break;
        case 8: DebugOutput(text, true); break;
        }
        const QList<LogEntry> entries = LogCapture::entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].level, level);
        QCOMPARE(entries[0].messageNumber, number);
        QCOMPARE(entries[0].text, text);
        QVERIFY(entries[0].line.contains(levelName(level)));
        QVERIFY(entries[0].line.endsWith(text));
        // A message number stands in brackets in the formatted line, such as [17], while the
        // entry's text stays free of it.
        if (number >= 0)
            QVERIFY(entries[0].line.contains(QStringLiteral("[%1]").arg(number)));
        QCOMPARE(LogCapture::errorWritten(), error);
        QCOMPARE(LogCapture::fatalWritten(), level == LogLevel::Fatal);
    }

    void debugOutputWithoutLog()
    {
        // With false nothing is captured; the row "debug output" above passes true and gets one
        // Debug entry.
        DebugOutput(QStringLiteral("nur Debug"), false);
        QVERIFY(LogCapture::entries().isEmpty());
    }

    void errorFlagStaysUntilClear()
    {
        kx_logError(QStringLiteral("kaputt"));
        // A harmless line after the error must not reset the flag; only clear() does.
        kx_logInfo(QStringLiteral("danach"));
        QVERIFY(LogCapture::errorWritten());
        LogCapture::clear();
        QVERIFY(!LogCapture::errorWritten());
        QVERIFY(LogCapture::entries().isEmpty());
    }

    void contextAndSection()
    {
        kx_logSetKontext(QStringLiteral("fall1.stx"), QString(), QString());
        kx_logInfo(QStringLiteral("geladen"));
        kx_logSetKontext(QString());
        kx_logInfo(QStringLiteral("ohne"));
        kx_logSection(QStringLiteral("Export"), QStringLiteral("a\nb"));
        const QList<LogEntry> e = LogCapture::entries();
        // Two info lines plus three from the section: its heading, "a" and "b", as the text is
        // split at the line break. Setting the context writes no entry.
        QCOMPARE(e.size(), 5);
        QCOMPARE(e[0].context, QStringLiteral("fall1.stx"));
        QVERIFY(e[0].line.contains(QStringLiteral("{fall1.stx}")));
        QVERIFY(e[1].context.isEmpty());
        QCOMPARE(LogCapture::texts(LogLevel::Section),
                 QStringList({QStringLiteral("==== Export ===="), QStringLiteral("a"), QStringLiteral("b")}));
    }

    void captureIsBounded()
    {
        // Five more than fit, numbered from 0: entries 0 to 4 are dropped and "5" is the oldest
        // left.
        for (int i = 0; i < LogCapture::maxEntries + 5; ++i)
            kx_logInfo(QString::number(i));
        const QStringList texts = LogCapture::texts();
        QCOMPARE(texts.size(), LogCapture::maxEntries);
        QCOMPARE(texts.first(), QStringLiteral("5"));
    }

    void captureIsBoundedInBytes()
    {
        // Twenty lines of a mebibyte each: the capture keeps the newest that
        // fit into its bytes (text and formatted line, two bytes a character).
        const int chars = 512 * 1024;
        // The leading digit identifies the line: the last one has i = 19 and so starts with "9w".
        for (int i = 0; i < 20; ++i)
            kx_logWarning(QString::number(i % 10) + QString(chars, QLatin1Char('w')));
        const QList<LogEntry> e = LogCapture::entries();
        qint64 bytes = 0;
        // Each entry counts a little over 2 MiB, as its 524289 characters stand in both text and
        // line; all twenty would need more than 40 MiB.
        for (const LogEntry& x : e)
            bytes += 2 * (x.context.size() + x.text.size() + x.line.size());
        QVERIFY2(bytes <= LogCapture::maxBytes, qPrintable(QString::number(bytes)));
        QVERIFY(e.size() >= 3);
        QVERIFY(e.last().text.startsWith(QStringLiteral("9w")));

        // A single line above the bound is still kept as the newest.
        kx_logWarning(QString(int(LogCapture::maxBytes), QLatin1Char('x')));
        QCOMPARE(LogCapture::entries().size(), 1);
        kx_logInfo(QStringLiteral("danach"));
        QCOMPARE(LogCapture::texts(), QStringList{QStringLiteral("danach")});
    }

    void assertListIsBounded()
    {
        // Keeps the hook out of it; asserts are recorded under this flag as well.
        KltPlatformApi::TestFlagsGuard flags(TESTFLAG_NO_ASSERT_MSG);
        for (int i = 0; i < LogCapture::maxAsserts + 7; ++i)
            KLT_LOG_ASSERT(QString::number(i));
        const QList<AssertRecord> a = LogCapture::asserts();
        QCOMPARE(a.size(), LogCapture::maxAsserts);
        // Seven too many were written, so 0 to 6 are gone.
        QCOMPARE(a.first().text, QStringLiteral("7"));
        QVERIFY(LogCapture::errorWritten());
    }

    void lastLogTimeFollowsLines()
    {
        kx_logInfo(QStringLiteral("eins"));
        // All parts of the time have a fixed width, so comparing the strings compares the times.
        // The wait below is needed because two lines within one millisecond would get equal times.
        const QString first = kx_getLastLogTime();
        QVERIFY(QDateTime::fromString(first, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).isValid());
        // Until the clock shows a later millisecond.
        QVERIFY(QTest::qWaitFor(
            [&] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) > first; }, 10000));
        QCOMPARE(kx_getLastLogTime(), first); // reading does not move it
        kx_logInfo(QStringLiteral("zwei"));
        QVERIFY(kx_getLastLogTime() > first);
    }

    void logFileAppendsTimestampedLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logFile.txt"));
        QVERIFY(!kx_isLogFile());
        QVERIFY(kx_openLogFile(path, false));
        QVERIFY(kx_isLogFile());
        kx_logInfo(QStringLiteral("erste"));
        kx_logError(5, QStringLiteral("zweite"));
        // Ends logging to the file but leaves the file on disk: "erste" is still in it after the
        // reopening below.
        kx_deleteLogFile();
        QVERIFY(!kx_isLogFile());
        kx_logInfo(QStringLiteral("nicht in der Datei"));
        QVERIFY(kx_openLogFile(path, false)); // appended, not truncated
        // Writing through the LogFile object directly gives the same kind of line, and it reaches
        // the capture too.
        QCOMPARE(kx_getLogFile()->log(LogFile::Error, QStringLiteral("dritte"), 0), 1);
        kx_deleteLogFile();

        const QStringList lines = fileLines(path);
        const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
        for (const QString& l : lines)
            QVERIFY2(stamp.match(l).hasMatch(), qPrintable(l));
        const QString all = lines.join(QLatin1Char('\n'));
        // The level is padded to eight characters: "INFO" with four blanks, "ERROR" with three.
        QVERIFY(all.contains(QStringLiteral("INFO    erste")));
        QVERIFY(all.contains(QStringLiteral("ERROR   [5] zweite")));
        QVERIFY(all.contains(QStringLiteral("ERROR   dritte")));
        QVERIFY(!all.contains(QStringLiteral("nicht in der Datei")));
        // indexOf gives -1 for a missing line, which would also be smaller; the contains checks
        // above rule that out.
        QVERIFY(lines.indexOf(QRegularExpression(QStringLiteral(".*erste$")))
                < lines.indexOf(QRegularExpression(QStringLiteral(".*dritte$"))));
        QVERIFY(LogCapture::texts().contains(QStringLiteral("dritte")));
    }

    void logFileTruncates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        QVERIFY(kx_openLogFile(path));
        kx_logInfo(QStringLiteral("alt"));
        // Opened while the same file is still in use; true empties it, so "alt" disappears.
        QVERIFY(kx_openLogFile(path, true));
        kx_logInfo(QStringLiteral("neu"));
        kx_deleteLogFile();
        const QString all = fileLines(path).join(QLatin1Char('\n'));
        QVERIFY(!all.contains(QStringLiteral("alt")));
        QVERIFY(all.contains(QStringLiteral("neu")));
    }

    void unopenableLogFileIsReported()
    {
        QTemporaryDir dir;
        // The parent folders do not exist and are not created, so opening fails and no log file
        // object is left behind.
        const QString path = dir.filePath(QStringLiteral("fehlt/ordner/log.txt"));
        QVERIFY(!kx_openLogFile(path));
        QVERIFY(!kx_isLogFile());
        QVERIFY(kx_getLogFile() == nullptr);
        QVERIFY(LogCapture::errorWritten());
        QVERIFY(LogCapture::texts(LogLevel::Error).first().contains(path));
    }

    void concurrentWritersLoseNothing()
    {
        // A const int with a constant value can be used in the lambda without being captured; t
        // changes and is captured by value.
        const int perThread = 500;
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([t] {
                for (int i = 0; i < perThread; ++i)
                    kx_logInfo(QStringLiteral("%1/%2").arg(t).arg(i));
            });
        for (QThread* th : threads)
            th->start();
        // Reads the time while the writers run, so that reading and writing really overlap.
        while (std::any_of(threads.begin(), threads.end(), [](QThread* th) { return th->isRunning(); }))
            (void)kx_getLastLogTime();
        for (QThread* th : threads) {
            // A QThread must not be deleted while it runs; waiting also makes sure all its lines
            // are written before the count.
            th->wait();
            delete th;
        }
        // 4 times 500 makes 2000 entries. This needs a LogCapture::maxEntries of at least 2000,
        // otherwise the oldest would be dropped.
        QCOMPARE(LogCapture::entries().size(), 4 * perThread);
    }

    void assertIsRecordedWithFileAndLine()
    {
        // The assert has to stay on the very next line: anything put between the two, even a
        // comment, shifts its line number and fails the comparison.
        const int line = __LINE__ + 1;
        const bool brk = KLT_LOG_ASSERT(QStringLiteral("ptr Zeiger fehlt"));
        QVERIFY(!brk);
        const QList<AssertRecord> a = LogCapture::asserts();
        QCOMPARE(a.size(), 1);
        QVERIFY(a[0].file.endsWith(QLatin1String("tst_log.cpp")));
        QCOMPARE(a[0].line, line);
        QCOMPARE(a[0].text, QStringLiteral("ptr Zeiger fehlt"));
        QCOMPARE(LogCapture::texts(LogLevel::Assert).size(), 1);
        QVERIFY(LogCapture::texts(LogLevel::Assert)[0].contains(QStringLiteral("(%1)").arg(line)));
        QVERIFY(LogCapture::errorWritten());
    }

    void assertAsksHookUnlessFlagForbids_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("hookAnswer");
        QTest::addColumn<int>("hookCalls");
        QTest::addColumn<bool>("result");
        // With no flags the hook is not asked, so its true has no effect and the result is false.
        QTest::newRow("normal run only logs") << quint32(0) << true << 0 << false;
        QTest::newRow("test flag, break wanted") << quint32(TESTFLAG_DEVELOPER) << true << 1 << true;
        QTest::newRow("test flag, go on") << quint32(TESTFLAG_DEVELOPER) << false << 1 << false;
        QTest::newRow("no message flag") << quint32(TESTFLAG_NO_ASSERT_MSG) << true << 0 << false;
        // The flag against messages wins even when other bits are set.
        QTest::newRow("no message flag among others") << quint32(TESTFLAG_NO_ASSERT_MSG | 0x3) << true << 0 << false;
    }
    void assertAsksHookUnlessFlagForbids()
    {
        QFETCH(quint32, flags);
        QFETCH(bool, hookAnswer);
        QFETCH(int, hookCalls);
        QFETCH(bool, result);
        g_hookCalls = 0;
        g_hookAnswer = hookAnswer;
        // The flags guard below ends with the test, while the hook is removed by cleanup.
        setAssertMessageHook(&recordingHook);
        KltPlatformApi::TestFlagsGuard flagsGuard(flags);
        QCOMPARE(klt_logAssert("mainapp/quonmenu", 42, QStringLiteral("Kein Menu gefunden")), result);
        QCOMPARE(g_hookCalls, hookCalls);
        // Without a call g_hookSeen may still hold the record of an earlier row, so it is looked
        // at only when the hook was due.
        if (hookCalls) {
            QCOMPARE(g_hookSeen.file, QStringLiteral("mainapp/quonmenu"));
            QCOMPARE(g_hookSeen.line, 42);
        }
        QCOMPARE(LogCapture::asserts().size(), 1); // recorded whether shown or not
    }

    void testFlagsGuardRestores()
    {
        KLT::global::kx_setTestFlags(0x10003);
        {
            KltPlatformApi::TestFlagsGuard g(TESTFLAG_NO_ASSERT_MSG);
            // The guard replaces the flags and does not add to them: 0x4000 is left, not 0x14003.
            // At the end of the block the old 0x10003 is back.
            QCOMPARE(KLT::global::kx_getTestFlags(), quint32(0x4000));
        }
        QCOMPARE(KLT::global::kx_getTestFlags(), quint32(0x10003));
    }
};
QUON_TEST(TestLog)
#include "tst_log.moc"

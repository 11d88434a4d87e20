/*
 * Tests the questions a program asks about its system: platform, Windows version, DPI mode,
 * running processes and the count of COM initialisations. The answers come from an OsInfo object,
 * which OsInfoOverride replaces for the length of a scope, so some tests see the real Linux system
 * and others a faked Windows. The process list is also read from a proc tree built in a temporary
 * folder.
 */
#include <platform/system/osinfo.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using namespace KltPlatformApi;

namespace {
// Claims to be Windows XP and nothing else; a test sets the process names and the DPI answer
// through the two fields.
class FakeOs : public OsInfo {
public:
    QStringList names;
    bool unaware = false;
    int platform() const override { return PlatformWindows; }
    bool isOs(int os) const override { return os == OSVersionInfo::WindowsXP; }
    bool isProcessDPIUnaware() const override { return unaware; }
    QStringList runningProcessNames() const override { return names; }
};

// A QVERIFY in a helper leaves only the helper: the test is marked as failed but goes on. The file
// is flushed and closed when f goes out of scope, before anything reads it.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

class TestOsInfo : public QObject {
    Q_OBJECT
private slots:
    void answersAsLinux()
    {
        QVERIFY(!OSVersionInfo::isOs(OSVersionInfo::WindowsXP));
        QVERIFY(!OSVersionInfo::isPlatform(OsInfo::PlatformWindows));
        QVERIFY(OSVersionInfo::isPlatform(OsInfo::PlatformLinux));
        QVERIFY(!KLT::global::isProcessDPIUnaware(nullptr, nullptr));
        QVERIFY(!KLT::global::klt_isRunningOnWine());
    }

    // The string must fit this pattern exactly, with two-digit day and month, or the date is
    // invalid.
    void compileTimeIsADate()
    {
        const QDateTime t = QDateTime::fromString(KLT::global::getDatenCppCompileDateTimeString(),
                                                  QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        QVERIFY(t.isValid());
        QVERIFY(t <= QDateTime::currentDateTime());
    }

    void overrideIsScopedAndAnswers()
    {
        // Declared before the guard, which holds a pointer to it, and so destroyed after it.
        FakeOs fake;
        fake.unaware = true;
        {
            OsInfoOverride guard(&fake);
            QVERIFY(OSVersionInfo::isOs(OSVersionInfo::WindowsXP));
            QVERIFY(OSVersionInfo::isPlatform(OsInfo::PlatformWindows));
            QString why;
            QVERIFY(KLT::global::isProcessDPIUnaware(nullptr, &why));
            QVERIFY(!why.isEmpty());
        }
        // Outside the block the real answer is back.
        QVERIFY(!OSVersionInfo::isOs(OSVersionInfo::WindowsXP));
    }

    // Runs against the list bash, mandverw, PORTAL.EXE. Case, a folder in front and an .exe on
    // either side do not count, so portal finds PORTAL.EXE; the rest must match as a whole, so
    // mand does not find mandverw.
    void processNameMatching_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("running");
        QTest::newRow("exact") << "mandverw" << true;
        QTest::newRow("other case") << "MandVerw" << true;
        QTest::newRow("with .exe asked") << "mandverw.exe" << true;
        QTest::newRow(".exe on the running side") << "portal" << true;
        QTest::newRow("path given") << "/opt/x/mandverw" << true;
        QTest::newRow("prefix only") << "mand" << false;
        QTest::newRow("empty") << "" << false;
    }
    void processNameMatching()
    {
        QFETCH(QString, asked);
        QFETCH(bool, running);
        FakeOs fake;
        fake.names = QStringList{"bash", "mandverw", "PORTAL.EXE"};
        OsInfoOverride guard(&fake);
        QCOMPARE(isProcessRunning(asked), running);
    }

    void readsProcTree()
    {
        QTemporaryDir proc;
        QDir root(proc.path());
        // Only folders named by a number are processes, so self must not be counted. Folder 7
        // stays empty, like a process that ended during the reading, and must be passed over.
        QVERIFY(root.mkpath("12") && root.mkpath("345") && root.mkpath("self") && root.mkpath("7"));
        // Arguments are separated by zero bytes, hence the explicit size of 41. The name has to
        // come from here, since the kernel cuts comm to 15 characters: a-very-long-pro.
        writeFile(proc.filePath("12/cmdline"), QByteArray("/usr/bin/a-very-long-program-name\0--flag\0", 41));
        writeFile(proc.filePath("12/comm"), "a-very-long-pro\n");
        // Kernel threads have an empty cmdline; for them the name comes from comm, without its
        // line break.
        writeFile(proc.filePath("345/cmdline"), QByteArray());
        writeFile(proc.filePath("345/comm"), "kworker\n");
        writeFile(proc.filePath("self/comm"), "nicht-gezaehlt\n");
        QStringList names = OsInfo::processNamesFromProc(proc.path());
        // The order in which a folder is listed is not fixed.
        names.sort();
        QCOMPARE(names, QStringList({"a-very-long-program-name", "kworker"}));
    }

    void findsItselfInRealProc()
    {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(isProcessRunning(self));
        QVERIFY(!isProcessRunning(QStringLiteral("gibt-es-nicht-%1").arg(QCoreApplication::applicationPid())));
    }

    void comCallsAreCountedPerThread()
    {
        // The thread may already have been initialised, so the expectations build on the count
        // found here.
        const int before = comInitCount();
        const long first = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // 0 is S_OK for the first call in a thread, 1 is S_FALSE for a repeated one.
        QCOMPARE(first, before == 0 ? 0L : 1L);
        QCOMPARE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), 1L);
        QCOMPARE(comInitCount(), before + 2);
        // -1 is no valid result, so a thread body that never ran would be noticed.
        int otherThread = -1;
        long otherResult = -1;
        QThread* t = QThread::create([&] {
            otherResult = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            otherThread = comInitCount();
            CoUninitialize();
        });
        t->start();
        t->wait();
        delete t;
        // The new thread starts from zero although this one already stands at before + 2.
        QCOMPARE(otherResult, 0L);
        QCOMPARE(otherThread, 1);
        CoUninitialize();
        CoUninitialize();
        CoUninitialize(); // one too many is harmless
        // Two calls up and three down: from 0 the count goes 2, 1, 0 and stays at 0; from 3 it
        // goes to 5 and ends at 2.
        QCOMPARE(comInitCount(), before > 0 ? before - 1 : 0);
    }
};
QUON_TEST(TestOsInfo)
#include "tst_osinfo.moc"

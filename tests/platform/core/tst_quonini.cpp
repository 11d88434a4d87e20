/*
 * Checks QuonIni against real ini files in a temporary folder: which file and section a key lands
 * in, how a damaged file is set aside, and what becomes of lock files another process left behind.
 * init() runs before each test function and data row; it resets the class's static defaults and
 * names a fresh folder, so nothing written by one test reaches the next. Values are often written
 * through one object and read through another, which shows that they outlive the writer. The lock
 * test uses fork(), a pipe and signals and so needs a POSIX system.
 */
#include <platform/core/quonini.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using KltPlatformApi::LogCapture;

class TestQuonIni : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        // Assigning the new directory destroys the previous QTemporaryDir, which removes the
        // earlier test's files with it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The defaults are static: a main section set by mainSectionHoldsTheKeys() would otherwise
        // still decide where the next test's keys go.
        QuonIni::resetDefaults();
        QuonIni::setIniFolder(m_dir->path());
        LogCapture::clear();
    }

    void cleanupTestCase()
    {
        QuonIni::resetDefaults();
    }

    void valuesLastAcrossObjects()
    {
        {
            QuonIni ini;
            QCOMPARE(ini.getString(QStringLiteral("LastProject"), QStringLiteral("keins")), QStringLiteral("keins"));
            // The comma matters: the ini format of QSettings reads an unquoted comma as a list
            // separator, but the path must come back as one string.
            ini.writeString(QStringLiteral("LastProject"), QStringLiteral("/home/u/Fall, 2019.qst"));
            ini.writeInt(QStringLiteral("TestFlags"), 0x4000, true);
        }
        QuonIni ini;
        QCOMPARE(ini.fileName(), m_dir->filePath(QStringLiteral("quon.ini")));
        QCOMPARE(ini.getString(QStringLiteral("LastProject")), QStringLiteral("/home/u/Fall, 2019.qst"));
        QCOMPARE(ini.getInt(QStringLiteral("TestFlags")), 0x4000);
        // The default -1 tells "not convertible, default used" apart from the 0 that a failed
        // toInt() gives.
        QCOMPARE(ini.getInt(QStringLiteral("LastProject"), -1), -1); // not a number
        QVERIFY(!LogCapture::errorWritten());
    }

    void mainSectionHoldsTheKeys()
    {
        QuonIni::setDefaultMainSection(QStringLiteral("quon 2018"), true);
        {
            QuonIni ini;
            QVERIFY(!ini.existsLastYear());
            ini.writeString(QStringLiteral("INSTCOUNT"), QStringLiteral("1"));
        }
        QuonIni::setDefaultMainSection(QStringLiteral("quon 2019"));
        QuonIni ini;
        QVERIFY(ini.getString(QStringLiteral("INSTCOUNT")).isEmpty());
        ini.writeString(QStringLiteral("INSTCOUNT"), QStringLiteral("2"));
        QCOMPARE(QuonIni().getString(QStringLiteral("INSTCOUNT")), QStringLiteral("2"));

        QuonIni::setDefaultMainSection(QStringLiteral("quon 2018"));
        QuonIni::setDefaultMainSection(QStringLiteral("quon 2019"), true);
        // The section name is the one "2" was written under, yet the value is not found: where
        // keys land depends on more than the name set last.
        QCOMPARE(QuonIni().getString(QStringLiteral("INSTCOUNT")), QString()); // top level was not a section
        QVERIFY(QuonIni().existsLastYear());
    }

    void namedAndFileInis()
    {
        // With an empty file name the first argument names the file in the ini folder, even though
        // NativeFormat is asked for.
        QuonIni dev(QStringLiteral("DevCmdWin"), QString(), QSettings::NativeFormat);
        QCOMPARE(dev.fileName(), m_dir->filePath(QStringLiteral("DevCmdWin.ini")));
        QCOMPARE(dev.getInt(QStringLiteral("visible")), 0);

        const QString patch = m_dir->filePath(QStringLiteral("patch.ini"));
        QFile f(patch);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The key stands before any section header and is still found by an object made for
        // "KLT-Patch"; its comma must not turn the value into a list.
        f.write("DoPatch=EKV,STD\n");
        f.close();
        QuonIni ini(QStringLiteral("KLT-Patch"), patch, QSettings::IniFormat);
        QCOMPARE(ini.getString(QStringLiteral("DoPatch")), QStringLiteral("EKV,STD"));
    }

    void testRunsKeepToThemselves()
    {
        QuonIni::resetDefaults();
        const QString folder = QuonIni::iniFolder();
        QVERIFY(QDir(folder).exists());
        // Falling back to the user's own configuration folder would let a test run overwrite real
        // settings.
        QVERIFY(folder != QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        QCOMPARE(QuonIni::getDefaultIniPath(), folder + QStringLiteral("/quon.ini"));
    }

    void malformedIniIsKept()
    {
        const QString path = QuonIni::getDefaultIniPath();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The section header lacks its closing bracket. The /x below it must not be used, so the
        // read further down gets its default "leer".
        f.write("[quon 2019\nLastProject=/x\n");
        f.close();

        QuonIni ini;
        QVERIFY(!ini.isValid());
        QVERIFY(LogCapture::errorWritten());
        QCOMPARE(ini.getString(QStringLiteral("LastProject"), QStringLiteral("leer")), QStringLiteral("leer"));
        QVERIFY(QFile::exists(path + QStringLiteral(".defekt")));
        // An object that reported itself invalid can still be written through, and a new object
        // reads the value back.
        ini.writeString(QStringLiteral("LastProject"), QStringLiteral("/y"));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), QStringLiteral("/y"));
    }

    // A file of random bytes is malformed too: known at the open (QSettings
    // would tell only at the next write, which replaces it all the same),
    // kept aside whole, and the next write is saved and says so nowhere as
    // failed.
    void randomBytesAreKeptAsideAndTheWriteIsSaved()
    {
        const QString path = QuonIni::getDefaultIniPath();
        QByteArray noise;
        // A xorshift generator with a fixed seed gives the same 4096 bytes in each run. The seed
        // must not be zero, since zero would stay zero through all three shifts.
        quint32 x = 2463534242u;
        for (int i = 0; i < 4096; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            noise.append(char(x & 0xff));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(noise);
        f.close();

        QuonIni ini;
        QVERIFY(!ini.isValid());
        const QStringList told = LogCapture::texts(KltPlatformApi::LogLevel::Error);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("ist fehlerhaft")), qPrintable(told.first()));
        QFile kept(path + QStringLiteral(".defekt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), noise);
        // Drops the error logged at the open, so the check after the write sees only what the
        // write itself reports.
        LogCapture::clear();
        ini.writeString(QStringLiteral("LastProject"), QStringLiteral("/y"));
        QVERIFY2(!LogCapture::errorWritten(), qPrintable(LogCapture::texts().join('\n')));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), QStringLiteral("/y"));
        QVERIFY(QuonIni().isValid());
    }

    // QSettings writes under "<file>.lock" (and QLockFile takes a stale one
    // over under "<lock>.rmlock"). A process killed meanwhile leaves them:
    // opening the file removes those of a process that is gone and keeps
    // those of a live one.
    void staleSettingsLocksAreRemoved_data()
    {
        QTest::addColumn<QString>("lockSuffix");
        QTest::addColumn<bool>("holderKilled");
        QTest::addColumn<bool>("empty");
        QTest::newRow("Sperre, Halter beendet") << QStringLiteral(".lock") << true << false;
        QTest::newRow("Übernahme, Halter beendet") << QStringLiteral(".lock.rmlock") << true << false;
        QTest::newRow("zweite Übernahme, Halter beendet") << QStringLiteral(".lock.rmlock.rmlock") << true << false;
        QTest::newRow("Sperre, Halter läuft") << QStringLiteral(".lock") << false << false;
        QTest::newRow("Übernahme, Halter läuft") << QStringLiteral(".lock.rmlock") << false << false;
        // Killed while the lock file was being made: it stands empty. QSettings
        // would wait for it to age before each write.
        QTest::newRow("leere Sperre, Halter beendet") << QStringLiteral(".lock") << true << true;
        QTest::newRow("leere Sperre, Halter läuft") << QStringLiteral(".lock") << false << true;
    }
    void staleSettingsLocksAreRemoved()
    {
        QFETCH(QString, lockSuffix);
        QFETCH(bool, holderKilled);
        QFETCH(bool, empty);
        const QString options = m_dir->filePath(QStringLiteral("options.ini"));
        {
            QFile f(options);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Allgemein]\nJahr=2025\n");
        }
        const QString lock = options + lockSuffix;
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            // This object is never destroyed in the child, which ends by _exit() or SIGKILL. Its
            // destructor would unlock and remove the very file the test needs.
            QLockFile held(lock);
            char c = held.tryLock(0) ? '1' : '0';
            if (empty && c == '1') {
                // The lock stays held (open and locked), its content gone.
                c = ::truncate(QFile::encodeName(lock).constData(), 0) == 0 ? '1' : '0';
            }
            // The pipe holds the parent back until the lock is in place. _exit() skips the exit
            // handlers and stdio buffers copied from the parent.
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = '0';
        // The parent has closed its own write end, so a child that died early gives end of file
        // here instead of an endless wait.
        QVERIFY(::read(ready[0], &c, 1) == 1 && c == '1');
        ::close(ready[0]);
        // waitpid() is needed as well as the kill: until it is reaped, a dead child keeps its
        // process id and can still look like a living holder.
        if (holderKilled) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        QVERIFY(QFileInfo::exists(lock));

        QCOMPARE(QFileInfo(lock).size() == 0, empty);

        bool readOk = false;
        const auto settings = QuonIni::openChecked(options, &readOk);
        QVERIFY(readOk);
        QCOMPARE(settings->value(QStringLiteral("Allgemein/Jahr")).toInt(), 2025);
        // An empty lock file names no process, so the two empty rows can't be told apart by its
        // content; still the one with a living holder must stay.
        QCOMPARE(QFileInfo::exists(lock), !holderKilled);
        // In the other rows the child is already reaped and its id may belong to another process,
        // so it must not be signalled again.
        if (!holderKilled) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

QUON_TEST(TestQuonIni)
#include "tst_quonini.moc"

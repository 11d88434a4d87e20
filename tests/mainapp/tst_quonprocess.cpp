// The program as a process: started as a user or a test run would start it.
#include <tests/support/testmain.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// A file that cannot be opened gives an empty list and no failure, so a caller can poll for a log
// the process has not created yet.
QStringList readLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        lines << QString::fromUtf8(l);
    return lines;
}

// The log lines' texts in order, without time and level.
QStringList texts(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines) {
        // "INFO    " with its four spaces is 8 characters long, so the text starts at at + 8.
        // Lines without this marker, including those of other levels, are dropped.
        const int at = l.indexOf(QLatin1String("INFO    "));
        if (at >= 0)
            out << l.mid(at + 8);
    }
    return out;
}
} // namespace

class TestQuonProcess : public QObject
{
    Q_OBJECT
private slots:
    // A skip in initTestCase skips the whole class, so the desktop entry test does not run without
    // the executable either.
    void initTestCase()
    {
        m_exe = qEnvironmentVariable("QUON_EXECUTABLE");
        if (m_exe.isEmpty())
            QSKIP("QUON_EXECUTABLE not set (run through ctest)");
    }

    void testStartRunsHeadless()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("quon.log");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no platform plugin chosen and no display named, the program has to manage without a
        // screen by itself when given "-TEST".
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // Home, configuration and data point into the temporary directory, so the run neither
        // reads nor changes the user's own settings.
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        p.setProcessEnvironment(env);
        p.start(m_exe, {"-TEST", "-LOG=" + log});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QStringList t = texts(readLog(log));
        QVERIFY2(t.contains("try SV in Main!"), qPrintable(t.join('\n')));
        QVERIFY(t.indexOf("kxCommonApplication: shutdownLocal") > t.indexOf("kxQvkMainWindow Destructor5"));
    }

    void terminationClosesAndShutsDownInOrder()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("quon.log");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        p.setProcessEnvironment(env);
        p.start(m_exe, {"-LOG=" + log});
        QVERIFY(p.waitForStarted());
        // Polls the log until the event loop is about to run. Terminating earlier would test an
        // interrupted start instead of an orderly close.
        QTRY_VERIFY_WITH_TIMEOUT(texts(readLog(log)).contains("kxCommonApplication: exec"), 20000);
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList t = texts(readLog(log));
        QVERIFY(!t.contains("try SV in Main!"));
        const QStringList order = {"kxCommonApplication: exec", "kxCommonApplication: deleteMainWidget",
                                   "kxQvkMainWindow Destructor", "kxCommonApplication: shutdownLocal"};
        // Starting at -1 also catches a missing step: indexOf then returns -1, which is not
        // greater than last. Found steps have to appear at rising positions, though other lines
        // may lie between them.
        int last = -1;
        for (const QString& step : order) {
            const int at = t.indexOf(step);
            QVERIFY2(at > last, qPrintable(step));
            last = at;
        }
    }

    void desktopEntryIsValid()
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate not installed");
        const QString entry = QuonTest::sourceDir() + "/resources/desktop/quon.desktop";
        QProcess p;
        p.start(validator, {entry});
        QVERIFY(p.waitForFinished(10000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
        QVERIFY(QFile::exists(QuonTest::sourceDir() + "/resources/desktop/quon.svg"));
    }

private:
    // Path of the program under test, set once in initTestCase before the other tests use it.
    QString m_exe;
};

QUON_TEST(TestQuonProcess)
#include "tst_quonprocess.moc"

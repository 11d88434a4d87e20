// The program killed (SIGKILL) at varying points of its saves, and started
// again on the same case each time: every start comes up, offers the copy
// the killed instance left, reads the case and leaves no lock behind.
// QUON_KILL_ROUNDS raises the number of rounds (by hand: 100).
#include <platform/casefile/casefile.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

namespace {

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The files below the folder whose names match one of the patterns.
QStringList filesBelow(const QString& folder, const QStringList& patterns)
{
    QStringList found;
    QDirIterator it(folder, patterns, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class TestKilledSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_base;
    QString m_exe;
    QString m_case;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_base.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_base.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_base.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("TMPDIR"), m_base.filePath(QStringLiteral("tmp")));
        return env;
    }
    void start(QProcess& quon, const QString& test, const QString& log) const
    {
        quon.setProcessEnvironment(environment());
        quon.setWorkingDirectory(m_base.filePath(QStringLiteral("tmp")));
        quon.setProcessChannelMode(QProcess::MergedChannels);
        quon.start(m_exe, {QStringLiteral("-TEST=KILL:") + test, QStringLiteral("-LOG=") + log, m_case});
    }

private slots:
    void initTestCase()
    {
        m_exe = qEnvironmentVariable("QUON_EXECUTABLE");
        if (m_exe.isEmpty())
            QSKIP("QUON_EXECUTABLE not set (run through ctest)");
        QVERIFY(m_base.isValid());
        for (const char* d : {"home", "config", "data", "tmp", "faelle", "logs"})
            QVERIFY(QDir().mkpath(m_base.filePath(QLatin1String(d))));
        m_case = m_base.filePath(QStringLiteral("faelle/fall.quon"));
        QVERIFY(QFile::copy(QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon"), m_case));
        QFile::setPermissions(m_case, QFile::ReadOwner | QFile::WriteOwner);
    }

    void everyStartAfterAKillComesUp()
    {
        const int asked = qEnvironmentVariableIntValue("QUON_KILL_ROUNDS");
        const int rounds = asked > 0 ? asked : 20;
        int copiesOffered = 0;
        for (int round = 0; round < rounds; ++round) {
            const QString at = QStringLiteral("Runde %1").arg(round);
            // The instance saving over and over, killed once it reached a
            // round that varies (1 to 4); within the round the point varies
            // with when the kill comes.
            const QString saveLog = m_base.filePath(QStringLiteral("logs/speichern-%1.log").arg(round));
            QProcess saving;
            start(saving, QStringLiteral("Speicherschleife.100000"), saveLog);
            QVERIFY2(saving.waitForStarted(), qPrintable(at));
            const qint64 pid = saving.processId();
            const QString due = QStringLiteral("Speicherschleife: Runde %1\n").arg(1 + round % 4);
            QTRY_VERIFY2_WITH_TIMEOUT(readText(saveLog).contains(due) || saving.state() == QProcess::NotRunning,
                                      qPrintable(at), 60000);
            QVERIFY2(saving.state() == QProcess::Running, qPrintable(at + QLatin1Char('\n') + readText(saveLog)));
            ::kill(pid_t(pid), SIGKILL);
            QVERIFY(saving.waitForFinished(20000));
            QCOMPARE(saving.exitStatus(), QProcess::CrashExit);

            const QStringList copies = filesBelow(m_base.filePath(QStringLiteral("data")),
                                                  {QStringLiteral("autosave-%1.quon").arg(pid)});

            // The next start on the case.
            const QString startLog = m_base.filePath(QStringLiteral("logs/start-%1.log").arg(round));
            QProcess next;
            start(next, QStringLiteral("Neustart"), startLog);
            const bool finished = next.waitForFinished(60000);
            if (!finished) {
                // Stopped with its stack in the log, so that a hang says where it stood.
                ::kill(pid_t(next.processId()), SIGABRT);
                next.waitForFinished(20000);
            }
            const QString log = readText(startLog);
            QVERIFY2(finished, qPrintable(at + QLatin1Char('\n') + log + QString::fromUtf8(next.readAll())));
            const QString what = at + QLatin1Char('\n') + log + QString::fromUtf8(next.readAll());
            QVERIFY2(next.exitStatus() == QProcess::NormalExit, qPrintable(what));
            QVERIFY2(next.exitCode() == 0, qPrintable(what));
            // Its log was opened and it got as far as the case.
            QVERIFY2(log.contains(QStringLiteral("try SV in Main!")), qPrintable(what));
            QVERIFY2(!log.contains(QStringLiteral("ASSERT"), Qt::CaseInsensitive), qPrintable(what));
            // The killed instance's copy was offered (and, declined, removed).
            if (!copies.isEmpty()) {
                ++copiesOffered;
                QVERIFY2(log.contains(QStringLiteral("Automatische Sicherung")), qPrintable(what));
                QVERIFY2(!QFileInfo::exists(copies.first()), qPrintable(what));
            }
            // The case reads whole.
            QCOMPARE(CaseFile::readCase(m_case).error, DB_ERROR(0));
            // No lock of any kind stays behind: the case's, the copy's,
            // the options', nor a take-over's.
            const QStringList locks = filesBelow(m_base.path(), {QStringLiteral("*.lck"), QStringLiteral("*.rmlock"),
                                                                 QStringLiteral("*.lock")});
            QVERIFY2(locks.isEmpty(), qPrintable(at + QLatin1Char(' ') + locks.join(QLatin1Char(' '))));
        }
        qInfo("%d Runden, %d Mal eine Sicherung angeboten", rounds, copiesOffered);
    }
};

QUON_TEST(TestKilledSave)
#include "tst_killedsave.moc"
